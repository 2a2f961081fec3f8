// Offers and members' orders against the real server: the offers list and
// its availability box, the checks of an order and of a payment, what each
// form of payment writes (receipt, payment row, till), the term's amount
// owed, two workstations at once and a failure in the middle of an order.

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "db/link.h"
#include "orders/offers.h"
#include "orders/orders.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::orders;

// gtest finds PrintTo through argument-dependent lookup, so failed QString comparisons print as
// quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString kU = QStringLiteral("7251");
// A second union, used to check that other unions' members, offers, orders and accounts are
// refused.
const QString kOther = QStringLiteral("7252");

// Money from whole cents; the same helper is used for quantities, where 100 means one unit (5000
// is a stock of 50).
Money m(qint64 cents) { return Money::fromCents(cents); }
const QDate kToday = QDate::currentDate();

// Reads the first value as an int; also used for single values that are not counts, such as Status
// and idPagamento.
int count(const QString& sql, const QVariantList& v = {})
{
    return test::adminScalar(sql, v).toInt();
}

// The till of the union on the given day, as vCaixa stores it.
Money till(const QDate& day = kToday)
{
    return Money::fromSql(
        test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"), {kU, dates::toSql(day)}));
}

// A stock no test reaches, for offers that take several orders.
constexpr qint64 kAmpleStock = 9999999;

// Inserts an offer row directly, with Especie 1, Medida 0 and Status 0. The tests treat Status 1
// as deleted and a stock of 0 as "não informado"; the default price of 1000 cents is 10,00.
int offer(const QString& u, qint64 stockHundredths, qint64 priceCents = 1000, const QDate& due = kSemVencimento,
          const QString& nome = QStringLiteral("ADUBO"))
{
    return int(test::adminInsert(
                          QStringLiteral("INSERT INTO PedidosS (CodStr, Descricao, Valor, Qtde, Especie, Medida, "
                                         "Vencimento, Safra, Status) VALUES (?, ?, ?, ?, 1, 0, ?, 0, 0)"),
                          {u, nome, m(priceCents).toSql(), m(stockHundredths).toSql(), dates::toSql(due)}));
}

// Inserts an order without any of placeOrder's checks. In these tests status 0 is open, 1 closed
// and 5 cancelled; valor defaults to 100,00.
int rawOrder(const QString& u, int oferta, int socio, qint64 qtde, int status, qint64 valor = 10000)
{
    return int(test::adminInsert(
                          QStringLiteral("INSERT INTO Pedidos (codStr, idPedidoS, idSocio, Valor, Qtde, Data, Status) "
                                         "VALUES (?, ?, ?, ?, ?, CURDATE(), ?)"),
                          {u, oferta, socio, m(valor).toSql(), m(qtde).toSql(), status}));
}

// What an order or payment can write, taken at one moment: order, receipt and payment-row counts,
// the receipt counter kept in Config, and today's till. The defaulted == compares every field,
// which lets a refusal be checked to have written nothing.
struct Snapshot {
    int pedidos = 0, recibos = 0, pagamentos = 0, contador = 0;
    Money caixa;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot()
{
    Snapshot s;
    s.pedidos = count(QStringLiteral("SELECT COUNT(*) FROM Pedidos WHERE codStr = ?"), {kU});
    s.recibos = count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU});
    // Payment rows carry no union column, so they are counted through the order each one belongs
    // to.
    s.pagamentos = count(QStringLiteral("SELECT COUNT(*) FROM PagPedidos G JOIN Pedidos P ON P.id = G.idPedidos "
                                        "WHERE P.codStr = ?"),
                         {kU});
    s.contador = count(QStringLiteral("SELECT reciboE FROM Config WHERE codstr = ?"), {kU});
    s.caixa = till();
    return s;
}

