/*
 * Builds an Excel workbook in memory and writes it out in one go. Rows are collected by
 * setHeader() and addRow(); workbook() turns them into a BIFF8 stream, global records first and
 * the sheet's records after them. file() cuts that stream into 512-byte sectors and adds the
 * header, directory and allocation tables of a compound file, and save() puts the result on disk.
 * Since the output is built from the stored rows on each call, rows must be added before any of
 * these three is called.
 */
#include "reports/XlsWriter.h"

#include "db/RecordModel.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace sw {
namespace {

// Appends values in little-endian order whatever the host's byte order, as both BIFF and the
// compound file require.
class Out
{
public:
    QByteArray bytes;
    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    void f64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        bytes.append(b, 8);
    }
    void raw(const QByteArray &b) { bytes.append(b); }
    void utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
};

// The length field has 16 bits, so data must stay below 65536 bytes. The longest label written
// here takes 519: 6 for row, column and format, 3 for the string's length and option byte, and 510
// for 255 UTF-16 units.
void record(Out &out, quint16 type, const QByteArray &data)
{
    out.u16(type);
    out.u16(quint16(data.size()));
    out.raw(data);
}

QByteArray bof(quint16 kind)
{
    Out o;
    o.u16(0x0600);
    o.u16(kind);
    o.u16(0x0DBB);
    o.u16(0x07CC);
    o.u32(0);
    o.u32(0x06);
    return o.bytes;
}

// A 16-bit-length string with its option byte, always stored as UTF-16.
QByteArray unicodeString(const QString &s, bool shortLength)
{
    Out o;
    if (shortLength)
        o.u8(quint8(s.size()));
    else
        o.u16(quint16(s.size()));
    o.u8(1);
    o.utf16(s);
    return o.bytes;
}

QByteArray fontRecord(const QString &name, bool bold)
{
    Out o;
    o.u16(200); // 10 pt
    o.u16(0);
    o.u16(0x7FFF);
    o.u16(bold ? 700 : 400);
    o.u16(0);
    o.u8(0);
    o.u8(0);
    o.u8(0x86); // GB2312 character set
    o.u8(0);
    o.raw(unicodeString(name, true));
    return o.bytes;
}

QByteArray xfRecord(bool style, quint16 font)
{
    Out o;
    o.u16(font);
    o.u16(0);
    o.u16(style ? 0xFFF5 : 0x0001);
    o.u8(0x20);
    o.u8(0);
    o.u8(0);
    o.u8(style ? 0 : 0xF8);
    o.u32(0);
    o.u32(0);
    o.u16(0x20C0);
    return o.bytes;
}

// A time of exactly midnight is taken as a plain date and left off; 14:30 is written out as
// 14:30:00 after the date.
QString cellText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                    : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return v.toString();
    }
}

// Markers used in the allocation table in place of a next-sector number. kFree also serves in
// directory entries as "no sibling" and "no child".
constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
constexpr int kSector = 512;

// One directory entry of exactly 128 bytes. The name field is 64 bytes, so 31 characters leave
// room for the terminating zero, which the length counts: "Workbook" gives 2 * (8 + 1) = 18. An
// empty name gives length 0 and marks an unused entry.
QByteArray dirEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    Out o;
    QString n = name.left(31);
    o.utf16(n);
    o.raw(QByteArray(64 - 2 * n.size(), '\0'));
    o.u16(n.isEmpty() ? 0 : quint16(2 * (n.size() + 1)));
    o.u8(type);
    o.u8(1); // black
    o.u32(kFree);
    o.u32(kFree);
    o.u32(child);
    o.raw(QByteArray(16, '\0'));
    o.u32(0);
    o.raw(QByteArray(16, '\0'));
    o.u32(start);
    o.u32(size);
    o.u32(0);
    return o.bytes;
}

} // namespace

XlsWriter::XlsWriter(const QString &sheetName)
    : m_sheet(sheetName.left(31))
{
}

