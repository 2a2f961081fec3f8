// Installation and database security: the stored password form computed in
// the client against the server's own function, the installation settings
// (fresh secrets per install, refused when others may read them), the
// program account's rights and the private server's accounts and folders.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "admin/users.h"
#include "db/secrets.h"
#include "db/settings.h"
#include "support/testdb.h"

using namespace qv;

namespace {

// --- the stored password form ---------------------------------------------------

TEST(Secrets, StoredPasswordEqualsTheServersAesEncrypt)
{
    // The passwords cover the empty text, 15 and 16 characters on either side of the 16-byte AES
    // block, multi-byte UTF-8 letters and emoji, quotes and backslashes, and leading and trailing
    // spaces, so the client must encode and pad exactly as the server does.
    const QString passwords[] = {
        QStringLiteral(""),
        QStringLiteral("1234"),
        QStringLiteral("lavrana"),
        QStringLiteral("exatamente16cars"),
        QStringLiteral("quinze caracter"),
        QStringLiteral("JOÃO da CONCEIÇÃO ação é ü"),
        QStringLiteral("uma senha bem comprida de mais de quarenta caracteres, com acentuação"),
        QStringLiteral("a\"b\\c' or 1=1 -- "),
        QStringLiteral("  espaços nas pontas  "),
        QStringLiteral("emoji 🌽🐄"),
    };
    // Fresh random keys of several lengths, plus one with accented letters, so storedPassword must
    // turn key text of any length into key bytes the same way the server does.
    const QString keys[] = {
        randomSecret(9),
        randomSecret(16),
        randomSecret(24),
        randomSecret(40),
        QStringLiteral("chave çãé ") + randomSecret(12),
    };
    // Every key meets every password: 5 keys × 10 passwords gives 50 comparisons.
    for (const QString& key : keys) {
        for (const QString& password : passwords) {
            // The password is named in any failure from this pass; the random key is reported only
            // by its length, on the expectation below.
            SCOPED_TRACE(password.toStdString());
            const QByteArray server =
                // As hexadecimal text of a declared size: a prepared statement
                // cannot know the binary result's length in advance. (An empty
                // text is bound as NULL: COALESCE gives the server '' back.)
                QByteArray::fromHex(test::adminScalar(QStringLiteral("SELECT CAST(HEX(AES_ENCRYPT(COALESCE(?, ''), ?)) "
                                                                     "AS CHAR(2000))"),
                                                      {password, key})
                                        .toString()
                                        .toLatin1());
            // An empty result would mean the server gave NULL or nothing back. ASSERT here returns
            // from the whole test, so the remaining pairs are not tried.
            ASSERT_FALSE(server.isEmpty());
            // Both sides are compared as hex text so that a mismatch prints readable bytes.
            EXPECT_EQ(storedPassword(password, key).toHex(), server.toHex()) << "key of " << key.size() << " chars";
        }
    }
}

// --- installation settings --------------------------------------------------------

// A scratch HOME for quorvo-admin and for the settings of this process.
class ScratchHome {
public:
    // The inherited XDG_CONFIG_HOME is saved first so that load and the destructor can put it
    // back. The body runs after dir_ exists, so its .config folder can be made inside it.
    ScratchHome() : saved_(qgetenv("XDG_CONFIG_HOME"))
    {
        config_ = dir_.path() + QStringLiteral("/.config");
        QDir().mkpath(config_);
    }
    ~ScratchHome() { qputenv("XDG_CONFIG_HOME", saved_); }
    // The settings file is expected here under the scratch home; tests read and change its
    // permission bits.
    QString file() const { return config_ + QStringLiteral("/Quorvo/installation.conf"); }
    // quorvo-admin settings --generate with the local values of a test run.
    QString generate(const QList<QPair<QString, QString>>& extra = {}, int exitCode = 0)
    {
        // Runs the admin program's settings --generate in a child process whose environment points
        // only at this scratch home.
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Every QUORVO_ variable from the runner's own environment is removed, so the generated
        // file depends only on what is set below.
        for (const QString& k : e.keys())
            if (k.startsWith(QLatin1String("QUORVO_")))
                e.remove(k);
        // Both HOME and XDG_CONFIG_HOME lead into the scratch folder, so the child writes there
        // whichever of the two it consults.
        e.insert(QStringLiteral("HOME"), dir_.path());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), config_);
        e.insert(QStringLiteral("QUORVO_DB_HOST"), QStringLiteral("127.0.0.1"));
        e.insert(QStringLiteral("QUORVO_DB_USER"), QStringLiteral("socios"));
        // extra is inserted last, so a caller can override the host and user given above.
        for (const auto& [k, v] : extra)
            e.insert(k, v);
        p.setProcessEnvironment(e);
        // With standard input at the null device, any prompt reads end of file at once instead of
        // waiting for input.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(QUORVO_ADMIN), {QStringLiteral("settings"), QStringLiteral("--generate")});
        // A run that does not end within 20 seconds is recorded as a failure, but its exit code
        // and output are still read.
        EXPECT_TRUE(p.waitForFinished(20000));
        // On an unexpected exit code, the child's error output is shown.
        EXPECT_EQ(p.exitCode(), exitCode) << p.readAllStandardError().toStdString();
        // The output is returned so tests can check which secrets a run printed.
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // InstallationSettings::load of this HOME's file.
    bool load(InstallationSettings& s, QString* why = nullptr)
    {
        // InstallationSettings::load finds its file through this process's XDG_CONFIG_HOME. That
        // variable points at the scratch folder only for this call and is restored straight after.
        qputenv("XDG_CONFIG_HOME", config_.toLocal8Bit());
        const bool ok = InstallationSettings::load(s, why);
        qputenv("XDG_CONFIG_HOME", saved_);
        return ok;
    }
    // If loading fails, that is recorded as a test failure with its reason, and a default settings
    // value is returned anyway.
    InstallationSettings load()
    {
        InstallationSettings s;
        QString why;
        EXPECT_TRUE(load(s, &why)) << why.toStdString();
        return s;
    }

private:
    // Deleted with its contents when the ScratchHome is destroyed, so each test starts from an
    // empty home.
    QTemporaryDir dir_;
    QString config_;
    QByteArray saved_;
};

