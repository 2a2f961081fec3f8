// Advances and their settlements against the real server: the receipts
// they write, the till, the balances list and its detail, the refusals,
// the copies each receipt prints, a save failing halfway and several
// workstations issuing them among ordinary receipts.

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "db/dates.h"
#include "people/advances.h"
#include "printing/render/receiptprint.h"
#include "printing/textreceipt.h"
#include "printing/unionheader.h"
#include "support/pdftext.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::adiantamentos;
using qv::people::Kind;

namespace {

// kU is the union under test; kOther exists only to show that another union's rows stay out of
// kU's lists.
const QString kU = QStringLiteral("7183");
const QString kOther = QStringLiteral("7184");

Money m(qint64 cents) { return Money::fromCents(cents); }

// Shared chart rows of the seed: exit 10 ALUGUEL, 11 ENERGIA; entry 12 DOAÇÕES.
constexpr int kSaida = 10, kSaida2 = 11, kEntrada = 12;
// One id taken by a person and a member alike.
constexpr int kSameId = 8183001;

// Reads the stored till balance of a union on one day from vCaixa. SetUp ensures a row for today
// and each of the seven days before, so the tests' reads land on an existing row.
Money till(const QString& u, const QDate& day)
{
    return Money::fromSql(
        test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"), {u, dates::toSql(day)}));
}

// Counts through the admin connection, independently of the session being tested.
int count(const QString& sql, const QVariantList& v)
{
    return test::adminScalar(sql, v).toInt();
}

// Fixture for advances (receipt tipo Z) and settlements (tipo F). Suite-wide ids live in statics;
// each test gets a fresh master session and its own scripted dialogs.
class Adiantamentos : public ::testing::Test {
protected:
    // Runs once: creates both unions, a master user and a user with only p3, plus the person,
    // company and bank account that every test reuses. It also arranges a person and a member that
    // share the id kSameId.
    static void SetUpTestSuite()
    {
        for (const QString& u : {kU, kOther})
            test::makeUnion(u);
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        restricted = test::addUser(kU, QStringLiteral("SEMCAIXA"), QStringLiteral("x"), {.p3 = true});
        QSqlDatabase a = test::adminDb();
        pessoa = int(db::insert(a, QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, status) "
                                                  "VALUES (?, 'JOANA ADIANTADA', 'JO', '111.444.777-35', 0)"),
                                {kU}));
        empresa = int(db::insert(a, QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, cnpj, status) "
                                                   "VALUES (?, 'SEMENTES LTDA', 'SEM', '11.222.333/0001-81', 0)"),
                                 {kU}));
        conta = int(db::insert(a, QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                                 "VALUES (?, '3030-3', '001', 'BANCO', 0)"),
                               {kU}));
        // A person and a member of the same id.
        test::adminExec(QStringLiteral("DELETE FROM Pessoas WHERE id = ?"), {kSameId});
        // Clears any earlier rows holding kSameId in both tables, so the fixed-id insert and the
        // member's id change don't collide on a rerun against the same database.
        test::adminExec(QStringLiteral("DELETE FROM DADOS WHERE id = ?"), {kSameId});
        test::adminExec(QStringLiteral("INSERT INTO Pessoas (id, codStr, nome, abrev, cpf, status) "
                                       "VALUES (?, ?, 'ZULMIRA PESSOA', '', '', 0)"),
                        {kSameId, kU});
        const int socio = test::addMember(kU, QStringLiteral("ZULMIRA SOCIA"), QStringLiteral("529.982.247-25"));
        // The member is created normally and then moved onto kSameId, so Pessoas and DADOS each
        // hold a row with that id; this lets the balance tests tell kinds apart by more than the
        // id.
        test::adminExec(QStringLiteral("UPDATE DADOS SET id = ? WHERE id = ?"), {kSameId, socio});
    }

    // Per test: drops kU's Z and F receipts so balances start empty, logs in a master session,
    // makes sure the till has rows for the last eight days, and runs caixa::fillUpTo for kU up to
    // today inside a transaction on the session's own connection.
    void SetUp() override
    {
        test::adminExec(QStringLiteral("DELETE FROM Recibos WHERE codStr = ? AND tipo IN ('Z', 'F')"), {kU});
        dm = test::loggedIn(dialogs, QStringLiteral("adiant-main"), kU, master);
        // d runs from -7 to 0, giving eight days. INSERT IGNORE keeps a row that already exists,
        // so earlier tests' balances stay in place.
        for (int d = -7; d <= 0; ++d)
            test::adminExec(QStringLiteral("INSERT IGNORE INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 0)"),
                            {kU, dates::toSql(QDate::currentDate().addDays(d))});
        dm->run([&] { db::inTransaction(dm->db(), [&] { caixa::fillUpTo(dm->db(), kU, QDate::currentDate()); }); });
    }

    // Builds an Entrada with every field filled: the shared bank account, cheque 660001, and a
    // description made from the account number. Each test then changes only the field it checks.
    // data defaults to today.
    static Entrada entrada(Kind kind, int id, qint64 cents, Forma forma, int rubrica,
                           const QDate& data = QDate::currentDate())
    {
        Entrada e;
        e.kind = kind;
        e.idNome = id;
        e.data = data;
        e.valor = m(cents);
        e.forma = forma;
        e.idConta = conta;
        e.cheque = QStringLiteral("660001");
        e.rubrica = rubrica;
        e.descricao = QStringLiteral("CONTA %1").arg(rubrica);
        return e;
    }

    // Records a failed outcome and its message as a non-fatal failure, then returns the outcome
    // unchanged so the test can still read saved and recibo.
    recibos::Outcome ok(const recibos::Outcome& o)
    {
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o;
    }

    // Looks up the kind and id in the balances list. When the pair is absent it returns
    // m(-999999999), a value no test expects, so the comparison fails visibly instead of matching
    // zero.
    Money saldo(Kind kind, int id)
    {
        for (const Saldo& s : saldos(dm->db(), dm->session))
            if (s.kind == kind && s.idNome == id)
                return s.total;
        return m(-999999999);
    }

    // Reads one numbering column of Config for kU. The column name is formatted into the SQL, so
    // callers pass a literal such as "reciboS".
    int counter(const char* column)
    {
        return test::adminScalar(QStringLiteral("SELECT %1 FROM Config WHERE codstr = ?").arg(QLatin1String(column)), {kU})
            .toInt();
    }

    // Set once in SetUpTestSuite and shared by every test.
    static inline int master = 0, restricted = 0, pessoa = 0, empresa = 0, conta = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