// The captions become an ordinary row, so this must come before the first addRow() to stand on
// top, and it uses up one of the kMaxRows.
void XlsWriter::setHeader(const QStringList &captions)
{
    QList<QVariant> row;
    for (const QString &c : captions)
        row << c;
    addRow(row);
}

void XlsWriter::addRow(const QList<QVariant> &cells)
{
    if (m_rows.size() >= kMaxRows) {
        ++m_dropped;
        return;
    }
    m_rows << cells;
    // Tracks the widest row for the DIMENSIONS record, capped at the 256 columns workbook()
    // writes.
    m_columns = qMax(m_columns, int(qMin<qsizetype>(cells.size(), 256)));
}

QByteArray XlsWriter::workbook() const
{
    Out g;
    record(g, 0x0809, bof(0x0005));
    {
        Out o;
        o.u16(0x04B0);
        record(g, 0x0042, o.bytes); // CODEPAGE: UTF-16
    }
    {
        Out o;
        o.u16(0);
        o.u16(0);
        o.u16(0x3000);
        o.u16(0x2000);
        o.u16(0x0038);
        o.u16(0);
        o.u16(0);
        o.u16(1);
        o.u16(0x0258);
        record(g, 0x003D, o.bytes); // WINDOW1
    }
    for (int i = 0; i < 5; ++i) // font 4 does not exist in BIFF; five records give 0-3 and 5
        record(g, 0x0031, fontRecord(QStringLiteral("宋体"), i == 1));
    // The fifteen style formats take indexes 0 to 14, which makes the next record number 15, the
    // index each cell refers to. Adding or removing one here would shift it.
    for (int i = 0; i < 15; ++i)
        record(g, 0x00E0, xfRecord(true, 0));
    record(g, 0x00E0, xfRecord(false, 0)); // 15: the cells
    {
        Out o;
        o.u16(0x8000);
        o.u8(0);
        o.u8(0xFF);
        record(g, 0x0293, o.bytes); // STYLE Normal
    }
    // Position of the sheet offset inside the record about to be written: the 4 skipped bytes are
    // the record's type and length.
    const qsizetype boundsheetAt = g.bytes.size() + 4;
    {
        Out o;
        o.u32(0); // patched below
        o.u8(0);
        o.u8(0);
        o.raw(unicodeString(m_sheet, true));
        record(g, 0x0085, o.bytes);
    }
    record(g, 0x000A, {});

    Out s;
    record(s, 0x0809, bof(0x0010));
    {
        Out o;
        o.u32(0);
        o.u32(quint32(m_rows.size()));
        o.u16(0);
        o.u16(quint16(m_columns));
        o.u16(0);
        record(s, 0x0200, o.bytes); // DIMENSIONS
    }
    {
        Out o;
        o.u16(0x06B6);
        o.u16(0);
        o.u16(0);
        o.u32(0x40);
        o.u16(0);
        o.u16(0);
        o.u32(0);
        record(s, 0x023E, o.bytes); // WINDOW2
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        const QList<QVariant> &row = m_rows[r];
        for (int c = 0; c < qMin<qsizetype>(row.size(), 256); ++c) {
            const QVariant &v = row[c];
            // Null cells and empty texts get no record, which leaves the cell blank in the sheet.
            if (v.isNull())
                continue;
            Out o;
            o.u16(quint16(r));
            o.u16(quint16(c));
            o.u16(15);
            if (RecordModel::holdsNumber(v)) {
                o.f64(v.toDouble());
                record(s, 0x0203, o.bytes); // NUMBER
            } else {
                const QString text = cellText(v).left(255);
                if (text.isEmpty())
                    continue;
                o.raw(unicodeString(text, false));
                record(s, 0x0204, o.bytes); // LABEL
            }
        }
    }
    record(s, 0x000A, {});

    QByteArray out = g.bytes;
    // The sheet's offset counts from the start of the stream, which is the size of the globals
    // since the sheet follows them directly. It is known only now, hence the placeholder.
    qToLittleEndian(quint32(g.bytes.size()), out.data() + boundsheetAt);
    out.append(s.bytes);
    // Kept out of the mini stream, which readers handle less uniformly.
    if (out.size() < 4096)
        out.append(QByteArray(4096 - out.size(), '\0'));
    return out;
}

