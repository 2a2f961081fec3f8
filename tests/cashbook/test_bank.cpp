// Bank accounts and movements against the real server: the register's
// checks and scope, each movement type's effect on the till when made and
// when deleted, and the till left whole by failures and double deletions.

#include <QThread>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/bank.h"
#include "cashbook/caixa.h"
#include "db/dates.h"
#include "db/text.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::bank;

namespace {

// Each test runs on union kA with a master user logged in, and on a second union kB whose account
// contaB must stay out of kA's reach. SetUp empties the three tables for both unions. It seeds
// kA's till for the day before yesterday, yesterday and today at 500,00 and creates three
// accounts, so every test starts from the same balances. Results are read back both through the
// admin connection (till, movements) and through the module's own loaders (listed, loadAccounts,
// loadTillMovements). This lets each test compare what an operation reports with what the server
// holds.
const QString kA = QStringLiteral("7153");
const QString kB = QStringLiteral("7154");

// Money from a cent count, so 10000 is 100,00 and 50000 is the seeded 500,00 in the expectations.
Money m(qint64 cents) { return Money::fromCents(cents); }

class BankTest : public ::testing::Test {
protected:
    // Runs once for the suite: both unions exist, but only kA gets a user, whose id stays in the
    // static userA for every test's login.
    static void SetUpTestSuite()
    {
        test::makeUnion(kA);
        test::makeUnion(kB);
        userA = test::addUser(kA, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    }

    void SetUp() override
    {
        // Both unions are cleared, so rows from an earlier test, kB's account included, never
        // carry over into the next.
        for (const char* t : {"Contas", "Movimentacao", "vCaixa"})
            test::adminExec(QStringLiteral("DELETE FROM %1 WHERE codStr IN (?, ?)").arg(QLatin1String(t)), {kA, kB});
        // The till as the main window leaves it: yesterday and today at 500,00.
        for (int d : {-2, -1, 0})
            test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 500.00)"),
                            {kA, dates::toSql(today.addDays(d))});
        // The login uses the scripted dialogs, so each test queues its answers to confirmation
        // questions in dialogs.answers and reads what was asked from dialogs.destructive.
        dm = test::loggedIn(dialogs, QStringLiteral("bank"), kA, userA);
        // The rows are inserted again for each test, so these ids change per test: contaA and
        // contaA2 belong to kA, and contaB belongs to kB for the scope checks.
        contaA = account(kA, QStringLiteral("1111-1"));
        contaA2 = account(kA, QStringLiteral("2222-2"));
        contaB = account(kB, QStringLiteral("9999-9"));
    }

    // Inserts through the admin connection inside a transaction, bypassing addAccount's checks,
    // and returns the new id; status defaults to 0, the value contaB is expected to keep after its
    // deletion is refused.
    static int account(const QString& codStr, const QString& conta, int status = 0)
    {
        return db::inTransaction(test::adminDb(), [&] {
            return int(db::insert(test::adminDb(),
                                  QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) VALUES (?, ?, '0001', 'BANCO', ?)"),
                                  {codStr, conta, status}));
        });
    }
    // day is an offset from today, so till(-1) reads yesterday's balance of kA.
    Money till(int day = 0)
    {
        return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                                {kA, dates::toSql(today.addDays(day))}));
    }
    // Counts every movement row of kA, of any type, straight from the table.
    int movements()
    {
        return test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Movimentacao WHERE codstr = ?"), {kA}).toInt();
    }
    // The account texts the module offers to pickers for the logged-in session, in the order
    // pickItems returns them.
    QStringList listed()
    {
        QStringList texts;
        for (const pick::Item& i : pickItems(dm->db(), dm->session))
            texts << i.text;
        return texts;
    }
    // Only a cheque gets a number; for every other type cheque stays empty, which the register is
    // expected to store as 0.
    TillInput mov(Tipo t, int conta, qint64 cents, int day = 0)
    {
        TillInput in;
        in.tipo = t;
        in.conta = conta;
        in.valor = m(cents);
        in.data = today.addDays(day);
        in.cheque = t == Tipo::Cheque ? QStringLiteral("123456") : QString();
        return in;
    }

    const QDate today = QDate::currentDate();
    static inline int userA = 0;
    int contaA = 0, contaA2 = 0, contaB = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

