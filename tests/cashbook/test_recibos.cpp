// Entry and exit receipts against the real server: what a save writes for
// each form of payment, what it refuses, the till it moves, deletions and
// their reversal, the histories of both screens and several workstations
// saving and deleting at once.

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "cashbook/historico.h"
#include "cashbook/operation.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::recibos;

namespace {

// kU is the main union. kOther is a second union whose person, member, company and account are
// used to show that kU's session refuses or never lists them.
const QString kU = QStringLiteral("7621");
const QString kOther = QStringLiteral("7622");

// Builds Money from cents so that every amount in these tests is an exact integer.
Money m(qint64 cents) { return Money::fromCents(cents); }

// Shared chart rows of the seed: exit 10 ALUGUEL, 11 ENERGIA, 14 MATERIAL;
// entry 12 DOAÇÕES, 16 ALUGUEL DE SALÃO.
constexpr int kAluguel = 10, kEnergia = 11, kMaterial = 14;
constexpr int kDoacoes = 12, kSalao = 16;

// The ids of one union's person, member, company and bank account, made by makeFixture.
struct Fixture {
    int pessoa = 0, socio = 0, empresa = 0, conta = 0;
};

// The person, member and company carry a CPF or CNPJ, so the printed name can include it (for
// example "JOSÉ DA SILVA - CPF:111.444.777-35"). The same rows are made for each union that needs
// them.
Fixture makeFixture(const QString& u)
{
    Fixture f;
    QSqlDatabase a = test::adminDb();
    f.pessoa = int(db::insert(a, QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, status) "
                                                "VALUES (?, 'JOSÉ DA SILVA', 'ZÉ', '111.444.777-35', 0)"),
                              {u}));
    f.socio = test::addMember(u, QStringLiteral("MARIA DAS DORES"), QStringLiteral("529.982.247-25"));
    f.empresa = int(db::insert(a, QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, cnpj, status) "
                                                 "VALUES (?, 'AGRO LTDA', 'AGRO', '11.222.333/0001-81', 0)"),
                               {u}));
    f.conta = int(db::insert(a, QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                               "VALUES (?, '1234-5', '001', 'BANCO', 0)"),
                             {u}));
    return f;
}

// Builds one receipt item with the description "CONTA <rubrica>". An empty adicional or contabil
// and a company of 0 are how the tests leave out the extra data.
Item item(int quantidade, qint64 cents, int rubrica, const QString& adicional = QString(), int empresa = 0,
          const QString& contabil = QString())
{
    Item i;
    i.quantidade = quantidade;
    i.valor = m(cents);
    i.idRubrica = rubrica;
    i.descricao = QStringLiteral("CONTA %1").arg(rubrica);
    i.adicional = adicional;
    i.idEmpresa = empresa;
    i.dContabil = contabil;
    return i;
}

// The till balance of union u on one day, today by default.
Money till(const QString& u, const QDate& day = QDate::currentDate())
{
    return Money::fromSql(
        test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"), {u, dates::toSql(day)}));
}

// Returns the first column of a one-row query as an int.
int count(const QString& sql, const QVariantList& v)
{
    return test::adminScalar(sql, v).toInt();
}

// Fixture for the receipt logic on the server. All tests share the users and fixtures made once;
// each test gets a new master login.
class Recibos : public ::testing::Test {
protected:
    // Three users are made: a master of kU, a kU user with only the p3 flag (used to show
    // refusals), and a master of kOther for reading that union's lists.
    static void SetUpTestSuite()
    {
        for (const QString& u : {kU, kOther})
            test::makeUnion(u);
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        restricted = test::addUser(kU, QStringLiteral("SEMCAIXA"), QStringLiteral("x"), {.p3 = true});
        otherMaster = test::addUser(kOther, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        f = makeFixture(kU);
        g = makeFixture(kOther);
    }

    void SetUp() override { dm = test::loggedIn(dialogs, QStringLiteral("recibos-main"), kU, master); }

    // A valid input for the person with the fixture account and cheque number 850123; each test
    // changes only the fields it checks.
    ReceiptInput input(ReceiptSide lado, Forma forma, QList<Item> itens)
    {
        ReceiptInput in;
        in.lado = lado;
        in.data = QDate::currentDate();
        in.contraparte = Contraparte::Pessoa;
        in.idNome = f.pessoa;
        in.forma = forma;
        in.idConta = f.conta;
        in.cheque = QStringLiteral("850123");
        in.itens = itens;
        return in;
    }

    // Saves and flags a failed save with its message, but still returns the outcome so the caller
    // can go on reading it.
    Outcome save(const ReceiptInput& in)
    {
        Outcome o = salvar(*dm, in);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o;
    }

    // Reads a column of Config for kU. The tests show that "reciboS" and "reciboE" hold the next
    // number to be given: a save gets that number and the counter goes up by one.
    int counter(const char* column)
    {
        return test::adminScalar(QStringLiteral("SELECT %1 FROM Config WHERE codstr = ?").arg(QLatin1String(column)), {kU})
            .toInt();
    }

    static inline int master = 0, restricted = 0, otherMaster = 0;
    static inline Fixture f, g;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

// An order of the union, closed by one payment under an order receipt.
struct Order {
    // pedido and recibo are row ids; numero is the receipt number written into nRecibo.
    qint64 pedido = 0, recibo = 0, numero = 0;
};
// Writes a closed order (status 1) with a 50,00 offer, an order receipt of kind 'C' paid by 'T',
// and one item whose idRubrica is the offer id. It also writes the PagPedidos row that ties the
// payment to the receipt. Deleting that receipt is expected to undo the payment and reopen the
// order.
Order closedOrder(const QString& u, int socio, qint64 numero)
{
    QSqlDatabase a = test::adminDb();
    Order o;
    const qint64 oferta = db::insert(a, QStringLiteral("INSERT INTO PedidosS (CodStr, Descricao, Valor, Qtde, Status) "
                                                       "VALUES (?, 'SEMENTE DE MILHO', 50.00, 10, 0)"),
                                     {u});
    o.pedido = db::insert(a, QStringLiteral("INSERT INTO Pedidos (codStr, idPedidoS, idSocio, Valor, Qtde, Data, Status) "
                                            "VALUES (?, ?, ?, 50.00, 1, CURDATE(), 1)"),
                          {u, oferta, socio});
    o.numero = numero;
    o.recibo = db::insert(a, QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, pagamento, "
                                            "data, valor, idPagamento) VALUES (0, ?, 'C', ?, 'S', ?, 'T', CURDATE(), "
                                            "50.00, 0)"),
                          {u, numero, socio});
    db::insert(a, QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, 1, 50.00, ?)"),
               {o.recibo, oferta});
    db::insert(a, QStringLiteral("INSERT INTO PagPedidos (idPedidos, valor, data, idRecibo) VALUES (?, 50.00, CURDATE(), ?)"),
               {o.pedido, o.recibo});
    return o;
}

// Writes a Recibos header straight through the admin connection, with no items and no counter
// change. This can make kinds, repeated numbers, missing counterparts and deleted rows (status 1)
// that salvar would not produce. It returns the new id.
qint64 rawReceipt(const QString& u, QChar tipo, qint64 numero, QChar pagamento, QChar nome, int idNome, qint64 cents,
                  int status = 0)
{
    return test::adminInsert(
                      QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, pagamento, data, "
                                     "valor, idPagamento) VALUES (?, ?, ?, ?, ?, ?, ?, CURDATE(), ?, 0)"),
                      {status, u, QString(tipo), numero, QString(nome), idNome, QString(pagamento), m(cents).toSql()});
}

}  // namespace

