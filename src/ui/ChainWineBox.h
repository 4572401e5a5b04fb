#pragma once
#include "storedwine/ChainBranches.h"

#include <QGroupBox>

class QLabel;
class QTableWidget;

namespace sw {

// "其他分店的存酒": a member's bottles held at the chain's other branches,
// to be seen and not touched, and the branches that did not answer. Hidden
// while there is nothing to show.
class ChainWineBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit ChainWineBox(QWidget *parent);
    void showHeld(const ChainBranches::Held &held);

private:
    QTableWidget *grdChainWine;
    QLabel *lblChainUnreachable;
};

} // namespace sw
