#include "members/standing.h"

#include "db/database.h"

namespace qv::members {

int standingRule(int tipoSocio, qint64 tot, qint64 etot, int meses)
{
    if (tipoSocio == 1 || tipoSocio == 2)
        return 1;
    // A member without a single live month is in arrears whatever he owes.
    if (tot <= 0)
        return 0;
    return tot + meses >= etot ? 1 : 0;
}

int standingOf(QSqlDatabase db, int idSocio, int meses)
{
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT D.tipoSocio, "
                                          "(SELECT COUNT(*) FROM FINANCEIRO F "
                                          "WHERE F.deletado = 0 AND F.idSocio = D.id), "
                                          "ePraTer(D.id) FROM DADOS D WHERE D.id = ?"),
                           {idSocio});
    if (!q.next())
        return 0;
    return standingRule(q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong(), meses);
}

int refreshStanding(QSqlDatabase db, int idSocio, int meses)
{
    const int flag = standingOf(db, idSocio, meses);
    db::exec(db, QStringLiteral("UPDATE DADOS SET inadimplente = ? WHERE id = ?"), {flag, idSocio});
    return flag;
}

int graceMonths(QSqlDatabase db, const QString& codStr)
{
    return db::scalar(db, QStringLiteral("SELECT meses FROM Config WHERE codstr = ?"), {codStr}).toInt();
}

}  // namespace qv::members
