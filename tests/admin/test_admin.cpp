// Administration against the real server: users and their restrictions,
// each user's own password, the union's settings and what a save leaves
// of counters other workstations moved, the board, and the video links.

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

#include "admin/board.h"
#include "admin/unionsettings.h"
#include "admin/users.h"
#include "admin/videos.h"
#include "app/datamodule.h"
#include "db/secrets.h"
#include "dues/dues.h"
#include "printing/receipts.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::admin;

namespace {

// Union codes for the Users tests: kU holds the fixture's users, and kOther is made only to hold a
// same-named twin that a password change must leave alone.
const QString kU = QStringLiteral("3001");
const QString kOther = QStringLiteral("3002");

// Single-value query that every check below goes through; the default binds nothing, for
// statements without placeholders.
QVariant scalar(const QString& sql, const QVariantList& v = {})
{
    return test::adminScalar(sql, v);
}

// Builds the Session a login of user `id` would carry, read from the Usa row each time it is
// called, so a case acts with the flags and master bit as stored at that moment.
Session sessionOf(int id)
{
    db::Query q = db::exec(test::adminDb(),
                           QStringLiteral("SELECT codStr, nome, p1, p2, p3, p4, p5, master FROM Usa WHERE id = ?"), {id});
    EXPECT_TRUE(q.next());
    Session s;
    s.usa = id;
    s.codStr = q.value(0).toString();
    s.nomeUsr = q.value(1).toString();
    s.p1 = q.value(2).toBool();
    s.p2 = q.value(3).toBool();
    s.p3 = q.value(4).toBool();
    s.p4 = q.value(5).toBool();
    s.p5 = q.value(6).toBool();
    s.master = q.value(7).toBool();
    return s;
}

// The login's own comparison: exactly one row of the union for the name
// and the password's stored form.
int logsIn(const QString& codStr, const QString& nome, const QString& senha)
{
    // Passes the stored form of `senha` made with the installation's key, the same key the code
    // under test gets, so 1 means the login would accept the pair and 0 means it would not.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM Usa WHERE codStr = ? AND nome = ? AND senha = ?"),
                  {codStr, nome, storedPassword(senha, test::install().passwordKey)})
        .toInt();
}

// Counts users of kU by name with the server's own comparison, which is why the race test can
// count 'JOAO' or 'joão' by asking for 'joao'.
int users(const QString& nome)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM Usa WHERE codStr = ? AND nome = ?"), {kU, nome}).toInt();
}

// Exact match on action and text within kU, so each successful change can be shown to have written
// one entry and a repeat none more.
int logEntries(const QString& acao, const QString& dados)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = ? AND dados = ?"),
                  {kU, acao, dados})
        .toInt();
}

// Each test starts from a fresh kU with two masters, one p1 user, one plain user and one p4 user,
// and gives the code under test its own named app connection.
class Users : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::makeUnion(kU);
        master = test::addUser(kU, QStringLiteral("MASTER"), QStringLiteral("m"), {.master = true});
        secondMaster = test::addUser(kU, QStringLiteral("CHEFE"), QStringLiteral("c"), {.master = true});
        restricted = test::addUser(kU, QStringLiteral("RESTRITO"), QStringLiteral("r"), {.p1 = true});
        plain = test::addUser(kU, QStringLiteral("OUTRO"), QStringLiteral("o"));
        noSettings = test::addUser(kU, QStringLiteral("SEMCONFIG"), QStringLiteral("s"), {.p4 = true});
        db = test::appDb(QStringLiteral("admin-users"));
    }

    // Used both when creating users and in logsIn; with different keys no created user could ever
    // log in.
    QString key() const { return test::install().passwordKey; }

    int master = 0, secondMaster = 0, restricted = 0, plain = 0, noSettings = 0;
    QSqlDatabase db;
    // Scripted answers for the delete confirmation; it also records every destructive question
    // asked, in order.
    ScriptedDialogs dialogs;
};

