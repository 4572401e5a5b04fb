#pragma once
#include "reports/Barcode.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace sw {

// A report design: page, named queries and bands of positioned objects.
// Units are millimetres and points. The XML form:
//
// <report name="存酒单" width="80" height="0" margins="3,2,3,2" font="WenQuanYi Micro Hei" size="9">
//   <query name="wine">SELECT … WHERE SW_No = :rmSW_No</query>
//   <band type="title|pageheader|detail|summary|pagefooter" height="8" grow="1" query="wine">
//     <text x y w h size bold align="left|center|right" wrap>[rmSWM_No] [wine.FD_Name]
//     [wine.SW_EndDate:yyyy-MM-dd]</text> <line x1 y1 x2 y2 width/>  <frame x y w h width/> <barcode x y w h
//     type="code128|qr">[rmSW_No]</barcode> <image x y w h file="logo.png"/> or <image … field="query.FIELD"/>
//   </band>
// </report>
//
// height 0 is continuous roll paper: the page is as long as the slip.
// Fields: [rmVariable], [query.FIELD] (the detail row, elsewhere the query's
// first row), [sum(query.FIELD)], [count(query)], [page], [pages]; a format
// after a colon: 0, 0.00, #,##0.00 for numbers, Qt date patterns for dates.
struct ReportItem
{
    enum Kind { Text, Line, Frame, Barcode, Image };
    Kind kind = Text;
    QRectF rect; // for a line: from the top left to the bottom right corner
    QString content; // text or bar-code template; image file or field
    bool imageFromField = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double fontSize = 0; // 0: the report's
    bool bold = false;
    bool wrap = false;
    double lineWidth = 0.2;
    BarcodeType barcode = BarcodeType::Code128;
    int line = 0; // in the design, for messages
};

struct ReportBand
{
    enum Type { Title, PageHeader, Detail, Summary, PageFooter };
    Type type = Detail;
    double height = 0;
    bool grow = false;
    QString query; // detail bands: one band per row of this query
    QString condition; // if="[rmX]": left out when this expands to nothing
    QList<ReportItem> items;
    int line = 0;
};

struct ReportQuery
{
    QString name;
    QString sql;
    int line = 0;
};

struct ReportDesign
{
    QString name;
    QSizeF page = {210, 297}; // height 0: continuous
    QMarginsF margins = {10, 10, 10, 10};
    QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");
    double fontSize = 9;
    QList<ReportQuery> queries;
    QList<ReportBand> bands;

    bool continuous() const { return page.height() <= 0; }
    const ReportBand *band(ReportBand::Type type) const;
    const ReportQuery *query(const QString &name) const;

    // Reads the XML form. An unknown element or attribute value, or a band
    // naming a query that does not exist, is an error naming the design
    // and the line.
    static bool parse(const QByteArray &xml, const QString &designName, ReportDesign *out, QString *error);
};

} // namespace sw
