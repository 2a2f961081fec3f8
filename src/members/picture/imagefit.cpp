#include "members/picture/imagefit.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace qv::members {

namespace {

// n * side / d to the nearest integer, a half to the even neighbour,
// computed exactly (a scale such as 700/900 has no exact binary form).
int scaled(qint64 n, qint64 side, qint64 d)
{
    const qint64 num = n * side;
    qint64 q = num / d;
    const qint64 twice = 2 * (num % d);
    if (twice > d || (twice == d && q % 2 != 0))
        ++q;
    return int(q);
}

// The decoder makes up the end of a JPEG that stops early (grey rows, a
// warning on the console) instead of failing. A whole file has an end
// marker after the start of its last scan: inside a scan every 0xFF byte
// is followed by 0x00 or a restart marker, so neither marker can appear
// there by chance.
bool complete(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xFF\xD8"))
        return false;
    const qsizetype scan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    return scan >= 0 && bytes.indexOf(QByteArrayView("\xFF\xD9", 2), scan + 2) >= 0;
}

}  // namespace

std::optional<QRect> fitPlacement(QSize source, int side)
{
    const qint64 w = source.width(), h = source.height();
    if (w <= 0 || h <= 0 || side <= 0)
        return std::nullopt;
    int W = int(w), H = int(h);
    if (h >= w && h >= side) {
        W = scaled(w, side, h);
        H = side;
    } else if (w < h || w < side) {
        // Smaller than the canvas: drawn as it is.
    } else {
        W = side;
        H = scaled(h, side, w);
    }
    return QRect((side - W) / 2, (side - H) / 2, W, H);
}

std::optional<QImage> fitToSquare(const QImage& source, int side, const QColor& margin)
{
    const std::optional<QRect> at = fitPlacement(source.size(), side);
    if (!at)
        return std::nullopt;
    QImage canvas(side, side, QImage::Format_RGB32);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(margin);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(*at, source);
    p.end();
    return canvas;
}

std::optional<QImage> decodeJpeg(const QByteArray& bytes)
{
    if (!complete(bytes))
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    // EXIF orientation: a photo taken with the phone upright stays upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    return image;
}

std::optional<QImage> readJpegFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeJpeg(f.readAll());
}

QByteArray encodeJpeg(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        return {};
    return bytes;
}

}  // namespace qv::members
