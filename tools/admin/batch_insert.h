#pragma once
// Multi-row INSERT with bound values: rows are collected and sent a few
// hundred at a time through one prepared statement that is reused for
// every full batch. Table and column names are fixed by the caller's code;
// every value travels as a bound parameter.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <memory>

#include "db/database.h"

namespace qv::demo {

class BatchInsert {
public:
    BatchInsert(QSqlDatabase db, const QString& table, const QStringList& columns, int rowsPerStatement = 0);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // Values in column order; sends a statement whenever a batch is full.
    void add(std::initializer_list<QVariant> row);
    // Sends what is pending. Must be called before the transaction commits.
    void flush();
    qint64 rows() const { return sent_ + pendingRows(); }

private:
    int pendingRows() const { return int(pending_.size()) / int(columns_.size()); }
    QString statement(int rows) const;
    void send(db::Query& q);

    QSqlDatabase db_;
    QString table_;
    QStringList columns_;
    int perStatement_;
    QVector<QVariant> pending_;
    std::unique_ptr<db::Query> full_;
    qint64 sent_ = 0;
};

}  // namespace qv::demo
