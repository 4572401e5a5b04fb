/*
 * Links a PostgreSQL centre to its branches' databases and reads the wine a member has stored
 * there. add and remove change the registry row, the foreign server, the schema of imported tables
 * and the joint view in one transaction. Both take the chain's lock before reading the registry,
 * and both end with rebuildView and the commit, so an earlier return commits nothing. heldFor
 * lists the registry and then queries the branches one after another, remembering in m_quiet those
 * that failed.
 */
#include "storedwine/ChainBranches.h"

#include "base/Codecs.h"
#include "base/Pubs.h"
#include "db/Db.h"
#include "db/EngineStatements.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace sw {
namespace {

// Names and options of DDL cannot be bound: every one is checked against
// what it may be, and then quoted as well.
QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString identifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The patterns passed in carry their own ^ and $; without these a match anywhere in the text would
// be enough.
bool matches(const char *pattern, const QString &text)
{
    return QRegularExpression(QLatin1String(pattern)).match(text).hasMatch();
}

// Both names go into the SQL unquoted, so PostgreSQL folds them to lower case. That is why list
// looks for 'storewinechainbranch'; quoting the name in one place would make it a different table.
const QString kRegistry = QStringLiteral("StoreWineChainBranch");
const QString kView = QStringLiteral("StoreWineChainHeld");

Failure refused(const QString &what, const QString &cause)
{
    return {Failure::Kind::Refused, what, cause};
}

} // namespace

// Server and schema names are derived from the branch number and not stored, so remove can find
// them from the registry row. Branch A1 gives storewine_branch_a1; a change to either scheme would
// lose the objects of branches already joined.
QString ChainBranches::serverName(const QString &no)
{
    return QStringLiteral("storewine_branch_") + no.toLower();
}

QString ChainBranches::schemaName(const QString &no)
{
    return QStringLiteral("branch_") + no.toLower();
}

// Returns the first rule the branch breaks, or an empty text. The limits fit the registry's
// columns: 10 characters for the number, 50 for the name, 100 for the host.
QString ChainBranches::problem(const Branch &b)
{
    if (!matches("^[0-9A-Za-z]{1,10}$", b.no))
        return QStringLiteral("分店编号只能是1到10个字母或数字");
    if (b.name.trimmed().isEmpty() || b.name.size() > 50)
        return QStringLiteral("请输入分店名称(最多50个字)");
    if (!matches("^[0-9A-Za-z.:-]{1,100}$", b.host))
        return QStringLiteral("分店数据库的主机名无效");
    if (b.port < 1 || b.port > 65535)
        return QStringLiteral("分店数据库的端口无效");
    // One leading character and up to 62 more make 63, the longest identifier PostgreSQL keeps by
    // default. A database name may also hold $ and -, which the schema and user names below may
    // not.
    if (!matches("^[A-Za-z_][0-9A-Za-z_$-]{0,62}$", b.catalog))
        return QStringLiteral("分店数据库名无效");
    if (!matches("^[A-Za-z_][0-9A-Za-z_]{0,62}$", b.schema) || !matches("^[A-Za-z_][0-9A-Za-z_]{0,62}$", b.user))
        return QStringLiteral("分店数据库的模式名或用户名无效");
    return {};
}

