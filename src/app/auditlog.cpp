#include "app/auditlog.h"

#include "db/database.h"
#include "db/dates.h"

namespace qv::auditlog {

const QVector<Filter>& filters()
{
    static const QVector<Filter> f{
        {QStringLiteral("Sócios"), QStringLiteral("Sócios")},
        {QStringLiteral("Mensalidades"), QStringLiteral("Mensalidades")},
        {QStringLiteral("Dependentes"), QStringLiteral("Dependentes")},
        {QStringLiteral("Entrada e Saída"), QStringLiteral("Login/Logout")},
        {QStringLiteral("Configurações"), QStringLiteral("Configurações")},
        {QStringLiteral("Recibos"), QStringLiteral("Recibos")},
        {QStringLiteral("Notas"), QStringLiteral("Notas")},
        {QStringLiteral("Todos"), QStringLiteral("%")},
    };
    return f;
}

QVector<Entry> page(QSqlDatabase db, const Session& s, const QString& modulo, const std::optional<Cursor>& after,
                    int size)
{
    QVector<Entry> out;
    // A refused session gets the same empty page as the end of the log.
    if (!allowed(s, Area::AuditLog))
        return out;
    // The LEFT JOIN keeps entries whose user was deleted, and their null name reads as an empty
    // string.
    QString sql = QStringLiteral(
        "SELECT L.id, U.nome, L.time, L.acao, L.modulo, L.dados FROM Log L LEFT JOIN Usa U ON L.user = U.id "
        "WHERE L.codstr = ? AND L.time >= '2020-01-01' AND L.modulo LIKE ?");
    QVariantList v{s.codStr, modulo};
    if (after) {
        // Keyset paging: each page starts where the last one ended, so a
        // deep page costs what the first one does.
        sql += QStringLiteral(" AND (L.time < ? OR (L.time = ? AND L.id < ?))");
        const QVariant t = dates::toSql(after->time);
        v << t << t << after->id;
    }
    // This order must match the cursor condition above, or pages would overlap or leave gaps.
    sql += QStringLiteral(" ORDER BY L.time DESC, L.id DESC LIMIT ?");
    v << size;
    db::Query q = db::exec(db, sql, v);
    while (q.next()) {
        Entry e;
        e.id = q.value(0).toLongLong();
        e.usuario = q.value(1).toString();
        e.time = q.value(2).toDateTime();
        e.acao = q.value(3).toString();
        e.modulo = q.value(4).toString();
        e.dados = q.value(5).toString();
        out.push_back(e);
    }
    return out;
}

}  // namespace qv::auditlog
