// Dues for many members at once and the arrears list against the real
// server: every member paid through the single payment (his own receipt,
// rows, till and audit), months already paid skipped, a refusal in the
// middle leaving the others paid, a dropped link never paying twice, a
// stopped batch run again paying only the rest; the months owed against
// the rule worked out member by member; the union's Pix settings.

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

#include "admin/unionsettings.h"
#include "app/datamodule.h"
#include "db/dates.h"
#include "db/link.h"
#include "db/text.h"
#include "dues/arrears.h"
#include "dues/batch.h"
#include "dues/pix.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::dues;

namespace {

const QString kU = QStringLiteral("7341");
const QString kArrears = QStringLiteral("7342");
const QString kPix = QStringLiteral("7344");
// Every month the batch tests pay falls in this year: pay() writes its rows under it and
// marchToMay() picks March to May of it.
constexpr int kYear = 2025;

// One union and one master user serve the whole suite, while the members, dues, log and till of kU
// are rebuilt before each test, so every count below starts from the thirty members SetUp writes.
class Batch : public ::testing::Test {
protected:
    // Runs once for the suite, so the union and the master user outlive each test. master is
    // static so that SetUp can log in with it every time.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        master = test::addUser(kU, QStringLiteral("LOTE"), QStringLiteral("x"), {.master = true});
    }

    // Each test starts with no dues, members, log lines or till days for kU. Each test also starts
    // from a Config row with counter 1, social 30.00 and PagManual 0, so a test that turns on
    // PagManual or zeroes social is undone by the next SetUp.
    void SetUp() override
    {
        test::adminExec(QStringLiteral("DELETE FROM FINANCEIRO WHERE str = ?"), {kU});
        test::adminExec(QStringLiteral("DELETE FROM DADOS WHERE cod = ?"), {kU});
        test::adminExec(QStringLiteral("DELETE FROM Log WHERE codstr = ?"), {kU});
        test::adminExec(QStringLiteral("DELETE FROM vCaixa WHERE codstr = ?"), {kU});
        test::adminExec(QStringLiteral("UPDATE Config SET recibo = 1, social = 30.00, PagManual = 0 WHERE codstr = ?"),
                        {kU});
        // A fresh logged-in data module each test; dialogs records every question asked and
        // answers from its queues.
        dm = test::loggedIn(dialogs, QStringLiteral("batch-main"), kU, master);
        ids.clear();
        // Thirty members, each with a matricula of 100 + i. Odd i live in BARRA and even i in
        // SERRA, 15 each. Those with i a multiple of 7 (0, 7, 14, 21, 28) get 20% off, so they pay
        // 24.00 a month instead of 30.00. All joined in January 2020, so every month from March to
        // May 2025 is owed.
        for (int i = 0; i < 30; ++i) {
            const int id = test::addMember(kU, QStringLiteral("SÓCIO %1").arg(i, 2, 10, QLatin1Char('0')));
            test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = ?, localidade = ?, perdesc = ?, "
                                           "associacao = '2020-01-10' WHERE id = ?"),
                            {QString::number(100 + i), i % 2 ? QStringLiteral("BARRA") : QStringLiteral("SERRA"),
                             i % 7 == 0 ? QStringLiteral("20.00") : QStringLiteral("0.00"), id});
            ids << id;
        }
    }

    // Writes one live cash row of 30.00 straight into FINANCEIRO under receipt number recibo,
    // leaving Config's counter untouched. It stands for a month paid before the batch, or at
    // another workstation.
    void pay(int id, int mes, int recibo)
    {
        test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, tipoPag, "
                                       "Total, str, deletado) VALUES (?, ?, ?, 30.00, '2025-01-05', ?, 0, 30.00, ?, 0)"),
                        {id, kYear, mes, recibo, kU});
    }

    // The batch is dated today with one copy per receipt; tipoPag stays at its default, which the
    // tests treat as cash.
    BatchInput input(const QVector<BatchLine>& lines)
    {
        BatchInput in;
        in.lines = lines;
        in.date = QDate::currentDate();
        in.copies = 1;
        return in;
    }

    int count(const QString& sql, const QVariantList& v = {}) { return test::adminScalar(sql, v).toInt(); }
    // Counts only live rows (deletado = 0), so deleted months do not count as paid.
    int rowsOf(int id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND deletado = 0"), {id});
    }
    // Counts the (member, year, month) groups of the union that have more than one live row, so 0
    // means no month was paid twice.
    int twice()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM (SELECT idSocio FROM FINANCEIRO WHERE str = ? AND deletado = 0 "
                                    "GROUP BY idSocio, ano, mes HAVING COUNT(*) > 1) X"),
                     {kU});
    }
    // Config.recibo is the next receipt number; the tests expect each written receipt to move it
    // up by exactly one.
    int counter() { return count(QStringLiteral("SELECT recibo FROM Config WHERE codstr = ?"), {kU}); }

    // Lists all thirty ids with March to May of kYear. Under Chosen the ids decide who is listed;
    // tests that pick another way set the matching filter field afterwards.
    BatchChoice marchToMay(BatchPick pick = BatchPick::Chosen)
    {
        BatchChoice c;
        c.pick = pick;
        c.ids = ids;
        c.months = monthsBetween(kYear, 3, kYear, 5);
        return c;
    }

    static inline int master = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
    QVector<int> ids;
};

}  // namespace

