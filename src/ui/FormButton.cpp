/*
 * Makes named push buttons and stacks a dialog's body over its button row.
 */
#include "ui/FormButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

QPushButton *FormButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

void LayOutDialog(QWidget *dialog, QLayout *body, std::initializer_list<QPushButton *> buttons, int bodyStretch)
{
    auto *row = new QHBoxLayout;
    // The stretch goes in first, so it takes the spare width and pushes the buttons to the right.
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(body, bodyStretch);
    layout->addLayout(row);
}

} // namespace sw