TEST_F(Adiantamentos, CashAdvanceSettlementAndItsDeletion)
{
    const QDate past = QDate::currentDate().addDays(-2);
    // Till balances for the day before the advance, the advance's day and today, read before any
    // write.
    const Money before = till(kU, past.addDays(-1)), onDay = till(kU, past), today = till(kU, QDate::currentDate());
    // A 100.00 cash advance dated two days back. The day before keeps its balance, while that day
    // and today both drop by 100.00, so the outflow carries forward to later days.
    const recibos::Outcome z = ok(registrar(*dm, entrada(Kind::Pessoa, pessoa, 10000, Forma::Dinheiro, kSaida, past)));
    EXPECT_EQ(till(kU, past.addDays(-1)), before);
    EXPECT_EQ(till(kU, past), onDay - m(10000));
    EXPECT_EQ(till(kU, QDate::currentDate()), today - m(10000));
    EXPECT_EQ(saldo(Kind::Pessoa, pessoa), m(10000));
    // The row as the cash flow reads it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE id = ? AND codStr = ? AND tipo = 'Z' AND nome = 'P' "
                                   "AND idNome = ? AND pagamento = 'D' AND idPagamento = 0 AND valor = 100.00 "
                                   "AND status = 0 AND nRecibo = ?"),
                    {z.saved.id, kU, pessoa, z.saved.numero}),
              1);
    // The advance is stored as a single line of quantity 1 at its full value, under the exit
    // account it named.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Produtos WHERE idRec = ? AND quantidade = 1 AND valor = 100.00 "
                                   "AND idRubrica = ?"),
                    {z.saved.id, kSaida}),
              1);
    // The log names the receipt by its number formatted through seisDigitos.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Cadastrou' AND modulo = 'Recibos' "
                                   "AND dados = ?"),
                    {kU, QStringLiteral("Recibo Saída: ") + printing::seisDigitos(z.saved.numero)}),
              1);
    EXPECT_EQ(z.recibo.tipo, QLatin1Char('S')) << "an advance prints as an exit receipt";
    EXPECT_EQ(z.recibo.nome, QStringLiteral("JOANA ADIANTADA"));

    // Settling 40.00 in cash puts 40.00 back in today's till: today - 100.00 + 40.00 = today -
    // 60.00. The balance falls from 100.00 to 60.00.
    const recibos::Outcome f = ok(quitar(*dm, entrada(Kind::Pessoa, pessoa, 4000, Forma::Dinheiro, kEntrada)));
    EXPECT_EQ(till(kU, QDate::currentDate()), today - m(6000));
    EXPECT_EQ(saldo(Kind::Pessoa, pessoa), m(6000));
    EXPECT_EQ(f.recibo.tipo, QLatin1Char('E')) << "a settlement prints as an entry receipt";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE id = ? AND tipo = 'F' AND pagamento = 'D'"),
                    {f.saved.id}),
              1);
    // The detail lists the advance first as RECEBIDO, with its number and past date, then the
    // settlement as PAGO with the counterpart's name.
    const QVector<Lancamento> d = detalhe(dm->db(), dm->session, Kind::Pessoa, pessoa);
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].tipo, QStringLiteral("RECEBIDO"));
    EXPECT_EQ(d[0].nRecibo, z.saved.numero);
    EXPECT_EQ(d[0].data, past);
    EXPECT_EQ(d[1].tipo, QStringLiteral("PAGO"));
    EXPECT_EQ(d[1].valor, m(4000));
    EXPECT_EQ(d[1].nome, QStringLiteral("JOANA ADIANTADA"));

    // Deleting the settlement in the entry history: the balance and the till as before it.
    dialogs.inputs.push_back(QStringLiteral("lançado errado"));
    ASSERT_TRUE(recibos::excluir(*dm, recibos::ReceiptSide::Entrada, f.saved.id).ok);
    // With the settlement gone, the balance, today's till and the detail all return to their state
    // after the advance alone.
    EXPECT_EQ(saldo(Kind::Pessoa, pessoa), m(10000));
    EXPECT_EQ(till(kU, QDate::currentDate()), today - m(10000));
    EXPECT_EQ(detalhe(dm->db(), dm->session, Kind::Pessoa, pessoa).size(), 1);
    // A counterpart fully settled stays listed with 0; one whose advance
    // is deleted leaves the list.
    ok(quitar(*dm, entrada(Kind::Pessoa, pessoa, 10000, Forma::Deposito, kEntrada)));
    // A 100.00 deposit settlement brings the balance to exactly zero, and saldo still finds the
    // line.
    EXPECT_EQ(saldo(Kind::Pessoa, pessoa), Money());
    dialogs.inputs.push_back(QStringLiteral("errado"));
    // Deleting the advance empties the list, even though this 100.00 deposit settlement row
    // remains.
    ASSERT_TRUE(recibos::excluir(*dm, recibos::ReceiptSide::Saida, z.saved.id).ok);
    EXPECT_EQ(saldos(dm->db(), dm->session).size(), 0);
}

