// Dues against the real server: what a payment, an edit and a deletion
// write, what they refuse, the till they move, and several workstations
// paying at once.

#include <QThread>
#include <gtest/gtest.h>
#include <set>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "db/dates.h"
#include "demo_generator.h"
#include "dues/dues.h"
#include "dues/standing.h"
#include "members/standing.h"
#include "dues/backgroundrefresh.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::dues;

namespace {

// The union every DuesTest uses. Other unions (7202, 7203) are made by the tests that need them.
const QString kU = QStringLiteral("7201");

Money m(qint64 cents) { return Money::fromCents(cents); }

class DuesTest : public ::testing::Test {
protected:
    // One open account (status 0) of kU, which the transfer cases use; it persists across the
    // suite.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        account = int(test::adminInsert(
                                 QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                                "VALUES (?, '1234-5', '001', 'BANCO', 0)"),
                                 {kU}));
    }

    // SetUp only logs in and clears nothing, so each test measures the counter, the till and row
    // counts before and after rather than as absolute values.
    void SetUp() override
    {
        dm = test::loggedIn(dialogs, QStringLiteral("dues-main"), kU, master);
    }

    // Joins the new member monthsAgo months before today.
    int newMember(const QString& nome, int monthsAgo = 12)
    {
        int id = test::addMember(kU, nome);
        test::adminExec(QStringLiteral("UPDATE DADOS SET associacao = ? WHERE id = ?"),
                        {dates::toSql(QDate::currentDate().addMonths(-monthsAgo)), id});
        return id;
    }

    // Ticks the given months of one year at the monthly value. The total is the monthly value
    // times the number of months, and the payment is dated today.
    PaymentInput months(int id, int ano, QVector<int> ms, Money monthly)
    {
        PaymentInput in;
        in.idSocio = id;
        in.ano = ano;
        in.months = ms;
        in.monthly = monthly;
        in.total = monthly * ms.size();
        in.date = QDate::currentDate();
        return in;
    }

    Money till(const QDate& day = QDate::currentDate())
    {
        return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                                {kU, dates::toSql(day)}));
    }
    int counter() { return test::adminScalar(QStringLiteral("SELECT recibo FROM Config WHERE codstr = ?"), {kU}).toInt(); }
    int liveRows(int id)
    {
        return test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND deletado = 0"), {id})
            .toInt();
    }

    static inline int master = 0;
    static inline int account = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

}  // namespace

// The monthly value is social less perdesc percent, and an empty perdesc means no discount. Worked
// examples: 3000 × 0.80 = 2400; 1000 × 0.875 = 875; 2999 × 0.6667 ≈ 1999.43, giving 1999.
TEST(DuesValues, MonthlyValueAfterDiscount)
{
    struct Case {
        qint64 social;
        const char* perdesc;
        qint64 expected;
    };
    const Case cases[] = {{3000, "20.00", 2400}, {3000, "0.00", 3000}, {3000, "", 3000},
                          {2999, "33.33", 1999}, {3000, "100.00", 0},  {1000, "12.50", 875}};
    for (const Case& c : cases)
        EXPECT_EQ(monthlyValue(m(c.social), QString::fromLatin1(c.perdesc)).cents(), c.expected) << c.perdesc;
}

TEST_F(DuesTest, PaymentsWriteOneRowPerMonthUnderOneNumber)
{
    struct Case {
        const char* what;
        bool interval;
        QVector<int> months;
        int anoIni, mesIni, anoFim, mesFim;
        qint64 monthly, total;
        QVector<QPair<int, int>> expectMonths;
        QVector<qint64> expectValues;
        QString longRef, shortRef;
    };
    // Ticked months are paid at the monthly value. An interval is paid from the total, split over
    // its months with the leftover cents on the last one: 10000 over three months is 3333, 3333,
    // 3334.
    const Case cases[] = {
        {"three months at 24,00", false, {1, 2, 3}, 0, 0, 0, 0, 2400, 7200,
         {{2024, 1}, {2024, 2}, {2024, 3}}, {2400, 2400, 2400},
         QStringLiteral("Janeiro Fevereiro Março de 2024"), QStringLiteral("De 01 ate 03/2024")},
        {"one month", false, {5}, 0, 0, 0, 0, 3000, 3000, {{2024, 5}}, {3000},
         QStringLiteral("Maio de 2024"), QStringLiteral("05/2024")},
        {"interval across the year", true, {}, 2024, 11, 2025, 2, 0, 10000,
         {{2024, 11}, {2024, 12}, {2025, 1}, {2025, 2}}, {2500, 2500, 2500, 2500},
         QStringLiteral("De 11/2024 até 2/2025"), QStringLiteral("De 11/2024 até 2/2025")},
        {"interval split in exact cents", true, {}, 2023, 1, 2023, 3, 0, 10000,
         {{2023, 1}, {2023, 2}, {2023, 3}}, {3333, 3333, 3334},
         QStringLiteral("De 1/2023 até 3/2023"), QStringLiteral("De 1/2023 até 3/2023")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = newMember(QString::fromLatin1(c.what));
        PaymentInput in = months(id, 2024, c.months, m(c.monthly));
        in.interval = c.interval;
        in.anoIni = c.anoIni, in.mesIni = c.mesIni, in.anoFim = c.anoFim, in.mesFim = c.mesFim;
        in.total = m(c.total);
        const int before = counter();
        const Money tillBefore = till();
        Outcome o = registerPayment(*dm, in);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        // The receipt takes the counter's current value, and the counter then moves up by one.
        EXPECT_EQ(o.receipt.recibo, before);
        EXPECT_EQ(counter(), before + 1);
        EXPECT_EQ(o.receipt.longRef, c.longRef);
        EXPECT_EQ(o.receipt.shortRef, c.shortRef);
        EXPECT_EQ(till(), tillBefore + m(c.total)) << "cash enters the till";
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT ano, mes, valor, Total, agrupador, PagManual, retificador, str, tipoPag "
                                              "FROM FINANCEIRO WHERE idSocio = ? ORDER BY ano, mes"),
                               {id});
        int i = 0;
        qint64 sum = 0;
        while (q.next()) {
            ASSERT_LT(i, c.expectMonths.size());
            EXPECT_EQ(q.value(0).toInt(), c.expectMonths[i].first);
            EXPECT_EQ(q.value(1).toInt(), c.expectMonths[i].second);
            EXPECT_EQ(Money::fromSql(q.value(2)).cents(), c.expectValues[i]);
            // Every row carries the whole receipt's Total and its number in agrupador. The
            // interval flag is stored in PagManual, retificador stays false, and the union code is
            // in str.
            EXPECT_EQ(Money::fromSql(q.value(3)).cents(), c.total);
            EXPECT_EQ(q.value(4).toInt(), before);
            EXPECT_EQ(q.value(5).toBool(), c.interval);
            EXPECT_FALSE(q.value(6).toBool());
            EXPECT_EQ(q.value(7).toString(), kU);
            sum += Money::fromSql(q.value(2)).cents();
            ++i;
        }
        EXPECT_EQ(i, c.expectMonths.size());
        // The rows' values must add up to the receipt's total, so no cent of the split is lost.
        EXPECT_EQ(sum, c.total) << "the rows add up to the receipt";
        // The latest log line names the new receipt.
        EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT dados FROM Log WHERE codstr = ? ORDER BY id DESC LIMIT 1"), {kU})
                      .toString(),
                  QStringLiteral("Recibo: %1").arg(before));
    }
}