// On success incluir returns an empty optional; on refusal it returns the message. The total is 2
// × 10,00 + 5,50 + 3 × 1,00 = 28,50. Removing row 0 takes away 20,00 and leaves 8,50.
TEST(RecibosItens, TotalInExactCentsAndRefusals)
{
    ItemList l;
    EXPECT_FALSE(l.incluir(item(2, 1000, kAluguel)));
    EXPECT_FALSE(l.incluir(item(1, 550, kEnergia)));
    EXPECT_FALSE(l.incluir(item(3, 100, kMaterial)));
    EXPECT_EQ(l.total(), m(2850));
    l.excluir(0);
    EXPECT_EQ(l.total(), m(850));
    EXPECT_EQ(l.size(), 2);
    l.excluir(7);  // no such row: nothing happens
    EXPECT_EQ(l.total(), m(850));

    struct Case {
        const char* what;
        Item item;
        QString message;
    };
    // Each refused item leaves the list and its 8,50 total untouched.
    const Case cases[] = {
        {"principal account", item(1, 100, kRubricaRaiz), kRubricaPrincipal},
        {"no account", item(1, 100, 0), kRubricaInvalida},
        {"value 0", item(1, 0, kAluguel), kValorZero},
        {"value -1", item(1, -100, kAluguel), kValorZero},
        {"quantity 0", item(0, 100, kAluguel), QStringLiteral("A quantidade deve ser de pelo menos 1!")},
        {"extra text over 50", item(1, 100, kAluguel, QString(51, QLatin1Char('X'))),
         QStringLiteral("O campo Informação Adicional aceita no máximo 50 caracteres.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(l.incluir(c.item).value_or(QString()), c.message);
        EXPECT_EQ(l.total(), m(850));
    }
    // A total the header's column cannot hold is refused as the item is added.
    EXPECT_TRUE(l.incluir(item(11, kValorItemMax.cents(), kAluguel)).has_value());
    // Eleven units at kValorItemMax pass the per-item limit but not the header's total, so that
    // item is refused too.
    EXPECT_EQ(l.total(), m(850));
}

// For names the text is wrapped in %. For values the decimal comma becomes a point and the
// thousands point is dropped ("1.234,5" gives "%1234.5%"). A full date is turned around into
// year-month-day, a month/year is given a zero-padded month and an open day, and ISO text is kept
// as typed.
TEST(RecibosHistorico, FilterPatterns)
{
    struct Case {
        Filtro::Campo campo;
        const char* texto;
        const char* padrao;
    };
    const Case cases[] = {
        {Filtro::Campo::Nome, "silva", "%silva%"},
        {Filtro::Campo::Valor, "28,50", "%28.50%"},
        {Filtro::Campo::Valor, "1.234,5", "%1234.5%"},
        {Filtro::Campo::Valor, "28.50", "%28.50%"},
        {Filtro::Campo::Data, "14/12/2026", "%2026-12-14%"},
        {Filtro::Campo::Data, "3/2025", "%2025-03-%"},
        {Filtro::Campo::Data, "2025-03", "%2025-03%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(padraoFiltro({c.campo, QString::fromUtf8(c.texto)}), QString::fromUtf8(c.padrao)) << c.texto;
}

// Each row pairs a side and form with the pagamento letter stored, where idPagamento comes from,
// how many Cheques rows are written and how the till moves. In this table only the exit cheque
// writes a Cheques row, only cash moves the till, and Boleto appears only on the entry side.
TEST_F(Recibos, SavesEachFormOnEachSide)
{
    struct Case {
        ReceiptSide lado;
        Forma forma;
        char pagamento;
        enum { Zero, Conta, Cheque } idPagamento;
        int cheques;      // Cheques rows written
        int tillSign;     // -1 out, +1 in, 0 untouched
    };
    const Case cases[] = {
        {ReceiptSide::Saida, Forma::Dinheiro, 'D', Case::Zero, 0, -1},
        {ReceiptSide::Saida, Forma::Pix, 'P', Case::Conta, 0, 0},
        {ReceiptSide::Saida, Forma::Cheque, 'C', Case::Cheque, 1, 0},
        {ReceiptSide::Saida, Forma::Transferencia, 'T', Case::Conta, 0, 0},
        {ReceiptSide::Saida, Forma::Acumula, 'A', Case::Zero, 0, 0},
        {ReceiptSide::Entrada, Forma::Dinheiro, 'D', Case::Zero, 0, 1},
        {ReceiptSide::Entrada, Forma::Pix, 'P', Case::Conta, 0, 0},
        {ReceiptSide::Entrada, Forma::Cheque, 'C', Case::Zero, 0, 0},
        {ReceiptSide::Entrada, Forma::Transferencia, 'T', Case::Conta, 0, 0},
        {ReceiptSide::Entrada, Forma::Boleto, 'B', Case::Conta, 0, 0},
    };
    for (const Case& c : cases) {
        const bool saida = c.lado == ReceiptSide::Saida;
        SCOPED_TRACE(std::string(saida ? "exit " : "entry ") + char(c.forma));
        const int rub = saida ? kAluguel : kDoacoes;
        // The three items total 2 × 10,00 + 5,50 + 3 × 1,00 = 28,50. The second has extra text,
        // and the third has a company and accounting text with quotes in it.
        ReceiptInput in = input(c.lado, c.forma,
                                {item(2, 1000, rub), item(1, 550, saida ? kEnergia : kSalao, QStringLiteral("NF 12")),
                                 item(3, 100, rub, QString(), f.empresa, QStringLiteral("OBS \"X\""))});
        // The counter before the save is the number the receipt must get; afterwards it must be
        // one higher.
        const int number = counter(saida ? "reciboS" : "reciboE");
        const Money tillBefore = till(kU);
        const int chequesBefore = count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU});
        const Outcome o = save(in);
        EXPECT_EQ(o.saved.numero, number);
        EXPECT_EQ(counter(saida ? "reciboS" : "reciboE"), number + 1);
        db::Query h = db::exec(test::adminDb(),
                               QStringLiteral("SELECT tipo, nRecibo, nome, idNome, pagamento, idPagamento, valor, status, "
                                              "DATE(data) FROM Recibos WHERE id = ? AND codStr = ?"),
                               {o.saved.id, kU});
        ASSERT_TRUE(h.next());
        EXPECT_EQ(h.value(0).toString(), saida ? QStringLiteral("S") : QStringLiteral("E"));
        EXPECT_EQ(h.value(1).toInt(), number);
        EXPECT_EQ(h.value(2).toString(), QStringLiteral("P"));
        EXPECT_EQ(h.value(3).toInt(), f.pessoa);
        EXPECT_EQ(h.value(4).toString(), QString(QChar(c.pagamento)));
        // The newest cheque's id, which is the one an exit cheque must point to; for the other
        // cases the reference is the account or 0.
        const int chequeId = count(QStringLiteral("SELECT MAX(id) FROM Cheques WHERE codStr = ?"), {kU});
        const qint64 expectedRef = c.idPagamento == Case::Conta ? f.conta : c.idPagamento == Case::Cheque ? chequeId : 0;
        EXPECT_EQ(h.value(5).toLongLong(), expectedRef);
        EXPECT_EQ(Money::fromSql(h.value(6)), m(2850));
        EXPECT_EQ(h.value(8).toDate(), QDate::currentDate());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU}), chequesBefore + c.cheques);
        if (c.cheques) {
            // The Cheques row keeps the typed number 850123.
            EXPECT_EQ(count(QStringLiteral("SELECT numero FROM Cheques WHERE id = ?"), {chequeId}), 850123);
        }
        // With tillSign of -1, 0 or +1, an exit in cash lowers the till by 28,50, an entry in cash
        // raises it by the same amount, and the other forms leave it.
        EXPECT_EQ(till(kU), tillBefore + m(2850) * c.tillSign);
        // Items in list order; Adicional only for the two items with extras.
        db::Query p = db::exec(test::adminDb(),
                               QStringLiteral("SELECT P.quantidade, P.valor, P.idRubrica, A.dRecibo, A.dContabil, A.Tipo, "
                                              "A.idEmpresa, A.codstr FROM Produtos P LEFT JOIN Adicional A "
                                              "ON A.idProduto = P.id WHERE P.idRec = ? ORDER BY P.id"),
                               {o.saved.id});
        // One line per item in insertion order: quantity, value, whether the account is the side's
        // first one ("a") or the other ("b"), then the Adicional fields. The LEFT JOIN leaves the
        // fields empty and the company -1 for the item that has no Adicional row.
        QStringList rows;
        while (p.next()) {
            rows << QStringLiteral("%1x%2 %3 [%4|%5|%6|%7|%8]")
                        .arg(p.value(0).toInt())
                        .arg(p.value(1).toString())
                        .arg(p.value(2).toInt() == rub ? QStringLiteral("a") : QStringLiteral("b"))
                        .arg(p.value(3).toString(), p.value(4).toString(), p.value(5).toString())
                        .arg(p.value(6).isNull() ? -1 : p.value(6).toInt() == f.empresa ? 1 : 0)
                        .arg(p.value(7).toString());
        }
        const QString t = saida ? QStringLiteral("S") : QStringLiteral("E");
        EXPECT_EQ(rows, (QStringList{QStringLiteral("2x10.00 a [|||-1|]"),
                                     QStringLiteral("1x5.50 b [NF 12||%1|0|%2]").arg(t, kU),
                                     QStringLiteral("3x1.00 a [|OBS \"X\"|%1|1|%2]").arg(t, kU)}));
        // Exactly one 'Cadastrou' entry is written for this receipt, keyed by side and number.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Cadastrou' AND "
                                       "modulo = 'Recibos' AND dados = ?"),
                        {kU, (saida ? QStringLiteral("Recibo Saída: ") : QStringLiteral("Recibo Entrada: "))
                                 + QString::number(number)}),
                  1);
        // What is printed: the counterpart with its document, the number
        // as the panels show it, the items as typed.
        EXPECT_EQ(o.recibo.nome, QStringLiteral("JOSÉ DA SILVA - CPF:111.444.777-35"));
        // The printed number has six digits, in the form the panels show.
        EXPECT_EQ(o.recibo.numero, printing::seisDigitos(number));
        EXPECT_EQ(o.recibo.total, m(2850));
        ASSERT_EQ(o.recibo.itens.size(), 3);
        EXPECT_EQ(o.recibo.itens[1].adicional, QStringLiteral("NF 12"));
    }
}

