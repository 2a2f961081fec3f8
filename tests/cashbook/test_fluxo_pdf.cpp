// The printed cash flow read back from its PDF: header, both boxes with
// their column titles, lines and subtotals, balances, totals and the
// signatures, with and without the fiscal council; the rule between line
// groups; the daily form.

#include <gtest/gtest.h>

#include "printing/fluxoreport.h"
#include "printing/render/pdfrender.h"
#include "support/pdftext.h"

using namespace qv;
using fluxo::ES;
using fluxo::Linha;

namespace {

// Builds Money from integer cents, so m(123450) is printed as 1.234,50 in a line and as R$ 1234,50
// in a subtotal.
Money m(qint64 cents) { return Money::fromCents(cents); }

// The union name carries double quotes, and the first test expects them back unchanged in the
// extracted PDF text.
printing::UnionHeader header()
{
    printing::UnionHeader h;
    h.codStr = QStringLiteral("7197");
    h.nome = QStringLiteral("STR DE SANTA RITA \"DO OESTE\"");
    h.logo = test::jpegLogo();
    return h;
}

// Six lines for 5 March 2024: the two with false land in the till's box and the four with true in
// the extra box. The fourth field groups lines for the rule between them, and {} leaves a text
// column empty.
fluxo::Resultado resultado()
{
    const QDate d(2024, 3, 5);
    fluxo::Resultado r;
    r.ok = true;
    r.linhas = {
        {false, ES::Saida, d, 1, QStringLiteral("ALUGUEL"), QStringLiteral("Recibo: 101"),
         QStringLiteral("JOÃO \"ZÉ\" D\\ÁVILA"), m(123450)},
        {false, ES::Entrada, d, 2, QStringLiteral("DOAÇÕES"), QStringLiteral("Recibo: 201"), QStringLiteral("MARIA"),
         m(200000)},
        {true, ES::Entrada, d, 3, QStringLiteral("Conta: 1234-5"), QStringLiteral("Cheque: 555"), {}, m(6500)},
        {true, ES::Saida, d, 3, QStringLiteral("ÁGUA E ESGOTO"), QStringLiteral("Recibo: 102"),
         QStringLiteral("ÁGUAS DO OESTE"), m(4000)},
        {true, ES::Saida, d, 3, QStringLiteral("TELEFONE"), QStringLiteral("Recibo: 103"), QStringLiteral("LOJA"),
         m(2500)},
        {true, ES::Saida, d, 4, QStringLiteral("Conta 1234-5"), {}, QStringLiteral("Transferência entre contas"),
         m(30000)},
    };
    // Totals come from the lines themselves, so the subtotals checked later follow from them:
    // caixa 2.000,00 in against 1.234,50 out, extra 65,00 in against 40,00 + 25,00 + 300,00 =
    // 365,00 out.
    r.totais = fluxo::totais(r.linhas);
    r.saldoAnterior = m(50000);
    // Only the till's lines move the balance: 500,00 + 2.000,00 - 1.234,50 = 1.265,50, the current
    // balance the first test expects.
    r.saldoAtual = m(50000 + 200000 - 123450);
    return r;
}

// A monthly period for March 2024, printed as "Mês: 03/2024".
fluxo::Periodo marco()
{
    fluxo::Periodo p;
    p.mensal = true;
    p.mes = 3;
    p.ano = 2024;
    return p;
}

}  // namespace