TEST_F(DuesTest, RefusalsWriteNothing)
{
    const int id = newMember(QStringLiteral("RECUSAS"));
    // April paid first: that is what "month paid meanwhile" and "interval over a paid month" run
    // into.
    ASSERT_TRUE(registerPayment(*dm, months(id, 2024, {4}, m(3000))).ok);
    struct Case {
        const char* what;
        std::function<void(PaymentInput&)> change;
        QString message;
    };
    const Case cases[] = {
        {"no member", [](PaymentInput& in) { in.idSocio = 0; }, kSelectMember},
        {"member of another union", [](PaymentInput& in) { in.idSocio = test::addMember(QStringLiteral("7202"), QStringLiteral("X")); },
         kSelectMember},
        {"zero total", [](PaymentInput& in) { in.total = Money(); }, kTotalZero},
        {"transfer without account", [](PaymentInput& in) { in.tipoPag = 1; }, kNeedAccount},
        {"account of another union",
         [](PaymentInput& in) {
             in.tipoPag = 1;
             in.conta = int(test::adminInsert(
                                       QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                                      "VALUES ('7202', '9-9', '001', 'OUTRO', 0)")));
         },
         kNeedAccount},
        {"closed account",
         [](PaymentInput& in) {
             in.tipoPag = 1;
             in.conta = int(test::adminInsert(
                                       QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                                      "VALUES (?, '8-8', '001', 'FECHADA', 1)"),
                                       {kU}));
         },
         kNeedAccount},
        {"no month ticked", [](PaymentInput& in) { in.months.clear(); }, kNoMonthChosen},
        {"month paid meanwhile", [](PaymentInput& in) { in.months = {3, 4}; }, monthAlreadyPaid(4)},
        {"interval backwards",
         [](PaymentInput& in) {
             in.interval = true;
             in.anoIni = 2025, in.mesIni = 2, in.anoFim = 2024, in.mesFim = 11;
         },
         kIntervalBackwards},
        {"interval over a paid month",
         [](PaymentInput& in) {
             in.interval = true;
             in.anoIni = 2024, in.mesIni = 2, in.anoFim = 2024, in.mesFim = 6;
         },
         kIntervalPaid},
        {"negative monthly value", [](PaymentInput& in) { in.monthly = m(-7200); in.total = m(-7200); }, kInvalidAmount},
        {"negative interval total",
         [](PaymentInput& in) {
             in.interval = true;
             in.anoIni = in.anoFim = 2023, in.mesIni = 1, in.mesFim = 2;
             in.total = m(-100);
         },
         kInvalidAmount},
        {"cash total over what the till holds", [](PaymentInput& in) { in.monthly = in.total = caixa::kBalanceMax + m(1); },
         amountTooLarge(caixa::kBalanceMax)},
        {"transfer total over the column",
         [](PaymentInput& in) {
             in.tipoPag = 1, in.conta = DuesTest::account;
             in.monthly = in.total = kAmountMax + m(1);
         },
         amountTooLarge(kAmountMax)},
        {"dated 2060", [](PaymentInput& in) { in.date = QDate(2060, 5, 1); }, caixa::dateOutOfRange(QDate::currentDate())},
        {"dated before 2000", [](PaymentInput& in) { in.date = QDate(1999, 12, 31); },
         caixa::dateOutOfRange(QDate::currentDate())},
        {"no date", [](PaymentInput& in) { in.date = QDate(); }, caixa::dateOutOfRange(QDate::currentDate())},
    };
    // The till-day rows are counted before the cases, so the test can show that no refusal wrote a
    // till day ahead.
    const int tillRows = test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM vCaixa WHERE codstr = ?"), {kU}).toInt();
    // The other union must exist before the cases run, since two of them add a member or an
    // account under it.
    test::makeUnion(QStringLiteral("7202"));
    // Each case starts from a valid one-month payment for May and changes one thing. A refusal
    // must leave the counter, today's till and the member's live rows as they were.
    for (const Case& c : cases) {
        PaymentInput in = months(id, 2024, {5}, m(3000));
        c.change(in);
        const int before = counter();
        const Money tillBefore = till();
        const int rows = liveRows(id);
        Outcome o = registerPayment(*dm, in);
        EXPECT_FALSE(o.ok) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
        EXPECT_EQ(counter(), before) << c.what;
        EXPECT_EQ(till(), tillBefore) << c.what;
        EXPECT_EQ(liveRows(id), rows) << c.what;
    }
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM vCaixa WHERE codstr = ?"), {kU}).toInt(), tillRows)
        << "no till day written ahead";
    // A restricted session is refused by the operation itself.
    dm->session.p2 = true;
    EXPECT_EQ(registerPayment(*dm, months(id, 2024, {6}, m(3000))).message, kNoTabPermission);
}

