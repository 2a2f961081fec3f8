// quorvo-admin: installation chores that run without a window.
//   settings  writes the installation settings (variables, prompt or generated)
//   account   creates the program's database account with least privilege
//   demo      fills demo unions through an all-privileges account

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>
#include <climits>
#include <optional>
#include <termios.h>
#include <unistd.h>
#include <stdexcept>
#include <utility>

#include "cli.h"
#include "cards/link.h"
#include "cashbook/contabil.h"
#include "db/database.h"
#include "db/secrets.h"
#include "db/settings.h"
#include "demo_generator.h"

namespace qv::admincli {

// One stream on stdout, shared by every caller and created on first use. It buffers, so callers
// flush wherever a line must appear at once.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Same for stderr. Prompts and errors go here, which keeps stdout free for results even when it is
// redirected.
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// An unset variable and one set to the empty string both give `fallback`. An empty variable
// therefore never clears a value.
QString env(const char* name, const QString& fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

// Shared first step of the account and demo verbs. It loads the installation settings, then reads
// the administrator's INI file into `params`. On failure it prints one line and returns false,
// which callers turn into exit status 2.
bool adminSetup(const char* command, InstallationSettings& install, db::ConnParams& params)
{
    const QString confPath = env("QUORVO_ADMIN_CONF");
    if (confPath.isEmpty()) {
        err() << "quorvo-admin " << command << ": QUORVO_ADMIN_CONF names no file\n";
        return false;
    }
    QString why;
    if (!InstallationSettings::load(install, &why)) {
        err() << "quorvo-admin " << command << ": " << why << "\n";
        return false;
    }
    QSettings conf(confPath, QSettings::IniFormat);
    // Reset first, so no field from an earlier use of `params` survives into this connection.
    params = db::ConnParams{};
    params.host = conf.value(QStringLiteral("host")).toString();
    params.port = conf.value(QStringLiteral("port"), 3306).toInt();
    // Falls back to the program's own database when the INI names none; `port` falls back to 3306
    // the same way.
    params.database = conf.value(QStringLiteral("database"), install.dbName).toString();
    params.user = conf.value(QStringLiteral("user")).toString();
    params.password = conf.value(QStringLiteral("password")).toString();
    // The administrator reaches the same server the same way the program does.
    params.compression = install.dbCompression;
    // The INI may name its own certificate authority; otherwise the installation's is used.
    params.tlsCaFile = conf.value(QStringLiteral("tlsCaFile"), install.dbTlsCaFile).toString();
    // Host and user have no fallback, so no connection is tried without them. An empty password is
    // accepted here.
    if (params.host.isEmpty() || params.user.isEmpty()) {
        err() << "quorvo-admin " << command << ": " << confPath << " lacks host or user\n";
        return false;
    }
    return true;
}

}  // namespace qv::admincli

namespace {

using namespace qv::admincli;

// Prints the whole usage text and returns `code` unchanged, so a caller can simply write `return
// usage(2)`. Code 0 (help was asked for) goes to stdout; any other code goes to stderr. The same
// stream is flushed afterwards.
int usage(int code)
{
    (code ? err() : out()) << "usage: quorvo-admin settings [--generate]\n"
                              "       quorvo-admin account [--host HOST]...\n"
                              "       quorvo-admin demo [--unions N] [--codes C1,C2...] [--members M]\n"
                              "                         [--big-union-members B] [--years Y] [--log-rows L]\n"
                              "                         [--caixa-years C] [--seed S] [--only-if-empty] [--replace]\n"
                              "       quorvo-admin standing refresh (--union N | --all)\n"
                              "       quorvo-admin audit verify --union N\n"
                              "       quorvo-admin export members --union N --xlsx FILE\n"
                              "       quorvo-admin dues import --union N [--user NAME] [--no-till] FILE.csv\n"
                              "       quorvo-admin backup --out FILE\n"
                              "       quorvo-admin migrate [--dir DIR]\n"
                              "Each verb explains itself with --help (e.g. quorvo-admin dues import --help).\n"
                              "Exit status: 0 done, 1 failed (database, file or tool), 2 bad arguments or\n"
                              "  settings, 3 done with findings (a broken audit chain, rows refused).\n"
                              "settings writes the installation settings (owner-only). Each value comes from its\n"
                              "  variable -- QUORVO_DB_HOST, QUORVO_DB_PORT, QUORVO_DB_HOSTS (the nodes of a\n"
                              "  cluster in the order they are tried, host:port,host:port,...; the first is the\n"
                              "  host and port), QUORVO_DB_NAME, QUORVO_DB_USER,\n"
                              "  QUORVO_DB_COMPRESSION (auto, on, off), QUORVO_DB_TLS_CA (CA file),\n"
                              "  QUORVO_DB_PASSWORD, QUORVO_PASSWORD_KEY, QUORVO_ACCESS_CODE,\n"
                              "  QUORVO_FEDERATION_HOST, QUORVO_WEBSITE, QUORVO_ATTACHMENT_HOST,\n"
                              "  QUORVO_ATTACHMENT_TLS_CA (CA file of a private attachment server),\n"
                              "  QUORVO_CAMERA_STAND_IN (on: the webcam dialog offers a test camera),\n"
                              "  QUORVO_CARD_VERIFY_HOST (host of the card verification service, no scheme),\n"
                              "  QUORVO_CARD_FACTOR (2 to 90000000) and QUORVO_CARD_OFFSET (0 to 99) of the\n"
                              "  cards' check value, QUORVO_ACCOUNTANT_CODE_LETTERS (the lowercase and the\n"
                              "  uppercase letter of the accountant's code, e.g. kQ) --, else from\n"
                              "  the settings already written, else it is asked for on the terminal (secrets\n"
                              "  without echo). --generate gives the database password, the password key and\n"
                              "  the access code that are still missing fresh random values instead (a local\n"
                              "  installation) and shows a generated access code once.\n"
                              "account creates or updates the program's database account named in the\n"
                              "  installation settings, with their password and only the rights the program\n"
                              "  uses, through the all-privileges account of QUORVO_ADMIN_CONF. --host gives the\n"
                              "  account's host (repeatable; default 127.0.0.1 and localhost).\n"
                              "demo and the batch verbs connect with the account described by the INI file\n"
                              "  named in QUORVO_ADMIN_CONF (host, port, user, password, optionally tlsCaFile)\n"
                              "  and take the rest from the installation settings.\n";
    (code ? err() : out()).flush();
    return code;
}

// A line typed on the terminal; without echo for a secret.
QString ask(const QString& prompt, bool secret)
{
    // The prompt goes to stderr and is flushed, so it shows before `readLine` blocks, even when
    // stdout is redirected.
    err() << prompt << ": ";
    err().flush();
    termios saved{};
    // Echo is hidden only for a secret read from a terminal. `tcgetattr` fails on a pipe or file,
    // and then the line is read as it comes.
    const bool hide = secret && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        // Only ECHO is cleared; canonical mode stays on, so `readLine` still gets a whole edited
        // line.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards anything typed before the prompt appeared.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    // At end of input this yields an empty string, which callers count as a value not given.
    const QString line = in.readLine();
    if (hide) {
        // Restores the saved terminal state. The newline stands in for the Enter key, which was
        // not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err() << "\n";
        err().flush();
    }
    return line;
}

// Layers the settings: what is already stored, then environment variables, then `--generate`, then
// terminal prompts. It saves the result together with the card settings and the accountant's
// letters. Returns 0 when written, 2 for a bad or missing value, and 1 when a file could not be
// written.
int writeSettings(const QStringList& args)
{
    bool generate = false;
    // `args[0]` is the verb itself; `--generate` is the only argument allowed.
    for (const QString& a : args.mid(1)) {
        if (a == QLatin1String("--generate"))
            generate = true;
        else
            return usage(2);
    }
    // What an earlier run wrote stays unless a variable replaces it: a local
    // installation keeps its password key (the stored passwords depend on
    // it) and its access code across runs.
    qv::InstallationSettings s;
    qv::InstallationSettings::read(s);
    // Only a non-empty variable overrides a field, so a stored value stays when its variable is
    // absent.
    auto take = [](QString& field, const char* name) {
        const QString v = env(name);
        if (!v.isEmpty())
            field = v;
    };
    take(s.dbHost, "QUORVO_DB_HOST");
    take(s.dbName, "QUORVO_DB_NAME");
    take(s.dbUser, "QUORVO_DB_USER");
    take(s.dbPassword, "QUORVO_DB_PASSWORD");
    take(s.dbTlsCaFile, "QUORVO_DB_TLS_CA");
    const QString compression = env("QUORVO_DB_COMPRESSION");
    // Anything other than exactly "on" or "off", a typo included, means Auto.
    if (!compression.isEmpty())
        s.dbCompression = compression == QLatin1String("on")    ? qv::db::Compression::On
                          : compression == QLatin1String("off") ? qv::db::Compression::Off
                                                                : qv::db::Compression::Auto;
    take(s.passwordKey, "QUORVO_PASSWORD_KEY");
    take(s.accessCode, "QUORVO_ACCESS_CODE");
    take(s.federationHost, "QUORVO_FEDERATION_HOST");
    take(s.website, "QUORVO_WEBSITE");
    take(s.attachmentHost, "QUORVO_ATTACHMENT_HOST");
    take(s.attachmentCaFile, "QUORVO_ATTACHMENT_TLS_CA");
    qv::cards::CardSettings cards = qv::cards::CardSettings::read();
    take(cards.verificationHost, "QUORVO_CARD_VERIFY_HOST");
    // Factor and offset are parsed by one loop through pointers to their fields. `ok` starts true,
    // so an unset variable leaves the stored number and passes.
    for (const auto& [field, name] : {std::pair{&cards.factor, "QUORVO_CARD_FACTOR"},
                                      std::pair{&cards.offset, "QUORVO_CARD_OFFSET"}}) {
        const QString v = env(name);
        bool ok = true;
        if (!v.isEmpty())
            *field = v.toLongLong(&ok);
        if (!ok) {
            err() << "quorvo-admin settings: " << name << " is not a whole number\n";
            return 2;
        }
    }
    // The two fixed letters of the accountant's code: the federation's,
    // lowercase then uppercase ("kQ").
    std::optional<qv::contabil::CodeLetters> letters;
    const QString codeLetters = env("QUORVO_ACCOUNTANT_CODE_LETTERS");
    if (!codeLetters.isEmpty()) {
        // The first character is the lowercase letter and the rest is the uppercase one: "kQ"
        // gives "k" and "Q". Whether the pair is acceptable is left to `valid()`.
        letters = qv::contabil::CodeLetters{codeLetters.left(1), codeLetters.mid(1)};
        if (!letters->valid()) {
            err() << "quorvo-admin settings: QUORVO_ACCOUNTANT_CODE_LETTERS is not a lowercase and an uppercase letter\n";
            return 2;
        }
    }
    const QString standIn = env("QUORVO_CAMERA_STAND_IN");
    // A variable that is set but not "on" turns the test camera off.
    if (!standIn.isEmpty())
        s.cameraStandIn = standIn == QLatin1String("on");
    // The port check runs even when no variable gives a port, so a stored port outside 1 to 65535
    // also stops the run. For example "70000" parses but is refused, and "abc" fails to parse.
    bool portOk = true;
    const QString port = env("QUORVO_DB_PORT");
    if (!port.isEmpty())
        s.dbPort = port.toInt(&portOk);
    if (!portOk || s.dbPort <= 0 || s.dbPort > 65535) {
        err() << "quorvo-admin settings: QUORVO_DB_PORT is not a port number\n";
        return 2;
    }
    const QString hosts = env("QUORVO_DB_HOSTS");
    if (!hosts.isEmpty()) {
        QString why;
        // An empty result means the list could not be used; `why` then holds the reason.
        s.dbHosts = qv::db::parseEndpoints(hosts, s.dbPort, &why);
        if (s.dbHosts.isEmpty()) {
            err() << "quorvo-admin settings: QUORVO_DB_HOSTS: " << why << "\n";
            return 2;
        }
        // The first node becomes the host and port, so QUORVO_DB_HOSTS wins over QUORVO_DB_HOST
        // and QUORVO_DB_PORT, and the single-server fields match the cluster's first entry.
        s.dbHost = s.dbHosts.first().host;
        s.dbPort = s.dbHosts.first().port;
    } else if (!env("QUORVO_DB_HOST").isEmpty() || !port.isEmpty()) {
        // A single server named now replaces a cluster written before.
        s.dbHosts.clear();
    }

    QString generatedCode;
    // Only values that are still empty are generated. A rerun with `--generate` therefore keeps
    // the existing key, on which the stored passwords depend.
    if (generate) {
        if (s.dbPassword.isEmpty())
            s.dbPassword = qv::randomSecret(24);
        if (s.passwordKey.isEmpty())
            s.passwordKey = qv::randomSecret(24);
        if (s.accessCode.isEmpty())
            s.accessCode = generatedCode = qv::randomDigits(8);
        // The cards' check numbers of a local installation: its own, as
        // nothing else has to read its cards.
        if (cards.factor == 0)
            cards.factor = 2 + qv::randomDigits(7).toLongLong();
        // A negative offset counts as unset; one digit gives 0 to 9.
        if (cards.offset < 0)
            cards.offset = qv::randomDigits(1).toLongLong();
    }
    // One required field, with the variable named in the error, the prompt text and whether input
    // is hidden.
    struct Needed {
        QString* field;
        const char* variable;
        const char* prompt;
        bool secret;
    };
    const Needed needed[] = {
        {&s.dbHost, "QUORVO_DB_HOST", "Database server host", false},
        {&s.dbUser, "QUORVO_DB_USER", "Database account of the program", false},
        {&s.dbPassword, "QUORVO_DB_PASSWORD", "Password of that account", true},
        {&s.passwordKey, "QUORVO_PASSWORD_KEY", "Key of the stored user passwords", true},
        {&s.accessCode, "QUORVO_ACCESS_CODE", "Access code of the login's server field", true},
    };
    // Without a terminal nothing is asked. Every empty field is collected, so one run names all
    // the missing variables at once.
    const bool terminal = isatty(STDIN_FILENO);
    QStringList missing;
    for (const Needed& n : needed) {
        if (!n.field->isEmpty())
            continue;
        if (terminal)
            *n.field = ask(QString::fromLatin1(n.prompt), n.secret);
        // An empty answer at the prompt also counts as missing.
        if (n.field->isEmpty())
            missing << QString::fromLatin1(n.variable);
    }
    // A server off this machine is reached only encrypted: without the
    // authority of its certificate the program would refuse to start.
    bool remote = !s.dbHost.isEmpty() && !qv::db::isLocalHost(s.dbHost);
    // Any cluster node off this machine also makes the setup remote.
    for (const qv::db::Endpoint& e : s.dbHosts)
        remote = remote || !qv::db::isLocalHost(e.host);
    // Only a remote server needs a certificate authority; a local one is accepted without.
    if (remote && s.dbTlsCaFile.isEmpty()) {
        if (terminal)
            s.dbTlsCaFile = ask(QStringLiteral("Certificate authority file (PEM) of the database server"), false);
        if (s.dbTlsCaFile.isEmpty())
            missing << QStringLiteral("QUORVO_DB_TLS_CA");
    }
    // Exits with 2 before anything is written, so a partly filled setup never reaches the file.
    if (!missing.isEmpty()) {
        err() << "quorvo-admin settings: not set: " << missing.join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    // With no federation host given, the database host serves for it.
    if (s.federationHost.isEmpty())
        s.federationHost = s.dbHost;
    QString why;
    // The installation settings are saved first; the card settings and the letters go into the
    // same file, at `path()`, afterwards.
    if (!s.save(&why)) {
        err() << "quorvo-admin settings: " << why << "\n";
        return 1;
    }
    // The card settings are written on every run, changed or not.
    if (!cards.save(qv::InstallationSettings::path())) {
        err() << "quorvo-admin settings: the card settings could not be written\n";
        return 1;
    }
    // The letters are written only when the variable gave them; otherwise the stored pair is left
    // as it is.
    if (letters && !letters->save(qv::InstallationSettings::path())) {
        err() << "quorvo-admin settings: the accountant's code letters could not be written\n";
        return 1;
    }
    // Secrets are only ever reported as present or absent; a generated
    // access code is shown this once, since nobody else knows it.
    auto state = [](const QString& v) { return v.isEmpty() ? "empty" : "set"; };
    // The server part shows the endpoint list for a cluster, else host:port. Secrets appear only
    // as "set" or "empty".
    out() << "wrote " << qv::InstallationSettings::path() << ": database " << s.dbUser << "@"
          << (s.dbHosts.isEmpty() ? QStringLiteral("%1:%2").arg(s.dbHost).arg(s.dbPort)
                                  : qv::db::formatEndpoints(s.dbHosts))
          << "/" << s.dbName << ", federation host " << s.federationHost << "; database password "
          << state(s.dbPassword) << ", password key " << state(s.passwordKey) << ", access code "
          << state(s.accessCode) << "\n";
    // This is the only place a generated access code is ever shown.
    if (!generatedCode.isEmpty())
        out() << "Access code of the login window's server field (shown only now): " << generatedCode << "\n";
    return 0;
}

// Formats one union's result for the progress output. Each chained `arg` fills the lowest
// remaining placeholder, so `arg(code, name)` fills %1 and %2 and the rest follow in order up to
// %10. Seconds get one decimal, e.g. 12.34 prints as 12.3.
QString line(const qv::demo::UnionReport& r)
{
    return QStringLiteral("%1 %2: %3 members (%4 in arrears), %5 dues rows in %6 receipts (%7 deleted), "
                          "%8 log rows, %9 cash days, %10 s")
        .arg(r.code, r.name)
        .arg(r.members)
        .arg(r.inArrears)
        .arg(r.duesRows)
        .arg(r.receipts)
        .arg(r.deletedReceipts)
        .arg(r.logRows)
        .arg(r.cashDays)
        .arg(r.seconds, 0, 'f', 1);
}

// The program's account gets what its statements use and nothing more: rows
// of its own schemas and the stored functions, and reading the federation's
// list of unions. Tables are created, altered and dropped by the migrations,
// which run with the administration account.
QStringList accountStatements(const QString& user, const QString& host, const QString& passwordHash,
                              const QString& schema)
{
    // The user and host are pasted in as text; `runAccount` checks both against character patterns
    // first.
    const QString who = QStringLiteral("'%1'@'%2'").arg(user, host);
    // This form of the hash is understood by MariaDB and by MySQL 8 alike.
    const QString identified = QStringLiteral(" IDENTIFIED WITH mysql_native_password AS '%1'").arg(passwordHash);
    // The account is created if absent, then altered, so an existing account takes the current
    // password too. REVOKE removes whatever grants it held before, leaving only the three GRANTs
    // that follow.
    return {QStringLiteral("CREATE USER IF NOT EXISTS ") + who + identified,
            QStringLiteral("ALTER USER ") + who + identified,
            QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM ") + who,
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON `%1`.* TO ").arg(schema) + who,
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON `Portal`.* TO ") + who,
            QStringLiteral("GRANT SELECT ON `COMUM`.* TO ") + who};
}

// Creates or updates the program's account on each given host through the administrator's
// connection. Returns 2 for bad arguments or settings, 1 on a database error, and 0 when every
// statement ran.
int runAccount(const QStringList& args)
{
    QStringList hosts;
    // Each `--host` must be followed by a value; any other argument is a usage error.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--host") && i + 1 < args.size())
            hosts << args[++i];
        else
            return usage(2);
    }
    // With no `--host`, both local forms are covered, since the server tells them apart.
    if (hosts.isEmpty())
        hosts = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    qv::InstallationSettings install;
    qv::db::ConnParams params;
    if (!adminSetup("account", install, params))
        return 2;
    // Names go into the statements as text: only plain ones are accepted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    // Hosts may hold dots, colons, hyphens and the % wildcard, but no quote, so they cannot end
    // the quoted string.
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9_.%:-]{1,255}$"));
    // The database name is checked as well because it is pasted between backquotes in the GRANT.
    if (!plain.match(install.dbUser).hasMatch() || !plain.match(install.dbName).hasMatch()) {
        err() << "quorvo-admin account: the account and database names must be letters, digits or _\n";
        return 2;
    }
    for (const QString& h : hosts) {
        if (!hostPattern.match(h).hasMatch()) {
            err() << "quorvo-admin account: bad host " << h << "\n";
            return 2;
        }
    }
    if (install.dbPassword.isEmpty()) {
        err() << "quorvo-admin account: the installation settings hold no database password\n";
        return 2;
    }
    // The server gets the password's hash, never the password itself.
    const QByteArray once = QCryptographicHash::hash(install.dbPassword.toUtf8(), QCryptographicHash::Sha1);
    // '*' followed by the upper-case hex of SHA1(SHA1(password)), 41 characters in all: the stored
    // form that mysql_native_password takes after AS.
    const QString hash = QLatin1Char('*')
                         + QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper());
    try {
        // Statements run host by host, in order. The first failure throws and gives status 1, and
        // statements already run stay in effect.
        QSqlDatabase db = qv::db::connect(QStringLiteral("quorvo-admin"), params);
        for (const QString& h : hosts)
            for (const QString& sql : accountStatements(install.dbUser, h, hash, install.dbName))
                qv::db::exec(db, sql);
    } catch (const qv::db::DbError& e) {
        err() << "quorvo-admin account: database error: " << e.text() << "\n";
        return 1;
    }
    out() << "account " << install.dbUser << " ready (" << hosts.join(QStringLiteral(", ")) << "): SELECT, INSERT, "
          << "UPDATE, DELETE, EXECUTE on " << install.dbName << " and Portal, SELECT on COMUM\n";
    return 0;
}