TEST_F(Recibos, SaveRefusalsWriteNothing)
{
    struct Case {
        const char* what;
        std::function<void(ReceiptInput&)> change;
        QString message;
    };
    // Each case starts from a valid 5,00 cash exit and breaks one thing. The refusal message is
    // compared exactly, and the counter, header count and till checked after the loop show that no
    // refused save wrote anything.
    const Case cases[] = {
        {"no counterpart", [](ReceiptInput& in) { in.idNome = 0; }, kNomeInvalido},
        {"another union's person", [](ReceiptInput& in) { in.idNome = g.pessoa; }, kNomeInvalido},
        {"another union's member",
         [](ReceiptInput& in) {
             in.contraparte = Contraparte::Socio;
             in.idNome = g.socio;
         },
         kNomeInvalido},
        {"no items", [](ReceiptInput& in) { in.itens.clear(); }, kSemItens},
        {"pix without account",
         [](ReceiptInput& in) {
             in.forma = Forma::Pix;
             in.idConta = 0;
         },
         kContaInvalida},
        {"another union's account",
         [](ReceiptInput& in) {
             in.forma = Forma::Transferencia;
             in.idConta = g.conta;
         },
         kContaInvalida},
        {"cheque without account",
         [](ReceiptInput& in) {
             in.forma = Forma::Cheque;
             in.idConta = 0;
         },
         kContaChequeInvalida},
        {"cheque without number",
         [](ReceiptInput& in) {
             in.forma = Forma::Cheque;
             in.cheque = QStringLiteral("  ");
         },
         kChequeSemNumero},
        {"cheque number with letters",
         [](ReceiptInput& in) {
             in.forma = Forma::Cheque;
             in.cheque = QStringLiteral("12; DROP");
         },
         QStringLiteral("O numero do cheque deve conter apenas dígitos!")},
        {"boleto on an exit", [](ReceiptInput& in) { in.forma = Forma::Boleto; }, kFormaInvalida},
        {"principal account slipped in", [](ReceiptInput& in) { in.itens[0].idRubrica = kRubricaRaiz; },
         kRubricaPrincipal},
        {"an entry account on an exit", [](ReceiptInput& in) { in.itens[0].idRubrica = 29999; }, kRubricaInvalida},
        {"another union's company",
         [](ReceiptInput& in) { in.itens[0].idEmpresa = g.empresa; },
         QStringLiteral("A empresa escolhida esta em branco ou é inválida!")},
    };
    const int before = counter("reciboS");
    const int headers = count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU});
    const Money tillBefore = till(kU);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReceiptInput in = input(ReceiptSide::Saida, Forma::Dinheiro, {item(1, 500, kAluguel)});
        c.change(in);
        const Outcome o = salvar(*dm, in);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
    }
    EXPECT_EQ(counter("reciboS"), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU}), headers);
    EXPECT_EQ(till(kU), tillBefore);

    // The logic refuses a user kept out of the cash book, with or without a tab.
    ScriptedDialogs d;
    // The session flags are set by hand to master off and p3 on. Saving and deleting must both
    // fail with kNoTabPermission, and the active history must open empty for this user.
    auto limited = test::loggedIn(d, QStringLiteral("recibos-p3"), kU, restricted);
    limited->session.master = false;
    limited->session.p3 = true;
    const ReceiptInput in = input(ReceiptSide::Saida, Forma::Dinheiro, {item(1, 500, kAluguel)});
    EXPECT_EQ(salvar(*limited, in).message, kNoTabPermission);
    EXPECT_EQ(excluir(*limited, ReceiptSide::Saida, 1).message, kNoTabPermission);
    Historico h(ReceiptSide::Saida, Pagina::Ativos);
    h.open(limited->db(), limited->session);
    EXPECT_EQ(h.size(), 0);
    EXPECT_EQ(counter("reciboS"), before);
}

