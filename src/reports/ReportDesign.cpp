/*
 * Reads the XML form of a report design into page settings, queries and bands in one forward pass.
 * ReportDesign::parse() handles the root element and its direct children, and passes each band to
 * Parser::bandElement(), which calls item() for every object inside it. All three move the same
 * stream reader, so an element's attributes must be read before its text or children. The first
 * problem found is kept as the message and stops the reading. band() and query() serve the
 * reader's own checks as well as the users of the finished design.
 */
#include "reports/ReportDesign.h"

#include <QXmlStreamReader>

namespace sw {
namespace {

struct Parser
{
    QXmlStreamReader xml;
    QString designName;
    QString error;

    // Keeps only the first message, so a later failure can't hide the cause. The false it returns
    // lets callers write "return fail(…)" or "ok = fail(…)".
    bool fail(const QString &what)
    {
        if (error.isEmpty())
            error = QStringLiteral("报表设计%1第%2行: %3").arg(designName).arg(xml.lineNumber()).arg(what);
        return false;
    }

    // A missing or empty attribute gives the fallback and is no error. *ok is only ever set to
    // false here, so one flag can collect the outcome of several calls.
    double number(const char *name, double fallback, bool *ok)
    {
        const QStringView v = xml.attributes().value(QLatin1String(name));
        if (v.isEmpty())
            return fallback;
        bool parsed = false;
        const double d = v.toDouble(&parsed);
        if (!parsed) {
            *ok = fail(QStringLiteral("属性%1的值\"%2\"不是数字").arg(QLatin1String(name), v));
            return fallback;
        }
        return d;
    }

    // True for "1", "true" or the attribute's own name, as in wrap="wrap". Other values, also in
    // different case, count as unset and raise no error.
    bool flag(const char *name)
    {
        const QStringView v = xml.attributes().value(QLatin1String(name));
        return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String(name);
    }

    // Reads one object and leaves the reader at its end tag, so that bandElement() can step to the
    // next sibling. The object joins the band only if everything in it was valid.
    bool item(ReportBand *band)
    {
        ReportItem it;
        it.line = int(xml.lineNumber());
        const QStringView tag = xml.name();
        bool ok = true;
        if (tag == QLatin1String("line")) {
            it.kind = ReportItem::Line;
            // The two end points become a rectangle: from (2, 5) to (74, 5) gives width 72 and
            // height 0. A line running up or to the left gets a negative size, and its corners
            // still give back both ends.
            it.rect = QRectF(QPointF(number("x1", 0, &ok), number("y1", 0, &ok)),
                             QPointF(number("x2", 0, &ok), number("y2", 0, &ok)));
        } else {
            it.rect = QRectF(number("x", 0, &ok), number("y", 0, &ok), number("w", 0, &ok), number("h", 0, &ok));
        }
        it.lineWidth = number("width", 0.2, &ok);
        it.fontSize = number("size", 0, &ok);
        it.bold = flag("bold");
        it.wrap = flag("wrap");
        const QStringView align = xml.attributes().value(QLatin1String("align"));
        if (align == QLatin1String("center"))
            it.align = Qt::AlignHCenter | Qt::AlignVCenter;
        else if (align == QLatin1String("right"))
            it.align = Qt::AlignRight | Qt::AlignVCenter;
        else if (!align.isEmpty() && align != QLatin1String("left"))
            return fail(QStringLiteral("对齐方式\"%1\"无效").arg(align));
        if (tag == QLatin1String("text")) {
            it.kind = ReportItem::Text;
            // This moves the reader to the end tag, after which the attributes are gone; they have
            // all been taken above.
            it.content = xml.readElementText();
        } else if (tag == QLatin1String("barcode")) {
            it.kind = ReportItem::Barcode;
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            if (type == QLatin1String("qr"))
                it.barcode = BarcodeType::Qr;
            else if (!type.isEmpty() && type != QLatin1String("code128"))
                return fail(QStringLiteral("条码类型\"%1\"无效").arg(type));
            it.content = xml.readElementText();
        } else if (tag == QLatin1String("image")) {
            it.kind = ReportItem::Image;
            const QString field = xml.attributes().value(QLatin1String("field")).toString();
            // A field attribute takes precedence over a file attribute.
            it.imageFromField = !field.isEmpty();
            it.content = it.imageFromField ? field : xml.attributes().value(QLatin1String("file")).toString();
            xml.skipCurrentElement();
        } else if (tag == QLatin1String("line") || tag == QLatin1String("frame")) {
            if (tag == QLatin1String("frame"))
                it.kind = ReportItem::Frame;
            xml.skipCurrentElement();
        } else {
            return fail(QStringLiteral("未知的元素<%1>").arg(tag));
        }
        // Bad numbers are noticed only here, after the element has been read, but fail() has
        // already recorded the line at which they stood.
        if (!ok)
            return false;
        band->items << it;
        return true;
    }