TEST_F(DuesTest, ReadsByIdStayInTheUnionAndNeedTheDuesArea)
{
    const QString other = QStringLiteral("7203");
    test::makeUnion(other);
    const int theirs = test::addMember(other, QStringLiteral("ALHEIO"));
    for (int mes : {1, 2})
        test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, Total, agrupador, str) "
                                       "VALUES (?, 2024, ?, 30.00, '2024-02-01', 60.00, 900, ?)"),
                        {theirs, mes, other});
    QString why;
    // For another union's member every read by id answers as if nothing were there: an empty
    // ledger, no month or year flagged, and no receipt to open.
    EXPECT_TRUE(loadLedger(*dm, theirs).years.isEmpty());
    EXPECT_EQ(checkMonth(*dm, theirs, 2024, 1), std::nullopt);
    EXPECT_EQ(checkWholeYear(*dm, theirs, 2024), std::nullopt);
    EXPECT_FALSE(openReceipt(*dm, theirs, 2024, 1, &why).has_value());
    // A reason is queued, yet deletion is cancelled before it is asked, so the other union's rows
    // stay live and no question is recorded.
    dialogs.inputs.push_back(QStringLiteral("engano"));
    EXPECT_TRUE(deleteMonth(*dm, theirs, 2024, 1).cancelled);
    EXPECT_EQ(liveRows(theirs), 2) << "another union's receipt was deleted";
    EXPECT_TRUE(dialogs.questions.isEmpty()) << "the reason was asked for another union's receipt";

    const int mine = newMember(QStringLiteral("PROPRIO"));
    Outcome paid = registerPayment(*dm, months(mine, 2024, {1}, m(3000)));
    ASSERT_TRUE(paid.ok);
    EXPECT_EQ(paid.receipt.nome, QStringLiteral("PROPRIO"));
    EXPECT_FALSE(loadLedger(*dm, mine).years.isEmpty());
    // For the union's own member the same reads see the paid January.
    EXPECT_EQ(checkMonth(*dm, mine, 2024, 1), monthAlreadyPaid(1));
    EXPECT_EQ(checkWholeYear(*dm, mine, 2024), kYearHasPayments);
    EXPECT_TRUE(openReceipt(*dm, mine, 2024, 1, &why).has_value());

    // With p2 set the ledger comes back empty, and the checks and openReceipt answer with the
    // permission message instead.
    dm->session.p2 = true;
    EXPECT_TRUE(loadLedger(*dm, mine).years.isEmpty());
    EXPECT_EQ(checkMonth(*dm, mine, 2024, 2), kNoTabPermission);
    EXPECT_EQ(checkWholeYear(*dm, mine, 2023), kNoTabPermission);
    EXPECT_FALSE(openReceipt(*dm, mine, 2024, 1, &why).has_value());
    EXPECT_EQ(why, kNoTabPermission);
    // 7203 is dropped so that DuesStanding can build its own union under that code.
    test::dropUnion(other);
}

TEST_F(DuesTest, TillOnlyMovesForCashThatIsRecorded)
{
    struct Case {
        const char* what;
        int tipoPag;
        int copies;
        bool atualiza;
        qint64 total;
        bool moves;
        bool retificador;
    };
    // The till moves for cash whether printed or not, as long as the till is ticked, and never for
    // a transfer. An unprinted, unticked, zero-total payment moves nothing and is written with
    // retificador set. conta is stored only for transfers.
    const Case cases[] = {
        {"cash printed", 0, 1, true, 3000, true, false},
        {"transfer", 1, 2, true, 3000, false, false},
        {"not printed, till ticked", 0, 0, true, 3000, true, false},
        {"not printed, till not ticked, zero total", 0, 0, false, 0, false, true},
    };
    for (const Case& c : cases) {
        const int id = newMember(QString::fromLatin1(c.what));
        PaymentInput in = months(id, 2024, {7}, m(c.total));
        in.total = m(c.total);
        in.tipoPag = c.tipoPag;
        in.conta = c.tipoPag ? account : 0;
        in.copies = c.copies;
        in.atualizaSaldoCaixa = c.atualiza;
        const Money before = till();
        Outcome o = registerPayment(*dm, in);
        ASSERT_TRUE(o.ok) << c.what << " " << o.message.toStdString();
        EXPECT_EQ(till(), before + (c.moves ? m(c.total) : Money())) << c.what;
        EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT retificador FROM FINANCEIRO WHERE idSocio = ?"), {id}).toBool(),
                  c.retificador)
            << c.what;
        EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT conta FROM FINANCEIRO WHERE idSocio = ?"), {id}).toInt(),
                  c.tipoPag ? account : 0)
            << c.what;
    }
}