// Seven days get balances of 1.000,00 plus a few cents each, all different, so any day changed by
// mistake is visible.
TEST_F(Recibos, CashMovesTheTillFromTheReceiptsDate)
{
    const QDate today = QDate::currentDate();
    for (int d = -6; d <= 0; ++d)  // the days as the panel keeps them
        caixa::setBalance(dm->db(), kU, today.addDays(d), m(100000 + d));
    std::map<int, Money> before;
    for (int d = -4; d <= 0; ++d)
        before[d] = till(kU, today.addDays(d));
    // A 40,00 cash exit dated three days back lowers that day and every later day up to today; day
    // -4 stays as it was.
    ReceiptInput in = input(ReceiptSide::Saida, Forma::Dinheiro, {item(1, 4000, kAluguel)});
    in.data = today.addDays(-3);
    const Outcome o = save(in);
    for (int d = -4; d <= 0; ++d)
        EXPECT_EQ(till(kU, today.addDays(d)), before[d] - (d >= -3 ? m(4000) : Money())) << d;

    // Post-dated: the day is made and keeps the movement.
    ReceiptInput later = input(ReceiptSide::Entrada, Forma::Dinheiro, {item(1, 1500, kDoacoes)});
    // A cash entry of 15,00 dated tomorrow creates tomorrow's row from today's balance, already
    // 40,00 lower, plus 15,00. Today's balance stays as it was.
    later.data = today.addDays(1);
    save(later);
    EXPECT_EQ(till(kU, today.addDays(1)), before[0] - m(4000) + m(1500));
    EXPECT_EQ(till(kU), before[0] - m(4000));

    // Deleting the back-dated cash receipt gives its money back from its own date.
    dialogs.inputs.push_back(QStringLiteral("lançado errado"));
    // The scripted input answers the question about the reason. Reversing from the receipt's own
    // date puts every day from -4 to 0 back to its first balance.
    ASSERT_TRUE(excluir(*dm, ReceiptSide::Saida, o.saved.id).ok);
    for (int d = -4; d <= 0; ++d)
        EXPECT_EQ(till(kU, today.addDays(d)), before[d]) << d;
}

TEST_F(Recibos, DeletionsAreRecordedOnceAndReverseOnlyCash)
{
    const Money tillBefore = till(kU);
    // A 20,00 Pix entry and a 30,00 cash entry; only the cash one raises the till.
    const Outcome pix = save(input(ReceiptSide::Entrada, Forma::Pix, {item(1, 2000, kDoacoes)}));
    const Outcome cash = save(input(ReceiptSide::Entrada, Forma::Dinheiro, {item(1, 3000, kDoacoes)}));
    EXPECT_EQ(till(kU), tillBefore + m(3000));

    // The reason has quotes, backslashes and a cedilla, and must be stored exactly as typed. The
    // deletion record of an entry receipt has tipo 2.
    const QString reason = QStringLiteral("motivo com \"aspas\" e \\barra\\ ç");
    dialogs.inputs.push_back(reason);
    const Outcome d1 = excluir(*dm, ReceiptSide::Entrada, pix.saved.id);
    ASSERT_TRUE(d1.ok) << d1.message.toStdString();
    EXPECT_EQ(dialogs.questions.last(),
              QStringLiteral("Qual o motivo da exclusão do recibo %1?").arg(pix.saved.numero));
    EXPECT_EQ(till(kU), tillBefore + m(3000)) << "a Pix deletion leaves the till";
    db::Query h = db::exec(test::adminDb(),
                           QStringLiteral("SELECT tipo, motivo FROM HistoricoDelete WHERE CodStr = ? AND recibo = ?"),
                           {kU, pix.saved.numero});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 2);
    EXPECT_EQ(h.value(1).toString(), reason);

    // Cancel stops; an empty reason is accepted.
    dialogs.inputs.push_back(std::nullopt);
    // A nullopt input means the clerk cancelled: the outcome is marked cancelled and the receipt
    // keeps status 0. An empty reason is then accepted, and the cash deletion lowers the till back
    // by 30,00.
    EXPECT_TRUE(excluir(*dm, ReceiptSide::Entrada, cash.saved.id).cancelled);
    EXPECT_EQ(count(QStringLiteral("SELECT status FROM Recibos WHERE id = ?"), {cash.saved.id}), 0);
    dialogs.inputs.push_back(QString());
    ASSERT_TRUE(excluir(*dm, ReceiptSide::Entrada, cash.saved.id).ok);
    EXPECT_EQ(till(kU), tillBefore) << "a cash deletion reverses the till";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Excluiu' AND dados = ?"),
                    {kU, QStringLiteral("Recibo Entrada: %1").arg(cash.saved.numero)}),
              1);

    // A second deletion of the same receipt (double click, another
    // workstation) changes nothing; neither does the other screen's.
    dialogs.inputs.push_back(QStringLiteral("de novo"));
    // Deleting a receipt that is already deleted, or an exit receipt through the entry side,
    // reports kReciboInexistente. Neither adds a second record nor moves the till.
    EXPECT_EQ(excluir(*dm, ReceiptSide::Entrada, cash.saved.id).message, kReciboInexistente);
    const Outcome exitOne = save(input(ReceiptSide::Saida, Forma::Pix, {item(1, 100, kAluguel)}));
    EXPECT_EQ(excluir(*dm, ReceiptSide::Entrada, exitOne.saved.id).message, kReciboInexistente);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HistoricoDelete WHERE CodStr = ? AND recibo = ? AND tipo = 2"),
                    {kU, cash.saved.numero}),
              1);
    EXPECT_EQ(till(kU), tillBefore);
}

TEST_F(Recibos, DeletingAnOrderPaymentReopensTheOrder)
{
    // Deleting the order's receipt sets the order back to status 0, removes its PagPedidos row and
    // marks the receipt deleted (status 1).
    const Order o = closedOrder(kU, f.socio, 880001);
    dialogs.inputs.push_back(QStringLiteral("pago em duplicidade"));
    ASSERT_TRUE(excluir(*dm, ReceiptSide::Entrada, o.recibo).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT Status FROM Pedidos WHERE id = ?"), {o.pedido}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PagPedidos WHERE idRecibo = ?"), {o.recibo}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT status FROM Recibos WHERE id = ?"), {o.recibo}), 1);
}

