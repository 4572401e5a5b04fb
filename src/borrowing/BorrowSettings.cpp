/*
 * Maintains the setup behind drink borrowing: which menu items belong to which category, and which
 * staff member may borrow from a category within which day and month limits. A list gets its
 * columns from a static factory and its rows from the matching load call. Saving fills a Failure
 * when it goes wrong, while deleting a category or an item returns a message that is empty on
 * success. A category can go only after its items and the rights on it. An item or a right is held
 * back by ledger rows of the current period, and for a right the caller has to ask that
 * separately.
 */
#include "borrowing/BorrowSettings.h"

#include "borrowing/BorrowLedger.h"
#include "db/Db.h"

namespace sw {

RecordModel *BorrowCategories::newCategoryModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWJJLB_Name"), QStringLiteral("借酒类别")}}, parent);
}

RecordModel *BorrowCategories::newItemModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("FD_No"), QStringLiteral("代码")},
                            {QStringLiteral("FD_Name"), QStringLiteral("项目名称")},
                            {QStringLiteral("FD_Price1"), QStringLiteral("单价")}},
                           parent);
}

RecordModel *BorrowCategories::newPickerModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("FD_No"), QStringLiteral("项目代码")},
                            {QStringLiteral("FD_Name"), QStringLiteral("项目名称")},
                            {QStringLiteral("FD_Monad"), QStringLiteral("单位")}},
                           parent);
}

RecordModel *BorrowCategories::newFoodTypeModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("FT_Name"), QStringLiteral("菜品类别")}}, parent);
}

bool BorrowCategories::loadCategories(RecordModel *into)
{
    return m_db.load(into,
                     QStringLiteral("Select SWJJLB_ID,SWJJLB_Name from StoreWineJieJiuLeiBie Order By SWJJLB_ID"));
}

// Lists one category through an inner join, so a setting whose code has no row in Food does not
// appear. SWJJSD_ID has no heading in newItemModel but is selected because it is the key
// removeItem deletes by; ordering by it keeps the rows in a stable sequence.
bool BorrowCategories::loadItems(qint64 categoryId, RecordModel *into)
{
    return m_db.load(
        into,
        QStringLiteral("Select SWJJSD.SWJJSD_ID,SWJJSD.SWJJSD_FoodNo,FD.FD_No,FD.FD_Name,FD.FD_Price1 from "
                       "Food FD INNER JOIN StoreWineJieJiuSetDetail SWJJSD ON "
                       "FD.FD_No=SWJJSD.SWJJSD_FoodNo Where SWJJSD.SWJJLB_ID=:id Order By SWJJSD.SWJJSD_ID"),
        {{QStringLiteral("id"), categoryId}});
}

// Runs over all categories at once and carries SWJJLB_ID with each row, so the rows can be told
// apart by category without another query. The price selected here is FD_JieJiuJia, the borrowing
// price, where loadItems shows FD_Price1.
bool BorrowCategories::loadPickerItems(RecordModel *into)
{
    return m_db.load(into,
                     QStringLiteral("Select JJSD.SWJJLB_ID,FD.FD_No,FD.FD_Name,FD.FD_Monad,FD.FD_JieJiuJia From "
                                    "StoreWineJieJiuSetDetail JJSD INNER JOIN Food FD ON FD.FD_No=JJSD.SWJJSD_FoodNo "
                                    "Order By JJSD.SWJJSD_ID"));
}

bool BorrowCategories::loadFoodTypes(RecordModel *into)
{
    return m_db.load(into, QStringLiteral("Select FT_No,FT_Name from FoodType Order By FT_No"));
}

// Offers only items with FD_IfUsed=1 of the given type. A query that cannot be opened yields the
// same empty list as a type without items, so the caller cannot tell the two apart from the
// result.
QList<BorrowCategories::MenuItem> BorrowCategories::menu(const QString &foodTypeNo)
{
    QList<MenuItem> items;
    QSqlQuery q;
    // Codes are trimmed on the way in and on the way out, in line with addItems, which trims them
    // again before it compares and stores.
    if (m_db.openQuery(q,
                       QStringLiteral("Select FD_No,FD_Name,FD_Price1 From Food Where FD_IfUsed=1 And FT_No=:type "
                                      "Order By FD_No"),
                       {{QStringLiteral("type"), foodTypeNo.trimmed()}}))
        while (q.next())
            items << MenuItem{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toInt()};
    return items;
}

