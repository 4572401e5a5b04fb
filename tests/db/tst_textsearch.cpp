#include "db/TextSearch.h"

#include "support/TestDb.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Letters of both cases (Latin and Greek), digits, Chinese, and every
// character LIKE, the escape or an FTS5 phrase treat specially.
const QString kAlphabet = QStringLiteral("aAbBzZ0123456789王李先生女士小姐龘ΩωÄä %_![]\"'-*:");

// Both ends of the length are included: bounded() leaves out its upper end, hence longest + 1.
// Characters are picked one QChar at a time, so the alphabet must hold only characters of a single
// UTF-16 unit; a surrogate pair would be torn in half.
QString randomText(QRandomGenerator &rng, int shortest, int longest)
{
    const int n = rng.bounded(shortest, longest + 1);
    QString s;
    for (int i = 0; i < n; ++i)
        s += kAlphabet.at(rng.bounded(int(kAlphabet.size())));
    return s;
}

// One searched column and what the hand-written LIKE needs to search the same one: field is
// matched, while key is selected and sorted by. The alias goes into both the condition and the
// From clause.
struct Target
{
    TextColumn column;
    const char *table;
    const char *alias;
    const char *field;
    const char *key;
};

const Target kTargets[] = {
    {TextColumn::CardNo, "StoredWineMain", "SWM", "SWM_No", "SWM_No"},
    {TextColumn::Guest, "StoredWineMain", "SWM", "SWM_GuestName", "SWM_No"},
    {TextColumn::Phone, "StoredWineMain", "SWM", "SWM_TelNo", "SWM_No"},
    {TextColumn::VipCardNo, "StoredWineMain", "SWM", "SWM_VIPCardNo", "SWM_No"},
    {TextColumn::OldCardNo, "StoredWineMain", "SWM", "SWM_OldNo", "SWM_No"},
    {TextColumn::WineNo, "StoredWine", "SW", "SW_No", "SW_ID"},
};

// A phone as most guests give it.
QString digits(QRandomGenerator &rng, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + rng.bounded(10));
    return s;
}

// Reads the first value of the rows still unread and leaves the query at its end; a NULL comes out
// as an empty string.
QStringList column(QSqlQuery &q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    void sameRowsAsLike_data();
    void sameRowsAsLike();
};

void TestTextSearch::sameRowsAsLike_data()
{
    addEngineColumn();
    QTest::addColumn<bool>("builtOverRows"); // the indexes made on a database that already has rows
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s, indexes from the start", n.constData()) << e << false;
        QTest::addRow("%s, indexes made later", n.constData()) << e << true;
    }
}

