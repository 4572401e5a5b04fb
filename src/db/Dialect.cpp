#include "db/Dialect.h"

#include "db/SqlServerUpgrade.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace sw {
namespace {

// Puts top behind the leading keyword, since SQL Server limits rows there and not at the end. top
// must bring its own trailing space: "SELECT DISTINCT a" with "TOP 5 " becomes "SELECT DISTINCT
// TOP 5 a".
QString insertTop(const QString &select, const QString &top)
{
    // "SELECT DISTINCT" keeps DISTINCT before TOP.
    static const QString distinct = QStringLiteral("SELECT DISTINCT ");
    // The match ignores case, and left() copies the caller's own spelling of the keywords instead
    // of the constant.
    if (select.startsWith(distinct, Qt::CaseInsensitive))
        return select.left(distinct.size()) + top + select.mid(distinct.size());
    // 7 is the length of "SELECT " with its space. The start is not checked, so a text that begins
    // otherwise, even with a blank, would be cut in the wrong place.
    return select.left(7) + top + select.mid(7);
}

class SqliteDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::Sqlite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    // A venue's file runs to gigabytes, and SQLite's own 2 MB of pages made
    // a page of the visible-card list read its pages from the system again
    // each time (three times the work at 3M lines). 8 MB holds the lists
    // the bar reads, and fills only as they are read.
    QString sessionSetup() const override { return QStringLiteral("PRAGMA cache_size=-8192"); }
    QString serverNow() const override { return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')"); }
    QString nextSerialQuery() const override
    {
        return QStringLiteral("INSERT INTO AutoSerialNo (ASN_TYPE, ASN_NO) VALUES (:type, 1) "
                              "ON CONFLICT (ASN_TYPE) DO UPDATE SET ASN_NO = ASN_NO + 1 "
                              "RETURNING ASN_NO");
    }
    QString nextDailyQuery() const override
    {
        return QStringLiteral("INSERT INTO AutoSerialNo_BillNo (ASN_TYPE, ASN_SysDate, ASN_NO) "
                              "VALUES (:type, :day, 1) ON CONFLICT (ASN_TYPE, ASN_SysDate) "
                              "DO UPDATE SET ASN_NO = ASN_NO + 1 RETURNING ASN_NO");
    }
    QString insertWithKey(const QString &insert, const QString &) const override { return insert; }
    QString noLock() const override { return {}; }
    QString rowLock() const override { return {}; }
    QString lockSuffix() const override { return {}; }
    QString firstRows(const QString &select, int n) const override
    {
        return select + QStringLiteral(" LIMIT %1").arg(n);
    }
    QString addDays(const QString &dateExpr, const QString &daysExpr) const override
    {
        return QStringLiteral("date(%1, (%2) || ' days')").arg(dateExpr, daysExpr);
    }
    QString addDaysToTime(const QString &timeExpr, const QString &daysExpr) const override
    {
        // Qt writes "yyyy-MM-ddThh:mm:ss.zzz"; keep that form.
        return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', %1, (%2) || ' days')").arg(timeExpr, daysExpr);
    }
    QString dateParam(const QString &param) const override { return param; }
    QString beginReadOnly() const override { return QStringLiteral("PRAGMA query_only=1"); }
    QString endReadOnly() const override { return QStringLiteral("PRAGMA query_only=0"); }
    QString storedLine(const QString &alias) const override
    {
        return QStringLiteral("(%1.SW_Resumed+%1.SW_CanceledFlag+%1.SW_TurnedStore)=0").arg(alias);
    }
    QString digitsAsKey(const QString &textExpr) const override
    {
        return QStringLiteral("CASE WHEN %1 <> '' AND %1 NOT GLOB '*[^0-9]*' AND LENGTH(%1) <= 18 "
                              "THEN CAST(%1 AS INTEGER) END")
            .arg(textExpr);
    }
    QString leftChars(const QString &expr, int n) const override
    {
        return QStringLiteral("substr(%1, 1, %2)").arg(expr).arg(n);
    }
    QString unindexed(const QString &column) const override { return QLatin1Char('+') + column; }
    QString throughIndex(const QString &tableAndAlias, const QString &index) const override
    {
        return tableAndAlias + QStringLiteral(" INDEXED BY ") + index;
    }
    QString textIndexRows(const QString &keyExpr, const QString &indexTable, const QString &indexKey,
                          const QString &param) const override
    {
        return QStringLiteral("%1 In (Select %3 From %2 Where %2 MATCH %4)").arg(keyExpr, indexTable, indexKey, param);
    }
    QString namePairRows(const QString &keyExpr, const QString &lowParam, const QString &highParam) const override
    {
        return QStringLiteral("%1 In (Select SWM_No From StoredWineMainNamePairs Where NP_Pair Between %2 And %3 "
                              "Union All Select SWM_No From StoredWineMainNamePairs Where NP_Pair='')")
            .arg(keyExpr, lowParam, highParam);
    }
};

class PostgresDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::Postgres; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QString serverNow() const override { return QStringLiteral("LOCALTIMESTAMP"); }
    // The driver sends a date-time as the same instant in UTC with a zone,
    // which the server turns into its own zone's wall clock: a stamp read
    // from the server in Shanghai would come back 8 h early from a PC in
    // Shanghai against a server in UTC. The columns hold wall-clock time,
    // so the time goes as the text it reads, which no zone touches.
    QVariant boundValue(const QVariant &value) const override
    {
        if (value.metaType().id() != QMetaType::QDateTime || value.isNull())
            return value;
        QDateTime t = value.toDateTime();
        if (!t.isValid())
            return value;
        if (t.timeSpec() != Qt::LocalTime)
            t = t.toLocalTime();
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    QString nextSerialQuery() const override
    {
        return QStringLiteral("INSERT INTO AutoSerialNo (ASN_TYPE, ASN_NO) VALUES (:type, 1) "
                              "ON CONFLICT (ASN_TYPE) DO UPDATE SET ASN_NO = AutoSerialNo.ASN_NO + 1 "
                              "RETURNING ASN_NO");
    }
    QString nextDailyQuery() const override
    {
        return QStringLiteral("INSERT INTO AutoSerialNo_BillNo (ASN_TYPE, ASN_SysDate, ASN_NO) "
                              "VALUES (:type, :day, 1) ON CONFLICT (ASN_TYPE, ASN_SysDate) "
                              "DO UPDATE SET ASN_NO = AutoSerialNo_BillNo.ASN_NO + 1 RETURNING ASN_NO");
    }
    QString insertWithKey(const QString &insert, const QString &keyColumn) const override
    {
        return insert + QStringLiteral(" RETURNING ") + keyColumn;
    }
    QString noLock() const override { return {}; }
    QString rowLock() const override { return {}; }
    QString lockSuffix() const override { return QStringLiteral(" FOR UPDATE"); }
    // The desk's reads stop after a page, which a planner's cost does not
    // see: compiling one ahead (half a second at a few million lines) would
    // cost more than reading it. A server without JIT refuses the setting,
    // harmlessly.
    QString sessionSetup() const override { return QStringLiteral("SET jit = off"); }
    QString firstRows(const QString &select, int n) const override
    {
        return select + QStringLiteral(" LIMIT %1").arg(n);
    }
    QString addDays(const QString &dateExpr, const QString &daysExpr) const override
    {
        return QStringLiteral("CAST(%1 + (%2) * INTERVAL '1 day' AS date)").arg(dateExpr, daysExpr);
    }
    QString addDaysToTime(const QString &timeExpr, const QString &daysExpr) const override
    {
        return QStringLiteral("%1 + (%2) * INTERVAL '1 day'").arg(timeExpr, daysExpr);
    }
    QString dateParam(const QString &param) const override { return QStringLiteral("CAST(%1 AS date)").arg(param); }
    QString beginReadOnly() const override { return QStringLiteral("START TRANSACTION READ ONLY"); }
    QString endReadOnly() const override { return QStringLiteral("ROLLBACK"); }
    QString storedLine(const QString &alias) const override
    {
        return QStringLiteral("(%1.SW_Resumed+%1.SW_CanceledFlag+%1.SW_TurnedStore)=0").arg(alias);
    }
    QString digitsAsKey(const QString &textExpr) const override
    {
        return QStringLiteral("CASE WHEN %1 ~ '^[0-9]{1,18}$' THEN CAST(%1 AS BIGINT) END").arg(textExpr);
    }
    QString tripledTextRows(const QString &column, const QString &param, bool foldCase) const override
    {
        return QStringLiteral("regexp_replace(%1, '(.)', '\\1\\1\\1', 'g') %2 %3 ESCAPE '!'")
            .arg(column, foldCase ? QStringLiteral("ILIKE") : QStringLiteral("LIKE"), param);
    }
    QString keyAmong(const QString &keyExpr, const QString &select) const override
    {
        return QStringLiteral("%1 = Any(Array(%2))").arg(keyExpr, select);
    }
    // ILIKE lowers both sides as LOWER() does, and the trigram indexes on
    // the plain columns serve it; LOWER(column) would pass them by.
    QString containsText(const QString &column, const QString &param, bool foldCase) const override
    {
        return foldCase ? QStringLiteral("%1 ILIKE %2 ESCAPE '!'").arg(column, param)
                        : Dialect::containsText(column, param, false);
    }
    QString leftChars(const QString &expr, int n) const override
    {
        return QStringLiteral("LEFT(%1, %2)").arg(expr).arg(n);
    }
};

class SqlServerDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::SqlServer; }
    QString driverName() const override { return QStringLiteral("QODBC"); }
    QString serverNow() const override { return QStringLiteral("GETDATE()"); }
    QString nextSerialQuery() const override
    {
        // The serializable update keeps two PCs from drawing the same number,
        // and from both inserting a counter that does not exist yet. The
        // number is returned after the commit: a driver that stops reading
        // at the first result would otherwise leave the transaction open.
        return QStringLiteral("SET NOCOUNT ON;\n"
                              "DECLARE @drawn BIGINT;\n"
                              "BEGIN TRAN;\n"
                              "UPDATE AutoSerialNo WITH (SERIALIZABLE) SET ASN_NO = ASN_NO + 1 "
                              "WHERE ASN_TYPE = :type;\n"
                              "IF @@ROWCOUNT = 0 INSERT INTO AutoSerialNo (ASN_NO, ASN_TYPE) VALUES (1, :type);\n"
                              "SELECT @drawn = ASN_NO FROM AutoSerialNo WHERE ASN_TYPE = :type;\n"
                              "COMMIT TRAN;\n"
                              "SELECT @drawn AS ASN_NO;");
    }
    QString nextDailyQuery() const override
    {
        // Runs inside the caller's transaction on its own connection.
        return QStringLiteral("SET NOCOUNT ON;\n"
                              "UPDATE AutoSerialNo_BillNo WITH (ROWLOCK, SERIALIZABLE) SET ASN_NO = ASN_NO + 1 "
                              "WHERE ASN_TYPE = :type AND ASN_SysDate = :day;\n"
                              "IF @@ROWCOUNT = 0 INSERT INTO AutoSerialNo_BillNo (ASN_NO, ASN_TYPE, ASN_SysDate) "
                              "VALUES (1, :type, :day);\n"
                              "SELECT ASN_NO FROM AutoSerialNo_BillNo WITH (ROWLOCK) "
                              "WHERE ASN_TYPE = :type AND ASN_SysDate = :day;");
    }
    QString insertWithKey(const QString &insert, const QString &) const override
    {
        // In the insert's own batch: SCOPE_IDENTITY() is the key of this
        // insert, not of a row a trigger added, and not NULL as it would be
        // in a later batch after a prepared insert.
        return QStringLiteral("SET NOCOUNT ON;\n") + insert
            + QStringLiteral(";\nSELECT CAST(SCOPE_IDENTITY() AS BIGINT) AS NewID;");
    }
    QString noLock() const override { return QStringLiteral(" WITH (NOLOCK)"); }
    QString rowLock() const override { return QStringLiteral(" WITH (UPDLOCK, ROWLOCK)"); }
    QString lockSuffix() const override { return {}; }
    QString firstRows(const QString &select, int n) const override
    {
        return insertTop(select, QStringLiteral("TOP %1 ").arg(n));
    }
    QString addDays(const QString &dateExpr, const QString &daysExpr) const override
    {
        return QStringLiteral("DATEADD(day, %2, %1)").arg(dateExpr, daysExpr);
    }
    QString addDaysToTime(const QString &timeExpr, const QString &daysExpr) const override
    {
        return QStringLiteral("DATEADD(day, %2, %1)").arg(timeExpr, daysExpr);
    }
    QString dateParam(const QString &param) const override { return QStringLiteral("CAST(%1 AS date)").arg(param); }
    QString beginReadOnly() const override { return QStringLiteral("BEGIN TRANSACTION"); }
    QString endReadOnly() const override { return QStringLiteral("ROLLBACK TRANSACTION"); }
    QString statementText(const QString &sql) const override
    {
        static const QRegularExpression literal(QStringLiteral("(?<![\\w'])'(?:[^']|'')*'"));
        QString out;
        qsizetype last = 0;
        for (auto it = literal.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(sql).mid(last, m.capturedStart() - last);
            const QStringView text = m.capturedView();
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; }))
                out += u'N';
            out += text;
            last = m.capturedEnd();
        }
        out += QStringView(sql).mid(last);
        return out;
    }
    // Filtered indexes refuse writes from sessions without these.
    QString sessionSetup() const override { return sqlServerSessionSettings(); }
    // @@MICROSOFTVERSION answers on every release, SERVERPROPERTY's major
    // version only from 2012 on.
    QString versionQuery() const override
    {
        return QStringLiteral("SELECT CAST(@@MICROSOFTVERSION / 16777216 AS INT) AS MajorVersion");
    }
    QString versionProblem(const QVariant &answer) const override
    {
        bool number = false;
        const int major = answer.toInt(&number);
        // The date type and filtered indexes came with 2008 (release 10).
        if (!number || major >= 10)
            return {};
        const QString name = major == 9 ? QStringLiteral("2005")
            : major == 8                ? QStringLiteral("2000")
                                        : QStringLiteral("%1").arg(major);
        return QStringLiteral(
                   "数据库服务器是SQL Server %1,存酒程序需要SQL Server 2008或更新的版本。请升级数据库服务器。")
            .arg(name);
    }
    // A filtered index takes only plain comparisons.
    QString storedLine(const QString &alias) const override
    {
        return QStringLiteral("%1.SW_Resumed=0 And %1.SW_CanceledFlag=0 And %1.SW_TurnedStore=0").arg(alias);
    }
    QString digitsAsKey(const QString &textExpr) const override
    {
        // Compared byte for byte: under a Chinese collation [0-9] also takes
        // full-width digits, which the CAST then refuses.
        return QStringLiteral("CASE WHEN %1 <> '' AND %1 COLLATE Latin1_General_BIN NOT LIKE '%[^0-9]%' "
                              "AND LEN(%1) <= 18 THEN CAST(%1 AS BIGINT) END")
            .arg(textExpr);
    }
    QString leftChars(const QString &expr, int n) const override
    {
        return QStringLiteral("LEFT(%1, %2)").arg(expr).arg(n);
    }
};

} // namespace

