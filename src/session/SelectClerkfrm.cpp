#include "session/SelectClerkfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/ColumnSizes.h"
#include "session/StaffDirectory.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace sw {

TfrmSelectClerk::TfrmSelectClerk(TSysset &sys, StaffDirectory &directory, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_sys(sys)
    , m_directory(&directory)
    , m_filter(new StaffFilter(this))
{
    setObjectName(QStringLiteral("frmSelectClerk"));
    setWindowTitle(QStringLiteral("选择员工"));
    resize(860, 560);

    tvBuMen = new QTreeView(this);
    tvBuMen->setObjectName(QStringLiteral("tvBuMen"));
    tvBuMen->setHeaderHidden(true);
    tvBuMen->setEditTriggers(QAbstractItemView::NoEditTriggers);

    bool read = true;
    tvBuMen->setModel(directory.departments(this, &read));
    m_loadFailed = !read;
    tvBuMen->expandAll();
    tvBuMen->setCurrentIndex(tvBuMen->model()->index(0, 0));
    connect(tvBuMen, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        edtInputCode->clear();
        edtYiMingPinYin->clear();
        m_filter->setDepartment(index.data(StaffDirectory::CodeRole).toString());
    });
    auto *deptBox = new QGroupBox(QStringLiteral("&B.部门"), this);
    (new QVBoxLayout(deptBox))->addWidget(tvBuMen);

    grdReserveClerkList = new DataGrid(this);
    grdReserveClerkList->setObjectName(QStringLiteral("grdReserveClerkList"));
    grdReserveClerkList->setModel(m_filter);
    connect(grdReserveClerkList, &DataGrid::rowActivated, this, &TfrmSelectClerk::choose);
    auto *listBox = new QGroupBox(QStringLiteral("&L.员工列表"), this);
    (new QVBoxLayout(listBox))->addWidget(grdReserveClerkList);

    edtInputCode = new QLineEdit(this);
    edtInputCode->setObjectName(QStringLiteral("edtInputCode"));
    edtYiMingPinYin = new QLineEdit(this);
    edtYiMingPinYin->setObjectName(QStringLiteral("edtYiMingPinYin"));
    edtInputCode->setMaxLength(column::DA_XingMingPinYin);
    edtYiMingPinYin->setMaxLength(column::DA_YiMingPinYin);
    for (QLineEdit *box : {edtInputCode, edtYiMingPinYin}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, &TfrmSelectClerk::applyInitials);
    }
    m_typing = edtInputCode;
    auto *searchBox = new QGroupBox(QStringLiteral("&P.拼音搜索"), this);
    auto *search = new QGridLayout(searchBox);
    search->addWidget(new QLabel(QStringLiteral("姓名拼音"), this), 0, 0);
    search->addWidget(edtInputCode, 0, 1, 1, 3);
    search->addWidget(new QLabel(QStringLiteral("艺名拼音"), this), 0, 4);
    search->addWidget(edtYiMingPinYin, 0, 5, 1, 3);
    int n = 0;
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (c == 'I' || c == 'U' || c == 'V')
            continue;
        auto *b = new QPushButton(QString(QLatin1Char(c)), this);
        b->setObjectName(QStringLiteral("btnLetter%1").arg(QLatin1Char(c)));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(36);
        connect(b, &QPushButton::clicked, this, [this, c] { typeLetter(QString(QLatin1Char(c))); });
        search->addWidget(b, 1 + n / 8, n % 8);
        ++n;
    }
    auto *erase = new QPushButton(QStringLiteral("删"), this);
    erase->setObjectName(QStringLiteral("btnDelete"));
    erase->setFocusPolicy(Qt::NoFocus);
    connect(erase, &QPushButton::clicked, this, [this] { typeLetter(QString()); });
    search->addWidget(erase, 1 + n / 8, n % 8);

    btnSelect = new QPushButton(QStringLiteral("&O.选择"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("&C.取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSelect->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectClerk::choose);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *right = new QVBoxLayout;
    right->addWidget(listBox, 1);
    right->addWidget(searchBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(deptBox, 1);
    layout->addLayout(right, 3);
}

void TfrmSelectClerk::LoadStaffList(const QList<int> &categories)
{
    delete m_staff;
    bool read = true;
    m_staff = m_directory->staff(categories, this, &read);
    m_filter->setSourceModel(m_staff);
    if (!read || m_loadFailed) {
        m_loadFailed = false; // said once for this opening
        grdReserveClerkList->setEmptyText(QStringLiteral("员工列表读取失败"));
        SayReadFailure(m_sys, QStringLiteral("员工列表"));
    }
    if (m_filter->rowCount() > 0)
        grdReserveClerkList->setCurrentIndex(m_filter->index(0, 0));
}

bool TfrmSelectClerk::eventFilter(QObject *watched, QEvent *event)
{
    // Remembers the box last entered, so the letter buttons keep writing to it after the focus has
    // moved on to the list.
    if (event->type() == QEvent::FocusIn && (watched == edtInputCode || watched == edtYiMingPinYin))
        m_typing = static_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter walks from the name box to the alias box and then to the list. The key is
        // swallowed so the dialog does not handle it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtInputCode)
                edtYiMingPinYin->setFocus();
            else if (watched == edtYiMingPinYin)
                grdReserveClerkList->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelectClerk::applyInitials()
{
    m_filter->setInitials(edtInputCode->text(), edtYiMingPinYin->text());
    // The former row may have been filtered out, so the best candidate is simply the first one
    // left.
    if (m_filter->rowCount() > 0)
        grdReserveClerkList->setCurrentIndex(m_filter->index(0, 0));
}

// An empty letter means erase: L turns "ZH" into "ZHL", and an empty string turns that back into
// "ZH". Erasing in an empty box changes nothing, and text beyond the box's maximum length is cut
// off by setText.
void TfrmSelectClerk::typeLetter(const QString &letter)
{
    QString text = m_typing->text();
    if (letter.isEmpty())
        text.chop(1);
    else
        text += letter;
    m_typing->setText(text);
    applyInitials();
}

void TfrmSelectClerk::choose()
{
    // Without a current row the dialog stays open, so an accepted dialog has a person to return.
    if (grdReserveClerkList->currentSourceRow() >= 0)
        accept();
}

QString TfrmSelectClerk::field(const char *name) const
{
    // The grid shows filtered rows, so its current row is translated to the source row before the
    // staff model is asked. Before LoadStaffList there is no model and the result is empty.
    return m_staff ? m_staff->text(grdReserveClerkList->currentSourceRow(), QLatin1String(name)) : QString();
}

QString TfrmSelectClerk::clerkNo() const
{
    return field("C_No");
}

QString TfrmSelectClerk::clerkName() const
{
    return field("C_Name");
}

QString TfrmSelectClerk::cardId() const
{
    return field("DA_CardID");
}

} // namespace sw
