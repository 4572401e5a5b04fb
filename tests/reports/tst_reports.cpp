#include "base/Codecs.h"
#include "base/GuestToken.h"
#include "desk/NPrintReportfrm.h"
#include "reports/DefaultDesigns.h"
#include "reports/PdfFolderSink.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPrinter.h"

#include "support/HostTools.h"
#include "support/PdfText.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"
#include "support/XlsReadBack.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QPushButton>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Designs installed, slips printed to a PDF folder, one card with a line.
bool venue(TestSysset &t)
{
    // This has to come before anything is printed: slips() casts the print sink to PdfFolderSink
    // without a check, so a test that skipped venue() could not use it.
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

// Gives the PDF paths written so far, in printing order. The list grows over a test and is not
// reset between print calls, so a size check after a second print covers both. The cast is
// unchecked and relies on venue() having switched t to folder printing.
QStringList slips(TestSysset &t)
{
    return static_cast<PdfFolderSink *>(t.sys.printSink())->written();
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name, which is then called once per row. A failing QVERIFY or QCOMPARE returns
// from the test at once, so the checks are ordered from the broad outcome to the details.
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
        // The engine column must be added before its rows. SW_ENGINE_SYS in the test then declares
        // t for the engine of the current row.
        addEngineColumn();
        addEngineRows();
    }
    void depositSlip();
    void guestLinkOnSlips_data();
    void guestLinkOnSlips();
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
    void unknownFieldsAreErrors_data();
    void unknownFieldsAreErrors();
    void titleComesBeforeThePageHeader();
    void designQueriesOnlyRead_data();
    void designQueriesOnlyRead();
    void shippedDesignsAreReads();
    void workbookTakesTheColumnTitles();
};

void TestReports::formats_data()
{
    // Column names and types must match the QFETCH lines in formats(), and the values of each row
    // must follow in this same order.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << QVariant(0.5) << "0.00"
                                  << "0.50";
    // A # digit is dropped when it would be a trailing zero, so 3.0 gives "3" without a decimal
    // point, while 0.25 keeps both digits.
    QTest::newRow("optional decimals") << QVariant(3.0) << "0.##"
                                       << "3";
    QTest::newRow("optional decimals kept") << QVariant(0.25) << "0.##"
                                            << "0.25";
    QTest::newRow("grouping") << QVariant(1234567.5) << "#,##0.00"
                              << "1,234,567.50";
    QTest::newRow("negative grouping") << QVariant(-1234.0) << "#,##0"
                                       << "-1,234";
    // Text that holds a number is formatted as one: "12" with "0.0" becomes "12.0". This matters
    // for values that arrive from the database as strings.
    QTest::newRow("number as text") << QVariant(QStringLiteral("12")) << "0.0"
                                    << "12.0";
    QTest::newRow("date") << QVariant(QDate(2027, 3, 13)) << "yyyy-MM-dd"
                          << "2027-03-13";
    // A date-time held as text is parsed before formatting, so the T, the seconds and the
    // milliseconds disappear under a format that does not ask for them.
    QTest::newRow("sqlite date-time text") << QVariant(QStringLiteral("2026-12-13T21:05:33.000")) << "yyyy-MM-dd hh:mm"
                                           << "2026-12-13 21:05";
    QTest::newRow("date text, no format") << QVariant(QStringLiteral("2026-12-13")) << ""
                                          << "2026-12-13";
    // Null stays blank even under a numeric format; printing "0.00" would show a missing value as
    // a real zero.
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
    // A query name used inside a text field is checked while loading, so a mistyped name is
    // reported without a database.
    QTest::newRow("field of a missing query")
        << QByteArray("<report>\n<band type=\"title\">\n<text>[x.FD_Name]</text>\n</band>\n</report>")
        << "第3行: 查询\"x\"不存在";
    QTest::newRow("not a number") << QByteArray("<report>\n<band type=\"title\" height=\"tall\"/>\n</report>")
                                  << "第2行: 属性height的值\"tall\"不是数字";
    QTest::newRow("not a design") << QByteArray("<html/>") << "不是报表设计";
    // Only the start of the message is expected, since what follows it for malformed XML is not
    // fixed by this test.
    QTest::newRow("broken xml") << QByteArray("<report><band") << "报表设计T第1行";
}

