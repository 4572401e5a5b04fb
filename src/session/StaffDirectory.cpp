/*
 * Loads staff joined to their departments into a flat record model, and the departments into a
 * tree whose nodes carry code and level as item data. StaffFilter then narrows the flat model in
 * memory, without another query. It works by department code or by initials, and setting one
 * clears the other. Both loaders return their model even when a read fails, so callers must look
 * at *ok to tell a failed read from an empty list.
 */
#include "session/StaffDirectory.h"

#include "app/Sysset.h"
#include "db/Db.h"

#include <QSqlRecord>

namespace sw {

RecordModel *StaffDirectory::staff(const QList<int> &categories, QObject *parent, bool *ok)
{
    auto *model = new RecordModel({{QStringLiteral("C_Name"), QStringLiteral("姓名")},
                                   {QStringLiteral("DA_XingMingPinYin"), QStringLiteral("拼音")},
                                   {QStringLiteral("Da_YiMing"), QStringLiteral("艺名")},
                                   {QStringLiteral("DA_YiMingPinYin"), QStringLiteral("拼音")},
                                   {QStringLiteral("CG_Name"), QStringLiteral("部门/分组")}},
                                  parent);
    QString sql = QStringLiteral(
        "Select DA.DA_ID,DA.DA_ID C_No,DA.DA_CardID,DA.DA_XingMing,DA.DA_XingMing C_Name,DA.DA_YiMing Da_YiMing,"
        "DA.DA_XingMingPinYin,DA.DA_YiMingPinYin,DA.DA_BuMenBianHao,BM.BM_Name CG_Name "
        "From Clerk C INNER JOIN RS_DangAn DA ON DA.DA_ID=C.C_No "
        "INNER JOIN RS_BuMen BM ON BM.BM_No=DA.DA_BuMenBianHao Where DA.DA_RenShiZhuangTai<=1");
    Params params;
    if (!categories.isEmpty()) {
        QStringList holders;
        // Each category gets its own bound placeholder: for {1, 3} the clause reads IN (:c0,:c1),
        // with c0=1 and c1=3. An empty list adds no clause, since IN () is not valid SQL.
        for (int i = 0; i < categories.size(); ++i) {
            holders << QStringLiteral(":c%1").arg(i);
            params.insert(QStringLiteral("c%1").arg(i), categories[i]);
        }
        sql += QStringLiteral(" And DA.DA_YuanGongFenLei IN (%1)").arg(holders.join(QLatin1Char(',')));
    }
    sql += QStringLiteral(" Order By DA.DA_ID");
    const bool read = m_db.load(model, sql, params);
    if (ok)
        *ok = read;
    return model;
}

QStandardItemModel *StaffDirectory::departments(QObject *parent, bool *ok)
{
    auto *model = new QStandardItemModel(parent);
    auto *root = new QStandardItem(QStringLiteral("全部员工"));
    root->setData(QString(), CodeRole);
    root->setData(0, LevelRole);
    root->setEditable(false);
    model->appendRow(root);
    const bool read = addChildren(root, 0);
    if (ok)
        *ok = read;
    return model;
}

// Appends the departments one level below node, then recurses into each. Below the root that is
// level 1; deeper, a child's code must begin with its parent's, so node "01" at level 1 takes the
// level 2 rows whose first two characters are "01". The comparison length is the code's size,
// which is why codes are stored trimmed.
bool StaffDirectory::addChildren(QStandardItem *node, int level)
{
    const QString code = node->data(CodeRole).toString();
    Db &db = m_db;
    QSqlQuery q;
    bool ok;
    if (level == 0)
        ok = db.openQuery(
            q, QStringLiteral("Select BM_No,BM_Name,BM_DengJi from RS_BuMen Where BM_DengJi=1 Order By BM_No"));
    else
        ok = db.openQuery(q,
                          QStringLiteral("Select BM_No,BM_Name,BM_DengJi From RS_BuMen Where ")
                              + db.dialect().leftChars(QStringLiteral("BM_No"), int(code.size()))
                              + QStringLiteral("=:code And BM_DengJi=:level Order By BM_No"),
                          {{QStringLiteral("code"), code}, {QStringLiteral("level"), level + 1}});
    if (!ok)
        return false;
    QList<QStandardItem *> children;
    while (q.next()) {
        auto *child = new QStandardItem(q.value(1).toString().trimmed());
        child->setData(q.value(0).toString().trimmed(), CodeRole);
        child->setData(level + 1, LevelRole);
        child->setEditable(false);
        children << child;
    }
    // Releases the finished result before the recursion opens queries of its own; the rows were
    // gathered in children for that purpose.
    q = QSqlQuery();
    for (QStandardItem *child : children) {
        node->appendRow(child);
        // Nodes of levels 1 to 4 are searched for children, those of level 5 are not. A failed
        // branch turns the result false, but its siblings are still loaded.
        if (level + 1 <= 4 && !addChildren(child, level + 1))
            ok = false;
    }
    return ok;
}

void StaffFilter::setDepartment(const QString &code)
{
    m_department = code;
    m_name.clear();
    m_alias.clear();
    invalidateFilter();
}

void StaffFilter::setInitials(const QString &name, const QString &alias)
{
    m_department.clear();
    m_name = name;
    m_alias = alias;
    invalidateFilter();
}

bool StaffFilter::filterAcceptsRow(int row, const QModelIndex &) const
{
    const auto *records = qobject_cast<const RecordModel *>(sourceModel());
    if (!records)
        return true;
    // An empty prefix accepts every row, so criteria that are not set drop out of the test below.
    auto startsWith = [&](const char *field, const QString &prefix) {
        return prefix.isEmpty() || records->text(row, QLatin1String(field)).startsWith(prefix, Qt::CaseInsensitive);
    };
    return startsWith("DA_BuMenBianHao", m_department) && startsWith("DA_XingMingPinYin", m_name)
        && startsWith("DA_YiMingPinYin", m_alias);
}

} // namespace sw
