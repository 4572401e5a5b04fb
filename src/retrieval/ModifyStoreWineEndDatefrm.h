#pragma once
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace sw {

class ExpiryChange;
class ModalRunner;
struct Pickers;
class TSysset;

// "修改存酒到期日期": moves one line's expiry date, with a manager's consent
// when the venue asks for it.
class TfrmModifyStoreWineEndDate : public QDialog
{
    Q_OBJECT

public:
    struct Line
    {
        qint64 id = 0;
        QString wineNo;
        QString guest;
        QString drink;
        QString quantityText; // "0.00"
        QString endDate; // yyyy-MM-dd
    };
    TfrmModifyStoreWineEndDate(TSysset &sys, Pickers &pickers, ExpiryChange &expiry, ModalRunner &runner,
                               const Line &line, QWidget *parent = nullptr);

private:
    void confirm();

    TSysset &m_sys;
    Pickers *m_pickers;
    ExpiryChange *m_expiry;
    ModalRunner &m_runner;
    Line m_line;

    QLineEdit *edtOldEndDate;
    QDateEdit *edtNewEndDate;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

} // namespace sw
