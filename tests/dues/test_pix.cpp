// The Pix BR Code: the CRC, the payload field by field as a banking app
// reads it back, the names and cities made plain, and the key checks.

#include <gtest/gtest.h>

#include "dues/pix.h"

using namespace qv;
using namespace qv::dues::pix;

namespace {

using Fields = QList<QPair<QString, QString>>;

// Returns the value of the first field with the given id, or an empty string when no field has it;
// the tests read that empty string as "no such field".
QString valueOf(const Fields& f, const QString& id)
{
    for (const auto& [k, v] : f)
        if (k == id)
            return v;
    return QString();
}

// A payload that fails to parse fails the current test but still yields an empty list, so the
// checks that follow fail instead of crashing.
Fields parsed(const QString& payload)
{
    const auto f = fields(payload);
    EXPECT_TRUE(f.has_value()) << qPrintable(payload);
    return f.value_or(Fields{});
}

}  // namespace

TEST(Pix, Crc16CcittFalseKnownVectors)
{
    // CRC-16/CCITT-FALSE uses polynomial 0x1021, starts at 0xFFFF, and has no reflection or final
    // xor. "123456789" is the standard check input, and an empty input returns the start value
    // unchanged.
    EXPECT_EQ(crc16("123456789"), 0x29B1);
    EXPECT_EQ(crc16(""), 0xFFFF);
    EXPECT_EQ(crc16("A"), 0xB915);
}

TEST(Pix, TheCentralBanksExampleIsBuiltByteForByte)
{
    // Random key, no amount, no transaction id: the payload of the
    // published example, CRC 1D3D.
    const QString p = brCode({QStringLiteral("123e4567-e12b-12d1-a456-426655440000"), QStringLiteral("Fulano de Tal"),
                              QStringLiteral("BRASILIA"), Money(), QString()});
    // The whole payload is compared, so any change in field order, lengths or the CRC fails the
    // test.
    EXPECT_EQ(p, QStringLiteral("00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-42665544000052040000"
                                "53039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D"));
    EXPECT_TRUE(crcHolds(p));
}

TEST(Pix, PayloadDecodedBackFieldByField)
{
    // A CPF key, a name and a city with accents that are longer than their fields, 12345 cents,
    // and a transaction id built from a union code and a member number.
    const QString p = brCode({QStringLiteral("123.456.789-09"), QStringLiteral("Sindicato dos Trabalhadores Rurais de São João"),
                              QStringLiteral("São João do Oeste"), Money::fromCents(12345),
                              txid(QStringLiteral("2151"), QStringLiteral("00.123-A"))});
    ASSERT_FALSE(p.isEmpty());
    EXPECT_TRUE(crcHolds(p));
    const Fields f = parsed(p);
    QStringList ids;
    for (const auto& [id, v] : f)
        ids << id;
    // The top-level ids come back in this order. Field 26 holds nested id/value pairs that parse
    // the same way.
    EXPECT_EQ(ids, (QStringList{"00", "26", "52", "53", "54", "58", "59", "60", "62", "63"}));
    EXPECT_EQ(valueOf(f, "00"), "01");
    const Fields account = parsed(valueOf(f, "26"));
    EXPECT_EQ(valueOf(account, "00"), "br.gov.bcb.pix");
    EXPECT_EQ(valueOf(account, "01"), "12345678909") << "a CPF key travels as its digits";
    EXPECT_EQ(valueOf(f, "52"), "0000");
    EXPECT_EQ(valueOf(f, "53"), "986");
    // Amounts use a dot and two decimals, so 12345 cents becomes "123.45".
    EXPECT_EQ(valueOf(f, "54"), "123.45");
    EXPECT_EQ(valueOf(f, "58"), "BR");
    // The name is cut to 25 characters. The city is made plain and cut to 15, so "São João do
    // Oeste" becomes "Sao Joao do Oes".
    EXPECT_EQ(valueOf(f, "59"), "Sindicato dos Trabalhador") << "25 characters";
    EXPECT_EQ(valueOf(f, "60"), "Sao Joao do Oes");
    // Subfield 05 inside field 62 holds the txid: "S", the union code, "M", then the member number
    // without its punctuation.
    EXPECT_EQ(valueOf(parsed(valueOf(f, "62")), "05"), "S2151M00123A");
    EXPECT_EQ(valueOf(f, "63").size(), 4);

    // One character changed anywhere breaks the CRC.
    QString broken = p;
    // Switches position 40 between '1' and '2', so the character surely changes whatever it was.
    broken[40] = broken[40] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    EXPECT_FALSE(crcHolds(broken));
}

