#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace sw {

class DataGrid;
class RecordModel;
class StaffDirectory;
class StaffFilter;
class TSysset;

// "选择员工": a staff member from the department tree, found by the phonetic
// initials of name or alias.
class TfrmSelectClerk : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectClerk(TSysset &sys, StaffDirectory &directory, QWidget *parent = nullptr);

    // Fills the list; categories (DA_YuanGongFenLei), when given, narrow it.
    void LoadStaffList(const QList<int> &categories = {});

    // The chosen row, after OK.
    QString clerkNo() const;
    QString clerkName() const;
    QString cardId() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyInitials();
    void typeLetter(const QString &letter);
    void choose();
    QString field(const char *name) const;

    TSysset &m_sys;
    StaffDirectory *m_directory;
    RecordModel *m_staff = nullptr;
    bool m_loadFailed = false;
    StaffFilter *m_filter;
    QLineEdit *m_typing = nullptr; // the box the letter buttons write to

    QTreeView *tvBuMen;
    DataGrid *grdReserveClerkList;
    QLineEdit *edtInputCode;
    QLineEdit *edtYiMingPinYin;
    QPushButton *btnSelect;
    QPushButton *btnCancel;
};

} // namespace sw
