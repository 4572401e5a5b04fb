/*
 * Draws a read-only table whose columns fit themselves to the room, with a sums row below and, on
 * request, a second view that pins the leftmost columns. A change of the model's shape goes
 * through modelShapeChanged, which settles the footer first, then the widths, then the pinned
 * view. The footer and the pinned view hold no data of their own: they follow the grid's model,
 * header and scroll position. Widths are fitted until a column is resized by something other than
 * the fit itself. A double click and Enter both end in rowActivated.
 */
#include "ui/DataGrid.h"

#include "db/RecordModel.h"
#include "ui/GridHeader.h"

#include <QAbstractProxyModel>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace sw {

namespace {

// The sums row under the rows, lined up with the columns as they scroll.
class FooterRow : public QWidget
{
public:
    explicit FooterRow(DataGrid *grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QHeaderView *titles = m_grid->horizontalHeader();
        // Section positions count from the viewport's left edge; the offset turns them into the
        // footer's own coordinates.
        const int offset = m_grid->viewport()->x() - x();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        const int frozen = m_grid->frozenView() ? m_grid->frozenView()->width() : 0;
        for (int visual = 0; visual < titles->count(); ++visual) {
            const int logical = titles->logicalIndex(visual);
            if (titles->isSectionHidden(logical))
                continue;
            const bool fixed = m_grid->frozenView() && !m_grid->frozenView()->isColumnHidden(logical);
            // A pinned column takes its position before scrolling, the others theirs after it.
            // Scrolled by 150 pixels, a column that starts at 200 is drawn at 50, while a pinned
            // one at 0 stays at 0. If the pinned columns take 100 pixels, the column at 50 starts
            // beneath them and is passed over below.
            const int left = fixed ? titles->sectionPosition(logical) : titles->sectionViewportPosition(logical);
            const QRect cell(offset + left, 0, titles->sectionSize(logical), height());
            if (!fixed && left < frozen)
                continue; // scrolled under the columns that stay
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->footerText(logical);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    DataGrid *m_grid;
};

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    , m_titles(new GridHeader(this))
    , m_footer(new FooterRow(this))
{
    setHorizontalHeader(m_titles);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->hide();
    m_footer->hide();
    connect(this, &QAbstractItemView::doubleClicked, this, &DataGrid::rowActivated);
    auto repaintFooter = [this] { m_footer->update(); };
    connect(m_titles, &QHeaderView::sectionResized, m_footer, repaintFooter);
    connect(m_titles, &QHeaderView::sectionMoved, m_footer, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaintFooter);
    // A resize made outside fitColumns, by mouse or by code, counts as a chosen width. Nothing in
    // the class clears the flag again, so fitting then stops for the life of the grid.
    connect(m_titles, &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_widthsByHand = true;
    });
}

DataGrid::~DataGrid()
{
    // Children die after this object's own parts: a model or proxy among
    // them must not call back into a grid that is half gone.
    if (QAbstractItemModel *m = model())
        disconnect(m, nullptr, this, nullptr);
    // The resize handlers use members of this class, so they are cut off while those members still
    // exist.
    disconnect(m_titles, nullptr, this, nullptr);
    delete m_frozen;
    m_frozen = nullptr;
}

// Zero or less removes the pinned view. The view is built once, on the first positive count; a
// later call with another count only lays it out again, since layoutFrozen picks the columns by
// m_frozenCount.
void DataGrid::setFrozenColumns(int count)
{
    m_frozenCount = count;
    if (count <= 0) {
        delete m_frozen;
        m_frozen = nullptr;
        return;
    }
    if (!m_frozen) {
        // A second view over the same model and selection, laid over the
        // left columns; it scrolls up and down with the grid.
        m_frozen = new QTableView(this);
        m_frozen->setObjectName(QStringLiteral("frozen"));
        auto *frozenTitles = new GridHeader(m_frozen);
        m_frozen->setHorizontalHeader(frozenTitles);
        frozenTitles->setPartner(m_titles, true);
        m_titles->setPartner(frozenTitles, false);
        // The keyboard stays with the grid, so moveCursor and keyPressEvent see the keys even
        // after a click on a pinned column.
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        // Rows of unequal height would no longer line up across the two views.
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The two scroll bars exchange raw values below, and a value means rows in one mode and
        // pixels in the other, so the modes must agree.
        m_frozen->setVerticalScrollMode(verticalScrollMode());
        m_frozen->setSelectionBehavior(selectionBehavior());
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_frozen->setAlternatingRowColors(alternatingRowColors());
        m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setSortIndicatorShown(isSortingEnabled());
        m_frozen->horizontalHeader()->setSortIndicator(m_titles->sortIndicatorSection(),
                                                       m_titles->sortIndicatorOrder());
        viewport()->stackUnder(m_frozen);
        // The bars drive each other in both directions. This does not loop, because a slider
        // signals only when its value really changes.
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_titles, &QHeaderView::sectionResized, this, [this] { layoutFrozen(); });
        connect(m_titles, &QHeaderView::sortIndicatorChanged, m_frozen->horizontalHeader(),
                &QHeaderView::setSortIndicator);
        // A title of a column that stays sorts as the grid's own title does.
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
            if (!isSortingEnabled())
                return;
            // The direction comes from the grid's own header, not from the pinned one that was
            // clicked. With the grid sorted by column 1, a click on column 0 sorts it ascending, a
            // second click descending, a third ascending again.
            const bool up
                = m_titles->sortIndicatorSection() != logical || m_titles->sortIndicatorOrder() == Qt::DescendingOrder;
            sortByColumn(logical, up ? Qt::AscendingOrder : Qt::DescendingOrder);
        });
        // Passing the double click on lets a pinned cell raise rowActivated like any other cell.
        connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
        // Without a model yet, setModel hands both over later.
        if (model()) {
            m_frozen->setModel(model());
            m_frozen->setSelectionModel(selectionModel());
        }
        m_frozen->show();
    }
    layoutFrozen();
}

