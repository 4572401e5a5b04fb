#include "ui/ReportPreview.h"

#include "reports/ReportEngine.h"
#include "reports/XlsWriter.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace sw {
namespace {

void saveSpreadsheet(const ReportEngine &report, QWidget *parent)
{
    const ReportBand *detail = report.design().band(ReportBand::Detail);
    if (!detail || detail->query.isEmpty())
        return;
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存为Excel文件"), report.design().name,
                                                      QStringLiteral("Excel文件(*.Xls)"));
    if (path.isEmpty())
        return;
    const QList<QVariantMap> &rows = report.rows(detail->query);
    XlsWriter xls(report.design().name);
    QStringList fields = rows.isEmpty() ? QStringList() : rows.first().keys();
    xls.setHeader(fields);
    for (const QVariantMap &row : rows) {
        QList<QVariant> cells;
        for (const QString &f : fields)
            cells << row.value(f);
        xls.addRow(cells);
    }
    QString error;
    if (!xls.save(path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".xls"),
                  &error))
        QMessageBox::information(parent, QStringLiteral("系统提示"), error);
}

} // namespace

void PreviewReport(const ReportEngine &report, ModalRunner &runner, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report.pageLayout());
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.design().name);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report](QPrinter *target) {
        QString ignored;
        report.render(*target, &ignored);
    });
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("存为PDF"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&report, &dialog] {
            const QString path = QFileDialog::getSaveFileName(&dialog, QStringLiteral("保存为PDF文件"),
                                                              report.design().name, QStringLiteral("PDF文件(*.pdf)"));
            QString error;
            if (!path.isEmpty() && !report.renderPdf(path, &error))
                QMessageBox::information(&dialog, QStringLiteral("系统提示"), error);
        });
        QAction *xls = bar->addAction(QStringLiteral("存为Excel"));
        xls->setObjectName(QStringLiteral("actSaveSpreadsheet"));
        QObject::connect(xls, &QAction::triggered, &dialog, [&report, &dialog] { saveSpreadsheet(report, &dialog); });
    }
    dialog.resize(900, 700);
    runner.run(dialog);
}

} // namespace sw
