/*
 * Computes the moving corner of a fixed-ratio selection (cropCorner), the inner rectangle of its
 * outline (cropArea), and copies that rectangle from the canvas (cutOut).
 */
#include "members/picture/crop.h"

#include <algorithm>

namespace qv::members {

QPoint cropCorner(QPoint origin, QPoint pointer, int side, CropRatio ratio)
{
    // Integer division truncates toward zero, as trunc(r * y) does.
    auto widthOf = [&](int y) { return ratio.width * y / ratio.height; };
    const int last = std::max(0, side - 1);
    int y = std::clamp(pointer.y(), 0, last);
    auto xAt = [&](int height) { return origin.x() + widthOf(height) - widthOf(origin.y()); };
    // Example: portrait 3:4, origin (600,0), pointer y 200. xAt(200) is 750, past 699, so y falls
    // to 133, where xAt is 699. The loop never goes above origin.y.
    while (y > origin.y() && xAt(y) > last)
        --y;
    return {xAt(y), y};
}

std::optional<QRect> cropArea(QPoint origin, QPoint corner)
{
    if (corner.x() - origin.x() < 2 || corner.y() - origin.y() < 2)
        return std::nullopt;
    return QRect(origin + QPoint(1, 1), corner - QPoint(1, 1));
}

std::optional<QImage> cutOut(const QImage& canvas, QPoint origin, QPoint corner)
{
    const std::optional<QRect> area = cropArea(origin, corner);
    if (!area || !canvas.rect().contains(*area))
        return std::nullopt;
    QImage piece = canvas.copy(*area);
    if (piece.isNull())
        return std::nullopt;
    return piece;
}

}  // namespace qv::members
