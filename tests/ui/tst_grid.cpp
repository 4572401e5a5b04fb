#include "db/RecordModel.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/GridHeader.h"
#include "ui/GridPrint.h"

#include "support/HostTools.h"
#include "support/PdfText.h"
#include "support/XlsReadBack.h"

#include <QHeaderView>
#include <QPrinter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// An item column, two whole-bottle figures and one opened-bottle figure.
RecordModel *figures(QObject *parent)
{
    // The number is the decimals shown: 0 gives whole figures, 2 gives 1.50, and -1 gives as many
    // as the value needs, so 3 and 7.5 both appear. The last flag asks for a footer sum; the name
    // column leaves it out and its footer is empty.
    return new RecordModel({{QStringLiteral("name"), QStringLiteral("存酒名")},
                            {QStringLiteral("begin"), QStringLiteral("期初数"), QStringLiteral("整瓶"), 0, true},
                            {QStringLiteral("taken"), QStringLiteral("本期取"), QStringLiteral("整瓶"), -1, true},
                            {QStringLiteral("rest"), QStringLiteral("期末数"), QStringLiteral("开封"), 2, true}},
                           parent);
}

// Row i holds i, half of i and a quarter of i, so the sums follow from 1+…+count. Names are padded
// to three digits, as in 酒007.
QList<QVariantMap> rowsOf(int count)
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantMap{{"name", QStringLiteral("酒%1").arg(i, 3, 10, QLatin1Char('0'))},
                            {"begin", i},
                            {"taken", 0.5 * i},
                            {"rest", i * 0.25}};
    return rows;
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void footer_data();
    void footer();
    void lastRowClearsTheFooter();
    void twoLevelTitles();
    void frozenColumnsStay();
    void columnsTakeTheirValuesWidth();
    void exportWritesWhatIsShown();
    void exportReadsEveryPage();
    void print();
};

void TestGrid::footer_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("footers");
    QTest::addColumn<QString>("shownRest");
    QTest::newRow("none") << 0 << QStringList{"", "0", "0", "0.00"} << QString();
    // 1+2+3 is 6, half of that is 3, and a quarter is 1.50 with its two decimals. The first row's
    // last cell is 0.25.
    QTest::newRow("three") << 3 << QStringList{"", "6", "3", "1.50"} << "0.25";
    QTest::newRow("formats round") << 5 << QStringList{"", "15", "7.5", "3.75"} << "0.25";
}

// The sums follow the column's format; a column without a sum shows none.
void TestGrid::footer()
{
    QFETCH(int, rows);
    QFETCH(QStringList, footers);
    QFETCH(QString, shownRest);
    DataGrid grid;
    auto *m = figures(&grid);
    grid.setModel(m);
    m->setRows(rowsOf(rows));
    QVERIFY(grid.hasFooter());
    QStringList shown;
    for (int c = 0; c < m->columnCount(); ++c)
        shown << grid.footerText(c);
    QCOMPARE(shown, footers);
    // Without rows there is no first cell to read.
    if (rows > 0)
        QCOMPARE(m->index(0, 3).data().toString(), shownRest);
}

// With the footer under the rows, scrolling to the end still shows the
// last row whole, above the footer.
void TestGrid::lastRowClearsTheFooter()
{
    DataGrid grid;
    auto *m = figures(&grid);
    grid.setModel(m);
    // Forty rows are far more than 300 pixels can hold, so there is something to scroll.
    m->setRows(rowsOf(40));
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(grid.footer()->isVisible());
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QRect last = grid.visualRect(m->index(39, 0));
    QVERIFY(last.isValid());
    // visualRect answers in viewport coordinates; the row's bottom is mapped to the grid before it
    // is compared with the footer's top.
    const QPoint bottom = grid.viewport()->mapTo(&grid, QPoint(0, last.bottom()));
    QVERIFY2(bottom.y() < grid.footer()->geometry().top(),
             qPrintable(QStringLiteral("%1 >= %2").arg(bottom.y()).arg(grid.footer()->geometry().top())));
    // A model without sums has no footer.
    RecordModel plain({{QStringLiteral("name"), QStringLiteral("存酒名")}});
    grid.setModel(&plain);
    QVERIFY(!grid.footer()->isVisible());
}

