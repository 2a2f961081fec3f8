/*
 * Tests Money's parsing of typed amounts, its limits by column width and its exact round trip
 * through server decimal text and screen text. Also covers the date helpers, where one sentinel
 * date stands for "no date" in both directions. Each table test runs every case and reports the
 * failing text.
 */
#include <gtest/gtest.h>

#include "db/dates.h"
#include "db/money.h"

using qv::Money;

TEST(Money, ParsesWhatOperatorsType)
{
    // A case whose cents are nullopt must be refused.
    struct Case {
        const char* text;
        std::optional<qint64> cents;
    };
    // A point only separates thousands, so "1.234" is 1234 reais (123400 cents), while ",99" is 99
    // cents.
    const Case cases[] = {
        // Accepted: digits, one decimal comma, thousands points between
        // groups of three, "R$" and blanks around.
        {"0", 0}, {"12", 1200}, {"12,5", 1250}, {"12,50", 1250}, {" 72,00 ", 7200}, {"1.234,56", 123456},
        {"R$ 1.234,56", 123456}, {"R$1.234.567,89", 123456789}, {"1.234", 123400}, {",99", 99}, {"007,10", 710},
        // Refused: negatives, points out of place, a second comma, more
        // than two decimals, other digits and letters, nothing at all.
        {"-10", std::nullopt}, {"-3,00", std::nullopt}, {"1.2.3", std::nullopt}, {"12.50", std::nullopt},
        {"1.23,00", std::nullopt}, {"1234.567", std::nullopt}, {".123", std::nullopt}, {"1..234", std::nullopt},
        {"12,345", std::nullopt}, {"1,2,3", std::nullopt}, {"12,", std::nullopt}, {"1 234", std::nullopt},
        {"abc", std::nullopt}, {"12a", std::nullopt}, {"\xd9\xa1\xd9\xa2", std::nullopt}, {"", std::nullopt},
        {"R$", std::nullopt}, {"+5", std::nullopt}, {"9999999999999999", std::nullopt}, {"0.500", std::nullopt},
        {"00.100", std::nullopt},
    };
    for (const Case& c : cases) {
        auto m = Money::parse(QString::fromUtf8(c.text));
        // ASSERT stops the loop on a mismatch before *c.cents is read for a refused case.
        ASSERT_EQ(m.has_value(), c.cents.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->cents(), *c.cents) << c.text;
        }
    }
}

TEST(Money, TypedAmountsAreBoundedByTheirColumn)
{
    // Ten digits with two of them decimal leave eight whole digits, so the largest value is
    // 99999999.99; five digits give 999.99.
    const Money till = Money::columnMax(10);
    EXPECT_EQ(till.toSql(), QStringLiteral("99999999.99"));
    EXPECT_EQ(Money::columnMax(5).toSql(), QStringLiteral("999.99"));

    auto ok = qv::readAmount(u"99.999.999,99", till);
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.value, till);
    // One cent over the largest value is refused, and the message quotes that largest value in
    // screen form.
    auto big = qv::readAmount(u"100.000.000,00", till);
    EXPECT_FALSE(big.ok());
    EXPECT_EQ(big.message, QStringLiteral("Valor acima do permitido! O máximo é R$ 99.999.999,99."));
    // Malformed text of any kind, including the empty string, gets the same generic message.
    for (const char16_t* bad : {u"-10", u"1.2.3", u"abc", u""})
        EXPECT_EQ(qv::readAmount(bad, till).message, QStringLiteral("Valor inválido!")) << QString::fromUtf16(bad).toStdString();
    // A field left empty may stand for zero where the form says so.
    auto empty = qv::readAmount(u"  ", till, qv::EmptyAmount::Zero);
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value.isZero());

    // checkAmount returns a message on refusal and nullopt on acceptance: negative amounts are
    // refused, the maximum itself passes, and one cent more is refused.
    EXPECT_EQ(qv::checkAmount(Money::fromCents(-1), till), QStringLiteral("Valor inválido!"));
    EXPECT_FALSE(qv::checkAmount(till, till).has_value());
    EXPECT_TRUE(qv::checkAmount(till + Money::fromCents(1), till).has_value());
}

TEST(Money, ServerTextRoundTripsExactly)
{
    struct Case {
        const char* sql;
        qint64 cents;
        const char* screen;
    };
    const Case cases[] = {
        {"0.00", 0, "R$ 0,00"},       {"0.10", 10, "R$ 0,10"},           {"33.33", 3333, "R$ 33,33"},
        {"1000.00", 100000, "R$ 1.000,00"}, {"-5.05", -505, "R$ -5,05"}, {"999999999.99", 99999999999, "R$ 999.999.999,99"},
    };
    for (const Case& c : cases) {
        Money m = Money::fromSql(QString::fromLatin1(c.sql));
        EXPECT_EQ(m.cents(), c.cents) << c.sql;
        EXPECT_EQ(m.toSql(), QString::fromLatin1(c.sql));
        EXPECT_EQ(m.toScreen(), QString::fromUtf8(c.screen));
    }
    // Sums of many cents never drift, unlike binary floating point.
    Money total;
    // 1000 additions of 10 cents make 10000 cents, exactly "100.00".
    for (int i = 0; i < 1000; ++i)
        total += Money::fromCents(10);
    EXPECT_EQ(total.toSql(), QStringLiteral("100.00"));
    // A null value reads as zero, and extra trailing zeros past two decimals are accepted.
    EXPECT_EQ(Money::fromSql(QVariant()).cents(), 0);
    EXPECT_EQ(Money::fromSql(QStringLiteral("12.3400")).cents(), 1234);
}

TEST(Dates, EmptyDateSentinelAndForms)
{
    using namespace qv::dates;
    // The sentinel reads back as an invalid QDate, and an invalid QDate writes out as the
    // sentinel.
    EXPECT_FALSE(fromSql(QStringLiteral("1899-12-30")).isValid());
    EXPECT_FALSE(fromSql(QVariant()).isValid());
    EXPECT_EQ(fromSql(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_EQ(toSql(QDate()).toString(), QStringLiteral("1899-12-30"));
    EXPECT_EQ(toSql(QDate(2025, 1, 5)).toString(), QStringLiteral("2025-01-05"));
    EXPECT_EQ(toScreen(QDate(2025, 1, 5)), QStringLiteral("05/01/2025"));
    EXPECT_EQ(toScreen(QDate()), QString());
    bool ok = false;
    // A blank mask is valid input meaning no date, so ok is true; an impossible day sets ok to
    // false.
    EXPECT_FALSE(fromScreen(QStringLiteral("  /  /    "), &ok).isValid());
    EXPECT_TRUE(ok);
    EXPECT_EQ(fromScreen(QStringLiteral("31/12/2024"), &ok), QDate(2024, 12, 31));
    EXPECT_TRUE(ok);
    fromScreen(QStringLiteral("31/02/2024"), &ok);
    EXPECT_FALSE(ok);
    // Each digit of the number becomes one dotted component: 4038 gives 4.0.3.8.
    EXPECT_EQ(dottedVersion(4038), QStringLiteral("4.0.3.8"));
    // Only a real date counts as given: the empty date and the days around
    // it do not.
    for (const QDate& d : {QDate(), kEmpty, QDate(1899, 12, 31), QDate(1, 1, 1)})
        EXPECT_FALSE(isGiven(d)) << d.toString().toStdString();
    for (const QDate& d : {QDate(1900, 1, 1), QDate(1980, 3, 15)})
        EXPECT_TRUE(isGiven(d)) << d.toString().toStdString();
}