TEST_F(Adiantamentos, BalancesKeyedByKindAndIdAndNeverAnotherUnions)
{
    // A person and a member share kSameId; the balances must stay on separate lines keyed by kind
    // as well as id.
    ok(registrar(*dm, entrada(Kind::Pessoa, kSameId, 1000, Forma::Dinheiro, kSaida)));
    ok(registrar(*dm, entrada(Kind::Socio, kSameId, 2500, Forma::Deposito, kSaida)));
    ok(registrar(*dm, entrada(Kind::Empresa, empresa, 7000, Forma::Cheque, kSaida2)));
    // The company's two advances add up: 70.00 + 5.00 = 75.00.
    ok(registrar(*dm, entrada(Kind::Empresa, empresa, 500, Forma::Dinheiro, kSaida)));
    // A settlement by cheque names no account; one above the balance is accepted.
    Entrada cheque = entrada(Kind::Empresa, empresa, 9000, Forma::Cheque, kEntrada);
    // With idConta 0 the cheque settlement is still accepted and stored with idPagamento 0.
    cheque.idConta = 0;
    // 75.00 advanced minus 90.00 settled gives the -15.00 checked below.
    const recibos::Outcome f = ok(quitar(*dm, cheque));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE id = ? AND pagamento = 'C' AND idPagamento = 0"),
                    {f.saved.id}),
              1);
    // Another union's advance to the same id never shows.
    ScriptedDialogs d;
    const int otherMaster = test::addUser(kOther, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    auto other = test::loggedIn(d, QStringLiteral("adiant-other"), kOther, otherMaster);
    // Written straight into the table as a Z receipt of 33.00 for kSameId under kOther, bypassing
    // the other session.
    test::adminExec(QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, pagamento, data, "
                                   "valor, idPagamento) VALUES (0, ?, 'Z', 1, 'P', ?, 'D', CURDATE(), 33.00, 0)"),
                    {kOther, kSameId});

    // Three lines, which the assertions expect in alphabetical order of name: the company, then
    // the person, then the member.
    const QVector<Saldo> s = saldos(dm->db(), dm->session);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].nome, QStringLiteral("SEMENTES LTDA"));
    EXPECT_EQ(s[0].total, m(-1500)) << "a settlement above the balance leaves it negative";
    EXPECT_EQ(s[1].nome, QStringLiteral("ZULMIRA PESSOA"));
    EXPECT_EQ(s[1].kind, Kind::Pessoa);
    EXPECT_EQ(s[1].total, m(1000));
    EXPECT_EQ(s[2].nome, QStringLiteral("ZULMIRA SOCIA"));
    EXPECT_EQ(s[2].kind, Kind::Socio);
    EXPECT_EQ(s[2].total, m(2500));
    EXPECT_EQ(detalhe(dm->db(), dm->session, Kind::Socio, kSameId).size(), 1);
    // The other union sees only its own 33.00 line. Its name is empty because the Pessoas row with
    // kSameId belongs to kU.
    const QVector<Saldo> theirs = saldos(other->db(), other->session);
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(theirs[0].total, m(3300));
    EXPECT_TRUE(theirs[0].nome.isEmpty()) << "the name of a row of this union only";
    // Removes kOther's receipts so later tests start without them.
    test::adminExec(QStringLiteral("DELETE FROM Recibos WHERE codStr = ?"), {kOther});

    // A person deleted after the advance still pays it back.
    test::adminExec(QStringLiteral("UPDATE Pessoas SET status = 1 WHERE id = ?"), {kSameId});
    // Status 1 on the person does not block settling, which brings the 10.00 balance to zero.
    ok(quitar(*dm, entrada(Kind::Pessoa, kSameId, 1000, Forma::Dinheiro, kEntrada)));
    EXPECT_EQ(saldo(Kind::Pessoa, kSameId), Money());
    EXPECT_EQ(registrar(*dm, entrada(Kind::Pessoa, kSameId, 1000, Forma::Dinheiro, kSaida)).message, kNomeInvalido)
        << "but gets no new advance";
    // Restores the person so later tests can advance to kSameId again.
    test::adminExec(QStringLiteral("UPDATE Pessoas SET status = 0 WHERE id = ?"), {kSameId});
}