// An empty text means there is no objection, which suits engines that ask no version question.
QString Dialect::versionProblem(const QVariant &) const
{
    return {};
}

// param is the placeholder's name, not the value. The escape character must stay the one
// likePrefix() writes, or escaped wildcards would no longer match literally.
QString Dialect::startsWith(const QString &column, const QString &param) const
{
    return QStringLiteral("%1 LIKE %2 ESCAPE '!'").arg(column, param);
}

// startsWith() serves here as well because the leading "%" is in the bound value, not in the SQL.
// Only the column is lowered, so with foldCase a fragment bound with capitals would find nothing.
QString Dialect::containsText(const QString &column, const QString &param, bool foldCase) const
{
    return startsWith(foldCase ? QStringLiteral("LOWER(%1)").arg(column) : column, param);
}

// "1=1" is neutral only when joined by And to the condition that really decides; under Or it would
// let every row through. The same holds for the two defaults below.
QString Dialect::textIndexRows(const QString &, const QString &, const QString &, const QString &) const
{
    return QStringLiteral("1=1");
}

QString Dialect::tripledTextRows(const QString &, const QString &, bool) const
{
    return QStringLiteral("1=1");
}

QString Dialect::namePairRows(const QString &, const QString &, const QString &) const
{
    return QStringLiteral("1=1");
}