TEST_F(Users, WhoMayCreateRestrictAndDeleteWhom)
{
    // A quote, a comma, column assignments and a comment mark; stored as typed, it must change no
    // other column and still log in.
    const QString hostile = QStringLiteral("x\", master=1, p1=0 #");
    // `message` doubles as the expected outcome: empty means done, anything else is the exact
    // refusal text.
    struct Case {
        const char* what;
        std::function<Outcome()> run;
        QString message;  // empty: done
    };
    const Restrictions none;
    const Restrictions p1{.p1 = true};
    // The cases run in order against one union, so later cases see what earlier ones created;
    // "NOVO", for one, exists from the first case on.
    const std::vector<Case> cases{
        {"master creates an unrestricted user",
         [&] { return createUser(db, sessionOf(master), key(), {QStringLiteral("NOVO"), "a", "a", none}); }, {}},
        {"p1 user asks for no restriction",
         [&] { return createUser(db, sessionOf(restricted), key(), {QStringLiteral("LIVRE"), "a", "a", none}); },
         kLessRestricted},
        {"p1 user hands on his own restriction",
         [&] { return createUser(db, sessionOf(restricted), key(), {QStringLiteral("IGUAL"), "a", "a", p1}); }, {}},
        {"a p4 user creates nobody",
         [&] { return createUser(db, sessionOf(noSettings), key(), {QStringLiteral("X"), "a", "a", {.p4 = true}}); },
         kNoUpdatePermission},
        {"empty name", [&] { return createUser(db, sessionOf(master), key(), {QStringLiteral("  "), "a", "a", none}); },
         kNeedUserName},
        {"empty password", [&] { return createUser(db, sessionOf(master), key(), {QStringLiteral("Y"), "", "", none}); },
         kNeedPassword},
        {"confirmation differs",
         [&] { return createUser(db, sessionOf(master), key(), {QStringLiteral("Y"), "a", "b", none}); },
         kPasswordConfirm},
        {"a name the login would confuse with MASTER",
         [&] { return createUser(db, sessionOf(master), key(), {QStringLiteral("Máster "), "a", "a", none}); },
         userNameTakenMessage(QStringLiteral("MASTER"))},
        {"hostile name and password stored literally",
         [&] { return createUser(db, sessionOf(master), key(), {hostile, hostile, hostile, none}); }, {}},
        {"a non-master deletes", [&] { return deleteUser(db, sessionOf(plain), dialogs, restricted); }, kOnlyMaster},
        {"the master deletes himself", [&] { return deleteUser(db, sessionOf(master), dialogs, master); }, kUserInUse},
        {"the master deletes another master",
         [&] { return deleteUser(db, sessionOf(master), dialogs, secondMaster); }, kMasterUndeletable},
        {"a non-master restricts", [&] { return saveRestrictions(db, sessionOf(plain), restricted, none); },
         kOnlyMaster},
        {"the master restricts a master", [&] { return saveRestrictions(db, sessionOf(master), secondMaster, p1); },
         kCannotRestrictMaster},
        {"the master restricts a user in p2",
         [&] { return saveRestrictions(db, sessionOf(master), plain, {.p2 = true, .p5 = true}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row count of the union before the call, to show that a refused call added or removed
        // nobody.
        const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM Usa WHERE codStr = ?"), {kU}).toInt();
        const Outcome o = c.run();
        EXPECT_EQ(o.message, c.message);
        // done must be exactly the opposite of an expected message, so a refusal that came back
        // with no text fails here.
        EXPECT_EQ(o.done, c.message.isEmpty());
        if (!o.done) {
            // For the restriction cases the count cannot move either way, so those rest on the
            // message and done alone.
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Usa WHERE codStr = ?"), {kU}).toInt(), before);
        }
    }

    // A user made here is never master, never p5 and has the first look.
    for (const QString& nome : {QStringLiteral("NOVO"), QStringLiteral("IGUAL"), hostile}) {
        // Only the three creations expected to succeed are checked; each must have master 0, p5 0
        // and look 0, and p1 only where the creator handed it on.
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT master, p1, p5, aparencia FROM Usa WHERE codStr = ? AND nome = ?"),
                               {kU, nome});
        ASSERT_TRUE(q.next()) << nome.toStdString();
        EXPECT_EQ(q.value(0).toInt(), 0);
        // "IGUAL" was made by the p1 user handing on his own restriction, so only it carries p1.
        EXPECT_EQ(q.value(1).toInt(), nome == QStringLiteral("IGUAL") ? 1 : 0);
        EXPECT_EQ(q.value(2).toInt(), 0);
        EXPECT_EQ(q.value(3).toInt(), 0);
    }
    // One row matches the hostile name and password as typed; a wrong password finds none.
    EXPECT_EQ(logsIn(kU, hostile, hostile), 1);
    EXPECT_EQ(logsIn(kU, hostile, QStringLiteral("x")), 0);
    EXPECT_EQ(logEntries(QStringLiteral("Incluiu"), QStringLiteral("Usuário: NOVO")), 1);
    // Restrictions: p1 to p4 as ticked, p5 as stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(p1, p2, p3, p4, p5) FROM Usa WHERE id = ?"), {plain}).toString(),
              QStringLiteral("01000"));
    // In the flags above, the request was {p2, p5} but the stored string is 01000: p2 ticked, p5
    // left at the 0 it already had. The change also writes one entry naming the user.
    EXPECT_EQ(logEntries(QStringLiteral("Alterou"), QStringLiteral("Restrições Usuário: OUTRO")), 1);
}

TEST_F(Users, DeletionAsksOnceAndItsEntryNamesTheUser)
{
    const Session s = sessionOf(master);
    // The operator declines: not done, no message, the question asked once and naming the user,
    // and the row still there.
    dialogs.answers = {false};
    Outcome o = deleteUser(db, s, dialogs, plain);
    EXPECT_FALSE(o.done);
    EXPECT_TRUE(o.message.isEmpty());
    EXPECT_EQ(dialogs.destructive, QStringList{deleteQuestion(QStringLiteral("OUTRO"))});
    EXPECT_EQ(users(QStringLiteral("OUTRO")), 1);

    // A repeat after a lost reply: done, asked no more, one entry.
    const WriteToken token;
    // Both calls share one token. The first is confirmed and deletes; the repeat is recognised by
    // the token and reports done without asking again.
    dialogs.answers = {true};
    ASSERT_TRUE(deleteUser(db, s, dialogs, plain, token).done);
    EXPECT_TRUE(deleteUser(db, s, dialogs, plain, token).done);
    // 2 = the declined question plus the first confirmed call; the repeat asked nothing.
    EXPECT_EQ(dialogs.destructive.size(), 2);
    EXPECT_EQ(users(QStringLiteral("OUTRO")), 0);
    // One entry for the deletion, not one per call.
    EXPECT_EQ(logEntries(QStringLiteral("Excluiu"), QStringLiteral("Usuário: OUTRO")), 1);
}

TEST_F(Users, TwoWorkstationsCreatingOneNameLeaveOneUser)
{
    const Session s = sessionOf(master);
    // Both threads block until each has its own connection open, so the two inserts reach the
    // server as close together as possible.
    std::latch start(2);
    QVector<Outcome> out(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            // A distinct connection name per thread, since a Qt connection is used from the thread
            // that made it.
            const QString name = QStringLiteral("admin-race-%1").arg(i);
            {
                QSqlDatabase conn = test::appDb(name);
                start.arrive_and_wait();
                // The names differ only in case and accent, so the server's comparison treats them
                // as one name.
                out[i] = createUser(conn, s, key(), {i ? QStringLiteral("joão") : QStringLiteral("JOAO"), "a", "a", {}});
            }
            // Runs after the inner block, so the thread's QSqlDatabase copy is gone when the named
            // connection is dropped.
            db::disconnect(name);
        });
    }
    for (auto& t : threads)
        t.join();
    // Exactly one creation succeeds; both messages are printed on failure to show which refusal
    // the other got.
    EXPECT_EQ(int(out[0].done) + int(out[1].done), 1) << out[0].message.toStdString() << out[1].message.toStdString();
    EXPECT_EQ(users(QStringLiteral("joao")), 1);
}

