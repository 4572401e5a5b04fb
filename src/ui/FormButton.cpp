#include "ui/FormButton.h"

#include <QPushButton>

namespace sw {

QPushButton *FormButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace sw
