/*
 * Builds a dialog that collects a name, a card number and a mobile number, passes them to
 * MemberLookup::search and lists the matches in a grid. Constructor, query(), select() and value()
 * share one result model, which the dialog owns, so value() has to be called before the dialog is
 * destroyed. The path is query() to fill the model, select() to accept, then value() for the
 * caller.
 */
#include "session/FindVipfrm.h"

#include "db/ColumnSizes.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "session/MemberLookup.h"
#include "ui/DataGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmFindVip::TfrmFindVip(TSysset &sys, MemberLookup &members, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sys(sys)
    , m_members(&members)
    , m_result(MemberLookup::newModel(this))
{
    setObjectName(QStringLiteral("frmFindVip"));
    setWindowTitle(QStringLiteral("会员查找"));
    resize(640, 420);

    edtGuestName = new QLineEdit(this);
    edtGuestName->setObjectName(QStringLiteral("edtGuestName"));
    edtCardNo = new QLineEdit(this);
    edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
    edtMobileNo = new QLineEdit(this);
    edtMobileNo->setObjectName(QStringLiteral("edtMobileNo"));
    // The boxes stop at the column widths because search() answers with an empty list when a value
    // is longer than its column.
    edtGuestName->setMaxLength(column::VCM_GuestName);
    edtCardNo->setMaxLength(column::VCM_CardNo);
    edtMobileNo->setMaxLength(column::VCM_MobileNo);
    btnQuery = new QPushButton(QStringLiteral("&Q.查询"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    grdFindVip = new DataGrid(this);
    grdFindVip->setObjectName(QStringLiteral("grdFindVip"));
    grdFindVip->setModel(m_result);
    grdFindVip->setEmptyText(QStringLiteral("无转并房记录"));
    btnSelect = new QPushButton(QStringLiteral("&O.确定"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnReturn = new QPushButton(QStringLiteral("&C.取消"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    // Push buttons in a QDialog are auto-default, so Enter in a box would click one of them. With
    // that off, Enter is free to move through the boxes.
    for (QPushButton *b : {btnQuery, btnSelect, btnReturn})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("*姓名*:"), edtGuestName);
    form->addRow(QStringLiteral("卡号:"), edtCardNo);
    form->addRow(QStringLiteral("手机号:"), edtMobileNo);
    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(btnQuery, 0, Qt::AlignBottom);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdFindVip, 1);
    layout->addLayout(buttons);

    // Enter walks from name to card number to mobile number and then only focuses the query
    // button. The search itself waits for a click.
    connect(edtGuestName, &QLineEdit::returnPressed, edtCardNo, qOverload<>(&QWidget::setFocus));
    connect(edtCardNo, &QLineEdit::returnPressed, edtMobileNo, qOverload<>(&QWidget::setFocus));
    connect(edtMobileNo, &QLineEdit::returnPressed, btnQuery, qOverload<>(&QWidget::setFocus));
    connect(btnQuery, &QPushButton::clicked, this, &TfrmFindVip::query);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmFindVip::select);
    connect(grdFindVip, &DataGrid::rowActivated, this, &TfrmFindVip::select);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::reject);

    // A member centre that cannot be reached is reported, yet the dialog is still built. When
    // cards are kept locally, prepare() connects nothing and returns true.
    if (!members.prepare())
        ShowMsg(sys.prompter(), QStringLiteral("连接到会员中心的服务器失败!"));
}

void TfrmFindVip::query()
{
    // False means that all boxes were blank and the earlier rows are still listed. True does not
    // promise a match, so the rows are counted before the first one is made current.
    if (m_members->search(edtGuestName->text(), edtCardNo->text(), edtMobileNo->text(), m_result)
        && m_result->rowCount() > 0)
        grdFindVip->setCurrentIndex(m_result->index(0, 0));
}

void TfrmFindVip::select()
{
    // With no rows, OK does nothing, so an accepted dialog has at least one row for value() to
    // read.
    if (m_result->rowCount() > 0)
        accept();
}

QString TfrmFindVip::value(const QString &field) const
{
    // Without a current row the grid gives a negative number and the first row is used, so -1
    // reads row 0.
    const int row = grdFindVip->currentSourceRow();
    return m_result->text(row < 0 ? 0 : row, field);
}

} // namespace sw
