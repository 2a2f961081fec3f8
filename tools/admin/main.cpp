// quorvo-admin: installation chores that run without a window.
//   settings  writes the installation settings from QUORVO_* variables
//   demo      fills demo unions through an all-privileges account

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>
#include <climits>
#include <stdexcept>

#include "db/database.h"
#include "db/settings.h"
#include "demo_generator.h"

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

int usage(int code)
{
    (code ? err() : out()) << "usage: quorvo-admin settings\n"
                              "       quorvo-admin demo [--unions N] [--codes C1,C2...] [--members M]\n"
                              "                         [--big-union-members B] [--years Y] [--log-rows L]\n"
                              "                         [--caixa-years C] [--seed S] [--only-if-empty] [--replace]\n"
                              "settings reads QUORVO_DB_HOST, QUORVO_DB_PORT, QUORVO_DB_NAME, QUORVO_DB_USER,\n"
                              "  QUORVO_DB_COMPRESSION (auto, on, off), QUORVO_DB_TLS_CA (CA file),\n"
                              "  QUORVO_DB_PASSWORD, QUORVO_PASSWORD_KEY, QUORVO_ACCESS_CODE,\n"
                              "  QUORVO_FEDERATION_HOST, QUORVO_WEBSITE, QUORVO_ATTACHMENT_HOST.\n"
                              "demo connects with the account described by the INI file named in\n"
                              "  QUORVO_ADMIN_CONF (host, port, user, password) and takes the password\n"
                              "  key from the installation settings.\n";
    (code ? err() : out()).flush();
    return code;
}

QString env(const char* name, const QString& fallback = QString())
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

int writeSettings()
{
    qv::InstallationSettings s;
    s.dbHost = env("QUORVO_DB_HOST");
    bool portOk = true;
    s.dbPort = env("QUORVO_DB_PORT", QStringLiteral("3306")).toInt(&portOk);
    s.dbName = env("QUORVO_DB_NAME", QStringLiteral("SOCIOS2"));
    s.dbUser = env("QUORVO_DB_USER");
    s.dbPassword = env("QUORVO_DB_PASSWORD");
    const QString compression = env("QUORVO_DB_COMPRESSION", QStringLiteral("auto"));
    s.dbCompression = compression == QLatin1String("on")    ? qv::db::Compression::On
                      : compression == QLatin1String("off") ? qv::db::Compression::Off
                                                            : qv::db::Compression::Auto;
    s.dbTlsCaFile = env("QUORVO_DB_TLS_CA");
    s.passwordKey = env("QUORVO_PASSWORD_KEY");
    s.accessCode = env("QUORVO_ACCESS_CODE");
    s.federationHost = env("QUORVO_FEDERATION_HOST", s.dbHost);
    s.website = env("QUORVO_WEBSITE");
    s.attachmentHost = env("QUORVO_ATTACHMENT_HOST");

    QStringList missing;
    if (s.dbHost.isEmpty())
        missing << QStringLiteral("QUORVO_DB_HOST");
    if (s.dbUser.isEmpty())
        missing << QStringLiteral("QUORVO_DB_USER");
    if (s.passwordKey.isEmpty())
        missing << QStringLiteral("QUORVO_PASSWORD_KEY");
    if (!missing.isEmpty()) {
        err() << "quorvo-admin settings: not set: " << missing.join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    if (!portOk || s.dbPort <= 0 || s.dbPort > 65535) {
        err() << "quorvo-admin settings: QUORVO_DB_PORT is not a port number\n";
        return 2;
    }
    QString why;
    if (!s.save(&why)) {
        err() << "quorvo-admin settings: " << why << "\n";
        return 1;
    }
    // Secrets are only ever reported as present or absent.
    auto state = [](const QString& v) { return v.isEmpty() ? "empty" : "set"; };
    out() << "wrote " << qv::InstallationSettings::path() << ": database " << s.dbUser << "@" << s.dbHost << ":"
          << s.dbPort << "/" << s.dbName << ", federation host " << s.federationHost << "; database password "
          << state(s.dbPassword) << ", password key " << state(s.passwordKey) << ", access code "
          << state(s.accessCode) << "\n";
    return 0;
}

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
    if (!p.parse(args)) {
        err() << "quorvo-admin demo: " << p.errorText() << "\n";
        return usage(2);
    }
    if (p.isSet(QStringLiteral("help")))
        return usage(0);
    if (!p.positionalArguments().isEmpty()) {
        err() << "quorvo-admin demo: unexpected " << p.positionalArguments().join(QLatin1Char(' ')) << "\n";
        return usage(2);
    }

    qv::demo::Options o;
    bool ok = true;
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
    if (!ok)
        return 2;

    const QString confPath = env("QUORVO_ADMIN_CONF");
    if (confPath.isEmpty()) {
        err() << "quorvo-admin demo: QUORVO_ADMIN_CONF names no file\n";
        return 2;
    }
    QSettings conf(confPath, QSettings::IniFormat);
    qv::InstallationSettings install;
    QString why;
    if (!qv::InstallationSettings::load(install, &why)) {
        err() << "quorvo-admin demo: " << why << "\n";
        return 2;
    }
    o.passwordKey = install.passwordKey;
    qv::db::ConnParams params{conf.value(QStringLiteral("host")).toString(),
                              conf.value(QStringLiteral("port"), 3306).toInt(),
                              conf.value(QStringLiteral("database"), install.dbName).toString(),
                              conf.value(QStringLiteral("user")).toString(),
                              conf.value(QStringLiteral("password")).toString(),
                              qv::db::Compression::Auto, QString()};
    if (params.host.isEmpty() || params.user.isEmpty()) {
        err() << "quorvo-admin demo: " << confPath << " lacks host or user\n";
        return 2;
    }

    try {
        QSqlDatabase db = qv::db::connect(QStringLiteral("quorvo-admin"), params);
        const qv::demo::Report report = qv::demo::generate(db, o, [](const qv::demo::UnionReport& r) {
            out() << line(r) << "\n";
            out().flush();
        });
        if (report.skipped) {
            out() << "demo union " << (o.codes.isEmpty() ? qv::demo::kDemoUnion : o.codes.first())
                  << " already has users: nothing done\n";
            return 0;
        }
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvo-admin"));
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return usage(2);
    const QString command = args.at(1);
    if (command == QLatin1String("settings") && args.size() == 2)
        return writeSettings();
    if (command == QLatin1String("demo"))
        return runDemo(args.mid(1));
    if (command == QLatin1String("help") || command == QLatin1String("--help") || command == QLatin1String("-h"))
        return usage(0);
    return usage(2);
}