void TestReports::designErrors()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    ReportEngine engine;
    QString error;
    // The second argument is the design's number, which the messages quote, as in 报表设计T. No
    // database is involved: each of these errors must surface in load().
    QVERIFY(!engine.load(xml, QStringLiteral("T"), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // A failed load must leave the engine without a design, so that a caller cannot go on to print
    // a half-read one.
    QVERIFY(!engine.isLoaded());
}

void TestReports::depositSlip()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // The first number is the card, the second the line on it. Both are printed on the slip, and
    // the barcode checked below carries the line number, not the card number.
    QCOMPARE(PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012")),
             ReportPrinter::Outcome::Printed);
    QCOMPARE(slips(t).size(), 1);
    // What stands above this runs on every machine; the checks below read the PDF with outside
    // programs and are passed over where those are absent.
    SW_SKIP_WITHOUT_HOST_TOOLS();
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
    // Each copy becomes a file of its own, so a count of 3 gives three PDFs, and file number copy
    // - 1 must carry the mark 第1联, 第2联 or 第3联.
    t.sys.params.cardPrintCount = 3;
    QCOMPARE(PrintDepositCardSlip(t.sys, QStringLiteral("0000001")), ReportPrinter::Outcome::Printed);
    QCOMPARE(slips(t).size(), 3);
    for (int copy = 1; copy <= 3; ++copy) {
        SW_SKIP_WITHOUT_HOST_TOOLS();
        const QString text = pdfText(slips(t)[copy - 1]);
        QVERIFY2(text.contains(QStringLiteral("第%1联").arg(copy)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("拉菲传奇")));
        QVERIFY(text.contains(QStringLiteral("0.5")));
    }
    // The variable is still set after printing ends, since report variables belong to the system
    // object and are not cleared with each slip.
    QCOMPARE(t.sys.reportVariables.value(QStringLiteral("rmTimes")), QStringLiteral("3"));
    t.sys.params.cardPrintCount = 0; // no copy at all
    // Asking for no copies counts as success, not as a missing design or a failure. The file count
    // stays at the 3 of the first run because slips() accumulates.
    QCOMPARE(PrintDepositCardSlip(t.sys, QStringLiteral("0000001")), ReportPrinter::Outcome::Printed);
    QCOMPARE(slips(t).size(), 3);
}

// With the venue's guest page set up, both deposit slips carry a QR code of
// the card's signed link; without it they print as before.
void TestReports::guestLinkOnSlips_data()
{
    addEngineColumn();
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("on");
    // Gives four rows for each engine: line slip and card slip, each with the page off and on. The
    // row name spells out the combination, so a failure can be run again on its own.
    for (Engine e : testEngines())
        for (bool card : {false, true})
            for (bool on : {false, true})
                QTest::addRow("%s %s %s", qPrintable(engineName(e)), card ? "card slip" : "line slip",
                              on ? "page on" : "page off")
                    << e << card << on;
}

void TestReports::guestLinkOnSlips()
{
    SW_ENGINE_SYS(t);
    QFETCH(bool, card);
    QFETCH(bool, on);
    QVERIFY(venue(t));
    t.sys.params.cardPrintCount = 1;
    if (on) {
        // The configuration is taken as a copy, changed and handed back with setConf; editing c
        // alone would have no effect on t.
        SysConf c = t.sys.conf();
        c.guestPageUrl = QStringLiteral("http://127.0.0.1:8080/");
        c.guestSecret = "venue-secret";
        t.sys.setConf(c);
        t.sys.acZuVor().open();
    }
    const auto outcome = card ? PrintDepositCardSlip(t.sys, QStringLiteral("0000001"))
                              : PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012"));
    QCOMPARE(outcome, ReportPrinter::Outcome::Printed);
    QCOMPARE(slips(t).size(), 1);
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString codes = pdfBarcodes(slips(t)[0]);
    const QString link = QStringLiteral("QR-Code:http://127.0.0.1:8080/GetWine.aspx?t=")
        + GuestToken(QStringLiteral("0000001"), "venue-secret");
    // Comparing with on tests both directions in one check: the link must be there when the page
    // is set up and must be absent when it is not. The CODE-128 check after it holds in both
    // cases, so the QR code may not displace the ordinary barcode.
    QVERIFY2(codes.contains(link) == on, qPrintable(codes));
    QVERIFY2(codes.contains(QStringLiteral("CODE-128:")), qPrintable(codes));
}