TEST_F(DuesTest, EditKeepsTheNumberAndTheTillFollows)
{
    const int id = newMember(QStringLiteral("EDITADO"));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Today's till day is filled in, and a row for yesterday is added carrying today's balance, so
    // both days exist before a payment dated yesterday.
    caixa::fillUpTo(test::adminDb(), kU, QDate::currentDate());
    test::adminExec(QStringLiteral("INSERT IGNORE INTO vCaixa (codstr, data, caixa) VALUES (?, ?, ?)"),
                    {kU, dates::toSql(yesterday), till().toSql()});
    PaymentInput in = months(id, 2024, {1, 2}, m(3000));
    in.date = yesterday;
    const Money y0 = till(yesterday), t0 = till();
    Outcome first = registerPayment(*dm, in);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(till(yesterday), y0 + m(6000));
    const int number = first.receipt.recibo;
    const int counterAfterFirst = counter();

    QString why;
    // Opening by February returns the whole receipt: its number, both of its months and its own
    // date.
    auto opened = openReceipt(*dm, id, 2024, 2, &why);
    ASSERT_TRUE(opened.has_value()) << why.toStdString();
    EXPECT_EQ(opened->recibo, number);
    EXPECT_EQ(opened->months, (QVector<int>{1, 2}));
    EXPECT_EQ(opened->date, yesterday);

    PaymentInput edit = months(id, 2024, {1}, m(3000));
    edit.editing = number;
    // A No to the edit question cancels the edit and leaves both rows live.
    dialogs.answers = {false};
    EXPECT_TRUE(registerPayment(*dm, edit).cancelled) << "No keeps the receipt as it was";
    EXPECT_EQ(liveRows(id), 2);
    dialogs.answers = {true};
    Outcome edited = registerPayment(*dm, edit);
    ASSERT_TRUE(edited.ok) << edited.message.toStdString();
    // The question names the receipt zero-padded to five digits.
    EXPECT_EQ(dialogs.questions.last(),
              QStringLiteral("Você esta editando o recibo %1 deseja salvar todas as informações modificadas?")
                  .arg(number, 5, 10, QLatin1Char('0')));
    // The edit keeps the receipt number and takes no new one from the counter, leaving one live
    // row for January.
    EXPECT_EQ(edited.receipt.recibo, number);
    EXPECT_EQ(counter(), counterAfterFirst);
    EXPECT_EQ(liveRows(id), 1);
    // Old amount out on its date, new amount in on today's.
    EXPECT_EQ(till(yesterday), y0);
    EXPECT_EQ(till(), t0 + m(3000));

    // Receipts that span years or came from an interval are not edited by months.
    const int other = newMember(QStringLiteral("INTERVALO"));
    PaymentInput iv = months(other, 2024, {}, m(0));
    iv.interval = true;
    iv.anoIni = 2024, iv.mesIni = 12, iv.anoFim = 2025, iv.mesFim = 1;
    iv.total = m(6000);
    ASSERT_TRUE(registerPayment(*dm, iv).ok);
    EXPECT_FALSE(openReceipt(*dm, other, 2025, 1, &why).has_value());
    EXPECT_EQ(why, kNotEditableByMonth);
}

TEST_F(DuesTest, DeletionTakesTheWholeReceiptAndRecordsWhy)
{
    const int id = newMember(QStringLiteral("EXCLUIDO"));
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    // Today's and last month's till days are made to exist before the payment, which is dated last
    // month.
    caixa::fillUpTo(test::adminDb(), kU, QDate::currentDate());
    test::adminExec(QStringLiteral("INSERT IGNORE INTO vCaixa (codstr, data, caixa) VALUES (?, ?, ?)"),
                    {kU, dates::toSql(lastMonth), till().toSql()});
    PaymentInput in = months(id, 2024, {3, 4, 5}, m(3000));
    in.date = lastMonth;
    Outcome paid = registerPayment(*dm, in);
    ASSERT_TRUE(paid.ok);
    const Money onPayDay = till(lastMonth), today = till();

    // Cancelled reason, then refused confirmation: nothing changes.
    dialogs.inputs = {std::nullopt};
    // A reason dialog cancelled (nullopt) cancels the deletion.
    EXPECT_TRUE(deleteMonth(*dm, id, 2024, 4).cancelled);
    dialogs.inputs = {QStringLiteral("engano")};
    dialogs.answers = {false};
    // A reason given, but the confirmation answered No, also cancels the deletion.
    EXPECT_TRUE(deleteMonth(*dm, id, 2024, 4).cancelled);
    EXPECT_EQ(liveRows(id), 3);

    dialogs.questions.clear();
    dialogs.inputs = {QStringLiteral("pagou em duplicidade")};
    dialogs.answers = {true};
    // Deleting April takes the whole three-month receipt. Two questions are asked: the reason,
    // then the one about the several months.
    Outcome del = deleteMonth(*dm, id, 2024, 4);
    ASSERT_TRUE(del.ok) << del.message.toStdString();
    ASSERT_EQ(dialogs.questions.size(), 2) << "reason, then the several-months question";
    EXPECT_EQ(dialogs.questions[0], QStringLiteral("Qual o motivo da exclusão?"));
    EXPECT_EQ(liveRows(id), 0);
    // The rows are kept and flagged deletado = 1, not removed.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND deletado = 1"), {id})
                  .toInt(),
              3);
    // A cash receipt of last month deleted today leaves the till today.
    EXPECT_EQ(till(lastMonth), onPayDay);
    EXPECT_EQ(till(), today - m(9000));
    // One history line for the receipt, of tipo 0, with the reason as typed.
    db::Query h = db::exec(test::adminDb(),
                           QStringLiteral("SELECT tipo, motivo FROM HistoricoDelete WHERE CodStr = ? AND recibo = ?"),
                           {kU, paid.receipt.recibo});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 0);
    EXPECT_EQ(h.value(1).toString(), QStringLiteral("pagou em duplicidade"));
    EXPECT_FALSE(h.next()) << "one history line per receipt";
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT dados FROM Log WHERE codstr = ? ORDER BY id DESC LIMIT 1"), {kU})
                  .toString(),
              QStringLiteral("Recibo Mensalidade: %1").arg(paid.receipt.recibo));

    // The months can be paid again; a one-month receipt asks only the reason.
    ASSERT_TRUE(registerPayment(*dm, months(id, 2024, {4}, m(3000))).ok);
    // A reason is required, and must fit its column (counted in
    // characters: a hundred emoji fit, a hundred and one do not).
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Reason {
        QString text;
        QString refusal;
    };
    // An empty reason or one of spaces is refused as empty. 101 emoji are refused as too long,
    // with the same message the next comment's 100 emoji pass.
    const Reason reasons[] = {{QString(), kReasonEmpty}, {QStringLiteral("   "), kReasonEmpty},
                              {emoji.repeated(101), reasonTooLong()}};
    for (const Reason& r : reasons) {
        dialogs.inputs = {r.text};
        EXPECT_EQ(deleteMonth(*dm, id, 2024, 4).message, r.refusal);
        EXPECT_EQ(liveRows(id), 1);
    }
    dialogs.questions.clear();
    dialogs.inputs = {emoji.repeated(100)};
    ASSERT_TRUE(deleteMonth(*dm, id, 2024, 4).ok);
    // A one-month receipt asks only for the reason; the reason of 100 emoji is stored whole.
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT motivo FROM HistoricoDelete WHERE CodStr = ? ORDER BY id DESC LIMIT 1"),
                                {kU})
                  .toString(),
              emoji.repeated(100));
}

