#pragma once
#include <QString>

class QAbstractItemView;

namespace sw {

// A grid as an Excel 97-2003 workbook: its visible columns with their
// captions (under a row of title groups when it has them), in the order
// shown, every row, then the footer; numbers stay numbers. ".xls" is added
// to a name without it.
bool ExportGridToXls(const QAbstractItemView &grid, QString path, QString *error);

} // namespace sw
