/*
 * Declares the login dialog, which keeps the loaded bars and operators beside the combos that show
 * them, so that a combo index can be turned back into a record.
 */
#pragma once
#include "db/Failure.h"
#include "session/LoginService.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sw {

class TSysset;

// "登录": the bar this PC serves, the operator and his password.
class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    TfrmLogin(TSysset &sys, LoginService &service, const QString &hostName, QWidget *parent = nullptr);

private:
    void buildUi();
    void load(const QString &hostName);
    void tryLogin();

    TSysset &m_sys;
    LoginService &m_service;
    QList<Choice> m_bars;
    QList<Choice> m_operators;
    int m_fixedBar = -1;
    // Filled by load() and kept until tryLogin() has to explain an empty bar list.
    Failure m_barsFailure;

    QComboBox *cbOperater;
    QLineEdit *edtPassWord;
    QComboBox *cbPrintSet;
    QPushButton *btnLogin;
    QPushButton *btnCancel;
    QLabel *imgLogin;
};

} // namespace sw
