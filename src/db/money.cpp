/*
 * Converts amounts between integer cents and text. Server decimals go through fromSqlText and
 * typed fields through parse; both end in centsOf, which builds cents from separate whole and
 * fraction digits. readAmount adds the "R$" prefix, the empty-field rule and checkAmount's sign
 * and column bounds on top of parse, and returns a message instead of failing. Output runs the
 * other way through toSql, toPlain and toScreen, with grouped inserting the thousands points.
 */
#include "db/money.h"

namespace qv {

namespace {

// Digits only, with at most `maxDecimals` after the separator at `sep`.
std::optional<qint64> centsOf(QStringView intPart, QStringView fracPart, bool negative)
{
    if (intPart.isEmpty() && fracPart.isEmpty())
        return std::nullopt;
    // Fifteen whole digits keep whole * 100 + frac within qint64.
    if (fracPart.size() > 2 || intPart.size() > 15)
        return std::nullopt;
    qint64 whole = 0;
    for (QChar c : intPart) {
        if (!c.isDigit())
            return std::nullopt;
        whole = whole * 10 + c.digitValue();
    }
    qint64 frac = 0;
    for (QChar c : fracPart) {
        if (!c.isDigit())
            return std::nullopt;
        frac = frac * 10 + c.digitValue();
    }
    // A single decimal digit is tenths: "12,5" gives frac 5, scaled to 50, so 1250 cents.
    if (fracPart.size() == 1)
        frac *= 10;
    qint64 cents = whole * 100 + frac;
    return negative ? -cents : cents;
}

QString grouped(qint64 whole)
{
    QString digits = QString::number(whole);
    QString out;
    int n = digits.size();
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        // left counts the digits still to come, and a point follows each digit that leaves a
        // multiple of three: 1234567 gives "1.234.567".
        int left = n - i - 1;
        if (left > 0 && left % 3 == 0)
            out += QLatin1Char('.');
    }
    return out;
}

}  // namespace

std::optional<Money> Money::fromSqlText(QStringView text)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    qsizetype dot = t.indexOf(QLatin1Char('.'));
    QStringView whole = dot < 0 ? t : t.left(dot);
    QStringView frac = dot < 0 ? QStringView() : t.mid(dot + 1);
    // The server may send more decimals than two (e.g. computed values);
    // they must be zeros for the amount to be exact.
    while (frac.size() > 2 && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // "12.500" reaches here as "12" and "50", giving 1250; "1.234" keeps three decimals, and
    // centsOf refuses it.
    auto c = centsOf(whole, frac, negative);
    if (!c)
        return std::nullopt;
    return Money(*c);
}

Money Money::fromSql(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integer columns hold whole units, so 7 becomes 700 cents.
        return Money(value.toLongLong() * 100);
    default:
        break;
    }
    // Every other type goes through its text form, and unreadable text reads as zero.
    return fromSqlText(value.toString()).value_or(Money());
}

std::optional<Money> Money::parse(QStringView text)
{
    QStringView t = text.trimmed();
    if (t.startsWith(QLatin1String("R$")))
        t = t.mid(2).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const auto ascii = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    QStringView whole = comma < 0 ? t : t.left(comma);
    QStringView frac = comma < 0 ? QStringView() : t.mid(comma + 1);
    // A comma needs one or two digits after it, so "12," and "12,345" are refused.
    if (comma >= 0 && (frac.isEmpty() || frac.size() > 2))
        return std::nullopt;
    for (QChar c : frac)
        if (!ascii(c))
            return std::nullopt;
    // Thousands points: the first group has one to three digits, every
    // later group exactly three.
    QString digits;
    if (whole.contains(QLatin1Char('.'))) {
        const auto groups = whole.split(QLatin1Char('.'));
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QStringView g = groups[i];
            if (i == 0 ? (g.isEmpty() || g.size() > 3) : g.size() != 3)
                return std::nullopt;
            // "0.500" is someone's fifty cents typed with a point, not five
            // hundred reais: a grouped number never starts with a zero.
            if (i == 0 && g.startsWith(QLatin1Char('0')))
                return std::nullopt;
            digits += g;
        }
    } else {
        digits = whole.toString();
    }
    for (QChar c : digits)
        if (!ascii(c))
            return std::nullopt;
    if (digits.isEmpty() && frac.isEmpty())
        return std::nullopt;
    // Leading zeros are dropped so they don't count toward the fifteen-digit limit: "0012" becomes
    // "12", and a lone "0" is kept.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    auto c = centsOf(digits, frac, false);
    if (!c)
        return std::nullopt;
    return Money(*c);
}

QString amountTooLarge(Money max)
{
    return QStringLiteral("Valor acima do permitido! O máximo é ") + max.toScreen() + QLatin1Char('.');
}

std::optional<QString> checkAmount(Money value, Money max)
{
    // parse never yields a negative, so one that reaches here gets the invalid message rather than
    // the bound message.
    if (value.cents() < 0)
        return kInvalidAmount;
    if (value > max)
        return amountTooLarge(max);
    return std::nullopt;
}

TypedAmount readAmount(QStringView text, Money max, EmptyAmount empty)
{
    TypedAmount r;
    QStringView t = text.trimmed();
    if (t.startsWith(QLatin1String("R$")))
        t = t.mid(2).trimmed();
    // A blank field, or a bare "R$", means zero only when the caller asked for that; r then holds
    // zero cents and no message.
    if (t.isEmpty() && empty == EmptyAmount::Zero)
        return r;
    const auto m = Money::parse(text);
    if (!m) {
        r.message = kInvalidAmount;
        return r;
    }
    r.value = *m;
    if (auto refused = checkAmount(*m, max))
        r.message = *refused;
    return r;
}

QString Money::toSql() const
{
    // The sign is written separately from the magnitude: -5 cents gives "-0.05", a sign that
    // splitting the signed value would lose.
    qint64 a = cents_ < 0 ? -cents_ : cents_;
    return QStringLiteral("%1%2.%3")
        .arg(cents_ < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toPlain() const
{
    qint64 a = cents_ < 0 ? -cents_ : cents_;
    // 123456789 cents gives "1.234.567,89".
    return QStringLiteral("%1%2,%3")
        .arg(cents_ < 0 ? QStringLiteral("-") : QString())
        .arg(grouped(a / 100))
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toScreen() const
{
    return QStringLiteral("R$ ") + toPlain();
}

}  // namespace qv
