#include "app/Codecs.h"
#include "reports/DefaultDesigns.h"
#include "reports/NPrintReportfrm.h"
#include "reports/PrintSink.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPrinter.h"

#include "support/PdfText.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Designs installed, slips printed to a PDF folder, one card with a line.
bool venue(TestSysset &t)
{
    t.printToFolder();
    QString error;
    if (!installDefaultDesigns(t.db.db(), &error))
        return false;
    return t.db.insert(QStringLiteral("PrintFoodSet"),
                       {{{"PFS_No", "01"}, {"PFS_Name", "一楼吧台"}, {"PFS_CanStoreWine", 1}}})
        && t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"},
                         {"SWM_GuestName", "孙先生"},
                         {"SWM_TelNo", "13900000001"},
                         {"SWM_TiaoxingMa", "26120001"},
                         {"SWM_StoreClerk", "张伟"}}})
        && t.db.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "0000012"},
                         {"SWM_No", "0000001"},
                         {"SW_FoodName", "芝华士12年"},
                         {"SW_Quantity", 3},
                         {"SW_StoreDate", "2026-12-13"},
                         {"SW_EndDate", "2027-03-13"},
                         {"SW_StorePrintSetNo", "01"},
                         {"SW_StoreClerk", "张伟"}},
                        {{"SW_No", "0000013"},
                         {"SWM_No", "0000001"},
                         {"SW_FoodName", "拉菲传奇"},
                         {"SW_OpenedFlag", 1},
                         {"SW_SpareQuantity", 0.5},
                         {"SW_StoreDate", "2026-12-13"},
                         {"SW_EndDate", "2026-12-20"},
                         {"SW_StorePrintSetNo", "01"}}});
}

QStringList slips(TestSysset &t)
{
    return static_cast<PdfFolderSink *>(t.sys.printSink())->written();
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void designErrors_data();
    void designErrors();
    void depositSlip_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void depositSlip();
    void cardSlipCopiesAreNumbered_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void cardSlipCopiesAreNumbered();
    void missingDesignPrintsNothing_data();
    void missingDesignPrintsNothing();
    void damagedDesignsAreRefused_data();
    void damagedDesignsAreRefused();
    void variablesAreKeptUnlessCleared();
    void pagesOnA4_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void pagesOnA4();
    void printReportScreen();
};

void TestReports::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << QVariant(0.5) << "0.00"
                                  << "0.50";
    QTest::newRow("optional decimals") << QVariant(3.0) << "0.##"
                                       << "3";
    QTest::newRow("optional decimals kept") << QVariant(0.25) << "0.##"
                                            << "0.25";
    QTest::newRow("grouping") << QVariant(1234567.5) << "#,##0.00"
                              << "1,234,567.50";
    QTest::newRow("negative grouping") << QVariant(-1234.0) << "#,##0"
                                       << "-1,234";
    QTest::newRow("number as text") << QVariant(QStringLiteral("12")) << "0.0"
                                    << "12.0";
    QTest::newRow("date") << QVariant(QDate(2027, 3, 13)) << "yyyy-MM-dd"
                          << "2027-03-13";
    QTest::newRow("sqlite date-time text") << QVariant(QStringLiteral("2026-12-13T21:05:33.000")) << "yyyy-MM-dd hh:mm"
                                           << "2026-12-13 21:05";
    QTest::newRow("date text, no format") << QVariant(QStringLiteral("2026-12-13")) << ""
                                          << "2026-12-13";
    QTest::newRow("null") << QVariant() << "0.00"
                          << "";
    QTest::newRow("plain text") << QVariant(QStringLiteral("芝华士")) << ""
                                << "芝华士";
}

void TestReports::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(formatReportValue(value, format), text);
}

void TestReports::designErrors_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown element") << QByteArray(
        "<report>\n<band type=\"title\" height=\"5\">\n<circle x=\"1\"/>\n</band>\n</report>")
                                     << "报表设计T第3行: 未知的元素<circle>";
    QTest::newRow("unknown band") << QByteArray("<report>\n<band type=\"middle\"/>\n</report>")
                                  << "第2行: 未知的区域类型";
    QTest::newRow("band of a missing query")
        << QByteArray("<report>\n<band type=\"detail\" query=\"w\"/>\n</report>") << "第2行: 查询\"w\"不存在";
    QTest::newRow("field of a missing query")
        << QByteArray("<report>\n<band type=\"title\">\n<text>[x.FD_Name]</text>\n</band>\n</report>")
        << "第3行: 查询\"x\"不存在";
    QTest::newRow("not a number") << QByteArray("<report>\n<band type=\"title\" height=\"tall\"/>\n</report>")
                                  << "第2行: 属性height的值\"tall\"不是数字";
    QTest::newRow("not a design") << QByteArray("<html/>") << "不是报表设计";
    QTest::newRow("broken xml") << QByteArray("<report><band") << "报表设计T第1行";
}