TEST(DuesValues, MonthPlanOfAPayment)
{
    struct Case {
        const char* what;
        bool interval;
        QVector<int> months;
        int anoIni, mesIni, anoFim, mesFim;
        qint64 total;
        QVector<QPair<int, int>> expectMonths;
        QVector<qint64> expectValues;
        QString longRef, shortRef, refusal;
    };
    // Ticked months are sorted and de-duplicated: {3, 1, 3} becomes January and March. The long
    // reference names each month paid, while the short one spans from the first to the last month,
    // February included. Month 13 and month 0 count as nothing chosen. A whole year gives 12
    // months, and one cent over three months gives 0, 0, 1.
    const Case cases[] = {
        {"ticked out of order, twice", false, {3, 1, 3}, 0, 0, 0, 0, 0, {{2024, 1}, {2024, 3}}, {2400, 2400},
         QStringLiteral("Janeiro Março de 2024"), QStringLiteral("De 01 ate 03/2024"), {}},
        {"December alone", false, {12}, 0, 0, 0, 0, 0, {{2024, 12}}, {2400}, QStringLiteral("Dezembro de 2024"),
         QStringLiteral("12/2024"), {}},
        {"nothing ticked", false, {}, 0, 0, 0, 0, 0, {}, {}, {}, {}, kNoMonthChosen},
        {"month 13", false, {13}, 0, 0, 0, 0, 0, {}, {}, {}, {}, kNoMonthChosen},
        {"one month interval", true, {}, 2024, 5, 2024, 5, 3000, {{2024, 5}}, {3000},
         QStringLiteral("De 5/2024 até 5/2024"), QStringLiteral("De 5/2024 até 5/2024"), {}},
        {"a whole year", true, {}, 2023, 1, 2023, 12, 12000, {}, {}, {}, {}, {}},
        {"across the year, remainder last", true, {}, 2024, 12, 2025, 2, 10000, {{2024, 12}, {2025, 1}, {2025, 2}},
         {3333, 3333, 3334}, QStringLiteral("De 12/2024 até 2/2025"), QStringLiteral("De 12/2024 até 2/2025"), {}},
        {"a cent over three months", true, {}, 2024, 1, 2024, 3, 1, {{2024, 1}, {2024, 2}, {2024, 3}}, {0, 0, 1},
         QStringLiteral("De 1/2024 até 3/2024"), QStringLiteral("De 1/2024 até 3/2024"), {}},
        {"backwards", true, {}, 2025, 1, 2024, 12, 100, {}, {}, {}, {}, kIntervalBackwards},
        {"month 0", true, {}, 2024, 0, 2024, 3, 100, {}, {}, {}, {}, kNoMonthChosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaymentInput in;
        in.interval = c.interval;
        in.ano = 2024;
        in.months = c.months;
        in.anoIni = c.anoIni, in.mesIni = c.mesIni, in.anoFim = c.anoFim, in.mesFim = c.mesFim;
        in.monthly = m(2400);
        in.total = m(c.total);
        // planMonths is pure: it reads only its input, with no database.
        const MonthPlan p = planMonths(in);
        EXPECT_EQ(p.refusal, c.refusal);
        if (!c.refusal.isEmpty())
            continue;
        // The whole-year case checks only its length and its ends.
        if (QByteArray(c.what) == "a whole year") {
            EXPECT_EQ(p.months.size(), 12);
            EXPECT_EQ(p.months.front(), qMakePair(2023, 1));
            EXPECT_EQ(p.months.back(), qMakePair(2023, 12));
            continue;
        }
        EXPECT_EQ(p.months, c.expectMonths);
        QVector<qint64> cents;
        for (Money v : p.values)
            cents << v.cents();
        EXPECT_EQ(cents, c.expectValues);
        EXPECT_EQ(p.longRef, c.longRef);
        EXPECT_EQ(p.shortRef, c.shortRef);
    }
}

TEST_F(DuesTest, OddStoredRowsAndTheReceiptBeingEdited)
{
    // A legacy row with month 0 (or year 0) is not December of the year
    // before: it blocks no payment.
    const int id = newMember(QStringLiteral("LINHA ESTRANHA"));
    // Rows with month 0 or year 0 must not block December 2023 or an interval, as they would if
    // month 0 were taken for December of the year before.
    for (auto [ano, mes] : {std::pair{2024, 0}, std::pair{0, 0}, std::pair{0, 5}})
        test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, tipoPag, "
                                       "Total, str, deletado) VALUES (?, ?, ?, 10.00, ?, 0, 1, 10.00, ?, 0)"),
                        {id, ano, mes, dates::toSql(QDate::currentDate()), kU});
    Outcome dec = registerPayment(*dm, months(id, 2023, {12}, m(3000)));
    EXPECT_TRUE(dec.ok) << dec.message.toStdString();
    PaymentInput iv = months(id, 2023, {}, m(0));
    iv.interval = true;
    iv.anoIni = 2024, iv.mesIni = 1, iv.anoFim = 2024, iv.mesFim = 2;
    iv.total = m(6000);
    Outcome o = registerPayment(*dm, iv);
    EXPECT_TRUE(o.ok) << o.message.toStdString();

    // A legacy month stored without a receipt number is still paid.
    test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, tipoPag, "
                                   "Total, str, deletado) VALUES (?, 2022, 7, 10.00, ?, 0, 1, 10.00, ?, 0)"),
                    {id, dates::toSql(QDate::currentDate()), kU});
    EXPECT_EQ(checkMonth(*dm, id, 2022, 7), monthAlreadyPaid(7));
    EXPECT_EQ(checkWholeYear(*dm, id, 2022), kYearHasPayments);
    Outcome twice = registerPayment(*dm, months(id, 2022, {7}, m(3000)));
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.message, monthAlreadyPaid(7));

    // Ticking the months of the receipt open for editing is no "already paid".
    const int other = newMember(QStringLiteral("EDITANDO"));
    Outcome paid = registerPayment(*dm, months(other, 2024, {3, 4}, m(3000)));
    ASSERT_TRUE(paid.ok);
    ASSERT_TRUE(registerPayment(*dm, months(other, 2024, {6}, m(3000))).ok);
    EXPECT_EQ(checkMonth(*dm, other, 2024, 4), monthAlreadyPaid(4));
    // Passing the receipt being edited leaves out its own months (March and April), but not June,
    // which belongs to another receipt.
    EXPECT_EQ(checkMonth(*dm, other, 2024, 4, paid.receipt.recibo), std::nullopt);
    EXPECT_EQ(checkMonth(*dm, other, 2024, 6, paid.receipt.recibo), monthAlreadyPaid(6)) << "another receipt's month";
    EXPECT_EQ(checkWholeYear(*dm, other, 2024, paid.receipt.recibo), kYearHasPayments);
}

