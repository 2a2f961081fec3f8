/*
 * Builds a pick list from a query's rows and looks items up by id. The columns are found once by
 * name and then read by index for every row.
 */
#include "cashbook/picklist.h"

#include <QSqlRecord>

#include "db/database.h"

namespace qv::pick {

Items refill(db::Query& q, const QString& shown, const QString& skipStatus)
{
    Items items;
    // Columns by position: a member list is tens of thousands of rows.
    const QSqlRecord r = q.raw().record();
    const int id = r.indexOf(QStringLiteral("id"));
    const int text = r.indexOf(shown);
    const int status = r.indexOf(QStringLiteral("status"));
    // Reserves only when the count is positive. A zero or unreported size lets the vector grow as
    // it goes.
    if (q.size() > 0)
        items.reserve(q.size());
    while (q.next()) {
        QString t = q.value(text).toString();
        if (t.trimmed().isEmpty() || q.value(status).toString() == skipStatus)
            continue;
        items.push_back({q.value(id).toInt(), std::move(t)});
    }
    return items;
}

// A linear scan where the first match wins. The pointer stays valid only while `items` is left
// unchanged.
const Item* find(const Items& items, int id)
{
    for (const Item& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

}  // namespace qv::pick
