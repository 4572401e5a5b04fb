/*
 * Stands between a retrieval and the guest's password: it decides whether one is needed, has it
 * sent, and asks for it in a modal dialog that a manager's card can also close. Passed() is the
 * way in and runs Prepare() before showing the dialog, so a password is in place when the operator
 * is asked for it. Typed entries go through confirm() and swiped cards through acceptCard(), and
 * both end in accept(). The password service keeps the password and judges both; the dialog itself
 * holds only the card, the phone and the resend countdown.
 */
#include "retrieval/ResumePassWordfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "retrieval/RetrievalPassword.h"
#include "storedwine/VenueLookups.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace sw {

TfrmResumePassWord::TfrmResumePassWord(TSysset &sys, RetrievalPassword &password, const QString &cardNo,
                                       const QString &phone, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_cardNo(cardNo)
    , m_phone(phone)
    , m_password(&password)
{
    setObjectName(QStringLiteral("frmResumePassWord"));
    setWindowTitle(QStringLiteral("输入取酒密码"));
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    // Matches the generated password, which is three pairs of two digits.
    edtPassWord->setMaxLength(6);
    btnRepeatSendPass = new QPushButton(QStringLiteral("重发密码"), this);
    btnRepeatSendPass->setObjectName(QStringLiteral("btnRepeatSendPass"));
    btnRepeatSendPass->setAutoDefault(false);
    btnOk = new QPushButton(QStringLiteral("&O.确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter in the password field confirms; resend and cancel give up autoDefault so that Enter
    // does not trigger them when they have the focus.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&C.取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("请输入取酒密码:"), this), 0, 0);
    grid->addWidget(edtPassWord, 0, 1);
    grid->addWidget(btnRepeatSendPass, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("无密码授权经理刷卡:"), this), 1, 0, 1, 3);
    LayOutDialog(this, grid, {btnOk, btnCancel});

    connect(btnRepeatSendPass, &QPushButton::clicked, this, &TfrmResumePassWord::resend);
    connect(btnOk, &QPushButton::clicked, this, &TfrmResumePassWord::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, &TfrmResumePassWord::tick);
}

TfrmResumePassWord::~TfrmResumePassWord() = default;

bool TfrmResumePassWord::Passed(TSysset &sys, RetrievalPassword &password, VenueLookups &lookups, ModalRunner &runner,
                                const QString &cardNo, QWidget *parent)
{
    if (!sys.params.retrieveNeedsDynamicPassword)
        return true;
    // The phone as the card holds it now, not as a list read earlier shows
    // it; one that cannot be read lets nobody through.
    const CardGuest guest = lookups.cardGuest(cardNo);
    if (guest.unread) {
        SayReadFailure(sys, kCardGuestReadWhat);
        return false;
    }
    // Without a phone there is nowhere to send a password, so the retrieval goes on without one.
    if (guest.phone.isEmpty())
        return true;
    TfrmResumePassWord dialog(sys, password, cardNo, guest.phone, parent);
    // The order matters: if sending fails, Prepare() has already told the operator and the dialog
    // is not shown.
    return dialog.Prepare() && runner.run(dialog) == QDialog::Accepted;
}

bool TfrmResumePassWord::Prepare()
{
    bool sent = false;
    Failure failure;
    // Succeeds both when a password was sent now and when today's went out earlier. The resend
    // countdown is not started here, so the resend button is usable as soon as the dialog opens.
    if (!m_password->prepare(m_cardNo, m_phone, m_sys.GetSystemDate(), &sent, &failure)) {
        SayFailure(m_sys, QStringLiteral("取酒密码发送失败"), failure);
        return false;
    }
    return true;
}

void TfrmResumePassWord::resend()
{
    Failure failure;
    // Unlike prepare(), this issues a new password even if one went out today. It replaces the
    // stored one, so the earlier message no longer opens the retrieval.
    if (!m_password->issue(m_cardNo, m_phone, m_sys.GetSystemDate(), &failure)) {
        SayFailure(m_sys, QStringLiteral("取酒密码发送失败"), failure);
        return;
    }
    // Blocked only after a successful send; after a failure the operator can press it again at
    // once.
    btnRepeatSendPass->setEnabled(false);
    m_seconds = 0;
    Timer1->start();
}

void TfrmResumePassWord::tick()
{
    ++m_seconds;
    btnRepeatSendPass->setText(QStringLiteral("重发密码(%1S)").arg(m_seconds));
    // The timer fires every 1000 ms, so the button comes back on the 120th tick, after two
    // minutes. The highest count left showing is 119, since tick 120 restores the plain caption in
    // the same call.
    if (m_seconds > 119) {
        btnRepeatSendPass->setText(QStringLiteral("重发密码"));
        btnRepeatSendPass->setEnabled(true);
        Timer1->stop();
    }
}

void TfrmResumePassWord::confirm()
{
    // Only Accepted closes the dialog. The other results leave it open, so the operator can
    // retype, resend or have a manager swipe a card.
    switch (m_password->check(m_cardNo, edtPassWord->text(), m_sys.GetSystemDate())) {
    case RetrievalPassword::Check::Accepted:
        accept();
        return;
    case RetrievalPassword::Check::Expired:
        ShowMsg(m_sys.prompter(), QStringLiteral("密码已失效,请重新获取密码!"));
        return;
    case RetrievalPassword::Check::Wrong:
        ShowMsg(m_sys.prompter(), QStringLiteral("密码错误!"));
        return;
    case RetrievalPassword::Check::Failed:
        SayReadFailure(m_sys, QStringLiteral("取酒密码"));
        return;
    }
}

bool TfrmResumePassWord::acceptCard(const QString &cardNo)
{
    Failure failure;
    // The result tells the caller whether the card was dealt with here: true for a waiver and for
    // a failure already reported, false for a card without the right, about which nothing is said.
    switch (m_password->waive(m_sys.session(), m_cardNo, cardNo, QSysInfo::machineHostName(), &failure)) {
    case RetrievalPassword::Waiver::Waived:
        accept();
        return true;
    case RetrievalPassword::Waiver::NotAllowed:
        return false;
    case RetrievalPassword::Waiver::Failed:
        SayFailure(m_sys, failure);
        return true;
    }
    return false;
}

} // namespace sw
