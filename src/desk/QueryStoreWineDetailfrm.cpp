/*
 * Builds a maximizable dialog that lists stored-wine lines under a panel of filter boxes, and lets
 * the operator view a line's card, change its expiry or export the grid. Rows are loaded by the
 * query service into m_rows, and the grid sees them through the DetailTones proxy, which alters
 * how they look and not what they hold. Loading goes through reload(), which reads the boxes,
 * passes them on only once Query() has set m_filtered, and then puts the selection back. The row
 * actions take the grid's current source row and do nothing when there is none.
 */
#include "desk/QueryStoreWineDetailfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "db/RecordModel.h"
#include "desk/DeskServices.h"
#include "queries/StoredWineDetailQuery.h"
#include "retrieval/ModifyStoreWineEndDatefrm.h"
#include "retrieval/SmallStoreWineViewfrm.h"
#include "session/SelectStoreWineItemfrm.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/GridExport.h"
#include "ui/LineTones.h"
#include "ui/ModalRunner.h"

#include <QBrush>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sw {

namespace {
// Also the minimum of each date box, which is what makes QDateEdit show its special text there. So
// 2000-01-01 itself cannot be used as a bound.
const QDate kNoDate(2000, 1, 1); // shown blank: no bound
}

// Each row in the colour of its state; "存量" to one decimal.
class DetailTones : public QIdentityProxyModel
{
public:
    // The typed pointer is kept beside the proxy's own source link because data() looks values up
    // by field name, which QAbstractItemModel does not offer.
    DetailTones(RecordModel *rows, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_rows(rows)
    {
        setSourceModel(rows);
    }
    // ISO text of the day that rows are toned against. Set it before the view paints, since data()
    // hands it to toneOf() for each row's background.
    QString today;

    // An identity proxy keeps row numbers equal to the source's, so index.row() can be used on
    // m_rows directly. Only the quantity's display text and the background are replaced; other
    // roles and columns pass through. A quantity of 0.33 is displayed as 0.3 while the model still
    // holds 0.33.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == m_rows->columnOf(QStringLiteral("SW_Quantity")))
            return QString::number(m_rows->value(index.row(), QStringLiteral("SW_Quantity")).toDouble(), 'f', 1);
        if (role == Qt::BackgroundRole)
            return LineToneBrush(StoredWineDetailQuery::toneOf(
                m_rows->text(index.row(), QStringLiteral("SW_State")),
                DateTextOf(m_rows->value(index.row(), QStringLiteral("SW_EndDate"))), today));
        return QIdentityProxyModel::data(index, role);
    }

private:
    RecordModel *m_rows;
};