void TestReports::missingDesignPrintsNothing_data()
{
    QTest::addColumn<QString>("sql");
    // Number 00001 is the design used by the line slip. A row that is gone and a row whose design
    // is NULL are different states in the table but must lead to the same outcome.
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
    // A venue without this design is a normal case and not a fault: the outcome is NoDesign, the
    // error text stays empty, no file is written and the operator sees no message. Compare
    // damagedDesignsAreRefused(), where the outcome is Failed and a text is given.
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
    // Flipping one bit with XOR is sure to change the byte whatever it held, so the packed design
    // keeps its length and form and only the checksum comparison can object.
    packed[packed.size() - 1] = char(packed[packed.size() - 1] ^ 0x40);
    QTest::newRow("wrong CRC") << packed << "校验失败";
    // The length is given because the second byte is zero; without it QByteArray would treat the
    // literal as a C string and keep just the first byte, and the row would test a blob that is
    // too short.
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
    // The blob is written straight into the table, bypassing the packing, so the damage reaches
    // the reader unchanged.
    QVERIFY(t.db.db().exec(QStringLiteral("UPDATE Sys_ReportDesign SET RD_DesignData = :d WHERE RD_No = '00001'"),
                           {{"d", blob}}));
    QString error;
    QCOMPARE(PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012"), &error),
             ReportPrinter::Outcome::Failed);
    // The message must hold the reason and also the design number, which tells the venue which
    // design to replace.
    QVERIFY2(error.contains(message) && error.contains(QStringLiteral("00001")), qPrintable(error));
    QVERIFY(slips(t).isEmpty());
}

void TestReports::variablesAreKeptUnlessCleared()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // Replaces the shipped line slip design with one that prints nothing but three variables. The
    // first is set by the test, the other two come from the print call, so the single text
    // 星河/0000001/0000012 shows that printing adds its own variables to those already there.
    QVERIFY(storeDesign(t.db.db(), QStringLiteral("00001"), QStringLiteral("试"),
                        "<report width=\"80\" height=\"0\"><band type=\"title\" height=\"10\">"
                        "<text x=\"0\" y=\"0\" w=\"70\" h=\"5\">[rmUserName]/[rmSWM_No]/[rmSW_No]</text>"
                        "</band></report>",
                        nullptr));
    t.sys.reportVariables.set(QStringLiteral("rmUserName"), QStringLiteral("星河"));
    QCOMPARE(PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012")),
             ReportPrinter::Outcome::Printed);
    SW_SKIP_WITHOUT_HOST_TOOLS();
    QVERIFY(pdfText(slips(t)[0]).contains(QStringLiteral("星河/0000001/0000012")));
}

