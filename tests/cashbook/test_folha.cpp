// The payroll against the real server: who may enter it, what a payment
// writes for each form, the till it moves and gives back, what it refuses
// before writing, and a payment that fails halfway leaving nothing.

#include <QSet>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "people/payroll.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::folha;

namespace {

// Exercises the payroll functions against a live database (incluir, pagar, excluirPessoa,
// excluirPagamento, load, history) and checks what they wrote through admin queries that bypass
// the logged-in session. The suite fixture builds two unions once, along with a master user and a
// p3-only user, six people and one bank account per union. Each test then starts from an empty
// payroll for kU and a week of till days. Tests build the payroll with payroll() and payments with
// pay(), then compare row counts or till balances taken before and after each call. A refused or
// failed call must therefore leave those figures equal.
const QString kU = QStringLiteral("7181");
// A second union whose person and bank account must be refused by kU's session.
const QString kOther = QStringLiteral("7182");

// Builds a Money from cents, so m(100000) is 1000,00.
Money m(qint64 cents) { return Money::fromCents(cents); }

// Shared exit chart rows of the seed.
constexpr int kAluguel = 10;

// Inserts a person straight into Pessoas for union u, with empty abbreviation and CPF, and returns
// the new id. The tests treat sindicato as the director flag and status 1 as deleted, and incluir
// must refuse both non-directors and deleted people.
int person(const QString& u, const QString& nome, bool sindicato, int status = 0)
{
    return int(test::adminInsert(
                          QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, sindicato, status) "
                                         "VALUES (?, ?, '', '', ?, ?)"),
                          {u, nome, sindicato ? 1 : 0, status}));
}

// Reads the till balance that vCaixa holds for union u on one day, the figure that cash payments
// are expected to move.
Money till(const QString& u, const QDate& day)
{
    return Money::fromSql(
        test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"), {u, dates::toSql(day)}));
}

// Runs an admin scalar query and returns it as int; used for the before and after row counts.
int count(const QString& sql, const QVariantList& v)
{
    return test::adminScalar(sql, v).toInt();
}

class Folha : public ::testing::Test {
protected:
    // Runs once for the suite, so the ids stored in the static members are shared by every test.
    // Only kU's Folha rows are cleared per test, while people, users and accounts persist.
    static void SetUpTestSuite()
    {
        for (const QString& u : {kU, kOther})
            test::makeUnion(u);
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        restricted = test::addUser(kU, QStringLiteral("SEMCAIXA"), QStringLiteral("x"), {.p3 = true});
        diretor1 = person(kU, QStringLiteral("ANTONIO DIRETOR"), true);
        diretor2 = person(kU, QStringLiteral("BEATRIZ DIRETORA"), true);
        funcionario = person(kU, QStringLiteral("CARLOS FUNCIONARIO"), true);
        avulso = person(kU, QStringLiteral("DANIEL AVULSO"), false);
        excluido = person(kU, QStringLiteral("EDSON EXCLUIDO"), true, 1);
        alheio = person(kOther, QStringLiteral("FABIO DE OUTRO"), true);
        // One bank account for each union; contaAlheia lets the refusal cases check that a cheque
        // on another union's account is rejected.
        conta = int(test::adminInsert(
                               QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                              "VALUES (?, '4455-1', '001', 'BANCO', 0)"),
                               {kU}));
        contaAlheia = int(test::adminInsert(
                                     QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                                    "VALUES (?, '9999-9', '001', 'BANCO', 0)"),
                                     {kOther}));
    }

    void SetUp() override
    {
        // Clearing the payroll first makes every test start with no Folha rows, which the counts
        // and the "already on it" case depend on.
        test::adminExec(QStringLiteral("DELETE FROM Folha WHERE codStr = ?"), {kU});
        // Each test logs in afresh as the master user with the fixture's scripted dialogs, whose
        // answers tests queue before destructive calls.
        dm = test::loggedIn(dialogs, QStringLiteral("folha-main"), kU, master);
        // The days as the panel keeps them, a week back.
        for (int d = -7; d <= 0; ++d)
            test::adminExec(QStringLiteral("INSERT IGNORE INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 0)"),
                            {kU, dates::toSql(QDate::currentDate().addDays(d))});
    }

    // The three on the payroll: salario1 1000,00/2000,00/1500,00; only the
    // first has a second amount (300,00).
    QList<int> payroll()
    {
        QList<int> ids;
        // Each tuple is person, salario1 and salario2 in cents. The ids come back in this order,
        // which the payment tests expect the Salarios rows to follow.
        for (const auto& [p, s1, s2] : {std::tuple{diretor1, 100000, 30000}, std::tuple{diretor2, 200000, 0},
                                        std::tuple{funcionario, 150000, 0}}) {
            // Goes through incluir with the master session, so a refusal here fails the calling
            // test rather than seeding silently.
            const Outcome o = incluir(*dm, {p, m(s1), m(s2)});
            EXPECT_TRUE(o.ok) << o.message.toStdString();
            ids << o.id;
        }
        return ids;
    }

    // Fills every field any form needs: account, cheque number 770001, competence 3/2026 and exit
    // row kAluguel. A case can then switch the form or blank one field and hit exactly one
    // refusal.
    PayInput pay(Forma forma, QList<int> ids, const QDate& data = QDate::currentDate())
    {
        PayInput in;
        in.ids = ids;
        in.data = data;
        in.forma = forma;
        in.rubrica = kAluguel;
        in.mes = 3;
        in.ano = 2026;
        in.idConta = conta;
        in.cheque = QStringLiteral("770001");
        return in;
    }

    static inline int master = 0, restricted = 0;
    static inline int diretor1 = 0, diretor2 = 0, funcionario = 0, avulso = 0, excluido = 0, alheio = 0;
    static inline int conta = 0, contaAlheia = 0;
    // Records the destructive prompts shown and replays the queued answers in order.
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

