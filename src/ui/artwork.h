#pragma once
// The product's own pictures, drawn rather than shipped as files.

#include <QPixmap>
#include <QRectF>

class QPainter;

namespace qv::ui {

inline constexpr int kSplashWidth = 545;
inline constexpr int kSplashHeight = 404;

// Background of the product's pictures: a field-green band.
void paintBackdrop(QPainter& p, const QRectF& area);
// The product mark (a sprout in a ring) inside `area`, kept square.
void paintMark(QPainter& p, const QRectF& area);
// The picture shown while the program starts.
QPixmap splashPixmap();

}  // namespace qv::ui
