/*
 * Lets the operator pick a new expiry date for one stored line and passes it to the expiry
 * service, with a consent dialog in between when the venue's setting asks for one. The constructor
 * shows the old date beside an editor that starts from it, and confirm() then reads the date, gets
 * consent, writes and closes. The dialog ends as accepted only after the service reports success,
 * so the caller can take that result as a saved change.
 */
#include "retrieval/ModifyStoreWineEndDatefrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "retrieval/ExpiryChange.h"
#include "session/Pickers.h"
#include "session/SelectAuthorizeClerkfrm.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace sw {

TfrmModifyStoreWineEndDate::TfrmModifyStoreWineEndDate(TSysset &sys, Pickers &pickers, ExpiryChange &expiry,
                                                       ModalRunner &runner, const Line &line, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_expiry(&expiry)
    , m_runner(runner)
    , m_line(line)
{
    setObjectName(QStringLiteral("frmModifyStoreWineEndDate"));
    setWindowTitle(QStringLiteral("修改存酒到期日期"));
    edtOldEndDate = new QLineEdit(line.endDate, this);
    edtOldEndDate->setObjectName(QStringLiteral("edtOldEndDate"));
    edtOldEndDate->setMaxLength(12);
    edtOldEndDate->setEnabled(false);
    edtNewEndDate = new QDateEdit(this);
    edtNewEndDate->setObjectName(QStringLiteral("edtNewEndDate"));
    edtNewEndDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtNewEndDate->setCalendarPopup(true);
    edtNewEndDate->setMaximumDate(QDate(2999, 12, 31));
    edtNewEndDate->setDate(QDate::fromString(line.endDate, Qt::ISODate));
    btnOk = new QPushButton(QStringLiteral("&O.确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("&C.取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("原到期日期:"), edtOldEndDate);
    form->addRow(QStringLiteral("存酒到期日期:"), edtNewEndDate);
    LayOutDialog(this, form, {btnOk, btnCancel});
    connect(btnOk, &QPushButton::clicked, this, &TfrmModifyStoreWineEndDate::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmModifyStoreWineEndDate::confirm()
{
    // Read once, so the date described in the consent request is the same one that is saved
    // afterwards.
    const QDate date = edtNewEndDate->date();
    // At 0 the change goes straight to the service. Above 0 consent comes first, and at 2 the
    // consent dialog also lets a clerk be selected, which 1 leaves switched off.
    if (m_sys.params.expiryChangeAuth > 0) {
        AuthorizeRequest request;
        request.kind = kExpiryChangeKind;
        request.masterId = QString::number(m_line.id);
        request.description
            = ExpiryChange::description(m_line.guest, m_line.drink, m_line.quantityText, m_line.endDate, date);
        TfrmSelectAuthorizeClerk auth(m_sys, *m_pickers, m_runner, request, QSysInfo::machineHostName(), this);
        auth.setSelectClerkEnabled(m_sys.params.expiryChangeAuth == 2);
        auth.setCardBoxReadOnly(true);
        if (m_runner.run(auth) != QDialog::Accepted)
            return;
    }
    Failure failure;
    // On failure the dialog stays open with the chosen date, so the operator can try again or
    // cancel.
    if (!m_expiry->setEndDate(m_sys.session(), m_line.id, date, &failure)) {
        SayFailure(m_sys, failure);
        return;
    }
    accept();
}

} // namespace sw
