#include "db/TextSearch.h"

#include "db/Db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace sw {
namespace {

struct Indexed
{
    const char *table; // the row's table
    const char *column;
    const char *key; // the row's key in the table
    const char *textTable; // SQLite: the FTS5 table that holds the column
    const char *textKey; // its column that holds the key
};

Indexed indexed(TextColumn column)
{
    switch (column) {
    case TextColumn::CardNo:
        return {"StoredWineMain", "SWM_No", "SWM_No", "StoredWineMainText", "SWM_No"};
    case TextColumn::Guest:
        return {"StoredWineMain", "SWM_GuestName", "SWM_No", "StoredWineMainText", "SWM_No"};
    case TextColumn::Phone:
        return {"StoredWineMain", "SWM_TelNo", "SWM_No", "StoredWineMainText", "SWM_No"};
    case TextColumn::VipCardNo:
        return {"StoredWineMain", "SWM_VIPCardNo", "SWM_No", "StoredWineMainText", "SWM_No"};
    case TextColumn::OldCardNo:
        return {"StoredWineMain", "SWM_OldNo", "SWM_No", "StoredWineMainText", "SWM_No"};
    case TextColumn::WineNo:
        return {"StoredWine", "SW_No", "SW_ID", "StoredWineText", "rowid"};
    }
    return {};
}

const char *const kCardColumns = "SWM_No,SWM_GuestName,SWM_TelNo,SWM_VIPCardNo,SWM_OldNo";

// A fragment found in more rows than this is found sooner by reading the
// list in its own order until a page is full; the index is worth it for the
// rarer ones, whose rows it hands over whole.
constexpr int kRareRows = 10000;

// Whether the rows of an index a condition picks are fewer than kRareRows;
// asked of the index, which stops counting there.
bool fewInIndex(Db &db, const QString &fromWhere, const Params &values)
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT %2) R").arg(fromWhere).arg(kRareRows)))
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    return q.exec() && q.next() && q.value(0).toInt() < kRareRows;
}

// Whether the index holds the fragment in fewer than kRareRows rows.
bool rareInIndex(Db &db, const char *textTable, const QString &match)
{
    return fewInIndex(db, QStringLiteral("%1 WHERE %1 MATCH :m").arg(QLatin1String(textTable)),
                      {{QStringLiteral("m"), match}});
}

// Names longer than this (the column's width, which SQLite does not hold
// to) keep one empty pair, and are always read with LIKE.
constexpr int kPairedChars = 30;

// The pairs of the name in each row of from (NP_Pair, SWM_No, NP_Pos): the
// name's characters two by two from every position, case folded as SQLite's
// LOWER and LIKE fold it. A SELECT without WITH, which a trigger cannot hold.
QString namePairs(const QString &key, const QString &name, const QString &from)
{
    QStringList positions;
    for (int p = 1; p <= kPairedChars; ++p)
        positions << QStringLiteral("(%1)").arg(p);
    return QStringLiteral(
               "SELECT LOWER(SUBSTR(%2,P.column1,2)) NP_Pair,%1 SWM_No,P.column1 NP_Pos FROM %3(VALUES %4) P "
               "WHERE %1 IS NOT NULL AND P.column1<=LENGTH(%2) AND LENGTH(%2)<=%5 UNION ALL "
               "SELECT '',%1,0%6 WHERE %1 IS NOT NULL AND LENGTH(%2)>%5")
        .arg(key, name, from.isEmpty() ? QString() : from + QLatin1Char(','), positions.join(u','))
        .arg(kPairedChars)
        .arg(from.isEmpty() ? QString() : QStringLiteral(" FROM ") + from);
}

// The same for the name pairs between low and high.
bool pairsAreRare(Db &db, const QString &low, const QString &high)
{
    return fewInIndex(db, QStringLiteral("StoredWineMainNamePairs WHERE NP_Pair BETWEEN :lo AND :hi"),
                      {{QStringLiteral("lo"), low}, {QStringLiteral("hi"), high}});
}

// A number typed nearly whole (a phone's last seven digits, a card or
// member number) is made of digits, whose thousand trigrams each stand in a
// hundredth of the venue's cards: a trigram index reads more the more cards
// there are. Every seven characters of each number column from each
// position are kept with the card, so that such a fragment is one key of a
// few cards at any size.
constexpr int kGramChars = 7;
// Values longer than this (wider than the columns, which SQLite does not
// hold to) keep one empty gram, and are always read with LIKE.
constexpr int kGrammedChars = 30;