// Parses the demo options into `Options`, connects with the administrator's account and runs the
// generator. It prints one line per union as it finishes, then a total. Returns 0 when done or
// skipped, 2 for bad arguments or impossible options, and 1 on a database error.
int runDemo(const QStringList& args)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Fills demo unions with invented members, dues and cash data."));
    const QCommandLineOption unions(QStringLiteral("unions"), QStringLiteral("Number of unions."), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption codes(QStringLiteral("codes"), QStringLiteral("Union codes to fill first, comma separated."), QStringLiteral("C"));
    const QCommandLineOption members(QStringLiteral("members"), QStringLiteral("Members over all unions."), QStringLiteral("M"), QStringLiteral("300"));
    const QCommandLineOption big(QStringLiteral("big-union-members"), QStringLiteral("Members of the first union."), QStringLiteral("B"), QStringLiteral("0"));
    const QCommandLineOption years(QStringLiteral("years"), QStringLiteral("Years of dues history."), QStringLiteral("Y"), QStringLiteral("2"));
    const QCommandLineOption logRows(QStringLiteral("log-rows"), QStringLiteral("Audit entries over all unions."), QStringLiteral("L"), QStringLiteral("50"));
    const QCommandLineOption caixa(QStringLiteral("caixa-years"), QStringLiteral("Years of daily cash balance (default 60 days)."), QStringLiteral("Y"), QStringLiteral("0"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption onlyIfEmpty(QStringLiteral("only-if-empty"), QStringLiteral("Do nothing when the demo union has users."));
    const QCommandLineOption replace(QStringLiteral("replace"), QStringLiteral("Rebuild unions that already hold data."));
    p.addOptions({unions, codes, members, big, years, logRows, caixa, seed, onlyIfEmpty, replace});
    p.addHelpOption();
    // `parse` treats the first argument as the program name, which here is the verb "demo".
    if (!p.parse(args)) {
        err() << "quorvo-admin demo: " << p.errorText() << "\n";
        return usage(2);
    }
    // Help prints the general usage text, with status 0, rather than the parser's own help.
    if (p.isSet(QStringLiteral("help")))
        return usage(0);
    if (!p.positionalArguments().isEmpty()) {
        err() << "quorvo-admin demo: unexpected " << p.positionalArguments().join(QLatin1Char(' ')) << "\n";
        return usage(2);
    }

    qv::demo::Options o;
    bool ok = true;
    // Refuses text, negative values and values above INT_MAX. An error clears `ok` but parsing
    // goes on, so every bad option is reported before the run stops.
    auto number = [&](const QCommandLineOption& opt) {
        bool good = false;
        const qint64 v = p.value(opt).toLongLong(&good);
        if (!good || v < 0 || v > INT_MAX) {
            err() << "quorvo-admin demo: --" << opt.names().first() << " needs a whole number\n";
            ok = false;
        }
        return int(v);
    };
    o.unions = number(unions);
    o.members = number(members);
    o.bigUnionMembers = number(big);
    o.years = number(years);
    o.logRows = number(logRows);
    bool caixaOk = false;
    // Fractions are allowed, e.g. 1.5 years; only negatives and non-numbers are refused.
    o.caixaYears = p.value(caixa).toDouble(&caixaOk);
    if (!caixaOk || o.caixaYears < 0) {
        err() << "quorvo-admin demo: --caixa-years needs a number\n";
        ok = false;
    }
    bool seedOk = false;
    o.seed = p.value(seed).toULongLong(&seedOk);
    if (!seedOk) {
        err() << "quorvo-admin demo: --seed needs a whole number\n";
        ok = false;
    }
    if (p.isSet(codes))
        o.codes = p.value(codes).split(QLatin1Char(','), Qt::SkipEmptyParts);
    o.onlyIfEmpty = p.isSet(onlyIfEmpty);
    o.replace = p.isSet(replace);
    // Stops before any connection is opened.
    if (!ok)
        return 2;

    qv::InstallationSettings install;
    qv::db::ConnParams params;
    if (!adminSetup("demo", install, params))
        return 2;
    // The demo users' passwords are encrypted with the installation's key, the same one the
    // program uses.
    o.passwordKey = install.passwordKey;

    try {
        QSqlDatabase db = qv::db::connect(QStringLiteral("quorvo-admin"), params);
        // Each line is flushed, so progress shows as each union finishes rather than at the end.
        const qv::demo::Report report = qv::demo::generate(db, o, [](const qv::demo::UnionReport& r) {
            out() << line(r) << "\n";
            out().flush();
        });
        if (report.skipped) {
            // Names the union that the emptiness check looked at: the first given code, else the
            // demo union. A skip is not a failure, so the status is 0.
            out() << "demo union " << (o.codes.isEmpty() ? qv::demo::kDemoUnion : o.codes.first())
                  << " already has users: nothing done\n";
            return 0;
        }
        // The sums are kept in qint64 so that many large unions cannot overflow them. Deleted
        // receipts and cash days are left out of the total.
        qint64 m = 0, arrears = 0, dues = 0, receipts = 0, log = 0;
        for (const auto& r : report.unions) {
            m += r.members;
            arrears += r.inArrears;
            dues += r.duesRows;
            receipts += r.receipts;
            log += r.logRows;
        }
        out() << "total: " << report.unions.size() << " union(s), " << m << " members (" << arrears
              << " in arrears), " << dues << " dues rows in " << receipts << " receipts, " << log << " log rows, "
              << QString::number(report.seconds, 'f', 1) << " s\n";
    } catch (const qv::db::DbError& e) {
        err() << "quorvo-admin demo: database error: " << e.text() << "\n";
        return 1;
    } catch (const std::invalid_argument& e) {
        err() << "quorvo-admin demo: " << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace

// Dispatches on the verb in `args[1]`. Each handler gets the arguments from the verb on, so its
// `args[0]` is the verb name.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvo-admin"));
    const QStringList args = app.arguments();
    // A call with no verb prints the usage text and exits with 2.
    if (args.size() < 2)
        return usage(2);
    const QString command = args.at(1);
    if (command == QLatin1String("settings"))
        return writeSettings(args.mid(1));
    if (command == QLatin1String("account"))
        return runAccount(args.mid(1));
    if (command == QLatin1String("demo"))
        return runDemo(args.mid(1));
    if (command == QLatin1String("standing"))
        return qv::admincli::runStanding(args.mid(1));
    if (command == QLatin1String("audit"))
        return qv::admincli::runAudit(args.mid(1));
    if (command == QLatin1String("export"))
        return qv::admincli::runExport(args.mid(1));
    if (command == QLatin1String("dues"))
        return qv::admincli::runDues(args.mid(1));
    if (command == QLatin1String("backup"))
        return qv::admincli::runBackup(args.mid(1));
    if (command == QLatin1String("migrate"))
        return qv::admincli::runMigrate(args.mid(1));
    // The help forms print the usage text to stdout with status 0; an unknown verb prints it to
    // stderr with status 2.
    if (command == QLatin1String("help") || command == QLatin1String("--help") || command == QLatin1String("-h"))
        return usage(0);
    return usage(2);
}
