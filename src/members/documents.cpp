/*
 * Checks, completes and formats the Brazilian CPF (11 digits) and CNPJ (14 digits) numbers by
 * their two modulo-11 check digits. The validators strip the mask's punctuation and surrounding
 * spaces, require the leading 11 or 14 characters to be ASCII digits that are not all the same,
 * and compare both recomputed digits. The first check digit is computed from the base and the
 * second from the base plus the first. Formatting adds the mask only to a digit string of the
 * exact length.
 */
#include "members/documents.h"

namespace qv {

namespace {

// ASCII only: digits of other scripts, which QChar::isDigit accepts, are refused.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allAsciiDigits(QStringView s)
{
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

QString stripped(const QString& text, QStringView punctuation)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!punctuation.contains(c))
            out.append(c);
    // Trimmed after the punctuation is removed, so " 123.456.789-09 " works, while an inner space
    // stays and fails the digit check.
    return out.trimmed();
}

// Modulo 11 with remainders 0 and 1 both giving the digit 0.
int mod11Digit(int sum)
{
    // Sum 23 leaves 1 and gives 0; sum 22 leaves 0 and gives 0; sum 162 leaves 8 and gives 3.
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

int cpfDigit(QStringView digits)
{
    // Weights count down to 2 from one more than the number of digits.
    int sum = 0;
    // Nine digits use weights 10 down to 2; ten digits use 11 down to 2.
    int weight = int(digits.size()) + 1;
    for (QChar c : digits)
        sum += (c.unicode() - '0') * weight--;
    return mod11Digit(sum);
}

int cnpjDigit(QStringView digits)
{
    // Weights 2..9 repeating from the right.
    int sum = 0;
    // For twelve digits, the weights read from the left are 5,4,3,2,9,8,7,6,5,4,3,2.
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    return mod11Digit(sum);
}

// The number proper: `length` ASCII digits, not all of them the same.
bool plausibleNumber(QStringView digits, qsizetype length)
{
    if (digits.size() < length)
        return false;
    digits = digits.left(length);
    if (!allAsciiDigits(digits))
        return false;
    // Eleven zeros, whose computed check digits are 0 and 0, are refused here.
    for (QChar c : digits)
        if (c != digits[0])
            return true;
    return false;
}

}  // namespace

bool cpfValido(const QString& text)
{
    const QString s = stripped(text, u".-");
    if (!plausibleNumber(s, 11))
        return false;
    const QStringView d(s);
    // d[9] is checked against the first nine digits; d[10] is checked against the first ten, which
    // include d[9].
    return cpfDigit(d.left(9)) == d[9].unicode() - '0' && cpfDigit(d.left(10)) == d[10].unicode() - '0';
}

bool cnpjValido(const QString& text)
{
    const QString s = stripped(text, u".-/");
    if (!plausibleNumber(s, 14))
        return false;
    const QStringView d(s);
    return cnpjDigit(d.left(12)) == d[12].unicode() - '0' && cnpjDigit(d.left(13)) == d[13].unicode() - '0';
}

QString cpfCheckDigits(const QString& first9)
{
    // Any other length, or a non-digit, gives an empty string.
    if (first9.size() != 9 || !allAsciiDigits(first9))
        return {};
    const int d10 = cpfDigit(first9);
    const QString ten = first9 + QChar(u'0' + d10);
    return QString(QChar(u'0' + d10)) + QChar(u'0' + cpfDigit(ten));
}

QString cnpjCheckDigits(const QString& first12)
{
    if (first12.size() != 12 || !allAsciiDigits(first12))
        return {};
    const int d13 = cnpjDigit(first12);
    const QString thirteen = first12 + QChar(u'0' + d13);
    return QString(QChar(u'0' + d13)) + QChar(u'0' + cnpjDigit(thirteen));
}

QString formatCpf(const QString& digits11)
{
    // Anything else, such as text that is already masked, is returned unchanged.
    if (digits11.size() != 11 || !allAsciiDigits(digits11))
        return digits11;
    return digits11.left(3) + u'.' + digits11.mid(3, 3) + u'.' + digits11.mid(6, 3) + u'-' + digits11.mid(9, 2);
}

QString formatCnpj(const QString& digits14)
{
    if (digits14.size() != 14 || !allAsciiDigits(digits14))
        return digits14;
    return digits14.left(2) + u'.' + digits14.mid(2, 3) + u'.' + digits14.mid(5, 3) + u'/' + digits14.mid(8, 4)
           + u'-' + digits14.mid(12, 2);
}

}  // namespace qv
