/*
 * Shows the recorded changes of one stored line in a read-only table, one row per change with its
 * state before and after. The constructor does all the work: it reads the rows once through the
 * LineHistoryReader, turns the stored JSON into captioned text and fills the table. The reader is
 * not kept, so an open dialog does not follow later changes.
 */
#include "deposit/LineHistoryfrm.h"

#include "app/Sysset.h"
#include "storedwine/LineHistory.h"
#include "ui/Failures.h"

#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sw {

namespace {

// In the order a bar reads a line.
const QList<QPair<QString, QString>> kCaptions = {{QStringLiteral("SWM_No"), QStringLiteral("登记卡")},
                                                  {QStringLiteral("FD_No"), QStringLiteral("酒水编号")},
                                                  {QStringLiteral("SW_FoodName"), QStringLiteral("酒水")},
                                                  {QStringLiteral("SW_OpenedFlag"), QStringLiteral("开封")},
                                                  {QStringLiteral("SW_Quantity"), QStringLiteral("数量")},
                                                  {QStringLiteral("SW_SpareQuantity"), QStringLiteral("余量")},
                                                  {QStringLiteral("SW_EndDate"), QStringLiteral("到期")},
                                                  {QStringLiteral("SW_Resumed"), QStringLiteral("已取")},
                                                  {QStringLiteral("SW_ResumeQuantity"), QStringLiteral("取走")},
                                                  {QStringLiteral("SW_ResumeContinueQuantity"), QStringLiteral("续存")},
                                                  {QStringLiteral("SW_ResumeExchangeQuantity"), QStringLiteral("兑换")},
                                                  {QStringLiteral("SW_CanceledFlag"), QStringLiteral("取消")},
                                                  {QStringLiteral("SW_TurnedStore"), QStringLiteral("没收")}};

// "数量:3 到期:2027-03-13" from the stored JSON.
QString readable(const QString &json)
{
    // Text that is not a JSON object gives an empty object and so an empty cell, not an error.
    // Columns without an entry in kCaptions are dropped, and values must be JSON strings, since
    // toString() gives an empty text for a number.
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    QStringList parts;
    for (const auto &[column, caption] : kCaptions)
        if (o.contains(column))
            parts << caption + QLatin1Char(':') + o.value(column).toString();
    return parts.join(QLatin1Char(' '));
}

} // namespace

TfrmLineHistory::TfrmLineHistory(LineHistoryReader &history, qint64 lineId, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmLineHistory"));
    setWindowTitle(QStringLiteral("存酒履历 - ") + title);
    resize(820, 360);
    Failure failure;
    // A failed read does not stop the dialog from being built; the failure is kept for the label
    // at the bottom.
    const QList<LineHistory::Row> rows = history.ofLine(lineId, &failure);
    // The 6 columns have to agree with the header labels and with the cells list below, which are
    // matched by position alone.
    grdHistory = new QTableWidget(int(rows.size()), 6, this);
    grdHistory->setObjectName(QStringLiteral("grdHistory"));
    grdHistory->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("操作"), QStringLiteral("操作员"),
                                           QStringLiteral("电脑"), QStringLiteral("变更前"), QStringLiteral("变更后")});
    grdHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdHistory->verticalHeader()->hide();
    grdHistory->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < rows.size(); ++i) {
        const LineHistory::Row &r = rows[i];
        // Nineteen characters are the length of "2027-03-13 18:05:00", so a longer time text loses
        // whatever follows the seconds.
        const QStringList cells
            = {r.time.left(19), r.kind, r.operatorName, r.pc, readable(r.before), readable(r.after)};
        for (int c = 0; c < cells.size(); ++c)
            grdHistory->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Widths are fitted once the cells are filled, because they depend on the contents; the last
    // column then takes the space that is left.
    grdHistory->resizeColumnsToContents();
    lblChain = new QLabel(this);
    lblChain->setObjectName(QStringLiteral("lblChain"));
    // A failure replaces the count, so that an empty table after a failed read is not taken for a
    // line without history.
    lblChain->setText(
        failure.failed()
            ? failure.text()
            : QStringLiteral("共%1条记录。整条履历链可用 storewinectl history verify 核对。").arg(rows.size()));
    auto *close = new QPushButton(QStringLiteral("返回(&X)"), this);
    close->setObjectName(QStringLiteral("btnReturn"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdHistory, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblChain, 1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

} // namespace sw