void TestReports::designErrors()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    ReportEngine engine;
    QString error;
    QVERIFY(!engine.load(xml, QStringLiteral("T"), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!engine.isLoaded());
}

void TestReports::depositSlip()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QCOMPARE(PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012")),
             ReportPrinter::Outcome::Printed);
    QCOMPARE(slips(t).size(), 1);
    const QString text = pdfText(slips(t)[0]);
    for (const char *expected : {"登记卡号: 0000001", "酒卡号: 0000012", "孙先生", "芝华士12年", "存量: 3",
                                 "到期日期: 2027-03-13", "一楼吧台"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    QVERIFY(pdfBarcodes(slips(t)[0]).contains(QStringLiteral("CODE-128:0000012")));
    QVERIFY(t.prompter.shown().isEmpty());
}

void TestReports::cardSlipCopiesAreNumbered()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    t.sys.cardPrintCount = 3;
    QCOMPARE(PrintDepositCardSlip(t.sys, QStringLiteral("0000001")), ReportPrinter::Outcome::Printed);
    QCOMPARE(slips(t).size(), 3);
    for (int copy = 1; copy <= 3; ++copy) {
        const QString text = pdfText(slips(t)[copy - 1]);
        QVERIFY2(text.contains(QStringLiteral("第%1联").arg(copy)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("拉菲传奇")));
        QVERIFY(text.contains(QStringLiteral("0.5")));
    }
    QCOMPARE(t.sys.reportVariables.value(QStringLiteral("rmTimes")), QStringLiteral("3"));
    t.sys.cardPrintCount = 0; // no copy at all
    QCOMPARE(PrintDepositCardSlip(t.sys, QStringLiteral("0000001")), ReportPrinter::Outcome::Printed);
    QCOMPARE(slips(t).size(), 3);
}

void TestReports::missingDesignPrintsNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("no row") << "DELETE FROM Sys_ReportDesign WHERE RD_No = '00001'";
    QTest::newRow("null design") << "UPDATE Sys_ReportDesign SET RD_DesignData = NULL WHERE RD_No = '00001'";
}

void TestReports::missingDesignPrintsNothing()
{
    QFETCH(QString, sql);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    QVERIFY(t.db.db().exec(sql));
    QString error;
    QCOMPARE(PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012"), &error),
             ReportPrinter::Outcome::NoDesign);
    QVERIFY(error.isEmpty());
    QVERIFY(slips(t).isEmpty());
    QVERIFY(t.prompter.shown().isEmpty());
}

void TestReports::damagedDesignsAreRefused_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<QString>("message");
    QByteArray packed = PackDesign(defaultDesigns().first().xml);
    packed[packed.size() - 1] = char(packed[packed.size() - 1] ^ 0x40);
    QTest::newRow("wrong CRC") << packed << "校验失败";
    QTest::newRow("old Windows design") << QByteArray("\x01\x00ReportMachine design v5 ............", 36)
                                        << "旧版Windows报表格式";
    QTest::newRow("too short") << QByteArray("abc") << "已损坏";
}

void TestReports::damagedDesignsAreRefused()
{
    QFETCH(QByteArray, blob);
    QFETCH(QString, message);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    QVERIFY(t.db.db().exec(QStringLiteral("UPDATE Sys_ReportDesign SET RD_DesignData = :d WHERE RD_No = '00001'"),
                           {{"d", blob}}));
    QString error;
    QCOMPARE(PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012"), &error),
             ReportPrinter::Outcome::Failed);
    QVERIFY2(error.contains(message) && error.contains(QStringLiteral("00001")), qPrintable(error));
    QVERIFY(slips(t).isEmpty());
}

