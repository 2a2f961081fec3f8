// quorvo-stress: several workstations at once against the installation's
// database, then the rules that must hold whatever the interleaving.
//
//   quorvo-stress --clients N --ops M [--drops] [--unions K] [--seed S]
//                 [--members-per-union P] [--kill-every-ms T] [--commit-drops PCT]
//                 [--hosts H1:P1,H2:P2,... [--cluster DIR [--kill-node I]]]
//
// --hosts spreads the clients over the nodes of a cluster (client i starts
// on node i mod N). --cluster names the folder of a cluster made by
// scripts/cluster.sh: node I (default 2) is killed a third of the way in
// and brought back while the clients go on; afterwards every node must
// hold the same rows. QUORVO_CLUSTER_SCRIPT overrides where cluster.sh is.
//
// The unions 8801... are rebuilt by every run through the account in the
// INI file named by QUORVO_ADMIN_CONF, which also drops (KILLs) the
// clients' connections with --drops. Exit status 0 when every invariant
// holds, 1 when one fails, 2 on a usage or set-up error.

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <cstdio>

#include "stress.h"

namespace {

// A statement freed after its connection was killed makes the driver
// complain; under --drops that is expected and would bury the report.
void quietDrops(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QMYSQLResult::cleanup")))
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int usage(const char* why)
{
    fprintf(stderr,
            "quorvo-stress: %s\n"
            "usage: quorvo-stress --clients N --ops M [--drops] [--unions K] [--seed S]\n"
            "                     [--members-per-union P] [--kill-every-ms T] [--commit-drops PCT]\n"
            "                     [--hosts H1:P1,H2:P2,... [--cluster DIR [--kill-node I]]]\n",
            why);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDrops);
    qv::stress::Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto number = [&](int& out, int least) {
            bool ok = false;
            out = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            return ok && out >= least;
        };
        bool ok = true;
        if (a == QLatin1String("--clients"))
            ok = number(o.clients, 1);
        else if (a == QLatin1String("--ops"))
            ok = number(o.ops, 1);
        else if (a == QLatin1String("--unions"))
            ok = number(o.unions, 1) && o.unions <= 99;
        else if (a == QLatin1String("--members-per-union"))
            ok = number(o.membersPerUnion, 10);
        else if (a == QLatin1String("--kill-every-ms"))
            ok = number(o.killEveryMs, 1);
        else if (a == QLatin1String("--seed")) {
            o.seed = i + 1 < args.size() ? args[++i].toULongLong(&ok) : 0;
        } else if (a == QLatin1String("--drops"))
            o.drops = true;
        else if (a == QLatin1String("--commit-drops"))
            ok = number(o.commitDropPercent, 0) && o.commitDropPercent <= 100;
        else if (a == QLatin1String("--hosts")) {
            o.hosts = i + 1 < args.size() ? qv::db::parseEndpoints(args[++i], 3306) : QVector<qv::db::Endpoint>();
            ok = !o.hosts.isEmpty();
        } else if (a == QLatin1String("--cluster")) {
            o.clusterDir = i + 1 < args.size() ? args[++i] : QString();
            ok = !o.clusterDir.isEmpty();
        } else if (a == QLatin1String("--kill-node"))
            ok = number(o.killNode, 1);
        else
            return usage(qPrintable(QStringLiteral("unknown option ") + a));
        if (!ok)
            return usage(qPrintable(QStringLiteral("bad value for ") + a));
    }

    if (!o.clusterDir.isEmpty() && o.hosts.size() < 2)
        return usage("--cluster needs --hosts with the cluster's nodes");
    if (o.killNode > o.hosts.size() && !o.clusterDir.isEmpty())
        return usage("--kill-node names no node of --hosts");
    o.clusterScript = QString::fromLocal8Bit(qgetenv("QUORVO_CLUSTER_SCRIPT"));
    if (o.clusterScript.isEmpty())
        o.clusterScript = QStringLiteral(QUORVO_CLUSTER_SCRIPT);

    qv::InstallationSettings install;
    QString why;
    if (!qv::InstallationSettings::load(install, &why))
        return usage(qPrintable(why));
    const QString confPath = QString::fromLocal8Bit(qgetenv("QUORVO_ADMIN_CONF"));
    if (confPath.isEmpty() || !QFile::exists(confPath))
        return usage("QUORVO_ADMIN_CONF names no file");
    QSettings conf(confPath, QSettings::IniFormat);
    qv::db::ConnParams admin{conf.value(QStringLiteral("host")).toString(),
                                   conf.value(QStringLiteral("port"), 3306).toInt(), install.dbName,
                                   conf.value(QStringLiteral("user")).toString(),
                                   conf.value(QStringLiteral("password")).toString(),
                                   qv::db::Compression::Auto, QString(), {}};
    // The administrator follows the clients over the cluster.
    admin.others = o.hosts;
    try {
        const qv::stress::Report r = qv::stress::run(install, admin, o, [](const QString& line) {
            printf("%s\n", qPrintable(line));
            fflush(stdout);
        });
        printf("%s", qPrintable(qv::stress::format(r, o)));
        return r.passed() ? 0 : 1;
    } catch (const qv::db::DbError& e) {
        fprintf(stderr, "quorvo-stress: %s\n", qPrintable(e.text()));
        return 2;
    } catch (const std::exception& e) {
        fprintf(stderr, "quorvo-stress: %s\n", e.what());
        return 2;
    }
}
