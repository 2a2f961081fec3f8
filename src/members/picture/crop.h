#pragma once
// The cut-outs of the picture dialogs: a selection of fixed proportions
// dragged over the working canvas (3:4 for a portrait, 1.1:1 for the
// union's logo), and the pixels inside its outline.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

namespace qv::members {

// The working canvas of the photo dialog, and its result frame.
inline constexpr int kCanvasSide = 700;
inline constexpr int kResultWidth = 79;
inline constexpr int kResultHeight = 105;

// Width to height of a selection, as a fraction.
struct CropRatio {
    int width;
    int height;
};
inline constexpr CropRatio kPortraitRatio{3, 4};
inline constexpr CropRatio kLogoRatio{11, 10};

// The moving corner of the selection for the pointer: `ratio` times as
// wide as high, the pointer's horizontal position ignored
// (x = origin.x + trunc(r y) - trunc(r origin.y); for a portrait r = 0.75).
// The height is kept
// on the canvas of `side` pixels and, when the corner would leave it on the
// right, shortened until it fits, so a selection never reaches off the
// picture.
QPoint cropCorner(QPoint origin, QPoint pointer, int side = kCanvasSide, CropRatio ratio = kPortraitRatio);
// The pixels inside the selection's one-pixel outline, which runs through
// the origin and the corner: nullopt for a click (corner = origin), a drag
// upward or leftward, or an outline with nothing inside.
std::optional<QRect> cropArea(QPoint origin, QPoint corner);
// Those pixels of the clean canvas as a picture of their own size; nullopt
// as cropArea, or when they are not all on the canvas.
std::optional<QImage> cutOut(const QImage& canvas, QPoint origin, QPoint corner);

}  // namespace qv::members