TEST(Pix, AmountsTextsAndTransactionIds)
{
    struct Case {
        qint64 cents;
        const char* amount;  // nullptr: no amount field
    };
    // Zero cents gives no amount field at all. The other cases show the format: 1 becomes "0.01",
    // 2450 becomes "24.50", 123456789 becomes "1234567.89".
    for (const Case& c : {Case{0, nullptr}, Case{1, "0.01"}, Case{3000, "30.00"}, Case{2450, "24.50"},
                          Case{123456789, "1234567.89"}}) {
        const QString p = brCode({QStringLiteral("fulano@example.com"), QStringLiteral("X"), QStringLiteral("Y"),
                                  Money::fromCents(c.cents), QString()});
        const Fields f = parsed(p);
        EXPECT_EQ(valueOf(f, "54"), c.amount ? QString::fromLatin1(c.amount) : QString()) << c.cents;
        EXPECT_TRUE(crcHolds(p));
    }

    struct Text {
        const char* in;
        int max;
        const char* out;
    };
    // plainText strips accents, drops symbols such as º, folds repeated spaces, trims and cuts at
    // max. "Sítio Boa Vista" cut at 6 gives "Sitio ", and the trailing space is then trimmed,
    // leaving "Sitio".
    for (const Text& t : {Text{"Conceição  do  Araguaia", 15, "Conceicao do Ar"}, Text{"  Ñandú ", 25, "Nandu"},
                          Text{"ÀÉÎÕÜ çÇ", 25, "AEIOU cC"}, Text{"Sítio 3º/km 4", 25, "Sitio 3/km 4"},
                          Text{"Sítio Boa Vista", 6, "Sitio"},
                          Text{"", 25, ""}})
        EXPECT_EQ(plainText(QString::fromUtf8(t.in), t.max), QString::fromUtf8(t.out)) << t.in;

    // txid keeps only letters and digits and uppercases them, so "ação-7" becomes "ACAO7"; a
    // number of 40 digits is cut to kTxidMax.
    EXPECT_EQ(txid(QStringLiteral("2151"), QStringLiteral("123")), QStringLiteral("S2151M123"));
    EXPECT_EQ(txid(QStringLiteral("2151"), QStringLiteral("ação-7")), QStringLiteral("S2151MACAO7"));
    EXPECT_EQ(txid(QStringLiteral("2151"), QString(40, QLatin1Char('9'))).size(), kTxidMax);
    // Name and city never leave their fields empty.
    const Fields f = parsed(brCode({QStringLiteral("+5561912345678"), QStringLiteral("ªº"), QString(), Money(), {}}));
    EXPECT_FALSE(valueOf(f, "59").isEmpty());
    EXPECT_FALSE(valueOf(f, "60").isEmpty());
}

TEST(Pix, KeyValidation)
{
    struct Case {
        const char* typed;
        std::optional<KeyKind> kind;
        const char* stored;
    };
    // CPF and CNPJ keys are accepted with or without punctuation and stored as digits, as long as
    // the check digits hold. E-mails are lowercased and need a dotted domain and no spaces. Phones
    // need +55 and an area code such as 61 (01 is refused), and are stored as + followed by
    // digits. Random keys must carry hyphens and are lowercased.
    const Case cases[] = {
        {"123.456.789-09", KeyKind::Cpf, "12345678909"},
        {"12345678909", KeyKind::Cpf, "12345678909"},
        {"123.456.789-00", std::nullopt, nullptr},   // check digits wrong
        {"111.111.111-11", std::nullopt, nullptr},   // all the same digit
        {"11.222.333/0001-81", KeyKind::Cnpj, "11222333000181"},
        {"11222333000181", KeyKind::Cnpj, "11222333000181"},
        {"11.222.333/0001-80", std::nullopt, nullptr},
        {"Sindicato@Example.COM.br", KeyKind::Email, "sindicato@example.com.br"},
        {"sem-arroba.com", std::nullopt, nullptr},
        {"a@b", std::nullopt, nullptr},
        {"a b@c.com", std::nullopt, nullptr},
        {"+55 (61) 91234-5678", KeyKind::Phone, "+5561912345678"},
        {"+556132345678", KeyKind::Phone, "+556132345678"},
        {"61912345678x", std::nullopt, nullptr},
        {"+1 202 555 0100", std::nullopt, nullptr},  // not a Brazilian phone
        {"+55 61 9123", std::nullopt, nullptr},
        {"+55 (01) 91234-5678", std::nullopt, nullptr},
        {"123E4567-E12B-12D1-A456-426655440000", KeyKind::Random, "123e4567-e12b-12d1-a456-426655440000"},
        {"123e4567e12b12d1a456426655440000", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Key> k = parseKey(QString::fromUtf8(c.typed));
        // ASSERT, because the checks below dereference k and c.kind and are reached only when both
        // hold a value.
        ASSERT_EQ(k.has_value(), c.kind.has_value()) << c.typed;
        if (k) {
            EXPECT_EQ(k->kind, *c.kind) << c.typed;
            EXPECT_EQ(k->value, QString::fromUtf8(c.stored)) << c.typed;
        }
    }
    // An e-mail longer than the account field can hold is refused.
    EXPECT_FALSE(parseKey(QString(70, QLatin1Char('a')) + QStringLiteral("@x.com.br")));
    // A key that cannot be parsed makes brCode return an empty payload.
    EXPECT_TRUE(brCode({QStringLiteral("invalida"), QStringLiteral("X"), QStringLiteral("Y"), Money(), {}}).isEmpty());
}
