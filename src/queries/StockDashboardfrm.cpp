/*
 * Draws the stock panel: a table of expiring lines, two bar charts, a line chart of the days and a
 * status line. A reload reads the figures into a local and only on success replaces the kept ones
 * and redraws, so a failure changes the status line alone. A redraw empties the charts and builds
 * series and axes anew, while the views stay. The layout runs apart from that: a resize picks one
 * of two arrangements, then fits the date ticks to the width, and a redraw fits them again because
 * its date axis is new.
 */
#include "queries/StockDashboardfrm.h"

#include "app/Sysset.h"
#include "ui/Failures.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>

namespace sw {

namespace {

// The legend starts hidden because a bar chart here holds a single set; the constructor shows it
// again for the days, whose two lines must be told apart. The minimum height is a start value that
// arrange overwrites.
QChartView *chartView(const char *name, const QString &title, QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->chart()->setTitle(title);
    view->chart()->legend()->setVisible(false);
    view->setMinimumHeight(220);
    return view;
}

// A refresh builds each chart afresh: nothing of the last figures stays.
// The chart deletes the series it drops but hands the axes back, so they
// are deleted here (the desk runs all night).
QChart *emptied(QChartView *view)
{
    QChart *chart = view->chart();
    // The series go first, so nothing is attached to the axes when they are deleted. axes()
    // returns a list of its own, so removing axes does not disturb the loop.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    return chart;
}

// One bar per name, most first.
void barChart(QChartView *view, const QList<QPair<QString, int>> &values, bool horizontal)
{
    QChart *chart = emptied(view);
    auto *set = new QBarSet(QStringLiteral("瓶"));
    QStringList names;
    int top = 0;
    // Most first: from the left, or from the top (a horizontal chart draws
    // its first category at the bottom).
    QList<QPair<QString, int>> ordered = values;
    // Values A 9, B 4, C 1 become C, B, A here, which puts A on top.
    if (horizontal)
        std::reverse(ordered.begin(), ordered.end());
    // A bar and its name are matched by position alone, and a category axis takes each name once:
    // a name given twice would shift the labels after it.
    for (const auto &[name, count] : ordered) {
        *set << count;
        names << name;
        top = qMax(top, count);
    }
    // The casts give both branches one type; neither series class converts to the other.
    QAbstractBarSeries *series = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->append(set);
    series->setLabelsVisible(true);
    // The series and both axes must be on the chart before attachAxis can join them.
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(names);
    auto *counts = new QValueAxis;
    // The extra 15% leaves room for the label beyond the longest bar: a top of 40 gives 46. With
    // no values the range is 0 to 1.15 instead of an empty one.
    counts->setRange(0, qMax(1, top) * 1.15);
    counts->applyNiceNumbers(); // whole-number ticks, none shown twice
    counts->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(counts, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(counts);
}

} // namespace

TfrmStockDashboard::TfrmStockDashboard(TSysset &sys, StockDashboard &dashboard, QWidget *parent)
    : QWidget(parent)
    , m_sys(sys)
    , m_dashboard(&dashboard)
{
    setObjectName(QStringLiteral("TfrmStockDashboard"));
    grdExpiring = new QTableWidget(0, 5, this);
    grdExpiring->setObjectName(QStringLiteral("grdExpiring"));
    grdExpiring->setHorizontalHeaderLabels({QStringLiteral("到期"), QStringLiteral("酒卡号"), QStringLiteral("客人"),
                                            QStringLiteral("酒水"), QStringLiteral("存量")});
    grdExpiring->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdExpiring->verticalHeader()->hide();
    grdExpiring->horizontalHeader()->setStretchLastSection(true);
    chtBars = chartView("chtBars", QStringLiteral("各吧台存酒(瓶)"), this);
    chtDrinks = chartView("chtDrinks", QStringLiteral("存酒最多的酒水(瓶)"), this);
    chtDays = chartView("chtDays", QStringLiteral("近30天存酒与取酒(行)"), this);
    chtDays->chart()->legend()->setVisible(true);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    btnRefresh = new QPushButton(QStringLiteral("&R.刷新"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmStockDashboard::refreshAsked);
    lblExpiring = new QLabel(QStringLiteral("7天内到期的存酒"), this);
    lblExpiring->setObjectName(QStringLiteral("lblExpiring"));
    auto *grid = new QGridLayout(this);
    // Equal columns: fitDayTicks counts on the days' chart having half the width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Has to come last, when the widgets and the grid exist. m_narrow is still -1, so the call is
    // not skipped; it also makes the bottom row.
    arrange(false);
}

void TfrmStockDashboard::arrange(bool narrow)
{
    // -1 equals neither 0 nor 1, so the first call goes through; later a resize that stays on the
    // same side of the limit stops here.
    if (m_narrow == int(narrow))
        return;
    m_narrow = int(narrow);
    auto *grid = static_cast<QGridLayout *>(layout());
    if (m_bottom) {
        // removeItem takes the row out without deleting it, so the same row, with its label and
        // button, is added again below.
        grid->removeItem(m_bottom);
    } else {
        m_bottom = new QHBoxLayout;
        m_bottom->addWidget(lblStatus, 1);
        m_bottom->addWidget(btnRefresh);
    }
    for (QWidget *w :
         {static_cast<QWidget *>(lblExpiring), static_cast<QWidget *>(grdExpiring), static_cast<QWidget *>(chtDays),
          static_cast<QWidget *>(chtBars), static_cast<QWidget *>(chtDrinks)})
        grid->removeWidget(w);
    // A stretch belongs to the row, not to what stands in it. Without this reset, row 3, stretched
    // for charts when narrow, would stretch the status line when wide.
    for (int r = 0; r < 5; ++r)
        grid->setRowStretch(r, 0);
    if (narrow) {
        grid->addWidget(lblExpiring, 0, 0, 1, 2);
        grid->addWidget(grdExpiring, 1, 0, 1, 2);
        grid->addWidget(chtDays, 2, 0, 1, 2);
        grid->addWidget(chtBars, 3, 0);
        grid->addWidget(chtDrinks, 3, 1);
        grid->addLayout(m_bottom, 4, 0, 1, 2);
        grid->setRowStretch(1, 1);
        grid->setRowStretch(2, 2);
        grid->setRowStretch(3, 2);
    } else {
        grid->addWidget(lblExpiring, 0, 0);
        grid->addWidget(grdExpiring, 1, 0);
        grid->addWidget(chtDays, 1, 1);
        grid->addWidget(chtBars, 2, 0);
        grid->addWidget(chtDrinks, 2, 1);
        grid->addLayout(m_bottom, 3, 0, 1, 2);
        for (int r : {1, 2})
            grid->setRowStretch(r, 1);
    }
    // Narrow, the charts give up their wide margins rather than their labels.
    for (QChartView *view : {chtDays, chtBars, chtDrinks}) {
        view->setMinimumHeight(narrow ? 180 : 220);
        view->chart()->setMargins(narrow ? QMargins(2, 2, 2, 2) : QMargins(20, 20, 20, 20));
        view->chart()->layout()->setContentsMargins(narrow ? 0 : 9, narrow ? 0 : 9, narrow ? 0 : 9, narrow ? 0 : 9);
    }
    // Stacked above two rows of charts with minimum heights of their own, the list needs a floor
    // too; 0 lifts it again when wide.
    grdExpiring->setMinimumHeight(narrow ? 80 : 0);
}

void TfrmStockDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Below this the list's columns, a date, a number, a name, a drink and
    // an amount, no longer fit whole beside a chart as wide.
    arrange(width() < 760);
    // Also when the arrangement stayed the same, since the room for the labels changed.
    fitDayTicks();
}

void TfrmStockDashboard::fitDayTicks()
{
    // Before the first figures the chart has no axes, so an early resize ends at the null check.
    const QList<QAbstractAxis *> axes = chtDays->chart()->axes(Qt::Horizontal);
    auto *x = axes.isEmpty() ? nullptr : qobject_cast<QDateTimeAxis *>(axes.first());
    if (!x)
        return;
    // A sample in the axis's MM-dd format, plus a gap between neighbours.
    const int label = QFontMetrics(x->labelsFont()).horizontalAdvance(QStringLiteral("12-31")) + 16;
    // The chart is laid out after the panel: its share of the panel, less
    // what the count axis and the margins take.
    const int room = (m_narrow == 1 ? width() : width() / 2) - 100;
    // The 30 days split evenly, so each tick stays on a midnight.
    for (int ticks : {6, 4, 3, 2})
        if (ticks * label <= room || ticks == 2) {
            // With a label of 50 and a two-column panel 760 wide, the room is 280: six ticks need
            // 300, four need 200, so four are set, ten days apart. Two are taken however small the
            // room.
            x->setTickCount(ticks);
            return;
        }
}

bool TfrmStockDashboard::reload(const QDate &businessDate)
{
    DashboardFigures f;
    Failure failure;
    if (!m_dashboard->load(businessDate, &f, &failure)) {
        showFailure(failure);
        return false;
    }
    m_figures = f;
    m_date = businessDate;
    showFigures(f);
    lblStatus->setText(
        QStringLiteral("营业日期 %1 · 更新于 %2")
            .arg(businessDate.toString(Qt::ISODate), m_sys.clock().now().toString(QStringLiteral("HH:mm:ss"))));
    return true;
}

void TfrmStockDashboard::showFailure(const Failure &failure)
{
    // One line: the status bar of a window left open beside the queues.
    lblStatus->setText(failure.text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void TfrmStockDashboard::showFigures(const DashboardFigures &f)
{
    // Shrinking the count deletes the surplus items, and setItem deletes the one it replaces, so
    // refreshes pile nothing up.
    grdExpiring->setRowCount(int(f.expiring.size()));
    for (int i = 0; i < f.expiring.size(); ++i) {
        const DashboardFigures::Expiring &e = f.expiring[i];
        // The number the bar calls 酒卡号: the bottle's in register mode, the card's otherwise.
        const QString no = m_sys.params.storeWineMode == 0 ? e.wineNo : e.cardNo;
        // In the order of the constructor's headers. An opened bottle with 0.4 left shows 开封 0.4,
        // a whole line of 2 shows 2.
        const QStringList cells = {e.end.toString(Qt::ISODate), no, e.guest, e.drink,
                                   e.opened ? QStringLiteral("开封 %1").arg(e.amount) : QString::number(e.amount)};
        for (int c = 0; c < cells.size(); ++c)
            grdExpiring->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    grdExpiring->resizeColumnsToContents();
    lblExpiring->setText(
        f.expiringTotal > f.expiring.size()
            ? QStringLiteral("7天内到期的存酒: %1行(列出最早到期的%2行)").arg(f.expiringTotal).arg(f.expiring.size())
            : QStringLiteral("7天内到期的存酒: %1行").arg(f.expiringTotal));
    barChart(chtBars, f.bottlesPerBar, false);
    barChart(chtDrinks, f.bottlesPerDrink, true);

    QChart *chart = emptied(chtDays);
    auto *in = new QLineSeries;
    in->setName(QStringLiteral("存酒"));
    auto *out = new QLineSeries;
    out->setName(QStringLiteral("取酒"));
    int top = 0;
    // value(i) gives 0 past a list's end, so a count list shorter than the days draws zeros.
    for (int i = 0; i < f.days.size(); ++i) {
        // The date axis measures in milliseconds since the epoch, and the range below also starts
        // and ends at midnights.
        const qreal at = qreal(f.days[i].startOfDay().toMSecsSinceEpoch());
        in->append(at, f.deposits.value(i));
        out->append(at, f.retrievals.value(i));
        top = qMax(top, qMax(f.deposits.value(i), f.retrievals.value(i)));
    }
    chart->addSeries(in);
    chart->addSeries(out);
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MM-dd"));
    // Six ticks six days apart, each on a midnight, the last on today.
    x->setTickCount(6);
    // The range starts a day early so that 30 days lie between its ends: for 2 to 31 March it runs
    // from 1 March, with ticks on 1, 7, 13, 19, 25 and 31.
    if (!f.days.isEmpty())
        x->setRange(f.days.first().addDays(-1).startOfDay(), f.days.last().startOfDay());
    auto *y = new QValueAxis;
    y->setRange(0, qMax(1, top) * 1.15);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QLineSeries *s : {in, out}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // Only now: it finds the axis through the chart, so x must have been added.
    fitDayTicks();
}

} // namespace sw