// The columns kept, by their number in the table.
struct Grammed
{
    TextColumn column;
    int number;
    const char *field;
};
const Grammed kGrammed[] = {{TextColumn::CardNo, 1, "SWM_No"},
                            {TextColumn::Phone, 2, "SWM_TelNo"},
                            {TextColumn::VipCardNo, 3, "SWM_VIPCardNo"},
                            {TextColumn::OldCardNo, 4, "SWM_OldNo"}};

int grammedNumber(TextColumn column)
{
    for (const Grammed &g : kGrammed)
        if (g.column == column)
            return g.number;
    return 0;
}

// The gram a fragment is found by: its first seven characters, folded as
// LOWER folds them on both engines (ASCII letters); a fragment with other
// characters there is left to the trigram index.
QString gramOf(const QString &fragment)
{
    const QString t = fragment.trimmed();
    if (t.size() < kGramChars)
        return {};
    QString gram = t.left(kGramChars);
    for (QChar &c : gram) {
        if (c.unicode() >= 0x80)
            return {};
        c = c.toLower();
    }
    return gram;
}

// The grams of every number column of the card named by row (NG_Column,
// NG_Gram, SWM_No). A SELECT without WITH, which a trigger cannot hold.
QString numberGrams(const QString &row, const QString &from)
{
    QStringList positions, columns, values;
    for (int p = 1; p <= kGrammedChars - kGramChars + 1; ++p)
        positions << QStringLiteral("(%1)").arg(p);
    for (const Grammed &g : kGrammed) {
        columns << QStringLiteral("(%1)").arg(g.number);
        values << QStringLiteral("WHEN %1 THEN %2%3").arg(g.number).arg(row, QLatin1String(g.field));
    }
    const QString value = QStringLiteral("(CASE C.column1 %1 END)").arg(values.join(u' '));
    const QString source = (from.isEmpty() ? QString() : from + QLatin1Char(','))
        + QStringLiteral("(VALUES %1) C").arg(columns.join(u','));
    return QStringLiteral("SELECT C.column1 NG_Column,LOWER(SUBSTR(%1,P.column1,%2)) NG_Gram,%3SWM_No SWM_No FROM %4,"
                          "(VALUES %5) P WHERE %3SWM_No IS NOT NULL AND P.column1<=LENGTH(%1)-%6 AND LENGTH(%1)<=%7 "
                          "UNION ALL SELECT C.column1,'',%3SWM_No FROM %4 WHERE %3SWM_No IS NOT NULL AND LENGTH(%1)>%7")
        .arg(value)
        .arg(kGramChars)
        .arg(row, source, positions.join(u','))
        .arg(kGramChars - 1)
        .arg(kGrammedChars);
}

// The table, its rows for the cards already there, and what a trigger
// runs (added, dropped) on each engine.
struct GramStatements
{
    QStringList setUp;
    QString add, drop;
};

GramStatements gramStatements(Engine engine)
{
    const bool lite = engine == Engine::Sqlite;
    const QString newRow = lite ? QStringLiteral("new.") : QStringLiteral("NEW.");
    const QString oldRow = lite ? QStringLiteral("old.") : QStringLiteral("OLD.");
    auto insert = [&](const QString &select) {
        return lite
            ? QStringLiteral("INSERT OR IGNORE INTO StoredWineMainGrams(NG_Column,NG_Gram,SWM_No) %1").arg(select)
            : QStringLiteral("INSERT INTO StoredWineMainGrams(NG_Column,NG_Gram,SWM_No) %1 ON CONFLICT DO "
                             "NOTHING")
                  .arg(select);
    };
    GramStatements out;
    out.setUp << QStringLiteral("CREATE TABLE IF NOT EXISTS StoredWineMainGrams (NG_Column SMALLINT NOT NULL, NG_Gram "
                                "VARCHAR(%1) NOT NULL, SWM_No VARCHAR(12) NOT NULL, PRIMARY KEY (NG_Column, NG_Gram, "
                                "SWM_No))%2")
                     .arg(kGramChars)
                     .arg(lite ? QStringLiteral(" WITHOUT ROWID") : QString())
              // In the key's order: written page after page, in about half the
              // time of the cards' order.
              << insert(QStringLiteral(
                            "SELECT * FROM (%1) G WHERE NOT EXISTS (SELECT 1 FROM StoredWineMainGrams) ORDER BY "
                            "1,2,3")
                            .arg(numberGrams(QStringLiteral("M."), QStringLiteral("StoredWineMain M"))));
    out.add = insert(numberGrams(newRow, {})) + QLatin1Char(';');
    out.drop = QStringLiteral("DELETE FROM StoredWineMainGrams WHERE SWM_No=%1SWM_No AND (NG_Column,NG_Gram) IN "
                              "(SELECT NG_Column,NG_Gram FROM (%2) G);")
                   .arg(oldRow, numberGrams(oldRow, {}));
    return out;
}