TEST_F(Adiantamentos, RefusalsWriteNothing)
{
    // Copies the Entrada, applies the change and returns the copy, so a and q stay untouched
    // across cases.
    auto with = [](Entrada e, auto change) {
        change(e);
        return e;
    };
    // The base advance is a cheque, so the bank-account and cheque-number checks both apply. The
    // base settlement is a deposit, which needs an account.
    const Entrada a = entrada(Kind::Pessoa, pessoa, 1000, Forma::Cheque, kSaida);
    const Entrada q = entrada(Kind::Pessoa, pessoa, 1000, Forma::Deposito, kEntrada);
    struct Case {
        const char* what;
        bool advance;
        Entrada in;
        QString message;
    } cases[] = {
        {"no name", true, with(a, [](Entrada& e) { e.idNome = 0; }), kNomeInvalido},
        {"no account", true, with(a, [](Entrada& e) { e.rubrica = 0; }), kRubricaAdiantamento},
        {"another union's account", true, with(a, [](Entrada& e) { e.rubrica = 99999999; }), kRubricaAdiantamento},
        {"zero", true, with(a, [](Entrada& e) { e.valor = Money(); }), kValorZero},
        {"cheque without bank account", true, with(a, [](Entrada& e) { e.idConta = 0; }), recibos::kContaChequeInvalida},
        {"cheque without number", true, with(a, [](Entrada& e) { e.cheque.clear(); }), recibos::kChequeSemNumero},
        {"deposit without account", true,
         with(a,
              [](Entrada& e) {
                  e.forma = Forma::Deposito;
                  e.idConta = 0;
              }),
         recibos::kContaInvalida},
        {"no line selected", false, with(q, [](Entrada& e) { e.idNome = 0; }), kNomeInvalido},
        {"settlement without account", false, with(q, [](Entrada& e) { e.rubrica = 0; }), kRubricaQuitacao},
        {"settlement on an exit account", false, with(q, [](Entrada& e) { e.rubrica = 99999999; }), kRubricaQuitacao},
        {"negative", false, with(q, [](Entrada& e) { e.valor = m(-1); }), kValorZero},
        {"settlement deposit without account", false, with(q, [](Entrada& e) { e.idConta = 0; }),
         recibos::kContaInvalida},
    };
    // Row counts taken before the refusals; unchanged counts at the end show that no refused call
    // wrote a receipt or a cheque.
    const int receipts = count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU});
    const int cheques = count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const recibos::Outcome o = c.advance ? registrar(*dm, c.in) : quitar(*dm, c.in);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
    }
    // A second session for the p3-only user. Its flags are set explicitly so the permission check
    // sees no master.
    auto restrictedDm = test::loggedIn(dialogs, QStringLiteral("adiant-p3"), kU, restricted);
    restrictedDm->session.master = false;
    restrictedDm->session.p3 = true;
    EXPECT_EQ(registrar(*restrictedDm, a).message, kNoTabPermission);
    EXPECT_EQ(quitar(*restrictedDm, q).message, kNoTabPermission);
    // Without permission the balances list comes back empty as well.
    EXPECT_TRUE(saldos(restrictedDm->db(), restrictedDm->session).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU}), receipts);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU}), cheques);
}

