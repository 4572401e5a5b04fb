/*
 * Lists stored-wine records that match a filter and confiscates the ones left ticked. Query turns
 * the boxes into a filter and has the service fill m_candidates; the grid shows that model through
 * TickColumn, which lays check marks over the first column and remembers only what was unticked.
 * confiscate collects the ids of the ticked rows, hands them to the service and queries again on
 * success. The ticks live in the proxy alone, so the record model never holds them.
 */
#include "retrieval/TurnedStoreWinefrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "db/RecordModel.h"
#include "retrieval/Confiscation.h"
#include "storedwine/VenueLookups.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace sw {

// The "充公" column: every candidate starts ticked; a click unticks it.
class TickColumn : public QIdentityProxyModel
{
public:
    TickColumn(RecordModel *rows, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_rows(rows)
    {
        setSourceModel(rows);
        // The set describes the old content, so a reset of the source empties it and the new rows
        // all start ticked.
        connect(rows, &QAbstractItemModel::modelReset, this, [this] { m_unticked.clear(); });
    }

    qint64 idOf(int row) const { return m_rows->value(row, QStringLiteral("SW_ID")).toLongLong(); }
    // Ticks hang on SW_ID, not on the row number, so they stay with a record if rows move. Rows
    // that shared an id would be ticked and unticked together.
    bool ticked(int row) const { return !m_unticked.contains(idOf(row)); }
    void tickAll(bool on)
    {
        // An empty set means everything is ticked, so ticking all needs no loop. With ids 4, 5 and
        // 6, tickAll(false) leaves {4, 5, 6} and tickAll(true) leaves {}.
        m_unticked.clear();
        if (!on)
            for (int r = 0; r < m_rows->rowCount(); ++r)
                m_unticked.insert(idOf(r));
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        // Without this flag the standard item delegate ignores clicks on the check box, and
        // setData would not be called.
        return index.column() == 0 ? f | Qt::ItemIsUserCheckable : f;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == 0) {
            if (role == Qt::CheckStateRole)
                return ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
            // Blanks the source's own text in this column so that only the check box shows; the
            // remaining roles pass through.
            if (role == Qt::DisplayRole)
                return {};
        }
        return QIdentityProxyModel::data(index, role);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Everything but a check mark in the first column is refused, so edits do not reach the
        // source model through this proxy.
        if (index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        if (value.toInt() == Qt::Checked)
            m_unticked.remove(idOf(index.row()));
        else
            m_unticked.insert(idOf(index.row()));
        emit dataChanged(index, index);
        return true;
    }

private:
    RecordModel *m_rows;
    QSet<qint64> m_unticked;
};

TfrmTurnedStoreWine::TfrmTurnedStoreWine(TSysset &sys, Confiscation &service, VenueLookups &lookups, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_service(&service)
    , m_candidates(Confiscation::newCandidateModel(this))
    , m_ticks(new TickColumn(m_candidates, this))
{
    setObjectName(QStringLiteral("frmTurnedStoreWine"));
    setWindowTitle(QStringLiteral("存酒充公"));
    resize(1000, 600);
    dtEndDate = new QDateEdit(QDate::fromString(sys.GetSystemDate(), Qt::ISODate), this);
    dtEndDate->setObjectName(QStringLiteral("dtEndDate"));
    dtEndDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtEndDate->setCalendarPopup(true);
    cbOpenedFlag = new QComboBox(this);
    cbOpenedFlag->setObjectName(QStringLiteral("cbOpenedFlag"));
    // The order matters: Query casts the index to Filter::Bottles, and flagChanged takes index 1
    // to mean opened. Adding to an empty combo selects the first entry, which is why the spare
    // boxes start read-only.
    cbOpenedFlag->addItems({QStringLiteral("整瓶"), QStringLiteral("开封"), QStringLiteral("<全部>")});
    auto spare = [this](const char *name) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setDecimals(2);
        s->setRange(0, 99999);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        s->setReadOnly(true);
        return s;
    };
    nedtSpareQuantity_Min = spare("nedtSpareQuantity_Min");
    nedtSpareQuantity_Max = spare("nedtSpareQuantity_Max");
    cbPrintSet = new QComboBox(this);
    cbPrintSet->setObjectName(QStringLiteral("cbPrintSet"));
    cbPrintSet->addItem(QStringLiteral("(全部出品点)"), QString());
    for (const Choice &b : lookups.bars())
        cbPrintSet->addItem(b.name, b.no);
    // Index 0 is the entry for all bars and -1 means not found; both end as -1, a blank choice. A
    // barNo found at index 2 is selected as 2.
    cbPrintSet->setCurrentIndex(cbPrintSet->findData(sys.barNo) > 0 ? cbPrintSet->findData(sys.barNo) : -1);
    auto *btnQuery = FormButton(this, "btnQuery", QStringLiteral("&Q.查询"));
    auto *btnTurned = FormButton(this, "btnTurned", QStringLiteral("&T.确定充公"));
    auto *btnChange = FormButton(this, "btnChange", QStringLiteral("&O.全选"));
    auto *btnNotSelect = FormButton(this, "btnNotSelect", QStringLiteral("&Q.全不选"));
    auto *btnExit = FormButton(this, "btnExit", QStringLiteral("返回(&C)"));
    grdCandidates = new DataGrid(this);
    grdCandidates->setObjectName(QStringLiteral("grdCandidates"));
    grdCandidates->setEmptyText(QStringLiteral("存酒记录"));
    grdCandidates->setModel(m_ticks);

    auto *filter = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *f = new QGridLayout(filter);
    f->addWidget(new QLabel(QStringLiteral("截止到期日期:"), filter), 0, 0);
    f->addWidget(dtEndDate, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("整瓶/开封:"), filter), 0, 2);
    f->addWidget(cbOpenedFlag, 0, 3);
    f->addWidget(new QLabel(QStringLiteral("余量从:"), filter), 0, 4);
    f->addWidget(nedtSpareQuantity_Min, 0, 5);
    f->addWidget(new QLabel(QStringLiteral("到:"), filter), 0, 6);
    f->addWidget(nedtSpareQuantity_Max, 0, 7);
    f->addWidget(new QLabel(QStringLiteral("存酒吧台:"), filter), 0, 8);
    f->addWidget(cbPrintSet, 0, 9);
    f->addWidget(btnQuery, 0, 10);
    auto *list = new QGroupBox(QStringLiteral("今日存酒"), this);
    (new QVBoxLayout(list))->addWidget(grdCandidates);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnChange);
    bottom->addWidget(btnNotSelect);
    bottom->addStretch();
    bottom->addWidget(btnTurned);
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(list, 1);
    layout->addLayout(bottom);

    connect(cbOpenedFlag, &QComboBox::currentIndexChanged, this, &TfrmTurnedStoreWine::flagChanged);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmTurnedStoreWine::Query);
    connect(btnTurned, &QPushButton::clicked, this, &TfrmTurnedStoreWine::confiscate);
    connect(btnChange, &QPushButton::clicked, this, [this] {
        SetWaitCursor(true);
        m_ticks->tickAll(true);
        SetWaitCursor(false);
    });
    connect(btnNotSelect, &QPushButton::clicked, this, [this] {
        SetWaitCursor(true);
        m_ticks->tickAll(false);
        SetWaitCursor(false);
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmTurnedStoreWine::~TfrmTurnedStoreWine() = default;

// The quantity limits can be typed only for opened bottles; switching away locks the boxes but
// keeps their values.
void TfrmTurnedStoreWine::flagChanged()
{
    const bool opened = cbOpenedFlag->currentIndex() == 1;
    nedtSpareQuantity_Min->setReadOnly(!opened);
    nedtSpareQuantity_Max->setReadOnly(!opened);
}

void TfrmTurnedStoreWine::Query()
{
    Confiscation::Filter f;
    f.endDate = dtEndDate->date();
    // qBound also turns -1, the index of an empty selection, into 0, so the cast gets only 0, 1 or
    // 2.
    f.bottles = Confiscation::Filter::Bottles(qBound(0, cbOpenedFlag->currentIndex(), 2));
    f.minSpare = nedtSpareQuantity_Min->value();
    f.maxSpare = nedtSpareQuantity_Max->value();
    // The blank choice -1 and the entry for all bars at 0 both give an empty bar number.
    f.barNo = cbPrintSet->currentIndex() > 0 ? cbPrintSet->currentData().toString() : QString();
    if (!m_service->loadCandidates(f, m_candidates))
        SayReadFailure(m_sys, QStringLiteral("过期存酒"));
}

void TfrmTurnedStoreWine::confiscate()
{
    if (ShowMsg(m_sys.prompter(), QStringLiteral("是否确认将选中的过期存酒充公?"), MsgYesNo) == AnswerNo)
        return;
    QList<qint64> ids;
    // The proxy keeps row numbers equal to the source's, so r serves both models. With ids 11, 12
    // and 13 and 12 unticked, the list becomes 11, 13.
    for (int r = 0; r < m_candidates->rowCount(); ++r)
        if (m_ticks->ticked(r))
            ids << m_ticks->idOf(r);
    SetWaitCursor(true);
    int done = 0;
    Failure failure;
    const bool ok = m_service->confiscate(m_sys.session(), ids, &done, &failure);
    // Restored before either message is shown, so the user does not face a prompt under the wait
    // cursor.
    SetWaitCursor(false);
    if (!ok) {
        SayFailure(m_sys, failure);
        // The list is not queried again after a failure, so the ticks stay and the same selection
        // can be sent once more.
        return;
    }
    ShowMsg(m_sys.prompter(), QStringLiteral("存酒充公完成!"));
    Query();
}

} // namespace sw
