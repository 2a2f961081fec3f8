// Amounts in words: the reference strings are written out by hand from the
// rules (each word followed by one blank, ", " joins kept).

#include <gtest/gtest.h>

#include "printing/extenso.h"

using namespace qv;

TEST(Extenso, WritesAmountsOutByTheRules)
{
    // One amount in cents and the exact words expected for it, trailing blank included.
    struct Case {
        qint64 cents;
        const char* words;
    };
    // Zero gives an empty string, and "de reais" follows only round millions: 100100 cents is
    // 1.001,00, written "um mil , um reais ", while 100000000 is "um milhão de reais ".
    const Case cases[] = {
        {0, ""},
        {1, "um centavo "},
        {5, "cinco centavos "},
        {10, "dez centavos "},
        {15, "quinze centavos "},
        {100, "um real "},
        {101, "um real e um centavo "},
        {115, "um real e quinze centavos "},
        {200, "dois reais "},
        {1000, "dez reais "},
        {1600, "dezesseis reais "},
        {2550, "vinte e cinco reais e cinquenta centavos "},
        {10000, "cem reais "},
        {10100, "cento e um reais "},
        {10500, "cento e cinco reais "},
        {11000, "cento e dez reais "},
        {99999, "novecentos e noventa e nove reais e noventa e nove centavos "},
        {100000, "um mil reais "},
        {100100, "um mil , um reais "},
        {200100, "dois mil , um reais "},
        {2150050, "vinte e um mil , quinhentos reais e cinquenta centavos "},
        {100000000, "um milhão de reais "},
        {100000100, "um milhão , um reais "},
        {200000000, "dois milhões de reais "},
        {99999999999,
         "novecentos e noventa e nove milhões , novecentos e noventa e nove mil , novecentos e noventa e nove "
         "reais e noventa e nove centavos "},
    };
    // Every amount in range must also leave the message empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cents);
        QString message;
        EXPECT_EQ(extenso(Money::fromCents(c.cents), &message), QString::fromUtf8(c.words));
        EXPECT_TRUE(message.isEmpty());
    }

    for (qint64 bad : {qint64(100000000000), qint64(-100)}) {
        SCOPED_TRACE(bad);
        QString message;
        EXPECT_EQ(extenso(Money::fromCents(bad), &message), QString());
        EXPECT_EQ(message, QStringLiteral("VALOR SUPERIOR A R$ 999.999.999,99 MILHÕES,OU BASE PARA DESCRIÇÃO É NULO."
                                          "EXTENSO IMPOSSÍVEL DE SER GERADO.FAVOR PROCEDER A CORREÇÃO."));
    }

    // Receipts print capitals of a to z only.
    EXPECT_EQ(maiusculas(extenso(Money::fromCents(200000000))), QStringLiteral("DOIS MILHÕES DE REAIS "));
}
