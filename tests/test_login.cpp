// Login outcomes against the real server: who gets in, who is refused with
// which message, and that a refusal writes nothing.

#include <QSettings>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "app/login.h"
#include "support/testdb.h"

using namespace qv;
using qv::test::adminExec;
using qv::test::adminScalar;

namespace {

// Three unions: two ordinary ones that share a user name, and one marked off-line in
// SetUpTestSuite.
const QString kA = QStringLiteral("7101");
const QString kB = QStringLiteral("7102");
const QString kOff = QStringLiteral("7103");
// A name and a password mixing quotes and backslashes, used for exact-match and near-miss cases.
const QString kTricky = QStringLiteral("O\"Brien\\'x");
const QString kTrickyPass = QStringLiteral("a\"b\\c' or 1=1 --");
// Hostile values for the client-side binding: NUL inside a value (a C
// string would end there), multi-byte characters next to quotes, 0x5c
// right after what some character sets take as a lead byte (U+00BF is
// 0xBF, a GBK lead byte, before the backslash), and text that looks like a
// placeholder.
const QString kNulPass = QStringLiteral("senha") + QChar(0) + QStringLiteral("' or 1=1 -- ");
// A user name mixing multi-byte characters, a backslash-quote pair and an emoji.
const QString kMultiUser = QStringLiteral("JOÃO 縗\u00bf\\' 😀");
const QString kMultiPass = QStringLiteral("\u00bf\\' OR 1=1 -- ?:codStr");
// A long accented password, stored only through the server's own encryption function.
const QString kLegacyPass = QStringLiteral("Conceição da Ação, senha com mais de quarenta caracteres");

// Each test gets a fresh data module and Login over the shared server. Users and unions are
// created once for the whole suite.
class LoginTest : public ::testing::Test {
protected:
    // Runs once before all LoginTest tests, so the rows it inserts persist across them.
    static void SetUpTestSuite()
    {
        for (const QString& c : {kA, kB, kOff})
            test::makeUnion(c);
        // ANA exists in both A and B with the same password, and is master only in A. Union choice
        // must therefore decide the session.
        test::addUser(kA, QStringLiteral("ANA"), QStringLiteral("senha1"), {.master = true});
        test::addUser(kB, QStringLiteral("ANA"), QStringLiteral("senha1"));
        // Two identical DUPLO rows make the name ambiguous, and the login must refuse it.
        test::addUser(kA, QStringLiteral("DUPLO"), QStringLiteral("x"));
        test::addUser(kA, QStringLiteral("DUPLO"), QStringLiteral("x"));
        test::addUser(kA, kTricky, kTrickyPass, {.p2 = true});
        test::addUser(kA, QStringLiteral("NUL"), kNulPass);
        test::addUser(kA, kMultiUser, kMultiPass);
        // ANA's credentials are valid in the off-line union, so the only reason for refusal there
        // is the off-line flag.
        test::addUser(kOff, QStringLiteral("ANA"), QStringLiteral("senha1"));
        // A row stored the way earlier clients did, by the server's own
        // function: the login, which computes the form itself, accepts it.
        adminExec(QStringLiteral("INSERT INTO Usa (codStr, nome, senha) VALUES (?, ?, AES_ENCRYPT(?, ?))"),
                  {kB, QStringLiteral("JOÃO"), kLegacyPass, test::install().passwordKey});
        adminExec(QStringLiteral("UPDATE Config SET offLine = 1 WHERE codstr = ?"), {kOff});
    }

    void SetUp() override
    {
        // 4038 is the client version the caption and s.ver expect, so the version check passes
        // unless a test changes it.
        adminExec(QStringLiteral("UPDATE Versao SET versao = 4038"));
        // Clears the maintenance threshold so CONTROLE rows do not gate login.
        adminExec(QStringLiteral("UPDATE Logins SET vezes = 0"));
        // Removes A's and B's CONTROLE rows, which the maintenance test needs to start from a
        // missing row.
        adminExec(QStringLiteral("DELETE FROM CONTROLE WHERE codstr IN (?, ?)"), {kA, kB});
        // Login is built from *dm and the same dialogs, so it is created after dm.
        dm = std::make_unique<TDM>(test::install(), dialogs);
        dm->start();
        login = std::make_unique<Login>(*dm, dialogs);
    }