// One entry point for both adding and renaming: an id above 0 updates that row and comes back
// unchanged, anything else inserts a row and returns its new key. As 0 signals failure, the caller
// must test the result before using it as an id.
qint64 BorrowCategories::save(qint64 id, const QString &name, Failure *failure)
{
    const QString trimmed = name.trimmed();
    // Tested after trimming, so a name of blanks alone is refused as a rule failure before the
    // database is touched.
    if (trimmed.isEmpty()) {
        *failure = Failure::rule(QStringLiteral("请输入借酒分类名称!"));
        return 0;
    }
    QSqlError e;
    if (id > 0) {
        if (!m_db.exec(QStringLiteral("Update StoreWineJieJiuLeiBie Set SWJJLB_Name=:name Where SWJJLB_ID=:id"),
                       {{QStringLiteral("name"), trimmed}, {QStringLiteral("id"), id}}, &e)) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return 0;
        }
        return id;
    }
    const QVariant key = m_db.insert(QStringLiteral("StoreWineJieJiuLeiBie"),
                                     {{QStringLiteral("SWJJLB_Name"), trimmed}}, QStringLiteral("SWJJLB_ID"), &e);
    if (!key.isValid()) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return 0;
    }
    return key.toLongLong();
}

// Checks the two tables that refer to a category, items first and rights second, and deletes only
// when both counts are 0. The first obstacle decides the message, so a category with both items
// and rights complains about the items.
QString BorrowCategories::remove(qint64 id)
{
    QSqlError e;
    const Params key{{QStringLiteral("id"), id}};
    const QVariant items
        = m_db.scalar(QStringLiteral("Select Count(*) From StoreWineJieJiuSetDetail Where SWJJLB_ID=:id"), key, &e);
    // A count query has a row even when nothing matches, so an invalid value means the query
    // failed. This has to be tested before toInt(), which would turn the invalid value into 0 and
    // let the deletion go ahead.
    if (!items.isValid())
        return e.text();
    if (items.toInt() > 0)
        return QStringLiteral("请先删除该类别下面具体的酒水设置后才可以删除!");
    const QVariant rights
        = m_db.scalar(QStringLiteral("Select Count(*) From StoreWineJieJiuRights Where SWJJLB_ID=:id"), key, &e);
    if (!rights.isValid())
        return e.text();
    if (rights.toInt() > 0)
        return QStringLiteral("已经设置了该类别有关的员工借酒权限,不可以删除!");
    if (!m_db.exec(QStringLiteral("Delete From StoreWineJieJiuLeiBie Where SWJJLB_ID=:id"), key, &e))
        return e.text();
    return {};
}

// Returns the number of rows really inserted, or -1 on failure; 0 is a success in which every code
// was already there. With "102" in the category, the list "101 ", "102", "101" returns 1: the
// first code is trimmed and inserted, the second is found, and the third finds the row just
// written in this transaction.
int BorrowCategories::addItems(qint64 categoryId, const QStringList &foodNos, Failure *failure)
{
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return -1;
    int added = 0;
    for (const QString &raw : foodNos) {
        const QString no = raw.trimmed();
        QSqlError e;
        const QVariant there = m_db.scalar(
            QStringLiteral("Select Count(*) From StoreWineJieJiuSetDetail Where SWJJLB_ID=:id And SWJJSD_FoodNo=:no"),
            {{QStringLiteral("id"), categoryId}, {QStringLiteral("no"), no}}, &e);
        // Leaves before the commit, so a failure halfway does not report the items inserted so far
        // as added.
        if (!there.isValid()) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return -1;
        }
        if (there.toInt() > 0)
            continue; // already in the category: nothing to say
        if (!m_db.insertRow(QStringLiteral("StoreWineJieJiuSetDetail"),
                            {{QStringLiteral("SWJJLB_ID"), categoryId}, {QStringLiteral("SWJJSD_FoodNo"), no}}, &e)) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return -1;
        }
        ++added;
    }
    // The count is handed out only once the commit has succeeded; until then the inserted rows are
    // not final.
    if (!tx.commit(failure))
        return -1;
    return added;
}