TEST_F(Adiantamentos, EachReceiptPrintsItsOwnGroupsCopies)
{
    // For one and two copies, and for both an advance and a settlement, the text copies and the
    // PDF must repeat the receipt once per copy.
    const printing::UnionHeader h = printing::loadUnionHeader(dm->db(), kU);
    for (bool duas : {false, true}) {
        for (bool advance : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(advance ? "adiantamento" : "quitação").arg(duas).toStdString());
            Entrada e = entrada(Kind::Pessoa, pessoa, 1234, Forma::Dinheiro, advance ? kSaida : kEntrada);
            e.duasVias = duas;
            const recibos::Outcome o = ok(advance ? registrar(*dm, e) : quitar(*dm, e));
            // duasVias maps to 2 copies; otherwise 1.
            const int copies = duas ? 2 : 1;
            EXPECT_EQ(printing::cashTextCopies(h, o.recibo).size(), copies);
            const QString path = test::store(printing::cashReceiptPdf(h, o.recibo),
                                             QStringLiteral("adiantamento-%1-%2").arg(advance).arg(duas));
            const QString t = test::pdfText(path);
            // Counts the number line in the PDF text, plus a line that tells the kinds apart: the
            // advance's "Pagos pela Entidade" or the settlement's "Recebemos de".
            EXPECT_EQ(test::count(t, QStringLiteral("RECIBO Nº: ") + o.recibo.numero), copies) << qPrintable(t);
            EXPECT_EQ(test::count(t, advance ? QStringLiteral("Pagos pela Entidade")
                                             : QStringLiteral("Recebemos de JOANA ADIANTADA")),
                      copies);
        }
    }
}