    bool bandElement(ReportDesign *d)
    {
        ReportBand band;
        band.line = int(xml.lineNumber());
        static const QList<QPair<QString, ReportBand::Type>> types
            = {{QStringLiteral("title"), ReportBand::Title},
               {QStringLiteral("pageheader"), ReportBand::PageHeader},
               {QStringLiteral("detail"), ReportBand::Detail},
               {QStringLiteral("summary"), ReportBand::Summary},
               {QStringLiteral("pagefooter"), ReportBand::PageFooter}};
        const QStringView type = xml.attributes().value(QLatin1String("type"));
        bool known = false;
        for (const auto &[name, t] : types)
            if (type == name) {
                band.type = t;
                known = true;
            }
        if (!known)
            return fail(QStringLiteral("未知的区域类型\"%1\"").arg(type));
        // Summaries may follow one another (a slip's optional parts).
        if (band.type != ReportBand::Summary && d->band(band.type))
            return fail(QStringLiteral("区域\"%1\"重复").arg(type));
        band.condition = xml.attributes().value(QLatin1String("if")).toString();
        bool ok = true;
        band.height = number("height", 0, &ok);
        band.grow = flag("grow");
        band.query = xml.attributes().value(QLatin1String("query")).toString();
        if (!ok)
            return false;
        // Only queries read so far are known, so a query has to stand above the band that names
        // it.
        if (!band.query.isEmpty() && !d->query(band.query))
            return fail(QStringLiteral("查询\"%1\"不存在").arg(band.query));
        while (xml.readNextStartElement())
            if (!item(&band))
                return false;
        d->bands << band;
        return true;
    }
};

} // namespace

// Returns the first band of the type, which for summaries may not be the only one. The pointer
// leads into bands and holds until that list changes.
const ReportBand *ReportDesign::band(ReportBand::Type type) const
{
    for (const ReportBand &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

const ReportQuery *ReportDesign::query(const QString &name) const
{
    for (const ReportQuery &q : queries)
        if (q.name.compare(name, Qt::CaseInsensitive) == 0)
            return &q;
    return nullptr;
}

// Fills a local design and copies it to *out at the very end, so a failed parse leaves *out as it
// was.
bool ReportDesign::parse(const QByteArray &bytes, const QString &designName, ReportDesign *out, QString *error)
{
    Parser p;
    p.xml.addData(bytes);
    p.designName = designName;
    ReportDesign d;
    if (!p.xml.readNextStartElement() || p.xml.name() != QLatin1String("report")) {
        p.fail(p.xml.hasError() ? p.xml.errorString() : QStringLiteral("不是报表设计(缺少<report>)"));
        *error = p.error;
        return false;
    }
    bool ok = true;
    d.name = p.xml.attributes().value(QLatin1String("name")).toString();
    d.page = QSizeF(p.number("width", 210, &ok), p.number("height", 297, &ok));
    // The order is left, top, right, bottom. Anything but four values keeps the default of 10 mm
    // on each side.
    const QStringList m = p.xml.attributes().value(QLatin1String("margins")).toString().split(QLatin1Char(','));
    if (m.size() == 4)
        d.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    if (p.xml.attributes().hasAttribute(QLatin1String("font")))
        d.fontFamily = p.xml.attributes().value(QLatin1String("font")).toString();
    d.fontSize = p.number("size", d.fontSize, &ok);
    // An 80 mm page with side margins of 3 and 3 leaves 74 mm to print on; with 40 and 40 nothing
    // is left and the design is refused.
    if (d.page.width() <= d.margins.left() + d.margins.right())
        ok = p.fail(QStringLiteral("纸张宽度不足"));
    while (ok && p.xml.readNextStartElement()) {
        if (p.xml.name() == QLatin1String("query")) {
            ReportQuery q;
            q.line = int(p.xml.lineNumber());
            q.name = p.xml.attributes().value(QLatin1String("name")).toString();
            q.sql = p.xml.readElementText().trimmed();
            if (q.name.isEmpty() || q.sql.isEmpty())
                ok = p.fail(QStringLiteral("查询必须有名称和语句"));
            else
                d.queries << q;
        } else if (p.xml.name() == QLatin1String("band")) {
            ok = p.bandElement(&d);
        } else {
            ok = p.fail(QStringLiteral("未知的元素<%1>").arg(p.xml.name()));
        }
    }
    // The reader's loops end in the same way at the end of an element and on broken XML, so only
    // this check tells the two apart.
    if (ok && p.xml.hasError())
        ok = p.fail(p.xml.errorString());
    if (!ok) {
        *error = p.error;
        return false;
    }
    *out = d;
    return true;
}

} // namespace sw
