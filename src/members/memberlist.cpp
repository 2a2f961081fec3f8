/*
 * Loads a standing list's rows into memory and keeps, for name, CPF and registration number, a
 * copy of the row numbers sorted by folded value, with ties broken by id. load copies every column
 * of each row from one dataset query and passes them to fromRows. fromRows finds the id and key
 * columns, maps ids to rows, and only then builds the indexes, because their tie-break reads id().
 * locate binary-searches one index's folded keys, and rowAt and positionOf convert between index
 * positions and rows.
 */
#include "members/memberlist.h"

#include <QSqlRecord>
#include <algorithm>
#include <numeric>

#include "db/database.h"
#include "db/datasets.h"

namespace qv::members {

// What a clerk means by a name: "JOAO" finds "JOÃO".
QString searchFold(const QString& s)
{
    QString key;
    key.reserve(s.size());
    for (QChar c : s) {
        QChar base = c;
        // Follows canonical decompositions down to their first character, so "Ã" becomes "A". A
        // character that decomposes to itself, or to nothing, ends the walk so the loop cannot
        // spin.
        while (base.decompositionTag() == QChar::Canonical) {
            const QString d = base.decomposition();
            if (d.isEmpty() || d[0] == base)
                break;
            base = d[0];
        }
        key.append(base.toUpper());
    }
    return key;
}

QString searchPrompt(SearchKey key)
{
    switch (key) {
    case SearchKey::Nome: return QStringLiteral("Digite o Nome abaixo para pesquisar");
    case SearchKey::Cpf: return QStringLiteral("Digite o CPF abaixo para pesquisar");
    case SearchKey::Matricula: return QStringLiteral("Digite a Matrícula abaixo para pesquisar");
    }
    // Reached only by a value outside the three enumerators.
    return QString();
}

MemberList MemberList::load(QSqlDatabase db, const QString& dataset, const QString& codStr)
{
    db::Query q = db::openDataset(db, dataset, {{QStringLiteral("codstr"), codStr}});
    const QSqlRecord rec = q.raw().record();
    QStringList columns;
    for (int i = 0; i < rec.count(); ++i)
        columns << rec.fieldName(i);
    QVector<QVariantList> rows;
    // Reserves only when the query reports a positive row count.
    if (q.size() > 0)
        rows.reserve(q.size());
    while (q.next()) {
        QVariantList r;
        r.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            r << q.value(i);
        rows << std::move(r);
    }
    return fromRows(std::move(columns), std::move(rows));
}

MemberList MemberList::fromRows(QStringList columns, QVector<QVariantList> rows)
{
    MemberList l;
    l.columns_ = std::move(columns);
    l.rows_ = std::move(rows);
    // A column that is not there gives -1, so value() returns a null QVariant: id() reads 0 and
    // text() reads empty.
    l.idColumn_ = l.column(QStringLiteral("id"));
    l.keyColumn_ = {l.column(QStringLiteral("nome")), l.column(QStringLiteral("cpf")),
                    l.column(QStringLiteral("matricula"))};
    l.rowOfId_.reserve(l.rows_.size());
    // A duplicated id maps to its last row.
    for (int r = 0; r < l.size(); ++r)
        l.rowOfId_.insert(l.id(r), r);
    l.buildIndexes();
    return l;
}

void MemberList::buildIndexes()
{
    for (int k = 0; k < 3; ++k) {
        const auto key = SearchKey(k);
        QVector<QString> keys(size());
        // Each row is folded once here, so the sort's comparisons do not fold again.
        for (int r = 0; r < size(); ++r)
            keys[r] = searchFold(text(r, key));
        Index& ix = indexes_[std::size_t(k)];
        ix.rows.resize(size());
        std::iota(ix.rows.begin(), ix.rows.end(), 0);
        // Equal folded values order by id, so two "JOAO" rows with ids 12 and 7 sort 7 first and
        // the order is the same on every load.
        std::sort(ix.rows.begin(), ix.rows.end(), [&](int a, int b) {
            if (int c = keys[a].compare(keys[b]))
                return c < 0;
            return id(a) < id(b);
        });
        ix.positions.resize(size());
        ix.keys.resize(size());
        for (int p = 0; p < size(); ++p) {
            // positions is the inverse of rows, and keys is filled in position order, so it
            // ascends as lower_bound needs.
            ix.positions[ix.rows[p]] = p;
            ix.keys[p] = keys[ix.rows[p]];
        }
    }
}

QVariant MemberList::value(int row, int column) const
{
    // Out-of-range rows or columns, including the -1 of a missing column, give a null QVariant.
    if (row < 0 || row >= size() || column < 0 || column >= columns_.size())
        return QVariant();
    return rows_[row][column];
}

int MemberList::id(int row) const
{
    return value(row, idColumn_).toInt();
}

QString MemberList::text(int row, SearchKey key) const
{
    return value(row, keyColumn_[std::size_t(key)]).toString();
}

int MemberList::rowOfId(int id) const
{
    return rowOfId_.value(id, -1);
}

int MemberList::rowAt(SearchKey key, int position) const
{
    const Index& ix = index(key);
    return position >= 0 && position < ix.rows.size() ? ix.rows[position] : -1;
}

int MemberList::positionOf(SearchKey key, int row) const
{
    const Index& ix = index(key);
    return row >= 0 && row < ix.positions.size() ? ix.positions[row] : -1;
}

int MemberList::locate(SearchKey key, const QString& text) const
{
    if (text.isEmpty())
        return key == SearchKey::Matricula || isEmpty() ? -1 : 0;
    const Index& ix = index(key);
    const QString k = searchFold(text);
    // Keys sharing a prefix lie together, and the first of them is the first key not below it. For
    // example, keys "ANA", "JOAO", "JOSE" and text "jo" fold to "JO", which lands on "JOAO" at
    // position 1. If that key does not start with the text, no key does.
    const auto it = std::lower_bound(ix.keys.begin(), ix.keys.end(), k,
                                     [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return it != ix.keys.end() && it->startsWith(k) ? int(it - ix.keys.begin()) : -1;
}

std::optional<QString> MemberList::arrearsWarning(int row) const
{
    const QVariant flag = value(row, QStringLiteral("inadimplente"));
    // A null flag, from a missing column or a NULL value, gives no warning; only an explicit 0
    // does.
    if (!flag.isNull() && flag.toInt() == 0)
        return kArrearsWarning;
    return std::nullopt;
}

}  // namespace qv::members