const char *const kGrammedColumns = "SWM_No,SWM_TelNo,SWM_VIPCardNo,SWM_OldNo";

// Whether fewer than kRareRows cards have the gram in the column.
bool gramIsRare(Db &db, int column, const QString &gram)
{
    return fewInIndex(db, QStringLiteral("StoredWineMainGrams WHERE NG_Column=:c AND NG_Gram IN (:g,'')"),
                      {{QStringLiteral("c"), column}, {QStringLiteral("g"), gram}});
}

QStringList sqliteStatements()
{
    const QString addPairs = QStringLiteral("INSERT OR IGNORE INTO StoredWineMainNamePairs(NP_Pair,SWM_No,NP_Pos) %1;")
                                 .arg(namePairs(QStringLiteral("new.SWM_No"), QStringLiteral("new.SWM_GuestName"), {}));
    const QString dropPairs
        = QStringLiteral("DELETE FROM StoredWineMainNamePairs WHERE SWM_No=old.SWM_No AND "
                         "NP_Pair IN (SELECT NP_Pair FROM (%1));")
              .arg(namePairs(QStringLiteral("old.SWM_No"), QStringLiteral("old.SWM_GuestName"), {}));
    const QString cols = QLatin1String(kCardColumns);
    QString newValues = cols;
    newValues.replace(QLatin1String("SWM_"), QLatin1String("new.SWM_"));
    // The card table's rowid is not stable (its key is text), so the card
    // text keeps its own copy, found again by the card number.
    const QString dropOld
        = QStringLiteral("DELETE FROM StoredWineMainText WHERE LENGTH(old.SWM_No)>=3 AND StoredWineMainText MATCH "
                         "'SWM_No : \"' || REPLACE(old.SWM_No,'\"','\"\"') || '\"' AND SWM_No=old.SWM_No;"
                         "DELETE FROM StoredWineMainText WHERE LENGTH(old.SWM_No)<3 AND SWM_No=old.SWM_No;");
    const QString addNew = QStringLiteral("INSERT INTO StoredWineMainText(%1) VALUES (%2);").arg(cols, newValues);
    QStringList out{
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS StoredWineMainText USING fts5(%1, tokenize='trigram')")
            .arg(cols),
        QStringLiteral("INSERT INTO StoredWineMainText(%1) SELECT %1 FROM StoredWineMain WHERE NOT EXISTS "
                       "(SELECT 1 FROM StoredWineMainText)")
            .arg(cols),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_TextInsert AFTER INSERT ON StoredWineMain "
                       "BEGIN %1 END")
            .arg(addNew),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_TextDelete AFTER DELETE ON StoredWineMain "
                       "BEGIN %1 END")
            .arg(dropOld),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_TextUpdate AFTER UPDATE OF %1 ON "
                       "StoredWineMain BEGIN %2%3 END")
            .arg(cols, dropOld, addNew),
        // The lines have an integer key: the index reads their text in place.
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS StoredWineText USING fts5(SW_No, content='StoredWine', "
                       "content_rowid='SW_ID', tokenize='trigram')"),
        QStringLiteral("INSERT INTO StoredWineText(StoredWineText) VALUES('rebuild')"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_TextInsert AFTER INSERT ON StoredWine BEGIN "
                       "INSERT INTO StoredWineText(rowid,SW_No) VALUES (new.SW_ID,new.SW_No); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_TextDelete AFTER DELETE ON StoredWine BEGIN "
                       "INSERT INTO StoredWineText(StoredWineText,rowid,SW_No) VALUES ('delete',old.SW_ID,old.SW_No); "
                       "END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_TextUpdate AFTER UPDATE OF SW_ID,SW_No ON "
                       "StoredWine BEGIN INSERT INTO StoredWineText(StoredWineText,rowid,SW_No) VALUES "
                       "('delete',old.SW_ID,old.SW_No); INSERT INTO StoredWineText(rowid,SW_No) VALUES "
                       "(new.SW_ID,new.SW_No); END"),
        // A guest is searched by one or two characters ("王", "先生"), which
        // make no trigram: every two characters of the name from each
        // position (the last one alone) are kept with the card, so that a
        // fragment of two is one key and a fragment of one a range of keys.
        QStringLiteral("CREATE TABLE IF NOT EXISTS StoredWineMainNamePairs (NP_Pair VARCHAR(2) NOT NULL, "
                       "SWM_No VARCHAR(12) NOT NULL, NP_Pos INTEGER NOT NULL, PRIMARY KEY (NP_Pair, SWM_No, NP_Pos)) "
                       "WITHOUT ROWID"),
        QStringLiteral("INSERT OR IGNORE INTO StoredWineMainNamePairs(NP_Pair,SWM_No,NP_Pos) SELECT * FROM (%1) "
                       "WHERE NOT EXISTS (SELECT 1 FROM StoredWineMainNamePairs)")
            .arg(
                namePairs(QStringLiteral("SWM_No"), QStringLiteral("SWM_GuestName"), QStringLiteral("StoredWineMain"))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_PairsInsert AFTER INSERT ON StoredWineMain "
                       "BEGIN %1 END")
            .arg(addPairs),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_PairsDelete AFTER DELETE ON StoredWineMain "
                       "BEGIN %1 END")
            .arg(dropPairs),
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_PairsUpdate AFTER UPDATE OF SWM_No,SWM_GuestName "
            "ON StoredWineMain BEGIN %1%2 END")
            .arg(dropPairs, addPairs),
    };
    const GramStatements grams = gramStatements(Engine::Sqlite);
    out << grams.setUp
        << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_GramsInsert AFTER INSERT ON StoredWineMain "
                          "BEGIN %1 END")
               .arg(grams.add)
        << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_GramsDelete AFTER DELETE ON StoredWineMain "
                          "BEGIN %1 END")
               .arg(grams.drop)
        << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWineMain_GramsUpdate AFTER UPDATE OF %1 ON "
                          "StoredWineMain BEGIN %2%3 END")
               .arg(QLatin1String(kGrammedColumns), grams.drop, grams.add);
    return out;
}