// Joins a branch: its objects are created, its tables imported, its row written and the view
// rebuilt. The import connects to the branch's database, so the branch must be reachable at this
// moment. PostgreSQL runs these DDL statements inside the transaction, so a failed import leaves
// no half-made server or schema committed.
bool ChainBranches::add(const Branch &b, Failure *failure)
{
    if (const QString why = problem(b); !why.isEmpty()) {
        *failure = Failure::rule(why);
        return false;
    }
    QString password;
    // An empty cipher means a login without a password. Otherwise the cipher is decrypted before
    // the transaction begins, so a bad one is refused without holding the chain's lock.
    if (!b.passwordCipher.isEmpty()) {
        QString error;
        // The cipher's block is padded; the password is what stands before.
        password
            = TrimBlanks(QString::fromUtf8(DecryptStoredPassword(b.passwordCipher, m_keys.dbPasswordKey, 0, &error)));
        // A control character in the decrypted text is taken as a sign that the stored value was
        // no proper cipher.
        if (error.isEmpty() && std::any_of(password.cbegin(), password.cend(), [](QChar ch) { return ch < u' '; }))
            error = QStringLiteral("密码含有控制字符");
        if (!error.isEmpty()) {
            *failure = Failure::rule(QStringLiteral("分店数据库密码不是密文: %1").arg(error));
            return false;
        }
    }
    Db::Transaction tx(m_db);
    QList<Branch> branches;
    // The order counts: the lock needs an open transaction, and the registry must exist and be
    // read under the lock, so that the list is still current when the view is rebuilt from it.
    if (!tx.begun(failure) || !lockChain(failure) || !ensureRegistry(failure) || !list(&branches, failure))
        return false;
    // The comparison ignores case because the derived names are in lower case: A1 and a1 would
    // claim the same server and schema.
    for (const Branch &known : std::as_const(branches))
        if (known.no.compare(b.no, Qt::CaseInsensitive) == 0) {
            *failure = Failure::rule(QStringLiteral("分店%1已经加入").arg(b.no));
            return false;
        }
    const QString server = identifier(serverName(b.no));
    QStringList options{QStringLiteral("user ") + literal(b.user)};
    // Without a password the option is left out altogether, and the mapping carries just the user.
    if (!password.isEmpty())
        options << QStringLiteral("password ") + literal(password);
    QString error;
    // The mapping holds the password: no role but the centre's own may use
    // the server, and PostgreSQL shows a mapping's options to no other.
    if (!runEngineStatements(
            m_db,
            {QStringLiteral("CREATE EXTENSION IF NOT EXISTS postgres_fdw"),
             QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host %2, port %3, dbname %4, "
                            "connect_timeout '3')")
                 .arg(server, literal(b.host), literal(QString::number(b.port)), literal(b.catalog)),
             QStringLiteral("REVOKE ALL ON FOREIGN SERVER %1 FROM PUBLIC").arg(server),
             QStringLiteral("CREATE USER MAPPING FOR CURRENT_USER SERVER %1 OPTIONS (%2)")
                 .arg(server, options.join(QStringLiteral(", "))),
             QStringLiteral("CREATE SCHEMA %1").arg(identifier(schemaName(b.no))),
             QStringLiteral("IMPORT FOREIGN SCHEMA %1 LIMIT TO (storedwine, storedwinemain, storewinetransfer, "
                            "storewinetransferline, "
                            "storewinetransferin) FROM SERVER %2 INTO %3")
                 .arg(identifier(b.schema.toLower()), server, identifier(schemaName(b.no)))},
            &error)) {
        *failure = refused(QStringLiteral("分店%1加入失败").arg(b.no), error);
        return false;
    }
    // The values are bound here, unlike in the DDL above. The registry keeps the password as the
    // cipher that was given, not in its decrypted form.
    if (!runEngineStatement(m_db,
                            QStringLiteral("INSERT INTO %1 (SCB_No,SCB_Name,SCB_Host,SCB_Port,SCB_Catalog,SCB_Schema,"
                                           "SCB_User,SCB_PasswordCipher) VALUES (:no,:name,:host,:port,:catalog,"
                                           ":schema,:user,:cipher)")
                                .arg(kRegistry),
                            {{QStringLiteral("no"), b.no},
                             {QStringLiteral("name"), b.name.trimmed()},
                             {QStringLiteral("host"), b.host},
                             {QStringLiteral("port"), b.port},
                             {QStringLiteral("catalog"), b.catalog},
                             {QStringLiteral("schema"), b.schema},
                             {QStringLiteral("user"), b.user},
                             {QStringLiteral("cipher"), b.passwordCipher}},
                            &error)) {
        *failure = refused(QStringLiteral("分店%1加入失败").arg(b.no), error);
        return false;
    }
    // The list was read before the insert, so the new branch is added by hand for the view to
    // include it.
    branches << b;
    return rebuildView(branches, failure) && tx.commit(failure);
}

bool ChainBranches::remove(const QString &no, Failure *failure)
{
    Db::Transaction tx(m_db);
    QList<Branch> branches;
    if (!tx.begun(failure) || !lockChain(failure) || !list(&branches, failure))
        return false;
    const auto it = std::find_if(branches.cbegin(), branches.cend(),
                                 [&](const Branch &b) { return b.no.compare(no, Qt::CaseInsensitive) == 0; });
    if (it == branches.cend()) {
        *failure = Failure::notFound(QStringLiteral("没有分店%1").arg(no));
        return false;
    }
    // Copied before removeAt, which invalidates the iterator; the branch's number is still needed
    // for the statements below.
    const Branch gone = *it;
    branches.removeAt(it - branches.cbegin());
    QString error;
    // The view goes first because it depends on the imported tables. Dropping the schema with
    // CASCADE takes those tables along, and dropping the server takes its user mapping. The row is
    // deleted by the number as stored: a call with a1 finds A1, but SQL's = would not match the
    // two.
    if (!runEngineStatements(m_db,
                             {QStringLiteral("DROP VIEW IF EXISTS %1").arg(kView),
                              QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(identifier(schemaName(gone.no))),
                              QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(identifier(serverName(gone.no)))},
                             &error)
        || !runEngineStatement(m_db, QStringLiteral("DELETE FROM %1 WHERE SCB_No=:no").arg(kRegistry),
                               {{QStringLiteral("no"), gone.no}}, &error)) {
        *failure = refused(QStringLiteral("分店%1移除失败").arg(gone.no), error);
        return false;
    }
    return rebuildView(branches, failure) && tx.commit(failure);
}