TEST_F(Batch, ThirtyMembersPaidOneByOneWithSkipsAndARefusalInTheMiddle)
{
    // Members 0 to 4 already have March under receipts 900 to 904, so each of their lines should
    // show one month paid and two to pay.
    for (int i = 0; i < 5; ++i)
        pay(ids[i], 3, 900 + i);       // March already paid: April and May left
    // Member 5 has all three months paid, so his line has nothing to pay and he is expected as the
    // one Skipped item.
    for (int mes : {3, 4, 5})
        pay(ids[5], mes, 905);         // all three paid: skipped

    // The list keeps member 5 even though he owes nothing, which is why it still has 30 lines.
    const QVector<BatchLine> lines = loadBatch(*dm, marchToMay());
    ASSERT_EQ(lines.size(), 30);
    for (const BatchLine& l : lines) {
        const int i = ids.indexOf(l.idSocio);
        SCOPED_TRACE(i);
        // The discount is applied per member: 30.00 less 20% is 24.00, for i = 0, 7, 14, 21 and
        // 28.
        EXPECT_EQ(l.mensal.cents(), i % 7 == 0 ? 2400 : 3000) << "the member's discount applies";
        EXPECT_EQ(l.paid.size(), i < 5 ? 1 : i == 5 ? 3 : 0);
        EXPECT_EQ(l.toPay.size(), i < 5 ? 2 : i == 5 ? 0 : 3);
    }
    const int before = counter();
    // Member 20 owes all three months when the list is loaded; the payment written during the run
    // makes his loaded line stale.
    const int refusedId = ids[20];
    // Another workstation pays April for member 20 while the batch runs.
    QVector<int> seen;
    // The callback is called once per member with the count done and the total. At ten done, April
    // of member 20 is written behind the batch's back. Because he is later refused, the months are
    // checked again when he is paid, not taken from the loaded line. Returning true lets the run
    // go on.
    const BatchResult r = runBatch(*dm, input(lines), [&](int done, int total, const BatchItem& item) {
        EXPECT_EQ(total, 30);
        seen << done;
        if (done == 10)
            pay(refusedId, 4, 999);
        Q_UNUSED(item);
        return true;
    });
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(seen.size(), 30);
    // 30 items = 28 paid + 1 skipped (member 5) + 1 refused (member 20).
    EXPECT_EQ(r.count(BatchItem::State::Paid), 28);
    EXPECT_EQ(r.count(BatchItem::State::Skipped), 1);
    EXPECT_EQ(r.count(BatchItem::State::Refused), 1);
    for (const BatchItem& item : r.items)
        if (item.state == BatchItem::State::Refused) {
            EXPECT_EQ(item.idSocio, refusedId);
            // The refusal carries the same message the single payment gives for a month already
            // paid.
            EXPECT_EQ(item.reason, monthAlreadyPaid(4));
        } else if (item.state == BatchItem::State::Skipped) {
            EXPECT_EQ(item.idSocio, ids[5]);
        }
    // The summary counts the paid members and names the refused member with his reason.
    EXPECT_TRUE(r.summary().contains(QStringLiteral("Pagos: 28")));
    EXPECT_TRUE(r.summary().contains(QStringLiteral("SÓCIO 20: ") + monthAlreadyPaid(4)));

    // Each paid member: one receipt of his months at his value, as a single payment writes it.
    EXPECT_EQ(counter(), before + 28);
    // The batch returns one receipt per paid member, and the check below shows that no two of them
    // share a number.
    EXPECT_EQ(r.receipts.size(), 28);
    QSet<int> numbers;
    for (const ReceiptData& rd : r.receipts)
        numbers.insert(rd.recibo);
    EXPECT_EQ(numbers.size(), 28);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // Member 20 keeps only the April row written during the run, since his refusal wrote
        // neither March nor May. Every other member ends with three live rows: members 0 to 4 have
        // one old and two new, member 5 three old, and the rest three new.
        const int expected = i == 20 ? 1 : 3;
        EXPECT_EQ(rowsOf(ids[i]), expected);
    }
    EXPECT_EQ(twice(), 0);
    // Member 0 has both the discount and March already paid. April and May at 24.00 therefore
    // share one receipt whose Total is 48.00; agrupador <> 900 leaves out the old March row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND Total = 48.00 "
                                   "AND valor = 24.00 AND agrupador <> 900"),
                    {ids[0]}),
              2)
        << "member 0: April and May at 24.00 under one receipt of 48.00";
    // One audit line in the dues module per paid member, none for the skipped or refused one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Cadastrou' "
                                   "AND modulo = 'Mensalidades'"),
                    {kU}),
              28);
    // SetUp cleared the till days and every batch payment is cash, so today's till must hold
    // exactly the batch's money.
    const Money cash = Money::fromSql(test::adminScalar(
        QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"), {kU, dates::toSql(QDate::currentDate())}));
    // 24 members at 3 months (5 of them at 24.00), 5 at 2 months (member 0 at 24.00).
    qint64 expected = 0;
    // Worked sum: member 0 pays 2 × 2400 = 4800 and members 1 to 4 pay 4 × 6000 = 24000. Members
    // 7, 14, 21 and 28 pay 4 × 7200 = 28800, and the other 19 pay 19 × 9000 = 171000. That is
    // 228600 cents in all.
    for (int i = 0; i < 30; ++i) {
        if (i == 5 || i == 20)
            continue;
        expected += (i < 5 ? 2 : 3) * (i % 7 == 0 ? 2400 : 3000);
    }
    EXPECT_EQ(cash.cents(), expected);
}

TEST_F(Batch, ADroppedLinkNeverPaysTwiceAndAStoppedBatchRunsAgainForTheRest)
{
    // The reply to the commit of several members' payments is lost: each
    // payment is found committed through its write token, never repeated.
    int commits = 0;
    // Only on this test's connection, the hook cuts the link just after a commit is sent, on the
    // 2nd, 6th, 10th… commit (++commits % 4 == 2). Several payments therefore lose the reply to
    // their commit.
    db::setFaultHook([name = dm->connectionName(), &commits](const QString& c, db::FaultPoint p) {
        return c == name && p == db::FaultPoint::AfterCommitSent && ++commits % 4 == 2;
    });
    BatchChoice c = marchToMay();
    // The first twelve members are paid here; the other eighteen are left for the stopped run
    // below.
    c.ids = ids.mid(0, 12);
    const int before = counter();
    BatchResult r = runBatch(*dm, input(loadBatch(*dm, c)));
    // The hook is cleared before any further run, so later payments are not cut.
    db::setFaultHook({});
    EXPECT_GT(dm->linkLosses(), 0) << "the link was cut";
    EXPECT_TRUE(dialogs.questions.isEmpty()) << "re-opened silently";
    // All twelve are paid and the counter moves by twelve, so a payment whose reply was lost took
    // no second number and wrote no second set of rows.
    EXPECT_EQ(r.count(BatchItem::State::Paid), 12);
    EXPECT_EQ(counter(), before + 12) << "one receipt number per member";
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rowsOf(ids[i]), 3) << i;
    EXPECT_EQ(twice(), 0);

    // Stopped after five members (the clerk's "Cancelar"), then run again
    // over the same choice: the five are skipped, the rest paid once.
    BatchChoice rest = marchToMay();
    // The eighteen members not paid above.
    rest.ids = ids.mid(12);
    // The callback returns false once five are done, so the run stops after the fifth member and
    // leaves 18 − 5 = 13 pending.
    r = runBatch(*dm, input(loadBatch(*dm, rest)), [](int done, int, const BatchItem&) { return done < 5; });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.count(BatchItem::State::Paid), 5);
    EXPECT_EQ(r.count(BatchItem::State::Pending), 13);
    EXPECT_TRUE(r.summary().contains(QStringLiteral("Não processados: 13")));
    // Loaded again, the five paid members now show nothing left to pay, so the same choice run
    // again skips them and pays only the thirteen.
    const QVector<BatchLine> again = loadBatch(*dm, rest);
    r = runBatch(*dm, input(again));
    EXPECT_EQ(r.count(BatchItem::State::Skipped), 5);
    EXPECT_EQ(r.count(BatchItem::State::Paid), 13);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(rowsOf(ids[i]), 3) << i;
    EXPECT_EQ(twice(), 0);
    // 12 + 5 + 13 = 30 receipt numbers over the whole test, one per member.
    EXPECT_EQ(counter(), before + 30);
}