// A group spans its neighbours only, also when the sort proxy is between.
void TestGrid::twoLevelTitles()
{
    DataGrid grid, flat;
    auto *m = figures(&grid);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(m);
    grid.setModel(&sorted);
    RecordModel plain({{QStringLiteral("name"), QStringLiteral("存酒名")}});
    flat.setModel(&plain);
    QVERIFY(grid.titles()->hasGroups());
    QVERIFY(!flat.titles()->hasGroups());
    // Two title rows need clearly more than one and a half times the height of one.
    QVERIFY(grid.titles()->sizeHint().height() > flat.titles()->sizeHint().height() * 3 / 2);
    // Sections 1 and 2 share 整瓶 and form one span, while 开封 stands alone at 3. Moving 开封 between
    // them must break the pair, since a span may cover only adjacent sections.
    QCOMPARE(grid.titles()->groupSpan(1), std::make_pair(1, 2));
    QCOMPARE(grid.titles()->groupSpan(3), std::make_pair(3, 3));
    grid.titles()->moveSection(3, 2); // the opened column between the whole ones
    QCOMPARE(grid.titles()->groupSpan(1), std::make_pair(1, 1));
}

// The first columns stay while the rest scroll sideways; their titles sort
// as the grid's own do.
void TestGrid::frozenColumnsStay()
{
    DataGrid grid;
    auto *m = figures(&grid);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(m);
    sorted.setSortRole(Qt::EditRole);
    grid.setModel(&sorted);
    grid.setSortingEnabled(true);
    grid.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m->setRows(rowsOf(30));
    for (int c = 0; c < 4; ++c)
        grid.setColumnWidth(c, 200);
    grid.setFrozenColumns(2);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *frozen = grid.frozenView();
    QVERIFY(frozen && frozen->isVisible());
    QCOMPARE(frozen->width(), 400);
    QVERIFY(!frozen->isColumnHidden(1));
    QVERIFY(frozen->isColumnHidden(2));
    // The freeze cuts the whole-bottle group in two: its title is drawn
    // once, by the part that shows more of it, not once in each part.
    auto *frozenTitles = static_cast<GridHeader *>(frozen->horizontalHeader());
    QCOMPARE(frozenTitles->groupSpan(1), std::make_pair(1, 1));
    QCOMPARE(grid.titles()->groupSpan(2), std::make_pair(2, 2));
    QVERIFY(frozenTitles->drawsGroupTitle(1) != grid.titles()->drawsGroupTitle(2));
    grid.setColumnWidth(2, 300);
    QVERIFY(!frozenTitles->drawsGroupTitle(1));
    QVERIFY(grid.titles()->drawsGroupTitle(2));
    QVERIFY(!grid.titles()->drawsGroupTitle(1)); // under the frozen part
    grid.setColumnWidth(2, 200);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QVERIFY(grid.horizontalScrollBar()->value() > 0);
    QCOMPARE(frozen->columnViewportPosition(0), 0); // the name stays where it was
    grid.verticalScrollBar()->setValue(5);
    QCOMPARE(frozen->verticalScrollBar()->value(), 5); // rows stay side by side
    QHeaderView *titles = frozen->horizontalHeader();
    const QPoint title(titles->sectionViewportPosition(1) + 20, titles->height() * 3 / 4);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(sorted.index(0, 1).data(Qt::EditRole).toInt(), 30);
}

// The group row, the captions, the rows in the order shown with numbers as
// numbers, the footer; LibreOffice opens the file.
// Each column is as wide as its values and title; the drink's column takes
// what is left, and a column staff widened keeps its width.
void TestGrid::columnsTakeTheirValuesWidth()
{
    RecordModel model({{QStringLiteral("SW_No"), QStringLiteral("酒号")},
                       {QStringLiteral("FD_Name"), QStringLiteral("酒水")},
                       {QStringLiteral("SW_EndDate"), QStringLiteral("到期日")},
                       {QStringLiteral("SW_Quantity"), QStringLiteral("本次取")}});
    model.setRows({{{"SW_No", "0000123"},
                    {"FD_Name", QStringLiteral("芝华士12年苏格兰威士忌")},
                    {"SW_EndDate", "2027-03-14"},
                    {"SW_Quantity", 3}}});
    DataGrid grid;
    grid.resize(900, 300);
    grid.setModel(&model);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *titles = grid.horizontalHeader();
    int total = 0;
    for (int c = 0; c < 4; ++c) {
        QVERIFY2(titles->sectionSize(c) >= static_cast<QAbstractItemView &>(grid).sizeHintForColumn(c),
                 qPrintable(QString::number(c)));
        QVERIFY(titles->sectionSize(c) >= titles->sectionSizeHint(c));
        total += titles->sectionSize(c);
    }
    QCOMPARE(total, grid.viewport()->width());
    QVERIFY(titles->sectionSize(1) > titles->sectionSize(3) + 200); // the spare width went to the drink
    QVERIFY(titles->sectionSize(3) < 150);

    titles->resizeSection(3, 200);
    grid.resize(1000, 300);
    QCoreApplication::processEvents();
    QCOMPARE(titles->sectionSize(3), 200);
}

