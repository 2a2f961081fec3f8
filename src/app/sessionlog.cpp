/*
 * Writes the union's CONTROLE row on login and logout. Each change runs inside applyOnce with the
 * caller's token, so repeating a call after a lost link applies it once. The logout stamp and its
 * audit entry share one applyOnce call.
 */
#include "app/sessionlog.h"

#include <QDateTime>

#include "app/audit.h"
#include "db/database.h"
#include "db/dates.h"

namespace qv {

void recordLogin(QSqlDatabase db, const Session& s, const WriteToken& token)
{
    // A union without a row gets vezes 1; a NULL count is taken as 0 before adding one.
    applyOnce(db, s.codStr, token, [&] {
        // One statement, so two workstations of one union logging in at
        // once both count.
        db::exec(db,
                 QStringLiteral("INSERT INTO CONTROLE (codstr, entrada, vezes, versao) VALUES (?, ?, 1, ?) "
                                "ON DUPLICATE KEY UPDATE entrada = VALUES(entrada), vezes = COALESCE(vezes, 0) + 1, "
                                "versao = VALUES(versao)"),
                 {s.codStr, dates::toSql(QDateTime::currentDateTime()), s.ver});
        return QString();
    });
    try {
        // Pruning runs outside applyOnce, after the login is counted; only lock conflicts are
        // swallowed.
        pruneWriteTokens(db, s.codStr);
    } catch (const db::DbError& e) {
        // Lost to another workstation's lock: the next login prunes.
        if (!e.isLockConflict())
            throw;
    }
}

void recordLogout(QSqlDatabase db, const Session& s, const WriteToken& token)
{
    applyOnce(db, s.codStr, token, [&] {
        db::exec(db, QStringLiteral("UPDATE CONTROLE SET saida = ? WHERE codstr = ?"),
                 {dates::toSql(QDateTime::currentDateTime()), s.codStr});
        gravaLog(db, s, QStringLiteral("Logout"), QStringLiteral("Login/Logout"), QStringLiteral("Saiu do sistema"));
        return QString();
    });
}

}  // namespace qv
