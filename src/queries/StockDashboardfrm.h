#pragma once
#include "db/Failure.h"
#include "queries/StockDashboard.h"

#include <QWidget>

class QChartView;
class QHBoxLayout;
class QTableWidget;
class QLabel;
class QPushButton;

namespace sw {

class TSysset;

// The stock at a glance: wine expiring within 7 days, bottles per bar and
// per drink, deposits and retrievals over 30 days. It only shows; the
// figures come from StockDashboard, and the main window asks for a reload
// when its change check says the stock moved.
class TfrmStockDashboard : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmStockDashboard(TSysset &sys, StockDashboard &dashboard, QWidget *parent = nullptr);

    // Loads the figures of the business date; false (and the reason shown
    // in the panel) when the database cannot be asked.
    bool reload(const QDate &businessDate);
    const DashboardFigures &figures() const { return m_figures; }
    QDate shownDate() const { return m_date; }
    // The figures stay as they were; the panel says they could not be read.
    void showFailure(const Failure &failure);

    QTableWidget *grdExpiring;
    QChartView *chtBars, *chtDrinks, *chtDays;
    QLabel *lblExpiring;
    QLabel *lblStatus;
    QPushButton *btnRefresh;

signals:
    // 刷新 was pressed: the owner reloads for its business date.
    void refreshAsked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFigures(const DashboardFigures &f);
    // Two columns when there is room; in a dock half the bar's screen wide,
    // the list and the days take the whole width, so neither is cut.
    void arrange(bool narrow);
    // As many date ticks as the chart's width shows whole.
    void fitDayTicks();

    TSysset &m_sys;
    StockDashboard *m_dashboard;
    DashboardFigures m_figures;
    QDate m_date;
    int m_narrow = -1; // -1: not arranged yet
    QHBoxLayout *m_bottom = nullptr;
};

} // namespace sw
