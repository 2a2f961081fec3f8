#pragma once
// Exact amounts in integer cents. Text forms exist only at the edges:
// "1234.56" to and from the server, "R$ 1.234,56" on screen.

#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace qv {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    // Server text ("12.5", "-3.00", "7"); anything else is nullopt.
    static std::optional<Money> fromSqlText(QStringView text);
    // A DECIMAL column as read (text under high precision; integers too).
    // NULL and unreadable values read as zero.
    static Money fromSql(const QVariant& value);
    // What an operator types, by the one rule of every amount field (see
    // readAmount below); nullopt for anything else, negatives included.
    static std::optional<Money> parse(QStringView text);
    // The largest amount a DECIMAL(precision, 2) column holds.
    static constexpr Money columnMax(int precision)
    {
        qint64 c = 1;
        for (int i = 0; i < precision; ++i)
            c *= 10;
        return Money(c - 1);
    }

    constexpr qint64 cents() const { return cents_; }
    QString toSql() const;     // "1234.56"
    QString toScreen() const;  // "R$ 1.234,56"
    QString toPlain() const;   // "1.234,56"
    QVariant toVariant() const { return toSql(); }

    constexpr Money operator+(Money o) const { return Money(cents_ + o.cents_); }
    constexpr Money operator-(Money o) const { return Money(cents_ - o.cents_); }
    constexpr Money operator-() const { return Money(-cents_); }
    constexpr Money operator*(qint64 n) const { return Money(cents_ * n); }
    Money& operator+=(Money o) { cents_ += o.cents_; return *this; }
    Money& operator-=(Money o) { cents_ -= o.cents_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool isZero() const { return cents_ == 0; }

private:
    constexpr explicit Money(qint64 c) : cents_(c) {}
    qint64 cents_ = 0;
};

// Amounts typed by an operator. One rule for every amount field of the
// program, screens and operations alike:
//   - ASCII digits, at most one decimal comma followed by one or two digits;
//   - thousands points only between groups of three digits ("1.234,56");
//   - an optional "R$" in front and blanks around;
//   - never negative.
// Accepted: "0", "12", "12,5", "1.234,56", "R$ 1.234.567,89", ",99".
// Refused:  "-10", "1.2.3", "12.50", "12,345", "1,2,3", "abc", "١٢".
inline const QString kInvalidAmount = QStringLiteral("Valor inválido!");

// "Valor acima do permitido! O máximo é R$ 99.999.999,99."
QString amountTooLarge(Money max);

struct TypedAmount {
    Money value;       // meaningful only when ok()
    QString message;   // kInvalidAmount or amountTooLarge(max) when refused
    bool ok() const { return message.isEmpty(); }
};

enum class EmptyAmount { Invalid, Zero };

// Reads a typed amount and checks it against the column it is written to
// (`max`, usually Money::columnMax(p) of a DECIMAL(p,2) column). An empty
// field is refused unless `empty` says it means zero.
TypedAmount readAmount(QStringView text, Money max, EmptyAmount empty = EmptyAmount::Invalid);

// The same bounds for an amount that reached an operation already parsed:
// nullopt when it can be written, else the message to show.
std::optional<QString> checkAmount(Money value, Money max);

}  // namespace qv
