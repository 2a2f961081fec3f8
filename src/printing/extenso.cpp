/*
 * Spells a Money amount in Portuguese words. extenso rejects negatives and amounts above
 * kExtensoMaxCents, splits the whole reais into millions, thousands and units, spells each group
 * with grupo, adds the currency word, then appends centavos for the last two digits. Example:
 * 1.234.567,89 gives "um milhão , duzentos e trinta e quatro mil , quinhentos e sessenta e sete
 * reais e oitenta e nove centavos ".
 */
#include "printing/extenso.h"

namespace qv {

namespace {

// Indexed by value from 1 to 19, with 10 to 19 reached as 10 + units digit; index 0 is empty, so a
// zero digit adds nothing.
const char* const kUnidades[20] = {"",       "um ",      "dois ",     "tres ",      "quatro ",
                                   "cinco ", "seis ",    "sete ",     "oito ",      "nove ",
                                   "dez ",   "onze ",    "doze ",     "treze ",     "quatorze ",
                                   "quinze ", "dezesseis ", "dezessete ", "dezoito ", "dezenove "};
const char* const kDezenas[10] = {"",          "",          "vinte ",   "trinta ",  "quarenta ",
                                  "cinquenta ", "sessenta ", "setenta ", "oitenta ", "noventa "};
const char* const kCentenas[10] = {"",            "cento ",     "duzentos ",   "trezentos ",  "quatrocentos ",
                                   "quinhentos ", "seiscentos ", "setecentos ", "oitocentos ", "novecentos "};

QString w(const char* word)
{
    return QString::fromLatin1(word);
}

// One group of three digits (0 to 999).
QString grupo(int n)
{
    if (n == 100)
        return QStringLiteral("cem ");
    // Example 115: h=1, d=1, u=5 gives "cento " then "e quinze ". Example 21 gives "vinte " then
    // "e um ". Only 100 itself is "cem".
    const int h = n / 100, d = n / 10 % 10, u = n % 10;
    QString out;
    if (h > 0)
        out += w(kCentenas[h]);
    if (d > 1)
        out += (h > 0 ? QStringLiteral("e ") : QString()) + w(kDezenas[d]);
    if (d == 1)
        out += (h > 0 ? QStringLiteral("e ") : QString()) + w(kUnidades[10 + u]);
    if (d != 1 && u != 0)
        out += (h == 0 && d == 0 ? QString() : QStringLiteral("e ")) + w(kUnidades[u]);
    return out;
}

// The cents: their "e " depends on the integer part before them.
QString centavos(int c, bool temInteiro)
{
    const int d = c / 10, u = c % 10;
    QString out;
    if (d > 1)
        out += (temInteiro ? QStringLiteral("e ") : QString()) + w(kDezenas[d]);
    // Ten to nineteen come from the same list as the units.
    if (d == 1)
        out += (temInteiro ? QStringLiteral("e ") : QString()) + w(kUnidades[10 + u]);
    if (d != 1 && u != 0)
        out += (d > 1 || temInteiro ? QStringLiteral("e ") : QString()) + w(kUnidades[u]);
    // One cent is "centavo". Zero cents add nothing, so 5,00 ends at "cinco reais ".
    if (c == 1)
        out += QStringLiteral("centavo ");
    else if (c != 0)
        out += QStringLiteral("centavos ");
    return out;
}

}  // namespace

QString extenso(Money valor, QString* message)
{
    const qint64 cents = valor.cents();
    // This bound keeps the millions at 999 or less, so the int casts below cannot overflow.
    if (cents < 0 || cents > kExtensoMaxCents) {
        if (message)
            *message = kExtensoImpossivel;
        return QString();
    }
    const qint64 inteiro = cents / 100;
    const int milhoes = int(inteiro / 1000000);
    const int milhares = int(inteiro / 1000 % 1000);
    const int unidades = int(inteiro % 1000);

    QString out;
    if (milhoes != 0) {
        out += grupo(milhoes);
        out += milhoes == 1 ? QStringLiteral("milhão ") : QStringLiteral("milhões ");
        if (milhares != 0 || unidades != 0)
            out += QStringLiteral(", ");
    }
    if (milhares != 0) {
        out += grupo(milhares) + QStringLiteral("mil ");
        if (unidades != 0)
            out += QStringLiteral(", ");
    }
    out += grupo(unidades);

    // "real" belongs to exactly one real only: 2.001,00 is "dois mil , um reais".
    if (inteiro != 0) {
        // Reached only with millions and nothing below them: 2.000.000,00 gives "dois milhões de
        // reais ".
        if (milhares == 0 && unidades == 0)
            out += QStringLiteral("de reais ");
        else if (inteiro == 1)
            out += QStringLiteral("real ");
        else
            out += QStringLiteral("reais ");
    }

    // With a whole-number part of zero the leading "e" is dropped: 0,05 gives "cinco centavos ".
    out += centavos(int(cents % 100), inteiro != 0);
    return out;
}

QString maiusculas(const QString& text)
{
    // Accented letters too: a receipt reading "MILHõES" looks broken.
    return text.toUpper();
}

}  // namespace qv
