#pragma once
// What an administration operation answers, and the one way its writes are
// applied: one transaction with the audit entry inside, once for its write
// token however often the link drops.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "app/session.h"
#include "app/writetoken.h"

namespace qv::admin {

struct Outcome {
    bool done = false;
    QString message;  // the refusal; empty when done or when the user said No
};

inline Outcome refused(const QString& message)
{
    return Outcome{false, message};
}

// A refusal found inside the transaction: raised so that the transaction
// rolls back, write token included.
struct Refused {
    QString message;
};

// Runs `work` as the action's transaction; a Refused raised inside becomes
// the outcome. Other failures (db::DbError) propagate to the caller's
// lost-link handler.
Outcome applyWrite(QSqlDatabase db, const Session& s, const WriteToken& token, const std::function<void()>& work);

// The union's row of a table keyed by a unique codstr (Config, Diretoria)
// gets `columns` (names from the caller's own constants, never typed
// text) set to `values`; a union without a row gets one, once, with the
// table's defaults for the other columns.
void upsertUnionRow(QSqlDatabase db, const QString& table, const QString& codStr, const QStringList& columns,
                    const QVariantList& values);

}  // namespace qv::admin
