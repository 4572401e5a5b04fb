#pragma once
#include <QList>
#include <QStringList>
#include <QVariant>

class QAbstractItemView;

namespace sw {

// What a grid shows, as a table to write or print: its visible columns in
// the order shown, the title groups above their captions, every row (the
// pages not yet read are read first) and the footer.
struct GridSheet
{
    QStringList groups; // per column; all empty when the grid has none
    QStringList captions;
    QList<QList<QVariant>> values; // numbers as numbers, the rest as shown
    QList<QStringList> texts; // every cell as shown
    QStringList footers; // per column; all empty when the grid has none
    QList<bool> numeric; // per column: its values are numbers

    bool hasGroups() const;
    bool hasFooter() const;
};

GridSheet SheetOf(const QAbstractItemView &grid);

} // namespace sw
