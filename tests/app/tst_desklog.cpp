#include "base/DeskLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sw;

class TestDeskLog : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    // The log is closed before its folder goes: Windows removes no open file.
    void cleanup()
    {
        StopLoggingMessages();
        QVERIFY(m_dir->remove());
    }

    // Windows: the user's own local data, since the program folder is not
    // the clerk's to write; Linux: the working folder and stderr as before.
    void folderOfThePlatform()
    {
#ifdef Q_OS_WIN
        QVERIFY(!qEnvironmentVariable("LOCALAPPDATA").isEmpty());
        QCOMPARE(DeskLogFolder(), QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")) + "/StoreWine");
#else
        QVERIFY(DeskLogFolder().isEmpty());
        QVERIFY(!LogMessagesTo(DeskLogFolder()));
#endif
    }

    void messagesLand_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("kind");
        QTest::newRow("info") << int(QtInfoMsg) << "info";
        QTest::newRow("warning") << int(QtWarningMsg) << "warning";
        QTest::newRow("debug") << int(QtDebugMsg) << "debug";
    }

    // A message of the desk is a line of its own in storewine.log, made in a
    // folder that did not exist, after what earlier runs wrote.
    void messagesLand()
    {
        QFETCH(int, type);
        QFETCH(QString, kind);
        QTemporaryDir &dir = *m_dir;
        const QString folder = dir.filePath("logs/StoreWine");
        QVERIFY(LogMessagesTo(folder));
        qInfo("first run");
        StopLoggingMessages();
        QVERIFY(LogMessagesTo(folder));
        if (type == QtInfoMsg)
            qInfo("存酒 %d", 7);
        else if (type == QtWarningMsg)
            qWarning("存酒 %d", 7);
        else
            qDebug("存酒 %d", 7);
        QFile f(folder + "/storewine.log");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(" info first run"), qPrintable(lines[0]));
        QVERIFY2(lines[1].endsWith(' ' + kind + " 存酒 7"), qPrintable(lines[1]));
    }

    void rollsPastItsSize()
    {
        QTemporaryDir &dir = *m_dir;
        QFile old(dir.filePath("storewine.log"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'x') + '\n');
        old.close();
        QVERIFY(LogMessagesTo(dir.path(), 50));
        qInfo("after the roll");
        QFile rolled(dir.filePath("storewine.log.1"));
        QVERIFY(rolled.open(QIODevice::ReadOnly));
        QCOMPARE(rolled.readAll(), QByteArray(100, 'x') + '\n');
        QFile f(dir.filePath("storewine.log"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith(" info after the roll\n"));
    }

    void aFolderThatCannotBeMade()
    {
        QTemporaryDir &dir = *m_dir;
        QFile file(dir.filePath("a file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!LogMessagesTo(dir.filePath("a file/logs")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestDeskLog)
#include "tst_desklog.moc"
