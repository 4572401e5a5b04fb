#pragma once
#include "db/Failure.h"
#include "storedwine/VenueLookups.h"

#include <QList>
#include <QString>

namespace sw {

class TSysset;

// What the login and the password change read and write; the dialogs only
// show it.
class LoginService
{
public:
    explicit LoginService(TSysset &sys)
        : m_sys(sys)
    {
    }

    // Bars that keep stored wine. *fixed is the index of the bar this PC
    // serves (its host name in PFS_StoreWinePcName, the last match wins), or -1.
    // *error is set when the bars cannot be read (an empty list then does
    // not mean that no bar keeps wine).
    QList<Choice> bars(const QString &hostName, int *fixed, Failure *failure = nullptr);
    // Active operators, numbers trimmed; false when they cannot be read.
    bool operators(QList<Choice> *out);

    // Checks the password of an operator and, when it is right, makes him the
    // logged-in operator at the bar. A wrong password or an unknown operator
    // is Refused and changes nothing; Failed when the operator could not be read.
    enum class Login { LoggedIn, Refused, Failed };
    Login login(const QString &operatorNo, const QString &password, const Choice &bar);

    enum class PasswordChange { Changed, Mismatch, WrongOld, Failed };
    PasswordChange changePassword(const QString &oldPassword, const QString &newPassword, const QString &confirmation,
                                  Failure *failure = nullptr);

private:
    TSysset &m_sys;
};

} // namespace sw