void TestReports::pagesOnA4()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QList<Params> lines;
    // The arguments pad with zeros: i = 5 gives SW_No 1000005 and the name 酒05, so numbers stay
    // unique and clear of the venue's own two lines. With those two there are 62 lines, and 60 × 1
    // + 3 gives the 63 whole bottles checked at the end; the opened bottle adds none.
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
    // This equals the store date of all 62 lines, so the report for the day takes in each of them.
    // A different date here would change both the page count and the total.
    vars.set(QStringLiteral("rmSysDate"), QStringLiteral("2026-12-13"));
    vars.set(QStringLiteral("rmReportName"), design.name);
    QVERIFY2(report.prepare(&t.sys.acZuVor(), vars, &error), qPrintable(error));
    // The count is known after prepare() and before any rendering, which is what lets a page
    // footer state the total, as in 第2页 共2页.
    QCOMPARE(report.pageCount(), 2);
    const QString path = t.db.dir() + QStringLiteral("/a4.pdf");
    QVERIFY(report.renderPdf(path, &error));
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("当日存酒汇总")));
    QVERIFY(text.contains(QStringLiteral("第2页 共2页")));
    // The name comes from the last line inserted; finding it shows that rows beyond the first page
    // are not lost.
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
    // The links decide what the screen lists. It is opened for module 17, so 10009 joins the
    // shipped reports even though it has no design, while 20001, linked to module 05, must stay
    // out.
    QVERIFY(t.db.insert(QStringLiteral("Sys_ModuleReports"),
                        {{{"SM_No", "17"}, {"RD_No", "10009"}}, {{"SM_No", "05"}, {"RD_No", "20001"}}}));
    t.sys.operatorName = QStringLiteral("管理员");
    TestModalRunner runner;
    TfrmNPrintReport screen(t.sys, runner, QStringLiteral("17"));
    QVERIFY(fitsTheBar(screen));
    auto *grid = screen.findChild<QAbstractItemView *>(QStringLiteral("grdReports"));
    QStringList names;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        names << grid->model()->index(r, 0).data().toString();
    QCOMPARE(names, (QStringList{"当日存酒汇总", "到期未取存酒", "空报表"}));

    // Row 2 is 空报表, the linked entry without a design. Both buttons must do nothing for it: no
    // file and no dialog. The second check also leaves opened() empty for the exact list compared
    // further down.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnPreview")), Qt::LeftButton);
    QVERIFY(slips(t).isEmpty());
    QVERIFY(runner.opened().isEmpty());

    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    QCOMPARE(slips(t).size(), 1);
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString text = pdfText(slips(t)[0]);
    QVERIFY2(text.contains(QStringLiteral("到期未取存酒")) && text.contains(QStringLiteral("2026-12-13"))
                 && text.contains(QStringLiteral("管理员")) && text.contains(QStringLiteral("0000013")) == false,
             qPrintable(text));
    // In the preview: save as PDF and as a workbook, names typed without
    // their suffix.
    const QString base = t.db.dir() + QStringLiteral("/preview");
    // One handler serves all dialogs and is entered again while still running: the preview dialog
    // comes first, and triggering its two save actions opens a file dialog each, which takes the
    // first branch and accepts the base name. Returning Rejected then closes the preview. The
    // three names compared below follow from that nesting.
    runner.setHandler([&](QDialog &d) {
        if (auto *files = qobject_cast<QFileDialog *>(&d)) {
            files->selectFile(base);
            return int(QDialog::Accepted);
        }
        for (const char *name : {"actSavePdf", "actSaveSpreadsheet"})
            d.findChild<QAction *>(QLatin1String(name))->trigger();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnPreview")), Qt::LeftButton);
    QCOMPARE(runner.opened(),
             (QStringList{QStringLiteral("QPrintPreviewDialog"), QStringLiteral("QFileDialog"),
                          QStringLiteral("QFileDialog")}));
    // Both saves were given the same bare name, so the two files differ only by the suffix the
    // program adds.
    QVERIFY(QFile::exists(base + QStringLiteral(".pdf")));
    QString error;
    const QJsonArray sheet = readBack(base + QStringLiteral(".xls"), &error);
    QVERIFY2(!sheet.isEmpty(), qPrintable(error));
    QVERIFY(t.prompter.shown().isEmpty());
}

void TestReports::unknownFieldsAreErrors_data()
{
    QTest::addColumn<QString>("item");
    // The three rows cover the separate ways a design can refer to a column: plain text, a total
    // and an image.
    QTest::newRow("field") << "<text x=\"0\" y=\"0\" w=\"40\" h=\"5\">[wine.SW_Colour]</text>";
    QTest::newRow("sum") << "<text x=\"0\" y=\"0\" w=\"40\" h=\"5\">[sum(wine.SW_Colour):0.00]</text>";
    QTest::newRow("image") << "<image x=\"0\" y=\"0\" w=\"40\" h=\"5\" field=\"wine.SW_Colour\"/>";
}

// A field the query does not return used to print blank (or a total of 0).
void TestReports::unknownFieldsAreErrors()
{
    QFETCH(QString, item);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    const QByteArray xml = QStringLiteral("<report name=\"T\" width=\"80\" height=\"0\">\n"
                                          "<query name=\"wine\">SELECT SW_No, SW_Quantity FROM StoredWine</query>\n"
                                          "<band type=\"summary\" height=\"6\">\n%1\n</band>\n</report>\n")
                               .arg(item)
                               .toUtf8();
    ReportEngine engine;
    QString error;
    // Loading succeeds because the query exists, and its columns are not known until it has run.
    // The missing field can therefore be reported only by prepare().
    QVERIFY2(engine.load(xml, QStringLiteral("09999"), &error), qPrintable(error));
    QVERIFY(!engine.prepare(&t.sys.acZuVor(), {}, &error));
    QCOMPARE(error, QStringLiteral("报表设计09999第4行: 查询\"wine\"没有字段\"SW_Colour\""));
}

void TestReports::designQueriesOnlyRead_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("why");
    // Each entry pairs a query with the reason expected for refusing it. The later ones look
    // harmless at the start: a second statement behind a SELECT, a DELETE inside a WITH, a SELECT
    // that creates a table through INTO, and a DELETE placed between comments, the last of which
    // mentions SELECT.
    const QList<std::pair<const char *, const char *>> queries{
        {"DELETE FROM StoredWine_Tmp", "只能是SELECT或WITH查询"},
        {"UPDATE StoredWine SET SW_Quantity=0", "只能是SELECT或WITH查询"},
        {"INSERT INTO StoredWine_Tmp (SW_No) VALUES ('X')", "只能是SELECT或WITH查询"},
        {"SELECT SW_No FROM StoredWine; DELETE FROM StoredWine_Tmp", "只能有一条语句"},
        {"WITH d AS (DELETE FROM StoredWine_Tmp RETURNING SW_No) SELECT SW_No FROM d", "不能含有DELETE"},
        {"SELECT SW_No INTO Copied FROM StoredWine", "不能含有INTO"},
        {"/* report */ DELETE FROM StoredWine_Tmp -- SELECT", "只能是SELECT或WITH查询"},
    };
    for (Engine e : testEngines())
        for (const auto &[sql, why] : queries)
            QTest::addRow("%s %s", qPrintable(engineName(e)), sql)
                << e << QString::fromUtf8(sql) << QString::fromUtf8(why);
}

