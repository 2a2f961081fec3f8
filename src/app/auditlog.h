#pragma once
// Reading the audit log for the master's viewer, a page at a time: the
// viewer never holds more rows than the user has scrolled through, so an
// audit write costs the same with a thousand or a million rows.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

#include "app/session.h"

namespace qv::auditlog {

struct Filter {
    QString caption;  // "Sócios", ..., "Todos"
    QString modulo;   // value matched with LIKE: "Sócios", ..., "%"
};
// The viewer's eight options, in their order; "Sócios" first (selected at start).
const QVector<Filter>& filters();

struct Entry {
    qint64 id = 0;
    QString usuario;  // empty when the user was deleted
    QDateTime time;
    QString acao;
    QString modulo;
    QString dados;
};

// Position after the last row of a page, newest first.
struct Cursor {
    QDateTime time;
    qint64 id = 0;
};

// One page of the union's entries matching `modulo`, newest first, after
// `after` (the start when empty). Entries before 2020-01-01 are never shown.
// Only the master reads the log: anyone else gets an empty page.
QVector<Entry> page(QSqlDatabase db, const Session& s, const QString& modulo, const std::optional<Cursor>& after,
                    int size);

}  // namespace qv::auditlog
