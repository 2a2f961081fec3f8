// A lost link where it hurts: the handler's one cycle (silent re-open, then
// the question, asked again while the server is still away), and every
// write path applied exactly once when the link drops before a statement or
// after its COMMIT took effect.

#include <QDate>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/sessionlog.h"
#include "cashbook/caixa.h"
#include "db/dates.h"
#include "db/link.h"
#include "dues/dues.h"
#include "members/member.h"
#include "support/testdb.h"

// gtest looks for a PrintTo overload when it prints a value in a failed assertion; this one shows
// a QString quoted, converted to std::string, instead of as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;

namespace {

// Union code that every fixture row and checking query in these tests is scoped to; count() binds
// it as its only parameter unless told otherwise.
const QString kU = QStringLiteral("7161");

// Runs a scalar query on the admin connection, not the workstation's, so checks never pass through
// the link being cut; the default parameter list fits queries whose single `?` is the union code,
// and a null or non-numeric result reads as 0.
int count(const QString& sql, const QVariantList& v = {kU}) { return test::adminScalar(sql, v).toInt(); }

// The write-path checks expect exactly 1 here, so an audit entry written twice by a re-run body
// fails just as a missing one does.
int auditRows(const QString& acao, const QString& modulo, const QString& dados)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = ? AND modulo = ? AND dados = ?"),
                 {kU, acao, modulo, dados});
}

// Suite setup makes one union and one master user; each test then logs in afresh on its own
// "lostlink" connection, so one test's cut link or given-up state never reaches the next.
class LostLink : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        // Kept static because SetUpTestSuite is static and every test's login needs the user it
        // created.
        user = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    }

    void SetUp() override
    {
        dm = test::loggedIn(dialogs, QStringLiteral("lostlink"), kU, user);
    }

    // Removes any hook still armed, e.g. a cut that never fired, so later tests run on a whole
    // link.
    void TearDown() override { db::setFaultHook({}); }

    // Cuts this workstation's link once, at `point`, after `skip` earlier
    // passes of it; `fired` tells whether it happened.
    std::shared_ptr<bool> cutOnce(db::FaultPoint point, int skip)
    {
        // Both counters live in shared_ptrs: the copy of the lambda stored by setFaultHook and the
        // caller read and change the same values.
        auto fired = std::make_shared<bool>(false);
        auto left = std::make_shared<int>(skip);
        // The connection name is captured at install time, so the admin connection used by prepare
        // and check steps is never cut.
        db::setFaultHook([=, name = dm->connectionName()](const QString& c, db::FaultPoint p) {
            // Other connections, other points and any pass after the cut go through untouched;
            // `(*left)--` counts down matching passes, so with skip 2 the first two see 2 and 1
            // and pass, and the third sees 0 and is cut.
            if (c != name || p != point || *fired || (*left)-- > 0)
                return false;
            *fired = true;
            return true;
        });
        return fired;
    }

    // The server stops answering on this workstation's port: the link is
    // cut and nothing listens where it re-opens.
    void stopServer()
    {
        // The real port is kept so serverBack() can restore it; serverBack() is only meaningful
        // after this has run.
        port = dm->db().port();
        db::cutLink(dm->db());
        // QSqlDatabase is a handle to a named connection, so setting the port on this copy changes
        // the port the handler's next re-open uses.
        QSqlDatabase c = dm->db();
        c.setPort(1);
    }
    void serverBack()
    {
        QSqlDatabase c = dm->db();
        c.setPort(port);
    }

    // Adds a member through the admin connection and moves its association date back twelve
    // months.
    int newMember(const QString& nome)
    {
        const int id = test::addMember(kU, nome);
        test::adminExec(QStringLiteral("UPDATE DADOS SET associacao = ? WHERE id = ?"),
                        {dates::toSql(QDate::currentDate().addMonths(-12)), id});
        return id;
    }

    // Every payment is for year 2024 at 3000 cents a month, and the total is derived from the
    // months: {1, 2} gives 6000 cents, which the "dues payment" path expects the till to rise by.
    dues::PaymentInput payment(int id, QVector<int> months)
    {
        dues::PaymentInput in;
        in.idSocio = id;
        in.ano = 2024;
        in.months = months;
        in.monthly = Money::fromCents(3000);
        in.total = in.monthly * months.size();
        in.date = QDate::currentDate();
        return in;
    }

    static inline int user = 0;
    int port = 0;
    // Plays the operator: `answers` are consumed by questions in order, `questions` records each
    // one asked, `onAsk` runs as a question is asked, `inputs` feeds text prompts and `messages`
    // collects anything shown.
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

