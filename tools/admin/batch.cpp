// The federation's batch chores, each through the same operations as the
// screens: good-standing refresh, the audit chain's check, the member
// export, a file of dues payments, a backup and the schema migrations.

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <memory>
#include <optional>
#include <unistd.h>

#include "app/auditchain.h"
#include "app/datamodule.h"
#include "app/dialogs.h"
#include "cli.h"
#include "db/dates.h"
#include "db/money.h"
#include "dues/dues.h"
#include "dues/standing.h"
#include "members/generallist.h"
#include "printing/listreport.h"
#include "printing/spreadsheet.h"

namespace qv::admincli {

namespace {

// Nobody is there to answer: every question gets No, messages are kept.
class BatchDialogs : public Dialogs {
public:
    // Each text an operation reports is kept here, so that duesImport can clear the list before a
    // payment and use the collected text as the refusal reason when the operation's outcome
    // carries no message of its own.
    QStringList messages;
    void message(const QString& text) override { messages << text; }
    // Any confirmation an operation asks for is declined, so a step that needs a yes does not go
    // ahead in a batch run.
    bool ask(const QString&, const QString&) override { return false; }
    // Any prompt for text behaves as if it were cancelled.
    std::optional<QString> input(const QString&, const QString&, bool) override { return std::nullopt; }
    void openUrl(const QString&) override {}
};

// "what: done/total" on stderr: rewritten in place on a terminal, a line
// every few seconds into a log.
class Progress {
public:
    // Whether stderr is a terminal is decided once, here; that choice sets both the
    // rewrite-in-place style and the throttle interval in show.
    explicit Progress(QString what) : what_(std::move(what)), tty_(isatty(STDERR_FILENO)) { timer_.start(); }
    // The destructor ends the line as well, so an early return or a thrown DbError inside a scope
    // holding a Progress still leaves the terminal on a fresh line.
    ~Progress() { finish(); }
    void show(qint64 done, qint64 total)
    {
        // With no total there is nothing to show, and because shown_ stays false, finish prints no
        // stray newline either.
        if (total <= 0)
            return;
        const bool last = done >= total;
        // The first call always prints because shown_ is still false, and the last call (done
        // reaching total) always prints. Any other call prints only if 200 ms (terminal) or 3 s
        // (log) have passed. For example, 1000 rows over 10 s into a log give about four lines
        // plus the final one.
        if (!last && timer_.isValid() && shown_ && timer_.elapsed() < (tty_ ? 200 : 3000))
            return;
        timer_.restart();
        shown_ = true;
        // On a terminal the leading carriage return moves back to the start of the line, so each
        // update overwrites the previous one. Into a log each update is a line of its own.
        err() << (tty_ ? "\r" : "") << what_ << ": " << done << "/" << total << (tty_ ? "" : "\n");
        err().flush();
    }
    void finish()
    {
        // Only the in-place terminal line lacks its newline; log lines already end with one.
        if (tty_ && shown_)
            err() << "\n";
        err().flush();
        // Resetting shown_ makes a second finish (explicit call, then the destructor) print no
        // second newline.
        shown_ = false;
    }

private:
    QString what_;
    bool tty_;
    bool shown_ = false;
    QElapsedTimer timer_;
};

// Parses a verb's arguments (args[0] is the verb). False with `code` set
// when the run ends here: --help (0) or a bad argument (2).
bool parse(QCommandLineParser& p, const QStringList& args, const QString& name, int& code)
{
    // Each verb gets --help from here. parse() is used rather than process(), so a bad argument
    // comes back as text instead of ending the program.
    p.addHelpOption();
    if (!p.parse(args)) {
        err() << "quorvo-admin " << name << ": " << p.errorText() << "\n";
        code = kUsage;
        return false;
    }
    // Help goes to stdout and ends the run with kDone, which callers return unchanged.
    if (p.isSet(QStringLiteral("help"))) {
        out() << p.helpText();
        out().flush();
        code = kDone;
        return false;
    }
    return true;
}

// The positional list must equal the expected one exactly, in count and order: for {"refresh"},
// the arguments "refresh extra" are a usage error, and for backup and migrate {} means no
// positional argument at all.
bool expectPositional(QCommandLineParser& p, const QStringList& expected, const QString& name, int& code)
{
    if (p.positionalArguments() != expected) {
        err() << "quorvo-admin " << name << ": expected " << expected.join(QLatin1Char(' ')) << " (see --help)\n";
        code = kUsage;
        return false;
    }
    return true;
}

// A union code as the tables hold it: four digits, leading zeros kept.
std::optional<QString> unionCode(const QString& text)
{
    // Only one to four ASCII digits pass, so "", "12345", "-1" and " 21" are all rejected before
    // any query uses the code.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    // Zeros are padded on the left: "21" becomes "0021" and "2151" stays as it is. Since the input
    // has at most four digits, nothing is ever cut off.
    return text.rightJustified(4, QLatin1Char('0'));
}

// A single static option object is added to each verb's parser and then used for its isSet and
// value lookups, so every verb spells --union the same way.
const QCommandLineOption& unionOption()
{
    static const QCommandLineOption o(QStringLiteral("union"), QStringLiteral("The union's code (e.g. 2151)."),
                                      QStringLiteral("N"));
    return o;
}

// Both a missing --union and a malformed one set code to kUsage and return nullopt, so callers
// only need to test the optional.
std::optional<QString> requiredUnion(QCommandLineParser& p, const QString& name, int& code)
{
    if (!p.isSet(unionOption())) {
        err() << "quorvo-admin " << name << ": --union is required\n";
        code = kUsage;
        return std::nullopt;
    }
    auto c = unionCode(p.value(unionOption()));
    if (!c) {
        err() << "quorvo-admin " << name << ": --union takes a code of up to four digits\n";
        code = kUsage;
    }
    return c;
}

// The program's data module on the administration account, for the
// operations that take one.
std::unique_ptr<TDM> openAdmin(const QString& name, Dialogs& dialogs, int& code)
{
    // The administration account's settings fill both install and params; when adminSetup refuses,
    // the run ends with kUsage and no connection is tried.
    InstallationSettings install;
    db::ConnParams params;
    if (!adminSetup(name.toUtf8().constData(), install, params)) {
        code = kUsage;
        return nullptr;
    }
    // The server the administration account's file names, and only that one.
    install.dbHost = params.host;
    install.dbPort = params.port;
    install.dbHosts.clear();
    install.dbName = params.database;
    install.dbUser = params.user;
    install.dbPassword = params.password;
    install.dbTlsCaFile = params.tlsCaFile;
    install.dbCompression = params.compression;
    // The data module gets the batch dialogs, so its questions are declined and its messages
    // collected. Only db::DbError from open is turned into kFailed here.
    auto dm = std::make_unique<TDM>(install, dialogs, QStringLiteral("quorvo-admin"));
    try {
        dm->open();
    } catch (const db::DbError& e) {
        err() << "quorvo-admin " << name << ": database error: " << e.text() << "\n";
        code = kFailed;
        return nullptr;
    }
    return dm;
}

// The session of a union as the tool works in it: every area open, its
// entries in the audit log under `usa` (0: no user of the union).
bool enterUnion(TDM& dm, const QString& codStr, int usa, const QString& name, int& code)
{
    // The session is reset to its default before being filled, so nothing from a union entered
    // earlier in the same data module carries over.
    dm.session = Session{};
    dm.session.codStr = codStr;
    dm.session.usa = usa;
    dm.session.master = true;
    // reloadConfig reads the settings of the union just put in the session; an empty result is
    // what identifies an unknown union code.
    dm.reloadConfig();
    if (dm.config.isEmpty()) {
        err() << "quorvo-admin " << name << ": union " << codStr << " has no settings row (no such union)\n";
        code = kUsage;
        return false;
    }
    return true;
}

// This prints the database error the same way in every verb and returns kFailed, so a catch block
// can end with a single return.
int dbFailure(const QString& name, const db::DbError& e)
{
    err() << "quorvo-admin " << name << ": database error: " << e.text() << "\n";
    return kFailed;
}

// An option file for the server's own client programs: the password never
// appears on a command line. Owner-only, removed when the run ends.
std::unique_ptr<QTemporaryFile> clientOptions(const db::ConnParams& p)
{
    // QTemporaryFile replaces the XXXXXX with unique characters and deletes the file when the
    // object is destroyed. Callers therefore hold the pointer until the client program has
    // finished.
    auto f = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quorvo-admin-XXXXXX.cnf"));
    if (!f->open())
        return nullptr;
    // The mode is narrowed before any content is written, so the password is never in a file
    // readable by others.
    f->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto quoted = [](QString v) {
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + v + QLatin1Char('"');
    };
    // The last call uses the two-argument arg form, which fills %3 and %4 in a single pass.
    QString text = QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\ndefault-character-set=utf8mb4\n")
                       .arg(quoted(p.host))
                       .arg(p.port)
                       .arg(quoted(p.user), quoted(p.password));
    // A CA file adds both the CA and server-certificate verification; without one, the client uses
    // its defaults.
    if (!p.tlsCaFile.isEmpty())
        text += QStringLiteral("ssl-ca=%1\nssl-verify-server-cert\n").arg(quoted(p.tlsCaFile));
    // Flushing puts the whole text on disk while the file stays open, so the client program that
    // reads it by name sees all of it.
    f->write(text.toUtf8());
    f->flush();
    return f;
}

// The first name found on PATH wins, so the order of the list sets the preference; an empty string
// means none was found.
QString findTool(const QStringList& names)
{
    for (const QString& n : names) {
        const QString path = QStandardPaths::findExecutable(n);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// --- standing refresh ------------------------------------------------------------

int standing(const QStringList& args)
{
    const QString name = QStringLiteral("standing refresh");
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "standing refresh (--union N | --all)\n"
        "Recomputes the good-standing flag of every active member of one union, or of\n"
        "every union, as the program does when its main window opens. One line per union."));
    p.addPositionalArgument(QStringLiteral("refresh"), QStringLiteral("The action."));
    p.addOption(unionOption());
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Every union with a settings row."));
    p.addOption(all);
    int code = kDone;
    if (!parse(p, args, name, code) || !expectPositional(p, {QStringLiteral("refresh")}, name, code))
        return code;
    // Exactly one of the two must be given: both set or neither set compare equal and are refused.
    if (p.isSet(all) == p.isSet(unionOption())) {
        err() << "quorvo-admin " << name << ": give either --union N or --all\n";
        return kUsage;
    }
    BatchDialogs dialogs;
    auto dm = openAdmin(name, dialogs, code);
    if (!dm)
        return code;
    QSqlDatabase db = dm->db();
    try {
        QStringList codes;
        if (p.isSet(all)) {
            // With --all the union list comes straight from Config, leaving out code 9999, and
            // enterUnion is not called; each union's code is handed directly to the refresh.
            db::Query q = db::exec(db, QStringLiteral("SELECT codstr FROM Config WHERE codstr <> '9999' ORDER BY codstr"));
            while (q.next())
                codes << q.value(0).toString();
        } else {
            // For a single union the code is validated and the union entered only after the
            // connection is open, so an unknown code still costs a connection before kUsage.
            const auto c = requiredUnion(p, name, code);
            if (!c)
                return code;
            if (!enterUnion(*dm, *c, 0, name, code))
                return code;
            codes << *c;
        }
        int done = 0;
        for (const QString& c : codes) {
            QElapsedTimer t;
            t.start();
            // Each union's month count comes from its own settings row, so unions with different
            // settings are each refreshed by their own rule.
            const int meses =
                db::scalar(db, QStringLiteral("SELECT meses FROM Config WHERE codstr = ?"), {c}).toInt();
            // Each union runs in its own transaction. A DbError rolls that union back and leaves
            // the loop, so unions refreshed earlier stay committed and later ones are not touched.
            db::inTransaction(db, [&] { dues::refreshActiveMembers(db, c, meses); });
            // SUM over the comparison counts the active rows whose inadimplente is 0; COALESCE
            // turns the NULL that SUM gives on no rows into 0.
            db::Query n = db::exec(db,
                                   QStringLiteral("SELECT COUNT(*), COALESCE(SUM(inadimplente = 0), 0) FROM DADOS "
                                                  "WHERE cod = ? AND status = 'A'"),
                                   {c});
            n.next();
            ++done;
            // One line per union, for example "[2/5] 0021: 340 active members, 12 in arrears (1.3
            // s)", where 1345 ms prints as 1.3.
            out() << "[" << done << "/" << codes.size() << "] " << c << ": " << n.value(0).toLongLong()
                  << " active members, " << n.value(1).toLongLong() << " in arrears ("
                  << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s)\n";
            out().flush();
        }
    } catch (const db::DbError& e) {
        return dbFailure(name, e);
    }
    return kDone;
}

// --- audit verify -------------------------------------------------------------------

int audit(const QStringList& args)
{
    const QString name = QStringLiteral("audit verify");
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "audit verify --union N\n"
        "Walks the union's audit log chain and names the first entry that does not\n"
        "match (changed, deleted or inserted). Prints the chain head's hash: noted down\n"
        "elsewhere, it shows later whether the whole chain was rewritten.\n"
        "Exit status 0 when the chain is whole, 3 when it is not."));
    p.addPositionalArgument(QStringLiteral("verify"), QStringLiteral("The action."));
    p.addOption(unionOption());
    int code = kDone;
    if (!parse(p, args, name, code) || !expectPositional(p, {QStringLiteral("verify")}, name, code))
        return code;
    const auto c = requiredUnion(p, name, code);
    if (!c)
        return code;
    BatchDialogs dialogs;
    auto dm = openAdmin(name, dialogs, code);
    if (!dm || !enterUnion(*dm, *c, 0, name, code))
        return code;
    try {
        // The Progress lives inside the try block, so if verify throws, its destructor ends the
        // progress line before the error is printed.
        Progress progress(QStringLiteral("audit verify %1").arg(*c));
        // verify calls the lambda with its own done and total counts; Progress decides which of
        // those calls actually reach the screen.
        const auditchain::Check check =
            auditchain::verify(dm->db(), *c, [&](qint64 done, qint64 total) { progress.show(done, total); });
        progress.finish();
        out() << *c << ": " << check.message << "\n";
        // The head hash is printed as hex, or "(none)" when the check reports an empty head.
        out() << "chain head hash: " << (check.head.isEmpty() ? QStringLiteral("(none)")
                                                               : QString::fromLatin1(check.head.toHex()))
              << "\n";
        out().flush();
        // A chain that is not whole gives kFindings, the status 3 named in the help, rather than
        // kFailed, which is kept for errors.
        return check.ok() ? kDone : kFindings;
    } catch (const db::DbError& e) {
        return dbFailure(name, e);
    }
}

