#pragma once
#include <QHeaderView>
#include <QPointer>

namespace sw {

// Column titles in two levels where the model gives title groups: a group's
// title spans its neighbouring columns above their own titles.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(QWidget *parent = nullptr);

    bool hasGroups() const;
    // The visual columns, first and last, that share the group of logical
    // and are shown by this header.
    std::pair<int, int> groupSpan(int logical) const;

    // Frozen columns: a second view's header is laid over this one's first
    // columns. A group the freeze cuts in two shows its title once, in the
    // part that shows more of it.
    void setPartner(GridHeader *partner, bool laidOver);
    bool drawsGroupTitle(int logical) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString groupOf(int logical) const;
    // Not hidden here, and not under the part laid over this one.
    bool shows(int logical) const;
    int shownWidth(const QString &group) const;

    QPointer<GridHeader> m_partner;
    bool m_laidOver = false;
};

} // namespace sw
