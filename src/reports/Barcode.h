#pragma once
#include <QByteArray>
#include <QRectF>
#include <QString>

class QPainter;

namespace sw {

enum class BarcodeType { Code128, Qr };

// Draws the symbol of data into the rectangle (device units), black on
// white; Code 128 fills it, a QR code stays square and centred. False with
// *error when the data cannot be encoded (a Chinese text in Code 128, say).
bool paintBarcode(QPainter &painter, const QRectF &target, BarcodeType type, const QString &data, QString *error);

} // namespace sw
