#pragma once
// The portrait cut-out of the photo dialog: a 3:4 selection dragged over
// the working canvas, and the pixels inside its outline.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

namespace qv::members {

// The working canvas of the photo dialog, and its result frame.
inline constexpr int kCanvasSide = 700;
inline constexpr int kResultWidth = 79;
inline constexpr int kResultHeight = 105;

// The moving corner of the selection for the pointer: three quarters as
// wide as high, the pointer's horizontal position ignored
// (x = origin.x + trunc(0.75 y) - trunc(0.75 origin.y)). The height is kept
// on the canvas of `side` pixels and, when the corner would leave it on the
// right, shortened until it fits, so a selection never reaches off the
// picture.
QPoint cropCorner(QPoint origin, QPoint pointer, int side = kCanvasSide);
// The pixels inside the selection's one-pixel outline, which runs through
// the origin and the corner: nullopt for a click (corner = origin), a drag
// upward or leftward, or an outline with nothing inside.
std::optional<QRect> cropArea(QPoint origin, QPoint corner);
// Those pixels of the clean canvas as a picture of their own size; nullopt
// as cropArea, or when they are not all on the canvas.
std::optional<QImage> cutOut(const QImage& canvas, QPoint origin, QPoint corner);

}  // namespace qv::members