// Counts by position on screen, not by model column. A hidden column adds 0, so with a count of 2
// and widths of 80 and 120 the result is 200; without a pinned view it is 0.
int DataGrid::frozenWidth() const
{
    int width = 0;
    for (int visual = 0; m_frozen && visual < m_titles->count() && visual < m_frozenCount; ++visual)
        width += m_titles->sectionSize(m_titles->logicalIndex(visual));
    return width;
}

// Brings the pinned view in line with the grid: which columns it shows, their widths, its place
// and its scroll position. It runs after every step that may change one of these, and does nothing
// without a pinned view or a model.
void DataGrid::layoutFrozen()
{
    if (!m_frozen || !model())
        return;
    for (int c = 0; c < model()->columnCount(); ++c) {
        // The visual index decides, so a column dragged to the front becomes pinned and the one it
        // pushes out does not stay so.
        const bool kept = m_titles->visualIndex(c) < m_frozenCount;
        m_frozen->setColumnHidden(c, !kept || isColumnHidden(c));
        if (kept)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozen->horizontalHeader()->setFixedHeight(m_titles->height());
    // The view covers its columns' titles as well as their rows, hence the header's height on top
    // of the viewport's.
    m_frozen->setGeometry(viewport()->x(), frameWidth(), frozenWidth(), viewport()->height() + m_titles->height());
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_footer->update();
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Fitting needs the new viewport width, and the pinned view needs the fitted widths, so the
    // order matters.
    fitColumns();
    layoutFrozen();
}

namespace {

// The columns that describe a line rather than count it: the drink, the
// guest, a name; by field, or by title where the model names no field.
bool descriptive(const QString &field, const QString &title)
{
    static const QStringList fields{QStringLiteral("FD_Name"),       QStringLiteral("SW_FoodName"),
                                    QStringLiteral("SWM_GuestName"), QStringLiteral("SW_GuestName"),
                                    QStringLiteral("GuestName"),     QStringLiteral("VCM_GuestName"),
                                    QStringLiteral("C_Name"),        QStringLiteral("RD_Name")};
    static const QStringList titles{QStringLiteral("存酒名称"), QStringLiteral("存酒项目"), QStringLiteral("兑换项目"),
                                    QStringLiteral("酒水项目"), QStringLiteral("项目名称"), QStringLiteral("存酒人"),
                                    QStringLiteral("客人"),     QStringLiteral("姓名")};
    // The title counts only when the field is empty: a column with a field outside the list is not
    // descriptive, whatever its title says.
    return field.isEmpty() ? titles.contains(title) : fields.contains(field, Qt::CaseInsensitive);
}

} // namespace

// Gives each visible column the width its content asks for, then hands the room left over to one
// spare column. With widths of 100, 280 and 60 in a viewport of 600, the spare column gains 160.
// When the columns need more than the room, none is narrowed and the grid scrolls sideways.
void DataGrid::fitColumns()
{
    QHeaderView *header = horizontalHeader();
    QAbstractItemModel *m = model();
    // A screen that sizes its columns itself keeps its way.
    if (!m || m_fitting || m_widthsByHand || m->columnCount() == 0
        || header->sectionResizeMode(0) != QHeaderView::Interactive || header->stretchLastSection())
        return;
    // resizeSection signals at once, and without this flag the first fit would pass for a choice
    // by hand and be the last. It also stops a fit from starting inside another.
    m_fitting = true;
    constexpr int most = 280;
    const int n = m->columnCount();
    QList<int> widths(n, 0);
    int used = 0;
    // A local copy, so that a column found by its description is looked for afresh at the next
    // fit.
    int spare = m_spare;
    for (int c = 0; c < n; ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString footer = m->headerData(c, Qt::Horizontal, RecordModel::FooterRole).toString();
        const int footerWidth = footer.isEmpty() ? 0 : fontMetrics().horizontalAdvance(footer) + 12;
        // The bound holds for the wanted width only; the spare column may grow past it below.
        widths[c] = qMin(most, std::max({sizeHintForColumn(c), header->sectionSizeHint(c), footerWidth}));
        used += widths[c];
        // Only the first visible descriptive column is taken, and only when no screen has named
        // one.
        if (spare < 0
            && descriptive(m->headerData(c, Qt::Horizontal, RecordModel::FieldRole).toString(),
                           m->headerData(c, Qt::Horizontal).toString()))
            spare = c;
    }
    // A spare column that is missing, out of range or hidden gives way to the last one in screen
    // order.
    if (spare < 0 || spare >= n || header->isSectionHidden(spare))
        spare = header->logicalIndex(n - 1);
    const int room = viewport()->width();
    if (used < room && spare >= 0)
        widths[spare] += room - used;
    for (int c = 0; c < n; ++c)
        if (!header->isSectionHidden(c))
            header->resizeSection(c, widths[c]);
    m_fitting = false;
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Moving left never leaves a cell hidden under the columns that stay.
    if (m_frozen && action == MoveLeft && current.column() >= m_frozenCount
        && visualRect(current).topLeft().x() < frozenWidth()) {
        // The shift is negative here: a cell at 150 beside 200 pixels of pinned columns gives -50,
        // which moves the bar back.
        const int shift = visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
    }
    return current;
}

// The row must still come into view, so the index of a pinned column is swapped for the same row
// in column m_frozenCount, or in column 0 when the model has no such column. With a pinned view,
// an invalid index scrolls nothing.
void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A column that stays needs no sideways scroll.
    if (!m_frozen || index.column() >= m_frozenCount)
        QTableView::scrollTo(index, hint);
    else if (index.isValid())
        QTableView::scrollTo(
            this->model()->index(index.row(), m_frozenCount < model()->columnCount() ? m_frozenCount : 0), hint);
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model(); old && old != model)
        disconnect(old, nullptr, this, nullptr);
    // The base class makes a fresh selection model here, so the pinned view can only be given it
    // afterwards.
    QTableView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::modelShapeChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DataGrid::modelShapeChanged);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &DataGrid::modelShapeChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DataGrid::modelShapeChanged);
    if (m_frozen) {
        // The model goes first: a view refuses a selection model that works on a different model
        // than its own.
        m_frozen->setModel(model);
        m_frozen->setSelectionModel(selectionModel());
    }
    modelShapeChanged();
}

