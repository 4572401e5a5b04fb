/*
 * Turns an XML report design into painted pages, PDF files or a spreadsheet. load() parses the
 * design and checks the queries its fields name. prepare() then runs those queries, keeps the rows
 * in memory, checks the columns and cuts the bands into pages of blocks. render(), paintPage() and
 * table() work from that stored result, so they need a successful prepare() after each load() or
 * change of variables. expand() and field() resolve the bracketed fields for measuring, painting
 * and export alike. Layout is in millimetres and becomes device dots only while painting.
 */
#include "reports/ReportEngine.h"

#include "base/Codecs.h"
#include "db/Db.h"
#include "db/RecordModel.h"
#include "reports/XlsWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSqlRecord>

#include <optional>

namespace sw {
namespace {

// One typographic point is 1/72 inch, about 0.353 mm. bandHeight() divides by this to get points
// and multiplies by it to get back to millimetres.
constexpr double kPointInMm = 25.4 / 72.0;

const QRegularExpression &fieldPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    return re;
}

// Splits the inside of a bracketed field; callers rely on the group numbers. Groups 2 and 3 are
// the query and field of a sum, 4 the query of a count, 5 and 6 a plain query.FIELD, 7 a bare
// variable name and 8 the format. The format starts at the first colon and may hold more of them,
// so [wine.SW_EndDate:hh:mm] gives "hh:mm". The word classes match ASCII only, so a bracketed
// Chinese word is no field and stays as text.
const QRegularExpression &expressionPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(sum\\((\\w+)\\.(\\w+)\\)|count\\((\\w+)\\)|(\\w+)\\.(\\w+)|(\\w+))\\s*(?::(.*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Accepts text that reads as a number too, such as " 12.5 ". On text that does not, it returns
// false and *d is overwritten with 0, so use *d only after a true result.
bool isNumber(const QVariant &v, double *d)
{
    bool ok = true;
    *d = RecordModel::holdsNumber(v) ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

QString formatReportValue(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return {};
    // Splits a number format into whole part, required decimals and optional decimals: "#,##0.0#"
    // gives "#,##0", "0" and "#". The match is anchored, so a date pattern such as "yyyy-MM-dd"
    // fails here and is left to the date branch. An empty format would match, which is why the
    // condition below tests for it first.
    static const QRegularExpression numeric(
        QRegularExpression::anchoredPattern(QStringLiteral("([#,0]*)(?:\\.(0*)(#*))?")));
    const auto m = numeric.match(format);
    double d = 0;
    if (!format.isEmpty() && m.hasMatch() && isNumber(value, &d)) {
        const int least = int(m.captured(2).size());
        // Prints required and optional decimals together, then trims. With "0.0#", 2.5 becomes
        // "2.50" and then "2.5". The loop removes at most as many zeros as there are # signs, so
        // the required decimals and the zeros of a whole number like 100 stay.
        QString text = QString::number(d, 'f', least + int(m.captured(3).size()));
        // Optional decimals (#) drop their trailing zeros.
        for (int extra = int(m.captured(3).size()); extra > 0 && text.endsWith(QLatin1Char('0')); --extra)
            text.chop(1);
        // With optional decimals only, the point itself can be left over: 3 under "0.##" goes from
        // "3.00" to "3." and then to "3".
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        if (m.captured(1).contains(QLatin1Char(','))) {
            const qsizetype dot = text.indexOf(QLatin1Char('.'));
            qsizetype end = dot < 0 ? text.size() : dot;
            const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
            // Works from the right so that earlier positions stay valid after an insert:
            // "1234567.50" gets a comma at 4, then at 1, giving "1,234,567.50". Stopping above
            // start keeps a comma from following the minus sign, so "-123" is unchanged.
            for (qsizetype i = end - 3; i > start; i -= 3)
                text.insert(i, QLatin1Char(','));
        }
        return text;
    }
    QDateTime dt;
    if (value.metaType().id() == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.metaType().id() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString();
        // Dates may also arrive as text. Only the yyyy-MM-dd shape is tried, so other text falls
        // through unchanged. Fractions of a second are cut: "2024-03-05 18:30:00.000" is read as
        // "2024-03-05T18:30:00".
        if (s.size() >= 10 && s.at(4) == u'-' && s.at(7) == u'-')
            dt = s.size() == 10
                ? QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0))
                : QDateTime::fromString(s.left(19).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
    }
    // Without a format, a time of exactly midnight counts as a plain date and is left out.
    if (dt.isValid())
        return dt.toString(format.isEmpty() ? (dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                                        : QStringLiteral("yyyy-MM-dd hh:mm"))
                                            : format);
    // Twelve significant digits hide binary rounding: a sum of 0.1 and 0.2 prints as 0.3, not
    // 0.30000000000000004. Totals from sum() are doubles and come this way when they have no
    // format.
    if (isNumber(value, &d) && value.metaType().id() == QMetaType::Double)
        return QString::number(d, 'g', 12);
    return value.toString();
}

// The laid-out blocks hold pointers to bands inside m_design, so the pages must go whenever the
// design does. The variables are left alone because prepare() replaces them.
void ReportEngine::clear()
{
    m_design = ReportDesign();
    m_number.clear();
    m_loaded = false;
    m_rows.clear();
    m_columns.clear();
    m_pages.clear();
    m_pageHeight = 0;
}

// The previous design is dropped first, so a failed load leaves the engine empty rather than with
// the old report. m_number and m_loaded are set only after parsing and field checks have both
// passed. error is written without a null test and must point to a string.
bool ReportEngine::load(const QByteArray &blob, const QString &name, QString *error)
{
    clear();
    QString why;
    // Our designs may also be kept as plain XML; anything else is a stored
    // (packed or old plain) design.
    const bool xml = blob.trimmed().startsWith('<') || blob.startsWith("\xEF\xBB\xBF<");
    // A leading byte order mark is tested separately above because trimmed() strips only white
    // space and would leave it in front of the "<".
    const QByteArray plain = xml ? blob : UnpackDesign(blob, &why);
    if (plain.isEmpty()) {
        *error = why.isEmpty() ? QStringLiteral("报表设计%1已损坏(校验失败),无法装入").arg(name)
                               : QStringLiteral("报表设计%1已损坏: %2").arg(name, why);
        return false;
    }
    if (plain.mid(2, 13) == "ReportMachine") {
        *error = QStringLiteral("报表设计%1是旧版Windows报表格式,请用storewinectl design import导入新格式的设计")
                     .arg(name);
        return false;
    }
    if (!ReportDesign::parse(plain, name, &m_design, error) || !checkFields(error)) {
        m_design = ReportDesign();
        return false;
    }
    m_number = name;
    m_loaded = true;
    return true;
}

// Needs no database, so a misspelt query name is already refused at load time. Column names must
// wait for checkColumns(), since they are known only once the queries have run. Bare variables are
// not checked here.
bool ReportEngine::checkFields(QString *error) const
{
    for (const ReportBand &band : m_design.bands)
        for (const ReportItem &item : band.items) {
            QStringList queries;
            auto it = fieldPattern().globalMatch(item.content);
            while (it.hasNext()) {
                const auto e = expressionPattern().match(it.next().captured(1));
                if (!e.hasMatch())
                    continue;
                // The query name sits in a different group for sum, count and a plain field; at
                // most one of the three is filled in a match.
                for (int g : {2, 4, 5})
                    if (!e.captured(g).isEmpty())
                        queries << e.captured(g);
            }
            if (item.imageFromField)
                queries << item.content.section(QLatin1Char('.'), 0, 0);
            for (const QString &q : queries)
                if (!m_design.query(q)) {
                    *error
                        = QStringLiteral("报表设计%1第%2行: 查询\"%3\"不存在").arg(m_design.name).arg(item.line).arg(q);
                    return false;
                }
        }
    return true;
}

// A field the query does not return would print blank, or a total of 0: the
// design is wrong, and says where.
bool ReportEngine::checkColumns(QString *error) const
{
    // Both names are lowered because prepare() stores them that way. The columns come from the
    // result's description and not from its rows, so a query that returned no rows is still
    // checked properly.
    auto known = [&](const QString &query, const QString &field) {
        return m_columns.value(query.toLower()).contains(field.toLower());
    };
    for (const ReportBand &band : m_design.bands)
        for (const ReportItem &item : band.items) {
            QList<QPair<QString, QString>> fields;
            auto it = fieldPattern().globalMatch(item.content);
            while (it.hasNext()) {
                const auto e = expressionPattern().match(it.next().captured(1));
                if (!e.hasMatch())
                    continue;
                // A count names no column, so group 4 is passed over here.
                if (!e.captured(2).isEmpty())
                    fields << qMakePair(e.captured(2), e.captured(3));
                else if (!e.captured(5).isEmpty())
                    fields << qMakePair(e.captured(5), e.captured(6));
            }
            if (item.imageFromField)
                fields << qMakePair(item.content.section(QLatin1Char('.'), 0, 0),
                                    item.content.section(QLatin1Char('.'), 1));
            for (const auto &[query, field] : fields)
                if (!known(query, field)) {
                    *error = QStringLiteral("报表设计%1第%2行: 查询\"%3\"没有字段\"%4\"")
                                 .arg(m_number.isEmpty() ? m_design.name : m_number)
                                 .arg(item.line)
                                 .arg(query, field);
                    return false;
                }
        }
    return true;
}

// Collects the names from printed fields and from SQL placeholders, for a caller that wants to
// know what to supply. Names differing only in case are listed once, in the spelling met first.
// [page] and [pages] are left out because expand() fills them itself.
QStringList ReportEngine::usedVariables() const
{
    QStringList names;
    auto add = [&](const QString &name) {
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    };
    for (const ReportBand &band : m_design.bands) {
        // A band shown only when its variable is set does not need it.
        if (!band.condition.isEmpty())
            continue;
        for (const ReportItem &item : band.items) {
            auto it = fieldPattern().globalMatch(item.content);
            while (it.hasNext()) {
                const auto e = expressionPattern().match(it.next().captured(1));
                const QString name = e.hasMatch() ? e.captured(7) : QString();
                if (!name.isEmpty() && name.compare(QLatin1String("page"), Qt::CaseInsensitive) != 0
                    && name.compare(QLatin1String("pages"), Qt::CaseInsensitive) != 0)
                    add(name);
            }
        }
    }
    // The look-behind skips colons that start no placeholder: neither colon of "x::text" matches,
    // nor the one in '18:30'. prepare() binds with the same pattern, so change both together or
    // this list and the bound names will differ.
    static const QRegularExpression placeholder(QStringLiteral("(?<![:\\w]):(\\w+)"));
    for (const ReportQuery &q : m_design.queries) {
        auto it = placeholder.globalMatch(q.sql);
        while (it.hasNext())
            add(it.next().captured(1));
    }
    return names;
}

// Gives the detail band as a grid: one column per text item, ordered from left to right, and one
// row per detail row. Without a detail band both lists come back empty. Rows come from the results
// prepare() stored.
void ReportEngine::table(QStringList *captions, QList<QList<QVariant>> *rows) const
{
    captions->clear();
    rows->clear();
    const ReportBand *detail = m_design.band(ReportBand::Detail);
    if (!detail)
        return;
    QList<const ReportItem *> cells;
    for (const ReportItem &item : detail->items)
        if (item.kind == ReportItem::Text)
            cells << &item;
    // Design order need not be the order on paper. The stable sort keeps design order for items
    // with the same x.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const ReportItem *a, const ReportItem *b) { return a->rect.x() < b->rect.x(); });
    // A column's title is the header text whose middle lies over it.
    const ReportBand *header = m_design.band(ReportBand::PageHeader);
    if (!header)
        header = m_design.band(ReportBand::Title);
    for (const ReportItem *cell : cells) {
        QString caption;
        if (header)
            for (const ReportItem &h : header->items) {
                // For a cell reaching from x 10 to 30, a header text at x 12 with width 10 has its
                // middle at 17 and becomes the title. The first such text wins. If it gives
                // nothing, the cell's field name is used, or else its raw template.
                const double middle = h.rect.center().x();
                if (h.kind == ReportItem::Text && middle >= cell->rect.left() && middle <= cell->rect.right()) {
                    caption = expand(h.content, -1).trimmed();
                    break;
                }
            }
        if (caption.isEmpty()) {
            const auto f = fieldPattern().match(cell->content);
            const auto e = f.hasMatch() ? expressionPattern().match(f.captured(1)) : QRegularExpressionMatch();
            caption = e.hasMatch() && !e.captured(6).isEmpty() ? e.captured(6) : cell->content.trimmed();
        }
        *captions << caption;
    }
    // A cell that is just one query field keeps its typed value, so a number reaches the workbook
    // as a number; its display format is ignored. Cells that mix text and fields, or use a
    // variable or total, are expanded to text as on paper.
    static const QRegularExpression single(QStringLiteral("^\\s*\\[(\\w+)\\.(\\w+)(?::[^\\]]*)?\\]\\s*$"));
    const int n = detail->query.isEmpty() ? 1 : int(this->rows(detail->query).size());
    for (int r = 0; r < n; ++r) {
        QList<QVariant> row;
        for (const ReportItem *cell : cells) {
            const auto m = single.match(cell->content);
            row << (m.hasMatch() ? field(m.captured(1), m.captured(2), r) : QVariant(expand(cell->content, r)));
        }
        *rows << row;
    }
}

bool ReportEngine::saveWorkbook(const QString &path, QString *error) const
{
    QStringList captions;
    QList<QList<QVariant>> rows;
    table(&captions, &rows);
    XlsWriter xls(m_design.name.isEmpty() ? QStringLiteral("Sheet1") : m_design.name);
    xls.setHeader(captions);
    for (const QList<QVariant> &row : rows)
        xls.addRow(row);
    return xls.save(path, error);
}

namespace {

// Why a design's query is not one plain read, or empty. Designs come from
// files anybody can hand the bar, so their text is checked before it is sent
// (the engine's read-only state is the second guard).
QString readProblem(const QString &sql)
{
    // Literals, quoted names and comments say nothing about what runs.
    static const QRegularExpression inert(
        QStringLiteral("'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|\\[[^\\]]*\\]|--[^\\n]*|/\\*(?:.|\\n)*?\\*/"));
    QString bare = sql;
    bare.replace(inert, QStringLiteral(" "));
    bare = bare.trimmed();
    // Closing semicolons are allowed; one that remains after this loop separates two statements.
    while (bare.endsWith(u';'))
        bare = bare.chopped(1).trimmed();
    if (bare.contains(u';'))
        return QStringLiteral("只能有一条语句");
    static const QRegularExpression first(QStringLiteral("^(select|with)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!first.match(bare).hasMatch())
        return QStringLiteral("只能是SELECT或WITH查询");
    // The opening word alone is not enough, since a WITH can lead into a DELETE and a SELECT can
    // write through INTO. Whole words are matched, so a column update_time passes, while a column
    // named Set has to be quoted to be dropped with the inert text.
    static const QRegularExpression writes(
        QStringLiteral("\\b(insert|update|delete|merge|into|drop|alter|create|truncate|exec|execute|grant|revoke|"
                       "attach|detach|pragma|vacuum|reindex|copy|call|do|lock|set)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = writes.match(bare); m.hasMatch())
        return QStringLiteral("不能含有%1").arg(m.captured(1).toUpper());
    return {};
}

} // namespace

// Runs in a fixed order: check the SQL, read the data, check the columns, lay out. Pages are added
// only at the end, so after a failure m_pages is empty and render() refuses to paint. The
// variables are kept because expand() needs them again during painting.
bool ReportEngine::prepare(Db *db, const ReportVariables &vars, QString *error)
{
    m_vars = vars;
    m_rows.clear();
    m_columns.clear();
    m_pages.clear();
    static const QRegularExpression placeholder(QStringLiteral("(?<![:\\w]):(\\w+)"));
    // Checks the whole set before running the first query, so a design with one refused query
    // reads nothing.
    for (const ReportQuery &q : m_design.queries) {
        if (const QString problem = readProblem(q.sql); !problem.isEmpty()) {
            *error = QStringLiteral("报表设计%1第%2行: 查询\"%3\"%4,报表查询只能读取数据")
                         .arg(m_number)
                         .arg(q.line)
                         .arg(q.name, problem);
            return false;
        }
    }
    // Held across the loop so that each query runs in the read-only state. An early return ends it
    // through the destructor. A design without queries skips this and can be printed without a
    // database.
    std::optional<Db::ReadOnly> readOnly;
    if (!m_design.queries.isEmpty() && db && db->isOpen()) {
        readOnly.emplace(*db);
        if (!readOnly->isActive()) {
            *error = QStringLiteral("报表设计%1: 无法以只读方式执行查询: %2").arg(m_number, readOnly->error().text());
            return false;
        }
    }
    for (const ReportQuery &q : m_design.queries) {
        if (!db || !db->isOpen()) {
            *error = QStringLiteral("报表设计%1第%2行: 数据库未连接,查询\"%3\"无法执行")
                         .arg(m_design.name)
                         .arg(q.line)
                         .arg(q.name);
            return false;
        }
        Params params;
        auto it = placeholder.globalMatch(q.sql);
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            // A business date typed: SQL Server reads date text by the language.
            const QVariant value = vars.value(name);
            params.insert(name, value.metaType().id() == QMetaType::QString ? Day(value.toString()) : value);
        }
        QSqlQuery query;
        if (!db->read(query, q.sql, params)) {
            *error = QStringLiteral("报表设计%1第%2行: 查询\"%3\"出错: %4")
                         .arg(m_design.name)
                         .arg(q.line)
                         .arg(q.name, db->lastError(query).text());
            return false;
        }
        // Names are stored in lower case and looked up the same way, so [Wine.fd_name] finds
        // FD_Name. field() lowers the column name too and therefore relies on rowsOf() giving
        // lower-case keys.
        QStringList fields;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            fields << record.fieldName(i).toLower();
        m_columns.insert(q.name.toLower(), fields);
        m_rows.insert(q.name.toLower(), RecordModel::rowsOf(query));
    }
    // The rows are already copied into m_rows, so the connection can leave the read-only state
    // before layout.
    readOnly.reset();
    if (!checkColumns(error))
        return false;

    // Lay the bands out.
    QList<Block> body;
    if (const ReportBand *b = m_design.band(ReportBand::Title))
        body << Block{b, -1, bandHeight(*b, -1)};
    if (const ReportBand *b = m_design.band(ReportBand::Detail)) {
        // A detail band without a query is printed once. One whose query found nothing gives no
        // blocks.
        const int n = b->query.isEmpty() ? 1 : int(rows(b->query).size());
        for (int r = 0; r < n; ++r)
            body << Block{b, r, bandHeight(*b, r)};
    }
    // Several summary bands may follow each other. One with a condition such as [rmX] is dropped
    // when the variable is empty, and takes up no space.
    for (const ReportBand &b : m_design.bands)
        if (b.type == ReportBand::Summary && (b.condition.isEmpty() || !expand(b.condition, -1, 1).trimmed().isEmpty()))
            body << Block{&b, -1, bandHeight(b, -1)};
    const ReportBand *header = m_design.band(ReportBand::PageHeader);
    const ReportBand *footer = m_design.band(ReportBand::PageFooter);
    // The title opens the report; the page header follows it on page one.
    auto firstAfterTitle = [](const Page &page) {
        // The title is always the first body block, so only page one can begin with it. The header
        // then goes in at index 1 there and at index 0 on later pages.
        return !page.blocks.isEmpty() && page.blocks.first().band->type == ReportBand::Title ? 1 : 0;
    };
    const double headerHeight = header ? bandHeight(*header, -1) : 0;
    const double footerHeight = footer ? bandHeight(*footer, -1) : 0;

    // A roll has one page as long as its content. With margins of 3 and 3, header 6, footer 5,
    // title 10 and four rows of 4, the slip is 43 mm long.
    if (m_design.continuous()) {
        Page page;
        double total = m_design.margins.top() + m_design.margins.bottom() + headerHeight + footerHeight;
        for (const Block &b : body) {
            page.blocks << b;
            total += b.height;
        }
        if (header)
            page.blocks.insert(firstAfterTitle(page), Block{header, -1, headerHeight});
        if (footer)
            page.blocks << Block{footer, -1, footerHeight};
        m_pageHeight = total;
        m_pages << page;
        return true;
    }
    m_pageHeight = m_design.page.height();
    // Header and footer space is taken off every sheet. On A4 with margins of 10, a header of 12
    // and a footer of 8, 257 mm remain: 42 rows of 6 mm fill 252, and the 43rd would reach 258 and
    // starts a new page.
    const double room
        = m_design.page.height() - m_design.margins.top() - m_design.margins.bottom() - headerHeight - footerHeight;
    if (room <= 0) {
        *error = QStringLiteral("报表设计%1: 页眉页脚超出了纸张高度").arg(m_design.name);
        return false;
    }
    Page page;
    double used = 0;
    auto finish = [&] {
        if (header)
            page.blocks.insert(firstAfterTitle(page), Block{header, -1, headerHeight});
        if (footer)
            page.blocks << Block{footer, -1, footerHeight};
        m_pages << page;
        page = Page();
        used = 0;
    };
    for (const Block &b : body) {
        // Blocks are not split. The test for used > 0 lets a block taller than the room go on an
        // empty page, where otherwise a page with no body would be closed in front of it.
        if (used > 0 && used + b.height > room)
            finish();
        page.blocks << b;
        used += b.height;
    }
    // Closes the last page. It also runs with an empty body, so a report without rows still has
    // one page with its header and footer.
    finish();
    return true;
}

// The design height is a minimum: a growing band gets taller for wrapped text but does not shrink.
// Font, alignment and wrapping must match paintBlock(), or the reserved space will not fit what is
// drawn.
double ReportEngine::bandHeight(const ReportBand &band, int row) const
{
    double height = band.height;
    if (!band.grow)
        return height;
    // Measure in points on a 72 dpi image, then convert to millimetres.
    QImage reference(1, 1, QImage::Format_Mono);
    reference.setDotsPerMeterX(2835);
    reference.setDotsPerMeterY(2835);
    for (const ReportItem &item : band.items) {
        if (item.kind != ReportItem::Text || !item.wrap)
            continue;
        QFont font(m_design.fontFamily);
        font.setPointSizeF(item.fontSize > 0 ? item.fontSize : m_design.fontSize);
        font.setBold(item.bold);
        const QFontMetricsF fm(font, &reference);
        // The huge height leaves only the width as a limit. A text 50 mm wide wraps at about 142
        // points; if it needs 36 points of height, that is 12.7 mm, and starting 1 mm down it
        // stretches an 8 mm band to 13.7 mm.
        const QRectF needed = fm.boundingRect(QRectF(0, 0, item.rect.width() / kPointInMm, 1e6),
                                              int(item.align) | Qt::TextWordWrap, expand(item.content, row));
        height = qMax(height, item.rect.top() + needed.height() * kPointInMm);
    }
    return height;
}

// Returns a shared empty list for an unknown query, so callers can loop without a test. The
// reference holds only until m_rows changes.
const QList<QVariantMap> &ReportEngine::rows(const QString &query) const
{
    static const QList<QVariantMap> none;
    const auto it = m_rows.constFind(query.toLower());
    return it == m_rows.cend() ? none : *it;
}

QVariant ReportEngine::field(const QString &query, const QString &column, int detailRow) const
{
    const QList<QVariantMap> &r = rows(query);
    const ReportBand *detail = m_design.band(ReportBand::Detail);
    // Only the detail band's own query follows the current row; other queries give their first
    // row, even inside the detail band. Outside it detailRow is -1, which also means the first
    // row. If there is no such row the result is null and prints blank.
    const int row = detail && detail->query.compare(query, Qt::CaseInsensitive) == 0 && detailRow >= 0 ? detailRow : 0;
    return row < r.size() ? r[row].value(column.toLower()) : QVariant();
}

// Copies the text between fields and replaces each field in turn. It runs anew for measuring and
// for painting, because [page] and [pages] have their real values only once the layout is done.
QString ReportEngine::expand(const QString &text, int detailRow, int page) const
{
    QString out;
    qsizetype last = 0;
    auto it = fieldPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const auto e = expressionPattern().match(m.captured(1));
        if (!e.hasMatch()) {
            // Brackets that hold no valid expression are printed as they stand, brackets included.
            out += m.captured(0);
            continue;
        }
        const QString format = e.captured(8);
        QVariant value;
        if (!e.captured(2).isEmpty()) {
            double sum = 0, d = 0;
            // Adds up the query's whole result, not just the rows on this page. Values that are
            // not numbers are skipped.
            for (const QVariantMap &row : rows(e.captured(2)))
                if (isNumber(row.value(e.captured(3).toLower()), &d))
                    sum += d;
            value = sum;
        } else if (!e.captured(4).isEmpty()) {
            value = int(rows(e.captured(4)).size());
        } else if (!e.captured(5).isEmpty()) {
            value = field(e.captured(5), e.captured(6), detailRow);
        } else {
            const QString name = e.captured(7);
            if (name.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0)
                value = page;
            else if (name.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0)
                value = pageCount();
            else
                value = m_vars.value(name);
        }
        out += formatReportValue(value, format);
    }
    return out + text.mid(last);
}

QPageLayout ReportEngine::pageLayout() const
{
    // A very short slip is still given 20 mm of paper; taller ones use the height found by
    // prepare().
    const double height = m_design.continuous() ? qMax(m_pageHeight, 20.0) : m_design.page.height();
    // The layout's margins are zero because paintBlock() and paintPage() already add the design's
    // margins; setting them here as well would shift everything twice. ExactMatch keeps the size
    // from being swapped for a similar standard one.
    return QPageLayout(
        QPageSize(QSizeF(m_design.page.width(), height), QPageSize::Millimeter, m_design.name, QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// top is the block's upper edge in millimetres from the top of the sheet, and item positions are
// relative to it. At 600 dpi there are about 23.6 dots per mm, so an item at x 2 with a left
// margin of 3 starts at dot 118.
void ReportEngine::paintBlock(QPainter &painter, const Block &block, double top, double dotsPerMm, int page) const
{
    const double left = m_design.margins.left();
    auto toDevice = [&](const QRectF &mm) {
        return QRectF((left + mm.x()) * dotsPerMm, (top + mm.y()) * dotsPerMm, mm.width() * dotsPerMm,
                      mm.height() * dotsPerMm);
    };
    for (const ReportItem &item : block.band->items) {
        // At least one dot wide: a 0.2 mm line on a 96 dpi device would be only 0.76 dots.
        QPen pen(Qt::black, qMax(item.lineWidth * dotsPerMm, 1.0));
        switch (item.kind) {
        case ReportItem::Text: {
            QFont font(m_design.fontFamily);
            font.setPointSizeF(item.fontSize > 0 ? item.fontSize : m_design.fontSize);
            font.setBold(item.bold);
            painter.setFont(font);
            painter.setPen(Qt::black);
            QRectF r = toDevice(item.rect);
            // A wrapped text in a growing band may use all the height bandHeight() found, not just
            // the height in the design.
            if (block.band->grow && item.wrap)
                r.setHeight((block.height - item.rect.y()) * dotsPerMm);
            painter.drawText(r, int(item.align) | (item.wrap ? Qt::TextWordWrap : 0),
                             expand(item.content, block.row, page));
            break;
        }
        case ReportItem::Line:
            painter.setPen(pen);
            painter.drawLine(toDevice(item.rect).topLeft(), toDevice(item.rect).bottomRight());
            break;
        case ReportItem::Frame:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(toDevice(item.rect));
            break;
        case ReportItem::Barcode: {
            QString ignored;
            // An empty value leaves the place blank and no code is attempted.
            const QString data = expand(item.content, block.row, page).trimmed();
            if (!data.isEmpty())
                paintBarcode(painter, toDevice(item.rect), item.barcode, data, &ignored);
            break;
        }
        case ReportItem::Image: {
            QImage image;
            if (item.imageFromField)
                image.loadFromData(field(item.content.section(QLatin1Char('.'), 0, 0),
                                         item.content.section(QLatin1Char('.'), 1), block.row)
                                       .toByteArray());
            else
                image.load(item.content);
            // A picture that cannot be loaded leaves its place empty. Others keep their
            // proportions and sit at the top left: 400 by 200 pixels in a 30 by 30 mm box is drawn
            // 30 by 15 mm.
            if (!image.isNull()) {
                const QRectF target = toDevice(item.rect);
                const QSizeF size = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(target.topLeft(), size), image);
            }
            break;
        }
        }
    }
}

// page counts from 0, while the number printed for [page] counts from 1. A page outside the range
// paints nothing.
void ReportEngine::paintPage(QPainter &painter, int page, double dotsPerMm) const
{
    if (page < 0 || page >= m_pages.size())
        return;
    const ReportBand *footer = m_design.band(ReportBand::PageFooter);
    const double pageHeight = m_design.continuous() ? m_pageHeight : m_design.page.height();
    double top = m_design.margins.top();
    for (const Block &b : m_pages[page].blocks) {
        // On sheets the footer is pinned to the bottom margin: 297 - 10 - 8 puts an 8 mm footer at
        // 279 mm, however few rows come before it. On a roll it follows the last block.
        const double y
            = b.band == footer && !m_design.continuous() ? pageHeight - m_design.margins.bottom() - b.height : top;
        paintBlock(painter, b, y, dotsPerMm, page + 1);
        top += b.height;
    }
}

bool ReportEngine::render(QPagedPaintDevice &device, QString *error) const
{
    if (m_pages.isEmpty()) {
        *error = QStringLiteral("报表尚未准备");
        return false;
    }
    // Must come before the painter begins, so that the first page already has the report's size.
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device)) {
        *error = QStringLiteral("无法在打印设备上绘制");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (int i = 0; i < m_pages.size(); ++i) {
        // The device starts with a page of its own, so a new one is asked for only between pages;
        // asking before the first would print a blank sheet.
        if (i > 0)
            device.newPage();
        paintPage(painter, i, dotsPerMm);
    }
    painter.end();
    return true;
}

bool ReportEngine::renderPdf(const QString &path, QString *error) const
{
    {
        // The PDF writer would only say that it cannot paint.
        QFile probe(path);
        // Opening for writing empties a file already at this path, before anything is rendered.
        // The inner scope closes the probe before the writer opens the same path.
        if (!probe.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("无法写入%1: %2").arg(path, probe.errorString());
            return false;
        }
    }
    QPdfWriter writer(path);
    // Has to be set before render(), which derives its dots per millimetre from the device.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("storewine"));
    writer.setTitle(m_design.name);
    if (!render(writer, error)) {
        QFile::remove(path); // not the empty file the check above made
        return false;
    }
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("无法写入%1").arg(path);
        return false;
    }
    return true;
}

} // namespace sw
