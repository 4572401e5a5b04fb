/*
 * Has the zint library encode the text as vector rectangles in its own units, then scales those
 * onto the target and paints them, so no bitmap is resampled.
 */
#include "reports/Barcode.h"

#include <QPainter>

#include <zint.h>

#include <memory>

namespace sw {

bool paintBarcode(QPainter &painter, const QRectF &target, BarcodeType type, const QString &data, QString *error)
{
    // The deleter frees the symbol on every return path.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        *error = QStringLiteral("条码库无法启动");
        return false;
    }
    symbol->symbology = type == BarcodeType::Qr ? BARCODE_QRCODE : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the design prints the number as text where it wants it
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), 0);
    // Codes below ZINT_ERROR are warnings and the symbol is still drawn.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        *error = QStringLiteral("条码\"%1\": %2").arg(data, QString::fromLatin1(symbol->errtxt));
        return false;
    }
    const zint_vector *v = symbol->vector;
    if (v->width <= 0 || v->height <= 0)
        return true;
    qreal sx = target.width() / v->width;
    qreal sy = target.height() / v->height;
    QPointF origin = target.topLeft();
    // The smaller scale serves both axes, keeping modules square. A symbol 25 wide and high in a
    // 200 by 100 target gets scale 4 and a margin of 50 left and right.
    if (type == BarcodeType::Qr) {
        sx = sy = qMin(sx, sy);
        origin += QPointF((target.width() - v->width * sx) / 2, (target.height() - v->height * sy) / 2);
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Rectangles form a linked list owned by the symbol, which must outlive this loop.
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            painter.drawRect(QRectF(origin.x() + r->x * sx, origin.y() + r->y * sy, r->width * sx, r->height * sy));
    painter.restore();
    return true;
}

} // namespace sw
