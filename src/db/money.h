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
    // What an operator types: "1.234,56", "1234,56", "R$ 12,00", "12.50".
    static std::optional<Money> parse(QStringView text);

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

}  // namespace qv
