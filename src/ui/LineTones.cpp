/*
 * Gives each line state its background colour. The brush for grid lines and the legend that
 * explains it both draw on colourOf, so a colour changed there changes in both.
 */
#include "ui/LineTones.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>

namespace sw {
namespace {

QColor colourOf(LineTone tone)
{
    switch (tone) {
    case LineTone::Cancelled:
        return QColor(0xFD, 0xD0, 0xBD);
    case LineTone::Retrieved:
        return QColor(0x79, 0xD3, 0xFF);
    case LineTone::Expired:
        return QColor(0xB3, 0xFF, 0xDE);
    case LineTone::Plain:
        break;
    }
    return {};
}

} // namespace

QVariant LineToneBrush(LineTone tone)
{
    const QColor c = colourOf(tone);
    // A plain line yields an invalid QVariant, not a brush, so no background is set for it.
    return c.isValid() ? QVariant(QBrush(c)) : QVariant();
}

// The labels belong to parent; the returned layout has no owner until the caller places it.
QHBoxLayout *NewLineToneLegend(QWidget *parent)
{
    auto *legend = new QHBoxLayout;
    for (const auto &[text, tone] : {std::pair{QStringLiteral("取消的存酒"), LineTone::Cancelled},
                                     std::pair{QStringLiteral("已取存酒"), LineTone::Retrieved},
                                     std::pair{QStringLiteral("到期未取"), LineTone::Expired}}) {
        auto *l = new QLabel(text, parent);
        // Without this the label would not paint its Window colour.
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, colourOf(tone));
        l->setPalette(p);
        l->setContentsMargins(6, 2, 6, 2);
        legend->addWidget(l);
    }
    return legend;
}

} // namespace sw