// --- export members -----------------------------------------------------------------

int exportMembers(const QStringList& args)
{
    const QString name = QStringLiteral("export members");
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "export members --union N --xlsx FILE\n"
        "Writes the union's general list of active members, every column of the\n"
        "screen's list (name, registration, CPF, address, locality, phone, birth,\n"
        "membership, sex, activity, last month paid, email), ordered by name."));
    p.addPositionalArgument(QStringLiteral("members"), QStringLiteral("What to export."));
    p.addOption(unionOption());
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), QStringLiteral("The spreadsheet file to write."),
                                  QStringLiteral("FILE"));
    p.addOption(xlsx);
    int code = kDone;
    if (!parse(p, args, name, code) || !expectPositional(p, {QStringLiteral("members")}, name, code))
        return code;
    const auto c = requiredUnion(p, name, code);
    if (!c)
        return code;
    if (p.value(xlsx).isEmpty()) {
        err() << "quorvo-admin " << name << ": --xlsx FILE is required\n";
        return kUsage;
    }
    BatchDialogs dialogs;
    auto dm = openAdmin(name, dialogs, code);
    if (!dm || !enterUnion(*dm, *c, 0, name, code))
        return code;
    members::ListOptions o;
    // Every field from 0 to kListColumns - 1 is ticked, so the sheet carries every column the
    // screen's list can show.
    for (int f = 0; f < members::kListColumns; ++f)
        o.tick(members::ListField(f));
    QList<members::ListRow> rows;
    try {
        // The month count comes from the settings that enterUnion loaded, so the list is computed
        // under the same rule the refresh uses.
        rows = members::loadGeneralList(dm->db(), dm->session, dm->config.value(QStringLiteral("meses")).toInt(), o);
    } catch (const db::DbError& e) {
        return dbFailure(name, e);
    }
    // A failed write is reported without further detail and gives kFailed; rows were already
    // loaded, but nothing is left behind to clean up here.
    if (!printing::writeSpreadsheet(p.value(xlsx), printing::listSheet(o, rows))) {
        err() << "quorvo-admin " << name << ": could not write " << p.value(xlsx) << "\n";
        return kFailed;
    }
    // A member of several activities has a row for each, as on the screen.
    out() << "wrote " << rows.size() << " rows of the general list of " << *c << " to " << p.value(xlsx) << "\n";
    return kDone;
}