TEST_F(DuesTest, DefaultValueStoredOnceAndHeldForTheRun)
{
    const QVariant before = test::adminScalar(QStringLiteral("SELECT social FROM Config WHERE codstr = ?"), {kU});
    // With the default value at zero, the first payment asks once, answered Yes, and stores its
    // monthly value of 25.00 as the default.
    test::adminExec(QStringLiteral("UPDATE Config SET social = 0 WHERE codstr = ?"), {kU});
    dm->reloadConfig();
    const int id = newMember(QStringLiteral("VALOR PADRAO"));
    dialogs.answers = {true};
    ASSERT_TRUE(registerPayment(*dm, months(id, 2024, {1}, m(2500))).ok);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT social FROM Config WHERE codstr = ?"), {kU}).toString(),
              QStringLiteral("25.00"));
    // The run's settings follow without a re-read: the next payment asks nothing.
    EXPECT_EQ(Money::fromSql(dm->config.value(QStringLiteral("social"))), m(2500));
    ASSERT_TRUE(registerPayment(*dm, months(id, 2024, {2}, m(2500))).ok);
    EXPECT_EQ(dialogs.questions.size(), 1);
    // The original value is put back, since this fixture's SetUp does not reset Config.
    test::adminExec(QStringLiteral("UPDATE Config SET social = ? WHERE codstr = ?"), {before, kU});
}

