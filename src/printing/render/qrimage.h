#pragma once
// The QR symbol of a card's link as a picture, made in memory: black
// modules on white, 3 pixels a module, with the standard quiet zone of
// four modules around it.

#include <QByteArray>
#include <QImage>

#include "cards/link.h"

namespace qv::cards {

inline constexpr int kQrPixelsPerModule = 3;
inline constexpr int kQrQuietModules = 4;

QImage qrImage(const QrSymbol& symbol, int pixelsPerModule = kQrPixelsPerModule);
// The link's symbol (payload: byte-order mark + link) as PNG bytes; empty
// when the link cannot be encoded.
QByteArray qrPng(const QString& link);
// A Pix payload's symbol (plain ASCII, error correction M, as banking apps
// read them) as PNG bytes; empty when it cannot be encoded.
QByteArray pixPng(const QString& payload);

}  // namespace qv::cards