TEST_F(Batch, ChoicesAndRefusalsBeforeAnythingIsPaid)
{
    // Member 1 has every month of the choice paid, and member 3 has only April paid, so he still
    // owes March and May.
    for (int mes : {3, 4, 5})
        pay(ids[1], mes, 800);
    pay(ids[3], 4, 801);
    // By locality, by type, everyone in arrears for the months.
    EXPECT_EQ(loadBatch(*dm, marchToMay(BatchPick::Localidade)).size(), 0) << "no locality chosen";
    BatchChoice c = marchToMay(BatchPick::Localidade);
    c.valor = QStringLiteral("BARRA");
    // The odd-numbered members live in BARRA: 15 of the 30.
    EXPECT_EQ(loadBatch(*dm, c).size(), 15);
    // Only members 2 and 4 are of type 1, so picking type 1 lists two.
    test::adminExec(QStringLiteral("UPDATE DADOS SET tipoSocio = 1 WHERE id IN (?, ?)"), {ids[2], ids[4]});
    c = marchToMay(BatchPick::Tipo);
    c.tipoSocio = 1;
    EXPECT_EQ(loadBatch(*dm, c).size(), 2);
    // Picking those in arrears lists everyone owing any month of the choice: 30 minus member 1.
    // Member 3 stays in the list, since one paid month out of three is not enough.
    c = marchToMay(BatchPick::EmAtraso);
    const QVector<BatchLine> owing = loadBatch(*dm, c);
    EXPECT_EQ(owing.size(), 29) << "member 1 has paid all three";
    // A member whose status is 'R' drops out of the list, leaving 28.
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'R' WHERE id = ?"), {ids[6]});
    EXPECT_EQ(loadBatch(*dm, c).size(), 28) << "removed members are not listed";
    // Another union's member picked by id is not listed.
    test::makeUnion(kArrears);
    const int other = test::addMember(kArrears, QStringLiteral("DE FORA"));
    c = marchToMay();
    c.ids = {ids[0], other};
    // The other union's member is left out even when picked by id, so only ids[0] is listed.
    EXPECT_EQ(loadBatch(*dm, c).size(), 1);

    QString why;
    // Each refusal returns no items and puts its reason in why before any member is paid.
    BatchInput in = input(owing);
    in.tipoPag = 1;
    // A transfer (tipoPag 1) with no account is refused for the whole batch.
    EXPECT_TRUE(runBatch(*dm, in, {}, &why).items.isEmpty());
    EXPECT_EQ(why, kNeedAccount);
    in = input(owing);
    // January 2020 to January 2023 is 37 months for one member, over the batch's limit.
    in.lines[0].toPay = monthsBetween(2020, 1, 2023, 1);
    EXPECT_TRUE(runBatch(*dm, in, {}, &why).items.isEmpty()) << "37 months of one member";
    EXPECT_EQ(why, kBatchTooManyMonths);
    // With the default value zeroed and the settings re-read, the batch refuses outright instead
    // of asking for a value, as the single payment does in DefaultValueStoredOnceAndHeldForTheRun.
    test::adminExec(QStringLiteral("UPDATE Config SET social = 0 WHERE codstr = ?"), {kU});
    dm->reloadConfig();
    EXPECT_TRUE(runBatch(*dm, input(owing), {}, &why).items.isEmpty());
    EXPECT_EQ(why, kSocialZero);
    EXPECT_TRUE(dialogs.questions.isEmpty()) << "no member is asked about the default value";
    // The four rows are the three of member 1 and the one of member 3, all written by pay(), so
    // none of the refusals wrote anything.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE str = ?"), {kU}), 4);

    // Consecutive months join into one "a" range, even across a year, and separate runs are joined
    // by commas.
    EXPECT_EQ(monthRanges(monthsBetween(2024, 11, 2025, 2)), QStringLiteral("Nov/2024 a Fev/2025"));
    EXPECT_EQ(monthRanges({{2025, 3}, {2025, 5}, {2025, 6}}), QStringLiteral("Mar/2025, Mai/2025 a Jun/2025"));
    // A start after the end gives no months.
    EXPECT_TRUE(monthsBetween(2025, 5, 2025, 3).isEmpty());
}

