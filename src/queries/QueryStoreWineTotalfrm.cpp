#include "queries/QueryStoreWineTotalfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/RecordModel.h"
#include "queries/StoredWineDetailQuery.h"
#include "queries/StoredWineTotals.h"
#include "session/Pickers.h"
#include "session/SelectStoreWineItemfrm.h"
#include "storedwine/VenueLookups.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/GridExport.h"
#include "ui/GridPrint.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace sw {

TfrmQueryStoreWineTotal::TfrmQueryStoreWineTotal(TSysset &sys, Pickers &pickers, StoredWineTotals &service,
                                                 StoredWineDetailQuery &lists, VenueLookups &lookups,
                                                 ModalRunner &runner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_runner(runner)
    , m_service(&service)
    , m_rows(StoredWineTotals::newModel(this))
    , m_sorted(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("frmQueryStoreWineTotal"));
    setWindowTitle(QStringLiteral("存酒汇总查询"));
    resize(1024, 620);
    auto date = [this](const char *name) {
        auto *e = new QDateEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    dtBeginDate = date("dtBeginDate");
    dtEndDate = date("dtEndDate");
    m_drink = new DrinkChoice(m_pickers->items, m_runner, this);

    cbFoodType = new QComboBox(this);
    cbFoodType->setObjectName(QStringLiteral("cbFoodType"));
    cbFoodType->addItem(QStringLiteral("(全部类别)"), QString());
    for (const auto &t : lists.foodTypes())
        cbFoodType->addItem(t.name, t.no);
    cbPrintSet = new QComboBox(this);
    cbPrintSet->setObjectName(QStringLiteral("cbPrintSet"));
    cbPrintSet->addItem(QStringLiteral("(全部吧台)"), QString());
    for (const auto &b : lookups.bars())
        cbPrintSet->addItem(b.name, b.no);
    cbPrintSet->setCurrentIndex(-1);
    auto *btnQuery = FormButton(this, "btnQuery", QStringLiteral("&Q.查询"));
    auto *btnReset = FormButton(this, "btnReset", QStringLiteral("&R.重置"));
    auto *btnPrint = FormButton(this, "btnPrint", QStringLiteral("&P.打印"));
    auto *menu = new QMenu(btnPrint);
    QAction *printAction = menu->addAction(QStringLiteral("打印(&P)"));
    QAction *exportAction = menu->addAction(QStringLiteral("导出为Excel文档(&E)"));
    btnPrint->setMenu(menu);
    auto *btnReturn = FormButton(this, "btnReturn", QStringLiteral("&C.返回"));
    m_sorted->setSourceModel(m_rows);
    m_sorted->setSortRole(Qt::EditRole);
    grdTotals = new DataGrid(this);
    grdTotals->setObjectName(QStringLiteral("grdTotals"));
    grdTotals->setModel(m_sorted);
    grdTotals->setSortingEnabled(true);
    grdTotals->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grdTotals->setFrozenColumns(5);

    auto *filter = new QGridLayout;
    filter->addWidget(new QLabel(QStringLiteral("起始日期:"), this), 0, 0);
    filter->addWidget(dtBeginDate, 0, 1);
    filter->addWidget(new QLabel(QStringLiteral("截止日期:"), this), 0, 2);
    filter->addWidget(dtEndDate, 0, 3);
    filter->addWidget(new QLabel(QStringLiteral("酒水项目:"), this), 0, 4);
    filter->addWidget(m_drink, 0, 5);
    filter->addWidget(new QLabel(QStringLiteral("酒水分类:"), this), 1, 0);
    filter->addWidget(cbFoodType, 1, 1);
    filter->addWidget(new QLabel(QStringLiteral("吧台:"), this), 1, 2);
    filter->addWidget(cbPrintSet, 1, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnQuery, btnReset, btnPrint, btnReturn})
        buttons->addWidget(b);
    filter->addLayout(buttons, 1, 5);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(new QLabel(QStringLiteral("期初数+本期存+本期续存+本期兑换-本期取-本期充公=期末数\n"
                                                "过期数:截至当前日期的过期数,与查询日期条件无关"),
                                 this));
    layout->addWidget(grdTotals, 1);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmQueryStoreWineTotal::Query);
    connect(btnReset, &QPushButton::clicked, this, &TfrmQueryStoreWineTotal::reset);
    connect(printAction, &QAction::triggered, this, [this] { PreviewGrid(*grdTotals, windowTitle(), m_runner, this); });
    connect(exportAction, &QAction::triggered, this, &TfrmQueryStoreWineTotal::exportAsked);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);
    reset();
}

// Defined here, where StoredWineTotals is complete: the header only declares it, and unique_ptr
// cannot delete an incomplete type.
TfrmQueryStoreWineTotal::~TfrmQueryStoreWineTotal() = default;

void TfrmQueryStoreWineTotal::reset()
{
    const QDate today = QDate::fromString(m_sys.GetSystemDate(), Qt::ISODate);
    dtBeginDate->setDate(today);
    dtEndDate->setDate(today);
    m_drink->clear();
}

void TfrmQueryStoreWineTotal::Query()
{
    StoredWineTotals::Filter f;
    f.begin = dtBeginDate->date();
    f.end = dtEndDate->date();
    f.businessDate = m_sys.GetSystemDate();
    f.barNo = cbPrintSet->currentIndex() > 0 ? cbPrintSet->currentData().toString() : QString();
    f.foodType = cbFoodType->currentData().toString();
    f.foodNo = m_drink->drinkNo();
    f.openedAsRemainder = m_sys.params.openedWineTotalsMode != 0;
    if (!m_service->load(f, m_rows))
        SayReadFailure(m_sys, QStringLiteral("存酒汇总"));
}

bool TfrmQueryStoreWineTotal::exportTo(const QString &path, QString *error, QString *savedAs)
{
    // Only an exact ".xls" is kept; anything else gets it appended.
    return ExportGridToXls(*grdTotals, path.endsWith(QLatin1String(".xls")) ? path : path + QStringLiteral(".xls"),
                           error, savedAs);
}

void TfrmQueryStoreWineTotal::exportAsked()
{
    const QString path = AskExportPath(this, QStringLiteral("Excel文件(*.xls)"));
    if (path.isEmpty())
        return;
    QString error, savedAs;
    if (exportTo(path, &error, &savedAs))
        ShowMsg(m_sys.prompter(), ExportedText(savedAs));
    else
        ShowMsg(m_sys.prompter(), error);
}

} // namespace sw
