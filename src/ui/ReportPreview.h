#pragma once
#include <QString>

class QWidget;

namespace sw {

class ModalRunner;
class Prompter;
class ReportEngine;

// The report on screen, with zoom, print, page setup, save as PDF and save as
// spreadsheet (the detail band's columns under their titles). The file
// dialogs run through the modal runner and messages through the prompter,
// as every other screen's do.
void PreviewReport(const ReportEngine &report, ModalRunner &runner, Prompter &prompter, QWidget *parent);

// Asks for a file to save to; the suffix is added when the name lacks it.
// Empty when the operator cancels.
QString AskSaveFileName(ModalRunner &runner, QWidget *parent, const QString &caption, const QString &name,
                        const QString &filter, const QString &suffix);

} // namespace sw
