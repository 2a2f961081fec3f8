#pragma once
// An amount written out in Portuguese words, as receipts print it under
// the figures ("a importância de ...").

#include <QString>

#include "db/money.h"

namespace qv {

// The largest amount that can be written out: 999.999.999,99.
inline constexpr qint64 kExtensoMaxCents = 99999999999;

// Shown to the user when an amount cannot be written out.
inline const QString kExtensoImpossivel = QStringLiteral(
    "VALOR SUPERIOR A R$ 999.999.999,99 MILHÕES,"
    "OU BASE PARA DESCRIÇÃO É NULO."
    "EXTENSO IMPOSSÍVEL DE SER GERADO."
    "FAVOR PROCEDER A CORREÇÃO.");

// Lower-case words, each followed by one blank ("um real ", "dois mil ,
// um reais "), or an empty text for zero. A negative amount or one above
// the limit gives an empty text and puts kExtensoImpossivel in *message
// (left untouched otherwise).
QString extenso(Money valor, QString* message = nullptr);

// Capitals as receipts print them, accented letters included.
QString maiusculas(const QString& text);

}  // namespace qv