TEST_F(Recibos, HistoriesListTheirKindsOfTheirUnion)
{
    // A union of its own so the rows and numbers are known.
    const QString u = QStringLiteral("7623");
    // Union 7623 is made here and dropped at the end, so the receipt rows and their numbers are
    // exactly the ones written below.
    test::makeUnion(u);
    const int usa = test::addUser(u, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    const Fixture h = makeFixture(u);
    ScriptedDialogs d;
    auto ws = test::loggedIn(d, QStringLiteral("recibos-hist"), u, usa);

    // The exit list shows kinds S and Z and the entry list shows E, F and C, newest number first.
    // Accumulated receipts (A) appear in neither. A counterpart id with no row gives an empty
    // name, which is why "S13  4,00" has two spaces.
    rawReceipt(u, 'S', 10, 'D', 'P', h.pessoa, 100);
    rawReceipt(u, 'Z', 11, 'T', 'S', h.socio, 200);
    rawReceipt(u, 'S', 12, 'A', 'E', h.empresa, 300);        // accumulated: listed nowhere
    rawReceipt(u, 'S', 13, 'P', 'P', 999999, 400);           // counterpart gone: empty name
    rawReceipt(u, 'E', 10, 'D', 'S', h.socio, 500);
    rawReceipt(u, 'F', 14, 'D', 'P', h.pessoa, 600);
    const Order order = closedOrder(u, h.socio, 15);
    rawReceipt(u, 'E', 16, 'A', 'P', h.pessoa, 700);
    // Deleted ones with their records; another union's deleted receipt of
    // the same number must never show here.
    rawReceipt(u, 'Z', 20, 'D', 'P', h.pessoa, 800, 1);
    rawReceipt(u, 'C', 21, 'T', 'S', h.socio, 900, 1);
    // kOther's deleted S20 and its record share number 20 with this union's Z20; each union's
    // deleted list must show only its own.
    rawReceipt(kOther, 'S', 20, 'D', 'P', g.pessoa, 1000, 1);
    const QString hist = QStringLiteral("INSERT INTO HistoricoDelete (CodStr, tipo, recibo, data, motivo) VALUES (?, ?, ?, NOW(), ?)");
    test::adminExec(hist, {u, 1, 20, QStringLiteral("adiantamento errado")});
    test::adminExec(hist, {u, 2, 21, QStringLiteral("pedido")});
    test::adminExec(hist, {kOther, 1, 20, QStringLiteral("outro sindicato")});

    ScriptedDialogs od;
    auto other = test::loggedIn(od, QStringLiteral("recibos-other"), kOther, otherMaster);
    // Opens a history with the given page size and fetches until there is nothing more. Each row
    // is formatted as kind and number, name, value with a decimal comma and, for the deleted page,
    // the reason. at selects another session; otherwise ws is used.
    auto listed = [&](ReceiptSide lado, Pagina p, int pageSize = 100, TDM* at = nullptr) {
        TDM& dm = at ? *at : *ws;
        Historico list(lado, p, pageSize);
        list.open(dm.db(), dm.session);
        while (list.canFetchMore())
            list.fetchMore(dm.db(), dm.session);
        QStringList rows;
        for (int r = 0; r < list.size(); ++r) {
            const LinhaHistorico* l = list.at(r);
            rows << QStringLiteral("%1%2 %3 %4%5").arg(l->tipo).arg(l->numero).arg(l->extenso, l->valor.toPlain(),
                                                                                 p == Pagina::Excluidos
                                                                                     ? QStringLiteral(" ") + l->motivo
                                                                                     : QString());
        }
        return rows;
    };
    EXPECT_EQ(listed(ReceiptSide::Saida, Pagina::Ativos),
              (QStringList{QStringLiteral("S13  4,00"), QStringLiteral("Z11 MARIA DAS DORES 2,00"),
                           QStringLiteral("S10 JOSÉ DA SILVA 1,00")}));
    EXPECT_EQ(listed(ReceiptSide::Entrada, Pagina::Ativos),
              (QStringList{QStringLiteral("C15 MARIA DAS DORES 50,00"), QStringLiteral("F14 JOSÉ DA SILVA 6,00"),
                           QStringLiteral("E10 MARIA DAS DORES 5,00")}));
    // Read two rows a page: the same list, through the seeks.
    EXPECT_EQ(listed(ReceiptSide::Entrada, Pagina::Ativos, 2), listed(ReceiptSide::Entrada, Pagina::Ativos));
    // The deleted exit page shows only Z20 with its reason; the entry page shows only C21.
    EXPECT_EQ(listed(ReceiptSide::Saida, Pagina::Excluidos),
              (QStringList{QStringLiteral("Z20 JOSÉ DA SILVA 8,00 adiantamento errado")}));
    EXPECT_EQ(listed(ReceiptSide::Entrada, Pagina::Excluidos),
              (QStringList{QStringLiteral("C21 MARIA DAS DORES 9,00 pedido")}));
    // The same number deleted in another union stays in that union's list.
    const QStringList theirs = listed(ReceiptSide::Saida, Pagina::Excluidos, 100, other.get());
    // Read through kOther's own session, that union's record for number 20 is listed with its
    // reason, and this union's reason is absent.
    EXPECT_TRUE(theirs.contains(QStringLiteral("S20 JOSÉ DA SILVA 10,00 outro sindicato"))) << theirs.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(theirs.join(QLatin1Char('|')).contains(QStringLiteral("adiantamento errado")));

    // Filters, bound as patterns.
    Historico filtered(ReceiptSide::Saida, Pagina::Ativos);
    // The filter is bound as a pattern, so text that looks like SQL matches nothing. "2,00" finds
    // Z11, today's date finds all three active exits, and an empty name filter removes nothing.
    // The same Historico is reused: each setFiltro is followed by a new open.
    const std::pair<Filtro, int> filters[] = {
        {{Filtro::Campo::Nome, QStringLiteral("silva")}, 1},
        {{Filtro::Campo::Nome, QStringLiteral("%' OR 1=1 -- ")}, 0},
        {{Filtro::Campo::Valor, QStringLiteral("2,00")}, 1},
        {{Filtro::Campo::Data, dates::toScreen(QDate::currentDate())}, 3},
        {{Filtro::Campo::Data, QStringLiteral("01/01/2001")}, 0},
        {{Filtro::Campo::Nome, QString()}, 3},
    };
    for (const auto& [filtro, n] : filters) {
        filtered.setFiltro(filtro);
        filtered.open(ws->db(), ws->session);
        EXPECT_EQ(filtered.size(), n) << filtro.texto.toStdString();
    }

    // Details of the selected receipt: the order's product, no extra text.
    EXPECT_EQ(detalheItens(ws->db(), u, order.recibo), QStringList{QStringLiteral("1 SEMENTE DE MILHO   R$ 50,00")});
    // The same receipt id read under kOther gives no items, because detalheItens looks only inside
    // the union it is given.
    EXPECT_TRUE(detalheItens(ws->db(), kOther, order.recibo).isEmpty()) << "another union's session reads nothing";
    EXPECT_EQ(formaTexto('T'), QStringLiteral("Pagamento por Transferência/Depósito"));
    test::dropUnion(u);
}

TEST_F(Recibos, LocatesNumbersByTheirSixDigitText)
{
    const QString u = QStringLiteral("7623");
    test::makeUnion(u);
    const int usa = test::addUser(u, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    const Fixture h = makeFixture(u);
    ScriptedDialogs d;
    auto ws = test::loggedIn(d, QStringLiteral("recibos-loc"), u, usa);
    // 1..300 and two long numbers, a page of 20 rows.
    QString sql = QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, pagamento, data, valor) VALUES ");
    // Receipts 1 to 300 are written in one multi-row insert; 1234567 and 12345678 are added after
    // them.
    QVariantList v;
    for (int n = 1; n <= 300; ++n) {
        sql += n > 1 ? QStringLiteral(", (0, ?, 'S', ?, 'P', ?, 'D', CURDATE(), 1.00)")
                     : QStringLiteral("(0, ?, 'S', ?, 'P', ?, 'D', CURDATE(), 1.00)");
        v << u << n << h.pessoa;
    }
    test::adminExec(sql, v);
    rawReceipt(u, 'S', 1234567, 'D', 'P', h.pessoa, 100);
    rawReceipt(u, 'S', 12345678, 'D', 'P', h.pessoa, 100);

    struct Case {
        const char* text;
        qint64 numero;  // 0: not found
    };
    // A number is found by the start of its six-digit text, at the first match in newest-first
    // order. So "00015" finds 159 (the highest of 000150 to 000159), "0002" finds 299, and both
    // "1" and "1234567" find 12345678. "3" finds nothing, because 300 is written "000300".
    const Case cases[] = {{"000150", 150}, {"00015", 159}, {"0002", 299}, {"1", 12345678}, {"1234567", 12345678},
                          {"000001", 1},   {"3", 0},        {"abc", 0},    {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Historico list(ReceiptSide::Saida, Pagina::Ativos, 20);
        list.open(ws->db(), ws->session);
        const int generation = list.generation();
        // A miss returns -1 and leaves the 20 rows and the generation as they were, so a view of
        // the list does not have to reset.
        const int row = list.locate(ws->db(), ws->session, QString::fromLatin1(c.text));
        if (c.numero == 0) {
            EXPECT_EQ(row, -1);
            EXPECT_EQ(list.generation(), generation) << "a number not found leaves the rows held";
            EXPECT_EQ(list.size(), 20);
            continue;
        }
        ASSERT_GE(row, 0);
        ASSERT_NE(list.at(row), nullptr);
        EXPECT_EQ(list.at(row)->numero, c.numero);
        // A number far down opens the list at it; the rows before it come
        // page by page as the grid is scrolled up, down to the first.
        EXPECT_LE(list.size(), 40);
        // The receipt is opened in the middle of the list with at most two pages around it.
        // Fetching above until the top adds the rows before it and moves its row down by the
        // number of rows added.
        int found = row;
        while (list.canFetchAbove())
            found += list.fetchAbove(ws->db(), ws->session);
        // Rows are newest first: the position is the count of larger numbers.
        EXPECT_EQ(found, c.numero > 300 ? 0 : 2 + (300 - c.numero));
        // For example 150 ends at row 2 + (300 − 150) = 152, below the two long numbers and 300 to
        // 151, and the top row is always 12345678.
        EXPECT_EQ(list.at(found)->numero, c.numero);
        EXPECT_EQ(list.at(0)->numero, 12345678);
    }
    test::dropUnion(u);
}

// The list walked page by page, down from its top, up from its end and
// both ways from its middle, against the same list read whole.
TEST_F(Recibos, PagesFollowTheListWithoutGapOrRepeat)
{
    // Union 7626 is made here and dropped at the end.
    const QString u = QStringLiteral("7626");
    test::makeUnion(u);
    const int usa = test::addUser(u, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    const Fixture h = makeFixture(u);
    ScriptedDialogs d;
    auto ws = test::loggedIn(d, QStringLiteral("recibos-pages"), u, usa);
    // Numbers given three times over (a counter set back by hand in the
    // old system), two counterparts in turn, and rows no page lists.
    for (int i = 0; i < 30; ++i)
        rawReceipt(u, i % 5 == 0 ? 'Z' : 'S', 10 - i / 3, 'D', i % 2 ? 'P' : 'E', i % 2 ? h.pessoa : h.empresa,
                   100 + i);
    // Numbers 10 down to 1 appear three times each. Every fifth row is of kind Z, and the
    // counterpart alternates between company and person. These three extra rows are accumulated,
    // deleted or of the entry side, so no active exit page may list them.
    rawReceipt(u, 'S', 5, 'A', 'P', h.pessoa, 1);     // accumulated
    rawReceipt(u, 'S', 5, 'D', 'P', h.pessoa, 2, 1);  // deleted
    rawReceipt(u, 'E', 5, 'D', 'P', h.pessoa, 3);     // the other screen's
    // Deletion records: two of one number, and one whose number two
    // deleted receipts share (each record shows once).
    rawReceipt(u, 'Z', 5, 'D', 'P', h.pessoa, 4, 1);
    // There are six deletion records: three for number 5, which two deleted exit receipts (S5 and
    // Z5) share, and one each for 6, 7 and 8.
    const QString hist =
        QStringLiteral("INSERT INTO HistoricoDelete (CodStr, tipo, recibo, data, motivo) VALUES (?, 1, ?, NOW(), ?)");
    for (int i = 0; i < 6; ++i)
        test::adminExec(hist, {u, i < 2 ? 5 : 3 + i, QStringLiteral("motivo %1").arg(i)});

    // The reference order is built straight in SQL: active exit rows, or records of tipo 1,
    // ordered by number and then id, both descending. The second placeholder is 1 when the filter
    // is empty, which turns off the name condition. With "silva" only person rows ('P') remain.
    auto ids = [&](Pagina p, const Filtro& filtro) {
        const QString sql =
            p == Pagina::Ativos
                ? QStringLiteral("SELECT R.id FROM Recibos R WHERE R.codStr = ? AND R.status = 0 AND R.pagamento <> 'A' "
                                 "AND R.tipo IN ('S', 'Z') AND (? OR R.nome = 'P') ORDER BY R.nRecibo DESC, R.id DESC")
                : QStringLiteral("SELECT H.id FROM HistoricoDelete H WHERE H.CodStr = ? AND H.tipo = 1 AND ? "
                                 "ORDER BY H.recibo DESC, H.id DESC");
        QVector<qint64> out;
        db::Query q = db::exec(test::adminDb(), sql, {u, filtro.vazio() ? 1 : 0});
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    };
    // chave is the row key compared with the ids from the reference query.
    auto held = [](const Historico& list) {
        QVector<qint64> out;
        for (int r = 0; r < list.size(); ++r)
            out << list.at(r)->chave;
        return out;
    };
    const Filtro nobody;
    const Filtro silva{Filtro::Campo::Nome, QStringLiteral("silva")};
    for (Pagina p : {Pagina::Ativos, Pagina::Excluidos})
        for (const Filtro& filtro : {nobody, silva}) {
            // The deleted page is walked only without a filter.
            if (p == Pagina::Excluidos && !filtro.vazio())
                continue;
            const QVector<qint64> whole = ids(p, filtro);
            ASSERT_GE(whole.size(), p == Pagina::Ativos ? 15 : 6);
            // Page sizes from 1 up to more than the whole list, so that page edges fall between
            // repeated numbers.
            for (int pageSize : {1, 2, 3, 4, 7, 100}) {
                SCOPED_TRACE(testing::Message() << (p == Pagina::Ativos ? "Ativos" : "Excluídos") << " filter '"
                                                << filtro.texto.toStdString() << "' page " << pageSize);
                Historico list(ReceiptSide::Saida, p, pageSize);
                list.setFiltro(filtro);
                list.open(ws->db(), ws->session);
                // A list opened at its top has nothing above it.
                EXPECT_FALSE(list.canFetchAbove());
                // A page counts the rows the join gave: a deletion record
                // joined twice takes two places of it.
                const bool exact = p == Pagina::Ativos;
                // On the active page the first read holds exactly one page, or the whole list if
                // that is shorter.
                if (exact) {
                    EXPECT_EQ(list.size(), std::min<qsizetype>(pageSize, whole.size()));
                }
                while (list.canFetchMore())
                    list.fetchMore(ws->db(), ws->session);
                EXPECT_EQ(held(list), whole);

                // From the last row upwards.
                const LinhaHistorico last = *list.at(list.size() - 1);
                // Opening at the last row with the row included puts it after the page read above
                // it. For example, with a page of 3 the last row sits at index 3 and nothing is
                // left below it.
                const int lastRow = list.openAt(ws->db(), ws->session, {last.numero, last.chave}, true);
                EXPECT_EQ(list.at(lastRow)->chave, whole.back());
                if (exact) {
                    EXPECT_EQ(lastRow, std::min<qsizetype>(pageSize, whole.size() - 1));
                    EXPECT_FALSE(list.canFetchMore());
                }
                while (list.canFetchAbove())
                    list.fetchAbove(ws->db(), ws->session);
                EXPECT_EQ(held(list), whole);

                // Both ways from the middle, the row itself left out.
                const int middle = int(whole.size()) / 2;
                // A second list with one large page supplies the middle row's number and key to
                // open at.
                Historico again(ReceiptSide::Saida, p, 100);
                again.setFiltro(filtro);
                again.open(ws->db(), ws->session);
                const LinhaHistorico at = *again.at(middle);
                // Opening with the row left out returns the row after it. Fetching both ways until
                // neither side has more must give the whole list with only the middle row missing.
                const int next = list.openAt(ws->db(), ws->session, {at.numero, at.chave}, false);
                ASSERT_GE(next, 0);
                EXPECT_EQ(list.at(next)->chave, whole[middle + 1]);
                while (list.canFetchMore() || list.canFetchAbove()) {
                    list.fetchMore(ws->db(), ws->session);
                    list.fetchAbove(ws->db(), ws->session);
                }
                QVector<qint64> without = whole;
                without.remove(middle);
                EXPECT_EQ(held(list), without);
            }
        }
    // Every record of its own, whatever joins to it.
    Historico deleted(ReceiptSide::Saida, Pagina::Excluidos, 2);
    // With pages of 2, each of the six records appears once with its own reason, even where one
    // record joins two deleted receipts.
    deleted.open(ws->db(), ws->session);
    while (deleted.canFetchMore())
        deleted.fetchMore(ws->db(), ws->session);
    QStringList reasons;
    for (int r = 0; r < deleted.size(); ++r)
        reasons << deleted.at(r)->motivo;
    EXPECT_EQ(reasons.size(), 6);
    EXPECT_EQ(QSet<QString>(reasons.begin(), reasons.end()).size(), 6);
    test::dropUnion(u);
}

TEST_F(Recibos, AFailureInsideTheSaveLeavesNothingButTheErrorEntry)
{
    // The third item's account makes the server refuse its row.
    const qint64 broken = test::adminInsert(
                                     QStringLiteral("INSERT INTO RubricaS (codstr, pai, rubrica, descricao, status) "
                                                    "VALUES (?, 1, '900', 'QUEBRADA', 0)"),
                                     {kU});
    // The trigger makes the server refuse any Produtos row with the new account, so the third item
    // of each save fails after the header and the first two items have been written.
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_recibo_falha"));
    test::adminExec(QStringLiteral("CREATE TRIGGER qv_test_recibo_falha BEFORE INSERT ON Produtos FOR EACH ROW "
                                   "BEGIN IF NEW.idRubrica = %1 THEN SIGNAL SQLSTATE '45000' "
                                   "SET MESSAGE_TEXT = 'falha de teste'; END IF; END")
                        .arg(broken));
    const int before = counter("reciboS");
    const int headers = count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU});
    const int cheques = count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU});
    const Money tillBefore = till(kU);
    // Both a cash save and a cheque save must fail with kErroSalvar. The checks after the trigger
    // is dropped show that the counter, headers, cheques and till are unchanged.
    for (Forma forma : {Forma::Dinheiro, Forma::Cheque}) {
        ReceiptInput in = input(ReceiptSide::Saida, forma,
                                {item(1, 100, kAluguel, QStringLiteral("A")), item(1, 200, kEnergia),
                                 item(1, 300, int(broken))});
        // The panel number sent with the input is the six-digit text of the next number, and each
        // failed save logs one 'ERRO' entry carrying it, two in all.
        in.numeroPainel = printing::seisDigitos(before);
        const Outcome o = salvar(*dm, in);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, kErroSalvar);
    }
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_recibo_falha"));
    EXPECT_EQ(counter("reciboS"), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU}), headers);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU}), cheques);
    EXPECT_EQ(till(kU), tillBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'ERRO' AND modulo = 'Recibos' "
                                   "AND dados = ?"),
                    {kU, QStringLiteral("Recibo Saida: ") + printing::seisDigitos(before)}),
              2);
}

