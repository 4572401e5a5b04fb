#pragma once

class QWidget;

namespace sw {

class ModalRunner;
class ReportEngine;

// The report on screen, with zoom, print, page setup, save as PDF and save as
// spreadsheet (the detail rows).
void PreviewReport(const ReportEngine &report, ModalRunner &runner, QWidget *parent);

} // namespace sw
