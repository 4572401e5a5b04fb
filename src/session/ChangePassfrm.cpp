/*
 * Runs the password change dialog: three masked fields are handed to LoginService::changePassword,
 * and its outcome decides between another try and closing. The comparisons are left to the
 * service, while the dialog turns each outcome into a message and, where a field needs correcting,
 * moves the focus there. Only a successful change accepts the dialog.
 */
#include "session/ChangePassfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "session/LoginService.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmChangePass::TfrmChangePass(TSysset &sys, LoginService &login, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sys(sys)
    , m_login(&login)
{
    setObjectName(QStringLiteral("frmChangePass"));
    setWindowTitle(QStringLiteral("更改密码"));
    auto box = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        // The field itself stops at 12 characters, so the service never receives a longer password
        // from here.
        e->setMaxLength(12);
        return e;
    };
    edtOldPassWord = box("edtOldPassWord");
    edtNewPassWord = box("edtNewPassWord");
    edtRetryNewPassWord = box("edtRetryNewPassWord");
    btnChange = new QPushButton(QStringLiteral("&O.确定"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnCancel = new QPushButton(QStringLiteral("&C.取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Auto-default buttons would let Enter in a field press one of them. Enter is instead wired
    // below to walk through the fields and submit from the last one.
    btnChange->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("原密码:"), edtOldPassWord);
    form->addRow(QStringLiteral("新密码:"), edtNewPassWord);
    form->addRow(QStringLiteral("新密码确认:"), edtRetryNewPassWord);
    LayOutDialog(this, form, {btnChange, btnCancel});

    connect(edtOldPassWord, &QLineEdit::returnPressed, edtNewPassWord, qOverload<>(&QWidget::setFocus));
    connect(edtNewPassWord, &QLineEdit::returnPressed, edtRetryNewPassWord, qOverload<>(&QWidget::setFocus));
    connect(edtRetryNewPassWord, &QLineEdit::returnPressed, this, &TfrmChangePass::change);
    connect(btnChange, &QPushButton::clicked, this, &TfrmChangePass::change);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangePass::change()
{
    Failure failure;
    SetWaitCursor(true);
    const auto outcome = m_login->changePassword(edtOldPassWord->text(), edtNewPassWord->text(),
                                                 edtRetryNewPassWord->text(), &failure);
    // The cursor is restored before the outcome is handled, so the messages don't appear under a
    // wait cursor.
    SetWaitCursor(false);
    switch (outcome) {
    // Neither this case nor the wrong old password clears the fields, so the user can correct one
    // entry and keep the others.
    case LoginService::PasswordChange::Mismatch:
        ShowMsg(m_sys.prompter(), QStringLiteral("两次输入的新密码不对,请重新输入!"));
        edtNewPassWord->setFocus();
        break;
    case LoginService::PasswordChange::WrongOld:
        ShowMsg(m_sys.prompter(), QStringLiteral("输入的原密码不对!"));
        edtOldPassWord->setFocus();
        break;
    case LoginService::PasswordChange::Failed:
        // If Failed arrives with an unfilled failure, a generic save failure takes its place so
        // that there is still something to report.
        SayFailure(m_sys, failure.failed() ? failure : Failure::saveOf({}));
        break;
    case LoginService::PasswordChange::Changed:
        ShowMsg(m_sys.prompter(), QStringLiteral("更改秘密成功!"));
        accept();
        break;
    }
}

} // namespace sw