    void TearDown() override
    {
        // Reset in reverse order of construction: Login first, then the data module it was built
        // from.
        login.reset();
        dm.reset();
        // Undoes version and threshold changes a test may have made, so later tests see the
        // defaults.
        adminExec(QStringLiteral("UPDATE Versao SET versao = 4038"));
        adminExec(QStringLiteral("UPDATE Logins SET vezes = 0"));
    }

    // Finds a union's position in the loaded list, or −1 when absent. That position is what
    // LoginInput takes and what the remembered STR stores.
    int indexOf(const QString& codStr) const
    {
        const auto& u = login->unions();
        for (int i = 0; i < u.size(); ++i)
            if (u[i].codStr() == codStr)
                return i;
        return -1;
    }

    // Counts Log rows for a union, used to show that a refusal writes nothing and a success writes
    // exactly one row.
    int logRows(const QString& codStr)
    {
        return adminScalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {codStr}).toInt();
    }

    // Scripted answers and a record of asked questions and opened pages, shared by dm and login.
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Login> login;
};

}  // namespace

TEST_F(LoginTest, OutcomesAndNothingWrittenOnRefusal)
{
    struct Case {
        const char* what;
        QString codStr;  // empty: no union chosen
        QString user;
        QString password;
        std::optional<QString> refusal;
        QString expectUnion;
    };
    // Refusal cases come first, then exact matches. A refused case expects no union.
    const Case cases[] = {
        {"no union", {}, "ANA", "senha1", kChooseUnion, {}},
        {"wrong password", kA, "ANA", "senha2", kInvalidLogin, {}},
        {"unknown user", kA, "BETO", "senha1", kInvalidLogin, {}},
        {"two matching rows", kA, "DUPLO", "x", kInvalidLogin, {}},
        {"injection in name", kA, "' or 1=1 --", "' or 1=1 --", kInvalidLogin, {}},
        {"injection in password", kA, "ANA", "\" or \"\"=\"", kInvalidLogin, {}},
        {"quotes and backslash, near miss", kA, kTricky, kTrickyPass + QLatin1Char(' '), kInvalidLogin, {}},
        {"off-line union", kOff, "ANA", "senha1", kOffLine, {}},
        {"NUL cuts nothing: the part before it", kA, "NUL", "senha", kInvalidLogin, {}},
        {"NUL in the user name", kA, QStringLiteral("ANA") + QChar(0), "senha1", kInvalidLogin, {}},
        {"trailing backslash", kA, "ANA\\", "senha1\\", kInvalidLogin, {}},
        {"0x5c after a lead byte", kA, QStringLiteral("\u00bf\\' OR 1=1 -- "), kMultiPass, kInvalidLogin, {}},
        {"multi-byte name, near miss", kA, kMultiUser.chopped(2), kMultiPass, kInvalidLogin, {}},
        {"placeholder-looking values", kA, "?", ":codStr", kInvalidLogin, {}},
        {"NUL in the password, exact", kA, "NUL", kNulPass, std::nullopt, kA},
        {"multi-byte and 0x5c, exact", kA, kMultiUser, kMultiPass, std::nullopt, kA},
        {"same user in union A", kA, "ANA", "senha1", std::nullopt, kA},
        {"same user in union B", kB, "ANA", "senha1", std::nullopt, kB},
        {"quotes and backslash, exact", kA, kTricky, kTrickyPass, std::nullopt, kA},
        {"row stored by the server's function", kB, "JOÃO", kLegacyPass, std::nullopt, kB},
        {"row stored by the server's function, near miss", kB, "JOÃO", kLegacyPass.chopped(1), kInvalidLogin, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case runs its own SetUp and TearDown within the one test, so each login starts
        // from a new module.
        SetUp();
        ASSERT_TRUE(login->prepare().proceed);
        // With no union chosen, A's log count is the reference that must stay unchanged.
        const int before = logRows(c.codStr.isEmpty() ? kA : c.codStr);
        // −1 means no union chosen. Otherwise the case's union is looked up by its code.
        LoginInput in{c.codStr.isEmpty() ? -1 : indexOf(c.codStr), c.user, c.password, dm->session.servidor};
        auto refusal = login->enter(in);
        EXPECT_EQ(refusal, c.refusal);
        const int after = logRows(c.codStr.isEmpty() ? kA : c.codStr);
        if (c.refusal) {
            EXPECT_EQ(after, before) << "a refused login writes nothing";
            EXPECT_FALSE(dm->session.loggedIn());
        } else {
            EXPECT_EQ(after, before + 1);
            EXPECT_EQ(dm->session.codStr, c.expectUnion);
            EXPECT_EQ(dm->config.value(QStringLiteral("codstr")).toString(), c.expectUnion);
            // The remembered STR value is the chosen list position written as a decimal number.
            EXPECT_EQ(UserSettings::str(), QString::number(in.unionIndex));
            auto last = db::exec(test::adminDb(),
                                 QStringLiteral("SELECT acao, modulo, dados, user FROM Log WHERE codstr = ? "
                                                "ORDER BY id DESC LIMIT 1"),
                                 {c.expectUnion});
            ASSERT_TRUE(last.next());
            EXPECT_EQ(last.value(0).toString(), QStringLiteral("Login"));
            EXPECT_EQ(last.value(1).toString(), QStringLiteral("Login/Logout"));
            EXPECT_EQ(last.value(2).toString(), QStringLiteral("Entrou no sistema"));
            // The log row's user column must hold the session's user id.
            EXPECT_EQ(last.value(3).toInt(), dm->session.usa);
        }
        TearDown();
    }
}

TEST_F(LoginTest, SessionCarriesTheUsersFlagsAndUnionData)
{
    ASSERT_TRUE(login->prepare().proceed);
    // The tricky user holds only the p2 flag, which allows the members area and denies dues and
    // the audit log.
    ASSERT_EQ(login->enter({indexOf(kA), kTricky, kTrickyPass, dm->session.servidor}), std::nullopt);
    const Session& s = dm->session;
    EXPECT_EQ(s.nomeUsr, kTricky);
    EXPECT_TRUE(s.p2);
    EXPECT_FALSE(s.p1 || s.p3 || s.p4 || s.p5 || s.master);
    EXPECT_EQ(s.sindicato, QStringLiteral("MUNICIPIO 7101"));
    EXPECT_EQ(s.codReg, QStringLiteral("1"));
    EXPECT_EQ(s.ver, 4038);
    EXPECT_FALSE(allowed(s, Area::Dues));
    EXPECT_TRUE(allowed(s, Area::Members));
    EXPECT_FALSE(allowed(s, Area::AuditLog));
}

TEST_F(LoginTest, MaintenanceThresholdCountsAMissingControleRowAsZero)
{
    // The threshold is 3 and A has no CONTROLE row, so A counts as 0 and is sent to maintenance.
    adminExec(QStringLiteral("UPDATE Logins SET vezes = 3"));
    ASSERT_TRUE(login->prepare().proceed);
    EXPECT_EQ(login->enter({indexOf(kA), QStringLiteral("ANA"), QStringLiteral("senha1"), dm->session.servidor}),
              kMaintenance);
    // A count of 2 is still below 3.
    adminExec(QStringLiteral("INSERT INTO CONTROLE (codstr, vezes) VALUES (?, 2)"), {kA});
    EXPECT_EQ(login->enter({indexOf(kA), QStringLiteral("ANA"), QStringLiteral("senha1"), dm->session.servidor}),
              kMaintenance);
    // At 3 the count reaches the threshold, and the same login is admitted.
    adminExec(QStringLiteral("UPDATE CONTROLE SET vezes = 3 WHERE codstr = ?"), {kA});
    EXPECT_EQ(login->enter({indexOf(kA), QStringLiteral("ANA"), QStringLiteral("senha1"), dm->session.servidor}),
              std::nullopt);
}

TEST_F(LoginTest, VersionCheckStopsInBothDirections)
{
    struct Case {
        int serverVersion;
        bool answer;
        const char* shown;
    };
    // A newer and an older server version both stop preparation. The version is shown with dots
    // between its digits.
    const Case cases[] = {{4039, true, "4.0.3.9"}, {4037, false, "4.0.3.7"}};
    for (const Case& c : cases) {
        SetUp();
        adminExec(QStringLiteral("UPDATE Versao SET versao = ?"), {c.serverVersion});
        // SetUp does not touch the dialogs, so this case's answer and records are reset here.
        dialogs.answers = {c.answer};
        dialogs.questions.clear();
        dialogs.opened.clear();
        LoginPreparation prep = login->prepare();
        EXPECT_FALSE(prep.proceed);
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0],
                  QStringLiteral("Existe uma nova versão disponível! Deseja abrir a página da LAVRANA para baixar "
                                 "a nova versão ")
                      + QLatin1String(c.shown));
        if (c.answer) {
            ASSERT_EQ(dialogs.opened.size(), 1);
            // A yes answer opens exactly one page. A no answer opens none.
            EXPECT_TRUE(dialogs.opened[0].endsWith(QStringLiteral("/?page_id=39")));
        } else {
            EXPECT_TRUE(dialogs.opened.isEmpty());
        }
        TearDown();
    }
}