TEST_F(Recibos, ReprintsWithTheScreensKindLetter)
{
    const Order o = closedOrder(kU, f.socio, 880002);
    QString message;
    // Reprinting the order receipt from the entry side keeps its kind 'C' and gives the member's
    // name alone. duasVias is off, yet pageSecondCopy still says that an order receipt prints two
    // copies.
    auto r = reimprimir(*dm, ReceiptSide::Entrada, o.recibo, &message);
    ASSERT_TRUE(r.has_value()) << message.toStdString();
    EXPECT_EQ(r->tipo, QLatin1Char('C'));
    EXPECT_EQ(r->numero, QStringLiteral("880002"));
    EXPECT_EQ(r->nome, QStringLiteral("MARIA DAS DORES"));
    EXPECT_FALSE(r->duasVias);
    EXPECT_TRUE(printing::pageSecondCopy(*r)) << "order receipts keep two copies";
    ASSERT_EQ(r->itens.size(), 1);
    EXPECT_EQ(r->itens[0].descricao, QStringLiteral("SEMENTE DE MILHO"));

    // A Z receipt saved with duasVias on is reprinted as kind 'S' in a single copy. It keeps its
    // extra text, and the reprint adds one 'Reimprimiu' log entry.
    const Outcome z = [&] {
        ReceiptInput in = input(ReceiptSide::Saida, Forma::Dinheiro, {item(1, 700, kAluguel, QStringLiteral("ADIANT."))});
        in.tipo = QLatin1Char('Z');
        in.duasVias = true;
        return save(in);
    }();
    r = reimprimir(*dm, ReceiptSide::Saida, z.saved.id, &message);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->tipo, QLatin1Char('S'));
    EXPECT_FALSE(printing::pageSecondCopy(*r)) << "a reprint is one copy";
    ASSERT_EQ(r->itens.size(), 1);
    EXPECT_EQ(r->itens[0].adicional, QStringLiteral("ADIANT."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Reimprimiu' AND dados = ?"),
                    {kU, QStringLiteral("Recibo Saída: %1").arg(z.saved.numero)}),
              1);
    // Not on the entry screen, not another union's.
    EXPECT_FALSE(reimprimir(*dm, ReceiptSide::Entrada, z.saved.id, &message));
    EXPECT_EQ(message, kReciboInexistente);
}

