/*
 * Writes workbooks through XlsWriter and has them read back, once for cell types and text, once
 * for sheer size. Both tests save to a temporary directory first and open the result only where
 * the host tools exist, so the checks above the skip run on every machine. readBack gives rows of
 * cells, each cell a pair of type code and value: [1] is the value, and 2 in [0] marks a number.
 */
#include "reports/XlsWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/HostTools.h"
#include "support/XlsReadBack.h"

using namespace sw;
using namespace sw::test;

class TestXls : public QObject
{
    Q_OBJECT

private slots:
    void cellsReadBack();
    void largeWorkbook();
};

void TestXls::cellsReadBack()
{
    QTemporaryDir dir;
    XlsWriter xls(QStringLiteral("充公明细"));
    xls.setHeader(
        {QStringLiteral("酒卡号"), QStringLiteral("存量"), QStringLiteral("到期日期"), QStringLiteral("备注")});
    xls.addRow({QStringLiteral("0000012"), 3, QDate(2027, 3, 13), QVariant()});
    xls.addRow(
        {QStringLiteral("0000013"), 0.5, QDateTime(QDate(2026, 12, 13), QTime(21, 5)), QString(300, QLatin1Char('x'))});
    const QString path = dir.filePath(QStringLiteral("out.xls"));
    QString error;
    QVERIFY(xls.save(path, &error));
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QJsonArray rows = readBack(path, &error);
    QVERIFY2(rows.size() == 3, qPrintable(error));
    QCOMPARE(rows[0].toArray()[0].toArray()[1].toString(), QStringLiteral("酒卡号"));
    QCOMPARE(rows[1].toArray()[0].toArray()[1].toString(), QStringLiteral("0000012")); // text keeps its zeros
    QCOMPARE(rows[1].toArray()[1].toArray()[0].toInt(), 2); // a number
    QCOMPARE(rows[1].toArray()[1].toArray()[1].toDouble(), 3.0);
    QCOMPARE(rows[2].toArray()[1].toArray()[1].toDouble(), 0.5);
    QCOMPARE(rows[1].toArray()[2].toArray()[1].toString(), QStringLiteral("2027-03-13"));
    QCOMPARE(rows[2].toArray()[2].toArray()[1].toString(), QStringLiteral("2026-12-13 21:05:00"));
    // The note went in with 300 characters and comes back cut to 255.
    QCOMPARE(rows[2].toArray()[3].toArray()[1].toString().size(), 255);
}

// Past 109 sectors of allocation table the compound file needs its extension
// sectors; a month of detail lines gets there.
void TestXls::largeWorkbook()
{
    QTemporaryDir dir;
    XlsWriter xls;
    for (int r = 0; r < 60000; ++r)
        xls.addRow({QStringLiteral("芝华士12年 第%1行 一楼吧台 孙先生 13900000001").arg(r), r,
                    QStringLiteral("2026-12-13"), r * 0.5});
    xls.addRow({QStringLiteral("beyond")});
    for (int r = 0; r < 6000; ++r)
        xls.addRow({r});
    // 60000 + 1 + 6000 = 66001 rows were offered, and 66001 - 65536 = 465 are dropped. No header
    // was set, so none of the 65536 goes to titles.
    QCOMPARE(xls.droppedRows(), 465); // BIFF8 holds 65536 rows
    // One 512-byte sector of the table holds 128 entries, each standing for a 512-byte sector, so
    // 109 of them cover 7,143,424 bytes.
    QVERIFY(xls.workbook().size() > 109 * 128 * 512);
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    QString error;
    QVERIFY(xls.save(path, &error));
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QJsonArray rows = readBack(path, &error);
    QVERIFY2(rows.size() == 65536, qPrintable(error));
    QCOMPARE(rows[59999].toArray()[1].toArray()[1].toDouble(), 59999.0);
    QCOMPARE(rows[59999].toArray()[0].toArray()[1].toString(),
             QStringLiteral("芝华士12年 第59999行 一楼吧台 孙先生 13900000001"));
    // "beyond" sits at index 60000 and the second loop starts at 60001, so the last row kept,
    // 65535, holds 5534: the excess is cut from the end.
    QCOMPARE(rows[65535].toArray()[0].toArray()[1].toDouble(), 5534.0);
}

QTEST_GUILESS_MAIN(TestXls)
#include "tst_xls.moc"