TEST_F(LoginTest, UnionListAndRememberedPosition)
{
    // Blanks B's name, so its caption must come from the municipality.
    adminExec(QStringLiteral("UPDATE COMUM.dbasico SET Nome = '' WHERE Cod = ?"), {kB.toInt()});
    // A remembered position far beyond the list must select nothing rather than be clamped.
    UserSettings::setStr(100000);
    LoginPreparation prep = login->prepare();
    ASSERT_TRUE(prep.proceed);
    EXPECT_EQ(prep.caption, QStringLiteral("Acesso ao Sistema V.4.0.3.8"));
    EXPECT_EQ(prep.selected, -1) << "a position beyond the list selects nothing";
    const int b = indexOf(kB);
    ASSERT_GE(b, 0);
    EXPECT_EQ(prep.unions[b].caption, QStringLiteral("MUNICIPIO 7102")) << "empty name falls back to the municipality";
    // A valid remembered position is selected as is.
    UserSettings::setStr(b);
    EXPECT_EQ(login->prepare().selected, b);
    // Gives B a non-empty name again, so later tests do not see the blank.
    adminExec(QStringLiteral("UPDATE COMUM.dbasico SET Nome = 'STR DE MUNICIPIO 7102' WHERE Cod = ?"), {kB.toInt()});
}

