#pragma once
#include <QString>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace sw {

// A grid as an Excel 97-2003 workbook: its visible columns with their
// captions (under a row of title groups when it has them), in the order
// shown, every row, then the footer; numbers stay numbers. ".xls" is added
// to a name without it.
// savedAs: the file written, its name as it ended up.
bool ExportGridToXls(const QAbstractItemView &grid, QString path, QString *error, QString *savedAs = nullptr);

// Where an export goes: the save dialog, unless a test put an answer in its
// place (an empty path: the operator cancelled).
using SavePathAsker = std::function<QString(QWidget *parent, const QString &filter)>;
QString AskExportPath(QWidget *parent, const QString &filter);
void SetExportPathAsker(SavePathAsker asker);

// What the bar is told once a workbook is written: where to find it.
QString ExportedText(const QString &savedAs);

} // namespace sw
