#pragma once
// Fills unions with invented but plausible data: settings, users, board,
// bank accounts, members with spouses, dependents and activities, years of
// dues receipts, the daily cash balance, audit entries, people and
// companies. The same options and seed give the same data on the same
// day; "today" is the server's date, so the stored good standing agrees
// with what the server's own count says.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace qv::demo {

struct Options {
    // Unions to fill. The first is always the demo union (2151 unless
    // `codes` names others); after the given codes come the federation's
    // existing unions, then new invented ones.
    int unions = 1;
    QStringList codes;
    // Members over all unions; the first union takes `bigUnionMembers`
    // of them when that is set, the others share the rest evenly.
    int members = 300;
    int bigUnionMembers = 0;
    // Length of the dues history in years; members joined within it.
    int years = 2;
    // Audit entries over all unions (spread by size).
    int logRows = 50;
    // Days of cash balance: `caixaYears` years, or 60 days when 0.
    double caixaYears = 0;
    quint64 seed = 1;
    // Do nothing when the first union already has users.
    bool onlyIfEmpty = false;
    // Remove the per-union rows of unions that already have users or
    // members and build them again; without it such a union is an error.
    bool replace = false;
    // Key for AES_ENCRYPT of the user passwords (from the installation).
    QString passwordKey;
};

struct UnionReport {
    QString code;
    QString name;
    int members = 0;
    int inArrears = 0;
    qint64 duesRows = 0;
    int receipts = 0;
    int deletedReceipts = 0;
    int logRows = 0;
    int cashDays = 0;
    double seconds = 0;
};

struct Report {
    bool skipped = false;  // onlyIfEmpty found the demo union in use
    QVector<UnionReport> unions;
    double seconds = 0;
};

inline const QString kDemoUnion = QStringLiteral("2151");

// Throws db::DbError on a database failure and std::invalid_argument on
// options that cannot be met (for instance a union already filled). Each
// union is written in a transaction of its own. `progress` receives one
// line per finished union.
Report generate(QSqlDatabase adminDb, const Options& options,
                const std::function<void(const UnionReport&)>& progress = {});

}  // namespace qv::demo
