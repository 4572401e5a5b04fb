#pragma once
#include "session/Authorization.h"
#include "ui/CardSink.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sw {

class ModalRunner;
struct Pickers;
class TSysset;

// "经理特权授权": a manager approves an operation by swiping his card (or is
// chosen from the staff list); the grant is logged.
class TfrmSelectAuthorizeClerk : public QDialog, public CardSink
{
    Q_OBJECT

public:
    TfrmSelectAuthorizeClerk(TSysset &sys, Pickers &pickers, ModalRunner &runner, const AuthorizeRequest &request,
                             const QString &hostName, QWidget *parent = nullptr);

    // Callers make the card box read-only so only a swiped card fills it.
    void setCardBoxReadOnly(bool readOnly);
    void setSelectClerkEnabled(bool enabled);

    // The card reader: the box becomes read-only and shows the card.
    bool acceptCard(const QString &cardNo) override;
    void ShowCardHolder(const QString &cardNo);

    QString authorizerNo() const { return m_result.authorizerNo; }
    QString authorizerName() const { return m_result.authorizerName; }

private:
    void selectClerk();
    void confirm();
    void showManager(const QString &name);

    TSysset &m_sys;
    Pickers *m_pickers;
    ModalRunner &m_runner;
    AuthorizeRequest m_request;
    QString m_hostName;
    std::optional<QString> m_chosenNo;
    AuthorizeResult m_result;

    QLineEdit *edtPassWord;
    QLabel *lblAuthorizeClerk;
    QLineEdit *edtAuthorizeClerk;
    QPushButton *btnClear;
    QPushButton *btnSelectClerk;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

} // namespace sw
