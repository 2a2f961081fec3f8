// The account statement against the real server: which items a branch of
// the chart lists over a period, the dues account's receipts, the input
// messages, and the statement as the user gets it in PDF and spreadsheet.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "cashbook/extrato.h"
#include "printing/extratoreport.h"
#include "printing/render/pdfrender.h"
#include "relatorios_fixture.h"
#include "support/pdftext.h"
#include "support/xlsxread.h"

using namespace qv;
using chart::Chart;
using test::rel::Doc;

namespace {

// Union codes used only by this file, with kOther holding rows that must never show up.
const QString kU = QStringLiteral("7961");
const QString kOther = QStringLiteral("7962");

// Both ends are inclusive, as the first-day and last-day cases show.
const QDate kDe(2026, 1, 1);
const QDate kAte(2026, 3, 31);

// Shared rows of the seed: exit 9 DESPESAS ADMINISTRATIVAS > 10 ALUGUEL;
// entry 3 MENSALIDADES SOCIAIS (made the union's dues account).
constexpr int kAdministrativas = 9, kAluguel = 10, kMensalidades = 3;

// Ids of one exit branch: l1 at the top, l2 under it, l3 under l2, and l2Excluida, a deleted
// sibling of l2. entrada is an entry rubric reusing code 901.
struct Branch {
    int l1 = 0, l2 = 0, l3 = 0, l2Excluida = 0, entrada = 0;
};

class Extrato : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const QString& u : {kU, kOther})
            test::makeUnion(u);
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        // Makes kMensalidades the dues account, whose statement is read from FINANCEIRO instead of
        // from documents.
        test::adminExec(QStringLiteral("UPDATE Config SET rubricaMensa = ? WHERE codstr = ?"), {kMensalidades, kU});
        const QString S = QStringLiteral("RubricaS");
        b.l1 = test::rel::rubrica(S, kU, 1, QStringLiteral("901"), QStringLiteral("EVENTOS"));
        b.l2 = test::rel::rubrica(S, kU, b.l1, QStringLiteral("901.001"), QStringLiteral("FESTA DO TRABALHADOR"));
        b.l3 = test::rel::rubrica(S, kU, b.l2, QStringLiteral("901.001.001"), QStringLiteral("SOM E PALCO"));
        // The last argument 1 marks this sub-account deleted. Its items still count under l1.
        b.l2Excluida = test::rel::rubrica(S, kU, b.l1, QStringLiteral("901.002"), QStringLiteral("CONGRESSO"),
                                          QString(), 1);
        b.entrada = test::rel::rubrica(QStringLiteral("RubricaE"), kU, 1, QStringLiteral("901"),
                                       QStringLiteral("DOAÇÕES DE EVENTOS"));
        // A name opening with "=1+1" checks that the spreadsheet keeps it as text; x.formulas is 0
        // below.
        const int pessoa = test::rel::pessoa(kU, QStringLiteral("=1+1 JOSÉ DA SILVA"));
        const int empresa = test::rel::empresa(kU, QStringLiteral("AGROPECUÁRIA BOA TERRA"));
        // The status defaults to 0 and the payment to cash ('D').
        auto doc = [&](QChar tipo, const QString& n, QDate d, int status = 0, QChar pag = QLatin1Char('D')) {
            Doc x;
            x.codStr = kU;
            x.tipo = tipo;
            x.numero = n;
            x.data = d;
            x.status = status;
            x.pagamento = pag;
            x.idNome = tipo == QLatin1Char('N') ? empresa : pessoa;
            return x;
        };
        const QChar S_ = QLatin1Char('S');
        // 101 falls on kDe and counts. 102's 'A' payment is still listed, at 2×750. 103 (status
        // 1), 104 (form Z), and 105 and 106 (one day outside the period) are never listed. 107
        // puts 800 on the deleted sub-account and 5000 on kAluguel.
        test::rel::recibo(doc(S_, QStringLiteral("101"), kDe), {{1, 500, b.l1}});
        test::rel::recibo(doc(S_, QStringLiteral("102"), QDate(2026, 2, 10), 0, QLatin1Char('A')), {{2, 750, b.l3}});
        test::rel::recibo(doc(S_, QStringLiteral("103"), QDate(2026, 2, 11), 1), {{1, 10000, b.l2}});
        test::rel::recibo(doc(QLatin1Char('Z'), QStringLiteral("104"), QDate(2026, 2, 12)), {{1, 20000, b.l2}});
        test::rel::recibo(doc(S_, QStringLiteral("105"), kDe.addDays(-1)), {{1, 30000, b.l1}});
        test::rel::recibo(doc(S_, QStringLiteral("106"), kAte.addDays(1)), {{1, 40000, b.l1}});
        test::rel::recibo(doc(S_, QStringLiteral("107"), kAte), {{1, 800, b.l2Excluida}, {1, 5000, kAluguel}});
        test::rel::nota(doc(QLatin1Char('N'), QStringLiteral("NF-55"), QDate(2026, 3, 15)), {{3, 1000, b.l3}});
        test::rel::nota(doc(QLatin1Char('N'), QStringLiteral("NF-56"), QDate(2026, 3, 16), 1), {{1, 1000, b.l1}});
        // Entry side: an entry receipt, and an order receipt and an
        // advance settlement whose item ids happen to equal the account's.
        const QChar E_ = QLatin1Char('E');
        test::rel::recibo(doc(E_, QStringLiteral("201"), QDate(2026, 1, 20)), {{1, 1234, b.entrada}});
        test::rel::recibo(doc(QLatin1Char('C'), QStringLiteral("202"), QDate(2026, 1, 21)), {{1, 999, b.entrada}});
        test::rel::recibo(doc(QLatin1Char('F'), QStringLiteral("203"), QDate(2026, 1, 22)), {{1, 888, b.entrada}});
        // Another union's exit receipt on a shared account.
        Doc outra = doc(S_, QStringLiteral("107"), kAte);
        outra.codStr = kOther;
        outra.idNome = test::rel::pessoa(kOther, QStringLiteral("OUTRA PESSOA"));
        // The other union's 7000 on kAluguel must not appear in this union's kAdministrativas
        // statement.
        test::rel::recibo(outra, {{1, 7000, kAluguel}});

        // Dues: two members' receipts that share an older number, a
        // rectifying receipt, a deleted one, another union's.
        const int ana = test::addMember(kU, QStringLiteral("ANA PEREIRA"));
        const int beto = test::addMember(kU, QStringLiteral("BETO SOUZA"));
        const int alheio = test::addMember(kOther, QStringLiteral("CARLOS ALHEIO"));
        // Inserts one dues row of 30.00 dated Feb 5 2026. Total is the receipt's total, agrupador
        // its number, and retificador and deletado are flags.
        auto mensal = [](int socio, int mes, int agrupador, const char* total, int retificador, int deletado,
                         const QString& str) {
            test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, tipoPag, Total, "
                                           "deletado, retificador, agrupador, str) VALUES (?, 2026, ?, 30.00, ?, 0, ?, "
                                           "?, ?, ?, ?)"),
                            {socio, mes, dates::toSql(QDate(2026, 2, 5)), QString::fromLatin1(total), deletado,
                             retificador, agrupador, str});
        };
        // Ana's two months share receipt 500 with Total 60.00, and the expected line is 6000 once.
        // So one line per receipt and member takes Total, instead of adding 30.00 per row.
        mensal(ana, 1, 500, "60.00", 0, 0, kU);
        mensal(ana, 2, 500, "60.00", 0, 0, kU);
        mensal(beto, 1, 500, "30.00", 0, 0, kU);
        // The rectifying 501 and the deleted 502 are left out, and 503 belongs to the other union.
        mensal(beto, 2, 501, "30.00", 1, 0, kU);
        mensal(beto, 3, 502, "30.00", 0, 1, kU);
        mensal(alheio, 1, 503, "30.00", 0, 0, kOther);
    }

    void SetUp() override { dm = test::loggedIn(dialogs, QStringLiteral("extrato"), kU, master); }

    static inline int master = 0;
    static inline Branch b;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

