#pragma once
// Pictures the office keeps as JPEG: the members' and dependents' photos and
// the union's logo. Decoding a file or a stored column, fitting a picture
// into a square canvas, and encoding it again. No widgets: the photo dialog
// and the logo dialog draw what these functions make.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace qv::members {

inline const QString kImageLoadError = QStringLiteral("Erro ao carregar imagem");

// Quality of every JPEG the program writes: a portrait of a few hundred
// pixels stays well under 30 kB, which a rural link sends in a blink, with
// no blocks visible on the printed card.
inline constexpr int kJpegQuality = 90;

// Where a w x h picture lands on a square canvas of `side` pixels:
// - taller than wide (or square) and at least `side` high: scaled to `side` high;
// - otherwise, narrower than high or narrower than `side`: not scaled;
// - otherwise (at least as wide as high and at least `side` wide): scaled to `side` wide;
// the scaled size rounded to the nearest pixel, a half to the even
// neighbour, and centred (offsets rounded down). nullopt for a picture
// with no pixels, which has no scale.
std::optional<QRect> fitPlacement(QSize source, int side);

// The picture drawn at its fitPlacement on a side x side canvas filled with
// `margin`. nullopt for a null or empty picture. The photo dialog's working
// canvas uses side 700; the union logo 700 for its preview and 300 for the
// logo itself.
std::optional<QImage> fitToSquare(const QImage& source, int side, const QColor& margin = Qt::white);

// A whole JPEG: nullopt when the bytes are not JPEG, do not decode, end
// before the picture does (a file cut short would otherwise show grey
// where its end was lost) or give a picture with no pixels.
std::optional<QImage> decodeJpeg(const QByteArray& bytes);
// The same for a file; nullopt as well when it cannot be read.
std::optional<QImage> readJpegFile(const QString& path);
// The picture as JPEG at kJpegQuality; empty for a null picture.
QByteArray encodeJpeg(const QImage& image);

}  // namespace qv::members