// Escapes the wildcards and the escape character itself, then adds the open end: "5%_a!" becomes
// "5!%!_a!!%". An empty value gives "%", which matches any text that is not NULL.
QString Dialect::likePrefix(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size() + 1);
    for (QChar c : value) {
        // "[" opens a character class on SQL Server.
        if (c == u'!' || c == u'%' || c == u'_' || c == u'[')
            escaped += u'!';
        escaped += c;
    }
    return escaped + u'%';
}

// Adds the open start to the escaped prefix: "10%" becomes "%10!%%". An empty value gives "%%",
// which again matches any text that is not NULL.
QString Dialect::likeFragment(const QString &value)
{
    return u'%' + likePrefix(value);
}

// The caller owns the new object. The switch has no default, so compilers can warn when an engine
// is added to the enum and forgotten here; a value outside the enum gives nullptr.
std::unique_ptr<Dialect> Dialect::create(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return std::make_unique<SqliteDialect>();
    case Engine::Postgres:
        return std::make_unique<PostgresDialect>();
    case Engine::SqlServer:
        return std::make_unique<SqlServerDialect>();
    }
    return nullptr;
}

// The names are compared exactly, case included, and must agree with what driverName() returns in
// each subclass. An unknown driver gives nullptr, which the caller has to check. QODBC is taken as
// SQL Server whatever the data source behind it.
std::unique_ptr<Dialect> Dialect::forDriver(const QString &qtDriverName)
{
    if (qtDriverName == QLatin1String("QSQLITE"))
        return create(Engine::Sqlite);
    if (qtDriverName == QLatin1String("QPSQL"))
        return create(Engine::Postgres);
    if (qtDriverName == QLatin1String("QODBC"))
        return create(Engine::SqlServer);
    return nullptr;
}

// engineFromName() accepts each of these names, so a name written from here reads back as the same
// engine.
QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return QStringLiteral("sqlite");
    case Engine::Postgres:
        return QStringLiteral("postgres");
    case Engine::SqlServer:
        return QStringLiteral("sqlserver");
    }
    return {};
}

// Ignores case and surrounding blanks, so " PostgreSQL " gives Postgres. On an unknown or empty
// name it returns false and leaves *engine as it was. The pointer is not checked and must not be
// null.
bool engineFromName(const QString &name, Engine *engine)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("sqlite"))
        *engine = Engine::Sqlite;
    else if (n == QLatin1String("postgres") || n == QLatin1String("postgresql"))
        *engine = Engine::Postgres;
    else if (n == QLatin1String("sqlserver") || n == QLatin1String("mssql"))
        *engine = Engine::SqlServer;
    else
        return false;
    return true;
}

} // namespace sw