TEST_F(Users, OwnPasswordChangesOnlyTheSessionUsersRow)
{
    // Another union has a user of the same name and password.
    test::makeUnion(kOther);
    // Same name and password in another union: a change keyed by name rather than by the session's
    // row would also rewrite this row.
    const int twin = test::addUser(kOther, QStringLiteral("OUTRO"), QStringLiteral("o"));
    const QByteArray twinBefore = scalar(QStringLiteral("SELECT senha FROM Usa WHERE id = ?"), {twin}).toByteArray();
    const Session s = sessionOf(plain);

    // Three refusals, one per rule; after them the old password 'o' must still log in.
    EXPECT_EQ(changeOwnPassword(db, s, key(), {QStringLiteral("errada"), "n", "n"}).message, kWrongCurrentPassword);
    EXPECT_EQ(changeOwnPassword(db, s, key(), {QStringLiteral("o"), "n", "m"}).message, kNewPasswordsDiffer);
    EXPECT_EQ(changeOwnPassword(db, s, key(), {QStringLiteral("o"), "", ""}).message, kNeedPassword);
    EXPECT_EQ(logsIn(kU, QStringLiteral("OUTRO"), QStringLiteral("o")), 1);

    // Run twice with one token, as after a lost reply: the repeat does not
    // compare the old password with the new one.
    const WriteToken token;
    // The repeat passes 'o' as the current password even though it is 'nova' by then; only the
    // token lets it report done.
    EXPECT_TRUE(changeOwnPassword(db, s, key(), {QStringLiteral("o"), "nova", "nova"}, token).done);
    const Outcome again = changeOwnPassword(db, s, key(), {QStringLiteral("o"), "nova", "nova"}, token);
    EXPECT_TRUE(again.done) << again.message.toStdString();
    EXPECT_EQ(logsIn(kU, QStringLiteral("OUTRO"), QStringLiteral("nova")), 1);
    EXPECT_EQ(logsIn(kU, QStringLiteral("OUTRO"), QStringLiteral("o")), 0);
    // The twin's stored form is byte for byte what it was before.
    EXPECT_EQ(scalar(QStringLiteral("SELECT senha FROM Usa WHERE id = ?"), {twin}).toByteArray(), twinBefore);
    // One entry for the two calls.
    EXPECT_EQ(logEntries(QStringLiteral("Alterou"), QStringLiteral("Senha")), 1);
    // The fixture makes only kU, so the second union is dropped here.
    test::dropUnion(kOther);
}

