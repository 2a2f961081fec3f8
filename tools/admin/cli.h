#pragma once
// What the verbs of quorvo-admin share: the output streams, the variables,
// and the administration account that the federation's chores run under.

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "db/database.h"
#include "db/settings.h"

namespace qv::admincli {

// Exit codes of every verb.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;    // database, file or tool failure
inline constexpr int kUsage = 2;     // bad arguments or missing settings
inline constexpr int kFindings = 3;  // ran to the end and found something: a broken
                                     // audit chain, rows refused by an import

QTextStream& out();
QTextStream& err();
QString env(const char* name, const QString& fallback = QString());

// The installation settings and the all-privileges account of
// QUORVO_ADMIN_CONF; false (with the reason on stderr) when either is missing.
bool adminSetup(const char* command, InstallationSettings& install, db::ConnParams& params);

// The batch verbs (batch.cpp).
int runStanding(const QStringList& args);
int runAudit(const QStringList& args);
int runExport(const QStringList& args);
int runDues(const QStringList& args);
int runBackup(const QStringList& args);
int runMigrate(const QStringList& args);

}  // namespace qv::admincli
