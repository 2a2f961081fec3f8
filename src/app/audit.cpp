#include "app/audit.h"

#include <QDateTime>

#include "db/database.h"
#include "db/dates.h"

namespace qv {

void gravaLog(QSqlDatabase db, const QString& codstr, int user, const QString& acao,
              const QString& modulo, const QString& dados)
{
    db::exec(db,
             QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados) VALUES (?, ?, ?, ?, ?, ?)"),
             {codstr, user, dates::toSql(QDateTime::currentDateTime()), acao.left(20), modulo.left(20),
              dados.left(100)});
}

}  // namespace qv