TEST_F(Folha, OnlyTheUnionsLiveDirectorsEnterThePayrollOnce)
{
    // salario2 left as Money() must be stored as NULL, as checked below.
    const Outcome first = incluir(*dm, {diretor1, m(120000), Money()});
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT nome FROM Folha WHERE id = ?"), {first.id}).toString(),
              QStringLiteral("ANTONIO DIRETOR"));
    EXPECT_TRUE(test::adminScalar(QStringLiteral("SELECT salario2 FROM Folha WHERE id = ?"), {first.id}).isNull())
        << "an amount not given stays empty";
    // Each case changes one thing from a valid row and names the message incluir must return.
    struct Case {
        const char* what;
        NewRow row;
        QString message;
    } cases[] = {
        {"nobody chosen", {0, m(100), Money()}, kSemPessoa},
        {"no amount", {diretor2, Money(), m(-100)}, kSemSalario},
        {"not a director", {avulso, m(100), Money()}, kSemPessoa},
        {"deleted", {excluido, m(100), Money()}, kSemPessoa},
        {"another union's", {alheio, m(100), Money()}, kSemPessoa},
        {"already on it", {diretor1, Money(), m(100)}, kJaNaFolha},
        {"too large", {diretor2, m(100000000), Money()}, amountTooLarge(kSalarioMax)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = incluir(*dm, c.row);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
    }
    // Only the first row remains, so none of the seven refusals wrote anything.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Folha WHERE codStr = ?"), {kU}), 1);

    // Two workstations adding the same person at once: one row.
    for (int round = 0; round < 4; ++round) {
        // Each round starts with funcionario off the payroll so both threads race to add the same
        // row; four rounds give the race more chances to interleave.
        test::adminExec(QStringLiteral("DELETE FROM Folha WHERE codStr = ? AND pessoa = ?"), {kU, funcionario});
        std::atomic<int> ok{0};
        QVector<QThread*> pair;
        for (int w = 0; w < 2; ++w) {
            // Each thread logs in on its own session under a distinct workstation name and counts
            // a success in the shared atomic. The loser must see kJaNaFolha rather than some
            // database error.
            pair << QThread::create([&, w] {
                ScriptedDialogs d;
                auto ws = test::loggedIn(d, QStringLiteral("folha-ws%1").arg(w), kU, master);
                const Outcome o = incluir(*ws, {funcionario, m(50000), Money()});
                if (o.ok)
                    ++ok;
                else
                    EXPECT_EQ(o.message, kJaNaFolha);
            });
            pair.back()->start();
        }
        // Both threads are waited on before being deleted, so the QThread objects stay alive until
        // they finish.
        for (QThread* t : pair) {
            t->wait();
            delete t;
        }
        // Exactly one success and one stored row show that the duplicate check holds when two
        // sessions add at once.
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Folha WHERE codStr = ? AND pessoa = ?"), {kU, funcionario}), 1);
    }

    // Deleting a row asks with the name and keeps the salaries paid.
    const QList<int> ids{first.id};
    // Paying before deleting leaves a Salarios row that must outlive its payroll entry.
    ASSERT_TRUE(pagar(*dm, pay(Forma::Deposito, ids)).ok);
    // The first prompt is declined, giving cancelled; the second is accepted.
    dialogs.answers = {false, true};
    EXPECT_TRUE(excluirPessoa(*dm, first.id).cancelled);
    EXPECT_TRUE(excluirPessoa(*dm, first.id).ok);
    EXPECT_EQ(dialogs.destructive.last(), QStringLiteral("Você deseja excluir o Funcionário ANTONIO DIRETOR?"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Folha WHERE id = ?"), {first.id}), 0);
    // Salarios.nome holds the person id, hence diretor1 here.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Salarios WHERE codStr = ? AND nome = ?"), {kU, diretor1}), 1);
    // A third attempt on the removed row is refused with kFolhaGone instead of asking again.
    EXPECT_EQ(excluirPessoa(*dm, first.id).message, kFolhaGone);

    auto restrictedDm = test::loggedIn(dialogs, QStringLiteral("folha-p3"), kU, restricted);
    // The flags are overridden after login so the session is a non-master one with only p3. That
    // session must be refused on incluir and must get an empty load.
    restrictedDm->session.master = false;
    restrictedDm->session.p3 = true;
    EXPECT_EQ(incluir(*restrictedDm, {diretor2, m(100), Money()}).message, kNoTabPermission);
    EXPECT_TRUE(load(restrictedDm->db(), restrictedDm->session).isEmpty());
}

TEST_F(Folha, EachFormWritesItsRowsAndCashMovesTheTill)
{
    const QList<int> ids = payroll();
    const QDate past = QDate::currentDate().addDays(-3);
    for (Forma forma : {Forma::Cheque, Forma::Deposito, Forma::Dinheiro}) {
        SCOPED_TRACE(int(forma));
        // The highest Salarios id before paying marks where this form's rows begin, since rows
        // from earlier forms stay.
        const qint64 last = test::adminScalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM Salarios")).toLongLong();
        const int cheques = count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU});
        // Days before, on and after the payment date exist.
        dm->run([&] { db::inTransaction(dm->db(), [&] { caixa::fillUpTo(dm->db(), kU, QDate::currentDate()); }); });
        // The balances for the day before, the past payment date and today are taken before paying
        // and serve as baselines for the checks after the switch.
        const Money before = till(kU, past.addDays(-1)), onDay = till(kU, past), today = till(kU, QDate::currentDate());
        // Paying three days back checks that the given date, not today, is stored, and that a cash
        // payment reaches the till from that date on.
        const Outcome o = pagar(*dm, pay(forma, ids, past));
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        // The outcome id is expected to be 3, matching the three payroll rows passed in.
        EXPECT_EQ(o.id, 3);
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT nome, salario, tipoSal, mes, ano, data, pagamento, idPagamento, "
                                              "rubrica FROM Salarios WHERE codStr = ? AND id > ? ORDER BY id"),
                               {kU, last});
        QList<int> paid;
        QSet<qint64> refs;
        while (q.next()) {
            paid << q.value(0).toInt();
            // tipoSal 0 marks a payment of salario1; the second-amount test expects 1.
            EXPECT_EQ(q.value(2).toInt(), 0);
            EXPECT_EQ(q.value(3).toInt(), 3);
            EXPECT_EQ(q.value(4).toInt(), 2026);
            EXPECT_EQ(dates::fromSql(q.value(5)), past);
            // The pagamento column holds the form's letter as returned by letra.
            EXPECT_EQ(q.value(6).toString(), QString(letra(forma)));
            refs << q.value(7).toLongLong();
            EXPECT_EQ(q.value(8).toInt(), kAluguel);
        }
        EXPECT_EQ(paid, (QList<int>{diretor1, diretor2, funcionario})) << "in the payroll's order";
        // All rows of one payment share a single idPagamento, whose meaning depends on the form,
        // as the switch checks.
        ASSERT_EQ(refs.size(), 1) << "one reference for the whole payment";
        const qint64 ref = *refs.begin();
        switch (forma) {
        case Forma::Cheque:
            // A cheque payment adds exactly one Cheques row, on conta with number 770001, and that
            // row's id is the shared reference.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU}), cheques + 1);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE id = ? AND codStr = ? AND idConta = ? "
                                           "AND numero = 770001"),
                            {ref, kU, conta}),
                      1);
            break;
        case Forma::Deposito:
            EXPECT_EQ(ref, conta);
            break;
        case Forma::Dinheiro:
            EXPECT_EQ(ref, 0);
            break;
        }
        // Only cash moves the till, by the sum of salario1: 1000,00 + 2000,00 + 1500,00 = 4500,00,
        // or 450000 cents. The day before keeps its balance, while the payment day and every later
        // day up to today drop by that sum.
        const Money moved = forma == Forma::Dinheiro ? m(450000) : Money();
        EXPECT_EQ(till(kU, past.addDays(-1)), before);
        EXPECT_EQ(till(kU, past), onDay - moved);
        EXPECT_EQ(till(kU, QDate::currentDate()), today - moved);
    }

    // The history names the person, the competence and the form.
    const QVector<Payment> h = history(dm->db(), dm->session);
    // Three forms times three people give at least nine history entries, all of competence 3/2026.
    ASSERT_GE(h.size(), 9);
    int cash = 0;
    for (const Payment& p : h) {
        EXPECT_EQ(p.competencia, QStringLiteral("3/2026"));
        // The cash payment to BEATRIZ DIRETORA (2000,00) is the one whose deletion must restore
        // the till.
        if (p.tipo == QStringLiteral("Dinheiro") && p.nome == QStringLiteral("BEATRIZ DIRETORA"))
            cash = p.id;
    }
    ASSERT_GT(cash, 0);
    // Deleting the cash payment gives its amount back from its date; a
    // second deletion finds nothing and moves nothing.
    const Money onDay = till(kU, past), today = till(kU, QDate::currentDate());
    // One yes answer confirms the deletion prompt.
    dialogs.answers = {true};
    const Outcome del = excluirPagamento(*dm, cash);
    ASSERT_TRUE(del.ok) << del.message.toStdString();
    EXPECT_EQ(dialogs.destructive.last(), QStringLiteral("Você deseja excluir o pagamento de salário de BEATRIZ DIRETORA?"));
    // Her 200000 cents come back on the payment date and carry forward to today.
    EXPECT_EQ(till(kU, past), onDay + m(200000));
    EXPECT_EQ(till(kU, QDate::currentDate()), today + m(200000));
    // Deleting the same payment again returns kPagamentoGone, and the check that follows shows
    // today's balance unchanged.
    EXPECT_EQ(excluirPagamento(*dm, cash).message, kPagamentoGone);
    EXPECT_EQ(till(kU, QDate::currentDate()), today + m(200000));
    // A deposit's deletion leaves the till alone.
    int deposito = 0;
    // The last deposit in the history is taken. Deleting it must not touch today's balance, since
    // the deposit never moved it.
    for (const Payment& p : history(dm->db(), dm->session))
        if (p.tipo == QStringLiteral("Depósito"))
            deposito = p.id;
    dialogs.answers = {true};
    ASSERT_TRUE(excluirPagamento(*dm, deposito).ok);
    EXPECT_EQ(till(kU, QDate::currentDate()), today + m(200000));
}