QByteArray XlsWriter::file() const
{
    const QByteArray book = workbook();
    // Rounds up to whole sectors: 4096 bytes take 8, 4097 take 9.
    const quint32 bookSectors = quint32((book.size() + kSector - 1) / kSector);
    quint32 fat = 1, difat = 0;
    // The allocation table must also cover its own sectors, so its size is repeated until it
    // settles. With 127 book sectors, one table sector makes 129 in total, which needs two; the
    // total of 130 still needs two, and the loop ends. The header can list 109 table sectors; from
    // the 110th on, extra DIFAT sectors list 127 each.
    for (;;) {
        const quint32 total = bookSectors + 1 + fat + difat;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    // Sectors are numbered in the order they are appended below: book, directory, FAT, DIFAT. The
    // header is not counted, so sector n starts at byte 512 * (n + 1). Changing the append order
    // means changing these numbers.
    const quint32 dirSector = bookSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fat;

    QList<quint32> table(int(fat * 128), kFree);
    // The book is one unbroken chain, each sector naming the next: 8 sectors give 1, 2 … 7 and
    // then the end marker.
    for (quint32 i = 0; i < bookSectors; ++i)
        table[int(i)] = i + 1 < bookSectors ? i + 1 : kEnd;
    table[int(dirSector)] = kEnd;
    for (quint32 i = 0; i < fat; ++i)
        table[int(firstFat + i)] = kFatSect;
    for (quint32 i = 0; i < difat; ++i)
        table[int(firstDifat + i)] = kDifSect;

    Out h;
    h.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.raw(QByteArray(16, '\0'));
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    // Sector size as a power of two: 9 gives 512 and must agree with kSector.
    h.u16(9);
    h.u16(6);
    h.raw(QByteArray(6, '\0'));
    h.u32(0);
    h.u32(fat);
    h.u32(dirSector);
    h.u32(0);
    // Streams shorter than this belong in the mini stream. workbook() pads to 4096 bytes, so none
    // is needed and the mini table that follows is given as empty.
    h.u32(0x1000);
    h.u32(kEnd);
    h.u32(0);
    h.u32(difat ? firstDifat : kEnd);
    h.u32(difat);
    for (quint32 i = 0; i < 109; ++i)
        h.u32(i < fat ? firstFat + i : kFree);

    QByteArray out = h.bytes;
    QByteArray padded = book;
    padded.append(QByteArray(int(bookSectors * kSector - book.size()), '\0'));
    out.append(padded);
    // The root's child 1 is the index of the "Workbook" entry, whose stream starts at sector 0.
    // Two unused entries fill the directory up to one full sector, 4 * 128 = 512.
    QByteArray dir = dirEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0)
        + dirEntry(QStringLiteral("Workbook"), 2, kFree, 0, quint32(book.size())) + dirEntry(QString(), 0, kFree, 0, 0)
        + dirEntry(QString(), 0, kFree, 0, 0);
    out.append(dir);
    Out f;
    for (quint32 v : table)
        f.u32(v);
    out.append(f.bytes);
    Out d;
    // Continues the header's list: the first DIFAT sector holds table sectors 109 to 235, the
    // second 236 to 362. The last 4 bytes of each link to the next one or end the chain.
    for (quint32 i = 0; i < difat; ++i) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 index = 109 + i * 127 + k;
            d.u32(index < fat ? firstFat + index : kFree);
        }
        d.u32(i + 1 < difat ? firstDifat + i + 1 : kEnd);
    }
    out.append(d.bytes);
    return out;
}

// error must not be null, as it is written on failure without a check. Rows dropped at the limit
// do not make this fail; droppedRows() tells of them.
bool XlsWriter::save(const QString &path, QString *error) const
{
    QFile f(path);
    const QByteArray bytes = file();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        *error = QStringLiteral("无法写入%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace sw
