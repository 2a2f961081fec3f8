/*
 * Decides and stores the good-standing flag of single members, and counts the months a member
 * owes. standingRule holds the decision. standingOf feeds it the member's type, live dues count
 * and ePraTer from one query, and refreshStanding writes its result. refreshStandingNow does the
 * same while reading the grace months in that one query. monthsDue and monthsDueSql compute the
 * same month count, one in C++ and one in SQL.
 */
#include "members/standing.h"

#include <algorithm>

#include "db/database.h"

namespace qv::members {

int standingRule(int tipoSocio, qint64 tot, qint64 etot, int meses)
{
    // Types 1 and 2 pass before the dues check, so they are in good standing even with no dues
    // rows.
    if (tipoSocio == 1 || tipoSocio == 2)
        return 1;
    // A member without a single live month is in arrears whatever he owes.
    if (tot <= 0)
        return 0;
    // Grace months make up for missing payments. Example: with tot 10 and meses 2, etot 12 gives 1
    // and etot 13 gives 0.
    return tot + meses >= etot ? 1 : 0;
}

int standingOf(QSqlDatabase db, const QString& codStr, int idSocio, int meses)
{
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT D.tipoSocio, "
                                          "(SELECT COUNT(*) FROM FINANCEIRO F "
                                          "WHERE F.deletado = 0 AND F.idSocio = D.id), "
                                          "ePraTer(D.id) FROM DADOS D WHERE D.id = ? AND D.cod = ?"),
                           {idSocio, codStr});
    // No row for that id in that union gives 0.
    if (!q.next())
        return 0;
    return standingRule(q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong(), meses);
}

int refreshStanding(QSqlDatabase db, const QString& codStr, int idSocio, int meses)
{
    const int flag = standingOf(db, codStr, idSocio, meses);
    // The UPDATE also filters by cod, so for another union's member nothing is written while 0 is
    // returned.
    db::exec(db, QStringLiteral("UPDATE DADOS SET inadimplente = ? WHERE id = ? AND cod = ?"), {flag, idSocio, codStr});
    return flag;
}

qint64 monthsDue(const QDate& associacao, const QDate& cadastro, const QDate& today)
{
    // A missing or pre-1900 joining date falls back to the registration date; if that one is
    // unusable too, the count is 0.
    const QDate since = associacao.isValid() && associacao.year() >= 1900 ? associacao : cadastro;
    if (!since.isValid() || since.year() < 1900)
        return 0;
    // Both end months count. Example: starting in month 3 and reaching month 6 of the next year
    // gives 12 + 6 − 3 + 1 = 16. A start in the future clamps to 0.
    return std::max<qint64>(0, (today.year() - since.year()) * 12 + today.month() - since.month() + 1);
}

QString monthsDueSql(const QString& alias)
{
    // cadastro is cut to its date so that both branches compare as dates; the alias is put in at
    // every %1.
    const QString since = QStringLiteral("(CASE WHEN %1.associacao IS NULL OR %1.associacao < '1900-01-01' "
                                         "THEN DATE(%1.cadastro) ELSE %1.associacao END)")
                              .arg(alias);
    // The start expression is inlined wherever %1 appears, and CURDATE() is the server's day, not
    // a caller's `today`.
    return QStringLiteral("GREATEST(CASE WHEN %1 IS NULL OR %1 < '1900-01-01' THEN 0 "
                          "ELSE (YEAR(CURDATE()) - YEAR(%1)) * 12 + MONTH(CURDATE()) - MONTH(%1) + 1 END, 0)")
        .arg(since);
}

int refreshStandingNow(QSqlDatabase db, const QString& codStr, int idSocio)
{
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT D.tipoSocio, "
                                          "(SELECT COUNT(*) FROM FINANCEIRO F WHERE F.deletado = 0 AND F.idSocio = D.id), "
                                          "ePraTer(D.id), "
                                          "(SELECT C.meses FROM Config C WHERE C.codstr = D.cod ORDER BY C.id LIMIT 1) "
                                          "FROM DADOS D WHERE D.id = ? AND D.cod = ?"),
                           {idSocio, codStr});
    // Without a row the flag is 0 and is still written, which changes no row for an unknown id. A
    // union without a Config row gives a null meses, read as 0.
    const int flag = q.next() ? standingRule(q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                                             q.value(3).toInt())
                              : 0;
    db::exec(db, QStringLiteral("UPDATE DADOS SET inadimplente = ? WHERE id = ? AND cod = ?"), {flag, idSocio, codStr});
    return flag;
}

int graceMonths(QSqlDatabase db, const QString& codStr)
{
    // A union without a settings row yields an invalid value, which toInt() turns into 0.
    return db::scalar(db, QStringLiteral("SELECT meses FROM Config WHERE codstr = ?"), {codStr}).toInt();
}

}  // namespace qv::members
