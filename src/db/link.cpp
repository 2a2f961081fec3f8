/*
 * Reaches below the Qt SQL driver to a connection's MySQL client handle, to read its server thread
 * id and to shut down its socket. A process-wide fault hook, kept behind a mutex and flagged by an
 * atomic, decides at each fault point whether detail::faultAt cuts the link.
 */
#include "db/link.h"

#include <QSqlDriver>
#include <QVariant>
#include <atomic>
#include <memory>
#include <mysql.h>
#include <mutex>
#include <sys/socket.h>

namespace qv::db {

namespace {


std::mutex hookMutex;
std::shared_ptr<const FaultHook> hookPtr;
// Lets faultAt skip the mutex altogether while no hook is set.
std::atomic<bool> hookSet{false};

}  // namespace

qint64 serverThreadId(QSqlDatabase db)
{
    MYSQL* mysql = clientHandle(db);
    return mysql ? qint64(mysql_thread_id(mysql)) : 0;
}

st_mysql* clientHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver registers the handle under the struct's own name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    // The variant holds the MYSQL* itself; constData points at that pointer.
    return *static_cast<MYSQL* const*>(h.constData());
}

bool cutLink(QSqlDatabase db)
{
    MYSQL* mysql = clientHandle(db);
    if (!mysql)
        return false;
    const int fd = int(mysql_get_socket(mysql));
    return fd >= 0 && ::shutdown(fd, SHUT_RDWR) == 0;
}

void setFaultHook(FaultHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    hookPtr = hook ? std::make_shared<const FaultHook>(std::move(hook)) : nullptr;
    hookSet = bool(hookPtr);
}

namespace detail {

bool faultAt(QSqlDatabase db, FaultPoint point)
{
    if (!hookSet.load(std::memory_order_relaxed))
        return false;
    std::shared_ptr<const FaultHook> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        // The hook is copied under the lock and called outside it, so setFaultHook can replace it
        // during a call and concurrent callers don't wait on one another.
        hook = hookPtr;
    }
    if (!hook || !(*hook)(db.connectionName(), point))
        return false;
    return cutLink(db);
}

}  // namespace detail

}  // namespace qv::db