// Takes two keys for two purposes: foodNo finds the movements that block the removal, setDetailId
// names the single setting row to delete. The same item in another category therefore keeps its
// own row, though its movements count here as well, since the ledger is searched by item alone.
QString BorrowCategories::removeItem(qint64 setDetailId, const QString &foodNo, const QString &businessDate)
{
    QSqlError e;
    // SWJJD_Flag>0 takes in borrowed, returned and brought-forward rows and leaves out cancelled
    // ones, which carry 0. For business date 2025-03-07 the period is "20253", so movements of
    // February do not hold the item back.
    const QVariant used = m_db.scalar(
        QStringLiteral("Select Count(SWJJD_ID) From StoreWineJieJiuDetail Where SWJJD_ZhangQi=:period And "
                       "SWJJD_Flag>0 And SWJJD_FoodNo=:no"),
        {{QStringLiteral("period"), BorrowPeriod(businessDate)}, {QStringLiteral("no"), foodNo.trimmed()}}, &e);
    if (!used.isValid())
        return e.text();
    if (used.toInt() > 0)
        return QStringLiteral("该酒水项目本月已有借酒,不可以删除!");
    if (!m_db.exec(QStringLiteral("Delete From StoreWineJieJiuSetDetail Where SWJJSD_ID=:id"),
                   {{QStringLiteral("id"), setDetailId}}, &e))
        return e.text();
    return {};
}

RecordModel *BorrowRights::newModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("DA_XingMing"), QStringLiteral("艺名")},
                            {QStringLiteral("DA_YiMing"), QStringLiteral("本名")},
                            {QStringLiteral("BM_Name"), QStringLiteral("部门")},
                            {QStringLiteral("SWJJLB_Name"), QStringLiteral("借酒分类")},
                            {QStringLiteral("SWJJR_DayQuantity"), QStringLiteral("日限额")},
                            {QStringLiteral("SWJJR_MonthQuantity"), QStringLiteral("月限额")}},
                           parent);
}

// Each row joins a right to its person, department and category with inner joins, so a right
// lacking any of the three is not listed. SWJJR_ID, the person's id and the category id come along
// without headings; save and remove work with these keys.
bool BorrowRights::load(RecordModel *into)
{
    return m_db.load(into,
                     QStringLiteral("Select DA.DA_ID,DA.DA_XingMing,DA.DA_YiMing,BM.BM_Name,JJR.SWJJR_ID,"
                                    "JJR.SWJJR_DangAnID,JJR.SWJJLB_ID,JJLB.SWJJLB_Name,JJR.SWJJR_DayQuantity,"
                                    "JJR.SWJJR_MonthQuantity From RS_BuMen BM INNER JOIN RS_DangAn DA ON "
                                    "BM.BM_No=DA.DA_BuMenBianHao INNER JOIN StoreWineJieJiuRights JJR ON "
                                    "DA.DA_ID=JJR.SWJJR_DangAnID INNER JOIN StoreWineJieJiuLeiBie JJLB ON "
                                    "JJLB.SWJJLB_ID=JJR.SWJJLB_ID Order By JJR.SWJJR_ID"));
}

QList<BorrowRights::Category> BorrowRights::categories()
{
    QList<Category> list;
    QSqlQuery q;
    if (m_db.openQuery(q, QStringLiteral("Select SWJJLB_ID,SWJJLB_Name from StoreWineJieJiuLeiBie Order By SWJJLB_ID")))
        while (q.next())
            list << Category{q.value(0).toLongLong(), q.value(1).toString()};
    return list;
}

// Requires DA_RenShiZhuangTai=0 and a matching department; a person whose department number has no
// row in RS_BuMen is left out. A failed query gives an empty list.
QList<BorrowRights::Staff> BorrowRights::activeStaff()
{
    QList<Staff> list;
    QSqlQuery q;
    if (m_db.openQuery(q,
                       QStringLiteral("Select DA.DA_ID,DA.DA_XingMingPinYin,DA.DA_XingMing,BM.BM_Name From RS_DangAn "
                                      "DA INNER JOIN RS_BuMen BM ON BM.BM_No=DA.DA_BuMenBianHao Where "
                                      "DA.DA_RenShiZhuangTai=0 Order By DA.DA_XingMingPinYin")))
        while (q.next())
            list << Staff{q.value(QStringLiteral("DA_ID")).toString().trimmed(),
                          q.value(QStringLiteral("DA_XingMingPinYin")).toString().trimmed(),
                          q.value(QStringLiteral("DA_XingMing")).toString(),
                          q.value(QStringLiteral("BM_Name")).toString()};
    return list;
}

