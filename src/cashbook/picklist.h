#pragma once
// What every pick list of the cash book offers: the shown text of each
// live row with the row's id. Account, bank-account, people and company
// lists are all filled by the one refill below, so they skip the same rows
// the same way.

#include <QString>
#include <QVector>

namespace qv::db {
class Query;
}

namespace qv::pick {

struct Item {
    int id = 0;
    QString text;
    bool operator==(const Item&) const = default;
};
using Items = QVector<Item>;

// Walks the query from its first row and keeps, for each row whose
// `shown` column is not blank once trimmed and whose `status` read as text
// differs from `skipStatus`, the shown text with the row's `id`. Deleted
// rows are "1" in the cash-book tables and "X" among the members.
Items refill(db::Query& q, const QString& shown, const QString& skipStatus);

// The item carrying `id`, or nullptr.
const Item* find(const Items& items, int id);

}  // namespace qv::pick
