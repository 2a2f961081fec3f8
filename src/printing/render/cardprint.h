#pragma once
// The cards' pictures and the provisional card as a PDF. The artwork is
// drawn, not shipped: a field-green front and back, and a small model of
// each card type for the type dialog.

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

#include "cards/provisional.h"

namespace qv::cards {

enum class Art { Front, Back };
// The card's artwork at `width` pixels (the card's proportions); `tipo`
// tints the front of a member's card type (0: the neutral card).
QImage cardArt(Art side, int width, int tipo = 0);
// The delivered-card picture of the buttons.
QImage deliveredCard(int width);
// A card with the holder's data laid on it, as the confirmation dialog
// shows it before a request.
QImage cardPreview(const CardData& card, int width);

// "Provisorio" for one holder: the link and its QR symbol for the
// holder's id and kind, the layout chosen, the fields of `card`. Empty
// when the link cannot be made (the installation has no verification
// settings) or the page cannot be drawn.
QByteArray provisionalPdf(const CardData& card, bool viagem, const QDate& today, const QString& link);

}  // namespace qv::cards
