/*
 * Paints column titles in two levels where the model gives a group through GroupRole. One group
 * makes sizeHint() double the height of the whole row; paintSection() then puts a column's own
 * title in the lower half and the group's title across the upper half of its neighbours. A column
 * without a group uses the full height.
 */
#include "ui/GridHeader.h"

#include "db/RecordModel.h"

#include <QPainter>

namespace sw {

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QString GridHeader::groupOf(int logical) const
{
    return model() ? model()->headerData(logical, orientation(), RecordModel::GroupRole).toString() : QString();
}

bool GridHeader::hasGroups() const
{
    for (int c = 0; model() && c < model()->columnCount(); ++c)
        if (!groupOf(c).isEmpty())
            return true;
    return false;
}

// Returns places on screen, not model columns, as only neighbours can share a title. With groups
// A, B, B, C shown in that order, either B gives {1, 2}.
std::pair<int, int> GridHeader::groupSpan(int logical) const
{
    const QString group = groupOf(logical);
    int first = visualIndex(logical), last = first;
    auto same = [&](int visual) {
        const int l = logicalIndex(visual);
        return l >= 0 && groupOf(l) == group;
    };
    while (first > 0 && same(first - 1))
        --first;
    while (last + 1 < count() && same(last + 1))
        ++last;
    return {first, last};
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (hasGroups())
        size.setHeight(size.height() * 2);
    return size;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QString group = groupOf(logicalIndex);
    if (group.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int half = rect.height() / 2;
    // The lower part takes the odd pixel: a height of 49 splits into 24 and 25.
    const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    QHeaderView::paintSection(painter, lower, logicalIndex);

    // Every section of the group paints its own slice of the spanning title,
    // so a partial repaint still lines the text up.
    const auto [first, last] = groupSpan(logicalIndex);
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
    const QRect span(left, rect.top(), right - left, half);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = span;
    opt.section = logicalIndex;
    opt.text = group;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    painter->save();
    // The title is laid out over the whole span but only this section's part is let through.
    // Without restore() below, the clip would stay on for whatever is painted next.
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half), Qt::IntersectClip);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

} // namespace sw
