/*
 * Wraps an action's writes. applyWrite runs them through applyOnce under the session's codstr and
 * write token, and upsertUnionRow builds one INSERT ... ON DUPLICATE KEY UPDATE for a union's row.
 */
#include "admin/outcome.h"

#include "db/database.h"

namespace qv::admin {

Outcome applyWrite(QSqlDatabase db, const Session& s, const WriteToken& token, const std::function<void()>& work)
{
    try {
        // Only Refused is caught here, so a db::DbError leaves through the caller.
        applyOnce(db, s.codStr, token, [&] {
            work();
            return QStringLiteral("ok");
        });
        return Outcome{true, QString()};
    } catch (const Refused& r) {
        return refused(r.message);
    }
}

void upsertUnionRow(QSqlDatabase db, const QString& table, const QString& codStr, const QStringList& columns,
                    const QVariantList& values)
{
    QString cols = QStringLiteral("codstr");
    QString marks = QStringLiteral("?");
    QStringList updates;
    for (const QString& col : columns) {
        cols += QStringLiteral(", ") + col;
        marks += QStringLiteral(", ?");
        // VALUES(col) takes the value this INSERT would have written. For columns {"nome","cep"}
        // the tail reads "nome = VALUES(nome), cep = VALUES(cep)".
        updates << col + QStringLiteral(" = VALUES(") + col + QStringLiteral(")");
    }
    // With no columns, a no-op update keeps the statement valid, and it still creates a missing
    // row.
    if (updates.isEmpty())
        updates << QStringLiteral("codstr = codstr");
    QVariantList all{codStr};
    all += values;
    db::exec(db,
             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON DUPLICATE KEY UPDATE %4")
                 .arg(table, cols, marks, updates.join(QStringLiteral(", "))),
             all);
}

}  // namespace qv::admin
