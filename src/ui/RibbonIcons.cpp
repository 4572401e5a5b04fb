/*
 * Paints the ribbon's icons from shapes in code, so they need no image files. Each icon function
 * hands its drawing steps to drawnIcon, which runs them once per pixel density on a fresh
 * transparent pixmap. Coordinates run from 0 to 32 with y growing downwards, and later shapes
 * cover earlier ones, so the order of the calls is part of the picture.
 */
#include "ui/RibbonIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace sw {

namespace {

// An icon drawn on a 32-unit square, at the ribbon's size and twice it.
QIcon drawnIcon(int size, const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // For size 24 the factors are 0.75 and 1.5, so the same coordinates fill the 24 and the 48
        // pixel pixmap.
        p.scale(size * scale / 32.0, size * scale / 32.0);
        draw(p);
        // The painter has to release the pixmap before it is changed and copied into the icon.
        p.end();
        // Set only after drawing: a painter opened on a pixmap with ratio 2 scales by 2 itself,
        // and the picture would come out twice too large.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon StoredWineIcon(int size)
{
    return drawnIcon(size, [](QPainter &p) {
        // The card, behind.
        p.setPen(QPen(QColor(0x3b, 0x5b, 0x8c), 1.2));
        p.setBrush(QColor(0xdc, 0xe8, 0xf7));
        p.drawRoundedRect(QRectF(13, 11, 17, 12), 2, 2);
        p.setPen(QPen(QColor(0x3b, 0x5b, 0x8c), 1.4));
        p.drawLine(QPointF(16, 15), QPointF(27, 15));
        p.drawLine(QPointF(16, 19), QPointF(24, 19));
        // The bottle, in front.
        QPainterPath bottle;
        // The outline, the label and the cap are symmetric about x = 9; move a point on one side
        // and its partner must move too.
        bottle.moveTo(7.5, 2);
        bottle.lineTo(10.5, 2);
        bottle.lineTo(10.5, 9);
        bottle.cubicTo(14, 11, 14, 13, 14, 15);
        bottle.lineTo(14, 29);
        bottle.quadTo(14, 30.5, 12.5, 30.5);
        bottle.lineTo(5.5, 30.5);
        bottle.quadTo(4, 30.5, 4, 29);
        bottle.lineTo(4, 15);
        bottle.cubicTo(4, 13, 4, 11, 7.5, 9);
        bottle.closeSubpath();
        p.setPen(QPen(QColor(0x4a, 0x12, 0x1c), 1.2));
        p.setBrush(QColor(0x8e, 0x1b, 0x2e));
        p.drawPath(bottle);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf3, 0xe3, 0xb5));
        p.drawRect(QRectF(5.2, 18, 7.6, 6));
        p.setBrush(QColor(0xc9, 0xa2, 0x3f));
        p.drawRect(QRectF(7.2, 1.2, 3.6, 2.6));
    });
}

QIcon DashboardIcon(int size)
{
    return drawnIcon(size, [](QPainter &p) {
        p.setPen(QPen(QColor(0x3b, 0x5b, 0x8c), 1.4));
        p.drawLine(QPointF(3, 3), QPointF(3, 29));
        p.drawLine(QPointF(3, 29), QPointF(30, 29));
        p.setPen(QPen(QColor(0x4a, 0x12, 0x1c), 1.0));
        p.setBrush(QColor(0x8e, 0x1b, 0x2e));
        // All three bars end at y = 28, just above the axis at 29: 17 + 11, 10 + 18 and 20 + 8. To
        // change a height, change top and height together.
        p.drawRect(QRectF(7, 17, 5, 11));
        p.setBrush(QColor(0xc9, 0xa2, 0x3f));
        p.drawRect(QRectF(15, 10, 5, 18));
        p.setBrush(QColor(0xdc, 0xe8, 0xf7));
        p.drawRect(QRectF(23, 20, 5, 8));
        p.setPen(QPen(QColor(0x3b, 0x5b, 0x8c), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(6, 13), QPointF(13, 8), QPointF(19, 11), QPointF(28, 4)}));
    });
}

} // namespace sw
