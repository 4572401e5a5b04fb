/*
 * Turns a grid into one HTML table and lets Qt's rich text engine lay it out and print it.
 * PrintGrid copies the view's contents with SheetOf, html() writes them as a page and
 * QTextDocument paints that on the printer. PreviewGrid goes the same way: its dialog calls
 * PrintGrid whenever it needs its pages, so the grid is read again each time and must stay alive
 * until the runner returns.
 */
#include "ui/GridPrint.h"

#include "ui/GridSheet.h"
#include "ui/ModalRunner.h"

#include <QAbstractItemView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace sw {

namespace {

// Indexes every per-column list by the captions' count, so groups, footers, numeric flags and each
// row need as many entries as there are captions.
QString html(const GridSheet &sheet, const QString &heading)
{
    // The text is escaped, the attributes are not, so pass only fixed markup there. All three
    // strings go in with one arg call, which keeps a "%1" inside a cell's text as it stands.
    auto cell = [](const char *tag, const QString &text, const QString &attributes = {}) {
        return QStringLiteral("<%1%2>%3</%1>").arg(QLatin1String(tag), attributes, text.toHtmlEscaped());
    };
    QString out = QStringLiteral("<html><body><p align=\"center\" style=\"font-size:14pt;font-weight:bold\">%1</p>"
                                 "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" "
                                 "style=\"border-collapse:collapse\"><thead>")
                      .arg(heading.toHtmlEscaped());
    const int n = int(sheet.captions.size());
    if (sheet.hasGroups()) {
        // A column without a group spans both title rows.
        out += QStringLiteral("<tr>");
        for (int i = 0; i < n;) {
            if (sheet.groups[i].isEmpty()) {
                out += cell("th", sheet.captions[i], QStringLiteral(" rowspan=\"2\""));
                ++i;
                continue;
            }
            // Only neighbours with equal titles merge: groups A, A, empty, A give a colspan of 2,
            // a rowspan cell and a colspan of 1.
            int span = 1;
            while (i + span < n && sheet.groups[i + span] == sheet.groups[i])
                ++span;
            out += cell("th", sheet.groups[i], QStringLiteral(" colspan=\"%1\"").arg(span));
            i += span;
        }
        out += QStringLiteral("</tr><tr>");
        // Ungrouped columns already reach down into this row; a second cell for them would push
        // the later captions to the right.
        for (int i = 0; i < n; ++i)
            if (!sheet.groups[i].isEmpty())
                out += cell("th", sheet.captions[i]);
        out += QStringLiteral("</tr>");
    } else {
        out += QStringLiteral("<tr>");
        for (const QString &caption : sheet.captions)
            out += cell("th", caption);
        out += QStringLiteral("</tr>");
    }
    // Rows inside thead are the ones QTextDocument repeats at the top of each page.
    out += QStringLiteral("</thead>");
    for (const QStringList &row : sheet.texts) {
        out += QStringLiteral("<tr>");
        for (int i = 0; i < n; ++i)
            out += cell("td", row[i], sheet.numeric[i] ? QStringLiteral(" align=\"right\"") : QString());
        out += QStringLiteral("</tr>");
    }
    if (sheet.hasFooter()) {
        out += QStringLiteral("<tr>");
        for (int i = 0; i < n; ++i)
            out += cell("td", sheet.footers[i], QStringLiteral(" align=\"right\" style=\"font-weight:bold\""));
        out += QStringLiteral("</tr>");
    }
    return out + QStringLiteral("</table></body></html>");
}

} // namespace

void PrintGrid(const QAbstractItemView &grid, const QString &heading, QPrinter *printer)
{
    const GridSheet sheet = SheetOf(grid);
    QTextDocument document;
    QFont font = document.defaultFont();
    // Ten visible columns still print at 9 points, eleven drop to 7.5.
    font.setPointSizeF(sheet.captions.size() > 10 ? 7.5 : 9);
    document.setDefaultFont(font);
    document.setHtml(html(sheet, heading));
    // Without a page size of its own the document is laid out on the
    // printer's page, so the table fills the page's width.
    document.print(printer);
}

void PreviewGrid(const QAbstractItemView &grid, const QString &heading, ModalRunner &runner, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Counts the model's columns, hidden ones included: eight stay upright, nine turn the page.
    const bool wide = grid.model() && grid.model()->columnCount() > 8;
    printer.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgGridPreview"));
    dialog.setWindowTitle(heading);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&grid, &heading](QPrinter *target) { PrintGrid(grid, heading, target); });
    dialog.resize(900, 700);
    runner.run(dialog);
}

} // namespace sw
