// On a rural link each statement is a round trip the clerk waits for: the
// statements of the everyday operations are counted by the server itself
// and may not grow. When a change removes one, lower its number here.
// Every write carries its write token (app/writetoken.h): a first run
// records it with its outcome in one of the statements counted, and the
// login's audit entry has a transaction of its own for it.
// Every audit entry moves its union's chain head (app/auditchain.h): one
// statement more for each operation that writes one, and two for the
// login's, the first of the run, which reads the head under lock.

#include <gtest/gtest.h>

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/login.h"
#include "cashbook/caixa.h"
#include "cashbook/historico.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "dues/dues.h"
#include "members/member.h"
#include "orders/orders.h"
#include "support/testdb.h"

using namespace qv;

namespace {

const QString kU = QStringLiteral("7141");

// Statements the server ran for `work` on this connection.
template <class F>
qint64 statementsOf(QSqlDatabase db, F&& work)
{
    auto questions = [&] {
        return db::scalar(db, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                             "WHERE VARIABLE_NAME = 'QUESTIONS'"))
            .toLongLong();
    };
    const qint64 before = questions();
    work();
    return questions() - before - 1;
}

class RoundTrips : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::adminExec(QStringLiteral("UPDATE Config SET social = 30, recibo = 100 WHERE codstr = ?"), {kU});
        usa = test::addUser(kU, QStringLiteral("CONTA"), QStringLiteral("passos"), {.master = true});
    }

    void SetUp() override
    {
        dm = test::loggedIn(dialogs, QStringLiteral("roundtrips"), kU, usa);
        // The login's audit entry goes first on the same connection; from
        // then on each entry moves the union's chain head from where this
        // connection left it (one statement) instead of reading it locked.
        db::inTransaction(dm->db(), [&] {
            gravaLog(dm->db(), dm->session, QStringLiteral("Login"), QStringLiteral("Login/Logout"),
                     QStringLiteral("Entrou no sistema"));
        });
        // The main window carries the till forward to today when it opens.
        db::inTransaction(dm->db(), [&] { caixa::fillUpTo(dm->db(), kU, QDate::currentDate()); });
    }

    int member(const QString& nome)
    {
        const int id = test::addMember(kU, nome);
        test::adminExec(QStringLiteral("UPDATE DADOS SET associacao = ? WHERE id = ?"),
                        {dates::toSql(QDate::currentDate().addYears(-2)), id});
        return id;
    }

    static inline int usa = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

members::MemberData someone(const QString& nome)
{
    members::MemberData d;
    d.nome = nome;
    d.cpf = QStringLiteral("529.982.247-25");
    d.nascimento = QDate(1970, 5, 17);
    d.associacao = QDate(2015, 3, 1);
    d.sexo = 0;
    d.civil = 0;
    d.conjuge.nome = QStringLiteral("CONJUGE DE ") + nome;
    d.conjuge.nascimento = QDate(1971, 1, 2);
    d.atividades = {true, false, true, false, false, false};
    return d;
}

}  // namespace