// The services, system settings and runner are held by pointer or reference, so they must outlive
// the dialog. m_rows has to be initialized before m_tones, which takes it as its source.
TfrmQueryStoreWineDetail::TfrmQueryStoreWineDetail(TSysset &sys, DeskServices &services, ModalRunner &runner,
                                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , m_sys(sys)
    , m_services(&services)
    , m_runner(runner)
    , m_service(&services.detailQuery)
    , m_rows(StoredWineDetailQuery::newModel(this))
    , m_tones(new DetailTones(m_rows, this))
{
    setObjectName(QStringLiteral("frmQueryStoreWineDetail"));
    setWindowTitle(QStringLiteral("存酒明细查询"));
    resize(1024, 680);
    // If the system date does not parse as ISO, the QDate is invalid, and the store-date boxes
    // made from it fall back to kNoDate and show blank.
    const QDate today = QDate::fromString(sys.GetSystemDate(), Qt::ISODate);
    m_tones->today = today.toString(Qt::ISODate);
    // Makes a date box that can be left empty: an invalid value becomes kNoDate, the minimum,
    // shown as the special text. That text is a single space because Qt turns the feature off for
    // an empty string.
    auto date = [this](const char *name, const QDate &value) {
        auto *e = new QDateEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        e->setMinimumDate(kNoDate);
        e->setSpecialValueText(QStringLiteral(" "));
        e->setDate(value.isValid() ? value : kNoDate);
        return e;
    };
    // The store dates start at yesterday and today: on the 10th they read from the 9th to the
    // 10th. They narrow nothing until Query() is pressed.
    dtStoreBeginDate = date("dtStoreBeginDate", today.addDays(-1));
    dtStoreEndDate = date("dtStoreEndDate", today);
    dtResumeBeginDate = date("dtResumeBeginDate", {});
    dtResumeEndDate = date("dtResumeEndDate", {});
    // Fills a combo whose visible text is the name and whose item data is the number that reload()
    // reads. The first entry stands for no restriction and carries an empty number.
    auto choices = [this](const char *name, const QString &all, const QList<StoredWineDetailQuery::Choice> &list) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItem(all, QString());
        for (const StoredWineDetailQuery::Choice &k : list)
            c->addItem(k.name, k.no);
        return c;
    };
    const auto bars = services.lookups.bars();
    cbStorePrintSet = choices("cbStorePrintSet", QStringLiteral("(全部吧台)"), bars);
    cbResumePrintSet = choices("cbResumePrintSet", QStringLiteral("(全部吧台)"), bars);
    cbFoodType = choices("cbFoodType", QStringLiteral("(全部类别)"), m_service->foodTypes());
    cbStoreType = choices("cbStoreType", QStringLiteral("(全部类别)"), m_service->cardTypes());
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(30);
        return e;
    };
    m_drink = new DrinkChoice(m_services->pickers.items, m_runner, this);
    edtGuestName = line("edtGuestName");
    edtRegistCardNo = line("edtRegistCardNo");
    edtSW_No = line("edtSW_No");
    edtStoreClerk = line("edtStoreClerk");
    auto radio = [this](const char *name, const QString &caption, QButtonGroup *group) {
        auto *r = new QRadioButton(caption, this);
        r->setObjectName(QLatin1String(name));
        group->addButton(r);
        return r;
    };
    // States and bottles each need their own group. The radios share one parent, so without groups
    // Qt would treat all seven as exclusive and choosing a bottle kind would clear the state.
    auto *states = new QButtonGroup(this);
    rbStateAll = radio("rbStateAll", QStringLiteral("全部存酒"), states);
    rbStateResumed = radio("rbStateResumed", QStringLiteral("已取存酒"), states);
    rbStateEnded = radio("rbStateEnded", QStringLiteral("已到期未取"), states);
    rbStateStored = radio("rbStateStored", QStringLiteral("未到期未取"), states);
    rbStateAll->setChecked(true);
    auto *bottles = new QButtonGroup(this);
    rbBottleAll = radio("rbBottleAll", QStringLiteral("全部"), bottles);
    rbBottleWhole = radio("rbBottleWhole", QStringLiteral("整瓶"), bottles);
    rbBottleOpened = radio("rbBottleOpened", QStringLiteral("开封"), bottles);
    rbBottleAll->setChecked(true);
    auto *btnQuery = FormButton(this, "btnQuery", QStringLiteral("&Q.查询"));
    auto *btnExport = FormButton(this, "btnExport", QStringLiteral("&D.导出"));
    auto *btnView = FormButton(this, "btnView", QStringLiteral("&V.查看"));
    btnModifyEndDate = FormButton(this, "btnModifyEndDate", QStringLiteral("&M.修改到期日期"));
    // This button is the only way into changeExpiry(), so disabling it is how the right is applied
    // here; a double click on a row opens the card view instead.
    btnModifyEndDate->setEnabled(sys.rights.canChangeExpiry);
    auto *btnReturn = FormButton(this, "btnReturn", QStringLiteral("&C.返回"));
    grdDetail = new DataGrid(this);
    grdDetail->setObjectName(QStringLiteral("grdDetail"));
    grdDetail->setEmptyText(QStringLiteral("存酒记录"));
    grdDetail->setModel(m_tones);

    auto *filter = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *f = new QGridLayout(filter);
    // Each label and field pair takes two grid columns: col 1 puts the label in column 2 and the
    // field in column 3.
    auto cell = [&](int row, int col, const QString &label, QWidget *w) {
        f->addWidget(new QLabel(label, filter), row, col * 2);
        f->addWidget(w, row, col * 2 + 1);
    };
    cell(0, 0, QStringLiteral("存酒日期从:"), dtStoreBeginDate);
    cell(0, 1, QStringLiteral("到:"), dtStoreEndDate);
    cell(0, 2, QStringLiteral("取酒日期从:"), dtResumeBeginDate);
    cell(0, 3, QStringLiteral("到:"), dtResumeEndDate);
    cell(1, 0, QStringLiteral("存酒吧台:"), cbStorePrintSet);
    cell(1, 1, QStringLiteral("取酒吧台:"), cbResumePrintSet);
    cell(1, 2, QStringLiteral("酒水分类:"), cbFoodType);
    cell(1, 3, QStringLiteral("酒水项目:"), m_drink);
    cell(2, 0, QStringLiteral("酒单类别:"), cbStoreType);
    cell(2, 1, QStringLiteral("存酒客人:"), edtGuestName);
    cell(2, 2, QStringLiteral("登记单:"), edtRegistCardNo);
    cell(2, 3, QStringLiteral("酒卡号:"), edtSW_No);
    cell(3, 0, QStringLiteral("存酒员工:"), edtStoreClerk);
    auto *radios = new QHBoxLayout;
    for (QRadioButton *r : {rbStateAll, rbStateResumed, rbStateEnded, rbStateStored})
        radios->addWidget(r);
    radios->addSpacing(24);
    for (QRadioButton *r : {rbBottleAll, rbBottleWhole, rbBottleOpened})
        radios->addWidget(r);
    radios->addStretch();
    radios->addWidget(btnQuery);
    radios->addWidget(btnExport);
    // Shares row 3 with the clerk box, which fills columns 0 and 1; the radios and buttons span
    // the remaining six, 2 to 7.
    f->addLayout(radios, 3, 2, 1, 6);
    auto *list = new QGroupBox(QStringLiteral("今日存酒"), this);
    (new QVBoxLayout(list))->addWidget(grdDetail);
    auto *bottom = NewLineToneLegend(this);
    bottom->addStretch();
    for (QPushButton *b : {btnView, btnModifyEndDate, btnReturn})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(list, 1);
    layout->addLayout(bottom);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmQueryStoreWineDetail::Query);
    connect(btnExport, &QPushButton::clicked, this, &TfrmQueryStoreWineDetail::exportAsked);
    connect(btnView, &QPushButton::clicked, this, &TfrmQueryStoreWineDetail::view);
    connect(grdDetail, &QAbstractItemView::doubleClicked, this, &TfrmQueryStoreWineDetail::view);
    connect(btnModifyEndDate, &QPushButton::clicked, this, &TfrmQueryStoreWineDetail::changeExpiry);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);
    // Has to stay last: reload() reads the filter widgets even when it then passes no filter, and
    // it sets the current row in grdDetail.
    reload(0); // every line, whatever the boxes show
}

