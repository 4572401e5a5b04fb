#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace sw {

// A real Excel 97-2003 workbook (BIFF8 in a compound file) with one sheet:
// what Excel, WPS and LibreOffice open. Numbers stay numbers; texts longer
// than a cell label holds (255 characters) are cut; rows past the format's
// 65536 are dropped and reported.
class XlsWriter
{
public:
    explicit XlsWriter(const QString &sheetName = QStringLiteral("Sheet1"));

    void setHeader(const QStringList &captions);
    void addRow(const QList<QVariant> &cells);
    int droppedRows() const { return m_dropped; }

    QByteArray workbook() const; // the BIFF8 stream
    QByteArray file() const; // the compound file to write to disk
    bool save(const QString &path, QString *error) const;

    static constexpr int kMaxRows = 65536;

private:
    QString m_sheet;
    QList<QList<QVariant>> m_rows;
    int m_columns = 0;
    int m_dropped = 0;
};

} // namespace sw