// ---------------------------------------------------------------------------

const QString kS = QStringLiteral("3003");

// Small solid-colour JPEG used as logo bytes; red is the union's stored logo, green a newly chosen
// one.
QByteArray jpeg(Qt::GlobalColor color)
{
    QImage img(40, 36, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return out;
}

// Union kS with receipt counter 10 and the red logo, a master, a p4 user and a p5 user.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::makeUnion(kS);
        // Counter 10: the next dues receipt gets 10 and the counter moves to 11.
        test::adminExec(QStringLiteral("UPDATE Config SET recibo = 10, logo = ? WHERE codstr = ?"), {unionLogo, kS});
        master = test::addUser(kS, QStringLiteral("MASTER"), QStringLiteral("m"), {.master = true});
        p4 = test::addUser(kS, QStringLiteral("P4"), QStringLiteral("p"), {.p4 = true});
        p5 = test::addUser(kS, QStringLiteral("P5"), QStringLiteral("p"), {.p5 = true});
        db = test::appDb(QStringLiteral("admin-settings"));
    }
    // The federation's row is shared by every test program: read, never written.
    static QByteArray federationLogo()
    {
        return scalar(QStringLiteral("SELECT logo FROM Config WHERE codstr = '9999'")).toByteArray();
    }

    QVariant config(const char* column)
    {
        // The column name is spliced into the SQL, so only literal column names are passed.
        return scalar(QStringLiteral("SELECT %1 FROM Config WHERE codstr = ?").arg(QLatin1String(column)), {kS});
    }

    // What the tab sends for the values when nothing but `change` was touched.
    static ValuesInput asShown(const Values& v)
    {
        ValuesInput in;
        in.recibo = v.recibo;
        in.reciboS = v.reciboS;
        in.reciboE = v.reciboE;
        in.mesmo = v.mesmo;
        in.social = v.social.toPlain();
        // Money shown as the tab's text; a typed "45,50" is later stored as 45.50.
        in.pagManual = v.pagManual;
        in.meses = v.meses;
        in.rubricaCaixa = v.rubricaCaixa;
        return in;
    }

    // Pays one month on its own connection logged in as master and returns the receipt number
    // drawn from the union's counter; each call adds another member.
    int payOnAnotherWorkstation()
    {
        ScriptedDialogs d;
        auto other = test::loggedIn(d, QStringLiteral("admin-other-ws"), kS, master);
        other->session.nomeUsr = QStringLiteral("MASTER");
        const int member = test::addMember(kS, QStringLiteral("FULANO"));
        // The member's association date is set back to 2020, before the 2024 month paid.
        test::adminExec(QStringLiteral("UPDATE DADOS SET associacao = '2020-01-01' WHERE id = ?"), {member});
        dues::PaymentInput in;
        in.idSocio = member;
        in.ano = 2024;
        in.months = {QDate::currentDate().month()};
        in.monthly = Money::fromCents(3000);
        in.total = in.monthly;
        in.date = QDate::currentDate();
        in.copies = 0;
        const dues::Outcome o = dues::registerPayment(*other, in);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o.receipt.recibo;
    }

    const QByteArray unionLogo = jpeg(Qt::red);
    int master = 0, p4 = 0, p5 = 0;
    QSqlDatabase db;
};

