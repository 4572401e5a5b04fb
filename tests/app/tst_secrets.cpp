#include "app/Serials.h"
#include "base/Codecs.h"
#include "retrieval/RetrievalPassword.h"
#include "session/LoginService.h"

#include "support/TestSysset.h"

#include <QDirIterator>
#include <QMutex>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTest>

using namespace sw;
using namespace sw::test;

// Passwords (the database's, an operator's, a guest's retrieval password)
// never reach a log, SQLError.log, a message or a file the desk writes, even
// when what they take part in fails.
class TestSecrets : public QObject
{
    Q_OBJECT

private slots:
    void noPasswordInWhatTheDeskWrites_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void noPasswordInWhatTheDeskWrites();
};

namespace {

// The message handler can be called from any thread, so additions to the list are guarded.
QMutex g_mutex;
QStringList g_messages;

// A Qt message handler is a plain function pointer without captures, which is why the list is
// global. Messages are stored and not passed on, so they do not appear on the console meanwhile.
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_mutex);
    g_messages << message;
}

const QString kOperatorPassword = QStringLiteral("Op7731x");
const QString kNewOperatorPassword = QStringLiteral("Op9052y");
const QString kRetrievalPassword = QStringLiteral("640213");
const QString kDatabasePassword = QStringLiteral("Db-3f8e2a!");

} // namespace

void TestSecrets::noPasswordInWhatTheDeskWrites()
{
    SW_ENGINE_SYS(t);
    QVERIFY(t.db.insert(QStringLiteral("PrintFoodSet"),
                        {{{"PFS_No", "01"}, {"PFS_Name", "一楼吧台"}, {"PFS_CanStoreWine", 1}}})
            && t.db.insert(QStringLiteral("StoreWineOperater"),
                           {{{"SWO_No", "001"},
                             {"SWO_Name", "管理员"},
                             {"SWO_PassWord", EncodePassword(kOperatorPassword)},
                             {"SWO_IfUsed", 1}}})
            && t.db.insert(QStringLiteral("StoredWineMain"),
                           {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_TelNo", "13900000001"}}}));
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);

    // Logins, wrong and right, and a password change.
    LoginService login(t.sys);
    const Choice bar{QStringLiteral("01"), QStringLiteral("一楼吧台")};
    QCOMPARE(login.login(QStringLiteral("001"), kOperatorPassword + QLatin1Char('0'), bar),
             LoginService::Login::Refused);
    QCOMPARE(login.login(QStringLiteral("001"), kOperatorPassword, bar), LoginService::Login::LoggedIn);
    QCOMPARE(login.changePassword(kOperatorPassword, kNewOperatorPassword, kNewOperatorPassword),
             LoginService::PasswordChange::Changed);
    // A retrieval password issued, typed wrong and right.
    RetrievalPassword retrieval(t.sys.acZuVor(), t.sys.clock(), t.sys.conf().keys);
    retrieval.setGenerator([] { return kRetrievalPassword; });
    Failure failure;
    QVERIFY2(retrieval.issue(QStringLiteral("0000001"), QStringLiteral("13900000001"), QStringLiteral("2026-12-13"),
                             &failure),
             qPrintable(failure.text()));
    QCOMPARE(retrieval.check(QStringLiteral("0000001"), QStringLiteral("640214"), QStringLiteral("2026-12-13")),
             RetrievalPassword::Check::Wrong);
    QCOMPARE(retrieval.check(QStringLiteral("0000001"), kRetrievalPassword, QStringLiteral("2026-12-13")),
             RetrievalPassword::Check::Accepted);
    // The connection lost while a password is being saved, and (on a server
    // that can go away) while one is being checked: SQLError.log.
    t.sys.acZuVor().setStatementObserver([&](const QString &sql, const Params &) {
        if (sql.contains(QLatin1String("SWO_Password")))
            t.sys.acZuVor().close();
    });
    QVERIFY(login.changePassword(kNewOperatorPassword, kOperatorPassword, kOperatorPassword)
            != LoginService::PasswordChange::Changed);
    t.sys.acZuVor().setStatementObserver({});
    QVERIFY(t.sys.acZuVor().open());
    if (engine == Engine::Postgres) {
        Db killer(t.db.settings());
        QVERIFY(killer.open());
        QSqlQuery pid(t.sys.acZuVor().handle());
        QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
        QVERIFY(execOwn(killer, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.value(0).toInt())));
        pid = QSqlQuery();
        // No answer is no refusal: the operator is told the database is gone.
        QCOMPARE(login.login(QStringLiteral("001"), kNewOperatorPassword, bar), LoginService::Login::Failed);
        QVERIFY2(QFile::exists(QDir(t.db.dir()).filePath(QStringLiteral("SQLError.log"))),
                 qPrintable(QDir(t.db.dir()).entryList().join(u' ') + t.prompter.texts().join(u'|')
                            + g_messages.join(u'|')));
        QVERIFY(t.sys.acZuVor().open());
    }
    // A daily number that fails is logged (err_….txt).
    QVERIFY(execOwn(t.sys.acZuVor(), QStringLiteral("DROP TABLE AutoSerialNo_BillNo")));
    QCOMPARE(GetIdentityID(t.sys.acZuVor(), QStringLiteral("WXStoreWineBillNo01"), QStringLiteral("2026-12-13"),
                           t.sys.clock(), t.db.dir()),
             0);
    // A SQL Server with a password that cannot be reached.
    QString shownAtStart;
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        DbSettings s;
        s.engine = Engine::SqlServer;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.user = QStringLiteral("sa");
        s.password = kDatabasePassword;
        Db server(s);
        server.setErrorLogDir(t.db.dir());
        QString why;
        QVERIFY(!server.open(&why));
        shownAtStart = why; // what the start-up would show
    }
    qInstallMessageHandler(previous);

    // Everything the desk said or wrote.
    // A failure a screen would word goes in too.
    QStringList said = g_messages + t.prompter.texts() + QStringList{shownAtStart, t.sys.dbFailure().cause};
    QStringList files;
    for (const QString &dir : {t.db.dir(), qEnvironmentVariable("STOREWINE_SQL_CATALOGUE")}) {
        if (dir.isEmpty())
            continue;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.fileName().endsWith(QLatin1String(".db")) || f.fileName().contains(QLatin1String(".db-"))
                || !f.open(QIODevice::ReadOnly))
                continue; // the database itself keeps what it must, encoded
            files << f.fileName();
            said << QString::fromUtf8(f.readAll());
        }
    }
    QVERIFY2(files.contains(QDir(t.db.dir()).filePath(QStringLiteral("err_2026-12-13.txt"))),
             qPrintable(files.join(u' ')));
    for (const QString &secret : {kOperatorPassword, kNewOperatorPassword, kRetrievalPassword, kDatabasePassword})
        for (const QString &text : std::as_const(said))
            QVERIFY2(!text.contains(secret), qPrintable(QStringLiteral("%1 in: %2").arg(secret, text.left(300))));
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
