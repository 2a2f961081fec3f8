#pragma once
// What every benchmark shares: the installation, an all-privileges account
// for preparing rows, the union that is measured and the rows prepared in
// it before the first measurement.

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <memory>

#include "db/database.h"
#include "db/settings.h"
#include "linkrelay.h"

namespace qv::bench {

struct Env {
    InstallationSettings install;
    db::ConnParams admin;        // from QUORVO_ADMIN_CONF
    bool quick = false;          // few iterations: a smoke run, not a measurement

    QString code;                // the measured union (the federation's largest)
    int activeMembers = 0;
    int meses = 0;               // the union's grace months
    QString userName;            // a user of the union made for the run
    QString userPassword;        // random, made for the run
    int userId = 0;
    int ledgerMember = 0;        // member with ten years of monthly dues
    qint64 ledgerRowId = 0;      // one of his dues rows, for the key lookup
    QVector<int> payMembers;     // active members that the payment figures pay for
    int payYearBase = 0;         // first year no payment figure has used
    QString historySmallCode;    // another union, holding a history of kSmallHistory exit receipts
    int cashYear = 0;            // a year of the union's cash book, for the cash-flow figure
    qint64 cashYearDocs = 0;     // its documents of every source
    qint64 logRows = 0;          // audit rows of the whole federation
    qint64 smallLogRows = 0;     // audit rows of the reference table

    // The link the workstations reach the server through (null: direct).
    std::unique_ptr<LinkRelay> relay;
    bool slowLink() const { return relay && (relay->shape().roundTripMs > 0 || relay->shape().mbitPerSecond > 0); }
    // Members the per-member reference loop times (0: all), scaled to all.
    int loopSample = 0;

    // Per-figure iteration counts.
    int n(int full, int smoke) const { return quick ? smoke : full; }
};

// Exit receipts of the measured union's history and of the small union's.
inline constexpr int kBigHistory = 100000;
inline constexpr int kSmallHistory = 1000;

// The schema holding the small audit table of the audit figure's reference.
inline constexpr const char* kSmallLogSchema = "qvbench_small";

Env& env();

// An all-privileges connection under `name`, on SOCIOS2 or `database`.
QSqlDatabase adminDb(const QString& name, const QString& database = QString());

// Picks the union (the one with most active members unless `code` is
// given) and prepares the run's user, the ten-year member and the small
// audit table. Throws db::DbError or std::runtime_error.
void prepare(const QString& code);

// Rows of the tables that matter, for the report.
QString describeData();

}  // namespace qv::bench
