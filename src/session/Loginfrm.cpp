/*
 * Shows the login dialog and hands the chosen operator, password and bar to LoginService::login,
 * accepting only when that logs in. The constructor builds the widgets and then loads bars,
 * operators, title and picture into them. Combo indexes double as indexes into m_bars and
 * m_operators, so each combo must keep the order of its list. The enabled state of the bar combo
 * also tells tryLogin() whether the bar was chosen by hand or fixed for this PC.
 */
#include "session/Loginfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "ui/ClickableLabel.h"
#include "ui/Failures.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmLogin::TfrmLogin(TSysset &sys, LoginService &service, const QString &hostName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_sys(sys)
    , m_service(service)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);
    // The widgets have to exist before load() fills the combos and the picture label.
    buildUi();
    load(hostName);
}

void TfrmLogin::buildUi()
{
    imgLogin = new QLabel(this);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setMinimumSize(320, 120);
    imgLogin->setAlignment(Qt::AlignCenter);

    cbOperater = new QComboBox(this);
    cbOperater->setObjectName(QStringLiteral("cbOperater"));
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    cbPrintSet = new QComboBox(this);
    cbPrintSet->setObjectName(QStringLiteral("cbPrintSet"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("员工:"), cbOperater);
    form->addRow(QStringLiteral("密码:"), edtPassWord);
    form->addRow(QStringLiteral("出品点:"), cbPrintSet);

    // The keypad never takes the focus, so the password box keeps it.
    auto *keypad = new QGridLayout;
    const QStringList digits = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < digits.size(); ++i) {
        auto *b = new QPushButton(digits[i], this);
        // The names follow the position, not the digit: "1" is cxButton1 and "0", the tenth, is
        // cxButton10. The erase key carries on with 11.
        b->setObjectName(QStringLiteral("cxButton%1").arg(i + 1));
        b->setFocusPolicy(Qt::NoFocus);
        // Five keys to a row: index 4 ("5") lands in row 0, column 4, and index 9 ("0") in row 1,
        // column 4.
        keypad->addWidget(b, i / 5, i % 5);
        // The digit is captured by value because the list it comes from is gone once buildUi()
        // returns. It is added at the end of the text, wherever the cursor stands.
        connect(b, &QPushButton::clicked, this, [this, d = digits[i]] {
            edtPassWord->setText(edtPassWord->text() + d);
            edtPassWord->setCursorPosition(int(edtPassWord->text().size()));
        });
    }
    auto *erase = new QPushButton(QStringLiteral("删 除"), this);
    erase->setObjectName(QStringLiteral("cxButton11"));
    erase->setFocusPolicy(Qt::NoFocus);
    keypad->addWidget(erase, 2, 0, 1, 5);
    // Erase empties the whole box instead of taking back one digit.
    connect(erase, &QPushButton::clicked, edtPassWord, &QLineEdit::clear);

    btnLogin = new QPushButton(QStringLiteral("&L.登录"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&C.取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::tryLogin);
    connect(edtPassWord, &QLineEdit::returnPressed, this, &TfrmLogin::tryLogin);
    edtPassWord->setFocus(); // the operator types his password straight away
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The window is frameless and has no title bar, so this label and the one below stand in for
    // the close button.
    auto *lblExit = new ClickableLabel(QStringLiteral("×"), this);
    lblExit->setObjectName(QStringLiteral("lblExit"));
    lblExit->setCursor(Qt::PointingHandCursor);
    auto *label3 = new ClickableLabel(QStringLiteral("退出"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setCursor(Qt::PointingHandCursor);
    connect(lblExit, &ClickableLabel::clicked, this, &QDialog::reject);
    connect(label3, &ClickableLabel::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(lblExit);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label3);
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(imgLogin);
    layout->addLayout(form);
    layout->addLayout(keypad);
    layout->addLayout(buttons);
    // The selector matches the object name set in the constructor; renaming the dialog would lose
    // the border, the only edge a frameless window has here.
    setStyleSheet(QStringLiteral("#frmLogin { border: 1px solid #7a8ba0; }"));
}

void TfrmLogin::load(const QString &hostName)
{
    // A bar number left from an earlier login is dropped. It stays empty until a fixed bar is
    // found below or a login succeeds.
    m_sys.barNo.clear();
    // A failed read is only remembered here; tryLogin() reports it when the operator tries to log
    // in.
    m_bars = m_service.bars(hostName, &m_fixedBar, &m_barsFailure);
    for (const Choice &bar : m_bars)
        cbPrintSet->addItem(bar.name);
    // A combo selects its first item by itself when filled. Clearing the selection makes the
    // operator choose a bar instead of getting the first one unnoticed.
    cbPrintSet->setCurrentIndex(-1);
    if (m_fixedBar >= 0) {
        // This PC serves one bar: it is not chosen at the login.
        m_sys.barNo = m_bars[m_fixedBar].no;
        m_sys.barName = m_bars[m_fixedBar].name;
        cbPrintSet->setCurrentIndex(m_fixedBar);
        // Disabling does more than lock the choice: tryLogin() takes a disabled combo as the sign
        // that the bar is already in m_sys.
        cbPrintSet->setEnabled(false);
    }
    if (!m_service.operators(&m_operators))
        return;
    for (const Choice &op : m_operators)
        cbOperater->addItem(op.name);
    setWindowTitle(m_sys.clientInfo.text(SiteRecord::Title));
    QPixmap picture;
    // Data that does not decode as JPG is treated like a missing picture. The scaling fits it into
    // 320 by 120 without distortion, so a 640 by 480 picture becomes 160 by 120.
    if (!m_sys.companyLoginImage.isEmpty() && picture.loadFromData(m_sys.companyLoginImage, "JPG")) {
        imgLogin->setPixmap(picture.scaled(imgLogin->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        // Without the venue's picture the title fills its place.
        QFont big = imgLogin->font();
        big.setPointSize(20);
        big.setBold(true);
        imgLogin->setFont(big);
        // This reuses the title set a few lines above, so that call has to come first.
        imgLogin->setText(windowTitle());
    }
}

void TfrmLogin::tryLogin()
{
    // An empty combo has two causes with different messages: the bars could not be read, or none
    // is set up to keep wine.
    if (cbPrintSet->count() == 0) {
        if (m_barsFailure.failed())
            SayFailure(m_sys, m_barsFailure);
        else
            ShowMsg(m_sys.prompter(), QStringLiteral("请在系统维护模块设置哪些出品点可存酒!"));
        return;
    }
    Choice bar;
    if (cbPrintSet->isEnabled()) {
        if (cbPrintSet->currentIndex() < 0) {
            ShowMsg(m_sys.prompter(), QStringLiteral("请先选择对应的出品点!"));
            return;
        }
        bar = m_bars[cbPrintSet->currentIndex()];
    } else {
        // The bar was fixed by load(), which left its number and name in m_sys.
        bar = {m_sys.barNo, m_sys.barName};
    }
    const int op = cbOperater->currentIndex();
    // An empty operator combo gives -1, and the attempt ends before the list is indexed.
    if (op < 0 || op >= m_operators.size())
        return;
    // A wrong password is refused without a word; the typed text stays.
    switch (m_service.login(m_operators[op].no, edtPassWord->text(), bar)) {
    case LoginService::Login::LoggedIn:
        accept();
        break;
    case LoginService::Login::Refused:
        break;
    case LoginService::Login::Failed:
        SayReadFailure(m_sys, QStringLiteral("操作员资料"));
        break;
    }
}

} // namespace sw