// A design handed to the bar cannot change data: its query is refused by
// name and line before anything is sent, whatever the engine.
void TestReports::designQueriesOnlyRead()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, sql);
    QFETCH(QString, why);
    QVERIFY(venue(t));
    // The statements aimed at this table would change its count: a DELETE would leave 0 and the
    // INSERT would make 2, so a count of 1 at the end shows that neither was carried out.
    QVERIFY(t.db.insert(QStringLiteral("StoredWine_Tmp"), {{{"SW_No", "T1"}, {"SWM_No", "0000001"}}}));
    QStringList sent;
    // Installed after the setup, so only statements caused by the report are recorded. An empty
    // list is stronger than unchanged tables: it shows the query was refused before reaching the
    // database, not rolled back afterwards.
    t.sys.acZuVor().setStatementObserver([&](const QString &statement, const Params &) { sent << statement; });
    const QByteArray xml = QStringLiteral("<report name=\"T\" width=\"80\" height=\"0\">\n"
                                          "<query name=\"wine\">%1</query>\n"
                                          "<band type=\"summary\" height=\"6\"></band>\n</report>\n")
                               .arg(sql.toHtmlEscaped())
                               .toUtf8();
    ReportEngine report;
    QString error;
    QVERIFY2(report.load(xml, QStringLiteral("09999"), &error), qPrintable(error));
    QVERIFY(!report.prepare(&t.sys.acZuVor(), {}, &error));
    // The observer refers to sent, which is destroyed before t because locals go in reverse order
    // of declaration, so it is taken out before the test ends.
    t.sys.acZuVor().setStatementObserver({});
    QCOMPARE(error, QStringLiteral("报表设计09999第2行: 查询\"wine\"%1,报表查询只能读取数据").arg(why));
    QVERIFY2(sent.isEmpty(), qPrintable(sent.join(u'|')));
    QCOMPARE(t.db.count(QStringLiteral("StoredWine_Tmp")), 1);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Quantity=3")), 1);
}