TEST_F(Batch, ByIntervalEachRunOfMonthsIsOneReceipt)
{
    // PagManual = 1 turns on paying by interval, so each unbroken run of owed months becomes its
    // own receipt.
    test::adminExec(QStringLiteral("UPDATE Config SET PagManual = 1 WHERE codstr = ?"), {kU});
    dm->reloadConfig();
    pay(ids[0], 1, 700);
    BatchChoice c;
    c.ids = {ids[0], ids[1]};
    // Member 0 owes December and February, which are not next to each other, so he gets two
    // receipts. Member 1 owes all three months, so he gets one receipt.
    c.months = monthsBetween(kYear - 1, 12, kYear, 2);  // Dec, Jan (paid by 0), Feb
    const BatchResult r = runBatch(*dm, input(loadBatch(*dm, c)));
    ASSERT_EQ(r.items.size(), 2);
    EXPECT_EQ(r.items[0].recibos.size(), 2) << "December and February are not consecutive";
    EXPECT_EQ(r.items[1].recibos.size(), 1) << "December to February in one receipt";
    // Member 1's three rows carry the interval flag and the receipt's Total of 3 × 30.00 = 90.00.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND PagManual = 1 "
                                   "AND Total = 90.00"),
                    {ids[1]}),
              3);
}