QStringList postgresStatements(const QString &trgmSchema)
{
    QStringList out;
    const QString opclass = QStringLiteral("\"%1\".gin_trgm_ops").arg(trgmSchema);
    for (const TextColumn c : {TextColumn::CardNo, TextColumn::Guest, TextColumn::Phone, TextColumn::VipCardNo,
                               TextColumn::OldCardNo, TextColumn::WineNo}) {
        const Indexed i = indexed(c);
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_%2_Trgm ON %1 USING gin (%2 %3)")
                   .arg(QLatin1String(i.table), QLatin1String(i.column), opclass);
    }
    // An earlier version found a typed card number among the held lines
    // through their own trigram index; the held lines by card serve it now.
    out << QStringLiteral("DROP INDEX IF EXISTS ix_StoredWine_Held_SWM_No_Trgm");
    // A guest's name is searched by one or two characters ("王", "先生"),
    // which make no trigram: the name with each character written three
    // times makes one of every character.
    out << QStringLiteral(
               "CREATE INDEX IF NOT EXISTS ix_StoredWineMain_SWM_GuestName_Trgm3 ON StoredWineMain USING gin "
               "(regexp_replace(SWM_GuestName, '(.)', '\\1\\1\\1', 'g') %1)")
               .arg(opclass);
    const GramStatements grams = gramStatements(Engine::Postgres);
    out << grams.setUp
        << QStringLiteral("CREATE OR REPLACE FUNCTION sw_stored_wine_main_grams() RETURNS trigger LANGUAGE plpgsql AS "
                          "$body$ BEGIN IF TG_OP <> 'INSERT' THEN %1 END IF; IF TG_OP <> 'DELETE' THEN %2 END IF; "
                          "RETURN NULL; END $body$")
               .arg(grams.drop, grams.add)
        << QStringLiteral("DROP TRIGGER IF EXISTS tr_StoredWineMain_Grams ON StoredWineMain")
        << QStringLiteral("CREATE TRIGGER tr_StoredWineMain_Grams AFTER INSERT OR DELETE OR UPDATE OF %1 ON "
                          "StoredWineMain FOR EACH ROW EXECUTE FUNCTION sw_stored_wine_main_grams()")
               .arg(QLatin1String(kGrammedColumns));
    return out;
}