// Every design the desk ships passes the read check and runs read-only on
// both engines; a statement that writes behind a SELECT is stopped by the
// engine itself (PostgreSQL: nextval in a read-only transaction).
void TestReports::shippedDesignsAreReads()
{
    for (Engine e : testEngines()) {
        TestSysset t(e);
        QVERIFY2(t.isValid(), qPrintable(t.db.error()));
        QVERIFY(venue(t));
        for (const DefaultDesign &d : defaultDesigns()) {
            ReportEngine engine;
            QString error;
            QVERIFY2(engine.load(d.xml, d.number, &error), qPrintable(error));
            // The variables are left empty, so a shipped design must prepare even when none of its
            // parameters has been given a value.
            QVERIFY2(engine.prepare(&t.sys.acZuVor(), {}, &error), qPrintable(d.number + QStringLiteral(": ") + error));
        }
        if (e != Engine::Postgres)
            continue;
        // The sequence has to exist, otherwise the query would fail for an unknown name and not
        // for trying to write.
        QVERIFY(execOwn(t.db.db(), QStringLiteral("CREATE SEQUENCE design_probe")));
        const QByteArray xml = "<report name=\"T\" width=\"80\" height=\"0\">\n"
                               "<query name=\"n\">SELECT nextval('design_probe') AS N</query>\n"
                               "<band type=\"summary\" height=\"6\"></band>\n</report>\n";
        ReportEngine engine;
        QString error;
        // The text of this query passes the check, as it is a single SELECT without a forbidden
        // word. That nextval changes the sequence is something only the server can notice, so the
        // refusal comes from prepare() with the server's own wording.
        QVERIFY(engine.load(xml, QStringLiteral("09999"), &error));
        QVERIFY(!engine.prepare(&t.sys.acZuVor(), {}, &error));
        QVERIFY2(error.contains(QStringLiteral("read-only")), qPrintable(error));
        QVERIFY(execOwn(t.db.db(), QStringLiteral("SELECT 1"))); // the connection is usable again
    }
}

void TestReports::titleComesBeforeThePageHeader()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // The page header is deliberately listed before the title, so the expected order of title,
    // header and rows cannot come from simply following the design.
    const QByteArray xml("<report name=\"T\" width=\"210\" height=\"297\">\n"
                         "<query name=\"wine\">SELECT SW_No FROM StoredWine ORDER BY SW_No</query>\n"
                         "<band type=\"pageheader\" height=\"8\"><text x=\"0\" y=\"0\" w=\"80\" "
                         "h=\"6\">HEADERLINE</text></band>\n"
                         "<band type=\"title\" height=\"8\"><text x=\"0\" y=\"0\" w=\"80\" "
                         "h=\"6\">TITLELINE</text></band>\n"
                         "<band type=\"detail\" height=\"6\" query=\"wine\"><text x=\"0\" y=\"0\" w=\"80\" "
                         "h=\"5\">[wine.SW_No]</text></band>\n</report>\n");
    ReportEngine engine;
    QString error;
    QVERIFY2(engine.load(xml, QStringLiteral("T"), &error) && engine.prepare(&t.sys.acZuVor(), {}, &error),
             qPrintable(error));
    const QString pdf = t.db.dir() + QStringLiteral("/order.pdf");
    QVERIFY2(engine.renderPdf(pdf, &error), qPrintable(error));
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString text = pdfText(pdf);
    // The test for >= 0 is needed only for the first text: indexOf gives -1 when nothing is found,
    // which would pass as smaller than the header's position. A missing header or row gives -1 on
    // the right-hand side and fails by itself.
    QVERIFY2(text.indexOf(QStringLiteral("TITLELINE")) >= 0
                 && text.indexOf(QStringLiteral("TITLELINE")) < text.indexOf(QStringLiteral("HEADERLINE"))
                 && text.indexOf(QStringLiteral("HEADERLINE")) < text.indexOf(QStringLiteral("0000012")),
             qPrintable(text));
}