void TestGrid::exportWritesWhatIsShown()
{
    DataGrid grid;
    auto *m = figures(&grid);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(m);
    sorted.setSortRole(Qt::EditRole);
    grid.setModel(&sorted);
    m->setRows(rowsOf(3));
    sorted.sort(1, Qt::DescendingOrder);
    grid.setColumnHidden(2, true);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/汇总.xls");
    QString error;
    QVERIFY2(ExportGridToXls(grid, path, &error), qPrintable(error));
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QJsonArray sheet = readBack(path, &error);
    QVERIFY2(sheet.size() == 6, qPrintable(error));
    auto row = [&](int r) {
        QStringList out;
        for (const QJsonValue &cell : sheet[r].toArray())
            out << cell.toArray()[1].toVariant().toString();
        return out;
    };
    QCOMPARE(row(0), (QStringList{"", "整瓶", "开封"}));
    QCOMPARE(row(1), (QStringList{"存酒名", "期初数", "期末数"}));
    QCOMPARE(row(2), (QStringList{"酒003", "3", "0.75"}));
    QCOMPARE(sheet[2].toArray()[1].toArray()[0].toInt(), 2); // a number
    QCOMPARE(row(5), (QStringList{"", "6", "1.5"}));
    const QString csv = libreOfficeCsv(path, &error);
    QVERIFY2(csv.contains(QStringLiteral("酒003,3,0.75")), qPrintable(error + csv));
}

// Rows not yet read when the export starts are read and written too.
void TestGrid::exportReadsEveryPage()
{
    DataGrid grid;
    RecordModel m({{QStringLiteral("name"), QStringLiteral("存酒名")}});
    grid.setModel(&m);
    m.setRows(rowsOf(2));
    int pages = 0;
    m.setMoreRows([&pages](RecordModel &rows) {
        ++pages;
        rows.setRows(rowsOf(rows.rowCount() + 2)); // those held and two more
        return pages < 3;
    });
    QTemporaryDir dir;
    QString error;
    QVERIFY2(ExportGridToXls(grid, dir.path() + QStringLiteral("/全部"), &error), qPrintable(error));
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QJsonArray sheet = readBack(dir.path() + QStringLiteral("/全部.xls"), &error);
    QCOMPARE(pages, 3);
    QVERIFY2(sheet.size() == 1 + 8, qPrintable(error));
    QCOMPARE(sheet[8].toArray()[0].toArray()[1].toString(), QStringLiteral("酒008"));
}

// On paper: heading, both title rows on every page, every row, the footer.
void TestGrid::print()
{
    DataGrid grid;
    auto *m = figures(&grid);
    grid.setModel(m);
    m->setRows(rowsOf(150));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/grid.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        PrintGrid(grid, QStringLiteral("存酒汇总查询"), &printer);
    }
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString text = pdfText(path);
    const int pages = int(text.count(QLatin1Char('\f')));
    QVERIFY2(pages >= 2, qPrintable(text.left(400)));
    QCOMPARE(int(text.count(QStringLiteral("期初数"))), pages);
    QCOMPARE(int(text.count(QStringLiteral("整瓶"))), pages);
    QVERIFY(text.contains(QStringLiteral("存酒汇总查询")));
    QVERIFY(text.contains(QStringLiteral("酒150")));
    QVERIFY(text.contains(QStringLiteral("11325"))); // 1+…+150
    QVERIFY(text.contains(QStringLiteral("2831.25")));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