TEST_F(Folha, SecondAmountNotGivenPaysZero)
{
    const QList<int> ids = payroll();
    PayInput in = pay(Forma::Deposito, ids);
    // With salario2 set, each row is paid its second amount instead of its first.
    in.salario2 = true;
    const qint64 last = test::adminScalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM Salarios")).toLongLong();
    ASSERT_TRUE(pagar(*dm, in).ok);
    db::Query q = db::exec(test::adminDb(),
                           QStringLiteral("SELECT salario, tipoSal FROM Salarios WHERE codStr = ? AND id > ? ORDER BY id"),
                           {kU, last});
    QList<qint64> amounts;
    while (q.next()) {
        amounts << Money::fromSql(q.value(0)).cents();
        EXPECT_EQ(q.value(1).toInt(), 1);
    }
    // Only diretor1 has a second amount (30000). The other two were added with 0 and are paid 0
    // rather than skipped, so three rows are still written.
    EXPECT_EQ(amounts, (QList<qint64>{30000, 0, 0}));
}

TEST_F(Folha, RefusalsWriteNothing)
{
    const QList<int> ids = payroll();
    // Copies the valid cheque payment and applies one change, so each case differs from a payable
    // input in a single field.
    auto with = [&](auto change) {
        PayInput in = pay(Forma::Cheque, ids);
        change(in);
        return in;
    };
    struct Case {
        const char* what;
        PayInput in;
        QString message;
    } cases[] = {
        {"no row selected", with([](PayInput& in) { in.ids.clear(); }), kSemPessoa},
        {"no account", with([](PayInput& in) { in.rubrica = 0; }), kSemRubrica},
        {"another union's account", with([](PayInput& in) { in.rubrica = 999999; }), kSemRubrica},
        {"cheque without bank account", with([](PayInput& in) { in.idConta = 0; }), kContaChequeInvalida},
        {"another union's bank account", with([](PayInput& in) { in.idConta = contaAlheia; }), kContaChequeInvalida},
        {"cheque without number", with([](PayInput& in) { in.cheque.clear(); }), recibos::kChequeSemNumero},
        {"deposit without account",
         with([](PayInput& in) {
             // Switching to deposit makes the missing account give kContaInvalida rather than the
             // cheque account message.
             in.forma = Forma::Deposito;
             in.idConta = 0;
         }),
         kContaInvalida},
        {"no competence", with([](PayInput& in) { in.mes = 13; }), kCompetenciaInvalida},
        {"a row gone", with([&](PayInput& in) { in.ids << 99999999; }), kFolhaGone},
    };
    // Counts are taken before the cases. Every refusal, including the restricted session's cash
    // payment, must leave both unchanged.
    const int salarios = count(QStringLiteral("SELECT COUNT(*) FROM Salarios WHERE codStr = ?"), {kU});
    const int cheques = count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = pagar(*dm, c.in);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
    }
    // A fresh login as the p3 user, forced to non-master, must be refused before any form check.
    auto restrictedDm = test::loggedIn(dialogs, QStringLiteral("folha-p3"), kU, restricted);
    restrictedDm->session.master = false;
    restrictedDm->session.p3 = true;
    EXPECT_EQ(pagar(*restrictedDm, pay(Forma::Dinheiro, ids)).message, kNoTabPermission);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Salarios WHERE codStr = ?"), {kU}), salarios);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU}), cheques)
        << "no cheque stands alone";
}