TEST_F(BankTest, RegisterChecksAndTheListsEveryPaymentScreenBinds)
{
    // Each input is paired with the message addAccount must return, and an empty refusal means the
    // account is saved. The first five each trip one check: a number of spaces only, no agency, no
    // bank, a reference with a letter, and a 13-character number against the limit of 12.
    struct Case {
        NewAccount in;
        QString refusal;
    } cases[] = {
        {{QStringLiteral("  "), QStringLiteral("1"), QStringLiteral("B"), {}}, kNeedConta},
        {{QStringLiteral("3333-3"), {}, QStringLiteral("B"), {}}, kNeedAgencia},
        {{QStringLiteral("3333-3"), QStringLiteral("1"), {}, {}}, kNeedBanco},
        {{QStringLiteral("3333-3"), QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("12a")}, kBadReference},
        {{QStringLiteral("1234567890123"), QStringLiteral("1"), QStringLiteral("B"), {}},
         text::tooLong(QStringLiteral("Número da Conta"), 12)},
        {{QStringLiteral("3333-3"), QStringLiteral("0432"), QStringLiteral("BANCO DO POVO"), {}}, {}},
        {{QStringLiteral("4444-4"), QStringLiteral("0432"), QStringLiteral("BANCO"), QStringLiteral("2101")}, {}},
    };
    for (const Case& c : cases) {
        const Outcome o = addAccount(*dm, c.in);
        // The account number is streamed with a failure so the case can be told apart.
        EXPECT_EQ(o.message, c.refusal) << c.in.conta.toStdString();
    }
    // The two saved accounts join the two from SetUp; contaB of kB is never offered.
    EXPECT_EQ(listed(), (QStringList{"1111-1", "2222-2", "3333-3", "4444-4"})) << "another union's never";
    // The rows come in the same order as the picker texts, so index 2 is 3333-3 and index 3 is
    // 4444-4.
    const auto rows = loadAccounts(dm->db(), dm->session);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2].rubrica, QString()) << "no reference stays empty";
    EXPECT_EQ(rows[3].rubrica, QStringLiteral("2101"));
    // With no reference given, the column holds NULL, not an empty string.
    EXPECT_TRUE(test::adminScalar(QStringLiteral("SELECT rubrica FROM Contas WHERE codStr = ? AND conta = '3333-3'"), {kA})
                    .isNull());

    // A movement names the account; deleting the account keeps it there.
    ASSERT_TRUE(registerTillMovement(*dm, mov(Tipo::Saque, contaA, 1000)).ok);
    // One yes for the destructive question that deleteAccount asks.
    dialogs.answers = {true};
    ASSERT_TRUE(deleteAccount(*dm, contaA).ok);
    EXPECT_EQ(dialogs.destructive, QStringList{QStringLiteral("Você deseja excluir a conta 1111-1?")});
    EXPECT_EQ(listed(), (QStringList{"2222-2", "3333-3", "4444-4"}));
    // The movement survives, and it still shows the deleted account's number in contaO.
    const auto moves = loadTillMovements(dm->db(), dm->session);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].contaO, QStringLiteral("1111-1"));
    // A deleted or foreign account: gone, and no movement may name it.
    EXPECT_EQ(deleteAccount(*dm, contaA).message, kAccountGone);
    EXPECT_EQ(deleteAccount(*dm, contaB).message, kAccountGone);
    // A deleted account is refused for a withdrawal and a foreign one for a deposit, each with the
    // message for its missing account field.
    EXPECT_EQ(registerTillMovement(*dm, mov(Tipo::Saque, contaA, 1000)).message, kNeedSaque);
    EXPECT_EQ(registerTillMovement(*dm, mov(Tipo::Deposito, contaB, 1000)).message, kNeedDeposito);
    // The refused deletion left contaB's status at 0.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT status FROM Contas WHERE id = ?"), {contaB}).toInt(), 0);
}