TEST(Secrets, EachLocalInstallGetsItsOwnSecretsShownOnce)
{
    // Two independent homes act as two separate installations.
    ScratchHome one, two;
    const QString firstRun = one.generate();
    two.generate();
    const InstallationSettings a = one.load();
    const InstallationSettings b = two.load();
    // Each of the three secrets must have at least 8 characters and must differ between the two
    // installs.
    for (const auto& [x, y] : {std::pair{a.dbPassword, b.dbPassword}, std::pair{a.passwordKey, b.passwordKey},
                               std::pair{a.accessCode, b.accessCode}}) {
        EXPECT_GE(x.size(), 8);
        EXPECT_NE(x, y) << "two installs share a secret";
    }
    // Of the three secrets, only the access code may appear in the first run's output.
    EXPECT_TRUE(firstRun.contains(a.accessCode)) << "the new access code is shown";
    EXPECT_FALSE(firstRun.contains(a.dbPassword));
    EXPECT_FALSE(firstRun.contains(a.passwordKey));
    // The file is created with the group and others read bits both clear.
    EXPECT_EQ(QFileInfo(one.file()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // A later run keeps what the stored passwords depend on, and is quiet.
    const QString again = one.generate();
    // The second run in the same home reuses the existing file. The password key must not change,
    // because every password stored with storedPassword(password, key) depends on it.
    const InstallationSettings kept = one.load();
    EXPECT_EQ(kept.passwordKey, a.passwordKey);
    EXPECT_EQ(kept.dbPassword, a.dbPassword);
    EXPECT_EQ(kept.accessCode, a.accessCode);
    // Nothing new was made, so the access code is not printed again.
    EXPECT_FALSE(again.contains(a.accessCode));
}

// The nodes of a cluster through the installer's variable: written as a
// list whose first node is the host, refused when malformed (the file
// keeps what it had), and replaced by a single host named later.
TEST(Secrets, TheInstallerWritesAClusterListAndASingleHostReplacesIt)
{
    ScratchHome home;
    // Three nodes are given; the last one has no port.
    home.generate({{QStringLiteral("QUORVO_DB_HOSTS"), QStringLiteral("127.0.0.1:4001,localhost:4002,127.0.0.1")}});
    InstallationSettings s = home.load();
    // The first node becomes dbHost and dbPort. formatEndpoints writes the list back with 3306
    // filled in for the node that had no port.
    EXPECT_EQ(s.dbHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.dbPort, 4001);
    EXPECT_EQ(db::formatEndpoints(s.dbHosts), QStringLiteral("127.0.0.1:4001,localhost:4002,127.0.0.1:3306"));

    // The second node has a port but no host, so exit code 2 is expected. The file still holds the
    // three nodes of the first run, so the refused run wrote nothing.
    home.generate({{QStringLiteral("QUORVO_DB_HOSTS"), QStringLiteral("127.0.0.1:4001,:4002")}}, 2);
    EXPECT_EQ(home.load().dbHosts.size(), 3);

    // Only a port is given, and generate supplies host 127.0.0.1. The list is cleared, so
    // connParams has no other nodes, and the port becomes 3310.
    home.generate({{QStringLiteral("QUORVO_DB_PORT"), QStringLiteral("3310")}});
    s = home.load();
    EXPECT_TRUE(s.dbHosts.isEmpty());
    EXPECT_EQ(s.dbPort, 3310);
    EXPECT_TRUE(s.connParams().others.isEmpty());
}

TEST(Secrets, SettingsOthersMayReadAreRefused)
{
    ScratchHome home;
    home.generate();
    // Each case adds one permission bit to owner read and write; accepted says whether load must
    // still succeed.
    const struct {
        QFileDevice::Permissions extra;
        bool accepted;
    } cases[] = {
        {{}, true},
        {QFileDevice::ReadGroup, false},
        {QFileDevice::ReadOther, false},
        {QFileDevice::WriteOther, false},
    };
    for (const auto& c : cases) {
        // setPermissions replaces every bit, so the cases do not build on one another. Each starts
        // again from owner read and write.
        QFile::setPermissions(home.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | c.extra);
        InstallationSettings s;
        QString why;
        // The failing case is identified by its permission bits as a number.
        EXPECT_EQ(home.load(s, &why), c.accepted) << int(c.extra);
        if (!c.accepted) {
            // Each refusal, even one for WriteOther alone, must give the user the chmod command
            // that restores owner-only access.
            EXPECT_TRUE(why.contains(QStringLiteral("chmod 600"))) << why.toStdString();
        }
    }
}

// --- the program's account --------------------------------------------------------

TEST(Grants, ProgramAccountHasOnlyWhatItUses)
{
    // Connects with the program's own account, not the admin one, so SHOW GRANTS lists that
    // account's rights.
    QSqlDatabase app = test::appDb(QStringLiteral("grants"));
    QStringList grants;
    db::Query q = db::exec(app, QStringLiteral("SHOW GRANTS"));
    while (q.next()) {
        QString g = q.value(0).toString();
        // Removes any password hash printed in the grant and replaces the quoted user@host with
        // ME. This keeps the expected text independent of the account's name, host and password.
        g.replace(QRegularExpression(QStringLiteral(" IDENTIFIED BY PASSWORD '[^']*'")), QString());
        g.replace(QRegularExpression(QStringLiteral("`[^`]*`@`[^`]*`")), QStringLiteral("ME"));
        // Schema names come back in the server's case (lower here).
        grants << g.toLower();
    }
    // Sorted, so the comparison does not depend on the order in which the server returns the rows.
    grants.sort();
    // Exactly four rows are allowed: read-only on comum, data and routine rights on portal and
    // socios2, and the plain usage row. The account has no create, drop, alter or global rights.
    EXPECT_EQ(grants, (QStringList{
                          QStringLiteral("grant select on `comum`.* to me"),
                          QStringLiteral("grant select, insert, update, delete, execute on `portal`.* to me"),
                          QStringLiteral("grant select, insert, update, delete, execute on `socios2`.* to me"),
                          QStringLiteral("grant usage on *.* to me"),
                      }))
        << grants.join(QLatin1Char('\n')).toStdString();

    // Each statement needs a right the account lacks: schema changes, new tables, truncation,
    // dropping a routine, writing to the read-only schema, creating accounts, or reading the
    // server's account table. The UPDATE sets Nome to itself, so it would change no data even if
    // it were allowed.
    const char* refused[] = {
        "DROP TABLE Versao",
        "ALTER TABLE Usa ADD COLUMN x INT",
        "CREATE TABLE qv_intruso (id INT)",
        "TRUNCATE TABLE Log",
        "DROP FUNCTION incRecS",
        "UPDATE COMUM.dbasico SET Nome = Nome WHERE Cod = -1",
        "CREATE USER 'qv_intruso'@'%'",
        "SELECT * FROM mysql.user",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        // db::exec throws db::DbError when the server rejects a statement, so reaching ADD_FAILURE
        // means the statement ran.
        try {
            db::exec(app, QString::fromLatin1(sql));
            ADD_FAILURE() << "allowed";
        } catch (const db::DbError& e) {
            // Only the listed rights errors count. Any other error, such as a syntax error or a
            // missing table, would not show that the right is absent, so it fails here.
            EXPECT_TRUE(e.code() == 1142 || e.code() == 1044 || e.code() == 1227 || e.code() == 1370)
                << e.code() << " " << e.what();
        }
    }
    // Checked through the admin connection: the Versao table is still there after the attempted
    // DROP.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                               "WHERE TABLE_SCHEMA = 'SOCIOS2' AND TABLE_NAME = 'Versao'"))
                  .toInt(),
              1);
}

// --- the private server -----------------------------------------------------------

QString dbDir()
{
    // The private server's folder is db, beside the file that QUORVO_ADMIN_CONF names.
    return QFileInfo(QString::fromLocal8Bit(qgetenv("QUORVO_ADMIN_CONF"))).absolutePath() + QStringLiteral("/db");
}

TEST(PrivateServer, NoAccountWithoutPassword)
{
    // Lists every unlocked account that can log in without a password. These are anonymous
    // accounts (empty user), and accounts whose plugin is native, old or none, with an empty
    // authentication string and no alternative methods in auth_or. GROUP_CONCAT over no rows gives
    // NULL.
    const QVariant open = test::adminScalar(QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(user, '@', host)) FROM mysql.global_priv "
        "WHERE COALESCE(JSON_EXTRACT(priv, '$.account_locked'), 'false') <> 'true' "
        "AND (user = '' OR (JSON_VALUE(priv, '$.plugin') IN ('mysql_native_password', 'mysql_old_password', '') "
        "AND COALESCE(JSON_VALUE(priv, '$.authentication_string'), '') = '' "
        "AND JSON_EXTRACT(priv, '$.auth_or') IS NULL))"));
    // NULL means no such account exists; otherwise the user@host list is printed.
    EXPECT_TRUE(open.isNull()) << open.toString().toStdString();

    // Neither the server folder nor its data folder may carry any group or others bit, whether
    // read, write or search.
    for (const QString& folder : {dbDir(), dbDir() + QStringLiteral("/data")}) {
        EXPECT_EQ(QFileInfo(folder).permissions()
                      & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                         | QFileDevice::ExeOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  0)
            << folder.toStdString();
    }
}