// Works like BorrowCategories::save: a rightId above 0 changes that row, otherwise a new one is
// inserted, and 0 means failure. Staff and category are both required and are checked in that
// order before anything is written.
qint64 BorrowRights::save(qint64 rightId, const QString &staffId, qint64 categoryId, int dayLimit, int monthLimit,
                          Failure *failure)
{
    if (staffId.trimmed().isEmpty()) {
        *failure = Failure::rule(QStringLiteral("请先选择借酒员工!"));
        return 0;
    }
    if (categoryId <= 0) {
        *failure = Failure::rule(QStringLiteral("请选择借酒类别!"));
        return 0;
    }
    // The keys serve twice, as column names for the insert and as placeholder names in the update,
    // so they must match the SQL below exactly. A negative limit is stored as 0: a dayLimit of -5
    // becomes 0.
    const Params values{{QStringLiteral("SWJJR_DangAnID"), staffId.trimmed()},
                        {QStringLiteral("SWJJLB_ID"), categoryId},
                        {QStringLiteral("SWJJR_DayQuantity"), qMax(0, dayLimit)},
                        {QStringLiteral("SWJJR_MonthQuantity"), qMax(0, monthLimit)}};
    QSqlError e;
    if (rightId > 0) {
        // The row id goes into a copy because the insert further down treats every key in values
        // as a column.
        Params p = values;
        p.insert(QStringLiteral("id"), rightId);
        if (!m_db.exec(QStringLiteral("Update StoreWineJieJiuRights Set SWJJR_DangAnID=:SWJJR_DangAnID,"
                                      "SWJJLB_ID=:SWJJLB_ID,SWJJR_DayQuantity=:SWJJR_DayQuantity,"
                                      "SWJJR_MonthQuantity=:SWJJR_MonthQuantity Where SWJJR_ID=:id"),
                       p, &e)) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return 0;
        }
        return rightId;
    }
    const QVariant key = m_db.insert(QStringLiteral("StoreWineJieJiuRights"), values, QStringLiteral("SWJJR_ID"), &e);
    if (!key.isValid()) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return 0;
    }
    return key.toLongLong();
}

// Only answers whether a right may go; it deletes nothing. It knows the person but not the
// category, so a movement of any categorised item blocks each of that person's rights for the
// period.
QString BorrowRights::removeProblem(const QString &staffId, const QString &businessDate)
{
    // Every row of the person this period counts, cancelled ones too.
    QSqlError e;
    // An item in two categories makes the joins count its movement twice. That does no harm, as
    // only zero or more than zero matters.
    const QVariant rows = m_db.scalar(
        QStringLiteral(
            "Select Count(JJD.SWJJD_ID) From StoreWineJieJiuLeiBie JJLB INNER JOIN StoreWineJieJiuSetDetail "
            "JJSD ON JJLB.SWJJLB_ID=JJSD.SWJJLB_ID INNER JOIN StoreWineJieJiuDetail JJD ON "
            "JJSD.SWJJSD_FoodNo=JJD.SWJJD_FoodNo Where JJD.SWJJD_DangAnID=:staff And JJD.SWJJD_ZhangQi=:period"),
        {{QStringLiteral("staff"), staffId}, {QStringLiteral("period"), BorrowPeriod(businessDate)}}, &e);
    if (!rows.isValid())
        return e.text();
    return rows.toInt() > 0 ? QStringLiteral("该借酒权限本月已有借还酒数据,不允许删除!") : QString();
}

// Deletes without looking at the ledger, so the caller has to consult removeProblem first.
bool BorrowRights::remove(qint64 rightId, Failure *failure)
{
    QSqlError e;
    if (!m_db.exec(QStringLiteral("Delete From StoreWineJieJiuRights Where SWJJR_ID=:id"),
                   {{QStringLiteral("id"), rightId}}, &e)) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    return true;
}

} // namespace sw
