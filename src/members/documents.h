#pragma once
// Brazilian taxpayer numbers: the individual's CPF and the company's CNPJ.
// The checks take the text as typed or stored (with or without its
// punctuation) and say whether its check digits hold.

#include <QString>

namespace qv {

// Points and dash are ignored, surrounding blanks too; the first eleven
// characters must be digits, not all the same, with matching check digits.
// What follows the eleventh character is not looked at.
bool cpfValido(const QString& text);
// The same for a CNPJ: points, slash and dash ignored, fourteen digits.
bool cnpjValido(const QString& text);

// The two check digits that complete nine digits into a CPF, or an empty
// text when the input is not nine digits.
QString cpfCheckDigits(const QString& first9);
// The two check digits that complete twelve digits into a CNPJ, or an
// empty text when the input is not twelve digits.
QString cnpjCheckDigits(const QString& first12);

// "999.999.999-99" from eleven digits; anything else comes back unchanged.
QString formatCpf(const QString& digits11);
// "99.999.999/9999-99" from fourteen digits; anything else unchanged.
QString formatCnpj(const QString& digits14);

}  // namespace qv