void DataGrid::modelShapeChanged()
{
    const bool footer = hasFooter();
    if (footer != m_footer->isVisible()) {
        m_footer->setVisible(footer);
        // The footer's strip is cut out of the viewport there, so it must be taken or given back
        // as soon as the footer comes or goes, before the columns are fitted.
        updateGeometries();
    }
    m_titles->updateGeometry();
    fitColumns();
    m_footer->update();
    layoutFrozen();
}

// One column with a valid footer value is enough, even if its text is empty.
bool DataGrid::hasFooter() const
{
    for (int c = 0; model() && c < model()->columnCount(); ++c)
        if (model()->headerData(c, Qt::Horizontal, RecordModel::FooterRole).isValid())
            return true;
    return false;
}

QString DataGrid::footerText(int logical) const
{
    return model() ? model()->headerData(logical, Qt::Horizontal, RecordModel::FooterRole).toString() : QString();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // isHidden asks for the footer's own state, so its strip is reserved even before the window is
    // first shown.
    if (m_footer && !m_footer->isHidden()) {
        const int height = verticalHeader()->defaultSectionSize();
        const QMargins margins = viewportMargins();
        // QTableView sets the margins for its headers alone, so the bottom one is put back here.
        // It is set only when it differs, because new margins resize the viewport, and that leads
        // back into this method.
        if (margins.bottom() != height)
            setViewportMargins(margins.left(), margins.top(), margins.right(), height);
        // Read after the margins are set. A viewport from 24 with a height of 300 ends at 323, so
        // the footer starts at 324.
        const QRect area = viewport()->geometry();
        m_footer->setGeometry(area.left() - margins.left(), area.bottom() + 1, area.width() + margins.left(), height);
    }
    layoutFrozen();
}

int DataGrid::currentSourceRow() const
{
    QModelIndex index = currentIndex();
    if (!index.isValid())
        return -1;
    // Proxies may be stacked, so the index is mapped down until its model is no proxy. If a proxy
    // maps it to nothing, the loop ends and the row is -1.
    for (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()); proxy;
         proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        index = proxy->mapToSource(index);
    return index.row();
}

void DataGrid::setCurrentQuietly(const QModelIndex &index)
{
    {
        // The view's own slots are held too, so the grid does not scroll to the row either.
        const QSignalBlocker blocker(selectionModel());
        setCurrentIndex(index);
    }
    // The view repaints on the selection model's signals, which were held.
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // A grid without a model counts as empty too.
    if (m_emptyText.isEmpty() || (model() && model()->rowCount() > 0))
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect(), Qt::AlignCenter, m_emptyText);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // The key ends here, still accepted, so the dialog around the grid does not act on it as well.
    // Without a current row it takes the usual way.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit rowActivated();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace sw