// The months owed, worked out member by member from what was written,
// against the list's one statement.
TEST(Arrears, ListAgreesWithTheRuleMemberByMember)
{
    // The union's default is 25.00; loadArrears is also given 25.00 directly below.
    test::makeUnion(kArrears);
    test::adminExec(QStringLiteral("UPDATE Config SET social = 25.00 WHERE codstr = ?"), {kArrears});
    const QDate today(2026, 12, 14);
    // Months are counted as year * 12 + month − 1, so December 2026 is 2026 * 12 + 11 = 24323.
    const int now = today.year() * 12 + today.month() - 1;
    // A fixed seed makes the sixty members and their rows the same on every run.
    QRandomGenerator rng(32);
    struct Member {
        int id;
        int since;          // ano * 12 + mes - 1, -1 for none
        QSet<int> paid;
        QString localidade;
        int tipo;
        int desconto;       // percent
    };
    QVector<Member> members;
    // Sixty members. i % 3 == 0 live in VILA and the rest in CÓRREGO; i % 5 == 0 are type 1; i % 4
    // == 0 pay half. Half of 25.00 is 12.50.
    for (int i = 0; i < 60; ++i) {
        Member m;
        m.id = test::addMember(kArrears, QStringLiteral("MEMBRO %1").arg(i, 2, 10, QLatin1Char('0')));
        m.localidade = i % 3 ? QStringLiteral("CÓRREGO") : QStringLiteral("VILA");
        m.tipo = i % 5 == 0 ? 1 : 0;
        m.desconto = i % 4 == 0 ? 50 : 0;
        QDate since;
        QVariant associacao, cadastro = QStringLiteral("2019-06-01 10:00:00");
        // Cases 0 and 1 count from the registration date of June 2019: one has no joining date,
        // the other the empty date. Case 2 joins in February 2027, after today, so it owes
        // nothing. The other cases joined between 1 and 39 months before today.
        switch (i % 6) {
        case 0: since = QDate(2019, 6, 1); break;                               // no joining date: registration's
        case 1: associacao = QStringLiteral("1899-12-30"); since = QDate(2019, 6, 1); break;  // the empty date
        case 2: since = today.addMonths(2); associacao = dates::toSql(since); break;           // joins later
        default: since = today.addMonths(-int(rng.bounded(1, 40))); associacao = dates::toSql(since); break;
        }
        m.since = since.year() * 12 + since.month() - 1;
        test::adminExec(QStringLiteral("UPDATE DADOS SET associacao = ?, cadastro = ?, localidade = ?, tipoSocio = ?, "
                                       "perdesc = ? WHERE id = ?"),
                        {associacao, cadastro, m.localidade, m.tipo, m.desconto, m.id});
        // Paid months, some before joining or ahead of today, some deleted.
        QString sql;
        QVariantList v;
        // The month drawn runs from three months before max(since, now − 40) to 42 months after
        // it, so some rows fall before joining or after today. About one row in eight is written
        // deleted and is not counted as paid. A month already counted as paid is not written
        // again.
        for (int k = 0; k < int(rng.bounded(0, 30)); ++k) {
            const int idx = std::max(m.since, now - 40) - 3 + int(rng.bounded(0, 46));
            const bool deleted = rng.bounded(0, 8) == 0;
            if (m.paid.contains(idx))
                continue;
            if (!deleted)
                m.paid.insert(idx);
            test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, agrupador, str, deletado) "
                                           "VALUES (?, ?, ?, 25.00, ?, ?, ?)"),
                            {m.id, idx / 12, idx % 12 + 1, 5000 + i, kArrears, deleted});
        }
        members << m;
    }
    // The rule the list is checked against: every month from joining to today inclusive with no
    // live row. Rows before joining or after today lower nothing, and a member joining after today
    // owes 0.
    const auto owedOf = [&](const Member& m) {
        int n = 0;
        for (int idx = m.since; idx <= now; ++idx)
            n += m.paid.contains(idx) ? 0 : 1;
        return n;
    };
    QSqlDatabase db = test::appDb(QStringLiteral("arrears"));
    // Five filters: at least 1, 3 or 12 months owed with any locality and type, at least 3 in
    // VILA, and at least 1 of type 1. A tipoSocio of −1 means any type.
    for (const ArrearsFilter& f : {ArrearsFilter{1, {}, -1}, ArrearsFilter{3, {}, -1}, ArrearsFilter{12, {}, -1},
                                   ArrearsFilter{3, QStringLiteral("VILA"), -1}, ArrearsFilter{1, {}, 1}}) {
        SCOPED_TRACE(f.minMonths);
        const QVector<ArrearsRow> rows = loadArrears(db, kArrears, Money::fromCents(2500), f, today);
        QMap<int, int> expected;
        for (const Member& m : members)
            if (owedOf(m) >= f.minMonths && (f.localidade.isEmpty() || m.localidade == f.localidade)
                && (f.tipoSocio < 0 || m.tipo == f.tipoSocio))
                expected.insert(m.id, owedOf(m));
        QMap<int, int> got;
        for (const ArrearsRow& r : rows) {
            got.insert(r.idSocio, r.owed);
            const Member& m = *std::find_if(members.begin(), members.end(), [&](const Member& x) { return x.id == r.idSocio; });
            // The list's monthly value follows each member's discount (12.50 or 25.00), and its
            // total is that value times the months owed.
            EXPECT_EQ(r.mensal.cents(), m.desconto ? 1250 : 2500);
            EXPECT_EQ(r.total().cents(), r.mensal.cents() * r.owed);
        }
        EXPECT_EQ(got, expected);
        // Every filter must match someone, so no comparison passes on two empty maps.
        EXPECT_FALSE(expected.isEmpty());
        // The letters' months are the same months.
        QVector<int> ids;
        for (const ArrearsRow& r : rows)
            ids << r.idSocio;
        // The letters' months come back as one list per id, in the order asked; each list must
        // hold as many months as the row says are owed.
        const QVector<QVector<YearMonth>> months = owedMonths(db, kArrears, ids, today);
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(months[i].size(), rows[i].owed) << rows[i].nome.toStdString();
    }
    // Another union's members are never listed, nor their months read.
    EXPECT_TRUE(loadArrears(db, kU, Money::fromCents(2500), {1, QStringLiteral("VILA"), -1}, today).isEmpty());
    // members[3] belongs to kArrears, so asking under kU gives back an empty list for that id.
    EXPECT_TRUE(owedMonths(db, kU, {members[3].id}, today)[0].isEmpty());
    // A user kept out of the dues area reads no member's months.
    ScriptedDialogs dialogs;
    auto dm = test::loggedIn(dialogs, QStringLiteral("arrears-p2"), kArrears,
                             test::addUser(kArrears, QStringLiteral("SEM MENSAL"), QStringLiteral("x"), {.p2 = true}));
    // The overload that takes the data module checks the session. Non-master with p2 set gives
    // nullopt; with p2 cleared it answers.
    dm->session.master = false;
    dm->session.p2 = true;
    EXPECT_EQ(owedMonths(*dm, {members[3].id}), std::nullopt);
    dm->session.p2 = false;
    ASSERT_TRUE(owedMonths(*dm, {members[3].id}).has_value());
}