TEST_F(Recibos, AnOrderPaymentWritesItsOwnRowsInTheSave)
{
    const qint64 oferta = test::adminInsert(
                                     QStringLiteral("INSERT INTO PedidosS (CodStr, Descricao, Valor, Qtde, Status) "
                                                    "VALUES (?, 'ADUBO', 80.00, 5, 0)"),
                                     {kU});
    const qint64 pedido = test::adminInsert(
                                     QStringLiteral("INSERT INTO Pedidos (codStr, idPedidoS, idSocio, Valor, Qtde, "
                                                    "Data, Status) VALUES (?, ?, ?, 80.00, 1, CURDATE(), 0)"),
                                     {kU, oferta, f.socio});
    // The item's account is the offer id, as in closedOrder.
    ReceiptInput in = input(ReceiptSide::Entrada, Forma::Cheque, {item(1, 8000, int(oferta))});
    in.tipo = QLatin1Char('C');
    in.contraparte = Contraparte::Socio;
    in.idNome = f.socio;
    bool refuse = true;
    // dentro runs inside the save with the connection and the new receipt id. Here it writes the
    // order payment, and throwing Refused makes the save return that message with the counter and
    // the PagPedidos row undone.
    in.dentro = [&](QSqlDatabase db, qint64 idRecibo, int) {
        db::exec(db, QStringLiteral("INSERT INTO PagPedidos (idPedidos, valor, data, idRecibo) VALUES (?, 80.00, CURDATE(), ?)"),
                 {pedido, idRecibo});
        if (refuse)
            throw cashbook::Refused{QStringLiteral("recusado")};
    };
    const int before = counter("reciboE");
    EXPECT_EQ(salvar(*dm, in).message, QStringLiteral("recusado"));
    EXPECT_EQ(counter("reciboE"), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PagPedidos WHERE idPedidos = ?"), {pedido}), 0);
    refuse = false;
    // Once accepted, the entry cheque for an order stores the account in idPagamento, and the
    // saved receipt keeps kind 'C'.
    const Outcome o = save(in);
    EXPECT_EQ(count(QStringLiteral("SELECT idPagamento FROM Recibos WHERE id = ?"), {o.saved.id}), f.conta)
        << "an order's deposit names its account";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PagPedidos WHERE idPedidos = ? AND idRecibo = ?"),
                    {pedido, o.saved.id}),
              1);
    EXPECT_EQ(o.recibo.tipo, QLatin1Char('C'));
}