// --- dues import --------------------------------------------------------------------

// One CSV record: separated by `sep`, fields optionally between double
// quotes (a doubled quote inside one is a quote).
QStringList csvFields(const QString& line, QChar sep)
{
    // The parser runs one pass with a single in-quotes flag. Inside quotes, separators are kept as
    // text and a doubled quote becomes one quote; outside, a quote opens quoting even in the
    // middle of a field. For example, `a; "b;c" ;"d""e"` gives a, b;c and d"e.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    cur += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == sep) {
            // Trimming happens when the field closes, so spaces around a quoted part, and spaces
            // inside it at its ends, are removed as well.
            out << cur.trimmed();
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last field is always added, so an empty line gives one empty field and a trailing
    // separator gives a final empty field.
    out << cur.trimmed();
    return out;
}

// Only ASCII digits are kept: "123.456.789-09" becomes "12345678909". Applying this to both the
// file and the database lets CPFs written with different punctuation match.
QString digitsOnly(const QString& s)
{
    QString d;
    for (QChar ch : s)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            d += ch;
    return d;
}

const char* const kImportHelp =
    "dues import --union N [--user NAME] [--no-till] FILE.csv\n"
    "Registers one dues payment per row of FILE.csv through the same operation as\n"
    "the dues screen (its checks, receipt number, till and audit entry), without\n"
    "printing. Safe to run again: a row whose month the member has already paid is\n"
    "skipped, so a second run of the same file pays nothing.\n"
    "\n"
    "The first line names the columns, separated by ';' (or ','; a field may be\n"
    "quoted): matricula or cpf (the member, active, of this union), ano, mes (1-12),\n"
    "valor (as typed on the screen: 30,00), data (dd/mm/yyyy or yyyy-mm-dd) and,\n"
    "optionally, forma (dinheiro or transferencia) and conta (the bank account's\n"
    "id, for transferencia).\n"
    "\n"
    "--user names the union's user the audit entries are recorded under (default:\n"
    "none). --no-till leaves the till's balance alone for cash rows (money that\n"
    "never went through the till). Every refused row is reported with its line and\n"
    "reason; exit status 3 when any row was refused.";

