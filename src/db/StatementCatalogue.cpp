/*
 * Writes down the SQL a process runs beside the text SQL Server would get for the same calls. A
 * connection's dialect is wrapped so that its fragments come out between numbered comments, while
 * the SQL Server dialect's answer to the same call is kept under that number. When a statement is
 * recorded, each numbered span is swapped for the kept text and the pair goes to the file as one
 * JSON line. Numbers, kept texts and the statements already seen are shared under one mutex, so a
 * statement must be recorded by the catalogue that marked it.
 */
#include "db/StatementCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

namespace sw {
namespace {

// Comments naming a fragment: "/*sw12*/ … /*sw12.*/". No colon or question
// mark, which the drivers would take for placeholders.
const QRegularExpression &markedSpan()
{
    // The closing marker must carry the number of the opening one (the \1), so a span ends at its
    // own marker: with fragment 1 written inside fragment 4, the match runs to the end of 4 and
    // takes 1 along. The lazy middle keeps two spans of the same number in one statement apart.
    static const QRegularExpression re(QStringLiteral("/\\*sw(\\d+)\\*/(.*?)/\\*sw\\1\\.\\*/"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// Asks two dialects for each fragment: the real engine's text goes into the statement, the SQL
// Server text only to the catalogue. SQL passed in as an argument may hold marked fragments of
// earlier calls, so it goes through server() before the SQL Server dialect sees it; the kept text
// then has SQL Server's wording all the way down. The catalogue is held by reference and must
// outlive the dialect.
class MarkingDialect final : public Dialect
{
public:
    MarkingDialect(StatementCatalogue &catalogue, std::unique_ptr<Dialect> engine)
        : m_catalogue(catalogue)
        , m_engine(std::move(engine))
        , m_server(Dialect::create(Engine::SqlServer))
    {
    }

    Engine engine() const override { return m_engine->engine(); }
    QString driverName() const override { return m_engine->driverName(); }

    QString serverNow() const override
    {
        return mark(QStringLiteral("serverNow"), m_engine->serverNow(), m_server->serverNow());
    }
    QVariant boundValue(const QVariant &value) const override { return m_engine->boundValue(value); }
    QString nextSerialQuery() const override
    {
        return mark(QStringLiteral("nextSerialQuery"), m_engine->nextSerialQuery(), m_server->nextSerialQuery());
    }
    QString nextDailyQuery() const override
    {
        return mark(QStringLiteral("nextDailyQuery"), m_engine->nextDailyQuery(), m_server->nextDailyQuery());
    }
    QString insertWithKey(const QString &insert, const QString &keyColumn) const override
    {
        return mark(QStringLiteral("insertWithKey"), m_engine->insertWithKey(insert, keyColumn),
                    m_server->insertWithKey(server(insert), keyColumn), {insert, keyColumn});
    }
    QString noLock() const override { return mark(QStringLiteral("noLock"), m_engine->noLock(), m_server->noLock()); }
    QString rowLock() const override
    {
        return mark(QStringLiteral("rowLock"), m_engine->rowLock(), m_server->rowLock());
    }
    QString lockSuffix() const override
    {
        return mark(QStringLiteral("lockSuffix"), m_engine->lockSuffix(), m_server->lockSuffix());
    }
    QString firstRows(const QString &select, int n) const override
    {
        return mark(QStringLiteral("firstRows"), m_engine->firstRows(select, n), m_server->firstRows(server(select), n),
                    {select, QString::number(n)});
    }
    QString addDays(const QString &dateExpr, const QString &daysExpr) const override
    {
        return mark(QStringLiteral("addDays"), m_engine->addDays(dateExpr, daysExpr),
                    m_server->addDays(server(dateExpr), server(daysExpr)), {dateExpr, daysExpr});
    }
    QString addDaysToTime(const QString &timeExpr, const QString &daysExpr) const override
    {
        return mark(QStringLiteral("addDaysToTime"), m_engine->addDaysToTime(timeExpr, daysExpr),
                    m_server->addDaysToTime(server(timeExpr), server(daysExpr)), {timeExpr, daysExpr});
    }
    QString dateParam(const QString &param) const override
    {
        return mark(QStringLiteral("dateParam"), m_engine->dateParam(param), m_server->dateParam(server(param)),
                    {param});
    }
    QString leftChars(const QString &expr, int n) const override
    {
        return mark(QStringLiteral("leftChars"), m_engine->leftChars(expr, n), m_server->leftChars(server(expr), n),
                    {expr, QString::number(n)});
    }
    QString digitsAsKey(const QString &textExpr) const override
    {
        return mark(QStringLiteral("digitsAsKey"), m_engine->digitsAsKey(textExpr),
                    m_server->digitsAsKey(server(textExpr)), {textExpr});
    }

    // The alias goes to both dialects as it is. Kept texts are not searched again for markers, so
    // a marked fragment passed here would leave its markers in the SQL Server text.
    QString storedLine(const QString &alias) const override
    {
        return mark(QStringLiteral("storedLine"), m_engine->storedLine(alias), m_server->storedLine(alias), {alias});
    }
    QString containsText(const QString &column, const QString &param, bool foldCase) const override
    {
        return mark(QStringLiteral("containsText"), m_engine->containsText(column, param, foldCase),
                    m_server->containsText(server(column), server(param), foldCase),
                    {column, param, foldCase ? QStringLiteral("1") : QStringLiteral("0")});
    }
    QString unindexed(const QString &column) const override
    {
        return mark(QStringLiteral("unindexed"), m_engine->unindexed(column), m_server->unindexed(server(column)),
                    {column});
    }
    QString keyAmong(const QString &keyExpr, const QString &select) const override
    {
        return mark(QStringLiteral("keyAmong"), m_engine->keyAmong(keyExpr, select),
                    m_server->keyAmong(server(keyExpr), server(select)), {keyExpr, select});
    }
    QString throughIndex(const QString &tableAndAlias, const QString &index) const override
    {
        return mark(QStringLiteral("throughIndex"), m_engine->throughIndex(tableAndAlias, index),
                    m_server->throughIndex(tableAndAlias, index), {tableAndAlias, index});
    }
    QString textIndexRows(const QString &keyExpr, const QString &indexTable, const QString &indexKey,
                          const QString &param) const override
    {
        return mark(QStringLiteral("textIndexRows"), m_engine->textIndexRows(keyExpr, indexTable, indexKey, param),
                    m_server->textIndexRows(server(keyExpr), indexTable, indexKey, server(param)),
                    {keyExpr, indexTable, indexKey, param});
    }
    QString tripledTextRows(const QString &column, const QString &param, bool foldCase) const override
    {
        return mark(QStringLiteral("tripledTextRows"), m_engine->tripledTextRows(column, param, foldCase),
                    m_server->tripledTextRows(server(column), server(param), foldCase),
                    {column, param, foldCase ? QStringLiteral("1") : QStringLiteral("0")});
    }
    QString namePairRows(const QString &keyExpr, const QString &lowParam, const QString &highParam) const override
    {
        return mark(QStringLiteral("namePairRows"), m_engine->namePairRows(keyExpr, lowParam, highParam),
                    m_server->namePairRows(server(keyExpr), server(lowParam), server(highParam)),
                    {keyExpr, lowParam, highParam});
    }
    QString beginReadOnly() const override
    {
        return mark(QStringLiteral("beginReadOnly"), m_engine->beginReadOnly(), m_server->beginReadOnly());
    }
    QString endReadOnly() const override
    {
        return mark(QStringLiteral("endReadOnly"), m_engine->endReadOnly(), m_server->endReadOnly());
    }
    // These four answer for the connection that is really open, so they come from the engine's
    // dialect unmarked; record() applies SQL Server's statementText() itself.
    QString statementText(const QString &sql) const override { return m_engine->statementText(sql); }
    QString sessionSetup() const override { return m_engine->sessionSetup(); }
    QString versionQuery() const override { return m_engine->versionQuery(); }
    QString versionProblem(const QVariant &answer) const override { return m_engine->versionProblem(answer); }

private:
    QString mark(const QString &name, const QString &engineText, const QString &serverText,
                 const QStringList &args = {}) const
    {
        // The key is the method name and its arguments, parted by the control character 0x1f.
        // Without a separator the arguments ab and c would make the same key as a and bc, and the
        // second call would get the first one's SQL Server text.
        return m_catalogue.mark(name + QChar(0x1f) + args.join(QChar(0x1f)), engineText, serverText);
    }
    QString server(const QString &text) const { return m_catalogue.forSqlServer(text); }

    StatementCatalogue &m_catalogue;
    std::unique_ptr<Dialect> m_engine;
    std::unique_ptr<Dialect> m_server;
};

} // namespace

StatementCatalogue *StatementCatalogue::active()
{
    // Decided once, at the first call: a function static is initialised one time even when threads
    // meet here, and a later change of the variable has no effect. The object is never deleted, so
    // dialects that refer to it stay valid while the process runs. A folder that cannot be made
    // leaves the catalogue off.
    static StatementCatalogue *const catalogue = []() -> StatementCatalogue * {
        const QString dir = qEnvironmentVariable("STOREWINE_SQL_CATALOGUE");
        if (dir.isEmpty() || !QDir().mkpath(dir))
            return nullptr;
        const QString app
            = QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("process");
        return new StatementCatalogue(
            QDir(dir).filePath(QStringLiteral("%1-%2.jsonl").arg(app).arg(QCoreApplication::applicationPid())));
    }();
    return catalogue;
}

StatementCatalogue::StatementCatalogue(const QString &file)
    : m_file(file)
{
}

std::unique_ptr<Dialect> StatementCatalogue::marking(std::unique_ptr<Dialect> engineDialect)
{
    return std::make_unique<MarkingDialect>(*this, std::move(engineDialect));
}

QString StatementCatalogue::mark(const QString &call, const QString &engineText, const QString &serverText)
{
    // Numbers are handed out from 0 and equal the position in m_serverTexts, so both containers
    // must grow together under the lock. A call seen before gets its old number and the text
    // passed with it is dropped, so equal calls must give equal SQL Server texts.
    QMutexLocker lock(&m_mutex);
    auto it = m_ids.constFind(call);
    int id = 0;
    if (it == m_ids.cend()) {
        id = int(m_serverTexts.size());
        m_serverTexts << serverText;
        m_ids.insert(call, id);
    } else {
        id = *it;
    }
    return QStringLiteral("/*sw%1*/").arg(id) + engineText + QStringLiteral("/*sw%1.*/").arg(id);
}

QString StatementCatalogue::forSqlServer(const QString &sql) const
{
    QMutexLocker lock(&m_mutex);
    QString out;
    qsizetype last = 0;
    auto matches = markedSpan().globalMatch(sql);
    // With a span from 10 to 30 in a statement of 50 characters, the first 10 are copied, the kept
    // text follows and last becomes 30; the tail from there on is added after the loop. SQL
    // without markers comes back unchanged.
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        out += QStringView(sql).mid(last, m.capturedStart() - last);
        // value() gives an empty string for a number this catalogue has not handed out, so such a
        // span vanishes instead of the read going out of range.
        out += m_serverTexts.value(m.captured(1).toInt());
        last = m.capturedEnd();
    }
    out += QStringView(sql).mid(last);
    return out;
}

QString StatementCatalogue::unmarked(const QString &sql)
{
    static const QRegularExpression marker(QStringLiteral("/\\*sw\\d+\\.?\\*/"));
    return QString(sql).remove(marker);
}

void StatementCatalogue::record(Engine engine, const QString &sql, const QStringList &dateTexts)
{
    // Most statements run again and again: only a new one is rendered.
    {
        // The statement is noted as seen before it is rendered, so of two threads sending the same
        // one only the first goes on. The lock ends with this block because forSqlServer() takes
        // the same mutex, which is not recursive.
        QMutexLocker lock(&m_mutex);
        const QString key = engineName(engine) + QChar(0x1f) + sql + QChar(0x1f) + dateTexts.join(u',');
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
    }
    static const auto sqlServer = Dialect::create(Engine::SqlServer);
    const QString server = sqlServer->statementText(forSqlServer(sql));
    QMutexLocker lock(&m_mutex);
    // Opened at the first new statement, so a process that sends none leaves no file. Append keeps
    // the lines of an earlier process that had the same name and id.
    if (!m_file.isOpen() && !m_file.open(QIODevice::Append | QIODevice::Text))
        return;
    const QJsonObject line{{QStringLiteral("app"), QCoreApplication::applicationName()},
                           {QStringLiteral("engine"), engineName(engine)},
                           {QStringLiteral("sql"), unmarked(sql)},
                           {QStringLiteral("tsql"), server},
                           {QStringLiteral("dates"), QJsonArray::fromStringList(dateTexts)}};
    // Compact JSON escapes line breaks inside the SQL, which keeps one object to a line. The flush
    // hands each line to the system at once, so a later crash of the process does not lose it.
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    m_file.flush();
}

} // namespace sw
