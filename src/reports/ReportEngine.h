#pragma once
#include "base/ReportVariables.h"
#include "reports/ReportDesign.h"

#include <QMap>
#include <QPageLayout>
#include <QVariantMap>

class QPagedPaintDevice;
class QPainter;

namespace sw {

class Db;

// Our report engine: loads a design, runs its queries with the variables,
// lays the bands out on pages and paints them on any paged device.
class ReportEngine
{
public:
    // Drops the design and everything prepared from it.
    void clear();
    // A stored design value: packed or plain XML. A design in the old Windows
    // engine's own format, or one failing its check, is refused.
    bool load(const QByteArray &blob, const QString &name, QString *error);
    bool isLoaded() const { return m_loaded; }
    const ReportDesign &design() const { return m_design; }

    // Runs the queries (values bound from the variables) and lays out the
    // pages. db may be null for a design without queries.
    bool prepare(Db *db, const ReportVariables &vars, QString *error);
    int pageCount() const { return int(m_pages.size()); }
    QPageLayout pageLayout() const;
    // Paints the prepared pages, one device page each.
    bool render(QPagedPaintDevice &device, QString *error) const;
    void paintPage(QPainter &painter, int page, double dotsPerMm) const;
    // Renders to a PDF file.
    bool renderPdf(const QString &path, QString *error) const;

    const QList<QVariantMap> &rows(const QString &query) const;
    // The report variables the design needs (in texts and query
    // parameters), page numbers and the bands printed only when set aside.
    QStringList usedVariables() const;
    // The detail band as a table: one column per text of the band, left to
    // right, captioned by the column title above it (the page header's
    // text over it); cells that show one field keep its value, so numbers
    // stay numbers. Needs prepare().
    void table(QStringList *captions, QList<QList<QVariant>> *rows) const;
    // That table as an .xls workbook; the header row is written even when
    // there are no rows.
    bool saveWorkbook(const QString &path, QString *error) const;
    // The text a template becomes for a detail row (-1: outside the detail).
    QString expand(const QString &text, int detailRow, int page = 1) const;

private:
    struct Block
    {
        const ReportBand *band;
        int row;
        double height;
    };
    struct Page
    {
        QList<Block> blocks; // in order, header and footer included
    };

    double bandHeight(const ReportBand &band, int row) const;
    void paintBlock(QPainter &painter, const Block &block, double top, double dotsPerMm, int page) const;
    bool checkFields(QString *error) const;
    bool checkColumns(QString *error) const;
    QVariant field(const QString &query, const QString &column, int detailRow) const;

    ReportDesign m_design;
    QString m_number; // the report number it was loaded as, for messages
    bool m_loaded = false;
    QMap<QString, QStringList> m_columns; // query name (lower case) → its fields (lower case)
    ReportVariables m_vars;
    QMap<QString, QList<QVariantMap>> m_rows; // query name (lower case) → rows
    QList<Page> m_pages;
    double m_pageHeight = 0; // mm; the continuous page's computed length
};

// Formats a value the way a design asks: "0.00", "#,##0", or a date pattern.
QString formatReportValue(const QVariant &value, const QString &format);

} // namespace sw
