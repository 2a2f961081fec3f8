#pragma once
// The audit log: one row of Log per event of importance.

#include <QSqlDatabase>
#include <QString>

#include "app/session.h"

namespace qv {

// Appends one entry to the union's chain (app/auditchain.h). Runs on the
// caller's connection inside the caller's transaction, so the entry, the
// chain's head and the change it records are written together or not at
// all; the head stays locked until that transaction ends. Texts longer
// than their columns are cut to fit rather than failing the operation.
void gravaLog(QSqlDatabase db, const QString& codstr, int user, const QString& acao,
              const QString& modulo, const QString& dados);

inline void gravaLog(QSqlDatabase db, const Session& s, const QString& acao, const QString& modulo,
                     const QString& dados)
{
    gravaLog(db, s.codStr, s.usa, acao, modulo, dados);
}

}  // namespace qv