TEST_F(Settings, SavesWriteWhatWasChangedAndNoCounterGoesBack)
{
    const Session s = sessionOf(master);
    // Loaded before the other workstation pays, so `shown` still says 10.
    const UnionSettings shown = loadSettings(db, kS);
    ASSERT_EQ(shown.valores.recibo, 10);

    // Another workstation pays meanwhile: the counter moves to 11.
    EXPECT_EQ(payOnAnotherWorkstation(), 10);
    UnionData dados = shown.dados;
    dados.nome = QStringLiteral("STR NOVO NOME");
    dados.cep = QStringLiteral("12345-678");
    // Old and new data are both passed, so only the changed fields are written; std::nullopt
    // leaves the logo alone.
    ASSERT_TRUE(saveUnionData(db, s, shown.dados, dados, std::nullopt).done);
    ValuesInput values = asShown(shown.valores);
    values.social = QStringLiteral("45,50");
    values.meses = 6;
    // The counter sent equals the stale 10 shown, so it is not written and cannot take the 11 back
    // to 10.
    ASSERT_TRUE(saveValues(db, s, shown.valores, values).done);
    EXPECT_EQ(config("recibo").toInt(), 11);
    EXPECT_EQ(config("nome").toString(), QStringLiteral("STR NOVO NOME"));
    EXPECT_EQ(config("cep").toString(), QStringLiteral("12345-678"));
    // "45,50" as typed comes back as 45.50 from the column.
    EXPECT_EQ(config("social").toString(), QStringLiteral("45.50"));
    EXPECT_EQ(config("meses").toInt(), 6);
    EXPECT_EQ(config("logo").toByteArray(), unionLogo);
    // One entry per save, two in all.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND dados IN "
                                    "('Dados do STR', 'Valores, Numerações e Inadimplência')"),
                     {kS})
                  .toInt(),
              2);

    // A counter typed is written as typed: the next dues receipt is 500.
    const UnionSettings now = loadSettings(db, kS);
    // Reloaded so 11 is shown; 500 differs from it, so it is written and the next payment gets
    // 500.
    values = asShown(now.valores);
    values.recibo = 500;
    ASSERT_TRUE(saveValues(db, s, now.valores, values).done);
    EXPECT_EQ(payOnAnotherWorkstation(), 500);
}

