/*
 * Draws a QR symbol into a one-bit picture, with dark modules in black on white inside a quiet
 * zone, and encodes such pictures as PNG bytes in memory. qrPng and pixPng differ only in the
 * payload, error correction and module size they use.
 */
#include "printing/render/qrimage.h"

#include <QBuffer>

namespace qv::cards {

QImage qrImage(const QrSymbol& symbol, int pixelsPerModule)
{
    if (symbol.isNull() || pixelsPerModule < 1)
        return {};
    // The side covers the symbol plus a quiet zone on each side: a 25-module symbol at 3 pixels a
    // module gives (25 + 8) × 3 = 99 pixels.
    const int side = (symbol.width + 2 * kQrQuietModules) * pixelsPerModule;
    QImage img(side, side, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    // Index 0 is white, so this fill leaves the quiet zone and every light module white; only dark
    // modules are painted below.
    img.fill(0);
    for (int y = 0; y < symbol.width; ++y)
        for (int x = 0; x < symbol.width; ++x) {
            if (!symbol.at(x, y))
                continue;
            const int px = (x + kQrQuietModules) * pixelsPerModule;
            const int py = (y + kQrQuietModules) * pixelsPerModule;
            for (int dy = 0; dy < pixelsPerModule; ++dy)
                for (int dx = 0; dx < pixelsPerModule; ++dx)
                    img.setPixel(px + dx, py + dy, 1);
        }
    return img;
}

namespace {

QByteArray pngOf(const QImage& img)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

}  // namespace

QByteArray pixPng(const QString& payload)
{
    // Pix payloads are encoded as Latin-1 bytes at level M and drawn at four pixels a module, not
    // the default three.
    const QImage img = qrImage(qrEncode(payload.toLatin1(), QrLevel::M), 4);
    return img.isNull() ? QByteArray() : pngOf(img);
}

QByteArray qrPng(const QString& link)
{
    const QImage img = qrImage(qrEncode(qrPayload(link)));
    if (img.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

}  // namespace qv::cards