TEST(PixSettings, SavedCheckedAndPerUnion)
{
    test::makeUnion(kPix);
    ScriptedDialogs dialogs;
    const int usa = test::addUser(kPix, QStringLiteral("PIX"), QStringLiteral("x"), {.master = true});
    auto dm = test::loggedIn(dialogs, QStringLiteral("pix-main"), kPix, usa);
    QSqlDatabase db = dm->db();
    struct Case {
        admin::PixSettings typed;
        QString refusal;
    };
    // Each typed setting must be refused with its own message: a CPF-shaped key as an invalid key,
    // a name of spaces as missing, an empty city as missing, and a 61-character name as over the
    // 60 allowed.
    const Case refusals[] = {
        {{QStringLiteral("123.456.789-00"), QStringLiteral("STR"), QStringLiteral("X")}, pix::kKeyInvalid},
        {{QStringLiteral("a@b.com"), QStringLiteral("  "), QStringLiteral("X")}, admin::kPixNameMissing},
        {{QStringLiteral("a@b.com"), QStringLiteral("STR"), QString()}, admin::kPixCityMissing},
        {{QStringLiteral("a@b.com"), QString(61, QLatin1Char('N')), QStringLiteral("X")},
         text::tooLong(QStringLiteral("Nome do recebedor"), 60)},
    };
    for (const Case& c : refusals)
        EXPECT_EQ(admin::savePix(db, dm->session, c.typed).message, c.refusal);
    // After all four refusals the union's stored Pix settings are still the empty default.
    EXPECT_EQ(admin::loadSettings(db, kPix).pix, admin::PixSettings{});

    // The key is stored as digits only. The name has its ends trimmed and its double space closed
    // up, while the city is kept as typed.
    EXPECT_TRUE(admin::savePix(db, dm->session, {QStringLiteral("11.222.333/0001-81"), QStringLiteral(" STR de  São João "),
                                                 QStringLiteral("São João")})
                    .done);
    const admin::PixSettings stored = admin::loadSettings(db, kPix).pix;
    EXPECT_EQ(stored.chave, QStringLiteral("11222333000181"));
    EXPECT_EQ(stored.nome, QStringLiteral("STR de São João"));
    EXPECT_EQ(stored.cidade, QStringLiteral("São João"));
    // The other two test unions hold no key, so the key was saved for kPix alone.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Config WHERE pixChave <> '' AND codstr <> ? "
                                               "AND codstr IN ('7341', '7342')"),
                                {kPix})
                  .toInt(),
              0);
    // Only the one accepted save is logged, not the refusals.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND dados = 'Pix'"), {kPix})
                  .toInt(),
              1);
    // An empty key turns it off.
    EXPECT_TRUE(admin::savePix(db, dm->session, {QString(), QStringLiteral("X"), QStringLiteral("Y")}).done);
    EXPECT_EQ(admin::loadSettings(db, kPix).pix, admin::PixSettings{});
    // A user kept out of the settings cannot change it.
    Session restricted = dm->session;
    restricted.master = false;
    restricted.p4 = true;
    EXPECT_EQ(admin::savePix(db, restricted, {QStringLiteral("a@b.com"), QStringLiteral("X"), QStringLiteral("Y")}).message,
              kNoUpdatePermission);
}