int duesImport(const QStringList& args)
{
    const QString name = QStringLiteral("dues import");
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromUtf8(kImportHelp));
    p.addPositionalArgument(QStringLiteral("import"), QStringLiteral("The action."));
    p.addPositionalArgument(QStringLiteral("FILE.csv"), QStringLiteral("The payments."));
    p.addOption(unionOption());
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The union's user to record."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption noTill(QStringLiteral("no-till"), QStringLiteral("Cash rows do not move the till."));
    p.addOption(user);
    p.addOption(noTill);
    int code = kDone;
    if (!parse(p, args, name, code))
        return code;
    const QStringList pos = p.positionalArguments();
    // Exactly two positionals are needed, the first being "import"; expectPositional cannot be
    // used because the second one varies.
    if (pos.size() != 2 || pos[0] != QLatin1String("import")) {
        err() << "quorvo-admin " << name << ": expected import FILE.csv (see --help)\n";
        return kUsage;
    }
    const auto c = requiredUnion(p, name, code);
    if (!c)
        return code;

    QFile file(pos[1]);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err() << "quorvo-admin " << name << ": cannot read " << pos[1] << "\n";
        return kFailed;
    }
    // The whole file is read at once and split on LF; dropping a trailing CR makes CRLF files
    // parse like LF ones.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A leading byte-order mark is removed so that the first header name compares equal to, for
    // example, "matricula".
    if (!lines.isEmpty() && lines[0].startsWith(QChar(0xFEFF)))
        lines[0].remove(0, 1);
    // split always returns at least one element, so an empty file arrives here as a single empty
    // line and is refused as having no header.
    if (lines.isEmpty() || lines[0].trimmed().isEmpty()) {
        err() << "quorvo-admin " << name << ": " << pos[1] << " has no header line\n";
        return kUsage;
    }
    // The separator is chosen from the header alone: any ';' in it selects ';', otherwise ','.
    // Data lines are split with that same choice.
    const QChar sep = lines[0].contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QHash<QString, int> col;
    const QStringList header = csvFields(lines[0], sep);
    for (int i = 0; i < header.size(); ++i)
        col.insert(header[i].toLower(), i);
    // When both columns are present, matricula is used and cpf is ignored.
    const bool byCpf = !col.contains(QStringLiteral("matricula")) && col.contains(QStringLiteral("cpf"));
    for (const char* needed : {"ano", "mes", "valor", "data"}) {
        if (!col.contains(QLatin1String(needed)) || (!byCpf && !col.contains(QStringLiteral("matricula")))) {
            err() << "quorvo-admin " << name << ": the header needs matricula (or cpf), ano, mes, valor and data\n";
            return kUsage;
        }
    }

    BatchDialogs dialogs;
    auto dm = openAdmin(name, dialogs, code);
    if (!dm)
        return code;
    // The default of 0 records the audit entries under no user; --user is resolved to an id within
    // this union only.
    int usa = 0;
    try {
        if (p.isSet(user)) {
            const QVariant id = db::scalar(dm->db(), QStringLiteral("SELECT id FROM Usa WHERE codStr = ? AND nome = ?"),
                                           {*c, p.value(user)});
            if (!id.isValid()) {
                err() << "quorvo-admin " << name << ": union " << *c << " has no user " << p.value(user) << "\n";
                return kUsage;
            }
            usa = id.toInt();
        }
        if (!enterUnion(*dm, *c, usa, name, code))
            return code;
    } catch (const db::DbError& e) {
        return dbFailure(name, e);
    }

    // One accepted data line, with the payment already built, waiting for the member lookup and
    // the paid-month check.
    struct Row {
        // The 1-based line number in the file, blank lines included, so that refusals point at the
        // right line.
        int line = 0;
        QString member;  // matrícula, or the CPF's digits
        dues::PaymentInput in;
    };
    QVector<Row> rows;
    int refused = 0, paid = 0, skipped = 0;
    auto refuse = [&](int line, const QString& why) {
        out() << "line " << line << " refused: " << why << "\n";
        ++refused;
    };
    // The bounds start inverted, so the first accepted row sets both. They span accepted rows only
    // and bound the paid-months query.
    int minYear = 9999, maxYear = 0;
    QStringList fields;
    // A missing column yields index -1, and QStringList::value returns an empty string for -1 and
    // for any index past the end of the row, so absent optional columns and short rows read as "".
    auto field = [&](const char* n) { return fields.value(col.value(QLatin1String(n), -1)); };
    int total = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        ++total;
        fields = csvFields(lines[i], sep);
        Row r;
        r.line = i + 1;
        r.member = byCpf ? digitsOnly(field("cpf")) : field("matricula");
        bool okAno = false, okMes = false;
        r.in.ano = field("ano").toInt(&okAno);
        const int mes = field("mes").toInt(&okMes);
        const auto valor = Money::parse(field("valor"));
        // The Brazilian day-first format is tried first and the ISO form second; if neither
        // parses, the row is refused below.
        QDate data = QDate::fromString(field("data"), QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid())
            data = QDate::fromString(field("data"), QStringLiteral("yyyy-MM-dd"));
        const QString forma = field("forma").toLower();
        // The checks run in a fixed order and the first failure is the only reason reported for a
        // line.
        if (r.member.isEmpty()) {
            refuse(r.line, byCpf ? QStringLiteral("CPF vazio.") : QStringLiteral("Matrícula vazia."));
            continue;
        }
        if (!okAno || r.in.ano < 1900 || r.in.ano > 2100) {
            refuse(r.line, QStringLiteral("Ano inválido: \"%1\".").arg(field("ano")));
            continue;
        }
        if (!okMes || mes < 1 || mes > 12) {
            refuse(r.line, QStringLiteral("Mês inválido: \"%1\".").arg(field("mes")));
            continue;
        }
        if (!valor) {
            refuse(r.line, QStringLiteral("Valor inválido: \"%1\".").arg(field("valor")));
            continue;
        }
        if (!data.isValid()) {
            refuse(r.line, QStringLiteral("Data inválida: \"%1\".").arg(field("data")));
            continue;
        }
        // Accepted values are empty, "dinheiro", or anything beginning with "transfer", so
        // "transferencia" and "transferência" both pass.
        if (!forma.isEmpty() && forma != QLatin1String("dinheiro") && !forma.startsWith(QLatin1String("transfer"))) {
            refuse(r.line, QStringLiteral("Forma de pagamento inválida: \"%1\".").arg(field("forma")));
            continue;
        }
        // Each row pays exactly one month, and the month's value and the payment's total are the
        // same amount.
        r.in.months = {mes};
        r.in.monthly = *valor;
        r.in.total = *valor;
        r.in.date = data;
        // Type 1 means transfer; an empty or "dinheiro" forma gives 0.
        r.in.tipoPag = forma.startsWith(QLatin1String("transfer")) ? 1 : 0;
        // An absent or non-numeric conta gives 0.
        r.in.conta = field("conta").toInt();
        // Zero copies is what keeps the registration from printing a receipt.
        r.in.copies = 0;
        // With --no-till the payment is registered but the till's balance is not updated.
        r.in.atualizaSaldoCaixa = !p.isSet(noTill);
        minYear = std::min(minYear, r.in.ano);
        maxYear = std::max(maxYear, r.in.ano);
        rows.push_back(r);
    }

    // The union's active members and the months they have paid in the
    // file's years, read once for the whole file.
    QHash<QString, int> members;  // matrícula or CPF digits -> id; 0 when two members share it
    QSet<QString> paidMonths;     // "id/ano/mes"
    // Key form id/year/month, for example member 15, March 2024 is "15/2024/3"; file rows and
    // database rows are turned into this same form.
    auto monthKey = [](int id, int ano, int mes) { return QStringLiteral("%1/%2/%3").arg(id).arg(ano).arg(mes); };
    try {
        db::Query m = db::exec(dm->db(), QStringLiteral("SELECT id, matricula, cpf FROM DADOS WHERE cod = ? AND status = 'A'"),
                               {*c});
        while (m.next()) {
            // The database key is built the same way as the file's key, CPF digits or trimmed
            // matrícula. Members whose key is empty are skipped, so a blank key can never match.
            const QString key = byCpf ? digitsOnly(m.value(2).toString()) : m.value(1).toString().trimmed();
            if (key.isEmpty())
                continue;
            // The first occurrence stores the id and any further one stores 0, which then stays 0.
            // Later, -1 (the lookup default) means no such member and 0 means an ambiguous key.
            members.insert(key, members.contains(key) ? 0 : m.value(0).toInt());
        }
        // The query runs only when some row was accepted, because only then do minYear and maxYear
        // hold real bounds.
        if (!rows.isEmpty()) {
            db::Query f = db::exec(dm->db(),
                                   QStringLiteral("SELECT F.idSocio, F.ano, F.mes FROM FINANCEIRO F JOIN DADOS D ON "
                                                  "D.id = F.idSocio WHERE D.cod = ? AND F.deletado = 0 AND F.ano "
                                                  "BETWEEN ? AND ?"),
                                   {*c, minYear, maxYear});
            // Only payments with deletado = 0 count as paid, so a month whose payment was deleted
            // can be paid again from the file.
            while (f.next())
                paidMonths.insert(monthKey(f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt()));
        }
    } catch (const db::DbError& e) {
        return dbFailure(name, e);
    }

    Progress progress(QStringLiteral("dues import %1").arg(*c));
    int done = 0;
    for (Row& r : rows) {
        // The count shown is the number of rows finished before this one. The show after the loop
        // passes done equal to total, which always prints, so the final count appears.
        progress.show(done++, rows.size());
        const int id = members.value(r.member, -1);
        if (id < 0) {
            refuse(r.line, (byCpf ? QStringLiteral("Nenhum sócio ativo com o CPF %1.")
                                  : QStringLiteral("Nenhum sócio ativo com a matrícula %1."))
                               .arg(r.member));
            continue;
        }
        if (id == 0) {
            refuse(r.line, (byCpf ? QStringLiteral("Mais de um sócio ativo com o CPF %1.")
                                  : QStringLiteral("Mais de um sócio ativo com a matrícula %1."))
                               .arg(r.member));
            continue;
        }
        const int mes = r.in.months.first();
        // A month already paid counts as skipped rather than refused, which is why a second run of
        // the same file ends with status 0.
        if (paidMonths.contains(monthKey(id, r.in.ano, mes))) {
            ++skipped;
            continue;
        }
        r.in.idSocio = id;
        // Clearing the messages per row makes the fallback refusal text belong to this row alone.
        dialogs.messages.clear();
        const dues::Outcome o = dues::registerPayment(*dm, r.in);
        // A lost connection ends the whole run. Rows paid so far stay paid and are skipped on the
        // next run, which is how the message's advice to run again works.
        if (dm->connectionGivenUp()) {
            progress.finish();
            err() << "quorvo-admin " << name << ": the link to the database was lost at line " << r.line
                  << "; run the file again to go on\n";
            return kFailed;
        }
        if (o.ok) {
            ++paid;
            // Recording the month here means a later line of the same file for the same member and
            // month is skipped, not paid twice.
            paidMonths.insert(monthKey(id, r.in.ano, mes));
        } else {
            // The outcome's own message is preferred; otherwise the texts the operation reported
            // through the dialogs are joined with spaces.
            refuse(r.line, o.message.isEmpty() ? dialogs.messages.join(QLatin1Char(' ')) : o.message);
        }
    }
    progress.show(done, rows.size());
    progress.finish();
    // When the loop completes, each counted line ends up in exactly one of paid, skipped or
    // refused, so those three add up to total.
    out() << "dues import " << *c << ": " << total << " rows, " << paid << " paid, " << skipped
          << " already paid (skipped), " << refused << " refused\n";
    return refused > 0 ? kFindings : kDone;
}