void TestReports::variablesAreKeptUnlessCleared()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    QVERIFY(storeDesign(t.db.db(), QStringLiteral("00001"), QStringLiteral("试"),
                        "<report width=\"80\" height=\"0\"><band type=\"title\" height=\"10\">"
                        "<text x=\"0\" y=\"0\" w=\"70\" h=\"5\">[rmUserName]/[rmSWM_No]/[rmSW_No]</text>"
                        "</band></report>",
                        nullptr));
    t.sys.reportVariables.set(QStringLiteral("rmUserName"), QStringLiteral("星河"));
    QCOMPARE(PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012")),
             ReportPrinter::Outcome::Printed);
    QVERIFY(pdfText(slips(t)[0]).contains(QStringLiteral("星河/0000001/0000012")));
}

void TestReports::pagesOnA4()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QList<Params> lines;
    for (int i = 0; i < 60; ++i)
        lines << Params{{"SW_No", QStringLiteral("1%1").arg(i, 6, 10, QLatin1Char('0'))},
                        {"SWM_No", "0000001"},
                        {"SW_FoodName", QStringLiteral("酒%1").arg(i, 2, 10, QLatin1Char('0'))},
                        {"SW_Quantity", 1},
                        {"SW_StoreDate", "2026-12-13"},
                        {"SW_EndDate", "2026-12-01"},
                        {"SW_StorePrintSetNo", "01"}};
    QVERIFY(t.db.insert(QStringLiteral("StoredWine"), lines));
    ReportEngine report;
    const StoredDesign design = ReadReportDesign(t.sys, QStringLiteral("10001"));
    QVERIFY(design.exists);
    QString error;
    QVERIFY2(LoadReportDesign(report, design, &error), qPrintable(error));
    ReportVariables vars;
    vars.set(QStringLiteral("rmSysDate"), QStringLiteral("2026-12-13"));
    vars.set(QStringLiteral("rmReportName"), design.name);
    QVERIFY2(report.prepare(&t.sys.acZuVor(), vars, &error), qPrintable(error));
    QCOMPARE(report.pageCount(), 2);
    const QString path = t.db.dir() + QStringLiteral("/a4.pdf");
    QVERIFY(report.renderPdf(path, &error));
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("当日存酒汇总")));
    QVERIFY(text.contains(QStringLiteral("第2页 共2页")));
    QVERIFY(text.contains(QStringLiteral("酒59")));
    QVERIFY(text.contains(QStringLiteral("63"))); // 62 lines in all, 63 whole bottles
}

void TestReports::printReportScreen()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // Linked but without a design; and a design of another module.
    QVERIFY(t.db.insert(
        QStringLiteral("Sys_ReportDesign"),
        {{{"RD_No", "10009"}, {"RD_Name", "空报表"}, {"RD_DesignData", QVariant(QMetaType::fromType<QByteArray>())}},
         {{"RD_No", "20001"}, {"RD_Name", "收银日报"}, {"RD_DesignData", PackDesign("<report/>")}}}));
    QVERIFY(t.db.insert(QStringLiteral("Sys_ModuleReports"),
                        {{{"SM_No", "17"}, {"RD_No", "10009"}}, {{"SM_No", "05"}, {"RD_No", "20001"}}}));
    t.sys.operatorName = QStringLiteral("管理员");
    TestModalRunner runner;
    TfrmNPrintReport screen(t.sys, runner, QStringLiteral("17"));
    auto *grid = screen.findChild<QAbstractItemView *>(QStringLiteral("grdReports"));
    QStringList names;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        names << grid->model()->index(r, 0).data().toString();
    QCOMPARE(names, (QStringList{"当日存酒汇总", "到期未取存酒", "空报表"}));

    grid->setCurrentIndex(grid->model()->index(2, 0));
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnPreview")), Qt::LeftButton);
    QVERIFY(slips(t).isEmpty());
    QVERIFY(runner.opened().isEmpty());

    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    QCOMPARE(slips(t).size(), 1);
    const QString text = pdfText(slips(t)[0]);
    QVERIFY2(text.contains(QStringLiteral("到期未取存酒")) && text.contains(QStringLiteral("2026-12-13"))
                 && text.contains(QStringLiteral("管理员")) && text.contains(QStringLiteral("0000013")) == false,
             qPrintable(text));
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnPreview")), Qt::LeftButton);
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("QPrintPreviewDialog")});
    QVERIFY(t.prompter.shown().isEmpty());
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
