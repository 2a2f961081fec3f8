// The receipt printer's buffers, compared byte for byte with buffers
// written out by hand.

#include <gtest/gtest.h>

#include "printing/textreceipt.h"

using namespace qv;
using namespace qv::printing;

TEST(TextReceipt, FieldAndCentringHelpers)
{
    struct ECase {
        const char* texto;
        int quant, tipo, max;
        const char* want;
    };
    // tipo 1 keeps the text on the left and pads after it, while tipo 0 pads before it. Text is
    // first cut to max characters, then padded up to quant, and text longer than quant but within
    // max is left whole. For "AB", emoji, "CD" with max 3, the cut keeps A, B and the emoji, and
    // padding to 5 adds two blanks.
    const ECase es[] = {
        {"ABC", 5, 1, 40, "ABC  "},
        {"ABC", 5, 0, 40, "  ABC"},
        {"", 3, 0, 40, "   "},
        {"ABCDEFG", 5, 1, 40, "ABCDEFG"},      // longer than quant: not cut to it
        {"ABCDEFGHIJ", 5, 0, 8, "ABCDEFGH"},   // cut to max
        {"ABCDE", 6, 1, 3, "ABC   "},          // cut first, then padded
        {"ÁGUA", 6, 0, 40, "  ÁGUA"},          // characters, not bytes
        // An emoji is one character: padded as one, never cut in half.
        {"JO\xF0\x9F\x98\x80O", 6, 1, 40, "JO\xF0\x9F\x98\x80O  "},
        {"AB\xF0\x9F\x98\x80" "CD", 5, 1, 3, "AB\xF0\x9F\x98\x80  "},
        {"A\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3, 1, 2, "A\xF0\x9F\x98\x80 "},
    };
    for (const ECase& c : es) {
        SCOPED_TRACE(c.texto);
        // fromUtf8 makes each emoji two UTF-16 units, yet e counts it as one character.
        EXPECT_EQ(e(QString::fromUtf8(c.texto), c.quant, c.tipo, c.max), QString::fromUtf8(c.want));
    }

    struct CCase {
        const char* texto;
        int tamanho;
        const char* want;
    };
    // When the spare columns are odd, the extra blank goes on the right: "AB" in 5 leaves 3, one
    // before and two after. Text of tamanho characters or more comes back unchanged, as the 32-
    // and 33-character cases show.
    const CCase cs[] = {
        {"", 4, "    "},
        {"AB", 5, " AB  "},
        {"ABC", 5, " ABC "},
        {"ÁÉ", 4, " ÁÉ "},
        {"\xF0\x9F\x98\x80", 4, " \xF0\x9F\x98\x80  "},
        {"0123456789012345678901234567890", 32, "0123456789012345678901234567890 "},
        {"01234567890123456789012345678901", 32, "01234567890123456789012345678901"},
        {"012345678901234567890123456789012", 32, "012345678901234567890123456789012"},
    };
    for (const CCase& c : cs) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(centraliza(QString::fromUtf8(c.texto), c.tamanho), QString::fromUtf8(c.want));
    }
}

namespace {

// Joins the lines with '\n' and adds none after the last, so the buffer compared must also end
// without a newline.
QByteArray golden(std::initializer_list<const char*> lines)
{
    QByteArray out;
    for (const char* l : lines) {
        if (!out.isEmpty())
            out += '\n';
        out += l;
    }
    return out;
}

}  // namespace

