#pragma once
// What every database test shares: the scratch installation, an
// all-privileges connection for building fixtures, and small builders of
// unions, users and members. Each test file works in union codes of its
// own so that test programs can run side by side on one server.

#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "db/database.h"
#include "db/settings.h"

namespace qv {
class Dialogs;
class TDM;
}  // namespace qv

namespace qv::test {

// Gives this process its own HOME holding a copy of the run's installation
// settings, so registry writes of one test program never reach another.
void isolateHome();

const InstallationSettings& install();
// Connection with all privileges (COMUM included), for fixtures only.
QSqlDatabase adminDb();
// A fresh connection as the program's own account, under its own name.
QSqlDatabase appDb(const QString& name);

struct UserFlags {
    bool p1 = false, p2 = false, p3 = false, p4 = false, p5 = false, master = false;
};

// Creates the union (federation row, Config row) after removing every row
// a previous run left for that code.
void makeUnion(const QString& codStr, const QString& nome = QString(), const QString& municipio = QString());
// Removes every per-union row of the code (and its federation row).
void dropUnion(const QString& codStr);
int addUser(const QString& codStr, const QString& nome, const QString& senha, UserFlags flags = {});
// A minimal active member; returns its id.
int addMember(const QString& codStr, const QString& nome, const QString& cpf = QString());

// A data module on its own connection, left as a login of the master user
// `usa` of `codStr` leaves it: open, the session filled, the settings read.
std::unique_ptr<TDM> loggedIn(Dialogs& dialogs, const QString& connection, const QString& codStr, int usa);

// Runs one statement as admin and returns the first column of the first row.
QVariant adminScalar(const QString& sql, const QVariantList& values = {});
void adminExec(const QString& sql, const QVariantList& values = {});
// An insert on the admin connection, run again when it loses a deadlock;
// returns the new row's id. Not for use inside an open transaction.
qint64 adminInsert(const QString& sql, const QVariantList& values = {});

}  // namespace qv::test
