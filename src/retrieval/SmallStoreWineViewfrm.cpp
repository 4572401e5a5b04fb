#include "retrieval/SmallStoreWineViewfrm.h"

#include "app/Sysset.h"
#include "retrieval/CardViews.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sw {

namespace {

QLineEdit *field(QWidget *parent, const char *name, bool masked = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEnabled(false);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

TfrmSmallStoreWineView::TfrmSmallStoreWineView(TSysset &sys, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_lines(CardViews::newLineModel(this))
{
    setObjectName(QStringLiteral("frmSmallStoreWineView"));
    setWindowTitle(QStringLiteral("存酒单查看"));
    resize(720, 560);
    auto *card = new QGroupBox(this);
    auto *g = new QGridLayout(card);
    int row = 0;
    auto add = [&](const QString &label, QWidget *w, int col) {
        g->addWidget(new QLabel(label, card), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
        if (col == 1)
            ++row;
    };
    add(QStringLiteral("酒卡号:"), field(card, "edtStoreWineMainNo"), 0);
    add(QStringLiteral("续存前酒卡号:"), field(card, "edtOldSWMNO"), 1);
    add(QStringLiteral("存酒人:"), field(card, "edtGuestName"), 0);
    add(QStringLiteral("联系电话:"), field(card, "edtTelNo", true), 1);
    add(QStringLiteral("会员卡号:"), field(card, "edtVipCardNo", true), 0);
    add(QStringLiteral("存酒单分类:"), field(card, "edtStoreType", true), 1);
    add(QStringLiteral("存酒员工:"), field(card, "edtStoreClerk"), 0);
    add(QStringLiteral("房台号:"), field(card, "edtRoomNo"), 1);
    add(QStringLiteral("存酒备注:"), field(card, "edtNote"), 0);
    ++row;
    auto *hint = new QHBoxLayout;
    for (const char *name : {"cbHint7", "cbHint3"}) {
        auto *c = new QCheckBox(QLatin1String(name) == QLatin1String("cbHint7") ? QStringLiteral("前7天短信提醒")
                                                                                : QStringLiteral("前3天短信提醒"),
                                card);
        c->setObjectName(QLatin1String(name));
        c->setEnabled(false);
        hint->addWidget(c);
    }
    hint->addWidget(new QLabel(QStringLiteral("短信提醒时间:"), card));
    for (const char *name : {"edtHintBegin", "edtHintEnd"}) {
        auto *s = new QSpinBox(card);
        s->setObjectName(QLatin1String(name));
        s->setEnabled(false);
        hint->addWidget(s);
        if (QLatin1String(name) == QLatin1String("edtHintBegin"))
            hint->addWidget(new QLabel(QStringLiteral("至"), card));
    }
    g->addLayout(hint, row++, 0, 1, 4);

    QGroupBox *cardBox = card;
    auto *state = new QGroupBox(this);
    auto *s = new QGridLayout(state);
    row = 0;
    g = s;
    card = state;
    add(QStringLiteral("状态:"), field(state, "edtState"), 0);
    add(QStringLiteral("取消人:"), field(state, "edtCancelClerk"), 1);
    add(QStringLiteral("取消时间:"), field(state, "edtCancelTime"), 0);
    add(QStringLiteral("取酒人:"), field(state, "edtResumeClerk"), 1);
    add(QStringLiteral("取酒房台:"), field(state, "edtResumeRoomNo"), 0);
    add(QStringLiteral("取酒时间:"), field(state, "edtResumeDateTime"), 1);
    add(QStringLiteral("取酒备注:"), field(state, "edtResumeNote"), 0);
    add(QStringLiteral("存酒操作:"), field(state, "edtStoreOperater"), 1);
    add(QStringLiteral("取酒操作:"), field(state, "edtResumeOperater"), 0);

    grdDanJuMingXi = new DataGrid(this);
    grdDanJuMingXi->setObjectName(QStringLiteral("grdDanJuMingXi"));
    grdDanJuMingXi->setModel(m_lines);
    grdDanJuMingXi->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *btnExit = new QPushButton(QStringLiteral("返回(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cardBox);
    layout->addWidget(state);
    layout->addWidget(grdDanJuMingXi, 1);
    layout->addLayout(bottom);
}

bool TfrmSmallStoreWineView::Load(const QString &cardNo)
{
    CardViews views(m_sys.acZuVor());
    CardViewHeader h;
    const bool found = views.loadCard(cardNo, &h);
    auto set
        = [this](const char *name, const QString &text) { findChild<QLineEdit *>(QLatin1String(name))->setText(text); };
    if (found) {
        set("edtStoreWineMainNo", h.cardNo);
        set("edtOldSWMNO", h.oldCardNo);
        set("edtGuestName", h.guest);
        set("edtTelNo", h.phone);
        set("edtVipCardNo", h.vipCardNo);
        set("edtStoreType", h.category);
        set("edtStoreClerk", h.storeClerk);
        set("edtRoomNo", h.roomNo);
        set("edtNote", h.note);
        findChild<QCheckBox *>(QStringLiteral("cbHint7"))->setChecked(h.hint7);
        findChild<QCheckBox *>(QStringLiteral("cbHint3"))->setChecked(h.hint3);
        findChild<QSpinBox *>(QStringLiteral("edtHintBegin"))->setValue(h.hintBegin);
        findChild<QSpinBox *>(QStringLiteral("edtHintEnd"))->setValue(h.hintEnd);
        set("edtState", h.state);
        set("edtCancelClerk", h.cancelClerk);
        set("edtCancelTime", h.cancelTime);
        set("edtResumeClerk", h.resumeClerk);
        set("edtResumeRoomNo", h.resumeRoom);
        set("edtResumeDateTime", h.resumeTime);
        set("edtResumeNote", h.resumeNote);
        set("edtStoreOperater", h.storeOperator);
        set("edtResumeOperater", h.resumeOperator);
    }
    views.loadLines(cardNo, m_lines);
    return found;
}

} // namespace sw
