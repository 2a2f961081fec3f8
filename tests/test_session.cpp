// What happens around a session: the login record, the till carried
// forward to today, and a lost connection in the middle of an operation.

#include <QThread>
#include <gtest/gtest.h>

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/sessionlog.h"
#include "cashbook/caixa.h"
#include "db/dates.h"
#include "support/testdb.h"

using namespace qv;

namespace {

// The union code used by the session record test.
const QString kU = QStringLiteral("7121");

// Builds a session that has only the union code and user number set.
Session sessionOf(const QString& codStr, int usa)
{
    Session s;
    s.codStr = codStr;
    s.usa = usa;
    return s;
}

// Runs a scalar query through the admin connection; a NULL result converts to 0.
int count(const QString& sql, const QVariantList& v) { return test::adminScalar(sql, v).toInt(); }

}  // namespace

TEST(SessionRecord, FirstLoginCreatesControleAndConcurrentLoginsAllCount)
{
    test::makeUnion(kU);
    // addUser returns the new user's number, which becomes the session's usa.
    const Session s = sessionOf(kU, test::addUser(kU, QStringLiteral("U"), QStringLiteral("p")));
    QSqlDatabase db = test::appDb(QStringLiteral("s1"));
    // The first login creates the CONTROLE row with vezes at 1.
    recordLogin(db, s);
    EXPECT_EQ(count(QStringLiteral("SELECT vezes FROM CONTROLE WHERE codstr = ?"), {kU}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT versao FROM CONTROLE WHERE codstr = ?"), {kU}), 4038);

    // 4 threads × 50 logins = 200 increments, racing on the server from separate connections. Only
    // if none is lost does the total reach 201.
    const int threads = 4, each = 50;
    QVector<QThread*> ts;
    for (int t = 0; t < threads; ++t) {
        // Each thread opens its own named connection, because a connection is not shared across
        // threads. The inner scope destroys c before db::disconnect removes the connection by
        // name.
        ts << QThread::create([t, s] {
            const QString name = QStringLiteral("login%1").arg(t);
            {
                QSqlDatabase c = test::appDb(name);
                for (int i = 0; i < each; ++i)
                    recordLogin(c, s);
            }
            db::disconnect(name);
        });
        ts.back()->start();
    }
    // Threads made by QThread::create are waited for and then deleted here.
    for (QThread* t : ts) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT vezes FROM CONTROLE WHERE codstr = ?"), {kU}), 1 + threads * each);

    // Logout must stamp saida and write exactly one Login/Logout row in Log.
    recordLogout(db, s);
    auto q = db::exec(test::adminDb(), QStringLiteral("SELECT saida IS NOT NULL FROM CONTROLE WHERE codstr = ?"), {kU});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toBool());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Logout' "
                                   "AND modulo = 'Login/Logout' AND dados = 'Saiu do sistema'"),
                    {kU}),
              1);
}