// Runs the handler's whole cycle on one connection: asked three times while the server is away, a
// silent re-open once it is up, then a No that stops every later run.
TEST_F(LostLink, ServerDownAsksAgainAndRunsNothingUntilItIsBack)
{
    // Counts executions of the work body, so a body run during the outage or repeated after it
    // would show.
    int attempts = 0;
    int givenUp = 0;
    QObject::connect(dm.get(), &TDM::linkGivenUp, [&] { ++givenUp; });
    stopServer();
    // Yes while the server is still away asks again; it is back before the
    // third answer.
    dialogs.answers = {true, true, true};
    // Fires while the question is being asked, so the server is back by the time the third Yes is
    // consumed; the first two Yes answers meet a dead port and ask again.
    dialogs.onAsk = [&](const QString&) {
        if (dialogs.questions.size() == 3)
            serverBack();
    };
    const auto w = dm->runOnce([&] {
        ++attempts;
        gravaLog(dm->db(), dm->session, QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), QStringLiteral("CICLO"));
        return QStringLiteral("feito");
    });
    ASSERT_TRUE(w);
    EXPECT_EQ(w->outcome, QStringLiteral("feito"));
    // The same connection-lost question, asked once per failed re-open.
    EXPECT_EQ(dialogs.questions, QStringList(3, kConnectionLostQuestion));
    EXPECT_EQ(attempts, 1) << "nothing runs while the server is away";
    EXPECT_EQ(auditRows(QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), QStringLiteral("CICLO")), 1);
    // The link stays good for what follows, without a question.
    EXPECT_TRUE(dm->run([&] { db::scalar(dm->db(), QStringLiteral("SELECT 1")); }));
    EXPECT_EQ(dialogs.questions.size(), 3);

    // An idle time-out or a drop with the server up: re-opened silently.
    db::cutLink(dm->db());
    EXPECT_TRUE(dm->run([&] { db::scalar(dm->db(), QStringLiteral("SELECT 1")); }));
    EXPECT_EQ(dialogs.questions.size(), 3);
    EXPECT_EQ(givenUp, 0);

    // No: the run ends; every later operation returns at once, unasked.
    stopServer();
    // A single No; clearing onAsk keeps the earlier callback from restoring the port during this
    // question.
    dialogs.answers = {false};
    dialogs.onAsk = nullptr;
    attempts = 0;
    EXPECT_FALSE(dm->run([&] {
        ++attempts;
        db::scalar(dm->db(), QStringLiteral("SELECT 1"));
    }));
    // The handler now stays given up and has signalled it once.
    EXPECT_TRUE(dm->connectionGivenUp());
    EXPECT_EQ(givenUp, 1);
    EXPECT_EQ(dialogs.questions.size(), 4);
    // Even with the server reachable again, a given-up handler refuses the run without asking: the
    // question count stays at four.
    serverBack();
    EXPECT_FALSE(dm->run([&] { ++attempts; }));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(dialogs.questions.size(), 4);
}