// --- backup -------------------------------------------------------------------------

int backup(const QStringList& args)
{
    const QString name = QStringLiteral("backup");
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "backup --out FILE\n"
        "Writes a consistent dump of the program's schemas (the union data, COMUM and\n"
        "Portal: tables, rows and stored functions) through the server's own tool,\n"
        "mariadb-dump, in one transaction: workstations keep working meanwhile. The\n"
        "file is owner-only and appears only once the dump is complete. Restore with\n"
        "the mariadb client (mariadb < FILE) as an administrator."));
    const QCommandLineOption outFile(QStringLiteral("out"), QStringLiteral("The dump file to write."),
                                     QStringLiteral("FILE"));
    p.addOption(outFile);
    int code = kDone;
    if (!parse(p, args, name, code) || !expectPositional(p, {}, name, code))
        return code;
    const QString target = p.value(outFile);
    if (target.isEmpty()) {
        err() << "quorvo-admin backup: --out FILE is required\n";
        return kUsage;
    }
    InstallationSettings install;
    db::ConnParams params;
    if (!adminSetup("backup", install, params))
        return kUsage;
    // Schema names go on the tool's command line: plain ones only.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    // Only install.dbName is checked, since COMUM and Portal are fixed names written below.
    if (!plain.match(install.dbName).hasMatch()) {
        err() << "quorvo-admin backup: the database name must be letters, digits or _\n";
        return kUsage;
    }
    // mariadb-dump is preferred and mysqldump is the fallback.
    const QString tool = findTool({QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")});
    if (tool.isEmpty()) {
        err() << "quorvo-admin backup: mariadb-dump was not found (Debian package mariadb-client)\n";
        return kFailed;
    }
    // The options file lives until this function returns, so it outlasts the dump process; it is
    // removed on every return path.
    const auto options = clientOptions(params);
    if (!options) {
        err() << "quorvo-admin backup: cannot write a temporary file in " << QDir::tempPath() << "\n";
        return kFailed;
    }
    // Written beside the target and renamed at the end, owner-only from the
    // start: a dump holds every member's data and the users' password forms.
    const QString part = target + QStringLiteral(".part");
    {
        // The part file is created or emptied and narrowed to owner-only in its own scope, so it
        // is closed before the tool opens it through --result-file.
        QFile f(part);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            err() << "quorvo-admin backup: cannot write " << part << "\n";
            return kFailed;
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QProcess dump;
    dump.setProgram(tool);
    // --defaults-file comes first, as the client programs require of that option.
    // --single-transaction gives the consistent snapshot, --verbose produces the per-table lines
    // read below, and --databases puts each schema's creation into the dump so a restore recreates
    // them.
    dump.setArguments({QStringLiteral("--defaults-file=") + options->fileName(), QStringLiteral("--single-transaction"),
                       QStringLiteral("--routines"), QStringLiteral("--triggers"), QStringLiteral("--hex-blob"),
                       QStringLiteral("--verbose"), QStringLiteral("--result-file=") + part,
                       QStringLiteral("--databases"), install.dbName, QStringLiteral("COMUM"), QStringLiteral("Portal")});
    QElapsedTimer t;
    t.start();
    dump.start();
    // If the tool never starts, the empty part file is removed so no partial file is left beside
    // the target.
    if (!dump.waitForStarted()) {
        err() << "quorvo-admin backup: " << tool << " did not start\n";
        QFile::remove(part);
        return kFailed;
    }
    // The tool's own account of its work, one table at a time, is the
    // progress line; the rest of what it says is kept for a failure.
    QStringList said;
    QByteArray pending;
    static const QRegularExpression table(QStringLiteral("Retrieving table structure for table (\\S+)"));
    // Stderr bytes are gathered in pending and only complete lines are handled, so a line split
    // across two reads is kept until its newline arrives. A matched table line is printed with any
    // dots stripped from its name; other lines not starting with "--" are kept in said.
    auto drain = [&] {
        pending += dump.readAllStandardError();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            const auto m = table.match(line);
            if (m.hasMatch()) {
                out() << "backup: " << m.captured(1).remove(QLatin1Char('.')) << "\n";
                out().flush();
            } else if (!line.startsWith(QLatin1String("--"))) {
                said << line;
            }
        }
    };
    // Polling every 500 ms keeps the table lines appearing while the dump is still running.
    while (!dump.waitForFinished(500))
        drain();
    // One last drain after the exit picks up the lines written just before the tool ended.
    drain();
    // A crash or a nonzero exit code prints everything kept in said and removes the part file,
    // leaving any earlier backup at the target untouched.
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        err() << "quorvo-admin backup: " << QFileInfo(tool).fileName() << " failed: " << said.join(QLatin1Char('\n'))
              << "\n";
        QFile::remove(part);
        return kFailed;
    }
    // Replaces an earlier backup in one step: a failed rename leaves it.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        err() << "quorvo-admin backup: cannot rename " << part << " to " << target << "\n";
        return kFailed;
    }
    // The size is in units of 1048576 bytes, with one decimal: 52428800 bytes prints as "50.0 MB".
    out() << "wrote " << target << " (" << QString::number(QFileInfo(target).size() / 1048576.0, 'f', 1) << " MB, "
          << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s)\n";
    return kDone;
}

