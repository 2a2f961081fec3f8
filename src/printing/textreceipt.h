#pragma once
// Receipts for the receipt printer: lines of plain text meant for 32
// columns of a fixed-pitch font. Builders only; printing lives in
// printing/render/textprint.h.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "printing/receipts.h"

namespace qv::printing {

inline constexpr int kTextColumns = 32;

// Cuts `texto` to `max` characters, then pads it with blanks up to `quant`
// characters: on the right when `tipo` is 1 (left-aligned), on the left
// when 0. A text already `quant` long or longer is not cut to `quant`.
QString e(const QString& texto, int quant, int tipo, int max);

// Centres `texto` in `tamanho` columns: (tamanho - length) / 2 blanks on
// each side and the odd one at the end. Longer texts come back unchanged.
QString centraliza(const QString& texto, int tamanho);

// The buffer of a dues receipt; `via` is the copy number on the separator.
QStringList duesTextLines(const UnionHeader& h, const DuesReceipt& r, int via);
// The buffers printed for the copies chosen: the text form prints at most two.
QList<QStringList> duesTextCopies(const UnionHeader& h, const DuesReceipt& r);

QStringList cashTextLines(const UnionHeader& h, const CashReceipt& r, int via);
// One buffer, two when the caller asked for two copies.
QList<QStringList> cashTextCopies(const UnionHeader& h, const CashReceipt& r);

// The lines as they go to the printer: each centred to 32 columns.
QStringList printableLines(const QStringList& buffer);
// The same joined by "\n", UTF-8.
QByteArray printableText(const QStringList& buffer);

}  // namespace qv::printing