class Orders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const QString& u : {kU, kOther})
            test::makeUnion(u);
        // Each static id is filled here once and read by every test; the users differ only in the
        // flags passed.
        master = test::addUser(kU, QStringLiteral("CONVENIOS"), QStringLiteral("x"), {.master = true});
        // The cash book closed, the agreements open: orders still take money.
        semCaixa = test::addUser(kU, QStringLiteral("SEMCAIXA"), QStringLiteral("x"), {.p3 = true});
        semConvenios = test::addUser(kU, QStringLiteral("SEMCONVENIOS"), QStringLiteral("x"), {.p5 = true});
        // The till kept for some days: a payment dated back moves them.
        test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 100.00)"),
                        {kU, dates::toSql(kToday.addDays(-5))});
        // This member's ci, endereco and localidade are set below so that loadTerm has them to
        // read back.
        socio = test::addMember(kU, QStringLiteral("MARIA DAS DORES"), QStringLiteral("529.982.247-25"));
        test::adminExec(QStringLiteral("UPDATE DADOS SET ci = '1234567', endereco = 'RUA DAS FLORES, 10', "
                                       "localidade = 'LINHA BONITA' WHERE id = ?"),
                        {socio});
        outroSocio = test::addMember(kOther, QStringLiteral("JOSE DE FORA"));
        conta = int(test::adminInsert(
                               QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                              "VALUES (?, '1234-5', '001', 'BANCO', 0)"),
                               {kU}));
    }

    void SetUp() override
    {
        // Each test logs in again as the master user, and its dialogs answer from the scripted
        // list.
        dm = test::loggedIn(dialogs, QStringLiteral("orders-main"), kU, master);
        db::inTransaction(dm->db(), [&] { caixa::fillUpTo(dm->db(), kU, kToday); });
    }

    // A valid order of the fixture's member. The account is set only for deposits, and the
    // contract falls due six months ahead so it passes the due-date check.
    OrderInput order(int oferta, qint64 qtde, qint64 total, qint64 entrada = 0, Forma forma = Forma::Dinheiro)
    {
        OrderInput in;
        in.idOferta = oferta;
        in.idSocio = socio;
        in.qtde = m(qtde);
        in.total = m(total);
        in.entrada = m(entrada);
        in.forma = forma;
        in.idConta = forma == Forma::Deposito ? conta : 0;
        in.data = kToday;
        in.vencimento = kToday.addMonths(6);
        return in;
    }

    // Places an order that is expected to succeed; a refusal is recorded, but the outcome is still
    // returned.
    OrderOutcome place(const OrderInput& in)
    {
        OrderOutcome o = placeOrder(*dm, in);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o;
    }

    // Same account rule as order(): only a deposit names the fixture's account.
    PaymentInput payment(int pedido, qint64 valor, Forma forma = Forma::Dinheiro)
    {
        PaymentInput p;
        p.idPedido = pedido;
        p.valor = m(valor);
        p.forma = forma;
        p.idConta = forma == Forma::Deposito ? conta : 0;
        p.data = kToday;
        return p;
    }

    int status(int pedido) { return count(QStringLiteral("SELECT Status FROM Pedidos WHERE id = ?"), {pedido}); }

    // static inline lets the suite setup fill these once for all tests.
    static inline int master = 0, semCaixa = 0, semConvenios = 0, socio = 0, outroSocio = 0, conta = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

// An offer that passes every check; the tests below change one field at a time. 12050 cents is
// stored as "120.50", and a quantity of 10000 as "100.00".
OfferInput goodOffer()
{
    OfferInput in;
    in.descricao = QStringLiteral("semente de milho");
    in.valor = m(12050);
    in.qtde = m(10000);
    in.vencimento = kToday;
    in.especie = 1;
    in.medida = 0;
    in.safra = 1;
    in.rContabil = QStringLiteral("3.1.02");
    return in;
}

TEST_F(Orders, RegisteringAnOfferChecksInOrderAndWritesNothingWhenRefused)
{
    // Each case breaks one or more fields and names the message expected from the first check that
    // fails, so the order of the cases follows the order of the checks.
    struct Case {
        const char* what;
        std::function<void(OfferInput&)> change;
        QString message;
    };
    const Case cases[] = {
        {"no description", [](OfferInput& i) { i.descricao = QStringLiteral("  "); }, kNeedDescricao},
        {"no description wins over the rest",
         [](OfferInput& i) {
             // With three fields bad at once only the description is reported, which shows it is
             // checked before the due date and the unit.
             i.descricao.clear();
             i.vencimento = kToday.addDays(-1);
             i.medida = -1;
         },
         kNeedDescricao},
        {"due yesterday", [](OfferInput& i) { i.vencimento = kToday.addDays(-1); }, kOfferPastDue},
        {"no due date", [](OfferInput& i) { i.vencimento = QDate(); }, kOfferPastDue},
        {"no species", [](OfferInput& i) { i.especie = 0; }, kBadEspecie},
        {"a species that does not exist", [](OfferInput& i) { i.especie = 999999; }, kBadEspecie},
        {"no unit", [](OfferInput& i) { i.medida = -1; }, kNeedMedida},
    };
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM PedidosS WHERE CodStr = ?"), {kU});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfferInput in = goodOffer();
        c.change(in);
        // A blank description of two spaces counts as none.
        EXPECT_EQ(registerOffer(*dm, in).message, c.message);
    }
    // None of the refused cases added an offer row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PedidosS WHERE CodStr = ?"), {kU}), before);

    const Outcome o = registerOffer(*dm, goodOffer());
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    db::Query q = db::exec(test::adminDb(),
                           QStringLiteral("SELECT Descricao, Valor, Qtde, Especie, Medida, Vencimento, Safra, rContabil, "
                                          "Status FROM PedidosS WHERE id = ? AND CodStr = ?"),
                           {o.id, kU});
    ASSERT_TRUE(q.next());
    // The description is stored in upper case.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("SEMENTE DE MILHO"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("120.50"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("100.00"));
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toInt(), 0);
    EXPECT_EQ(dates::fromSql(q.value(5)), kToday);
    EXPECT_EQ(q.value(6).toInt(), 1);
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("3.1.02"));
    EXPECT_EQ(q.value(8).toInt(), 0);
}