TEST_F(LoginTest, StartRewritesConnectionValuesButKeepsStr)
{
    // Stale connection values and an STR value are written where the module reads user settings.
    QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QVO3"));
    reg.setValue(QStringLiteral("Servidor"), QStringLiteral("outro.servidor"));
    reg.setValue(QStringLiteral("Porta"), QStringLiteral("1"));
    reg.setValue(QStringLiteral("STR"), QStringLiteral("2"));
    // Flushed so the new module reads these values and not cached ones.
    reg.sync();
    TDM again(test::install(), dialogs);
    again.start();
    // Server, port and database are rewritten from the installation, while STR keeps the user's
    // value.
    EXPECT_EQ(UserSettings::servidor(), test::install().dbHost);
    EXPECT_EQ(UserSettings::porta(), QString::number(test::install().dbPort));
    EXPECT_EQ(UserSettings::database(), QStringLiteral("SOCIOS2"));
    EXPECT_EQ(UserSettings::str(), QStringLiteral("2"));
}

TEST_F(LoginTest, ServerFieldUnlocksOnlyWithTheAccessCode)
{
    EXPECT_TRUE(login->unlocksServerField(test::install().accessCode));
    EXPECT_FALSE(login->unlocksServerField(QString()));
    // The access code with one extra character is refused, so a prefix does not unlock the field.
    EXPECT_FALSE(login->unlocksServerField(test::install().accessCode + QLatin1Char('0')));
}
