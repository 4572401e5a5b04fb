#pragma once
#include "borrowing/BorrowLedger.h"

#include <QComboBox>

namespace sw {

class ModalRunner;
class Prompter;
class TSysset;

// Says what stops a borrow or a return and moves to the box it concerns;
// false when nothing does.
bool SayEntryProblem(Prompter &prompter, const BorrowLedger::Problem &problem, QWidget *item, QWidget *quantity);

// The borrowable item of an entry: typed by input code, chosen from the
// list, or picked by category with "...". Says which item it holds when
// the box is left or the list closes.
class JieJiuItemBox : public QComboBox
{
    Q_OBJECT

public:
    JieJiuItemBox(const QList<BorrowableItem> &items, QWidget *parent = nullptr);

    QString foodNo() const { return m_no; }
    QString foodName() const { return m_name; }
    // The "..." picker; empty no on Cancel.
    void choose(const QString &no, const QString &name);

signals:
    void itemChanged();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void resolve();

    QList<BorrowableItem> m_items;
    QString m_no;
    QString m_name;
};

} // namespace sw