TEST_F(Folha, AFailureAtTheThirdSalaryLeavesNothing)
{
    const QList<int> ids = payroll();
    // Dropping first lets CREATE succeed even if a trigger of this name was left behind by an
    // earlier run.
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_salario_falha"));
    // The trigger signals an error on any Salarios insert for funcionario, who is third in payroll
    // order. The first two salaries are therefore already written when the payment fails.
    test::adminExec(QStringLiteral("CREATE TRIGGER qv_test_salario_falha BEFORE INSERT ON Salarios FOR EACH ROW "
                                   "BEGIN IF NEW.nome = %1 THEN SIGNAL SQLSTATE '45000' "
                                   "SET MESSAGE_TEXT = 'falha de teste'; END IF; END")
                        .arg(funcionario));
    dm->run([&] { db::inTransaction(dm->db(), [&] { caixa::fillUpTo(dm->db(), kU, QDate::currentDate()); }); });
    const int salarios = count(QStringLiteral("SELECT COUNT(*) FROM Salarios WHERE codStr = ?"), {kU});
    const int cheques = count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU});
    const Money today = till(kU, QDate::currentDate());
    // A cheque payment, which also writes a Cheques row, and a cash payment, which also moves the
    // till, are both tried; each must fail with a message.
    for (Forma forma : {Forma::Cheque, Forma::Dinheiro}) {
        const Outcome o = pagar(*dm, pay(forma, ids));
        EXPECT_FALSE(o.ok);
        EXPECT_FALSE(o.message.isEmpty());
    }
    // The trigger is removed before the checks so later tests can insert salaries again.
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_salario_falha"));
    // Unchanged counts and till show that the two salaries, the cheque and the till movement were
    // all undone along with the failure.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Salarios WHERE codStr = ?"), {kU}), salarios);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"), {kU}), cheques);
    EXPECT_EQ(till(kU, QDate::currentDate()), today);
}

}  // namespace
