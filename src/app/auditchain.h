#pragma once
// The audit log's chain: each union's entries linked by hashes, so that an
// entry changed, deleted or slipped in behind the program's back shows.
//
// Entry n of a union (Log.elo = n, from 1) stores
//     hashElo = SHA-256(encoding of its fields, then hashElo of entry n-1)
// with 32 zero bytes before entry 1. LogCadeia keeps the union's head (the
// last place and hash): gravaLog moves it in the entry's own transaction,
// under the head row's lock. Entries from before the chain (elo NULL) are
// not part of it and are only counted.
//
// The encoding is fixed here and must never change for rows already
// written: the tag "QVLOG1", then codstr, elo, user, time, acao, modulo and
// dados, each as a 4-byte big-endian length and its UTF-8 bytes (numbers as
// decimal text, time as "yyyy-MM-dd HH:mm:ss"; NULL as the length
// 0xFFFFFFFF and nothing after it), then the previous hash.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

#include "app/session.h"

namespace qv::auditchain {

inline constexpr int kHashSize = 32;

// An entry's fields as the hash sees them; a null QVariant is NULL.
struct Fields {
    QString codstr;
    qint64 elo = 0;
    QVariant user;    // int
    QVariant time;    // "yyyy-MM-dd HH:mm:ss"
    QVariant acao;
    QVariant modulo;
    QVariant dados;
};

QByteArray entryHash(const Fields& f, const QByteArray& previous);

// Appends an entry to the union's chain: the caller's connection and
// transaction, the head locked until it ends. Normally two statements (the
// head moved on from where this connection last left it, and the entry);
// when another workstation wrote meanwhile, the head is read under lock
// first.
void append(QSqlDatabase db, const QString& codstr, int user, const QString& time, const QString& acao,
            const QString& modulo, const QString& dados);

struct Check {
    enum class Result { Intact, Changed, Deleted, Inserted, Refused };
    Result result = Result::Intact;
    qint64 checked = 0;    // entries of the chain that matched
    qint64 unchained = 0;  // entries from before the chain, not checked
    // The first entry that does not match: its id in Log and its place in
    // the chain (0 when it has none: slipped in without one). For a
    // deletion, the entry that follows the gap (0 when the last ones went)
    // and the first missing place.
    qint64 id = 0;
    qint64 elo = 0;
    QString time;  // dd/mm/yyyy hh:mm:ss of that entry, when there is one
    QByteArray head;  // the head's hash, to note down and compare later
    QString message;  // what the user is told
    bool ok() const { return result == Result::Intact; }
};

// Walks the union's chain from its start; `progress` (optional) hears the
// entries checked so far and the chain's length. Throws db::DbError.
Check verify(QSqlDatabase db, const QString& codstr,
             const std::function<void(qint64 done, qint64 total)>& progress = {});
// The same for the master's "Verificar integridade"; anyone else is refused.
Check verify(QSqlDatabase db, const Session& s);

}  // namespace qv::auditchain
