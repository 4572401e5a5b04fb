/*
 * Shows one staff member's borrowing movements of a chosen month beside a grid of their usage. A
 * card sets the person: acceptCard passes a new number to IdentifyCard, which stores m_staffId and
 * runs Query. The query button and the four direction radios run the same Query, which works from
 * m_staffId, so a card must have been identified first. Query fills two models that the grids
 * display and takes the totals line from the loaded movements.
 */
#include "borrowing/JieJiuQueryDetailfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "borrowing/BorrowLedger.h"
#include "borrowing/JieJiuGridsfrm.h"
#include "db/RecordModel.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sw {

TfrmJieJiuQueryDetail::TfrmJieJiuQueryDetail(TSysset &sys, BorrowLedger &ledger, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_ledger(&ledger)
    , m_usage(BorrowLedger::newUsageModel(this))
    , m_rows(BorrowLedger::newLedgerModel(this, true))
{
    setObjectName(QStringLiteral("frmJieJiuQueryDetail"));
    setWindowTitle(QStringLiteral("借酒明细查询"));
    resize(1000, 600);
    edtClerkName = new QLineEdit(this);
    edtClerkName->setObjectName(QStringLiteral("edtClerkName"));
    edtClerkName->setReadOnly(true);
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    cbMonth = new QComboBox(this);
    cbMonth->setObjectName(QStringLiteral("cbMonth"));
    // The boxes start from this date: 2024-03-15 offers the years 2023 and 2024, selects 2024, and
    // sets the month box to index 2, which is "3".
    const QDate today = QDate::fromString(sys.GetSystemDate(), Qt::ISODate);
    cbYear->addItems({QString::number(today.year() - 1), QString::number(today.year())});
    cbYear->setCurrentIndex(1);
    for (int m = 1; m <= 12; ++m)
        cbMonth->addItem(QString::number(m));
    cbMonth->setCurrentIndex(today.month() - 1);
    // The radios share the dialog as parent, so Qt keeps them exclusive. They listen to clicked
    // rather than toggled: the setChecked(true) below then does not start Query while the grids
    // and the totals label are still uncreated.
    auto radio = [this](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, this);
        r->setObjectName(QLatin1String(name));
        connect(r, &QRadioButton::clicked, this, &TfrmJieJiuQueryDetail::Query);
        return r;
    };
    rbAll = radio("rbAll", QStringLiteral("全部(借/还)"));
    rbJie = radio("rbJie", QStringLiteral("借酒"));
    rbHuan = radio("rbHuan", QStringLiteral("还酒"));
    rbCancel = radio("rbCancel", QStringLiteral("已取消"));
    rbAll->setChecked(true);
    auto *btnQuery = FormButton(this, "btnQuery", QStringLiteral("&Q.查询"));
    grdUsage = JieJiuGrid(this, "grdUsage", m_usage);
    // The grid gets a wrapper around m_rows, while Query loads and totals m_rows itself.
    grdDetail = JieJiuGrid(this, "grdDetail", new JieJiuTimeOfDay(m_rows, this));
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    auto *btnReturn = FormButton(this, "btnReturn", QStringLiteral("返回(&X)"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("借酒人:"), this));
    top->addWidget(edtClerkName);
    top->addWidget(cbYear);
    top->addWidget(new QLabel(QStringLiteral("年"), this));
    top->addWidget(cbMonth);
    top->addWidget(new QLabel(QStringLiteral("月"), this));
    for (QRadioButton *r : {rbAll, rbJie, rbHuan, rbCancel})
        top->addWidget(r);
    top->addStretch();
    top->addWidget(btnQuery);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblTotals);
    bottom->addStretch();
    bottom->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdUsage, 1);
    layout->addWidget(grdDetail, 3);
    layout->addLayout(bottom);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmJieJiuQueryDetail::Query);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmJieJiuQueryDetail::~TfrmJieJiuQueryDetail() = default;

void TfrmJieJiuQueryDetail::IdentifyCard(const QString &cardNo)
{
    m_lastCard = cardNo;
    QString id, name;
    // An empty card number counts as not found without asking the ledger.
    const Lookup found = cardNo.isEmpty() ? Lookup::NotFound : m_ledger->staffByCard(cardNo, &id, &name);
    // A failed read is reported and then falls through to the clearing below, so rows of the
    // previous person do not stay on screen beside an empty name.
    if (found == Lookup::Failed)
        SayReadFailure(m_sys, BorrowLedger::kStaffReadWhat);
    if (found == Lookup::Found) {
        m_staffId = id;
        edtClerkName->setText(name);
        Query();
        return;
    }
    m_staffId.clear();
    edtClerkName->clear();
    m_usage->clear();
    m_rows->clear();
    lblTotals->clear();
}

bool TfrmJieJiuQueryDetail::acceptCard(const QString &cardNo)
{
    // The card already shown is turned down with false and its rows are not read again.
    if (cardNo == m_lastCard)
        return false;
    IdentifyCard(cardNo);
    return true;
}

void TfrmJieJiuQueryDetail::Query()
{
    // Whose rows is the card's to say.
    if (m_staffId.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请先刷借酒员工的卡!"));
        return;
    }
    // The result is kept instead of returning at once, so both grids are attempted and one message
    // covers a failure of either.
    const bool usage = m_ledger->loadUsage(m_staffId, m_sys.GetSystemDate(), m_usage);
    const BorrowLedger::Direction direction = rbJie->isChecked() ? BorrowLedger::Direction::Borrow
        : rbHuan->isChecked()                                    ? BorrowLedger::Direction::Return
        : rbCancel->isChecked()                                  ? BorrowLedger::Direction::Cancelled
                                                                 : BorrowLedger::Direction::All;
    // Year and month are joined without padding: 2024 and 3 are passed as "20243". loadQuery
    // stands first in the condition, so it runs even when the usage read failed.
    if (!m_ledger->loadQuery(m_staffId, cbYear->currentText() + cbMonth->currentText(), direction, m_rows) || !usage)
        SayReadFailure(m_sys, QStringLiteral("借酒明细"));
    lblTotals->setText(JieJiuTotals(m_rows));
}

} // namespace sw
