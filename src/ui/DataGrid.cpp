#include "ui/DataGrid.h"

#include "db/RecordModel.h"
#include "ui/GridHeader.h"

#include <QAbstractProxyModel>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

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
        const int offset = m_grid->viewport()->x() - x();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        for (int visual = 0; visual < titles->count(); ++visual) {
            const int logical = titles->logicalIndex(visual);
            if (titles->isSectionHidden(logical))
                continue;
            const QRect cell(offset + titles->sectionViewportPosition(logical), 0, titles->sectionSize(logical),
                             height());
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
    horizontalHeader()->setStretchLastSection(true);
    m_footer->hide();
    connect(this, &QAbstractItemView::doubleClicked, this, &DataGrid::rowActivated);
    auto repaintFooter = [this] { m_footer->update(); };
    connect(m_titles, &QHeaderView::sectionResized, m_footer, repaintFooter);
    connect(m_titles, &QHeaderView::sectionMoved, m_footer, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaintFooter);
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model(); old && old != model)
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::modelShapeChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DataGrid::modelShapeChanged);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &DataGrid::modelShapeChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DataGrid::modelShapeChanged);
    modelShapeChanged();
}

void DataGrid::modelShapeChanged()
{
    const bool footer = hasFooter();
    if (footer != m_footer->isVisible()) {
        m_footer->setVisible(footer);
        updateGeometries();
    }
    m_titles->updateGeometry();
    m_footer->update();
}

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
    if (!m_footer || m_footer->isHidden())
        return;
    const int height = verticalHeader()->defaultSectionSize();
    const QMargins margins = viewportMargins();
    if (margins.bottom() != height)
        setViewportMargins(margins.left(), margins.top(), margins.right(), height);
    const QRect area = viewport()->geometry();
    m_footer->setGeometry(area.left() - margins.left(), area.bottom() + 1, area.width() + margins.left(), height);
}

int DataGrid::currentSourceRow() const
{
    QModelIndex index = currentIndex();
    if (!index.isValid())
        return -1;
    for (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()); proxy;
         proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        index = proxy->mapToSource(index);
    return index.row();
}

void DataGrid::setCurrentQuietly(const QModelIndex &index)
{
    {
        const QSignalBlocker blocker(selectionModel());
        setCurrentIndex(index);
    }
    // The view repaints on the selection model's signals, which were held.
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_emptyText.isEmpty() || (model() && model()->rowCount() > 0))
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect(), Qt::AlignCenter, m_emptyText);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit rowActivated();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace sw
