#pragma once
#include <QHeaderView>

namespace sw {

// Column titles in two levels where the model gives title groups: a group's
// title spans its neighbouring columns above their own titles.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(QWidget *parent = nullptr);

    bool hasGroups() const;
    // The visual columns, first and last, that share the group of logical.
    std::pair<int, int> groupSpan(int logical) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString groupOf(int logical) const;
};

} // namespace sw