// Whatever a box is given, the indexed search finds exactly the rows LIKE
// alone finds, after cards and lines were added, changed and removed.
void TestTextSearch::sameRowsAsLike()
{
    SW_ENGINE_DB(t);
    QFETCH(bool, builtOverRows);
    Db &db = t.db();
    QVERIFY2(db.textIndexed(), "the test database has no text indexes");
    QRandomGenerator rng(20261214);

    int cardSerial = 0, lineSerial = 0;
    QStringList cards;
    auto addRows = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Card and wine numbers of every length, unique by a counter
            // after a mark no random text has.
            const QString no = randomText(rng, 0, 3) + QLatin1Char('#') + QString::number(++cardSerial);
            Params card{{QStringLiteral("SWM_No"), no.left(12)},
                        {QStringLiteral("SWM_GuestName"), randomText(rng, 0, 8)},
                        {QStringLiteral("SWM_TelNo"), rng.bounded(2) ? randomText(rng, 0, 11) : digits(rng, 11)},
                        {QStringLiteral("SWM_VIPCardNo"), randomText(rng, 0, 9)},
                        {QStringLiteral("SWM_OldNo"), randomText(rng, 0, 5)}};
            if (rng.bounded(20) == 0) // a member number longer than its grams reach
                card.insert(QStringLiteral("SWM_VIPCardNo"),
                            randomText(rng, 29, db.settings().engine == Engine::Sqlite ? 34 : 30));
            if (rng.bounded(10) == 0)
                card.insert(QStringLiteral("SWM_GuestName"), QVariant(QMetaType::fromType<QString>()));
            else if (rng.bounded(20) == 0) // longer than the column where the engine lets it through
                card.insert(QStringLiteral("SWM_GuestName"),
                            randomText(rng, 29, db.settings().engine == Engine::Sqlite ? 34 : 30));
            if (!t.insert(QStringLiteral("StoredWineMain"), {card}))
                return false;
            cards << no.left(12);
            for (int l = rng.bounded(3); l > 0; --l) {
                const QString wine = randomText(rng, 0, 4) + QStringLiteral("W%1").arg(++lineSerial);
                if (!t.insert(QStringLiteral("StoredWine"),
                              {{{QStringLiteral("SW_No"), wine.left(12)}, {QStringLiteral("SWM_No"), no.left(12)}}}))
                    return false;
            }
        }
        return true;
    };
    QVERIFY(addRows(150));
    if (builtOverRows) {
        const QStringList drops = db.settings().engine == Engine::Sqlite
            ? QStringList{QStringLiteral("DROP TRIGGER tr_StoredWineMain_TextInsert"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_TextDelete"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_TextUpdate"),
                          QStringLiteral("DROP TRIGGER tr_StoredWine_TextInsert"),
                          QStringLiteral("DROP TRIGGER tr_StoredWine_TextDelete"),
                          QStringLiteral("DROP TRIGGER tr_StoredWine_TextUpdate"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_PairsInsert"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_PairsDelete"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_PairsUpdate"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_GramsInsert"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_GramsDelete"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_GramsUpdate"),
                          QStringLiteral("DROP TABLE StoredWineMainGrams"),
                          QStringLiteral("DROP TABLE StoredWineMainText"),
                          QStringLiteral("DROP TABLE StoredWineText"),
                          QStringLiteral("DROP TABLE StoredWineMainNamePairs")}
            : QStringList{QStringLiteral("DROP INDEX ix_StoredWineMain_SWM_GuestName_Trgm"),
                          QStringLiteral("DROP INDEX ix_StoredWine_SW_No_Trgm"),
                          QStringLiteral("DROP TRIGGER tr_StoredWineMain_Grams ON StoredWineMain"),
                          QStringLiteral("DROP TABLE StoredWineMainGrams")};
        for (const QString &sql : drops)
            QVERIFY2(execOwn(db, sql), qPrintable(sql));
        QString error;
        QVERIFY2(createTextIndexes(db, &error), qPrintable(error));
        QVERIFY(db.textIndexed());
    }
    QVERIFY(addRows(150));
    // Guests who change their name and phone, cards and lines taken away,
    // wine numbers written again.
    for (int i = 0; i < 60; ++i) {
        const QString no = cards.at(rng.bounded(int(cards.size())));
        QVERIFY(db.exec(QStringLiteral("Update StoredWineMain Set SWM_GuestName=:g,SWM_TelNo=:p Where SWM_No=:no"),
                        {{QStringLiteral("g"), randomText(rng, 0, 8)},
                         {QStringLiteral("p"), randomText(rng, 0, 11)},
                         {QStringLiteral("no"), no}}));
    }
    for (int i = 0; i < 30; ++i)
        QVERIFY(db.exec(QStringLiteral("Delete From StoredWineMain Where SWM_No=:no"),
                        {{QStringLiteral("no"), cards.takeAt(rng.bounded(int(cards.size())))}}));
    // The test's own statements, in the engines' own concatenation.
    QVERIFY(execOwn(db, QStringLiteral("Delete From StoredWine Where SW_ID % 7 = 0")));
    QVERIFY(execOwn(db, QStringLiteral("Update StoredWine Set SW_No='X'||SW_No Where SW_ID % 5 = 0")));
    QVERIFY(execOwn(db, QStringLiteral("Update StoredWineMain Set SWM_No='R'||SWM_No Where SWM_No Like '%3'")));

    // Fragments: pieces of what is stored, their case turned, and random text.
    QStringList stored;
    QSqlQuery all(db.handle());
    QVERIFY(all.exec(QStringLiteral("Select SWM_No,SWM_GuestName,SWM_TelNo,SWM_VIPCardNo,SWM_OldNo From StoredWineMain "
                                    "Union All Select SW_No,'','','','' From StoredWine")));
    while (all.next())
        for (int c = 0; c < 5; ++c)
            if (const QString v = all.value(c).toString(); !v.isEmpty())
                stored << v;
    QStringList fragments;
    for (int i = 0; i < 80; ++i) {
        const QString v = stored.at(rng.bounded(int(stored.size())));
        const int from = rng.bounded(int(v.size()));
        // Up to a whole phone: seven or more are found by their grams.
        QString piece = v.mid(from, rng.bounded(1, 12));
        if (rng.bounded(2))
            piece = piece.toUpper();
        fragments << piece << randomText(rng, 1, 4);
    }
    // Numbers typed nearly whole: seven characters and more.
    for (int tries = 0, found = 0; found < 40 && tries < 10000; ++tries) {
        const QString v = stored.at(rng.bounded(int(stored.size())));
        if (v.size() < 7)
            continue;
        const int length = rng.bounded(7, int(v.size()) + 1);
        QString piece = v.mid(rng.bounded(int(v.size()) - length + 1), length);
        if (rng.bounded(2))
            piece = piece.toUpper();
        fragments << piece;
        ++found;
    }

    int indexed = 0, paired = 0, grammed = 0;
    for (const Target &target : kTargets) {
        for (const bool fold : {true, false}) {
            for (const QString &fragment : std::as_const(fragments)) {
                Params params;
                const QString condition = textContains(db, target.column, QLatin1String(target.alias),
                                                       QStringLiteral("f"), fragment, fold, &params);
                if (condition.contains(QLatin1String("MATCH")))
                    ++indexed;
                if (condition.contains(QLatin1String("NamePairs")))
                    ++paired;
                if (condition.contains(QLatin1String("StoredWineMainGrams")))
                    ++grammed;
                QSqlQuery found;
                QVERIFY(db.openQuery(found,
                                     QStringLiteral("Select %1.%2 From %3 %1 Where %4 Order By 1")
                                         .arg(QLatin1String(target.alias), QLatin1String(target.key),
                                              QLatin1String(target.table), condition),
                                     params));
                const QStringList rows = column(found); // before the next statement on the connection
                const QString value = fold ? fragment.toLower() : fragment;
                QSqlQuery like(db.handle());
                QVERIFY(like.prepare(QStringLiteral("Select %1 From %2 Where %3 LIKE :p ESCAPE '!' Order By 1")
                                         .arg(QLatin1String(target.key), QLatin1String(target.table),
                                              fold ? QStringLiteral("LOWER(%1)").arg(QLatin1String(target.field))
                                                   : QLatin1String(target.field))));
                like.bindValue(QStringLiteral(":p"), Dialect::likeFragment(value));
                QVERIFY2(like.exec(), qPrintable(like.lastError().text()));
                const QStringList expected = column(like);
                QCOMPARE(rows, expected);
            }
        }
    }
    // On SQLite the fragments of three characters or more went through the
    // FTS5 tables (elsewhere the index serves the LIKE itself).
    // and a guest's one or two characters through the name pairs.
    if (db.settings().engine == Engine::Sqlite) {
        QVERIFY(indexed > 100);
        QVERIFY(paired > 20);
        // Names changed and cards taken away leave no pair behind.
        QSqlQuery stale(db.handle());
        QVERIFY(stale.exec(QStringLiteral(
            "SELECT COUNT(*) FROM StoredWineMainNamePairs P LEFT JOIN StoredWineMain M ON M.SWM_No=P.SWM_No WHERE "
            "M.SWM_No IS NULL OR (P.NP_Pair<>'' AND LOWER(SUBSTR(M.SWM_GuestName,P.NP_Pos,2))<>P.NP_Pair)")));
        QVERIFY(stale.next());
        QCOMPARE(stale.value(0).toInt(), 0);
    }
    // Seven characters or more of a number went through its grams, on both
    // engines, and no gram stays behind a number changed or a card gone.
    QVERIFY(grammed > 10);
    QSqlQuery staleGram(db.handle());
    QVERIFY(staleGram.exec(
        QStringLiteral("SELECT COUNT(*) FROM StoredWineMainGrams G LEFT JOIN StoredWineMain M ON M.SWM_No=G.SWM_No "
                       "WHERE M.SWM_No IS NULL OR (G.NG_Gram<>'' AND %1(LOWER(CASE G.NG_Column WHEN 1 THEN "
                       "M.SWM_No WHEN 2 THEN M.SWM_TelNo WHEN 3 THEN M.SWM_VIPCardNo ELSE M.SWM_OldNo END),"
                       "G.NG_Gram)=0)")
            .arg(db.settings().engine == Engine::Sqlite ? QStringLiteral("INSTR") : QStringLiteral("STRPOS"))));
    QVERIFY(staleGram.next());
    QCOMPARE(staleGram.value(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