// Tests the connection as it stands and does not try to open one, unlike heldFor.
bool ChainBranches::reachable() const
{
    return m_db.settings().engine == Engine::Postgres && m_db.isOpen();
}

bool ChainBranches::lockChain(Failure *failure)
{
    // Two administrators changing the chain at once would each rebuild the
    // view from the branches they read, and the later would drop the
    // other's: one change at a time, until its transaction ends.
    QString error;
    // PostgreSQL frees this lock when the transaction ends, so callers must have begun one;
    // outside a transaction it would be gone after this statement. The fixed text is the lock's
    // key, and each place that changes the chain must use the same.
    if (!runEngineStatement(m_db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('storewine chain'))"), {},
                            &error)) {
        *failure = refused(QStringLiteral("分店设置正被占用"), error);
        return false;
    }
    return true;
}

// Creates the table when it is missing and leaves an existing one as it is, so a column added here
// does not reach a centre that already has its registry.
bool ChainBranches::ensureRegistry(Failure *failure)
{
    QString error;
    if (!runEngineStatements(m_db,
                             {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (SCB_No VARCHAR(10) PRIMARY KEY, "
                                             "SCB_Name VARCHAR(50) NOT NULL, SCB_Host VARCHAR(100) NOT NULL, "
                                             "SCB_Port INTEGER NOT NULL, SCB_Catalog VARCHAR(100) NOT NULL, "
                                             "SCB_Schema VARCHAR(63) NOT NULL, SCB_User VARCHAR(63) NOT NULL, "
                                             "SCB_PasswordCipher VARCHAR(400))")
                                  .arg(kRegistry)},
                             &error)) {
        *failure = refused(QStringLiteral("分店登记表建立失败"), error);
        return false;
    }
    return true;
}

// Reads the registry in order of branch number. *out is emptied first and stays empty on failure.
// A missing registry is a success with no branches, so callers must not take an empty list for an
// error.
bool ChainBranches::list(QList<Branch> *out, Failure *failure)
{
    out->clear();
    QString error;
    QVariant exists;
    // A centre no branch has joined has no registry: no branches, and a
    // desk that asks makes nothing there.
    if (!runEngineStatement(m_db, QStringLiteral("SELECT to_regclass('storewinechainbranch') IS NOT NULL"), {}, &error,
                            &exists)) {
        *failure = Failure::readOf(QStringLiteral("分店"), {error, !m_db.isOpen(), false});
        return false;
    }
    if (!exists.toBool())
        return true;
    QSqlQuery q(m_db.handle());
    if (!q.exec(QStringLiteral("SELECT SCB_No,SCB_Name,SCB_Host,SCB_Port,SCB_Catalog,SCB_Schema,SCB_User,"
                               "SCB_PasswordCipher FROM %1 ORDER BY SCB_No")
                    .arg(kRegistry))) {
        *failure = Failure::readOf(QStringLiteral("分店"), {q.lastError().text(), !m_db.isOpen(), false});
        return false;
    }
    while (q.next())
        *out << Branch{q.value(QStringLiteral("SCB_No")).toString(),
                       q.value(QStringLiteral("SCB_Name")).toString(),
                       q.value(QStringLiteral("SCB_Host")).toString(),
                       q.value(QStringLiteral("SCB_Port")).toInt(),
                       q.value(QStringLiteral("SCB_Catalog")).toString(),
                       q.value(QStringLiteral("SCB_Schema")).toString(),
                       q.value(QStringLiteral("SCB_User")).toString(),
                       q.value(QStringLiteral("SCB_PasswordCipher")).toString()};
    return true;
}

// Replaces the view with one built from exactly the branches given, one SELECT for each, joined by
// UNION ALL. With no branches the old view is dropped and none is created. The caller's list must
// therefore be complete, and the call belongs inside the caller's transaction.
bool ChainBranches::rebuildView(const QList<Branch> &branches, Failure *failure)
{
    QStringList parts;
    // The casts give number and name the same column types in every part of the union. All three
    // values go into one arg() call, which replaces in a single pass: a branch name containing %3
    // stays as it is, where chained calls would substitute it.
    for (const Branch &b : branches)
        parts << QStringLiteral("SELECT CAST(%1 AS VARCHAR(10)) AS SCB_No, CAST(%2 AS VARCHAR(50)) AS SCB_Name, "
                                "L.SW_ID, L.SWM_No, L.FD_No, L.SW_FoodName, L.SW_OpenedFlag, L.SW_Quantity, "
                                "L.SW_SpareQuantity, L.SW_EndDate, M.SWM_VIPID, M.SWM_VIPCardNo FROM %3.storedwine L "
                                "JOIN %3.storedwinemain M ON M.SWM_No=L.SWM_No WHERE L.SW_Resumed=0 AND "
                                "L.SW_TurnedStore=0 AND L.SW_CanceledFlag=0")
                     .arg(literal(b.no), literal(b.name), identifier(schemaName(b.no)));
    QStringList statements{QStringLiteral("DROP VIEW IF EXISTS %1").arg(kView)};
    if (!parts.isEmpty())
        statements << QStringLiteral("CREATE VIEW %1 AS ").arg(kView) + parts.join(QStringLiteral(" UNION ALL "));
    QString error;
    if (!runEngineStatements(m_db, statements, &error)) {
        *failure = refused(QStringLiteral("分店存酒视图建立失败"), error);
        return false;
    }
    return true;
}

