// CPF and CNPJ checks: punctuation, every check digit, the 0/1 remainders
// that fold into the digit 0, repeated digits, and malformed text.

#include <gtest/gtest.h>

#include "members/documents.h"

namespace {

// One table row: the input text, whether the check should accept it, and a reason that is printed
// with the text when the expectation fails.
struct Case {
    const char* text;
    bool valid;
    const char* why;
};

TEST(Documents, CpfCheck)
{
    // The remainder cases pin the rule that a remainder of 0 or 1 gives check digit 0. Otherwise
    // the digit is 11 minus the remainder. For 529982247, the CPF weights 10 down to 2 give 295,
    // and 295 mod 11 = 9, so the first check digit is 11 − 9 = 2.
    const Case cases[] = {
        {"529.982.247-25", true, "punctuated"},
        {"52998224725", true, "bare digits"},
        {"  529.982.247-25 ", true, "surrounding blanks"},
        {"529982.247-25", true, "partial punctuation"},
        {"529.982.247-35", false, "wrong first check digit"},
        {"529.982.247-26", false, "wrong second check digit"},
        {"907.483.378-06", true, "first digit from remainder 0"},
        {"304.011.980-06", true, "first digit from remainder 1"},
        {"129.040.479-80", true, "second digit from remainder 0"},
        {"876.232.860-30", true, "second digit from remainder 1"},
        {"188.874.233-00", true, "both digits from remainder 1"},
        {"907.483.378-16", false, "remainder 0 must give 0, not 11 or 1"},
        {"304.011.980-16", false, "remainder 1 must give 0, not 10"},
        {"111.111.111-11", false, "eleven equal digits"},
        {"00000000000", false, "eleven zeros"},
        {"999.999.999-99", false, "eleven nines"},
        {"111.111.111-11X", false, "equal digits are not rescued by a trailing character"},
        {"529.982.247-2", false, "ten digits"},
        {"", false, "empty"},
        {"   .   .   -  ", false, "bare input mask"},
        {"529.982.247-2A", false, "letter in place of a digit"},
        {"ABC.982.247-25", false, "letters"},
        {"529 982 247 25", false, "inner blanks are not punctuation"},
        {"529/982/247-25", false, "slash is not CPF punctuation"},
        {"\u0665\u0662\u0669\u0669\u0668\u0662\u0662\u0664\u0667\u0662\u0665", false, "non-ASCII digits"},
        {"529.982.247-25X", true, "characters after the eleventh are not examined"},
        {"5299822472599", true, "extra digits after the eleventh are not examined"},
    };
    // Each case is converted from UTF-8 first, so the escaped non-ASCII digits reach the check as
    // real characters rather than bytes.
    for (const Case& c : cases)
        EXPECT_EQ(qv::cpfValido(QString::fromUtf8(c.text)), c.valid) << c.text << " — " << c.why;
}

TEST(Documents, CnpjCheck)
{
    // The same rule applies as for CPF, with fourteen digits. Repeated digits, short input,
    // letters and inner blanks are refused; trailing characters past the fourteenth are ignored.
    const Case cases[] = {
        {"11.444.777/0001-61", true, "punctuated"},
        {"11444777000161", true, "bare digits"},
        {" 11.444.777/0001-61  ", true, "surrounding blanks"},
        {"11.444.777/0001-71", false, "wrong first check digit"},
        {"11.444.777/0001-62", false, "wrong second check digit"},
        {"05.031.878/0001-08", true, "first digit from remainder 0"},
        {"80.685.080/0001-03", true, "first digit from remainder 1"},
        {"97.729.875/0001-60", true, "second digit from remainder 0"},
        {"51.306.045/0001-20", true, "second digit from remainder 1"},
        {"62.988.233/0001-00", true, "both digits from remainder 1"},
        {"80.685.080/0001-13", false, "remainder 1 must give 0, not 10"},
        {"11.111.111/1111-11", false, "fourteen equal digits"},
        {"00000000000000", false, "fourteen zeros"},
        {"11.444.777/0001-6", false, "thirteen digits"},
        {"", false, "empty"},
        {"  .   .   /    -  ", false, "bare input mask"},
        {"11.444.777/0001-6A", false, "letter in place of a digit"},
        {"AB.444.777/0001-61", false, "letters"},
        {"11 444 777 0001 61", false, "inner blanks are not punctuation"},
        {"11.444.777/0001-61X", true, "characters after the fourteenth are not examined"},
    };
    // The failure message carries both the text and the reason, so one bad row is identifiable
    // among the rest.
    for (const Case& c : cases)
        EXPECT_EQ(qv::cnpjValido(QString::fromUtf8(c.text)), c.valid) << c.text << " — " << c.why;
}

TEST(Documents, CompletesAndFormatsNumbers)
{
    // Both CPF check digits are computed from the nine-digit base. The digits 25 match the
    // punctuated valid case above.
    EXPECT_EQ(qv::cpfCheckDigits(QStringLiteral("529982247")), QStringLiteral("25"));
    // Both digits come from remainder 1, so each folds to 0.
    EXPECT_EQ(qv::cpfCheckDigits(QStringLiteral("188874233")), QStringLiteral("00"));
    // The CNPJ weights 5,4,3,2,9,8,7,6,5,4,3,2 over 114447770001 sum to 214. Then 214 mod 11 = 5
    // and 11 − 5 = 6, the first digit of 61.
    EXPECT_EQ(qv::cnpjCheckDigits(QStringLiteral("114447770001")), QStringLiteral("61"));
    // Eight digits are too few to complete, and the result is an empty string rather than a guess.
    EXPECT_TRUE(qv::cpfCheckDigits(QStringLiteral("52998224")).isEmpty());
    // A non-digit in the base also yields an empty result.
    EXPECT_TRUE(qv::cnpjCheckDigits(QStringLiteral("11444777000A")).isEmpty());

    // The formatters only insert punctuation into a bare digit string of the exact length.
    EXPECT_EQ(qv::formatCpf(QStringLiteral("52998224725")), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(qv::formatCnpj(QStringLiteral("11444777000161")), QStringLiteral("11.444.777/0001-61"));
    // Text that is not a bare number is left alone rather than mangled.
    EXPECT_EQ(qv::formatCpf(QStringLiteral("529.982.247-25")), QStringLiteral("529.982.247-25"));
    // Thirteen digits are one short of a CNPJ, so the text comes back unchanged.
    EXPECT_EQ(qv::formatCnpj(QStringLiteral("1144477700016")), QStringLiteral("1144477700016"));
}

}  // namespace