// --- migrate --------------------------------------------------------------------------

// The program's sql_mode: a stored function keeps the mode it was created
// under (the same as scripts/db.sh migrate).
const char* const kSqlMode = "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ERROR_FOR_DIVISION_BY_ZERO";

QString defaultMigrations()
{
    // An installed layout keeps the migrations under share/quorvo next to the binary's bin folder;
    // the canonical path is returned when that folder exists.
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvo/migrations");
    if (QFileInfo(installed).isDir())
        return QDir(installed).canonicalPath();
#ifdef QUORVO_SOURCE_MIGRATIONS
    // A build that defines QUORVO_SOURCE_MIGRATIONS falls back to that folder. Otherwise the
    // missing installed path is returned, and the isDir check in migrate reports it.
    return QStringLiteral(QUORVO_SOURCE_MIGRATIONS);
#else
    return installed;
#endif
}

int migrate(const QStringList& args)
{
    const QString name = QStringLiteral("migrate");
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "migrate [--dir DIR]\n"
        "Applies the schema migrations not yet applied to the server, in the order of\n"
        "their numbers, each through the mariadb client, and records each one in\n"
        "SOCIOS2.schema_migrations (the same record scripts/db.sh migrate keeps).\n"
        "DIR defaults to the migrations installed with the program."));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("The folder of NNNN_name.sql files."),
                                       QStringLiteral("DIR"));
    p.addOption(dirOption);
    int code = kDone;
    if (!parse(p, args, name, code) || !expectPositional(p, {}, name, code))
        return code;
    const QString dir = p.isSet(dirOption) ? p.value(dirOption) : defaultMigrations();
    // A file must start with exactly four digits and an underscore. A file that passes the glob
    // below but not this pattern, for example one with a space in its name, stops the run before
    // anything is applied.
    static const QRegularExpression fileName(QStringLiteral("^([0-9]{4})_[A-Za-z0-9_.-]+\\.sql$"));
    // Keys are integers, so the map's order is numeric: 0002 is applied before 0010.
    QMap<int, QString> files;
    const QStringList entries = QDir(dir).entryList({QStringLiteral("[0-9][0-9][0-9][0-9]_*.sql")}, QDir::Files, QDir::Name);
    if (!QFileInfo(dir).isDir()) {
        err() << "quorvo-admin migrate: no migrations folder " << dir << "\n";
        return kUsage;
    }
    for (const QString& f : entries) {
        const auto m = fileName.match(f);
        if (!m.hasMatch()) {
            err() << "quorvo-admin migrate: bad migration file name: " << f << "\n";
            return kFailed;
        }
        // "0010" and "10" both give 10, so two files such as 0010_a.sql and 0010_b.sql are refused
        // as duplicates before any connection is made.
        const int version = m.captured(1).toInt();
        if (files.contains(version)) {
            err() << "quorvo-admin migrate: more than one migration numbered " << m.captured(1) << "\n";
            return kFailed;
        }
        files.insert(version, f);
    }
    InstallationSettings install;
    db::ConnParams params;
    if (!adminSetup("migrate", install, params))
        return kUsage;
    const QString client = findTool({QStringLiteral("mariadb"), QStringLiteral("mysql")});
    if (client.isEmpty()) {
        err() << "quorvo-admin migrate: the mariadb client was not found (Debian package mariadb-client)\n";
        return kFailed;
    }
    const auto options = clientOptions(params);
    if (!options) {
        err() << "quorvo-admin migrate: cannot write a temporary file in " << QDir::tempPath() << "\n";
        return kFailed;
    }
    // The record lives in SOCIOS2, which a new server does not have yet.
    db::ConnParams bare = params;
    bare.database.clear();
    try {
        QSqlDatabase db = db::connect(QStringLiteral("quorvo-admin-migrate"), bare);
        // Both statements use IF NOT EXISTS, so they do nothing on later runs.
        db::exec(db, QStringLiteral("CREATE DATABASE IF NOT EXISTS SOCIOS2 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
        db::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SOCIOS2.schema_migrations (version INT NOT NULL PRIMARY "
                                    "KEY, name VARCHAR(200) NOT NULL, applied_at DATETIME NOT NULL) ENGINE=InnoDB "
                                    "DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"));
        QSet<int> applied;
        db::Query q = db::exec(db, QStringLiteral("SELECT version FROM SOCIOS2.schema_migrations"));
        while (q.next())
            applied.insert(q.value(0).toInt());
        int count = 0;
        // Migrations already recorded are skipped. The first failure ends the run: those applied
        // before it stay recorded and the ones after it are not tried.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (applied.contains(it.key()))
                continue;
            QProcess run;
            run.setProgram(client);
            // The session's sql_mode is set before the script runs, so any stored function the
            // script creates keeps kSqlMode.
            run.setArguments({QStringLiteral("--defaults-file=") + options->fileName(), QStringLiteral("--batch"),
                              QStringLiteral("--init-command=SET SESSION sql_mode='%1'").arg(QLatin1String(kSqlMode))});
            // The script is fed to the client on standard input; the process inherits no other
            // input.
            run.setStandardInputFile(QDir(dir).filePath(it.value()));
            run.start();
            // A timeout of -1 waits as long as the script takes. A crash or a nonzero exit code
            // counts as failure, and the client's stderr becomes the message.
            if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
                err() << "quorvo-admin migrate: " << it.value() << " failed; nothing recorded for it: "
                      << QString::fromUtf8(run.readAllStandardError()).trimmed() << "\n";
                return kFailed;
            }
            QString base = it.value();
            // chop(4) removes ".sql": "0003_add_index.sql" is recorded and printed as
            // "0003_add_index".
            base.chop(4);
            // The record is written only after the client has succeeded, so a failed script leaves
            // its version unrecorded and it is tried again on the next run.
            db::exec(db, QStringLiteral("INSERT INTO SOCIOS2.schema_migrations (version, name, applied_at) VALUES (?, ?, NOW())"),
                     {it.key(), base});
            out() << "applied " << base << "\n";
            out().flush();
            ++count;
        }
        if (count == 0)
            out() << "nothing to apply\n";
    } catch (const db::DbError& e) {
        return dbFailure(name, e);
    }
    return kDone;
}

}  // namespace

// Each public run function forwards its verb's arguments, the verb first, to the matching function
// in the anonymous namespace and returns its exit code unchanged.
int runStanding(const QStringList& args)
{
    return standing(args);
}

int runAudit(const QStringList& args)
{
    return audit(args);
}

int runExport(const QStringList& args)
{
    return exportMembers(args);
}

int runDues(const QStringList& args)
{
    return duesImport(args);
}

int runBackup(const QStringList& args)
{
    return backup(args);
}

int runMigrate(const QStringList& args)
{
    return migrate(args);
}

}  // namespace qv::admincli
