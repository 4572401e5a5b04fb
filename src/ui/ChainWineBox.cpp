/*
 * Shows a member's bottles at the chain's other branches in a read-only table, with a label below
 * for the branches that gave no answer. The constructor builds both widgets empty and hides the
 * box. Each showHeld call then replaces the whole content and decides whether the box is seen.
 */
#include "ui/ChainWineBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sw {

ChainWineBox::ChainWineBox(QWidget *parent)
    : QGroupBox(QStringLiteral("其他分店的存酒"), parent)
    , grdChainWine(new QTableWidget(0, 6, this))
    , lblChainUnreachable(new QLabel(this))
{
    setObjectName(QStringLiteral("grpChainWine"));
    grdChainWine->setObjectName(QStringLiteral("grdChainWine"));
    // These six titles fix the column order; the cells built in showHeld follow it one for one.
    grdChainWine->setHorizontalHeaderLabels({QStringLiteral("分店"), QStringLiteral("存酒名称"),
                                             QStringLiteral("开/整"), QStringLiteral("存量"), QStringLiteral("余量"),
                                             QStringLiteral("到期日")});
    grdChainWine->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdChainWine->setSelectionMode(QAbstractItemView::NoSelection);
    grdChainWine->setFocusPolicy(Qt::NoFocus);
    grdChainWine->verticalHeader()->hide();
    lblChainUnreachable->setObjectName(QStringLiteral("lblChainUnreachable"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdChainWine);
    layout->addWidget(lblChainUnreachable);
    // An explicit hide keeps the box out of sight when its parent is shown, until showHeld finds
    // something to show.
    hide();
}

void ChainWineBox::showHeld(const ChainBranches::Held &held)
{
    // Dropping the old rows first makes a second call replace the list, not add to it.
    grdChainWine->setRowCount(0);
    for (const ChainBranches::HeldLine &l : held.lines) {
        const int row = grdChainWine->rowCount();
        grdChainWine->insertRow(row);
        const QStringList cells{l.branchName,
                                l.drink,
                                l.opened ? QStringLiteral("开封") : QStringLiteral("整瓶"),
                                QString::number(l.bottles),
                                QString::number(l.remainder, 'f', 2),
                                l.endDate.toString(Qt::ISODate)};
        for (int c = 0; c < cells.size(); ++c)
            grdChainWine->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    grdChainWine->resizeColumnsToContents();
    lblChainUnreachable->setText(held.unreachable.join(QStringLiteral("  ")));
    lblChainUnreachable->setVisible(!held.unreachable.isEmpty());
    // Either part is enough to show the box, so unanswered branches are reported even when no
    // bottle was found.
    setVisible(!held.lines.isEmpty() || !held.unreachable.isEmpty());
}

} // namespace sw