TEST(Till, CarriedForwardToTodayAndMovedFromTheDateOn)
{
    const QString u = QStringLiteral("7122");
    test::makeUnion(u);
    QSqlDatabase db = test::appDb(QStringLiteral("till"));
    const QDate today = QDate::currentDate();
    // Maps each of the union's dates to its balance in cents, read through the admin connection.
    auto balances = [&] {
        QMap<QDate, qint64> m;
        auto q = db::exec(test::adminDb(), QStringLiteral("SELECT data, caixa FROM vCaixa WHERE codstr = ?"), {u});
        while (q.next())
            m[dates::fromSql(q.value(0))] = Money::fromSql(q.value(1)).cents();
        return m;
    };

    // A union without rows starts at zero today.
    caixa::fillUpTo(db, u, today);
    EXPECT_EQ(balances(), (QMap<QDate, qint64>{{today, 0}}));

    // Three days old: the two days between and today carry 120,00; a second
    // workstation filling at the same time adds nothing.
    test::adminExec(QStringLiteral("DELETE FROM vCaixa WHERE codstr = ?"), {u});
    test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 120.00)"),
                    {u, dates::toSql(today.addDays(-3))});
    // Fills days -2, -1 and 0 with the 120.00 from day -3. The second fill, on another connection,
    // finds nothing left to add, so exactly 4 rows remain.
    caixa::fillUpTo(db, u, today);
    caixa::fillUpTo(test::appDb(QStringLiteral("till2")), u, today);
    auto b = balances();
    ASSERT_EQ(b.size(), 4);
    for (int d = -3; d <= 0; ++d)
        EXPECT_EQ(b[today.addDays(d)], 12000);

    struct Case {
        const char* what;
        caixa::Kind kind;
        qint64 cents;
        int dayOffset;
        QMap<int, qint64> expected;  // day offset → balance after
    };
    // The cases run in order, and each builds on the previous balances. From 12000, an exit of
    // 3000 on day -1 gives 9000 there and today. An entry of 550 today gives 9550. An entry of 100
    // on day +2 creates day +1 at 9550 and day +2 at 9650.
    const Case cases[] = {
        {"exit yesterday lowers yesterday and today", caixa::Kind::Saida, 3000, -1,
         {{-3, 12000}, {-2, 12000}, {-1, 9000}, {0, 9000}}},
        {"entry today", caixa::Kind::Entrada, 550, 0, {{-3, 12000}, {-2, 12000}, {-1, 9000}, {0, 9550}}},
        {"entry in the future is kept, carried to that day", caixa::Kind::Entrada, 100, 2,
         {{-3, 12000}, {-2, 12000}, {-1, 9000}, {0, 9550}, {1, 9550}, {2, 9650}}},
    };
    for (const Case& c : cases) {
        caixa::atualizaCaixa(db, u, c.kind, Money::fromCents(c.cents), today.addDays(c.dayOffset));
        auto got = balances();
        QMap<QDate, qint64> want;
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            want[today.addDays(it.key())] = it.value();
        EXPECT_EQ(got, want) << c.what;
    }

    // The manual correction writes the day only, and a session without the
    // cash book is refused by the operation itself.
    Session clerk;
    clerk.codStr = u;
    // nullopt means the correction was accepted. Day -2 becomes 5000, while day -1 keeps its 9000.
    EXPECT_EQ(caixa::correctBalance(db, clerk, today.addDays(-2), Money::fromCents(5000)), std::nullopt);
    EXPECT_EQ(balances()[today.addDays(-2)], 5000);
    EXPECT_EQ(balances()[today.addDays(-1)], 9000);
    // With p3 set, the same call returns kNoTabPermission, and today's 9550 stays.
    clerk.p3 = true;
    EXPECT_EQ(caixa::correctBalance(db, clerk, today, Money::fromCents(1)), std::optional<QString>(kNoTabPermission));
    EXPECT_EQ(balances()[today], 9550);

    // A failure later in the caller's transaction leaves every day as it was.
    const auto before = balances();
    try {
        // atualizaCaixa joins the caller's transaction. The failing INSERT throws out of
        // inTransaction, so the 99999 entry on day -3 and its carry to later days are undone with
        // it.
        db::inTransaction(db, [&] {
            caixa::atualizaCaixa(db, u, caixa::Kind::Entrada, Money::fromCents(99999), today.addDays(-3));
            db::exec(db, QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
        });
        FAIL() << "the failing statement must throw";
    } catch (const db::DbError&) {
    }
    EXPECT_EQ(balances(), before);
}

