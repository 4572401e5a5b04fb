#pragma once
#include <QTableView>

namespace sw {

// A read-only grid of whole rows that says so when it has none.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setEmptyText(const QString &text)
    {
        m_emptyText = text;
        viewport()->update();
    }
    QString emptyText() const { return m_emptyText; }
    // The source row of the current index, or -1.
    int currentSourceRow() const;
    // Moves the current row without telling the row-change listeners (a
    // reload puts the row back); the highlight still follows.
    void setCurrentQuietly(const QModelIndex &index);

signals:
    void rowActivated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_emptyText;
};

} // namespace sw