// Crosses nine write paths with four fault points: each round prepares its data on a whole link,
// arms a single cut, runs the operation as its screen does, then checks that every effect landed
// exactly once and that recovery asked nothing.
TEST_F(LostLink, EveryWritePathIsAppliedOnceWhateverTheDrop)
{
    // Shared between a path's steps.
    struct Ctx {
        int id = 0;
        int recibo = 0;
        int before = 0;
        QString name;
        Money value;
    } x;
    struct Path {
        const char* what;
        std::function<void()> prepare;          // fixture, with the link whole
        std::function<QString()> act;            // as the screen runs it: the number it reports
        std::function<void(const QString&)> check;
    };
    // Builds a complete member record; only the name changes between rounds.
    auto member = [&](const QString& nome) {
        members::MemberData d;
        d.nome = nome;
        d.cpf = QStringLiteral("529.982.247-25");
        d.nascimento = QDate(1970, 5, 17);
        d.sexo = 0;
        return d;
    };
    // The token is made outside run(), so every pass of the body, including a re-run after a lost
    // COMMIT reply, presents the same token.
    auto save = [&](const members::SaveInput& in) {
        const WriteToken token;
        members::SaveResult r;
        EXPECT_TRUE(dm->run([&] { r = members::saveMember(dm->db(), dm->session, dialogs, in, token); }));
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r;
    };
    // registerPayment takes the whole data module and drives its own run, unlike save(), which
    // wraps the call itself.
    auto pay = [&](const dues::PaymentInput& in) {
        const dues::Outcome o = dues::registerPayment(*dm, in);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_FALSE(o.receipt.nome.isEmpty()) << "the receipt shows the member";
        return o;
    };
    const QDate today = QDate::currentDate();
    // Reads today's till balance through the admin connection, before and after each operation.
    auto till = [&] { return caixa::balanceOn(test::adminDb(), kU, today); };

    const Path paths[] = {
        {"member new",
         [&] { x.name = QStringLiteral("NOVO %1").arg(x.before); },
         [&] { return QString::number(save({0, member(x.name)}).id); },
         [&](const QString& n) {
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ? AND nome = ?"), {kU, x.name}), 1);
             // The query returns the new row's id, which must match the id the save reported.
             EXPECT_EQ(count(QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND nome = ?"), {kU, x.name}), n.toInt());
             EXPECT_EQ(auditRows(QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), x.name), 1);
         }},
        {"member edit",
         [&] {
             // x.before holds the round number here, so each round edits a member with a name no
             // earlier round used.
             x.name = QStringLiteral("EDITADO %1").arg(x.before);
             x.id = newMember(x.name);
         },
         [&] {
             members::MemberData d = member(x.name);
             d.obs = QStringLiteral("alterado");
             return QString::number(save({x.id, d}).id);
         },
         [&](const QString& n) {
             EXPECT_EQ(n.toInt(), x.id);
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE id = ? AND obs = 'alterado'"), {x.id}), 1);
             EXPECT_EQ(auditRows(QStringLiteral("Alterou"), QStringLiteral("Sócios"), x.name), 1);
         }},
        {"spouse removal",
         [&] {
             x.id = newMember(QStringLiteral("CASADO"));
             test::adminExec(QStringLiteral("INSERT INTO CONJUGE (idSocio, nome) VALUES (?, 'MARIA')"), {x.id});
             // x.before is reused to hold the number of questions already asked, so the check can
             // see whether the confirmation came once or twice.
             x.before = int(dialogs.questions.size());
             // One Yes for the removal's confirmation; a second question would find no answer
             // queued.
             dialogs.answers = {true};
         },
         [&] {
             const WriteToken token;
             members::SpouseRemoval r;
             EXPECT_TRUE(dm->run([&] { r = members::removeSpouse(dm->db(), dm->session, dialogs, x.id, token); }));
             EXPECT_TRUE(r.removed);
             return QString();
         },
         [&](const QString&) {
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONJUGE WHERE idSocio = ?"), {x.id}), 0);
             EXPECT_EQ(dialogs.questions.size(), x.before + 1) << "the question is asked once";
         }},
        {"dues payment",
         [&] {
             x.id = newMember(QStringLiteral("PAGADOR"));
             x.value = till();
             // The next receipt number as the counter stands before the payment.
             x.before = count(QStringLiteral("SELECT recibo FROM Config WHERE codstr = ?"));
         },
         [&] { return QString::number(pay(payment(x.id, {1, 2})).receipt.recibo); },
         [&](const QString& n) {
             // The payment must report the number read before it and advance the counter by
             // exactly one, so a re-run cannot take a second number.
             EXPECT_EQ(n.toInt(), x.before) << "the number the payment committed";
             EXPECT_EQ(count(QStringLiteral("SELECT recibo FROM Config WHERE codstr = ?")), x.before + 1);
             // Two live rows, months 1 and 2, grouped under the receipt's number.
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND agrupador = ? "
                                            "AND deletado = 0"),
                             {x.id, n.toInt()}),
                       2);
             EXPECT_EQ(auditRows(QStringLiteral("Cadastrou"), QStringLiteral("Mensalidades"),
                                 QStringLiteral("Recibo: ") + n),
                       1);
             EXPECT_EQ(till().cents(), x.value.cents() + 6000);
         }},
        {"dues edit",
         [&] {
             x.id = newMember(QStringLiteral("EDITA RECIBO"));
             // The original receipt covers month 3; the edit below makes it months 3 and 4, so the
             // till rises only by month 4: 6000 - 3000 = 3000 cents.
             x.recibo = pay(payment(x.id, {3})).receipt.recibo;
             x.value = till();
         },
         [&] {
             dues::PaymentInput in = payment(x.id, {3, 4});
             in.editing = x.recibo;
             // Yes to a confirmation the edit asks.
             dialogs.answers = {true};
             return QString::number(pay(in).receipt.recibo);
         },
         [&](const QString& n) {
             EXPECT_EQ(n.toInt(), x.recibo);
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND agrupador = ? "
                                            "AND deletado = 0"),
                             {x.id, x.recibo}),
                       2);
             EXPECT_EQ(auditRows(QStringLiteral("Alterou"), QStringLiteral("Mensalidades"), QStringLiteral("Recibo: ") + n),
                       1);
             EXPECT_EQ(till().cents(), x.value.cents() + 3000);
         }},
        {"dues deletion",
         [&] {
             x.id = newMember(QStringLiteral("EXCLUI RECIBO"));
             x.recibo = pay(payment(x.id, {5})).receipt.recibo;
             x.value = till();
             // Text for the deletion's prompt for a reason.
             dialogs.inputs = {QStringLiteral("lançado errado")};
         },
         [&] {
             const dues::Outcome o = dues::deleteMonth(*dm, x.id, 2024, 5);
             EXPECT_TRUE(o.ok) << o.message.toStdString();
             return QString::number(o.receipt.recibo);
         },
         [&](const QString& n) {
             EXPECT_EQ(n.toInt(), x.recibo);
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HistoricoDelete WHERE CodStr = ? AND recibo = ?"),
                             {kU, x.recibo}),
                       1);
             EXPECT_EQ(auditRows(QStringLiteral("Excluiu"), QStringLiteral("Mensalidades"),
                                 QStringLiteral("Recibo Mensalidade: ") + n),
                       1);
             // Deleting the 3000-cent month takes that amount back out of the till.
             EXPECT_EQ(till().cents(), x.value.cents() - 3000);
         }},
        {"login record",
         [&] { x.before = count(QStringLiteral("SELECT COALESCE(MAX(vezes), 0) FROM CONTROLE WHERE codstr = ?")); },
         [&] {
             const WriteToken token;
             EXPECT_TRUE(dm->run([&] { recordLogin(dm->db(), dm->session, token); }));
             return QString();
         },
         [&](const QString&) {
             EXPECT_EQ(count(QStringLiteral("SELECT vezes FROM CONTROLE WHERE codstr = ?")), x.before + 1);
         }},
        {"logout",
         [&] { x.before = auditRows(QStringLiteral("Logout"), QStringLiteral("Login/Logout"), QStringLiteral("Saiu do sistema")); },
         [&] {
             const WriteToken token;
             EXPECT_TRUE(dm->run([&] { recordLogout(dm->db(), dm->session, token); }));
             return QString();
         },
         [&](const QString&) {
             EXPECT_EQ(auditRows(QStringLiteral("Logout"), QStringLiteral("Login/Logout"), QStringLiteral("Saiu do sistema")),
                       x.before + 1);
         }},
        {"till correction",
         [&] { x.value = Money::fromCents(12345 + x.before); },
         [&] {
             std::optional<QString> refused;
             // correctBalance returns a refusal message, or nullopt when it accepts the value.
             EXPECT_TRUE(dm->runOnce([&] {
                 refused = caixa::correctBalance(dm->db(), dm->session, today.addDays(-1), x.value);
                 return QString();
             }));
             EXPECT_EQ(refused, std::nullopt);
             return QString();
         },
         [&](const QString&) {
             EXPECT_EQ(caixa::balanceOn(test::adminDb(), kU, today.addDays(-1)).cents(), x.value.cents());
         }},
    };
    struct Fault {
        const char* what;
        db::FaultPoint point;
        int skip;
        // Set to false for the third statement: some paths may never reach it, and then no cut is
        // expected, but the same checks still apply.
        bool always;  // every path gets that far
    };
    const Fault faults[] = {
        {"reply to COMMIT lost", db::FaultPoint::AfterCommitSent, 0, true},
        {"before the first statement", db::FaultPoint::BeforeStatement, 0, true},
        {"before the second statement", db::FaultPoint::BeforeStatement, 1, true},
        {"before the third statement", db::FaultPoint::BeforeStatement, 2, false},
    };
    // Runs from 1 to 36 (four faults times nine paths), giving each round its own number in
    // x.before.
    int round = 0;
    for (const Fault& f : faults) {
        for (const Path& p : paths) {
            SCOPED_TRACE(std::string(p.what) + ", " + f.what);
            x = Ctx{};
            x.before = ++round;
            p.prepare();
            // Armed only after prepare, since prepare steps such as the dues edit's first payment
            // run on this same connection and must not be cut.
            const auto fired = cutOnce(f.point, f.skip);
            const QString n = p.act();
            // Disarmed before the checks, so a cut that never fired cannot hit the next round's
            // prepare.
            db::setFaultHook({});
            EXPECT_TRUE(*fired || !f.always) << "the link was never cut";
            p.check(n);
            // The server never went away, so every drop must have been healed by a silent re-open.
            EXPECT_FALSE(dialogs.questions.contains(kConnectionLostQuestion)) << "re-opened silently";
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        }
    }
}