TEST_F(DuesTest, PostDatedAndUndatedReceiptsInTheTill)
{
    // Today's till is filled in, and yesterday is given a row carrying today's balance.
    caixa::fillUpTo(test::adminDb(), kU, QDate::currentDate());
    const QDate today = QDate::currentDate(), ahead = today.addDays(10), yesterday = today.addDays(-1);
    test::adminExec(QStringLiteral("INSERT IGNORE INTO vCaixa (codstr, data, caixa) VALUES (?, ?, ?)"),
                    {kU, dates::toSql(yesterday), till().toSql()});

    // A cash receipt dated ahead, deleted today, leaves from its own date:
    // today never held that money.
    const int id = newMember(QStringLiteral("POS DATADO"));
    // A cash payment of 40.00 dated ten days ahead: deleting it today takes the money from that
    // future day and leaves today as it was.
    PaymentInput in = months(id, 2024, {8}, m(4000));
    in.date = ahead;
    ASSERT_TRUE(registerPayment(*dm, in).ok);
    const Money t0 = till(), a0 = till(ahead);
    dialogs.inputs = {QStringLiteral("data errada")};
    ASSERT_TRUE(deleteMonth(*dm, id, 2024, 8).ok);
    EXPECT_EQ(till(), t0);
    EXPECT_EQ(till(ahead), a0 - m(4000));

    // A legacy cash receipt without a date, edited: its money leaves today,
    // not from every stored day.
    const int legacy = newMember(QStringLiteral("SEM DATA"));
    // A legacy cash row with no date, under receipt 99001. The edit takes the old 20.00 out today
    // and puts the new 20.00 in today, so neither day's till changes.
    test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, tipoPag, "
                                   "Total, str, deletado, retificador) VALUES (?, 2019, 3, 20.00, NULL, 99001, 0, 20.00, ?, 0, 0)"),
                    {legacy, kU});
    const Money y1 = till(yesterday), t1 = till();
    PaymentInput edit = months(legacy, 2019, {3}, m(2000));
    edit.editing = 99001;
    dialogs.answers = {true};
    Outcome e = registerPayment(*dm, edit);
    ASSERT_TRUE(e.ok) << e.message.toStdString();
    EXPECT_EQ(till(yesterday), y1);
    EXPECT_EQ(till(), t1) << "old 20,00 out today, new 20,00 in today";
}

TEST_F(DuesTest, StandingFollowsTheRuleAfterEveryChange)
{
    // Two months of grace. Each member joins nine months ago, and ePraTer gives 10 months due.
    test::adminExec(QStringLiteral("UPDATE Config SET meses = 2 WHERE codstr = ?"), {kU});
    dm->reloadConfig();
    // Ten months due: 8 live rows plus 2 of grace is enough, 7 is not.
    struct Case {
        int rows;
        int tipo;
        int expected;
    };
    // Eight live rows plus the 2 months of grace make 10, enough for 1; seven make 9, giving 0.
    // Types 1 and 2 give 1 with no rows at all. The rows are in 2020, before joining, and still
    // count.
    const Case cases[] = {{8, 0, 1}, {7, 0, 0}, {0, 0, 0}, {0, 1, 1}, {0, 2, 1}, {12, 0, 1}};
    for (const Case& c : cases) {
        const int id = newMember(QStringLiteral("ST%1-%2").arg(c.rows).arg(c.tipo), 9);
        test::adminExec(QStringLiteral("UPDATE DADOS SET tipoSocio = ? WHERE id = ?"), {c.tipo, id});
        ASSERT_EQ(test::adminScalar(QStringLiteral("SELECT ePraTer(?)"), {id}).toInt(), 10);
        if (c.rows) {
            PaymentInput in = months(id, 2020, {}, m(3000));
            for (int k = 1; k <= c.rows; ++k)
                in.months << k;
            in.total = m(3000) * c.rows;
            ASSERT_TRUE(registerPayment(*dm, in).ok);
        } else {
            // With no payment to refresh the standing, it is refreshed directly with the same
            // grace.
            members::refreshStanding(test::adminDb(), kU, id, 2);
        }
        EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT inadimplente FROM DADOS WHERE id = ?"), {id}).toInt(),
                  c.expected)
            << c.rows << " rows, type " << c.tipo;
    }
    // The grace is set back to 3 for the later tests.
    test::adminExec(QStringLiteral("UPDATE Config SET meses = 3 WHERE codstr = ?"), {kU});
}

TEST(DuesStanding, UnionRefreshEqualsThePerMemberRule)
{
    const QString u = QStringLiteral("7203");
    test::dropUnion(u);
    demo::Options o;
    o.codes = {u};
    o.members = 2500;
    o.years = 3;
    o.logRows = 0;
    o.replace = true;
    o.passwordKey = test::install().passwordKey;
    // A generated union of 2500 members with three years of dues.
    demo::generate(test::adminDb(), o);
    // Removed members, both member types that are always in good standing,
    // and an odd grace.
    test::adminExec(QStringLiteral("UPDATE DADOS SET tipoSocio = 2 WHERE cod = ? AND id % 17 = 0"), {u});
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'X' WHERE cod = ? AND id % 23 = 0"), {u});
    // Every stored value is flipped, so the refresh has to rewrite each member for the comparison
    // to pass.
    test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = 1 - inadimplente WHERE cod = ?"), {u});
    const int meses = 1;
    QSqlDatabase db = test::appDb(QStringLiteral("standing"));
    refreshUnion(db, u, meses);
    db::Query q = db::exec(test::adminDb(), QStringLiteral("SELECT id, status, inadimplente FROM DADOS WHERE cod = ?"), {u});
    int checked = 0, good = 0;
    while (q.next()) {
        // Members whose status is 'A' must match the per-member rule; every other member is
        // expected to be 0.
        const int expected = q.value(1).toString() == QStringLiteral("A") ? members::standingOf(db, u, q.value(0).toInt(), meses) : 0;
        ASSERT_EQ(q.value(2).toInt(), expected) << "member " << q.value(0).toInt();
        good += expected;
        ++checked;
    }
    EXPECT_EQ(checked, 2500);
    // Some members are in each state, so the comparison covers both.
    EXPECT_GT(good, 0);
    EXPECT_LT(good, checked);
    // The start-up refresh runs on its own connection and thread, and
    // leaves removed members alone.
    test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = 1 - inadimplente WHERE cod = ?"), {u});
    test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = 1 WHERE cod = ? AND status <> 'A'"), {u});
    BackgroundRefresh background;
    background.start(test::install().connParams(), u, meses);
    background.wait();
    EXPECT_TRUE(background.succeeded());
    db::Query a = db::exec(test::adminDb(), QStringLiteral("SELECT id, inadimplente FROM DADOS WHERE cod = ? AND status = 'A'"), {u});
    while (a.next())
        ASSERT_EQ(a.value(1).toInt(), members::standingOf(db, u, a.value(0).toInt(), meses)) << "member " << a.value(0).toInt();
    // MIN = 1 means the background run set no removed member back to 0.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT MIN(inadimplente) FROM DADOS WHERE cod = ? AND status <> 'A'"), {u})
                  .toInt(),
              1);
}