TEST_F(Orders, TheOffersListShowsActiveOffersAndSortsByAClickedColumn)
{
    // Only this union's offers are removed, so the list holds just the ones made below.
    test::adminExec(QStringLiteral("DELETE FROM PedidosS WHERE CodStr = ?"), {kU});
    const int hoje = offer(kU, 0, 5000, kToday, QStringLiteral("B HOJE"));
    // Excluded from the list: the offer due yesterday, the deleted one (Status 1) and the other
    // union's offer.
    offer(kU, 0, 9000, kToday.addDays(-1), QStringLiteral("C ONTEM"));
    const int sem = offer(kU, 0, 100, kSemVencimento, QStringLiteral("A SEM DATA"));
    const int caro = offer(kU, 0, 70000, kToday.addDays(3), QStringLiteral("D CARO"));
    const int apagada = offer(kU, 0, 100, kSemVencimento, QStringLiteral("E APAGADA"));
    test::adminExec(QStringLiteral("UPDATE PedidosS SET Status = 1 WHERE id = ?"), {apagada});
    offer(kOther, 0, 100, kSemVencimento, QStringLiteral("F DE OUTRO"));

    QVector<Offer> list = loadOffers(dm->db(), kU);
    QVector<int> ids;
    for (const Offer& o : list)
        ids << o.id;
    // The expected order sem, hoje, caro matches both the names' letters and the prices.
    EXPECT_EQ(ids, (QVector<int>{sem, hoje, caro}));
    EXPECT_EQ(list[0].vencimento, QStringLiteral("SEM VENCIMENTO"));
    EXPECT_FALSE(list[0].dueDate().isValid());
    EXPECT_EQ(list[1].vencimento, dates::toScreen(kToday));
    EXPECT_EQ(list[1].dueDate(), kToday);
    EXPECT_EQ(list[1].medida, QStringLiteral("SACAS"));

    // Two clicks on "Valor": from the highest price.
    ColumnSort sort;
    // The first click on a column sorts it ascending, so the offer at 1,00 comes first; the second
    // click turns it to descending, and the 700,00 offer leads.
    sort.click(int(OfferColumn::Valor));
    sortOffers(list, OfferColumn(sort.column), sort.descending);
    EXPECT_EQ(list.front().id, sem);
    sort.click(int(OfferColumn::Valor));
    sortOffers(list, OfferColumn(sort.column), sort.descending);
    EXPECT_TRUE(sort.descending);
    EXPECT_EQ(list.front().id, caro);
    EXPECT_EQ(list.back().id, sem);
    // Another title starts ascending again; the due date sorts as text.
    sort.click(int(OfferColumn::Vencimento));
    EXPECT_FALSE(sort.descending);
    // Due dates are compared as shown text, dd/MM/yyyy, and digits sort before the letter S.
    sortOffers(list, OfferColumn::Vencimento, false);
    EXPECT_EQ(list.back().id, sem) << "\"SEM VENCIMENTO\" after the digits";
}

TEST_F(Orders, AvailabilityCountsTheOrdersThatAreNotCancelled)
{
    const int outro = test::addMember(kU, QStringLiteral("OUTRO SOCIO"));
    // Each case gets a new offer, so orders from earlier cases do not add up. usada is in
    // hundredths; disponivel is the stock less usada, for example 100,00 − 10,00 − 5,50 = 84,50.
    struct Case {
        const char* what;
        qint64 stock;
        QVector<std::pair<qint64, int>> orders;  // quantity, status
        qint64 usada;
        int socios;
        QString disponivel;
    };
    const Case cases[] = {
        {"an open order of 10", 10000, {{1000, 0}}, 1000, 1, QStringLiteral("90,00")},
        {"that order cancelled", 10000, {{1000, 5}}, 0, 0, QStringLiteral("100,00")},
        {"a closed order still counts", 10000, {{1000, 1}}, 1000, 1, QStringLiteral("90,00")},
        {"one member with two orders counts two", 10000, {{1000, 0}, {550, 0}}, 1550, 2, QStringLiteral("84,50")},
        {"no orders", 10000, {}, 0, 0, QStringLiteral("100,00")},
        {"stock 0 after its one order", 0, {{600, 0}}, 600, 1, kStockUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int o = offer(kU, c.stock);
        for (const auto& [q, st] : c.orders)
            rawOrder(kU, o, c.socios == 2 ? outro : socio, q, st);
        const auto a = availability(dm->db(), kU, o);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->usada.cents(), c.usada);
        EXPECT_EQ(a->socios, c.socios);
        EXPECT_EQ(a->disponivelText(), c.disponivel);
    }
    EXPECT_FALSE(availability(dm->db(), kU, offer(kOther, 100))) << "another union's offer";
}

