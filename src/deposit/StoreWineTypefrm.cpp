/*
 * Keeps the list of registration-card categories: a grid shows them and one text box below it adds
 * or renames. The box is in one of two states, adding (m_adding set, m_editedId 0) or tied to a
 * row, and add() and rowChanged() switch between them. save() reads that state to choose between
 * an insert and a rename. After a successful write the list is read again, so the grid shows what
 * was stored and not what was typed.
 */
#include "deposit/StoreWineTypefrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "deposit/StoreWineTypes.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmStoreWineType::TfrmStoreWineType(TSysset &sys, StoreWineTypes &types, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sys(sys)
    , m_types(&types)
    , m_list(StoreWineTypes::newModel(this))
{
    setObjectName(QStringLiteral("frmStoreWineType"));
    setWindowTitle(QStringLiteral("存酒单分类"));
    resize(360, 380);
    dbgrdAppellationList = new DataGrid(this);
    dbgrdAppellationList->setObjectName(QStringLiteral("dbgrdAppellationList"));
    dbgrdAppellationList->setModel(m_list);
    edtStoreWineType = new QLineEdit(this);
    edtStoreWineType->setObjectName(QStringLiteral("edtStoreWineType"));
    edtStoreWineType->setMaxLength(30); // SWT_Name
    btnAdd = FormButton(this, "btnAdd", QStringLiteral("&添加(&A)"));
    btnSave = FormButton(this, "btnSave", QStringLiteral("&保存(&S)"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("&删除(D)"));
    btnReturn = FormButton(this, "btnReturn", QStringLiteral("返回(&C)"));

    auto *edit = new QHBoxLayout;
    edit->addWidget(new QLabel(QStringLiteral("存酒单分类:"), this));
    edit->addWidget(edtStoreWineType, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnSave, btnDelete, btnReturn})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dbgrdAppellationList, 1);
    layout->addLayout(edit);
    layout->addLayout(buttons);

    // setModel() has to come first: a Qt view gets a new selection model with its model, so a
    // connection made earlier would listen to the old one.
    connect(dbgrdAppellationList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmStoreWineType::rowChanged);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmStoreWineType::add);
    connect(btnSave, &QPushButton::clicked, this, &TfrmStoreWineType::save);
    connect(edtStoreWineType, &QLineEdit::returnPressed, this, &TfrmStoreWineType::save);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmStoreWineType::remove);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);
    // Id 0 matches no category, so no row is current yet. An empty list then starts in the adding
    // state; otherwise making the first row current fills the box through rowChanged().
    reload(0);
    if (m_list->rowCount() == 0)
        add();
    else
        dbgrdAppellationList->setCurrentIndex(m_list->index(0, 0));
}

TfrmStoreWineType::~TfrmStoreWineType() = default;

void TfrmStoreWineType::reload(qint64 current)
{
    {
        // Held back while the rows are replaced, or rowChanged() could overwrite the box and the
        // state halfway through.
        const QSignalBlocker blocker(dbgrdAppellationList->selectionModel());
        if (!m_types->load(m_list))
            SayReadFailure(m_sys, QStringLiteral("存酒单分类"));
        int row = -1;
        for (int r = 0; r < m_list->rowCount(); ++r)
            if (m_list->value(r, QStringLiteral("SWT_ID")).toLongLong() == current)
                row = r;
        dbgrdAppellationList->setCurrentQuietly(row >= 0 ? m_list->index(row, 0) : QModelIndex());
    }
    // The blocked signal is made up for by hand. With 0 the box and the state stay as they were,
    // and save() calls add() itself.
    if (current != 0)
        rowChanged();
}

// Without a current row the box changes to adding if the list is empty; otherwise it keeps its
// text and state.
void TfrmStoreWineType::rowChanged()
{
    const int row = dbgrdAppellationList->currentSourceRow();
    if (row < 0) {
        if (m_list->rowCount() == 0)
            add();
        return;
    }
    m_adding = false;
    m_editedId = m_list->value(row, QStringLiteral("SWT_ID")).toLongLong();
    edtStoreWineType->setText(m_list->text(row, QStringLiteral("SWT_Name")));
}

void TfrmStoreWineType::add()
{
    m_adding = true;
    m_editedId = 0;
    edtStoreWineType->clear();
    edtStoreWineType->setFocus();
}

void TfrmStoreWineType::save()
{
    // Spaces around the name are dropped, so a name of nothing but spaces is refused as empty.
    const QString name = edtStoreWineType->text().trimmed();
    if (name.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请输入存酒单类别!"));
        edtStoreWineType->setFocus();
        return;
    }
    // A failed insert returns with the typed name still in the box. A successful one clears it for
    // the next category.
    if (m_adding) {
        if (m_types->add(name) == 0) {
            SaySaveFailure(m_sys);
            return;
        }
        reload(0);
        add();
        return;
    }
    // Reloading with the same id keeps the renamed row current and refills the box from it.
    if (m_types->rename(m_editedId, name))
        reload(m_editedId);
    else
        SaySaveFailure(m_sys);
}

void TfrmStoreWineType::remove()
{
    const int row = dbgrdAppellationList->currentSourceRow();
    if (row < 0)
        return;
    if (ShowMsg(m_sys.prompter(), QStringLiteral("是否确认删除?"), MsgYesNo) == AnswerNo)
        return;
    const QString name = m_list->text(row, QStringLiteral("SWT_Name"));
    // The list is read again after a real removal; the other two outcomes changed nothing.
    switch (m_types->remove(m_list->value(row, QStringLiteral("SWT_ID")).toLongLong())) {
    case StoreWineTypes::Removal::InUse:
        ShowMsg(m_sys.prompter(), QStringLiteral("存酒单类别:") + name + QStringLiteral("已被使用,不能删除!"));
        return;
    case StoreWineTypes::Removal::Removed:
        reload(0);
        if (m_list->rowCount() == 0)
            add();
        return;
    case StoreWineTypes::Removal::Failed:
        SaySaveFailure(m_sys);
        return;
    }
}

} // namespace sw