TEST(FluxoPdf, MonthlyReportWithBothBoxesBalancesAndTheFiscalCouncil)
{
    admin::Board b;
    b.fiscal1 = QStringLiteral("ANTÔNIO CONSELHEIRO");
    b.fiscal3 = QStringLiteral("BEATRIZ FISCAL");
    // Two of the board's fiscal names are set, and both are expected among the signatures.
    const QByteArray pdf = report::renderPdf(printing::rpFluxo(), printing::fluxoData(header(), marco(), resultado(), b));
    // Stops here on an empty PDF, so nothing empty is stored or parsed.
    ASSERT_FALSE(pdf.isEmpty());
    const QString path = test::store(pdf, QStringLiteral("fluxo_mensal"));
    const QString t = test::pdfText(path);
    // The expected totals add the balances to the movement: entries 2.065,00 + 500,00 = 2.565,00
    // and exits 1.599,50 + 1.265,50 = 2.865,00. Subtotals have no thousands separator, but line
    // amounts do.
    for (const char* s :
         {"Página: 1", "Relatório mensal do Fluxo de Caixa", "STR DE SANTA RITA \"DO OESTE\"", "Mês: 03/2024",
          "Data Conta/Rubrica Recibo/Doc. Nome/Empresa Entrada R$ Saída R$",
          "05/03/2024 ALUGUEL Recibo: 101 JOÃO \"ZÉ\" D\\ÁVILA 1.234,50",
          "05/03/2024 DOAÇÕES Recibo: 201 MARIA 2.000,00", "Subtotal: R$ 2000,00 R$ 1234,50",
          "05/03/2024 Conta: 1234-5 Cheque: 555 65,00", "Transferência entre contas 300,00",
          "Subtotal: R$ 65,00 R$ 365,00", "Caixa mês anterior/atual: R$ 500,00 R$ 1.265,50",
          "Total: R$ 2.565,00 R$ 2.865,00", "Responsável Caixa", "Tesoureiro Geral", "ANTÔNIO CONSELHEIRO",
          "BEATRIZ FISCAL"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // The till's box comes first.
    EXPECT_LT(t.indexOf(QStringLiteral("Caixa Data")), t.indexOf(QStringLiteral("Extra Caixa Data")));
    // One image is expected in the PDF, the logo from the header.
    EXPECT_EQ(test::pdfImages(path).size(), 1);  // the logo
    // All six lines, both boxes and the signatures fit on a single page.
    EXPECT_EQ(test::pdfPages(path), 1);
}

TEST(FluxoPdf, DailyReportWithoutTheCouncilAndOneBoxOnly)
{
    fluxo::Periodo p;
    p.dia = QDate(2024, 3, 5);
    fluxo::Resultado r = resultado();
    // Keeps only the first two lines, both with false, so the extra box has nothing to print and
    // "Extra Caixa" must not appear.
    r.linhas.resize(2);
    r.totais = fluxo::totais(r.linhas);
    admin::Board b;
    b.fiscal1 = QStringLiteral("ANTÔNIO CONSELHEIRO");
    // Both a missing board and an empty one must give the daily title, the date without a space
    // after "Data:", the daily balance label and the treasurer's signature.
    for (const auto& conselho : {std::optional<admin::Board>(), std::optional<admin::Board>(admin::Board())}) {
        const QString t = test::pdfText(test::store(
            report::renderPdf(printing::rpFluxo(), printing::fluxoData(header(), p, r, conselho)),
            QStringLiteral("fluxo_diario")));
        EXPECT_TRUE(t.contains(QStringLiteral("Relatório diário do Fluxo de Caixa"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Data:05/03/2024")));
        EXPECT_TRUE(t.contains(QStringLiteral("Caixa dia anterior/atual:")));
        EXPECT_FALSE(t.contains(QStringLiteral("Extra Caixa")));
        EXPECT_TRUE(t.contains(QStringLiteral("Tesoureiro Geral")));
    }
    // Names are printed only when asked for.
    const QString sem = test::pdfText(test::store(
        report::renderPdf(printing::rpFluxo(), printing::fluxoData(header(), p, r, std::nullopt)),
        QStringLiteral("fluxo_sem_conselho")));
    // Without a board, the fiscal name set on b never reaches the text.
    EXPECT_FALSE(sem.contains(QStringLiteral("ANTÔNIO")));
    const QString com = test::pdfText(test::store(
        report::renderPdf(printing::rpFluxo(), printing::fluxoData(header(), p, r, b)),
        QStringLiteral("fluxo_com_conselho")));
    EXPECT_TRUE(com.contains(QStringLiteral("ANTÔNIO CONSELHEIRO")));
}

TEST(FluxoPdf, TheRuleAboveALineFollowsItsGroup)
{
    // Entry shows; exit of the same group hides; exit of a new group keeps.
    const QDate d(2024, 3, 5);
    fluxo::Resultado r;
    auto l = [&](ES es, int id) { return Linha{true, es, d, id, {}, {}, {}, m(100)}; };
    r.linhas = {l(ES::Saida, 1), l(ES::Saida, 1), l(ES::Entrada, 2), l(ES::Saida, 2), l(ES::Saida, 3),
                l(ES::Entrada, 4), l(ES::Saida, 5)};
    // Builds the report data without rendering, so the rows of the "extra" box can be read
    // directly.
    const report::Data data = printing::fluxoData(header(), marco(), r, std::nullopt);
    QString rules;
    for (const report::Fields& f : data.rows.value(QStringLiteral("extra")))
        rules += f.value(QStringLiteral("sep")).isEmpty() ? QLatin1Char('-') : QLatin1Char('|');
    // Traced row by row: the first exit of group 1 shows, its repeat hides, the entry of 2 shows,
    // the exit of 2 after it hides, the exit of 3 after an exit hides, the entry of 4 shows, and
    // the exit of 5 after that entry shows.
    EXPECT_EQ(rules, QStringLiteral("|-|--||"));
}

TEST(FluxoPdf, SubtotalsAndTotalsForm)
{
    // Zero still prints both decimals, and large sums get no thousands separator: 123456789 cents
    // is R$ 1234567,89.
    EXPECT_EQ(fluxo::subtotal(m(0)), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(fluxo::subtotal(m(150)), QStringLiteral("R$ 1,50"));
    EXPECT_EQ(fluxo::subtotal(m(123456789)), QStringLiteral("R$ 1234567,89"));
    // 100,00 in against 100,03 out: entries become the exits.
    fluxo::Resultado r;
    // The till's box is 3 cents apart, and its entries are raised to the exits' 100,03. The extra
    // box is 5 cents apart and keeps its own figures.
    r.linhas = {{false, ES::Entrada, {}, 1, {}, {}, {}, m(10000)}, {false, ES::Saida, {}, 2, {}, {}, {}, m(10003)},
                {true, ES::Entrada, {}, 3, {}, {}, {}, m(10000)}, {true, ES::Saida, {}, 3, {}, {}, {}, m(10005)}};
    const fluxo::Totais t = fluxo::totais(r.linhas);
    EXPECT_EQ(t.caixaEntradas, m(10003));
    EXPECT_EQ(t.caixaSaidas, m(10003));
    EXPECT_EQ(t.extraEntradas, m(10000));  // 0,05 apart: left alone
    EXPECT_EQ(t.extraSaidas, m(10005));
}
