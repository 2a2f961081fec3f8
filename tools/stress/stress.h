#pragma once
// Several workstations at once against one server: N client threads, each
// with its own connection, run M operations of a mixed workload on a few
// unions of their own, through the program's own connection-loss handler
// and write tokens; a killer thread may drop their connections at random
// moments, and COMMITs may lose their reply after taking effect. Afterwards the rules that must survive any interleaving
// and any drop are checked on what the server holds.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "db/database.h"
#include "db/settings.h"

namespace qv::stress {

struct Options {
    int clients = 4;
    int ops = 200;             // per client
    bool drops = false;        // KILL client connections at random moments
    int unions = 2;            // unions 8801, 8802, ... (rebuilt by every run)
    int membersPerUnion = 150;
    quint64 seed = 1;
    int killEveryMs = 25;      // mean pause between two KILLs
    // With drops: the share of COMMITs (percent) whose reply is dropped
    // after they took effect.
    int commitDropPercent = 5;
    // The nodes of a cluster: client i starts on node i mod N and moves on
    // through the others when its node is lost. Empty: the installation's
    // own server(s), every client alike.
    QVector<db::Endpoint> hosts;
    // With a cluster made by scripts/cluster.sh in this folder: node
    // `killNode` (cluster.sh's number) is killed once a third of the
    // operations are done and brought back while the clients go on.
    QString clusterDir;
    int killNode = 2;
    QString clusterScript;  // scripts/cluster.sh
};

// The operations of the workload; each one that takes effect writes
// exactly one audit row.
enum class Kind {
    Payment, PaymentEdit, PaymentDelete, EntryReceipt, ExitReceipt, MemberNew, MemberEdit, AuditWrite, TillMovement,
    Count
};
QString kindName(Kind k);

struct KindStats {
    int attempted = 0;
    int applied = 0;          // took effect (its audit row exists)
    int skipped = 0;          // nothing suitable to work on: no write tried
    QMap<QString, int> refusals;  // not applied, by reason
};

struct Check {
    QString rule;
    bool ok = false;
    QString detail;
};

struct Report {
    QStringList unions;
    QVector<KindStats> kinds;   // indexed by Kind
    int kills = 0;              // KILLs that found the connection
    int killMisses = 0;         // the connection had already gone
    int lossesSeen = 0;         // times a client found its link gone
    int lostReplies = 0;        // commits that took effect with their reply dropped
    int nodeKilledAt = -1;      // operations done when the node was killed (-1: none)
    double nodeDownSeconds = 0; // from the kill until the node was synced again
    int clientsMoved = 0;       // clients that ended on another node than they began
    double seconds = 0;
    QVector<Check> checks;
    bool passed() const;
};

// Builds the unions (demo generator, through `admin`), runs the workload
// as the application's account from `install`, then checks. `log` gets
// progress lines. Throws db::DbError when the set-up fails.
Report run(const InstallationSettings& install, const db::ConnParams& admin, const Options& options,
           const std::function<void(const QString&)>& log = {});

QString format(const Report& report, const Options& options);

}  // namespace qv::stress
