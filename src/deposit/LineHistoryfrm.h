#pragma once
#include <QDialog>

class QTableWidget;
class QLabel;

namespace sw {

class LineHistoryReader;

// One line's movements from the chained history, oldest first, with the
// values each changed.
class TfrmLineHistory : public QDialog
{
    Q_OBJECT

public:
    TfrmLineHistory(LineHistoryReader &history, qint64 lineId, const QString &title, QWidget *parent = nullptr);

    QTableWidget *grdHistory;
    QLabel *lblChain;
};

} // namespace sw