// Collects the member's stored lines from the branches other than exceptBranch. What could not be
// read is named in unreachable, so a caller can tell "nothing held" from "not known". The branch
// tables are read directly and not through the joint view, where one branch that is down would
// fail the whole query.
ChainBranches::Held ChainBranches::heldFor(const QString &vipId, const QString &exceptBranch)
{
    Held held;
    if (m_db.settings().engine != Engine::Postgres)
        return held; // a chain's centre is PostgreSQL; elsewhere there is none to read
    if (!m_db.isOpen() && !m_db.open()) {
        held.unreachable << QStringLiteral("会员中心暂时无法连接");
        return held;
    }
    QList<Branch> branches;
    Failure failure;
    if (!list(&branches, &failure)) {
        held.unreachable << failure.text();
        return held;
    }
    for (const Branch &b : std::as_const(branches)) {
        // An empty exceptBranch equals no registered number, so then no branch is left out.
        if (b.no.compare(exceptBranch, Qt::CaseInsensitive) == 0)
            continue;
        const QString unreachable = QStringLiteral("分店%1暂时无法连接").arg(b.no);
        // A branch that failed recently is reported without being asked, until its deadline
        // passes. Otherwise each lookup would wait for the connect time-out of the same dead
        // branch again.
        if (const auto quiet = m_quiet.constFind(b.no); quiet != m_quiet.cend() && !quiet->hasExpired()) {
            held.unreachable << unreachable;
            continue;
        }
        // One branch at a time: a branch that does not answer within its
        // connect time-out is named, and the others are still read.
        QSqlQuery q(m_db.handle());
        // The three flag conditions are the same as in rebuildView; a change to what counts as
        // held has to be made in both.
        const QString sql
            = QStringLiteral("SELECT L.SWM_No, L.FD_No, L.SW_FoodName, L.SW_OpenedFlag, L.SW_Quantity, "
                             "L.SW_SpareQuantity, L.SW_EndDate FROM %1.storedwine L JOIN %1.storedwinemain M ON "
                             "M.SWM_No=L.SWM_No WHERE M.SWM_VIPID=:vip AND L.SW_Resumed=0 AND L.SW_TurnedStore=0 "
                             "AND L.SW_CanceledFlag=0 ORDER BY L.SW_EndDate, L.SW_ID")
                  .arg(identifier(schemaName(b.no)));
        QString error;
        // Whatever the cause, a failed query counts as unreachable and starts the branch's pause
        // of m_retryAfterMs; the error text itself is not passed on.
        if (!openEngineQuery(m_db, q, sql, {{QStringLiteral("vip"), vipId}}, &error)) {
            held.unreachable << unreachable;
            m_quiet.insert(b.no, QDeadlineTimer(m_retryAfterMs));
            continue;
        }
        // A branch that answers loses its expired entry and is asked normally from then on.
        m_quiet.remove(b.no);
        while (q.next())
            held.lines << HeldLine{b.no,
                                   b.name,
                                   q.value(QStringLiteral("SWM_No")).toString().trimmed(),
                                   q.value(QStringLiteral("FD_No")).toString().trimmed(),
                                   q.value(QStringLiteral("SW_FoodName")).toString().trimmed(),
                                   q.value(QStringLiteral("SW_OpenedFlag")).toInt() != 0,
                                   q.value(QStringLiteral("SW_Quantity")).toInt(),
                                   q.value(QStringLiteral("SW_SpareQuantity")).toDouble(),
                                   q.value(QStringLiteral("SW_EndDate")).toDate()};
    }
    return held;
}

// The lookup for a venue, leaving out its own branch. Without a member centre or a member number
// it returns an empty result and runs no query; an empty number would otherwise be compared with
// SWM_VIPID and could match cards that carry no member.
ChainBranches::Held ChainBranches::heldElsewhere(const VenueParameters &venue, const QString &vipId)
{
    if (!venue.vipWithCenter || vipId.isEmpty())
        return {};
    return heldFor(vipId, venue.branchNo);
}

} // namespace sw