// An FTS5 phrase: the fragment as it stands, quotes doubled.
QString matchPhrase(const char *column, const QString &fragment)
{
    return QStringLiteral("%1 : \"%2\"")
        .arg(QLatin1String(column), QString(fragment).replace(u'"', QStringLiteral("\"\"")));
}

} // namespace

bool engineKeepsNumberGrams(Engine engine)
{
    return engine == Engine::Sqlite || engine == Engine::Postgres;
}

QStringList textIndexStatements(Engine engine, const QString &trgmSchema)
{
    switch (engine) {
    case Engine::Sqlite:
        return sqliteStatements();
    case Engine::Postgres:
        return postgresStatements(trgmSchema);
    case Engine::SqlServer:
        break;
    }
    return {};
}

bool textIndexesPresent(const QSqlDatabase &handle, Engine engine)
{
    QString probe;
    int expected = 1;
    if (engine == Engine::Sqlite) {
        probe = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                               "('StoredWineMainText','StoredWineText','StoredWineMainNamePairs',"
                               "'StoredWineMainGrams')");
        expected = 4;
    } else if (engine == Engine::Postgres) {
        probe = QStringLiteral("SELECT (SELECT COUNT(*) FROM pg_extension WHERE extname='pg_trgm')+CASE WHEN "
                               "to_regclass('storedwinemaingrams') IS NULL THEN 0 ELSE 1 END");
        expected = 2;
    } else {
        return false;
    }
    QSqlQuery q(handle);
    return q.exec(probe) && q.next() && q.value(0).toInt() == expected;
}

bool createTextIndexes(Db &db, QString *error)
{
    const Engine engine = db.settings().engine;
    QString trgmSchema = QStringLiteral("public");
    if (engine == Engine::Postgres) {
        // pg_trgm is a trusted extension: a database owner may create it.
        // In a savepoint, so that a server without it leaves the
        // surrounding transaction usable; in public, where every
        // connection's search path finds it, not in a schema of its own
        // that someone may drop with its tables. Administration of this one
        // engine, so run beside Db's statements.
        QSqlQuery q(db.handle());
        const bool nested = db.inTransaction();
        if (nested)
            q.exec(QStringLiteral("SAVEPOINT text_indexes"));
        if (!q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public"))) {
            const QString why = q.lastError().text();
            if (nested)
                q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT text_indexes"));
            qWarning().noquote() << "pg_trgm is not available on this server; searches read with LIKE:" << why;
            db.refreshTextIndexes();
            return true;
        }
        if (nested)
            q.exec(QStringLiteral("RELEASE SAVEPOINT text_indexes"));
        // The index names the operator class by its schema: a connection's
        // search path may leave the extension's schema out.
        if (q.exec(QStringLiteral("SELECT n.nspname FROM pg_extension x INNER JOIN pg_namespace n ON "
                                  "n.oid=x.extnamespace WHERE x.extname='pg_trgm'"))
            && q.next() && !q.value(0).toString().isEmpty())
            trgmSchema = q.value(0).toString();
    }
    if (engine == Engine::Postgres && db.inTransaction()) {
        // "already exists, skipping" for every index of an upgraded venue
        // says nothing to the administrator.
        QSqlQuery quiet(db.handle());
        quiet.exec(QStringLiteral("SET LOCAL client_min_messages TO warning"));
    }
    for (const QString &sql : textIndexStatements(engine, trgmSchema)) {
        QSqlError e;
        if (!db.exec(sql, {}, &e)) {
            *error = e.text() + QStringLiteral("\nwhile running:\n") + sql;
            return false;
        }
    }
    db.refreshTextIndexes();
    return true;
}