TfrmQueryStoreWineDetail::~TfrmQueryStoreWineDetail() = default;

// m_filtered is never set back, so later reloads, such as the one after an expiry change, keep
// filtering by what the boxes show at that moment.
void TfrmQueryStoreWineDetail::Query()
{
    m_filtered = true;
    reload(0);
}

// Loads the rows and selects the line whose SW_ID is current. With 0, or when that line is not in
// the result, the first row is selected; with no rows the selection is cleared.
void TfrmQueryStoreWineDetail::reload(qint64 current)
{
    StoredWineDetailQuery::Filter f;
    auto bound = [](QDateEdit *e) { return e->date() == kNoDate ? QDate() : e->date(); };
    f.storeFrom = bound(dtStoreBeginDate);
    f.storeTo = bound(dtStoreEndDate);
    f.resumeFrom = bound(dtResumeBeginDate);
    f.resumeTo = bound(dtResumeEndDate);
    f.storeBar = cbStorePrintSet->currentData().toString();
    f.resumeBar = cbResumePrintSet->currentData().toString();
    f.foodType = cbFoodType->currentData().toString();
    f.foodNo = m_drink->drinkNo();
    // Index 0 is the entry for all types, and -1 is passed for it instead of converting its item
    // data to a number.
    f.cardType = cbStoreType->currentIndex() > 0 ? cbStoreType->currentData().toLongLong() : -1;
    f.guest = edtGuestName->text().trimmed();
    f.bottles = rbBottleWhole->isChecked() ? StoredWineDetailQuery::Filter::Whole
        : rbBottleOpened->isChecked()      ? StoredWineDetailQuery::Filter::Opened
                                           : StoredWineDetailQuery::Filter::AllBottles;
    f.cardNo = edtRegistCardNo->text().trimmed();
    f.wineNo = edtSW_No->text().trimmed();
    f.state = rbStateResumed->isChecked() ? StoredWineDetailQuery::Filter::Retrieved
        : rbStateEnded->isChecked()       ? StoredWineDetailQuery::Filter::ExpiredNotRetrieved
        : rbStateStored->isChecked()      ? StoredWineDetailQuery::Filter::DueNotRetrieved
                                          : StoredWineDetailQuery::Filter::AllStates;
    f.storeClerk = edtStoreClerk->text().trimmed();
    f.businessDate = m_sys.GetSystemDate();
    // A null filter asks for the lines without any of the conditions gathered above. After a
    // failed read the message is shown and the selection code still runs on whatever rows the
    // model holds.
    if (!m_service->load(m_filtered ? &f : nullptr, m_rows))
        SayReadFailure(m_sys, QStringLiteral("存酒明细"));
    int row = m_rows->rowCount() > 0 ? 0 : -1;
    // The line may lie beyond the first page.
    for (int r = 0; current > 0; ++r) {
        // Fetches one more page only when the scan reaches the end of the loaded rows. If that
        // brings nothing, the next test ends the loop, so an absent SW_ID costs loading the pages
        // up to the end.
        if (r >= m_rows->rowCount() && m_rows->canFetchMore())
            m_rows->fetchMore();
        if (r >= m_rows->rowCount())
            break;
        if (m_rows->value(r, QStringLiteral("SW_ID")).toLongLong() == current) {
            row = r;
            break;
        }
    }
    // The index must come from m_tones, the model set on the grid; an index of m_rows would belong
    // to another model.
    grdDetail->setCurrentIndex(row >= 0 ? m_tones->index(row, 0) : QModelIndex());
}

