/*
 * Shows a report in Qt's print preview and adds two buttons that save it as PDF or as a
 * spreadsheet. The report is rendered anew whenever the preview asks for its pages, while the
 * buttons write from the report itself and not from the preview. Both ask for the file through
 * AskSaveFileName, nested in the same runner, and show a failure through the prompter.
 */
#include "ui/ReportPreview.h"

#include "base/Prompter.h"
#include "reports/ReportEngine.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QFileDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace sw {

QString AskSaveFileName(ModalRunner &runner, QWidget *parent, const QString &caption, const QString &name,
                        const QString &filter, const QString &suffix)
{
    QFileDialog dialog(parent, caption, name, filter);
    dialog.setObjectName(QStringLiteral("dlgSaveFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    // Keeps it a Qt widget dialog, which a runner can drive from code.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (runner.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().first();
    // Qt adds the default suffix only to a name without one. With pdf, "slip.old" becomes
    // "slip.old.pdf" here, while "slip.PDF" stays.
    if (!path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + suffix;
    return path;
}

void PreviewReport(const ReportEngine &report, ModalRunner &runner, Prompter &prompter, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report.pageLayout());
    // Comes after setPageLayout, which replaces the whole layout, its page mode included.
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPreview"));
    dialog.setWindowTitle(report.design().name);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report](QPrinter *target) {
        QString ignored;
        report.render(*target, &ignored);
    });
    // The dialog offers no call for its toolbar, hence the search among its children; if none is
    // found, the preview opens without the save buttons.
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("存为PDF"));
        pdf->setObjectName(QStringLiteral("actSavePdf"));
        // Capturing locals by reference works because the action goes with the dialog, inside this
        // call.
        QObject::connect(pdf, &QAction::triggered, &dialog, [&] {
            const QString path = AskSaveFileName(runner, &dialog, QStringLiteral("保存为PDF文件"), report.design().name,
                                                 QStringLiteral("PDF文件(*.pdf)"), QStringLiteral("pdf"));
            QString error;
            // An empty path means the operator cancelled: nothing is saved and nothing is said.
            if (!path.isEmpty() && !report.renderPdf(path, &error))
                ShowMsg(prompter, error);
        });
        QAction *xls = bar->addAction(QStringLiteral("存为Excel"));
        xls->setObjectName(QStringLiteral("actSaveSpreadsheet"));
        QObject::connect(xls, &QAction::triggered, &dialog, [&] {
            const QString path
                = AskSaveFileName(runner, &dialog, QStringLiteral("保存为Excel文件"), report.design().name,
                                  QStringLiteral("Excel文件(*.xls)"), QStringLiteral("xls"));
            QString error;
            if (!path.isEmpty() && !report.saveWorkbook(path, &error))
                ShowMsg(prompter, error);
        });
    }
    dialog.resize(900, 700);
    runner.run(dialog);
}

} // namespace sw
