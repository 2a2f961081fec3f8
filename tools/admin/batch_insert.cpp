/*
 * Collects rows of bound values and sends them as multi-row INSERT statements. add appends a row's
 * values to pending_; once perStatement_ rows are pending, it sends them through a statement
 * prepared on first use and kept in full_. flush sends whatever remains through a statement sized
 * to exactly that many rows.
 */
#include "batch_insert.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv::demo {

namespace {

// The server accepts at most 65535 placeholders in one prepared statement.
constexpr int kMaxPlaceholders = 60000;
// Rows per statement when the caller passes zero or a negative count.
constexpr int kDefaultRows = 800;

}  // namespace

BatchInsert::BatchInsert(QSqlDatabase db, const QString& table, const QStringList& columns, int rowsPerStatement)
    : db_(db), table_(table), columns_(columns)
{
    // With 28 columns the cap is 60000 / 28 = 2142 rows, so one statement stays under
    // kMaxPlaceholders placeholders.
    const int cap = kMaxPlaceholders / int(columns_.size());
    perStatement_ = std::clamp(rowsPerStatement > 0 ? rowsPerStatement : kDefaultRows, 1, cap);
    pending_.reserve(perStatement_ * columns_.size());
}

BatchInsert::~BatchInsert() = default;

QString BatchInsert::statement(int rows) const
{
    QString one = QStringLiteral("(?");
    for (qsizetype i = 1; i < columns_.size(); ++i)
        one += QStringLiteral(",?");
    one += QLatin1Char(')');
    // For columns a,b and rows 2 this yields INSERT INTO t (a,b) VALUES (?,?),(?,?).
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table_, columns_.join(QLatin1Char(',')));
    sql.reserve(sql.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += QLatin1Char(',');
        sql += one;
    }
    return sql;
}

void BatchInsert::send(db::Query& q)
{
    // One statement text serves every full batch; only its values change.
    q.rebind(pending_);
    q.exec();
    // pendingRows is read before the clear, so sent_ grows by the rows just executed.
    sent_ += pendingRows();
    pending_.clear();
}

void BatchInsert::add(std::initializer_list<QVariant> row)
{
    Q_ASSERT(qsizetype(row.size()) == columns_.size());
    for (const QVariant& v : row)
        pending_.push_back(v);
    if (pendingRows() >= perStatement_) {
        // Every full batch has the same row count, so this statement is built once and reused.
        if (!full_)
            full_ = std::make_unique<db::Query>(db_, statement(perStatement_));
        send(*full_);
    }
}

void BatchInsert::flush()
{
    if (pending_.isEmpty())
        return;
    // The remainder is usually shorter than perStatement_, so it gets a statement of its own.
    db::Query tail(db_, statement(pendingRows()));
    send(tail);
}

}  // namespace qv::demo