TEST_F(Adiantamentos, AFailureAfterTheReceiptRowLeavesNothing)
{
    // An exit account created only for this test; the trigger below rejects any Produtos row that
    // uses it.
    const qint64 broken = test::adminInsert(
                                     QStringLiteral("INSERT INTO RubricaS (codstr, pai, rubrica, descricao, status) "
                                                    "VALUES (?, 1, '901', 'QUEBRADA', 0)"),
                                     {kU});
    // Dropped first so a trigger left by an interrupted earlier run doesn't make CREATE fail.
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_adiant_falha"));
    // The trigger fires on the line insert, which comes after the Recibos header. The save
    // therefore fails partway through.
    test::adminExec(QStringLiteral("CREATE TRIGGER qv_test_adiant_falha BEFORE INSERT ON Produtos FOR EACH ROW "
                                   "BEGIN IF NEW.idRubrica = %1 THEN SIGNAL SQLSTATE '45000' "
                                   "SET MESSAGE_TEXT = 'falha de teste'; END IF; END")
                        .arg(broken));
    const int before = counter("reciboS");
    const int receipts = count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU});
    const int cheques = count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU});
    const Money today = till(kU, QDate::currentDate());
    // Both cash and cheque are tried, since a cheque save also writes to Cheques.
    for (Forma forma : {Forma::Dinheiro, Forma::Cheque}) {
        const recibos::Outcome o = registrar(*dm, entrada(Kind::Pessoa, pessoa, 5000, forma, int(broken)));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, recibos::kErroSalvar);
    }
    // Dropped before the checks so the trigger is removed even when an expectation below fails.
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_adiant_falha"));
    // The receipt counter, receipts, cheques, till and balances must all match their earlier
    // values, so the whole save was undone.
    EXPECT_EQ(counter("reciboS"), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ?"), {kU}), receipts);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU}), cheques);
    EXPECT_EQ(till(kU, QDate::currentDate()), today);
    EXPECT_TRUE(saldos(dm->db(), dm->session).isEmpty());
}