TEST_F(Orders, AnOfferWithAnOpenOrderIsNotDeleted)
{
    // One open, one closed and one cancelled order; only the open one blocks deletion.
    const int o = offer(kU, 10000);
    const int aberto = rawOrder(kU, o, socio, 100, 0);
    rawOrder(kU, o, socio, 100, 1);
    rawOrder(kU, o, socio, 100, 5);
    EXPECT_EQ(deleteOffer(*dm, o).message, kOfferHasOrders);
    // The refused delete left the offer at Status 0.
    EXPECT_EQ(count(QStringLiteral("SELECT Status FROM PedidosS WHERE id = ?"), {o}), 0);
    test::adminExec(QStringLiteral("UPDATE Pedidos SET Status = 1 WHERE id = ?"), {aberto});
    EXPECT_TRUE(deleteOffer(*dm, o).ok) << "closed and cancelled orders do not block it";
    // A delete marks the offer with Status 1 and keeps the row.
    EXPECT_EQ(count(QStringLiteral("SELECT Status FROM PedidosS WHERE id = ?"), {o}), 1);
    EXPECT_EQ(deleteOffer(*dm, offer(kOther, 0)).message, kOfferGone);
}

TEST_F(Orders, TotalIsQuantityTimesPriceRoundedToTheCent)
{
    // The quantity is in hundredths and the price in cents, and a product of 25,025 rounds up to
    // 25,03.
    EXPECT_EQ(orderTotal(m(250), m(1001)).cents(), 2503);  // 2,5 × 10,01 = 25,025
    EXPECT_EQ(orderTotal(m(1000), m(12050)).cents(), 120500);
    EXPECT_EQ(orderTotal(m(0), m(12050)).cents(), 0);
    // The largest inputs, 99999,99 × 9999999,99 = 999999899000,0001, still come out in exact cents
    // once the fraction of a cent is dropped.
    EXPECT_EQ(orderTotal(m(9999999), m(999999999)).cents(), 99999989900000LL + 0 * 1);
}

TEST_F(Orders, SolicitarChecksInOrderAndAStockIsNeverOversold)
{
    // In each case the base order is 10 units for 100,00 with 50,00 down; stock is checked before
    // any other field.
    const int o = offer(kU, 5000);  // stock 50
    struct Case {
        const char* what;
        std::function<void(OrderInput&)> change;
        QString message;
    };
    const Case cases[] = {
        {"more than the stock", [](OrderInput& i) { i.qtde = m(6000); }, kStockExceeded},
        {"the stock wins over every other check",
         [](OrderInput& i) {
             i.qtde = m(6000);
             i.idSocio = 0;
         },
         kStockExceeded},
        {"down payment above the total", [](OrderInput& i) { i.entrada = m(10001); }, kDownPaymentTooLarge},
        {"no member", [](OrderInput& i) { i.idSocio = 0; }, kNeedSocio},
        {"total 0",
         [](OrderInput& i) {
             // The down payment is zeroed too, so a total of 0 is not first refused as a down
             // payment above the total.
             i.total = m(0);
             i.entrada = m(0);
         },
         kBadTotal},
        {"quantity 0", [](OrderInput& i) { i.qtde = m(0); }, kBadQtde},
        {"no order date", [](OrderInput& i) { i.data = QDate(); }, kNeedData},
        {"contract due yesterday", [](OrderInput& i) { i.vencimento = kToday.addDays(-1); }, kContractPastDue},
        {"no contract due date", [](OrderInput& i) { i.vencimento = QDate(); }, kContractPastDue},
        {"deposit without an account",
         [](OrderInput& i) {
             i.forma = Forma::Deposito;
             i.idConta = 0;
         },
         kBadConta},
        {"another union's member", [](OrderInput& i) { i.idSocio = outroSocio; }, kSocioInvalido},
        {"another union's offer", [](OrderInput& i) { i.idOferta = offer(kOther, 0); }, kNeedOferta},
        {"a deleted offer",
         [](OrderInput& i) {
             i.idOferta = offer(kU, 0);
             test::adminExec(QStringLiteral("UPDATE PedidosS SET Status = 1 WHERE id = ?"), {i.idOferta});
         },
         kNeedOferta},
        {"an offer past its due date", [](OrderInput& i) { i.idOferta = offer(kU, 0, 100, kToday.addDays(-1)); },
         kNeedOferta},
        {"another union's account with a down payment",
         [](OrderInput& i) {
             i.forma = Forma::Deposito;
             i.entrada = m(100);
             i.idConta = int(test::adminInsert(
                                        QStringLiteral("INSERT INTO Contas (codStr, conta, status) VALUES (?, '9', 0)"),
                                        {kOther}));
         },
         recibos::kContaInvalida},
    };
    // Cases that create offers add PedidosS rows, which the snapshot does not count, so it can
    // stay equal.
    const Snapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderInput in = order(o, 1000, 10000, 5000);
        c.change(in);
        EXPECT_EQ(placeOrder(*dm, in).message, c.message);
        EXPECT_EQ(snapshot(), before) << "a refusal writes nothing";
    }
    // Stock 50: 60 refused, 30 and 20 accepted, then 0,01 refused.
    EXPECT_EQ(placeOrder(*dm, order(o, 6000, 60000)).message, kStockExceeded);
    // 30 + 20 uses the stock of 50 exactly; after that, even 0,01 more is refused.
    place(order(o, 3000, 30000));
    place(order(o, 2000, 20000));
    EXPECT_EQ(placeOrder(*dm, order(o, 1, 100)).message, kStockExceeded);
    // Stock 0 ("não informado") takes its first order unchecked, then no more.
    const int livre = offer(kU, 0);
    place(order(livre, 6000, 60000));
    const Snapshot afterFirst = snapshot();
    EXPECT_EQ(placeOrder(*dm, order(livre, 100, 1000)).message, kStockExceeded);
    EXPECT_EQ(snapshot(), afterFirst);
    EXPECT_EQ(availability(dm->db(), kU, livre)->disponivelText(), kStockUnknown);
}