TEST(TextReceipt, DuesBuffersByteForByte)
{
    UnionHeader h;
    h.nome = QStringLiteral("STR DE VILA NOVA DO SUL E REGIAO");  // 32 columns
    h.endereco = QStringLiteral("RUA A, 10");
    h.cep = QStringLiteral("95000-000");
    h.municipio = QStringLiteral("VILA NOVA");
    h.cnpj = QStringLiteral("12.345.678/0001-95");

    DuesReceipt r;
    r.recibo = 42;
    r.idSocio = 7;
    r.nome = QStringLiteral("JOSE SILVA");  // 10 characters: padded to 20
    r.matricula = QStringLiteral("123");
    r.total = Money::fromCents(7200);
    r.referenciaCurta = QStringLiteral("De 01 ate 03/2024");
    r.idUltimaMensalidade = 315;
    r.vias = 3;
    // agora fixes the date and time printed after the authentication code.
    r.agora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));

    // With vias 3 only two copies are built; with vias 1, one.
    const QList<QStringList> copies = duesTextCopies(h, r);
    ASSERT_EQ(copies.size(), 2) << "three copies chosen print two";
    for (int via : {1, 2}) {
        SCOPED_TRACE(via);
        // Lines are 32 columns wide except the address and authentication lines, which are longer
        // and printed whole. The code 0000070000420000315 reads as idSocio, recibo and
        // idUltimaMensalidade padded to 6, 6 and 7 digits.
        const QByteArray want = golden({
            "STR DE VILA NOVA DO SUL E REGIAO",
            "RUA A, 10 - 95000-000 - VILA NOVA",
            "    CNPJ: 12.345.678/0001-95    ",
            "Matricula: 123   REC. No: 000042",
            "   Nome: JOSE SILVA             ",
            via == 1 ? "------------ 1 Via -------------" : "------------ 2 Via -------------",
            "Pgto Ref. Meses         valor R$",
            "De 01 ate 03/2024          72,00",
            "================================",
            "Valor Total:               72,00",
            "                                ",
            "Autent.:0000070000420000315  05/03/2024 14:07:09",
        });
        // Each copy differs from the other only in its via line.
        EXPECT_EQ(printableText(copies[via - 1]), want);
    }
    r.vias = 1;
    EXPECT_EQ(duesTextCopies(h, r).size(), 1);
}

TEST(TextReceipt, CashBuffersByteForByte)
{
    UnionHeader h;
    h.nome = QStringLiteral("SINDICATO RURAL DE PEDRA BRANCA");  // 31 columns: one blank after
    h.endereco = QStringLiteral("AV. BRASIL, 500");
    h.cep = QStringLiteral("96100-000");
    h.municipio = QStringLiteral("PEDRA BRANCA");

    CashReceipt r;
    r.numero = QStringLiteral("123");
    r.tipo = QLatin1Char('S');
    r.idPessoa = 15;
    r.idRecibo = 4567;
    r.nome = QStringLiteral("MARIA APARECIDA DE SOUZA SILVA");  // 30 characters: cut to 26
    r.total = Money::fromCents(138950);
    r.itens = {
        {QStringLiteral("ALUGUEL"), QStringLiteral("SALA 2"), Money::fromCents(15000)},
        {QStringLiteral("MATERIAL DE EXPEDIENTE"), QString(), Money::fromCents(123450)},
        {QStringLiteral("CONTRIBUICAO ASSISTENCIAL"), QStringLiteral("MARCO"), Money::fromCents(500)},
    };
    r.agora = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58));

    for (bool two : {false, true}) {
        SCOPED_TRACE(two);
        // duasVias alone decides between one copy and two.
        r.duasVias = two;
        const QList<QStringList> copies = cashTextCopies(h, r);
        ASSERT_EQ(copies.size(), two ? 2 : 1);
        for (int via = 1; via <= copies.size(); ++via) {
            // The CNPJ label is centred alone because h.cnpj is empty. The name is cut so that
            // "Nome: " plus 26 characters fills 32 columns, and the third item's description and
            // extra are cut to 23 characters before the value.
            const QByteArray want = golden({
                "SINDICATO RURAL DE PEDRA BRANCA ",
                "AV. BRASIL, 500 - 96100-000 - PEDRA BRANCA",
                "             CNPJ:              ",
                "        REC. No: 000123         ",
                "Nome: MARIA APARECIDA DE SOUZA S",
                via == 1 ? "------------ 1 Via -------------" : "------------ 2 Via -------------",
                "Descricao item          valor R$",
                "ALUGUEL SALA 2            150,00",
                "MATERIAL DE EXPEDIENTE    1234,50",  // 33 columns: as it is
                "CONTRIBUICAO ASSISTENCI     5,00",
                "================================",
                "Valor Total:             1389,50",
                "                                ",
                "Autent.:0000150001230004567  31/12/2024 23:59:58",
            });
            EXPECT_EQ(printableText(copies[via - 1]), want);
        }
    }
}
