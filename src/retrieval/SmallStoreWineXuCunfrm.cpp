/*
 * Gathers the data for a new card that takes over kept bottles, checks it, and holds it for the
 * caller without storing it. Load reads the old card into m_card, overlays the values handed in
 * and shows the result; save merges the editable boxes into a copy, has the service judge it, and
 * puts it back in m_card only when there is no complaint. The caller therefore runs Load first,
 * and reads card() and lines() once the dialog was accepted.
 */
#include "retrieval/SmallStoreWineXuCunfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "ui/DataGrid.h"
#include "ui/EnterWalk.h"
#include "ui/FormButton.h"
#include "ui/SmsReminderBoxes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace sw {

TfrmSmallStoreWineXuCun::TfrmSmallStoreWineXuCun(TSysset &sys, VisibleCardDeposit &service, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_service(&service)
{
    setObjectName(QStringLiteral("frmSmallStoreWineXuCun"));
    setWindowTitle(QStringLiteral("取酒续存"));
    auto line = [this](const char *name, bool enabled, bool masked = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEnabled(enabled);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    // The number can be typed only when cardNoAutoMode is 0; save tests the same parameter and
    // ignores this box otherwise.
    edtStoreWineMainNo = line("edtStoreWineMainNo", sys.params.cardNoAutoMode == 0);
    edtStoreWineMainNo->setMaxLength(12);
    edtStoreClerk = line("edtStoreClerk", false);
    edtRoomNo = line("edtRoomNo", false, true);
    edtNote = line("edtNote", true);
    edtNote->setMaxLength(30);
    edtGuestName = line("edtGuestName", false);
    edtTelNo = line("edtTelNo", false, true);
    edtVipCardNo = line("edtVipCardNo", false, true);
    edtStoreType = line("edtStoreType", false, true);
    const SmsReminderBoxes sms(this, 15, 16);
    cbReceiveHintMsgBeforeDays7 = sms.days7;
    cbReceiveHintMsgBeforeDays3 = sms.days3;
    nedtReceiveHintBeginTime = sms.beginHour;
    nedtReceiveHintEndTime = sms.endHour;
    new EnterWalk(this,
                  {cbReceiveHintMsgBeforeDays7, cbReceiveHintMsgBeforeDays3, nedtReceiveHintBeginTime,
                   nedtReceiveHintEndTime, edtNote});
    grdDanJuMingXi = new DataGrid(this);
    grdDanJuMingXi->setObjectName(QStringLiteral("grdDanJuMingXi"));
    auto *btnSave = new QPushButton(QStringLiteral("&S保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a box could
    // then press one. Turning it off on both keeps Enter from saving or cancelling by accident.
    btnSave->setAutoDefault(false);
    auto *btnReturn = new QPushButton(QStringLiteral("取消(&X)"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    btnReturn->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("酒卡号:"), edtStoreWineMainNo);
    form->addRow(QStringLiteral("存酒人:"), edtGuestName);
    form->addRow(QStringLiteral("联系电话:"), edtTelNo);
    form->addRow(QStringLiteral("会员卡号:"), edtVipCardNo);
    form->addRow(QStringLiteral("存酒单分类:"), edtStoreType);
    form->addRow(QStringLiteral("存酒员工:"), edtStoreClerk);
    form->addRow(QStringLiteral("房台号:"), edtRoomNo);
    sms.addTo(form);
    form->addRow(QStringLiteral("备注:"), edtNote);
    auto *body = new QHBoxLayout;
    body->addLayout(form);
    body->addWidget(grdDanJuMingXi, 1);
    LayOutDialog(this, body, {btnSave, btnReturn}, 1);
    resize(820, 420);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSmallStoreWineXuCun::save);
    connect(btnReturn, &QPushButton::clicked, this, &TfrmSmallStoreWineXuCun::reject);
}

TfrmSmallStoreWineXuCun::~TfrmSmallStoreWineXuCun() = default;

Lookup TfrmSmallStoreWineXuCun::Load(const QString &oldCardNo, const QString &clerk, const QString &room,
                                     const QString &masterId, const QList<VisibleLine> &lines)
{
    QString category;
    // Any outcome but Found ends here: the boxes and m_lines stay as they were, and the caller
    // gets the reason.
    if (const Lookup card = m_service->readCard(oldCardNo, &m_card, &category); card != Lookup::Found)
        return card;
    // Guest, phone, member card and note carry over from the old card, but clerk, room and
    // occupancy come from the caller, so they must be written after readCard has filled m_card.
    m_card.staff = clerk;
    m_card.room = room;
    m_card.masterId = masterId;
    m_lines = lines;
    edtGuestName->setText(m_card.guest);
    edtTelNo->setText(m_card.phone);
    edtVipCardNo->setText(m_card.vipCardNo);
    edtStoreType->setText(category);
    edtNote->setText(m_card.note);
    edtStoreClerk->setText(clerk);
    edtRoomNo->setText(room);
    cbReceiveHintMsgBeforeDays7->setChecked(m_card.hint7);
    cbReceiveHintMsgBeforeDays3->setChecked(m_card.hint3);
    nedtReceiveHintBeginTime->setValue(m_card.hintBegin);
    nedtReceiveHintEndTime->setValue(m_card.hintEnd);
    auto *rows = new QStandardItemModel(0, 4, this);
    rows->setHorizontalHeaderLabels(
        {QStringLiteral("存酒名称"), QStringLiteral("开/整"), QStringLiteral("续存数"), QStringLiteral("到期日期")});
    // Cells follow the order of the four headings above. A null end date turns into an empty
    // string and leaves its cell blank.
    for (const VisibleLine &l : lines)
        rows->appendRow({new QStandardItem(l.drink.name), new QStandardItem(OpenedName(l.opened)),
                         new QStandardItem(QString::number(l.bottles)),
                         new QStandardItem(l.endDate.toString(Qt::ISODate))});
    grdDanJuMingXi->setModel(rows);
    return Lookup::Found;
}

void TfrmSmallStoreWineXuCun::save()
{
    // Working on a copy keeps m_card as loaded when the check fails, so the user can correct the
    // boxes and save again.
    VisibleCard card = m_card;
    const bool typed = m_sys.params.cardNoAutoMode == 0;
    // Unless the number is typed, the card goes to the check with an empty one, whatever the box
    // shows.
    card.no = typed ? edtStoreWineMainNo->text().trimmed() : QString();
    card.note = edtNote->text();
    card.hint7 = cbReceiveHintMsgBeforeDays7->isChecked();
    card.hint3 = cbReceiveHintMsgBeforeDays3->isChecked();
    card.hintBegin = nedtReceiveHintBeginTime->value();
    card.hintEnd = nedtReceiveHintEndTime->value();
    const QString problem
        = m_service->saveProblem(card, typed, false, m_sys.params.depositNeedsStaffCard > 0, int(m_lines.size()));
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        // Matched by the exact text of the message, so rewording it in the service would silently
        // stop the focus from moving to the number box.
        if (problem == QStringLiteral("你输入的存酒卡号重复!"))
            edtStoreWineMainNo->setFocus();
        return;
    }
    // Has to precede accept, since card() returns m_card to whoever continues once the dialog
    // closes.
    m_card = card;
    QDialog::accept();
}

} // namespace sw
