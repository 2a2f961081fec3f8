#include "cashbook/picklist.h"

#include "db/database.h"

namespace qv::pick {

Items refill(db::Query& q, const QString& shown, const QString& skipStatus)
{
    Items items;
    while (q.next()) {
        const QString text = q.value(shown).toString();
        if (text.trimmed().isEmpty() || q.value(QStringLiteral("status")).toString() == skipStatus)
            continue;
        items.push_back({q.value(QStringLiteral("id")).toInt(), text});
    }
    return items;
}

const Item* find(const Items& items, int id)
{
    for (const Item& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

}  // namespace qv::pick