TEST_F(BankTest, EachMovementMovesTheTillByTheTable)
{
    // onCreation is the expected change of today's till: a withdrawal or a cheque adds 100,00, a
    // deposit takes 100,00 away, and a transfer between two bank accounts leaves it alone.
    struct Case {
        Tipo tipo;
        qint64 onCreation;  // cents the till moves
    } cases[] = {{Tipo::Saque, 10000}, {Tipo::Cheque, 10000}, {Tipo::Deposito, -10000}, {Tipo::Transferencia, 0}};
    // Each case creates its movement and then deletes it, so before is 500,00 in every round.
    for (const Case& c : cases) {
        const Money before = till();
        Outcome o;
        if (c.tipo == Tipo::Transferencia)
            o = registerTransfer(*dm, {contaA, contaA2, m(10000), today});
        else
            o = registerTillMovement(*dm, mov(c.tipo, contaA, 10000));
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(till(), before + m(c.onCreation)) << int(c.tipo);
        // Yesterday's row stays at 500,00 when a movement is dated today.
        EXPECT_EQ(till(-1), m(50000)) << "days before the movement stay";
        dialogs.answers = {true};
        // A transfer has its own delete and its own question; every other type goes through
        // deleteTillMovement.
        const Outcome d = c.tipo == Tipo::Transferencia ? deleteTransfer(*dm, o.id) : deleteTillMovement(*dm, o.id);
        ASSERT_TRUE(d.ok) << d.message.toStdString();
        // The deletion reverses exactly what the creation moved.
        EXPECT_EQ(till(), before) << int(c.tipo);
    }
    // The four deletions removed their rows from the table.
    EXPECT_EQ(movements(), 0);
    // The questions follow the case order: the first came from the withdrawal and the last from
    // the transfer.
    EXPECT_EQ(dialogs.destructive.back(), QStringLiteral("Você deseja excluir essa transferência?"));
    EXPECT_EQ(dialogs.destructive.front(), QStringLiteral("Você deseja excluir essa entrada no caixa?"));

    // The cheque's number is a number; the other types store 0.
    TillInput cheque = mov(Tipo::Cheque, contaA, 2500);
    // Leading zeros are lost once the number is stored, so 000789 reads back as 789.
    cheque.cheque = QStringLiteral("000789");
    ASSERT_TRUE(registerTillMovement(*dm, cheque).ok);
    ASSERT_TRUE(registerTillMovement(*dm, mov(Tipo::Deposito, contaA2, 2500)).ok);
    const auto rows = loadTillMovements(dm->db(), dm->session);
    ASSERT_EQ(rows.size(), 2);
    // The deposit's cheque is 0, so the sum equals the cheque's number in either row order.
    EXPECT_EQ(rows[0].cheque + rows[1].cheque, 789);
    // contaD of the selected row is expected to hold contaA2, the account the deposit named.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT contaD FROM Movimentacao WHERE codstr = ? AND tipo = 2"), {kA}).toInt(),
              contaA2);
}

