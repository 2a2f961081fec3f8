#pragma once
// The link under a connection, below what the driver shows: the server's
// id of the connection as the client library knows it (still readable after
// the link dropped, when the server can no longer be asked), cutting the
// link as a network fault would, and the hook through which tests and the
// stress tool cut it at chosen points.

#include <QSqlDatabase>
#include <QString>
#include <functional>

struct st_mysql;

namespace qv::db {

// The server's id of the connection, from the client library (no round
// trip); 0 when unknown.
qint64 serverThreadId(QSqlDatabase db);

// The client library's handle of the connection (a MYSQL*, declared here
// without the library's header), or null. Still there after the link
// dropped; whether it is open is the caller's question.
struct st_mysql* clientHandle(const QSqlDatabase& db);

// Cuts the connection's socket both ways, as a broken network would: the
// next exchange fails with a lost connection, and the server, seeing the
// socket closed, ends the session and rolls back what it had not committed.
// False when the socket could not be reached.
bool cutLink(QSqlDatabase db);

// Points at which a link can be made to fail.
enum class FaultPoint {
    BeforeStatement,  // the statement is never sent
    AfterCommitSent,  // COMMIT reached the server and took effect; its reply is lost
};

// Called at every fault point with the connection's name; true cuts the
// link there. Meant for tests and the stress tool; none is set in normal
// runs. The hook may be called from several threads at once.
using FaultHook = std::function<bool(const QString& connection, FaultPoint point)>;
void setFaultHook(FaultHook hook);

namespace detail {
// True when a hook is set and asks for a cut at this point (the link is
// then already cut).
bool faultAt(QSqlDatabase db, FaultPoint point);
}  // namespace detail

}  // namespace qv::db
