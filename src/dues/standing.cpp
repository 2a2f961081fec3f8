#include "dues/standing.h"

#include "db/database.h"
#include "members/standing.h"

namespace qv::dues {

namespace {

void refresh(QSqlDatabase db, const QString& codStr, int meses, bool activeOnly)
{
    // Types 1 ("Convênio") and 2 ("Assalariado") pay through others and are
    // always in good standing; a member without any live month is in
    // arrears; otherwise live months plus the grace must reach the months due.
    // The union's own index keeps the scan (and the row locks an UPDATE
    // takes) to this union's members: other unions' saves never wait on it.
    // Each member's live months are counted from the dues index alone.
    const QString sql = QStringLiteral(
        "UPDATE DADOS D FORCE INDEX (ix_dados_cod_status_nome) "
        "SET D.inadimplente = CASE "
        "WHEN D.status <> 'A' THEN 0 "
        "WHEN D.tipoSocio IN (1, 2) THEN 1 "
        "ELSE (SELECT CASE WHEN COUNT(*) = 0 THEN 0 "
        "WHEN COUNT(*) + ? >= %1 THEN 1 ELSE 0 END "
        "FROM FINANCEIRO F WHERE F.idSocio = D.id AND F.deletado = 0) END "
        "WHERE D.cod = ?%2")
                            .arg(members::monthsDueSql(QStringLiteral("D")),
                                 activeOnly ? QStringLiteral(" AND D.status = 'A'") : QString());
    db::exec(db, sql, {meses, codStr});
}

}  // namespace

void refreshActiveMembers(QSqlDatabase db, const QString& codStr, int meses)
{
    refresh(db, codStr, meses, true);
}

void refreshUnion(QSqlDatabase db, const QString& codStr, int meses)
{
    refresh(db, codStr, meses, false);
}

}  // namespace qv::dues
