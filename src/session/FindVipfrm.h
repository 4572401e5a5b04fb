#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace sw {

class DataGrid;
class MemberLookup;
class RecordModel;
class TSysset;

// "会员查找": a member card by holder's name, card number or mobile number.
class TfrmFindVip : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFindVip(TSysset &sys, MemberLookup &members, QWidget *parent = nullptr);

    // A column of the chosen card (every VIPCardMaster column), after OK.
    QString value(const QString &field) const;

private:
    void query();
    void select();

    TSysset &m_sys;
    MemberLookup *m_members;
    RecordModel *m_result;

    QLineEdit *edtGuestName;
    QLineEdit *edtCardNo;
    QLineEdit *edtMobileNo;
    QPushButton *btnQuery;
    DataGrid *grdFindVip;
    QPushButton *btnSelect;
    QPushButton *btnReturn;
};

} // namespace sw