TEST_F(Orders, WhatEachPaymentWrites)
{
    const int o = offer(kU, kAmpleStock);
    // Cash down payment of 30,00: till +30 from the order date, receipt 'C', payment row.
    {
        SCOPED_TRACE("cash down payment");
        const Money caixa = till();
        const OrderOutcome r = place(order(o, 1000, 10000, 3000));
        ASSERT_TRUE(r.recibo);
        EXPECT_EQ(r.recibo->tipo, QLatin1Char('C'));
        EXPECT_TRUE(r.recibo->duasVias);
        ASSERT_EQ(r.recibo->itens.size(), 1);
        EXPECT_EQ(r.recibo->itens[0].descricao, QStringLiteral("ADUBO"));
        // The 30,00 down payment goes into today's till.
        EXPECT_EQ(till(), caixa + m(3000));
        // One query reads the receipt, its product line and its payment row together; the product
        // line's idRubrica is the offer id, and the cash receipt has idPagamento 0.
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT R.tipo, R.nome, R.idNome, R.pagamento, R.valor, R.idPagamento, "
                                              "P.idRubrica, P.valor, G.valor, G.idPedidos FROM Recibos R "
                                              "JOIN Produtos P ON P.idRec = R.id JOIN PagPedidos G ON G.idRecibo = R.id "
                                              "WHERE R.id = ? AND R.codStr = ?"),
                               {r.recibo->idRecibo, kU});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("C"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("S"));
        EXPECT_EQ(q.value(2).toInt(), socio);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("D"));
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("30.00"));
        EXPECT_EQ(q.value(5).toInt(), 0);
        EXPECT_EQ(q.value(6).toInt(), o);
        EXPECT_EQ(q.value(7).toString(), QStringLiteral("30.00"));
        EXPECT_EQ(q.value(8).toString(), QStringLiteral("30.00"));
        EXPECT_EQ(q.value(9).toInt(), r.idPedido);
        // 30,00 of 100,00 paid leaves the order open.
        EXPECT_EQ(status(r.idPedido), 0);
        // A down payment made on an earlier date moves the till from that date on.
        OrderInput ontem = order(o, 100, 1000, 500);
        ontem.data = kToday.addDays(-2);
        const Money antes = till(kToday.addDays(-2));
        place(ontem);
        // A down payment dated two days back raises the till on that day by 5,00 and on every day
        // after it, so today's till is up by 30,00 + 5,00.
        EXPECT_EQ(till(kToday.addDays(-2)), antes + m(500));
        EXPECT_EQ(till(), caixa + m(3500));
    }
    {
        SCOPED_TRACE("deposit");
        const Money caixa = till();
        const OrderOutcome r = place(order(o, 1000, 10000, 3000, Forma::Deposito));
        EXPECT_EQ(till(), caixa);
        // A deposit leaves the till alone, and its receipt stores the account id in idPagamento.
        EXPECT_EQ(count(QStringLiteral("SELECT idPagamento FROM Recibos WHERE id = ? AND pagamento = 'C'"),
                        {r.recibo->idRecibo}),
                  conta);
    }
    {
        SCOPED_TRACE("down payment of 0");
        const Snapshot s = snapshot();
        const OrderOutcome r = place(order(o, 1000, 10000));
        EXPECT_FALSE(r.recibo);
        Snapshot after = snapshot();
        EXPECT_EQ(after.pedidos, s.pedidos + 1);
        // Apart from the new order row, nothing changed.
        after.pedidos = s.pedidos;
        EXPECT_EQ(after, s) << "no receipt, no payment row, no till";
    }
    {
        SCOPED_TRACE("down payment equal to the total");
        const OrderOutcome r = place(order(o, 1000, 10000, 10000));
        // A down payment equal to the total closes the order at once, so any further payment is an
        // over-payment.
        EXPECT_EQ(status(r.idPedido), 1);
        EXPECT_EQ(payOrder(*dm, payment(r.idPedido, 1)).message, kOverpayment);
    }
    {
        SCOPED_TRACE("payments leaving one cent open, then closing exactly");
        const int p = place(order(o, 1000, 10000, 3000)).idPedido;
        const Money caixa = till();
        // After 30,00 down, 69,99 leaves 0,01 open: 0,02 is too much, 0 is refused, and 0,01
        // closes the order.
        const OrderOutcome a = payOrder(*dm, payment(p, 6999));
        ASSERT_TRUE(a.ok) << a.message.toStdString();
        ASSERT_TRUE(a.recibo);
        EXPECT_EQ(a.recibo->total, m(6999));
        EXPECT_EQ(status(p), 0);
        EXPECT_EQ(payOrder(*dm, payment(p, 2)).message, kOverpayment) << "an over-payment";
        EXPECT_EQ(payOrder(*dm, payment(p, 0)).message, kBadPayment);
        const OrderOutcome b = payOrder(*dm, payment(p, 1, Forma::Deposito));
        ASSERT_TRUE(b.ok) << b.message.toStdString();
        EXPECT_EQ(status(p), 1);
        EXPECT_EQ(till(), caixa + m(6999)) << "the deposit leaves the till alone";
        // Three payment rows: the down payment and the two payments that were accepted.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PagPedidos WHERE idPedidos = ?"), {p}), 3);
    }
    {
        SCOPED_TRACE("agreement");
        const int p = place(order(o, 1000, 10000, 3000)).idPedido;
        const Snapshot s = snapshot();
        // An agreement has to settle the whole 70,00 still open; 60,00 is refused.
        EXPECT_EQ(payOrder(*dm, payment(p, 6000, Forma::Acordo)).message, kAgreementNotWhole);
        // Answering the reason box with no value cancels the payment and writes nothing.
        dialogs.inputs = {std::nullopt};
        EXPECT_TRUE(payOrder(*dm, payment(p, 7000, Forma::Acordo)).cancelled) << "the reason box cancelled";
        EXPECT_EQ(snapshot(), s);
        dialogs.inputs = {QStringLiteral("PAGO EM PRODUTO")};
        const OrderOutcome a = payOrder(*dm, payment(p, 7000, Forma::Acordo));
        ASSERT_TRUE(a.ok) << a.message.toStdString();
        EXPECT_FALSE(a.recibo);
        EXPECT_EQ(dialogs.questions.last(), kReasonPrompt);
        EXPECT_EQ(status(p), 1);
        // The agreement's payment row has no receipt (idRecibo 0) and keeps the reason text given.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PagPedidos WHERE idPedidos = ? AND idRecibo = 0 "
                                       "AND acordo = 'PAGO EM PRODUTO' AND valor = 70.00"),
                        {p}),
                  1);
        Snapshot after = snapshot();
        EXPECT_EQ(after.pagamentos, s.pagamentos + 1);
        after.pagamentos = s.pagamentos;
        EXPECT_EQ(after, s) << "no receipt, the till unchanged";
        bool found = false;
        for (const Order& row : loadOrders(dm->db(), kU, 1))
            if (row.idPedido == p) {
                found = true;
                EXPECT_EQ(agreementText(row), QStringLiteral("PAGO EM PRODUTO"));
                // pago counts the agreement together with the down payment: 30,00 + 70,00.
                EXPECT_EQ(row.pago, m(10000));
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(Orders, DeletingAReceiptReopensItsOrderAndAnOrderWithPaymentsStays)
{
    const int o = offer(kU, kAmpleStock);
    const OrderOutcome r = place(order(o, 1000, 10000, 10000));
    // A fully paid order cannot be deleted while its payment rows remain.
    EXPECT_EQ(deleteOrder(*dm, r.idPedido).message, kOrderHasPayments);
    // Answers the reason asked when the receipt is deleted.
    dialogs.inputs = {QStringLiteral("ERRO")};
    ASSERT_TRUE(recibos::excluir(*dm, printing::ReceiptSide::Entrada, r.recibo->idRecibo).ok);
    EXPECT_EQ(status(r.idPedido), 0) << "the order is open again";
    EXPECT_TRUE(deleteOrder(*dm, r.idPedido).ok);
    // Deleting marks the order with status 5; a second delete then finds nothing to delete.
    EXPECT_EQ(status(r.idPedido), 5);
    EXPECT_EQ(deleteOrder(*dm, r.idPedido).message, kOrderGone);
    EXPECT_EQ(deleteOrder(*dm, rawOrder(kOther, offer(kOther, 0), outroSocio, 100, 0)).message, kOrderGone);
}

TEST_F(Orders, RestrictedSessionsAndOtherUnionsAreRefused)
{
    const int o = offer(kU, kAmpleStock);
    const int p = place(order(o, 1000, 10000)).idPedido;
    {
        SCOPED_TRACE("without the agreements");
        ScriptedDialogs d;
        auto restrito = test::loggedIn(d, QStringLiteral("orders-p5"), kU, semConvenios);
        // The flag is set on the session itself, and every offer and order action is then refused.
        restrito->session.p5 = true;
        EXPECT_EQ(registerOffer(*restrito, goodOffer()).message, kNoTabPermission);
        EXPECT_EQ(deleteOffer(*restrito, o).message, kNoTabPermission);
        EXPECT_EQ(placeOrder(*restrito, order(o, 100, 1000)).message, kNoTabPermission);
        EXPECT_EQ(payOrder(*restrito, payment(p, 100)).message, kNoTabPermission);
        EXPECT_EQ(deleteOrder(*restrito, p).message, kNoTabPermission);
    }
    {
        SCOPED_TRACE("without the cash book");
        ScriptedDialogs d;
        auto semLivro = test::loggedIn(d, QStringLiteral("orders-p3"), kU, semCaixa);
        semLivro->session.p3 = true;
        const OrderOutcome r = placeOrder(*semLivro, order(o, 100, 1000, 500));
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        // With p3 set, orders still accept a down payment and a payment.
        EXPECT_TRUE(payOrder(*semLivro, payment(p, 100)).ok);
    }
    const int alheio = rawOrder(kOther, offer(kOther, 0), outroSocio, 100, 0);
    EXPECT_EQ(payOrder(*dm, payment(alheio, 100)).message, kOrderGone);
    // loadTerm finds nothing for an order that belongs to another union.
    EXPECT_FALSE(loadTerm(dm->db(), dm->session, alheio, true));
}

TEST_F(Orders, TheTermOwesTheTotalLessEveryPayment)
{
    const int o = offer(kU, kAmpleStock);
    // With Medida 1 the unit reads "Kg" when the fourth argument is true, and "KG" when it is
    // false.
    test::adminExec(QStringLiteral("UPDATE PedidosS SET Medida = 1 WHERE id = ?"), {o});
    OrderInput in = order(o, 1250, 100000, 10000);
    in.vencimento = QDate(2031, 3, 15);
    const int p = place(in).idPedido;
    ASSERT_TRUE(payOrder(*dm, payment(p, 20000)).ok);
    ASSERT_TRUE(payOrder(*dm, payment(p, 5050, Forma::Deposito)).ok);
    const auto t = loadTerm(dm->db(), dm->session, p, true, QDate(2026, 1, 2));
    ASSERT_TRUE(t);
    // 1000,00 − 100,00 down − 200,00 cash − 50,50 deposit = 649,50 still owed.
    EXPECT_EQ(t->devido, m(100000 - 10000 - 20000 - 5050));
    EXPECT_EQ(t->unidade, QStringLiteral("Kg"));
    EXPECT_EQ(loadTerm(dm->db(), dm->session, p, false)->unidade, QStringLiteral("KG"));
    EXPECT_EQ(t->qtde, m(1250));
    EXPECT_EQ(t->vencimento, QDate(2031, 3, 15));
    EXPECT_EQ(t->nome, QStringLiteral("MARIA DAS DORES"));
    EXPECT_EQ(t->ci, QStringLiteral("1234567"));
    // The place on the term comes from the session's sindicato.
    EXPECT_EQ(t->lugar, dm->session.sindicato);
}

// Two workstations, each logged in on its own thread, acting at the same
// moment; the outcomes of both.
std::pair<OrderOutcome, OrderOutcome> atOnce(int usa, const std::function<OrderOutcome(TDM&)>& act)
{
    // A start barrier: each thread logs in on its own connection, then spins until both have done
    // so, so that the two actions start as close together as possible.
    std::atomic<int> ready{0};
    // Each thread writes only its own slot; the slots are read after both threads have been waited
    // for.
    OrderOutcome out[2];
    QVector<QThread*> pair;
    for (int w = 0; w < 2; ++w) {
        pair << QThread::create([&, w] {
            ScriptedDialogs d;
            auto ws = test::loggedIn(d, QStringLiteral("orders-ws%1").arg(w), kU, usa);
            ++ready;
            while (ready < 2)
                QThread::yieldCurrentThread();
            out[w] = act(*ws);
        });
        pair.back()->start();
    }
    // Wait for both threads before deleting them and reading their outcomes.
    for (QThread* t : pair) {
        t->wait();
        delete t;
    }
    return {out[0], out[1]};
}

TEST_F(Orders, TwoWorkstationsNeitherOversellNorOverpay)
{
    // Each round leaves 10 units of a stock of 50 and has both workstations order them at once;
    // even rounds also pay 10,00 down. Exactly one order may succeed, and the availability ends at
    // zero.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // The last 10 units of an offer, ordered at once (with and without
        // a down payment).
        const int o = offer(kU, 5000);
        place(order(o, 4000, 40000));
        const bool entrada = round % 2 == 0;
        auto [a, b] = atOnce(master, [&](TDM& ws) { return placeOrder(ws, order(o, 1000, 10000, entrada ? 1000 : 0)); });
        EXPECT_EQ(int(a.ok) + int(b.ok), 1) << a.message.toStdString() << " / " << b.message.toStdString();
        EXPECT_EQ((a.ok ? b : a).message, kStockExceeded);
        EXPECT_EQ(availability(dm->db(), kU, o)->disponivel, Money());

    }
    // Each round leaves 75,00 open and has both workstations pay it at once, in cash on even
    // rounds and by agreement on odd ones; one payment must be refused as an over-payment.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const int p = place(order(offer(kU, kAmpleStock), 1000, 10000, 2500)).idPedido;
        const Money caixa = till();
        const Forma forma = round % 2 == 0 ? Forma::Dinheiro : Forma::Acordo;
        auto [a, b] = atOnce(master, [&](TDM& ws) {
            if (forma == Forma::Acordo)
                static_cast<ScriptedDialogs&>(ws.dialogs()).inputs = {QStringLiteral("ACORDO")};
            return payOrder(ws, payment(p, 7500, forma));
        });
        EXPECT_EQ(int(a.ok) + int(b.ok), 1) << a.message.toStdString() << " / " << b.message.toStdString();
        EXPECT_EQ((a.ok ? b : a).message, kOverpayment);
        EXPECT_EQ(status(p), 1);
        // The payments add up to exactly 100,00: 25,00 down plus one 75,00.
        EXPECT_EQ(count(QStringLiteral("SELECT CAST(SUM(valor * 100) AS SIGNED) FROM PagPedidos WHERE idPedidos = ?"), {p}), 10000);
        // Only the cash rounds move the till.
        EXPECT_EQ(till(), caixa + (forma == Forma::Dinheiro ? m(7500) : m(0)));
    }
}

