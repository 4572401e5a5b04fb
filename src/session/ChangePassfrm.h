/*
 * Declares a dialog of three password boxes and two buttons that stores only a reference to the
 * settings and a pointer to the login service.
 */
#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace sw {

class LoginService;
class TSysset;

// "更改密码": the logged-in operator's own password.
class TfrmChangePass : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmChangePass(TSysset &sys, LoginService &login, QWidget *parent = nullptr);

private:
    void change();

    TSysset &m_sys;
    LoginService *m_login;
    QLineEdit *edtOldPassWord;
    QLineEdit *edtNewPassWord;
    QLineEdit *edtRetryNewPassWord;
    QPushButton *btnChange;
    QPushButton *btnCancel;
};

} // namespace sw
