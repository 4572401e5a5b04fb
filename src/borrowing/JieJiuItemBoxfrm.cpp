/*
 * Keeps the item of an entry as a number and name, apart from the text on screen. Typed or listed
 * text goes through resolve, a picker's result through choose; both store the pair before they
 * emit itemChanged, so a listener reads the new item. SayEntryProblem shows why an entry is
 * refused and sets the focus for correcting it.
 */
#include "borrowing/JieJiuItemBoxfrm.h"

#include "base/Prompter.h"

#include <QCompleter>
#include <QLineEdit>

namespace sw {

bool SayEntryProblem(Prompter &prompter, const BorrowLedger::Problem &problem, QWidget *item, QWidget *quantity)
{
    if (!problem.any())
        return false;
    ShowMsg(prompter, problem.text);
    if (problem.focus == BorrowLedger::Problem::Focus::Item)
        item->setFocus();
    else if (problem.focus == BorrowLedger::Problem::Focus::Quantity)
        quantity->setFocus();
    return true;
}

JieJiuItemBox::JieJiuItemBox(const QList<BorrowableItem> &items, QWidget *parent)
    : QComboBox(parent)
    , m_items(items)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    for (const BorrowableItem &i : items)
        addItem(i.inputCode + QLatin1Char(' ') + i.name, i.no);
    completer()->setFilterMode(Qt::MatchStartsWith);
    // A combo box makes its first added row current, so the selection is taken back to start with
    // no item.
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, &JieJiuItemBox::resolve);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &JieJiuItemBox::resolve);
}

void JieJiuItemBox::choose(const QString &no, const QString &name)
{
    m_no = no.trimmed();
    m_name = m_no.isEmpty() ? QString() : name;
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(-1);
        setEditText(m_name);
    }
    emit itemChanged();
}

void JieJiuItemBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    resolve();
}

void JieJiuItemBox::resolve()
{
    const QString text = currentText().trimmed();
    QString no, name;
    if (!text.isEmpty()) {
        // A row of the list, an input code, or the name typed in full.
        for (const BorrowableItem &i : std::as_const(m_items))
            if (text == i.inputCode + QLatin1Char(' ') + i.name || text == i.inputCode || text == i.name
                || text == i.no) {
                no = i.no;
                name = i.name;
                break;
            }
    }
    // Leaving the box can bring both editingFinished and the focus event here; the second run
    // finds the same item and stays silent. Text that matches nothing clears a held item but stays
    // in the box as typed.
    if (no == m_no && (no.isEmpty() || name == m_name))
        return;
    m_no = no;
    m_name = name;
    {
        const QSignalBlocker blocker(this);
        if (!name.isEmpty())
            setEditText(name);
    }
    emit itemChanged();
}

} // namespace sw
