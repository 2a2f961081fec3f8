#include "app/sessionlog.h"

#include <QDateTime>

#include "app/audit.h"
#include "db/database.h"
#include "db/dates.h"

namespace qv {

void recordLogin(QSqlDatabase db, const Session& s)
{
    // One statement, so two workstations of one union logging in at once
    // both count.
    db::exec(db,
             QStringLiteral("INSERT INTO CONTROLE (codstr, entrada, vezes, versao) VALUES (?, ?, 1, ?) "
                            "ON DUPLICATE KEY UPDATE entrada = VALUES(entrada), vezes = COALESCE(vezes, 0) + 1, "
                            "versao = VALUES(versao)"),
             {s.codStr, dates::toSql(QDateTime::currentDateTime()), s.ver});
}

void recordLogout(QSqlDatabase db, const Session& s)
{
    db::inTransaction(db, [&] {
        db::exec(db, QStringLiteral("UPDATE CONTROLE SET saida = ? WHERE codstr = ?"),
                 {dates::toSql(QDateTime::currentDateTime()), s.codStr});
        gravaLog(db, s, QStringLiteral("Logout"), QStringLiteral("Login/Logout"), QStringLiteral("Saiu do sistema"));
    });
}

}  // namespace qv
