#pragma once
#include "ui/CardSink.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QTimer;

namespace sw {

class ModalRunner;
class RetrievalPassword;
class TSysset;
class VenueLookups;

// "输入取酒密码": the guest's one-day password, or a manager's card instead.
class TfrmResumePassWord : public QDialog, public CardSink
{
    Q_OBJECT

public:
    TfrmResumePassWord(TSysset &sys, RetrievalPassword &password, const QString &cardNo, const QString &phone,
                       QWidget *parent = nullptr);
    ~TfrmResumePassWord() override;

    // Sends a password unless one went out today; false when that failed
    // (the operator has been told).
    bool Prepare();

    // The one gate before a retrieval, whoever opens it: with the venue's
    // password on and a phone on the card, today's password is sent unless
    // it went out already and the dialog asks for it. True when the
    // retrieval may go on.
    static bool Passed(TSysset &sys, RetrievalPassword &password, VenueLookups &lookups, ModalRunner &runner,
                       const QString &cardNo, QWidget *parent);

    // A manager's card with the right waives the password.
    bool acceptCard(const QString &cardNo) override;

    // One tick of the resend countdown (the timer calls it every second).
    void tick();

private:
    void resend();
    void confirm();

    TSysset &m_sys;
    QString m_cardNo;
    QString m_phone;
    RetrievalPassword *m_password;
    int m_seconds = 0;

    QLineEdit *edtPassWord;
    QPushButton *btnRepeatSendPass;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QTimer *Timer1;
};

} // namespace sw