TEST_F(DuesTest, FailureAfterTheSecondMonthLeavesNothing)
{
    const int id = newMember(QStringLiteral("FALHA"));
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_fail"));
    // The trigger fails only the month-3 insert of this member, after months 1 and 2 are written.
    // The payment must roll back whole: no rows, counter, till or log left changed.
    test::adminExec(QStringLiteral(
                        "CREATE TRIGGER qv_test_fail BEFORE INSERT ON FINANCEIRO FOR EACH ROW "
                        "BEGIN IF NEW.idSocio = %1 AND NEW.mes = 3 THEN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'; END IF; END")
                        .arg(id));
    const int before = counter();
    const Money tillBefore = till();
    const int logs = test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {kU}).toInt();
    Outcome o = registerPayment(*dm, months(id, 2024, {1, 2, 3}, m(3000)));
    // The trigger is dropped right after the call, before any assertion, so later tests always
    // insert normally.
    test::adminExec(QStringLiteral("DROP TRIGGER qv_test_fail"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, kWriteFailed);
    EXPECT_EQ(liveRows(id), 0);
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(till(), tillBefore);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {kU}).toInt(), logs);
}

TEST_F(DuesTest, ConcurrentWorkstations)
{
    // 8 workstations pay 100 members each, 800 in all, every third payment by transfer.
    const int workstations = 8, each = 100;
    QVector<int> members;
    for (int i = 0; i < workstations * each; ++i)
        members << test::addMember(kU, QStringLiteral("CONC %1").arg(i));
    caixa::fillUpTo(test::adminDb(), kU, QDate::currentDate());
    const Money tillBefore = till();
    QVector<QVector<int>> numbers(workstations);
    QVector<qint64> cashCents(workstations, 0);
    QVector<QThread*> threads;
    for (int w = 0; w < workstations; ++w) {
        // Each thread opens its own data module and connection under a distinct name, with a copy
        // of the main session. Each writes only its own numbers[w] and cashCents[w], so the
        // threads share no written state.
        threads << QThread::create([&, w] {
            ScriptedDialogs d;
            TDM ws(test::install(), d, QStringLiteral("ws%1").arg(w));
            ws.open();
            ws.session = dm->session;
            ws.reloadConfig();
            for (int i = 0; i < each; ++i) {
                PaymentInput in;
                in.idSocio = members[w * each + i];
                in.ano = 2024;
                in.months = {1 + i % 12};
                in.monthly = m(3000);
                in.total = m(3000);
                in.date = QDate::currentDate();
                in.tipoPag = i % 3 == 0 ? 1 : 0;
                in.conta = in.tipoPag ? account : 0;
                Outcome o = registerPayment(ws, in);
                if (o.ok) {
                    numbers[w] << o.receipt.recibo;
                    if (in.tipoPag == 0)
                        cashCents[w] += 3000;
                }
            }
        });
        threads.back()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    std::set<int> all;
    qint64 cash = 0;
    for (int w = 0; w < workstations; ++w) {
        EXPECT_EQ(numbers[w].size(), each);
        all.insert(numbers[w].begin(), numbers[w].end());
        cash += cashCents[w];
    }
    // 800 distinct numbers show that the counter handed no number to two workstations.
    EXPECT_EQ(all.size(), size_t(workstations * each)) << "every receipt number distinct";
    // Today's till must grow by exactly the cash payments that succeeded.
    EXPECT_EQ(till(), tillBefore + m(cash)) << "the till holds every cash payment";

    // Two workstations paying the same month of the same member: one wins.
    for (int round = 0; round < 10; ++round) {
        const int id = newMember(QStringLiteral("DISPUTA %1").arg(round));
        std::atomic<int> ok{0};
        QVector<QThread*> pair;
        for (int w = 0; w < 2; ++w) {
            pair << QThread::create([&, w] {
                ScriptedDialogs d;
                TDM ws(test::install(), d, QStringLiteral("pair%1").arg(w));
                ws.open();
                ws.session = dm->session;
                ws.reloadConfig();
                if (registerPayment(ws, months(id, 2024, {6, 7}, m(3000))).ok)
                    ++ok;
            });
            pair.back()->start();
        }
        for (QThread* t : pair) {
            t->wait();
            delete t;
        }
        EXPECT_EQ(ok.load(), 1);
        EXPECT_EQ(liveRows(id), 2);
    }
    // Across the whole union no member, year and month ends with more than one live row.
    EXPECT_EQ(test::adminScalar(QStringLiteral(
                                    "SELECT COUNT(*) FROM (SELECT idSocio, ano, mes FROM FINANCEIRO F JOIN DADOS D "
                                    "ON D.id = F.idSocio WHERE D.cod = ? AND F.deletado = 0 "
                                    "GROUP BY idSocio, ano, mes HAVING COUNT(*) > 1) x"),
                                {kU})
                  .toInt(),
              0)
        << "never two live rows for one member, year and month";
}