TEST_F(Orders, AFailureAfterTheReceiptRowLeavesNothing)
{
    const int o = offer(kU, kAmpleStock);
    const Snapshot before = snapshot();
    {
        SCOPED_TRACE("the link cut after the receipt row, and given up");
        // The receipt row is seen, uncommitted, from the fixture's side;
        // the next statement of the order then never reaches the server.
        QSqlDatabase peek = test::adminDb();
        // Reading uncommitted rows lets this connection see the order's receipt row before that
        // transaction commits.
        db::exec(peek, QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
        const QString name = dm->connectionName();
        int cuts = 0;
        // Cuts only this test's connection, only before a statement, and only once the receipt
        // count has risen above the snapshot, that is, after the receipt row was written.
        db::setFaultHook([&](const QString& c, db::FaultPoint p) {
            if (c != name || p != db::FaultPoint::BeforeStatement)
                return false;
            if (db::scalar(peek, QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU}).toInt()
                == before.recibos)
                return false;
            ++cuts;
            return true;
        });
        const OrderOutcome r = placeOrder(*dm, order(o, 1000, 10000, 3000));
        // The hook is removed and the isolation level set back before the checks, so later queries
        // are not affected.
        db::setFaultHook({});
        db::exec(peek, QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        EXPECT_TRUE(r.cancelled) << r.message.toStdString();
        EXPECT_EQ(cuts, 2) << "once re-opened silently, then given up";
        // Everything the order had written was rolled back.
        EXPECT_EQ(snapshot(), before);
    }
    {
        SCOPED_TRACE("the server refuses the payment row");
        ScriptedDialogs d;
        // A separate workstation, so that the connection cut above plays no part here.
        auto ws = test::loggedIn(d, QStringLiteral("orders-fail"), kU, master);
        // The trigger refuses only a payment row of 12,34, which is the down payment placed below;
        // it is dropped right after, so no other insert is affected.
        test::adminExec(QStringLiteral("CREATE TRIGGER qv_test_pagpedidos BEFORE INSERT ON PagPedidos FOR EACH ROW "
                                       "BEGIN IF NEW.valor = 12.34 THEN SIGNAL SQLSTATE '45000'; END IF; END"));
        const OrderOutcome r = placeOrder(*ws, order(o, 1000, 10000, 1234));
        test::adminExec(QStringLiteral("DROP TRIGGER qv_test_pagpedidos"));
        EXPECT_EQ(r.message, recibos::kErroSalvar);
        // With the payment row refused, the receipt and the order were rolled back as well.
        EXPECT_EQ(snapshot(), before);
    }
}

}  // namespace