struct Esperado {
    QString recibo;
    qint64 cents;
};

TEST_F(Extrato, ListsTheBranchOfTheAccountOverThePeriod)
{
    struct Case {
        const char* what;
        Chart tipo;
        int conta;
        QDate de, ate;
        QList<Esperado> linhas;
    };
    const QList<Case> cases = {
        {"level 1: its items, its sub-accounts' (a deleted one's too) and the bills'; pending listed, deleted, "
         "advance and out-of-period not",
         Chart::Saida, b.l1, kDe, kAte,
         {{"101", 500}, {"102", 1500}, {"NF-55", 3000}, {"107", 800}}},
        {"level 2 takes its level 3", Chart::Saida, b.l2, kDe, kAte, {{"102", 1500}, {"NF-55", 3000}}},
        {"level 3 alone", Chart::Saida, b.l3, kDe, kAte, {{"102", 1500}, {"NF-55", 3000}}},
        {"a shared account: this union's items only", Chart::Saida, kAdministrativas, kDe, kAte, {{"107", 5000}}},
        {"first day alone", Chart::Saida, b.l1, kDe, kDe, {{"101", 500}}},
        {"last day alone", Chart::Saida, b.l1, kAte, kAte, {{"107", 800}}},
        {"an entry account: entry receipts only", Chart::Entrada, b.entrada, kDe, kAte, {{"201", 1234}}},
        {"the dues account: one line per receipt and member, no rectifying or deleted one",
         Chart::Entrada, kMensalidades, kDe, kAte, {{"500", 6000}, {"500", 3000}}},
        {"nothing in the period", Chart::Saida, b.l1, QDate(2025, 6, 1), QDate(2025, 6, 30), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const extrato::Extrato e = extrato::gerar(*dm, {c.tipo, c.conta, c.de, c.ate});
        ASSERT_TRUE(e.ok) << e.message.toStdString();
        // Lines are compared in order. In these cases they come by date: 101 on Jan 1, 102 on Feb
        // 10, NF-55 on Mar 15 and 107 on Mar 31.
        QList<std::pair<QString, qint64>> got, want;
        qint64 total = 0;
        for (const auto& l : e.linhas)
            got.append({l.recibo, l.valor.cents()});
        for (const auto& w : c.linhas) {
            want.append({w.recibo, w.cents});
            total += w.cents;
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(e.total.cents(), total);
    }
}

TEST_F(Extrato, LinesCarryQuantityNameAndAccount)
{
    const extrato::Extrato e = extrato::gerar(*dm, {Chart::Saida, b.l1, kDe, kAte});
    ASSERT_EQ(e.linhas.size(), 4);
    // Index 2 is NF-55 in that date order. valor is the line total, 3×1000, and descricao is the
    // item's own rubric, though the statement asked for l1.
    const extrato::Linha& nota = e.linhas[2];
    EXPECT_EQ(nota.quantidade, 3);
    EXPECT_EQ(nota.valor, Money::fromCents(3000));
    EXPECT_EQ(nota.nome, QStringLiteral("AGROPECUÁRIA BOA TERRA"));
    EXPECT_EQ(nota.descricao, QStringLiteral("SOM E PALCO"));
    EXPECT_EQ(nota.data, QDate(2026, 3, 15));
    EXPECT_EQ(e.linhas[1].quantidade, 2);
    EXPECT_EQ(e.linhas[1].nome, QStringLiteral("=1+1 JOSÉ DA SILVA"));

    const extrato::Extrato dues = extrato::gerar(*dm, {Chart::Entrada, kMensalidades, kDe, kAte});
    ASSERT_EQ(dues.linhas.size(), 2);
    for (const auto& l : dues.linhas) {
        EXPECT_EQ(l.descricao, extrato::kPagSocial);
        EXPECT_EQ(l.quantidade, 1);
    }
    // The two dues lines come with Ana's first, then Beto's.
    EXPECT_EQ(dues.linhas[0].nome + dues.linhas[1].nome, QStringLiteral("ANA PEREIRABETO SOUZA"));
}

TEST_F(Extrato, InputsAreCheckedInOrder)
{
    struct Case {
        extrato::Input in;
        QString message;
    };
    // The checks run in a set order. The type comes first, so an input missing everything reports
    // kSemTipo. Either missing date gives kSemDatas before the account is checked, and account 0
    // gives kSemRubrica.
    const QList<Case> cases = {
        {{std::nullopt, 0, QDate(), QDate()}, extrato::kSemTipo},
        {{Chart::Saida, b.l1, kDe, QDate()}, extrato::kSemDatas},
        {{Chart::Saida, b.l1, QDate(), kAte}, extrato::kSemDatas},
        {{Chart::Saida, 0, kDe, kAte}, extrato::kSemRubrica},
    };
    for (const Case& c : cases) {
        const extrato::Extrato e = extrato::gerar(*dm, c.in);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.message, c.message);
    }
    dm->session.master = false;
    dm->session.p3 = true;
    EXPECT_EQ(extrato::gerar(*dm, {Chart::Saida, b.l1, kDe, kAte}).message, kNoTabPermission);
}

TEST_F(Extrato, PrintsAndExportsWhatItLists)
{
    const extrato::Extrato e = extrato::gerar(*dm, {Chart::Saida, b.l1, kDe, kAte});
    ASSERT_TRUE(e.ok);
    const printing::UnionHeader h = printing::loadUnionHeader(dm->db(), kU);
    // The title string is supplied by the caller. The printed total 58,00 is 5 + 15 + 30 + 8 over
    // four documents.
    const QString pdf = test::store(
        report::renderPdf(printing::rpRelRubrica(),
                          printing::extratoData(h, QStringLiteral("9.1 EVENTOS"), extrato::periodo(kDe, kAte), e,
                                                QDate(2026, 4, 2))),
        QStringLiteral("extrato"));
    const QString text = test::collapsed(test::pdfText(pdf));
    for (const QString& s :
         {QStringLiteral("Relatório de Plano de Contas"), QStringLiteral("Data do relatório: 02/04/2026"),
          QStringLiteral("Rúbrica/Conta: 9.1 EVENTOS"), QStringLiteral("Período: De 01/01/2026 até 31/03/2026"),
          QStringLiteral("Número total de Documetos: 4"), QStringLiteral("Valor total acumulado no período: R$ 58,00"),
          QStringLiteral("Quant.: 3"), QStringLiteral("Valor total: R$ 30,00"), QStringLiteral("NF-55"),
          QStringLiteral("Rubrica: SOM E PALCO"), QStringLiteral("Página: 1")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();

    // An empty period still returns ok. Printed with an empty period text, it shows zero totals.
    const extrato::Extrato vazio = extrato::gerar(*dm, {Chart::Saida, b.l1, QDate(2025, 6, 1), QDate(2025, 6, 30)});
    ASSERT_TRUE(vazio.ok);
    const QString empty = test::collapsed(test::pdfText(test::store(
        report::renderPdf(printing::rpRelRubrica(),
                          printing::extratoData(h, QStringLiteral("9.1 EVENTOS"), QString(), vazio, QDate(2026, 4, 2))),
        QStringLiteral("extrato-vazio"))));
    EXPECT_TRUE(empty.contains(QStringLiteral("Valor total acumulado no período: R$ 0,00"))) << empty.toStdString();
    EXPECT_TRUE(empty.contains(QStringLiteral("Número total de Documetos: 0")));

    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("extrato.xlsx"));
    ASSERT_TRUE(printing::writeSpreadsheet(xlsx, printing::extratoSheet(e)));
    const test::SheetXml x = test::readSheet(xlsx);
    // Five rows: the heading plus the four lines.
    ASSERT_EQ(x.rows.size(), 5);
    EXPECT_EQ(x.rows[0], (QStringList{QStringLiteral("Pessoa/Empresa"), QStringLiteral("Recibo/Nota"),
                                      QStringLiteral("Data"), QStringLiteral("Quant."), QStringLiteral("Valor total"),
                                      QStringLiteral("Rubrica")}));
    // Row 2 is receipt 102. The date is dd/MM/yyyy text, and quantity 2 and value 15 are numbers
    // without decimals.
    EXPECT_EQ(x.rows[2], (QStringList{QStringLiteral("=1+1 JOSÉ DA SILVA"), QStringLiteral("102"),
                                      QStringLiteral("10/02/2026"), QStringLiteral("2"), QStringLiteral("15"),
                                      QStringLiteral("SOM E PALCO")}));
    EXPECT_EQ(x.rows[3][4], QStringLiteral("30"));
    // No formulas at all, so the "=1+1" name was stored as text.
    EXPECT_EQ(x.formulas, 0);
    // Six texts of the heading, then per row four texts and two numbers
    // (a number cell has no type of its own).
    EXPECT_EQ(x.types.count(QString()), 8);
}

}  // namespace
