#pragma once
#include "db/RecordModel.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace sw {

class Db;

// Staff with a card and a personnel record, and their departments, for the
// staff picker.
class StaffDirectory
{
public:
    enum Role { CodeRole = Qt::UserRole + 1, LevelRole };

    explicit StaffDirectory(Db &db)
        : m_db(db)
    {
    }

    // Staff still employed or on leave (statuses 0 and 1). categories, when
    // not empty, keeps only those staff categories (DA_YuanGongFenLei).
    // *ok is false when the list could not be read.
    RecordModel *staff(const QList<int> &categories, QObject *parent, bool *ok = nullptr);

    // "全部员工" with the departments below it, five levels deep at most.
    QStandardItemModel *departments(QObject *parent, bool *ok = nullptr);

private:
    bool addChildren(QStandardItem *node, int depth);

    Db &m_db;
};

// The picker's filters: a department (its code and every code below it), or
// the phonetic initials of name and alias, each a prefix, any case.
class StaffFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setDepartment(const QString &code);
    void setInitials(const QString &name, const QString &alias);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QString m_department;
    QString m_name;
    QString m_alias;
};

} // namespace sw