TEST_F(Recibos, WorkstationsSavingAndDeletingAtOnce)
{
    constexpr int kWorkstations = 8;
    constexpr int kEach = 100;
    // With mesmo off, exits and entries number separately from reciboS and reciboE. With mesmo on,
    // all numbers are put under "S" and must follow on from reciboS.
    for (bool mesmo : {false, true}) {
        SCOPED_TRACE(mesmo ? "one shared sequence" : "two sequences");
        test::adminExec(QStringLiteral("UPDATE Config SET mesmo = ? WHERE codstr = ?"), {mesmo, kU});
        const int firstS = counter("reciboS");
        const int firstE = counter("reciboE");
        const Money tillBefore = till(kU);
        const qint64 lastId = test::adminScalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM Recibos")).toLongLong();
        std::atomic<qint64> cash{0};
        std::atomic<int> failures{0};
        QVector<QThread*> threads;
        for (int w = 0; w < kWorkstations; ++w) {
            // Each thread logs in with its own dialogs and saves 100 receipts, alternating exit
            // and entry by (i + w) parity, with every third one by Pix.
            threads << QThread::create([&, w] {
                ScriptedDialogs d;
                auto ws = test::loggedIn(d, QStringLiteral("recibos-ws%1").arg(w), kU, master);
                for (int i = 0; i < kEach; ++i) {
                    const bool saida = (i + w) % 2 == 0;
                    const Forma forma = i % 3 == 0 ? Forma::Pix : Forma::Dinheiro;
                    ReceiptInput in = input(saida ? ReceiptSide::Saida : ReceiptSide::Entrada, forma,
                                            {item(1 + i % 3, 100 + i, saida ? kAluguel : kDoacoes),
                                             item(1, 7, saida ? kEnergia : kSalao, QStringLiteral("W%1").arg(w))});
                    const Outcome o = salvar(*ws, in);
                    if (!o.ok) {
                        ++failures;
                        continue;
                    }
                    // Only cash saves count toward the expected till. For example, w = 0 and i = 4
                    // is a cash exit of 2 × 1,04 + 0,07, so 215 cents out.
                    if (forma == Forma::Dinheiro)
                        cash += (saida ? -1 : 1) * ((1 + i % 3) * (100 + i) + 7);
                }
            });
            threads.back()->start();
        }
        for (QThread* t : threads) {
            t->wait();
            delete t;
        }
        EXPECT_EQ(failures, 0);
        // Each sequence without a duplicate or a gap.
        std::map<QString, std::set<int>> numbers;
        // Only rows newer than lastId are read, so receipts from earlier tests and the first pass
        // are not counted.
        int rows = 0;
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT tipo, nRecibo FROM Recibos WHERE codStr = ? AND id > ?"), {kU, lastId});
        while (q.next()) {
            ++rows;
            numbers[mesmo ? QStringLiteral("S") : q.value(0).toString()].insert(q.value(1).toInt());
        }
        EXPECT_EQ(rows, kWorkstations * kEach);
        int total = 0;
        for (const auto& [seq, set] : numbers) {
            total += int(set.size());
            ASSERT_FALSE(set.empty());
            // Each sequence must start at its counter from before the pass and have no holes; with
            // 800 distinct numbers in all, none was given twice.
            EXPECT_EQ(*set.begin(), seq == QStringLiteral("S") ? firstS : firstE) << seq.toStdString();
            EXPECT_EQ(*set.rbegin() - *set.begin() + 1, int(set.size())) << "no gap in " << seq.toStdString();
        }
        EXPECT_EQ(total, kWorkstations * kEach) << "no number given twice";
        EXPECT_EQ(till(kU), tillBefore + m(cash));
        // The subquery totals each header's items; no header from the run may differ from its own
        // total.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos R WHERE R.codStr = ? AND R.id > ? AND R.valor <> "
                                       "(SELECT SUM(P.valor * P.quantidade) FROM Produtos P WHERE P.idRec = R.id)"),
                        {kU, lastId}),
                  0)
            << "every header equals its items";
    }
    // Sets mesmo back to off so the tests after this one number exits and entries separately.
    test::adminExec(QStringLiteral("UPDATE Config SET mesmo = 0 WHERE codstr = ?"), {kU});

    // Two workstations deleting the same cash receipt: one record, one reversal.
    for (int round = 0; round < 5; ++round) {
        // Each round saves a 12,34 cash exit and deletes it from two threads at once. Exactly one
        // deletion may succeed, with one record and the till raised back by 12,34.
        const Outcome o = save(input(ReceiptSide::Saida, Forma::Dinheiro, {item(1, 1234, kAluguel)}));
        const Money tillBefore = till(kU);
        std::atomic<int> ok{0};
        QVector<QThread*> pair;
        for (int w = 0; w < 2; ++w) {
            pair << QThread::create([&, w] {
                ScriptedDialogs d;
                d.inputs.push_back(QStringLiteral("duplo"));
                auto ws = test::loggedIn(d, QStringLiteral("recibos-del%1").arg(w), kU, master);
                if (excluir(*ws, ReceiptSide::Saida, o.saved.id).ok)
                    ++ok;
            });
            pair.back()->start();
        }
        for (QThread* t : pair) {
            t->wait();
            delete t;
        }
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HistoricoDelete WHERE CodStr = ? AND tipo = 1 AND recibo = ?"),
                        {kU, o.saved.numero}),
                  1);
        EXPECT_EQ(till(kU), tillBefore + m(1234));
    }
}
