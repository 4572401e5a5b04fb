/*
 * Shows the stored wine totals of one card in a grid, narrowed by three radio buttons to wine not
 * yet due, expired, or both. Load remembers the card number, and a button that becomes checked
 * asks for a reload, so both paths end in the same query against the current system date. Until a
 * card number has been given, reload returns without querying.
 */
#include "retrieval/ViewStoreWineTotalfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "retrieval/CardViews.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sw {

TfrmViewStoreWineTotal::TfrmViewStoreWineTotal(TSysset &sys, CardViews &views, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_views(&views)
    , m_totals(CardViews::newTotalsModel(this))
{
    setObjectName(QStringLiteral("frmViewStoreWineTotal"));
    setWindowTitle(QStringLiteral("存酒汇总查看"));
    resize(480, 420);
    grddbvStoreWineTotalList = new DataGrid(this);
    grddbvStoreWineTotalList->setObjectName(QStringLiteral("grddbvStoreWineTotalList"));
    grddbvStoreWineTotalList->setEmptyText(QStringLiteral("无存酒信息"));
    grddbvStoreWineTotalList->setModel(m_totals);
    auto radio = [this](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, this);
        r->setObjectName(QLatin1String(name));
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Switching buttons emits toggled twice, once for the button going off and once for
            // the one going on. Acting only on the second gives one query per switch.
            if (on)
                reload();
        });
        return r;
    };
    rbDaoQi0 = radio("rbDaoQi0", QStringLiteral("未到期"));
    rbDaoQi1 = radio("rbDaoQi1", QStringLiteral("已到期"));
    rbDaoQi2 = radio("rbDaoQi2", QStringLiteral("全部"));
    {
        // The default choice is set with signals blocked, so the toggled handler doesn't run
        // during construction.
        const QSignalBlocker blocker(rbDaoQi0);
        rbDaoQi0->setChecked(true);
    }
    auto *btnExit = new QPushButton(QStringLiteral("返回(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    auto *top = new QHBoxLayout;
    for (QRadioButton *r : {rbDaoQi0, rbDaoQi1, rbDaoQi2})
        top->addWidget(r);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grddbvStoreWineTotalList, 1);
    layout->addLayout(bottom);
}

void TfrmViewStoreWineTotal::Load(const QString &cardNo)
{
    m_cardNo = cardNo;
    reload();
}

void TfrmViewStoreWineTotal::reload()
{
    if (m_cardNo.isEmpty())
        return;
    // rbDaoQi0 isn't tested: NotYet is what remains when neither of the other two is checked.
    const CardViews::Due due = rbDaoQi1->isChecked() ? CardViews::Due::Expired
        : rbDaoQi2->isChecked()                      ? CardViews::Due::All
                                                     : CardViews::Due::NotYet;
    if (!m_views->loadTotals(m_cardNo, due, m_sys.GetSystemDate(), m_totals))
        SayReadFailure(m_sys, QStringLiteral("存酒汇总"));
}

} // namespace sw
