/*
 * Paints column titles in two levels, the upper one from the model's GroupRole. For a grouped
 * section paintSection halves the height, takes the group's run from groupSpan and asks
 * drawsGroupTitle whether this header writes the title. Headers joined by setPartner read each
 * other's hidden sections and widths, so each needs its own call with the opposite laidOver.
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

void GridHeader::setPartner(GridHeader *partner, bool laidOver)
{
    m_partner = partner;
    m_laidOver = laidOver;
    viewport()->update();
}

bool GridHeader::shows(int logical) const
{
    if (isSectionHidden(logical))
        return false;
    // The header beneath counts only the columns its partner hides; the one laid over counts all
    // it has not hidden.
    return m_laidOver || !m_partner || m_partner->isSectionHidden(logical);
}

int GridHeader::shownWidth(const QString &group) const
{
    int width = 0;
    for (int c = 0; model() && c < model()->columnCount(); ++c)
        if (groupOf(c) == group && shows(c))
            width += sectionSize(c);
    return width;
}

bool GridHeader::drawsGroupTitle(int logical) const
{
    const QString group = groupOf(logical);
    if (group.isEmpty() || !shows(logical))
        return false;
    if (!m_partner)
        return true;
    const int mine = shownWidth(group), theirs = m_partner->shownWidth(group);
    // The two tests must stay opposite for ties: at 80 against 80 the header laid over draws the
    // title (80 >= 80) and the one beneath does not (80 > 80 fails).
    return m_laidOver ? mine >= theirs : mine > theirs;
}

std::pair<int, int> GridHeader::groupSpan(int logical) const
{
    const QString group = groupOf(logical);
    int first = visualIndex(logical), last = first;
    auto same = [&](int visual) {
        const int l = logicalIndex(visual);
        // A column this header does not show ends the run, even when the same group goes on behind
        // it.
        return l >= 0 && groupOf(l) == group && shows(l);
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
    // The lower half takes the odd pixel: a height of 41 gives 20 above and 21 below.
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
    opt.text = drawsGroupTitle(logicalIndex) ? group : QString();
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half), Qt::IntersectClip);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

} // namespace sw