TEST_F(BankTest, ChecksStopBeforeAnythingIsWritten)
{
    // Each of these inputs differs from a valid withdrawal or cheque in one field only.
    TillInput noCheque = mov(Tipo::Cheque, contaA, 1000);
    noCheque.cheque = QStringLiteral("  ");
    TillInput badCheque = mov(Tipo::Cheque, contaA, 1000);
    badCheque.cheque = QStringLiteral("12-3");
    TillInput noDate = mov(Tipo::Saque, contaA, 1000);
    noDate.data = QDate();
    TillInput farDate = mov(Tipo::Saque, contaA, 1000);
    // Three years ahead is past the range that caixa::dateOutOfRange reports for today.
    farDate.data = today.addYears(3);
    // act makes one call, and refusal is the expected message, empty where the call must succeed.
    // The 0,99 and 1,00 pairs put the minimum at 1,00 for both a movement and a transfer, and a
    // transfer from an account to itself is accepted.
    struct Case {
        const char* what;
        std::function<Outcome()> act;
        QString refusal;
    } cases[] = {
        {"0,99", [&] { return registerTillMovement(*dm, mov(Tipo::Saque, contaA, 99)); }, kBadValor},
        {"1,00", [&] { return registerTillMovement(*dm, mov(Tipo::Saque, contaA, 100)); }, {}},
        {"transfer 0,99", [&] { return registerTransfer(*dm, {contaA, contaA2, m(99), today}); }, kBadValor},
        {"transfer 1,00 to itself", [&] { return registerTransfer(*dm, {contaA, contaA, m(100), today}); }, {}},
        {"no origin", [&] { return registerTransfer(*dm, {0, contaA2, m(500), today}); }, kNeedOrigem},
        {"no destination", [&] { return registerTransfer(*dm, {contaA, 0, m(500), today}); }, kNeedDestino},
        {"foreign destination", [&] { return registerTransfer(*dm, {contaA, contaB, m(500), today}); }, kNeedDestino},
        {"transfer without date", [&] { return registerTransfer(*dm, {contaA, contaA2, m(500), QDate()}); }, kNeedData},
        {"no withdrawal account", [&] { return registerTillMovement(*dm, mov(Tipo::Saque, 0, 1000)); }, kNeedSaque},
        {"no deposit account", [&] { return registerTillMovement(*dm, mov(Tipo::Deposito, 0, 1000)); }, kNeedDeposito},
        {"no date", [&] { return registerTillMovement(*dm, noDate); }, kNeedData},
        {"date years ahead", [&] { return registerTillMovement(*dm, farDate); }, caixa::dateOutOfRange(today)},
        {"no cheque number", [&] { return registerTillMovement(*dm, noCheque); }, kNeedCheque},
        {"cheque number not digits", [&] { return registerTillMovement(*dm, badCheque); }, kBadCheque},
        {"over the column", [&] { return registerTillMovement(*dm, mov(Tipo::Saque, contaA, 1000000000)); },
         amountTooLarge(kValorMax)},
    };
    // written counts the accepted calls, two here, so the final row count can be checked against
    // them.
    int written = 0;
    for (const Case& c : cases) {
        const Money before = till();
        const Outcome o = c.act();
        EXPECT_EQ(o.message, c.refusal) << c.what;
        // The bool adds as 0 or 1.
        written += o.ok;
        // A refused call must leave today's till where it was.
        if (!o.ok) {
            EXPECT_EQ(till(), before) << c.what;
        }
    }
    // Only the accepted calls wrote movement rows.
    EXPECT_EQ(movements(), written);
    // A restricted user is refused by the operations themselves.
    dm->session.p3 = true;
    // From here every operation is expected to stop with kNoTabPermission, and the loaders return
    // nothing for this session.
    EXPECT_EQ(registerTillMovement(*dm, mov(Tipo::Saque, contaA, 1000)).message, kNoTabPermission);
    EXPECT_EQ(registerTransfer(*dm, {contaA, contaA2, m(500), today}).message, kNoTabPermission);
    EXPECT_EQ(addAccount(*dm, {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"), {}}).message, kNoTabPermission);
    EXPECT_EQ(deleteTillMovement(*dm, 1).message, kNoTabPermission);
    EXPECT_TRUE(loadTillMovements(dm->db(), dm->session).isEmpty());
    EXPECT_TRUE(listed().isEmpty());
    // None of the refused calls wrote anything.
    EXPECT_EQ(movements(), written);
}

TEST_F(BankTest, DepositDatedYesterdayAndItsDeletion)
{
    // A 100,00 deposit dated yesterday: yesterday's and today's rows drop to 400,00 and the day
    // before stays at 500,00, so the change runs from the movement's day forward.
    const Outcome o = registerTillMovement(*dm, mov(Tipo::Deposito, contaA, 10000, -1));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(till(-2), m(50000));
    EXPECT_EQ(till(-1), m(40000));
    EXPECT_EQ(till(), m(40000));
    const auto rows = loadTillMovements(dm->db(), dm->session);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].contaO, QString()) << "a deposit names no withdrawal account";
    EXPECT_EQ(rows[0].data, today.addDays(-1));
    // A no answer cancels: cancelled is set and the till stays at 400,00.
    dialogs.answers = {false};
    EXPECT_TRUE(deleteTillMovement(*dm, o.id).cancelled);
    EXPECT_EQ(till(), m(40000));
    dialogs.answers = {true};
    // Once confirmed, both days go back to 500,00.
    ASSERT_TRUE(deleteTillMovement(*dm, o.id).ok);
    EXPECT_EQ(till(-1), m(50000));
    EXPECT_EQ(till(), m(50000));
    // A second click on the row already gone reverses nothing.
    dialogs.answers = {true};
    // The row is gone, so the reply is kMovementGone and the till is not reversed a second time.
    EXPECT_EQ(deleteTillMovement(*dm, o.id).message, kMovementGone);
    EXPECT_EQ(till(), m(50000));
}

TEST_F(BankTest, TwoWorkstationsDeletingOneMovementReverseTheTillOnce)
{
    // Five rounds give the race repeated chances to show.
    for (int round = 0; round < 5; ++round) {
        // A 100,00 withdrawal raises today from 500,00 to 600,00.
        const Outcome o = registerTillMovement(*dm, mov(Tipo::Saque, contaA, 10000));
        ASSERT_TRUE(o.ok);
        ASSERT_EQ(till(), m(60000));
        // done[w] is written only by thread w and is read after both threads are joined.
        QVector<int> done(2, 0);
        QVector<QThread*> threads;
        for (int w = 0; w < 2; ++w) {
            // Each thread builds its own module and connection under its own name, copies the
            // logged-in session, and confirms the question through its own scripted dialogs.
            threads << QThread::create([&, w] {
                ScriptedDialogs d;
                d.answers = {true};
                TDM ws(test::install(), d, QStringLiteral("bank-ws%1").arg(w));
                ws.open();
                ws.session = dm->session;
                done[w] = deleteTillMovement(ws, o.id).ok;
            });
        }
        // Both threads start before either is waited on, so the two deletions can overlap.
        for (QThread* t : threads)
            t->start();
        for (QThread* t : threads) {
            t->wait();
            delete t;
        }
        // Exactly one deletion succeeds, and the till drops only once, back to 500,00.
        EXPECT_EQ(done[0] + done[1], 1);
        EXPECT_EQ(till(), m(50000)) << "round " << round;
    }
}

TEST_F(BankTest, FailureAfterTheTillUpdateLeavesEverythingAsItWas)
{
    // The row's insert fails after the till was moved in the same
    // transaction, for this union only.
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_movimentacao"));
    // The trigger raises an error on any insert into Movimentacao for kA's rows; the register's
    // till update in the same transaction has already run when it fires.
    test::adminExec(QStringLiteral("CREATE TRIGGER qv_test_movimentacao BEFORE INSERT ON Movimentacao FOR EACH ROW "
                                   "BEGIN IF NEW.codstr = '%1' THEN SIGNAL SQLSTATE '45000' "
                                   "SET MESSAGE_TEXT = 'falha de teste'; END IF; END")
                        .arg(kA));
    // The failure reaches the caller as kDatabaseFailed, not as an exception.
    const Outcome o = registerTillMovement(*dm, mov(Tipo::Saque, contaA, 10000));
    // The trigger is dropped right after the call and before any check, so it never outlives this
    // test.
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_movimentacao"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, kDatabaseFailed);
    // Today's till is back at 500,00, so the earlier till update was rolled back along with the
    // failed insert.
    EXPECT_EQ(till(), m(50000));
    EXPECT_EQ(movements(), 0);
}

}  // namespace
