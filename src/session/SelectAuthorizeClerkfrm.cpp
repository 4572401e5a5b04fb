#include "session/SelectAuthorizeClerkfrm.h"

#include "db/ColumnSizes.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "session/Pickers.h"
#include "session/SelectClerkfrm.h"
#include "ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmSelectAuthorizeClerk::TfrmSelectAuthorizeClerk(TSysset &sys, Pickers &pickers, ModalRunner &runner,
                                                   const AuthorizeRequest &request, const QString &hostName,
                                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_runner(runner)
    , m_request(request)
    , m_hostName(hostName)
{
    setObjectName(QStringLiteral("frmSelectAuthorizeClerk"));
    setWindowTitle(QStringLiteral("经理特权授权"));

    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    edtPassWord->setMaxLength(12);
    edtAuthorizeClerk = new QLineEdit(this);
    edtAuthorizeClerk->setObjectName(QStringLiteral("edtAuthorizeClerk"));
    edtAuthorizeClerk->setReadOnly(true);
    edtAuthorizeClerk->setMaxLength(column::C_CardNo);
    lblAuthorizeClerk = new QLabel(QStringLiteral("授权经理:"), this);
    lblAuthorizeClerk->setObjectName(QStringLiteral("lblAuthorizeClerk"));
    lblAuthorizeClerk->hide();
    edtAuthorizeClerk->hide();

    auto *keypad = new QGridLayout;
    for (int d = 0; d <= 9; ++d) {
        auto *b = new QPushButton(QString::number(d), this);
        b->setObjectName(QStringLiteral("btn%1").arg(d));
        b->setFocusPolicy(Qt::NoFocus);
        keypad->addWidget(b, d == 0 ? 3 : (d - 1) / 3, d == 0 ? 1 : (d - 1) % 3);
        connect(b, &QPushButton::clicked, this, [this, d] {
            if (edtPassWord->isReadOnly() || edtPassWord->text().size() >= edtPassWord->maxLength())
                return;
            edtPassWord->setText(edtPassWord->text() + QString::number(d));
            edtPassWord->setCursorPosition(int(edtPassWord->text().size()));
        });
    }
    btnClear = new QPushButton(QStringLiteral("清除"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setFocusPolicy(Qt::NoFocus);
    keypad->addWidget(btnClear, 3, 2);
    connect(btnClear, &QPushButton::clicked, edtPassWord, &QLineEdit::clear);

    btnSelectClerk = new QPushButton(QStringLiteral("选择"), this);
    btnSelectClerk->setObjectName(QStringLiteral("btnSelectClerk"));
    btnOk = new QPushButton(QStringLiteral("&O.确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("&C.取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnSelectClerk, btnOk, btnCancel})
        b->setAutoDefault(false);
    connect(btnSelectClerk, &QPushButton::clicked, this, &TfrmSelectAuthorizeClerk::selectClerk);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelectAuthorizeClerk::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("请输入密码:"), this), 0, 0);
    grid->addWidget(edtPassWord, 0, 1);
    grid->addWidget(lblAuthorizeClerk, 1, 0);
    grid->addWidget(edtAuthorizeClerk, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSelectClerk);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(keypad);
    layout->addLayout(buttons);
}

void TfrmSelectAuthorizeClerk::setCardBoxReadOnly(bool readOnly)
{
    edtPassWord->setReadOnly(readOnly);
}

void TfrmSelectAuthorizeClerk::setSelectClerkEnabled(bool enabled)
{
    btnSelectClerk->setEnabled(enabled);
}

// Returns false for the card already shown, so a repeated swipe does not look up its holder again.
// The box is locked in either case.
bool TfrmSelectAuthorizeClerk::acceptCard(const QString &cardNo)
{
    edtPassWord->setReadOnly(true);
    if (edtPassWord->text() == cardNo)
        return false;
    edtPassWord->setText(cardNo);
    ShowCardHolder(cardNo);
    return true;
}

void TfrmSelectAuthorizeClerk::ShowCardHolder(const QString &cardNo)
{
    showManager(CardHolderName(m_sys, cardNo));
}

void TfrmSelectAuthorizeClerk::showManager(const QString &name)
{
    edtAuthorizeClerk->setText(name);
    // Label and box appear together and vanish again when a later card has no known holder.
    lblAuthorizeClerk->setVisible(!name.isEmpty());
    edtAuthorizeClerk->setVisible(!name.isEmpty());
}

void TfrmSelectAuthorizeClerk::selectClerk()
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList();
    if (m_runner.run(picker) != QDialog::Accepted)
        return;
    m_chosenNo = picker.clerkNo();
    showManager(picker.clerkName());
}

// Only Granted closes the dialog. A refusal or a failed log entry shows its message and leaves
// everything in place for another try, and with nothing to check the click is silently ignored.
void TfrmSelectAuthorizeClerk::confirm()
{
    const AuthorizeResult result = Authorize(m_sys, m_request, m_chosenNo, edtPassWord->text(), m_hostName);
    switch (result.status) {
    case AuthorizeResult::NothingToCheck:
        return;
    case AuthorizeResult::Refused:
        ShowMsg(m_sys.prompter(), result.message);
        return;
    case AuthorizeResult::LogFailed:
        ShowMsg(m_sys.prompter(), result.message);
        return;
    case AuthorizeResult::Granted:
        m_result = result;
        accept();
        return;
    }
}

} // namespace sw