void TfrmQueryStoreWineDetail::view()
{
    const int row = grdDetail->currentSourceRow();
    if (row < 0)
        return;
    TfrmSmallStoreWineView card(m_sys, m_services->cardViews, this);
    card.Load(m_rows->text(row, QStringLiteral("SWM_No")));
    m_runner.run(card);
}

void TfrmQueryStoreWineDetail::changeExpiry()
{
    const int row = grdDetail->currentSourceRow();
    if (row < 0)
        return;
    // The dialog gets a copy of the line's values, and the id is what finds the line again after
    // reloading, when its row number may differ. Quantity has two decimals here against one in the
    // grid: 0.33 reads 0.33, not 0.3.
    TfrmModifyStoreWineEndDate::Line line;
    line.id = m_rows->value(row, QStringLiteral("SW_ID")).toLongLong();
    line.wineNo = m_rows->text(row, QStringLiteral("SW_No"));
    line.guest = m_rows->text(row, QStringLiteral("SWM_GuestName"));
    line.drink = m_rows->text(row, QStringLiteral("FD_Name"));
    line.quantityText = QString::number(m_rows->value(row, QStringLiteral("SW_Quantity")).toDouble(), 'f', 2);
    line.endDate = DateTextOf(m_rows->value(row, QStringLiteral("SW_EndDate")));
    TfrmModifyStoreWineEndDate dialog(m_sys, m_services->pickers, m_services->expiry, m_runner, line, this);
    if (m_runner.run(dialog) == QDialog::Accepted)
        reload(line.id);
}

// Returns the exporter's result, with the failure text in error and the path written in savedAs
// when it is given.
bool TfrmQueryStoreWineDetail::exportTo(const QString &path, QString *error, QString *savedAs)
{
    // Whatever the name's extension, the file is a workbook named .xls.
    QString name = path;
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A dot counts as an extension only after the last slash: out/list.csv becomes out/list.xls,
    // while out.d/list keeps its folder name and becomes out.d/list.xls.
    if (dot > slash)
        name.truncate(dot);
    return ExportGridToXls(*grdDetail, name + QStringLiteral(".xls"), error, savedAs);
}

void TfrmQueryStoreWineDetail::exportAsked()
{
    const QString path = AskExportPath(this, QStringLiteral("Excel文件(*.Xls)"));
    // An empty path means no file was chosen, so nothing is written and no message appears.
    if (path.isEmpty())
        return;
    QString error, savedAs;
    if (exportTo(path, &error, &savedAs))
        ShowMsg(m_sys.prompter(), ExportedText(savedAs));
    else
        ShowMsg(m_sys.prompter(), error);
}

} // namespace sw