TEST_F(RoundTrips, EverydayOperationsDoNotGrow)
{
    struct Measured {
        const char* what;
        qint64 statements;
        qint64 most;
    };
    QVector<Measured> out;

    const int paying = member(QStringLiteral("PAGA TRES MESES"));
    dues::PaymentInput pay;
    pay.idSocio = paying;
    pay.ano = QDate::currentDate().year();
    pay.months = {1, 2, 3};
    pay.monthly = Money::fromCents(3000);
    pay.total = Money::fromCents(9000);
    pay.date = QDate::currentDate();
    dues::Outcome paid;
    out.push_back({"dues payment of three months",
                   statementsOf(dm->db(), [&] { paid = dues::registerPayment(*dm, pay); }), 11});
    ASSERT_TRUE(paid.ok) << paid.message.toStdString();

    recibos::ReceiptInput exit;
    exit.lado = printing::ReceiptSide::Saida;
    exit.data = QDate::currentDate();
    exit.contraparte = recibos::Contraparte::Socio;
    exit.idNome = paying;
    exit.forma = recibos::Forma::Dinheiro;
    // Three of the shared exit accounts.
    for (int account : {10, 11, 14}) {
        recibos::Item it;
        it.valor = Money::fromCents(1000);
        it.idRubrica = account;
        exit.itens << it;
    }
    recibos::Outcome issued;
    out.push_back({"cash exit receipt of three items", statementsOf(dm->db(), [&] { issued = recibos::salvar(*dm, exit); }),
                   10});
    ASSERT_TRUE(issued.ok) << issued.message.toStdString();

    // The exit history, two rows a page: opened, scrolled a page on, and a
    // number far down it located (found, then the list opened at it).
    test::adminExec(QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, pagamento, "
                                   "idPagamento, data, valor) "
                                   "SELECT 0, ?, 'S', 500 + seq, 'S', ?, 'D', 0, CURDATE(), 1.00 FROM seq_1_to_8"),
                    {kU, paying});
    recibos::Historico history(printing::ReceiptSide::Saida, recibos::Pagina::Ativos, 2);
    out.push_back({"receipt history opened", statementsOf(dm->db(), [&] { history.open(dm->db(), dm->session); }), 1});
    out.push_back({"receipt history next page",
                   statementsOf(dm->db(), [&] { history.fetchMore(dm->db(), dm->session); }), 1});
    int located = -1;
    out.push_back({"receipt number located", statementsOf(dm->db(), [&] {
                       located = history.locate(dm->db(), dm->session, QStringLiteral("000502"));
                   }),
                   2});
    ASSERT_GE(located, 0);
    EXPECT_EQ(history.at(located)->numero, 502);

    out.push_back({"ledger load", statementsOf(dm->db(), [&] { dues::loadLedger(*dm, paying); }), 1});

    members::SaveResult saved;
    out.push_back({"new member save", statementsOf(dm->db(), [&] {
                       saved = members::saveMember(dm->db(), dm->session, dialogs,
                                                   {0, someone(QStringLiteral("NOVO SOCIO"))});
                   }),
                   11});
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    members::MemberData changed = someone(QStringLiteral("NOVO SOCIO ALTERADO"));
    changed.matricula = saved.matricula;
    out.push_back({"member save of a change", statementsOf(dm->db(), [&] {
                       saved = members::saveMember(dm->db(), dm->session, dialogs, {saved.id, changed});
                   }),
                   13});
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();

    // An order with a cash down payment, and a later payment of it.
    const int oferta = int(test::adminInsert(
                                      QStringLiteral("INSERT INTO PedidosS (CodStr, Descricao, Valor, Qtde, Especie, "
                                                     "Medida, Vencimento, Status) VALUES (?, 'ADUBO', 10.00, 50, 1, 0, "
                                                     "'2100-12-30', 0)"),
                                      {kU}));
    orders::OrderInput order;
    order.idOferta = oferta;
    order.idSocio = paying;
    order.qtde = Money::fromCents(1000);
    order.total = Money::fromCents(10000);
    order.entrada = Money::fromCents(3000);
    order.data = QDate::currentDate();
    order.vencimento = QDate::currentDate().addMonths(3);
    orders::OrderOutcome placed;
    out.push_back({"order with a down payment", statementsOf(dm->db(), [&] { placed = orders::placeOrder(*dm, order); }),
                   14});
    ASSERT_TRUE(placed.ok) << placed.message.toStdString();
    orders::PaymentInput payment;
    payment.idPedido = placed.idPedido;
    payment.valor = Money::fromCents(2000);
    payment.data = QDate::currentDate();
    orders::OrderOutcome paidOrder;
    out.push_back({"order payment", statementsOf(dm->db(), [&] { paidOrder = orders::payOrder(*dm, payment); }), 14});
    ASSERT_TRUE(paidOrder.ok) << paidOrder.message.toStdString();

    TDM loginDm(test::install(), dialogs, QStringLiteral("roundtrips-login"));
    loginDm.start();
    Login login(loginDm, dialogs);
    ASSERT_TRUE(login.prepare().proceed);
    int index = -1;
    for (int i = 0; i < login.unions().size(); ++i)
        if (login.unions()[i].codStr() == kU)
            index = i;
    std::optional<QString> refused = kInvalidLogin;
    out.push_back({"login", statementsOf(loginDm.db(), [&] {
                       refused = login.enter({index, QStringLiteral("CONTA"), QStringLiteral("passos"),
                                              loginDm.session.servidor});
                   }),
                   8});
    ASSERT_EQ(refused, std::nullopt);

    for (const Measured& m : out)
        EXPECT_LE(m.statements, m.most) << m.what << " now sends " << m.statements << " statements";
    for (const Measured& m : out)
        printf("%-28s %lld statements (at most %lld)\n", m.what, (long long)m.statements, (long long)m.most);
}