TEST_F(Settings, RefusalsWriteNothing)
{
    const UnionSettings shown = loadSettings(db, kS);
    struct Case {
        const char* what;
        int user;
        std::function<void(ValuesInput&)> edit;
        QString message;
    };
    const std::vector<Case> cases{
        {"dues value above the column", master, [](ValuesInput& v) { v.social = QStringLiteral("1.000,00"); },
         QStringLiteral("Valor da mensalidade: ") + amountTooLarge(Money::columnMax(5))},
        {"dues value not a number", master, [](ValuesInput& v) { v.social = QStringLiteral("abc"); },
         QStringLiteral("Valor da mensalidade: ") + kInvalidAmount},
        {"grace 0", master, [](ValuesInput& v) { v.meses = 0; }, kMesesRange},
        {"grace 25", master, [](ValuesInput& v) { v.meses = 25; }, kMesesRange},
        {"counter 0", master, [](ValuesInput& v) { v.reciboS = 0; }, kCounterRange},
        {"account of another union", master, [](ValuesInput& v) { v.rubricaMensa = 999999; }, kAccountGone},
        {"p4 user", p4, [](ValuesInput& v) { v.meses = 5; }, kNoUpdatePermission},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValuesInput in = asShown(shown.valores);
        // Every case also sets the counter to 77, so any write by a refused save would show 77
        // instead of 10.
        in.recibo = 77;
        c.edit(in);
        EXPECT_EQ(saveValues(db, sessionOf(c.user), shown.valores, in).message, c.message);
        EXPECT_EQ(config("recibo").toInt(), 10);
        EXPECT_EQ(config("meses").toInt(), 3);
    }
    UnionData dados = shown.dados;
    dados.nome = QStringLiteral("OUTRO NOME");
    EXPECT_EQ(saveUnionData(db, sessionOf(p4), shown.dados, dados, std::nullopt).message, kNoUpdatePermission);
    // A p5 user keeps his hands off the logo, but not off the rest.
    EXPECT_EQ(saveUnionData(db, sessionOf(p5), shown.dados, dados, jpeg(Qt::green)).message, kNoUpdatePermission);
    EXPECT_NE(config("nome").toString(), QStringLiteral("OUTRO NOME"));
    // The same data without a logo goes through, and the red logo stays.
    EXPECT_TRUE(saveUnionData(db, sessionOf(p5), shown.dados, dados, std::nullopt).done);
    EXPECT_EQ(config("logo").toByteArray(), unionLogo);
    // The printer and his own look stay open to a p4 user.
    EXPECT_TRUE(setPrinter(db, sessionOf(p4), 1).done);
    EXPECT_TRUE(saveAppearance(db, sessionOf(p4), 6).done);
    EXPECT_EQ(config("impressora").toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT aparencia FROM Usa WHERE id = ?"), {p4}).toInt(), 6);
}

TEST_F(Settings, LogoAndPrinterReachTheNextReceipt)
{
    const Session s = sessionOf(master);
    const UnionSettings shown = loadSettings(db, kS);
    EXPECT_EQ(shown.logo, unionLogo);

    // The federation's logo chosen: a new logo in the frame is not stored,
    // the union's own stays, and receipts show the federation's.
    UnionData dados = shown.dados;
    dados.usaFet = true;
    // With usaFet set, the green logo passed is not stored: the column keeps red and receipts use
    // the federation's row.
    ASSERT_TRUE(saveUnionData(db, s, shown.dados, dados, jpeg(Qt::green)).done);
    EXPECT_EQ(config("logo").toByteArray(), unionLogo);
    EXPECT_EQ(printing::loadUnionHeader(db, kS).logo, federationLogo());
    EXPECT_NE(printing::loadUnionHeader(db, kS).logo, unionLogo);

    // Back to the union's own, a new one; then "Limpar Logo" removes it.
    const QByteArray green = jpeg(Qt::green);
    UnionData own = dados;
    own.usaFet = false;
    // Back to the union's own logo: green is stored and reaches the receipt header.
    ASSERT_TRUE(saveUnionData(db, s, dados, own, green).done);
    EXPECT_EQ(printing::loadUnionHeader(db, kS).logo, green);
    // An empty byte array, unlike std::nullopt, clears the column to NULL.
    ASSERT_TRUE(saveUnionData(db, s, own, own, QByteArray()).done);
    EXPECT_TRUE(config("logo").isNull());

    // Page form before a printer is set, text form after setPrinter(1).
    EXPECT_EQ(printing::printForm(printing::loadUnionHeader(db, kS)), printing::PrintForm::Page);
    ASSERT_TRUE(setPrinter(db, s, 1).done);
    EXPECT_EQ(printing::printForm(printing::loadUnionHeader(db, kS)), printing::PrintForm::Text);
}

TEST_F(Settings, AUnionWithoutSettingsGetsOneRow)
{
    test::adminExec(QStringLiteral("DELETE FROM Config WHERE codstr = ?"), {kS});
    // With no Config row, the settings come back marked as not stored.
    const UnionSettings shown = loadSettings(db, kS);
    EXPECT_FALSE(shown.stored);
    UnionData dados = shown.dados;
    dados.nome = QStringLiteral("STR SEM CONFIG");
    const Session s = sessionOf(master);
    ASSERT_TRUE(saveUnionData(db, s, shown.dados, dados, std::nullopt).done);
    ASSERT_TRUE(setPrinter(db, s, 1).done);
    // The first save inserts the row and the printer change updates it, leaving one row; the
    // counter starts at 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Config WHERE codstr = ?"), {kS}).toInt(), 1);
    EXPECT_EQ(config("nome").toString(), QStringLiteral("STR SEM CONFIG"));
    EXPECT_EQ(config("recibo").toInt(), 1);
}

// ---------------------------------------------------------------------------

const QString kB = QStringLiteral("3004");

TEST(Board, InsertedOnceThenUpdatedEvenWhenTwoSaveAtOnce)
{
    test::makeUnion(kB);
    const int master = test::addUser(kB, QStringLiteral("MASTER"), QStringLiteral("m"), {.master = true});
    const Session s = sessionOf(master);
    QSqlDatabase db = test::appDb(QStringLiteral("admin-board"));
    // No board yet for the new union.
    EXPECT_FALSE(loadBoard(db, kB));

    // Two workstations save the union's first board at the same moment.
    std::latch start(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            const QString name = QStringLiteral("admin-board-%1").arg(i);
            {
                QSqlDatabase conn = test::appDb(name);
                Board b;
                b.presidente = QStringLiteral("presidente %1").arg(i);
                start.arrive_and_wait();
                // Both first saves must succeed even though only one can insert.
                EXPECT_TRUE(saveBoard(conn, s, b).done);
            }
            db::disconnect(name);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Diretoria WHERE codstr = ?"), {kB}).toInt(), 1);
    std::optional<Board> b = loadBoard(db, kB);
    ASSERT_TRUE(b);
    // Whichever save came last, the name is stored upper-cased, "presidente 0" as "PRESIDENTE 0".
    EXPECT_TRUE(b->presidente.startsWith(QStringLiteral("PRESIDENTE ")));

    // A later save updates the row; an emptied field stores an empty name.
    b->presidente.clear();
    b->fiscal4 = QStringLiteral("joão da silva");
    ASSERT_TRUE(saveBoard(db, s, *b).done);
    b = loadBoard(db, kB);
    // A cleared field stores an empty name, and "joão da silva" is stored as "JOÃO DA SILVA",
    // accent kept.
    EXPECT_EQ(b->presidente, QString());
    EXPECT_EQ(b->fiscal4, QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Diretoria WHERE codstr = ?"), {kB}).toInt(), 1);

    // The settings gate holds in the logic too.
    const int p4 = test::addUser(kB, QStringLiteral("P4"), QStringLiteral("p"), {.p4 = true});
    // An empty Board from a p4 user is refused; the unchanged fiscal4 shows nothing was written.
    EXPECT_EQ(saveBoard(db, sessionOf(p4), Board{}).message, kNoUpdatePermission);
    EXPECT_EQ(loadBoard(db, kB)->fiscal4, QStringLiteral("JOÃO DA SILVA"));
}

// ---------------------------------------------------------------------------

TEST(Videos, LinksAreTheSitesFilesPercentEncoded)
{
    const auto& l = lessons();
    // Nineteen lessons, indexed from 0 in the cases.
    ASSERT_EQ(l.size(), 19);
    struct Case {
        QString site;
        int lesson;
        QString url;
    };
    // Spaces become %20, the comma %2C and accented letters their UTF-8 bytes percent-encoded; a
    // site with or without a trailing slash gives one slash before "Videos".
    const std::vector<Case> cases{
        {QStringLiteral("https://lavrana.example.org"), 0,
         QStringLiteral("https://lavrana.example.org/Videos/"
                        "Parte%201%20-%20Instala%C3%A7%C3%A3o%20e%20Atualiza%C3%A7%C3%A3o%20do%20Sistema.mp4")},
        {QStringLiteral("https://lavrana.example.org/"), 8,
         QStringLiteral("https://lavrana.example.org/Videos/Parte%2009%20-%20Cadastros%20Plano%20de%20contas%2C%20"
                        "Pessoas%2C%20Empresas%20e%20Contas%20banc%C3%A1rias.mp4")},
        {QStringLiteral("https://lavrana.example.org"), 1, QString()},  // "Em Atualização..."
        {QString(), 0, QString()},                                      // no site configured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lesson);
        // An updating lesson or an empty site gives an empty link.
        EXPECT_EQ(lessonUrl(c.site, l[c.lesson]), c.url);
    }
    int updating = 0;
    for (const Lesson& lesson : l)
        updating += lesson.file == kLessonUpdating;
    EXPECT_EQ(updating, 4);
}

}  // namespace
