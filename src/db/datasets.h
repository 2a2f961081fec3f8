#pragma once
// The standing queries of the data module: each one's statement, the named
// parameters it takes and the area of the program that owns it. They are
// opened once the union is known and re-opened as operations need.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include "db/database.h"

namespace qv::db {

struct DatasetDef {
    QString name;
    QString sql;          // named placeholders (:codStr, :idSocio, ...)
    QStringList params;   // each placeholder once, as first spelled
    QString owner;        // source folder of the code that owns it
};

// In opening order: the login's own datasets first, then those opened
// right after it, then the ones opened on demand.
const QVector<DatasetDef>& sharedDatasets();
const DatasetDef* dataset(const QString& name);

// A statement with its named placeholders replaced by '?', and the names in
// order of appearance (a name used twice is listed twice). Text inside
// quotes, backticks and comments is left alone.
struct PositionalSql {
    QString sql;
    QStringList names;
};
PositionalSql toPositional(const QString& sql);

// Prepares the dataset, binds every placeholder from `params` (names are
// matched without regard to case; keys that the dataset does not use are
// ignored), executes it and returns the query. Throws DbError for an
// unknown dataset, a placeholder without a value, or a failed statement.
Query openDataset(QSqlDatabase db, const QString& name, const QVariantMap& params);
Query openDataset(QSqlDatabase db, const DatasetDef& def, const QVariantMap& params);

}  // namespace qv::db