bool fragmentIsRare(Db &db, TextColumn column, const QString &fragment)
{
    const QString t = fragment.trimmed();
    if (t.toUcs4().size() < kShortestIndexed || !db.textIndexed())
        return false;
    const Indexed i = indexed(column);
    if (const QString gram = gramOf(t);
        !gram.isEmpty() && grammedNumber(column) > 0 && engineKeepsNumberGrams(db.settings().engine))
        return gramIsRare(db, grammedNumber(column), gram);
    switch (db.settings().engine) {
    case Engine::Sqlite:
        return rareInIndex(db, i.textTable, matchPhrase(i.column, t));
    case Engine::Postgres: {
        // Counted through the column's trigram index, stopping at the bound.
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 ILIKE :f ESCAPE '!' LIMIT %3) T")
                           .arg(QLatin1String(i.table), QLatin1String(i.column))
                           .arg(kRareRows)))
            return false;
        q.bindValue(QStringLiteral(":f"), Dialect::likeFragment(t.toLower()));
        return q.exec() && q.next() && q.value(0).toInt() < kRareRows;
    }
    case Engine::SqlServer:
        break;
    }
    return false;
}

bool numberGramIsRare(Db &db, TextColumn column, const QString &fragment)
{
    const QString gram = gramOf(fragment);
    return !gram.isEmpty() && grammedNumber(column) > 0 && db.textIndexed()
        && engineKeepsNumberGrams(db.settings().engine) && gramIsRare(db, grammedNumber(column), gram);
}

QString textContains(Db &db, TextColumn column, const QString &alias, const QString &name, const QString &fragment,
                     bool foldCase, QVariantMap *params)
{
    const Indexed i = indexed(column);
    const Dialect &d = db.dialect();
    const QString param = QLatin1Char(':') + name;
    const QString value = foldCase ? fragment.toLower() : fragment;
    params->insert(name, Dialect::likeFragment(value));
    QString condition = d.containsText(alias + QLatin1Char('.') + QLatin1String(i.column), param, foldCase);
    if (numberGramIsRare(db, column, fragment)) {
        const QString gram = gramOf(fragment);
        const QString gramName = name + QStringLiteral("_gram");
        params->insert(gramName, gram);
        return QStringLiteral("%1.%2 In (Select G.SWM_No From StoredWineMainGrams G Where G.NG_Column=%3 And "
                              "G.NG_Gram In (:%4,'')) And ")
                   .arg(alias, QLatin1String(i.key))
                   .arg(grammedNumber(column))
                   .arg(gramName)
            + condition;
    }
    if (db.settings().engine == Engine::Sqlite && db.textIndexed() && fragment.toUcs4().size() >= kShortestIndexed
        && rareInIndex(db, i.textTable, matchPhrase(i.column, fragment))) {
        const QString match = name + QStringLiteral("_text");
        params->insert(match, matchPhrase(i.column, fragment));
        condition = d.textIndexRows(alias + QLatin1Char('.') + QLatin1String(i.key), QLatin1String(i.textTable),
                                    QLatin1String(i.textKey), QLatin1Char(':') + match)
            + QStringLiteral(" And ") + condition;
    }
    if (db.settings().engine == Engine::Sqlite && column == TextColumn::Guest && db.textIndexed()
        && fragment.toUcs4().size() < kShortestIndexed && !fragment.isEmpty()) {
        // The pairs are folded by SQLite's LOWER, which folds ASCII letters
        // alone; so is the LIKE that decides.
        QString low;
        for (const QChar c : value)
            low += c.unicode() < 0x80 ? c.toLower() : c;
        // One character: every pair that begins with it, the name's last
        // character (a pair of one) included.
        const QString high = fragment.toUcs4().size() == 1 ? low + QString::fromUcs4(U"\U0010FFFF", 1) : low;
        if (pairsAreRare(db, low, high)) {
            const QString lowName = name + QStringLiteral("_lo"), highName = name + QStringLiteral("_hi");
            params->insert(lowName, low);
            params->insert(highName, high);
            condition = d.namePairRows(alias + QLatin1Char('.') + QLatin1String(i.key), QLatin1Char(':') + lowName,
                                       QLatin1Char(':') + highName)
                + QStringLiteral(" And ") + condition;
        }
    }
    if (db.settings().engine == Engine::Postgres && column == TextColumn::Guest && db.textIndexed()
        && fragment.toUcs4().size() < kShortestIndexed) {
        QString tripled;
        for (const char32_t c : value.toUcs4())
            tripled += QString::fromUcs4(&c, 1).repeated(3);
        const QString name3 = name + QStringLiteral("_3");
        params->insert(name3, Dialect::likeFragment(tripled));
        condition
            = d.tripledTextRows(alias + QLatin1Char('.') + QLatin1String(i.column), QLatin1Char(':') + name3, foldCase)
            + QStringLiteral(" And ") + condition;
    }
    return condition;
}

} // namespace sw
