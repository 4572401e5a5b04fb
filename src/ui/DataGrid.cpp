#include "ui/DataGrid.h"

#include <QSignalBlocker>

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace sw {

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QAbstractItemView::doubleClicked, this, &DataGrid::rowActivated);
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