TEST(Till, DaysAheadMidnightAndDateBounds)
{
    const QString u = QStringLiteral("7123");
    test::makeUnion(u);
    QSqlDatabase db = test::appDb(QStringLiteral("till3"));
    const QDate today = QDate::currentDate();
    // Reads one day's balance in cents.
    auto balance = [&](int offset) {
        return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                                {u, dates::toSql(today.addDays(offset))}))
            .cents();
    };
    auto rows = [&] {
        return test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM vCaixa WHERE codstr = ?"), {u}).toInt();
    };
    // The union starts with a single row, yesterday at 100.00.
    test::adminExec(QStringLiteral("DELETE FROM vCaixa WHERE codstr = ?"), {u});
    test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 100.00)"),
                    {u, dates::toSql(today.addDays(-1))});

    // The program left open since yesterday: the panel's read carries the
    // balance to the new day instead of showing zero.
    EXPECT_EQ(caixa::currentBalance(db, u, today).cents(), 10000);
    // Reading today's balance also wrote today's row, so there are now two rows.
    EXPECT_EQ(rows(), 2);

    // A post-dated entry makes days ahead; today's correction moves them by
    // the same difference, so it still holds when those days arrive.
    caixa::atualizaCaixa(db, u, caixa::Kind::Entrada, Money::fromCents(5000), today.addDays(2));
    // An entry of 5000 on day +2 creates day +1 at 10000 and day +2 at 15000.
    EXPECT_EQ(balance(2), 15000);
    Session clerk;
    clerk.codStr = u;
    // Today moves from 10000 to 30000, a difference of +20000. That difference is added to days +1
    // and +2, giving 30000 and 35000, while yesterday keeps 10000.
    EXPECT_EQ(caixa::correctBalance(db, clerk, today, Money::fromCents(30000)), std::nullopt);
    EXPECT_EQ(balance(-1), 10000);
    EXPECT_EQ(balance(0), 30000);
    EXPECT_EQ(balance(1), 30000);
    EXPECT_EQ(balance(2), 35000);
    // A past day's correction stays on that day.
    EXPECT_EQ(caixa::correctBalance(db, clerk, today.addDays(-1), Money::fromCents(1)), std::nullopt);
    EXPECT_EQ(balance(-1), 1);
    EXPECT_EQ(balance(0), 30000);
    // The next midnight reads the carried balance too.
    EXPECT_EQ(caixa::currentBalance(db, u, today.addDays(3)).cents(), 35000);

    // Values the column cannot hold, and negative ones, write nothing.
    EXPECT_EQ(caixa::correctBalance(db, clerk, today, Money::fromCents(-1)), std::optional<QString>(kInvalidAmount));
    // One cent above kBalanceMax is refused with a message that names the maximum.
    EXPECT_EQ(caixa::correctBalance(db, clerk, today, caixa::kBalanceMax + Money::fromCents(1)),
              std::optional<QString>(amountTooLarge(caixa::kBalanceMax)));
    // Neither refused correction changed today's balance.
    EXPECT_EQ(balance(0), 30000);

    // Till-moving dates: from 2000 to a year ahead; anything else never
    // reaches the table.
    struct Case {
        QDate date;
        bool ok;
    };
    // Both ends of the window are tested: 2000-01-01 and exactly one year ahead pass. The day just
    // outside each end, a far date and a null QDate are refused.
    const Case cases[] = {{today, true},
                          {QDate(2000, 1, 1), true},
                          {today.addYears(1), true},
                          {QDate(1999, 12, 31), false},
                          {today.addYears(1).addDays(1), false},
                          {QDate(2060, 1, 1), false},
                          {QDate(), false}};
    // checkMovementDate returns a message when it refuses a date and nothing when it accepts one.
    for (const Case& c : cases)
        EXPECT_EQ(caixa::checkMovementDate(c.date, today).has_value(), !c.ok) << c.date.toString().toStdString();
    // The message's upper bound is the given today plus one year, so 13/12/2026 gives 13/12/2027,
    // even when the date itself is null.
    EXPECT_EQ(*caixa::checkMovementDate(QDate(), QDate(2026, 12, 13)),
              QStringLiteral("Data inválida! Informe uma data entre 01/01/2000 e 13/12/2027."));
    // atualizaCaixa refuses the same dates by throwing, before any row is written.
    const int before = rows();
    for (const QDate& bad : {QDate(2060, 1, 1), QDate()})
        EXPECT_THROW(caixa::atualizaCaixa(db, u, caixa::Kind::Entrada, Money::fromCents(1), bad), db::DbError);
    EXPECT_EQ(rows(), before);
}

TEST(ConnectionLoss, KilledMidTransactionIsReopenedSilentlyAndRunAgainWhole)
{
    const QString u = QStringLiteral("7123");
    test::makeUnion(u);
    ScriptedDialogs dialogs;
    // The dialogs are scripted: questions records what the user was asked, and answers supplies
    // the replies.
    TDM dm(test::install(), dialogs);
    dm.start();
    dm.session = sessionOf(u, 1);

    int attempts = 0;
    // Counts its runs. On the first run, after the first log row, the admin connection kills this
    // workstation's connection, so the second gravaLog fails.
    auto operation = [&] {
        ++attempts;
        db::inTransaction(dm.db(), [&] {
            gravaLog(dm.db(), dm.session, QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), QStringLiteral("A"));
            if (attempts == 1) {
                // The server drops this workstation between two statements.
                test::adminExec(QStringLiteral("KILL ?"), {db::connectionId(dm.db())});
            }
            gravaLog(dm.db(), dm.session, QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), QStringLiteral("B"));
        });
    };
    // run reconnects and runs the whole operation again. The first run's row A is rolled back, so
    // only the second run's A and B remain.
    EXPECT_TRUE(dm.run(operation));
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(dialogs.questions.isEmpty()) << "the server was there: re-opened without asking";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {u}), 2)
        << "the half-done first attempt left nothing; the retry wrote both rows once";

    // Killed again on the re-run: now the user is asked.
    attempts = 0;
    // One scripted "yes" is ready for the question expected this time.
    dialogs.answers = {true};
    // Not inside a transaction. The first two runs each kill the connection before writing, and
    // the third run writes one row.
    auto killTwice = [&] {
        if (++attempts <= 2)
            test::adminExec(QStringLiteral("KILL ?"), {db::connectionId(dm.db())});
        gravaLog(dm.db(), dm.session, QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"));
    };
    EXPECT_TRUE(dm.run(killTwice));
    // The first loss is reopened silently, the second asks once, and the "yes" gives a third run.
    // The Log count is the earlier 2 plus 1.
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(dialogs.questions, QStringList{kConnectionLostQuestion});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {u}), 3);
}