// The columns as the page shows them, left to right, under their titles,
// whatever order the design lists them in; the title row also without rows.
void TestReports::workbookTakesTheColumnTitles()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // The x positions 0, 30 and 60 set the true column order, while the header lists its texts as
    // 60, 0, 30 and the detail band as 30, 60, 0. Pairing titles with values by their place in the
    // design would mix them up.
    const QString xml = QStringLiteral(
        "<report name=\"存酒\" width=\"210\" height=\"297\">\n"
        "<query name=\"wine\">SELECT SW_No, SW_FoodName, SW_Quantity FROM StoredWine WHERE SW_No LIKE :rmLike "
        "ORDER BY SW_No</query>\n"
        "<band type=\"pageheader\" height=\"8\">"
        "<text x=\"60\" y=\"0\" w=\"30\" h=\"6\">存量</text>"
        "<text x=\"0\" y=\"0\" w=\"30\" h=\"6\">酒卡号</text>"
        "<text x=\"30\" y=\"0\" w=\"30\" h=\"6\">酒水</text></band>\n"
        "<band type=\"detail\" height=\"6\" query=\"wine\">"
        "<text x=\"30\" y=\"0\" w=\"30\" h=\"5\">[wine.SW_FoodName]</text>"
        "<text x=\"60\" y=\"0\" w=\"30\" h=\"5\">[wine.SW_Quantity:0]</text>"
        "<text x=\"0\" y=\"0\" w=\"30\" h=\"5\">No.[wine.SW_No]</text></band>\n</report>\n");
    // The pattern % matches both stored lines and gives a title row and two data rows; none has no
    // wildcard and matches nothing, leaving the title row alone.
    for (const QString &like : {QStringLiteral("%"), QStringLiteral("none")}) {
        ReportEngine engine;
        ReportVariables vars;
        vars.set(QStringLiteral("rmLike"), like);
        QString error;
        QVERIFY2(engine.load(xml.toUtf8(), QStringLiteral("T"), &error)
                     && engine.prepare(&t.sys.acZuVor(), vars, &error),
                 qPrintable(error));
        const QString path = t.db.dir() + QStringLiteral("/t.xls");
        QVERIFY2(engine.saveWorkbook(path, &error), qPrintable(error));
        SW_SKIP_WITHOUT_HOST_TOOLS();
        const QJsonArray sheet = readBack(path, &error);
        QVERIFY2(!sheet.isEmpty(), qPrintable(error));
        // The sheet is read back as rows of cells, and a cell is an array with its kind at index 0
        // and its value at index 1.
        QCOMPARE(sheet[0].toArray()[0].toArray()[1].toString(), QStringLiteral("酒卡号"));
        QCOMPARE(sheet[0].toArray()[1].toArray()[1].toString(), QStringLiteral("酒水"));
        QCOMPARE(sheet[0].toArray()[2].toArray()[1].toString(), QStringLiteral("存量"));
        if (like == QLatin1String("none")) {
            QCOMPARE(sheet.size(), 1);
            continue;
        }
        QCOMPARE(sheet.size(), 3);
        // Fixed text around a field is kept in the cell, so this column is text, while the
        // quantity, a lone field with a format, stays a number that can be summed.
        QCOMPARE(sheet[1].toArray()[0].toArray()[1].toString(), QStringLiteral("No.0000012"));
        QCOMPARE(sheet[1].toArray()[1].toArray()[1].toString(), QStringLiteral("芝华士12年"));
        QCOMPARE(sheet[1].toArray()[2].toArray()[0].toInt(), 2); // a number, not text
        QCOMPARE(sheet[1].toArray()[2].toArray()[1].toDouble(), 3.0);
    }
}

// Supplies main() with the application object the widget tests need. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
