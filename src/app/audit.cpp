/*
 * Stamps an audit entry with the current time, cuts acao and modulo to 20 characters and dados to
 * 100, and hands it to the chain.
 */
#include "app/audit.h"

#include <QDateTime>

#include "app/auditchain.h"
#include "db/dates.h"

namespace qv {

void gravaLog(QSqlDatabase db, const QString& codstr, int user, const QString& acao,
              const QString& modulo, const QString& dados)
{
    auditchain::append(db, codstr, user, dates::toSql(QDateTime::currentDateTime()).toString(), acao.left(20),
                       modulo.left(20), dados.left(100));
}

}  // namespace qv
