#pragma once
#include <QTableView>

namespace sw {

class GridHeader;

// A read-only grid of whole rows that says so when it has none. Titles come
// in two levels and a footer row shows the column sums where the model
// gives them (RecordModel's header roles).
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setModel(QAbstractItemModel *model) override;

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

    // Columns take the width of their values and titles, up to a bound, and
    // this column takes the width left over (-1: the drink's or the guest's
    // column where there is one, else the last). Once staff drag a column
    // the widths are theirs.
    void setSpareColumn(int logical)
    {
        m_spare = logical;
        fitColumns();
    }
    void fitColumns();

    GridHeader *titles() const { return m_titles; }
    // Keeps the first columns in place while the others scroll sideways.
    void setFrozenColumns(int count);
    QTableView *frozenView() const { return m_frozen; }
    bool hasFooter() const;
    // The footer's text under a column; empty where it shows nothing.
    QString footerText(int logical) const;
    QWidget *footer() const { return m_footer; }

signals:
    void rowActivated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    void modelShapeChanged();
    void layoutFrozen();
    int frozenWidth() const;

    QString m_emptyText;
    GridHeader *m_titles;
    QWidget *m_footer;
    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
    int m_spare = -1;
    bool m_fitting = false;
    bool m_widthsByHand = false;
};

} // namespace sw