// Four sessions on separate threads each save 24 receipts. The four kinds rotate: advance,
// settlement, ordinary exit and ordinary entry. The test then checks the numbering and the till.
TEST_F(Adiantamentos, WorkstationsMixingThemWithOrdinaryReceipts)
{
    constexpr int kWorkstations = 4;
    constexpr int kEach = 24;
    const int firstS = counter("reciboS");
    const int firstE = counter("reciboE");
    const Money tillBefore = till(kU, QDate::currentDate());
    const qint64 lastId = test::adminScalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM Recibos")).toLongLong();
    // Net cash of the successful saves: exits subtract and entries add.
    std::atomic<qint64> cash{0};
    std::atomic<int> failures{0};
    QVector<QThread*> threads;
    for (int w = 0; w < kWorkstations; ++w) {
        threads << QThread::create([&, w] {
            ScriptedDialogs d;
            auto ws = test::loggedIn(d, QStringLiteral("adiant-ws%1").arg(w), kU, master);
            for (int i = 0; i < kEach; ++i) {
                // Values differ per thread and step. For example, w = 1 and i = 2 give 103 cents.
                const qint64 cents = 100 + i + w;
                recibos::Outcome o;
                qint64 moved = 0;
                // (i + w) % 4 picks the kind: 0 advance, 1 settlement, 2 ordinary exit, 3 ordinary
                // entry. With 24 steps, each thread does each kind 6 times.
                switch ((i + w) % 4) {
                case 0:
                    o = registrar(*ws, entrada(Kind::Pessoa, pessoa, cents, Forma::Dinheiro, kSaida));
                    moved = -cents;
                    break;
                case 1:
                    o = quitar(*ws, entrada(Kind::Pessoa, pessoa, cents, Forma::Dinheiro, kEntrada));
                    moved = cents;
                    break;
                default: {
                    recibos::ReceiptInput in;
                    in.lado = (i + w) % 4 == 2 ? recibos::ReceiptSide::Saida : recibos::ReceiptSide::Entrada;
                    in.data = QDate::currentDate();
                    in.idNome = pessoa;
                    recibos::Item it;
                    it.valor = m(cents);
                    it.idRubrica = in.lado == recibos::ReceiptSide::Saida ? kSaida : kEntrada;
                    in.itens = {it};
                    o = recibos::salvar(*ws, in);
                    moved = in.lado == recibos::ReceiptSide::Saida ? -cents : cents;
                    break;
                }
                }
                if (!o.ok)
                    ++failures;
                else
                    cash += moved;
            }
        });
        threads.back()->start();
    }
    // Waits for each thread to finish before deleting it and before reading any results.
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(failures, 0);
    std::map<QString, std::set<int>> numbers;
    int rows = 0;
    // Only rows newer than lastId count, so receipts from earlier tests are left out.
    db::Query q = db::exec(test::adminDb(), QStringLiteral("SELECT tipo, nRecibo FROM Recibos WHERE codStr = ? AND id > ?"),
                           {kU, lastId});
    while (q.next()) {
        ++rows;
        const QString t = q.value(0).toString();
        // Advances (Z) are numbered with exit receipts (S). Everything else goes to the entry
        // sequence.
        numbers[t == QStringLiteral("S") || t == QStringLiteral("Z") ? QStringLiteral("S") : QStringLiteral("E")].insert(
            q.value(1).toInt());
    }
    EXPECT_EQ(rows, kWorkstations * kEach);
    int total = 0;
    for (const auto& [seq, set] : numbers) {
        total += int(set.size());
        ASSERT_FALSE(set.empty());
        // Each sequence starts at the counter value read before the threads ran. Per sequence, 2
        // kinds × 6 × 4 threads give 48 numbers. Last minus first plus 1 equal to the set's size
        // means no gap.
        EXPECT_EQ(*set.begin(), seq == QStringLiteral("S") ? firstS : firstE);
        EXPECT_EQ(*set.rbegin() - *set.begin() + 1, int(set.size())) << "no gap in " << seq.toStdString();
    }
    // 48 + 48 = 96 distinct numbers, matching the 96 rows, so no number was issued twice.
    EXPECT_EQ(total, kWorkstations * kEach) << "no number given twice";
    // Today's till moved by exactly the net cash that the successful saves added up.
    EXPECT_EQ(till(kU, QDate::currentDate()), tillBefore + m(cash));
}

}  // namespace
