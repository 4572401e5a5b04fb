/*
 * Builds a read-only dialog for one stored-wine card and fills it from CardViews. The constructor
 * makes the boxes, disabled and with object names; Load later finds them by those names and writes
 * the header into them, so the names in both places must stay in step. The lines take another
 * path: one model is created with the dialog, bound to the grid once, and handed to the service to
 * fill on each Load.
 */
#include "retrieval/SmallStoreWineViewfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "retrieval/CardViews.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"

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

// Makes a disabled line edit whose object name is the handle Load uses to find it again. A masked
// box still holds the full text; Password echo only changes how it is drawn.
QLineEdit *field(QWidget *parent, const char *name, bool masked = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEnabled(false);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

struct Field
{
    QString label;
    const char *name;
    bool masked;
};

// Two labelled boxes a row; the row after the last.
int addFields(QGridLayout *grid, QWidget *box, const QList<Field> &fields)
{
    // Each field takes a label cell and a box cell, so a row has four columns. Field 5, for
    // example, goes to row 5 / 2 = 2, with its label in column 2 and its box in column 3.
    for (int i = 0; i < fields.size(); ++i) {
        grid->addWidget(new QLabel(fields.at(i).label, box), i / 2, (i % 2) * 2);
        grid->addWidget(field(box, fields.at(i).name, fields.at(i).masked), i / 2, (i % 2) * 2 + 1);
    }
    // Rounds up so that a half-filled last row counts as used: nine fields fill rows 0 to 4 and
    // give (9 + 1) / 2 = 5, while eight give 9 / 2 = 4.
    return int(fields.size() + 1) / 2;
}

} // namespace

TfrmSmallStoreWineView::TfrmSmallStoreWineView(TSysset &sys, CardViews &views, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_views(&views)
    , m_lines(CardViews::newLineModel(this))
{
    setObjectName(QStringLiteral("frmSmallStoreWineView"));
    setWindowTitle(QStringLiteral("存酒单查看"));
    resize(720, 560);
    auto *card = new QGroupBox(this);
    auto *g = new QGridLayout(card);
    const int row = addFields(g, card,
                              {{QStringLiteral("酒卡号:"), "edtStoreWineMainNo", false},
                               {QStringLiteral("续存前酒卡号:"), "edtOldSWMNO", false},
                               {QStringLiteral("存酒人:"), "edtGuestName", false},
                               {QStringLiteral("联系电话:"), "edtTelNo", true},
                               {QStringLiteral("会员卡号:"), "edtVipCardNo", true},
                               {QStringLiteral("存酒单分类:"), "edtStoreType", true},
                               {QStringLiteral("存酒员工:"), "edtStoreClerk", false},
                               {QStringLiteral("房台号:"), "edtRoomNo", false},
                               {QStringLiteral("存酒备注:"), "edtNote", false}});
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
    // The reminder controls go in the row addFields returned and span all four columns, so they
    // sit below the last field without overlapping it.
    g->addLayout(hint, row, 0, 1, 4);

    auto *state = new QGroupBox(this);
    addFields(new QGridLayout(state), state,
              {{QStringLiteral("状态:"), "edtState", false},
               {QStringLiteral("取消人:"), "edtCancelClerk", false},
               {QStringLiteral("取消时间:"), "edtCancelTime", false},
               {QStringLiteral("取酒人:"), "edtResumeClerk", false},
               {QStringLiteral("取酒房台:"), "edtResumeRoomNo", false},
               {QStringLiteral("取酒时间:"), "edtResumeDateTime", false},
               {QStringLiteral("取酒备注:"), "edtResumeNote", false},
               {QStringLiteral("存酒操作:"), "edtStoreOperater", false},
               {QStringLiteral("取酒操作:"), "edtResumeOperater", false}});

    grdDanJuMingXi = new DataGrid(this);
    grdDanJuMingXi->setObjectName(QStringLiteral("grdDanJuMingXi"));
    grdDanJuMingXi->setModel(m_lines);
    auto *btnExit = new QPushButton(QStringLiteral("返回(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(card);
    layout->addWidget(state);
    layout->addWidget(grdDanJuMingXi, 1);
    layout->addLayout(bottom);
}

// Returns whether the header was Found; a failed read and a missing card both give false. Trouble
// with the lines is reported to the user but does not change the result.
bool TfrmSmallStoreWineView::Load(const QString &cardNo)
{
    CardViews &views = *m_views;
    CardViewHeader h;
    const Lookup card = views.loadCard(cardNo, &h);
    const bool found = card == Lookup::Found;
    SayLookupFailure(m_sys, card, QStringLiteral("存酒登记卡"), CardGoneText(cardNo));
    // findChild searches the whole tree, so it reaches boxes that sit inside the group boxes. The
    // result is used without a null test, so each name passed here must belong to an existing
    // QLineEdit.
    auto set
        = [this](const char *name, const QString &text) { findChild<QLineEdit *>(QLatin1String(name))->setText(text); };
    // Without a header the boxes keep what they had, rather than being overwritten from an
    // unfilled h.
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
        // A QSpinBox holds values from 0 to 99 unless told otherwise, and setValue clamps to that
        // range.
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
    // Runs whether or not the header was found, so the lines are asked for in both cases.
    if (!views.loadLines(cardNo, m_lines))
        SayReadFailure(m_sys, QStringLiteral("存酒明细"));
    return found;
}

} // namespace sw
