#pragma once
#include <QString>

class QAbstractItemView;
class QPrinter;
class QWidget;

namespace sw {

class ModalRunner;

// A grid on paper: a heading, the titles in their two levels, every row and
// the footer, the table fitted to the page width with each column as wide as
// its text needs; the titles repeat on every page.
void PrintGrid(const QAbstractItemView &grid, const QString &heading, QPrinter *printer);
// The same in the print preview, from which the operator prints.
void PreviewGrid(const QAbstractItemView &grid, const QString &heading, ModalRunner &runner, QWidget *parent);

} // namespace sw