// Checks that a login prunes only its own union's write tokens older than thirty days: tokens 31
// and 29 days old for this union, and one 31 days old for another union.
TEST(WriteTokens, PrunedAfterThirtyDaysAtLoginWithinTheUnion)
{
    const QString other = QStringLiteral("7162");
    test::makeUnion(other);
    // The server generates each token as the binary of a fresh UUID with its dashes removed, and
    // backdates its time by `daysAgo`.
    auto add = [](const QString& codStr, int daysAgo) {
        test::adminExec(QStringLiteral("INSERT INTO TokensEscrita (token, codstr, time) "
                                       "VALUES (UNHEX(REPLACE(UUID(), '-', '')), ?, NOW() - INTERVAL ? DAY)"),
                        {codStr, daysAgo});
    };
    add(kU, 31);
    add(kU, 29);
    add(other, 31);
    Session s;
    s.codStr = kU;
    s.usa = 1;
    // Runs on a separate application connection named "prune".
    recordLogin(test::appDb(QStringLiteral("prune")), s);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TokensEscrita WHERE codstr = ? AND time < NOW() - INTERVAL 30 DAY")), 0);
    // The 29-day token is older than 28 days but must survive the 30-day cut.
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM TokensEscrita WHERE codstr = ? AND time < NOW() - INTERVAL 28 DAY")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TokensEscrita WHERE codstr = ?"), {other}), 1)
        << "another union's tokens wait for that union's login";
    test::dropUnion(other);
}

}  // namespace