// Runs the client as another user of the machine; its exit code.
int asNobody(const QStringList& clientArgs)
{
    // Runs the mariadb client as the nobody account through runuser. --no-defaults stops option
    // files from supplying a user, password or socket, and each attempt is limited to a
    // five-second connect.
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("mariadb"),
                        QStringLiteral("--no-defaults"), QStringLiteral("--connect-timeout=5")}
                + clientArgs + QStringList{QStringLiteral("-e"), QStringLiteral("SELECT 1")});
    // Returns -1 when the client has not finished within 20 seconds; callers treat any nonzero
    // code as a failure to connect.
    if (!p.waitForFinished(20000))
        return -1;
    return p.exitCode();
}

TEST(PrivateServer, AnotherUserOfTheMachineCannotConnect)
{
    // runuser needs root to switch users, so without root the test is skipped rather than failed.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // The socket path is read from the db/socket file. A file that cannot be read gives an empty
    // path, and the assertion below then stops the test.
    const QString sock = QString::fromLocal8Bit([] {
                             QFile f(dbDir() + QStringLiteral("/socket"));
                             f.open(QIODevice::ReadOnly);
                             return f.readAll();
                         }())
                             .trimmed();
    ASSERT_FALSE(sock.isEmpty());
    // The check itself works: this user can run the client.
    ASSERT_EQ(asNobody({QStringLiteral("--version")}), 0);
    const QString port = QString::number(test::install().dbPort);
    // Six attempts, none with a password: root and nobody over the socket, then root, the empty
    // user, nobody and the program's own account over TCP on loopback. Each one must exit nonzero.
    const QStringList attempts[] = {
        {QStringLiteral("--socket=") + sock, QStringLiteral("--user=root")},
        {QStringLiteral("--socket=") + sock, QStringLiteral("--user=nobody")},
        {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=") + port, QStringLiteral("--user=root")},
        {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=") + port, QStringLiteral("--user=")},
        {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=") + port, QStringLiteral("--user=nobody")},
        {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=") + port,
         QStringLiteral("--user=") + test::install().dbUser},
    };
    for (const QStringList& a : attempts) {
        SCOPED_TRACE(a.join(QLatin1Char(' ')).toStdString());
        EXPECT_NE(asNobody(a), 0);
    }
}

}  // namespace

namespace {

// --- user names the login would confuse --------------------------------------------

TEST(UserNames, NewNameTheLoginWouldConfuseIsRefused)
{
    // A second union is made so that a name taken only there does not count as taken in this one.
    const QString code = QStringLiteral("7051");
    const QString other = QStringLiteral("7052");
    test::makeUnion(code);
    test::makeUnion(other);
    test::addUser(code, QStringLiteral("MASTER"), QStringLiteral("x"), {.master = true});
    test::addUser(code, QStringLiteral("JOÃO"), QStringLiteral("x"));
    test::addUser(other, QStringLiteral("PEDRO"), QStringLiteral("x"));
    // The session belongs to the first union; checkNewUserName is judged against that union's
    // users.
    Session s;
    s.codStr = code;
    QSqlDatabase db = test::appDb(QStringLiteral("usernames"));
    // existing is the stored name whose message is expected. Case, a trailing space and accents
    // ("JOAO" against "JOÃO") all match a stored name. A leading space, a longer name, or a name
    // taken in the other union ("PEDRO") do not.
    const struct {
        const char* nome;
        const char* existing;  // nullptr: the name is free
    } cases[] = {
        {"MASTER", "MASTER"},   {"master", "MASTER"}, {"MASTER ", "MASTER"}, {"Mastér", "MASTER"},
        {"JOAO", "JOÃO"},       {"joão", "JOÃO"},     {"MASTER2", nullptr},  {" MASTER", nullptr},
        {"PEDRO", nullptr},     {"JOANA", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        const std::optional<QString> refusal = admin::checkNewUserName(db, s, QString::fromUtf8(c.nome));
        if (c.existing) {
            // The message names the user as stored, so "master" is refused with MASTER's message.
            EXPECT_EQ(refusal, admin::userNameTakenMessage(QString::fromUtf8(c.existing)));
        } else {
            EXPECT_EQ(refusal, std::nullopt);
        }
    }
    test::dropUnion(code);
    test::dropUnion(other);
}

}  // namespace
