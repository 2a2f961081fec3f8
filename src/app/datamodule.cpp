#include "app/datamodule.h"

#include "db/link.h"

namespace qv {

namespace {
constexpr int kUnknownThread = 1094;
}

QString failureMessage(const db::DbError& e)
{
    return e.isConnectionLost() ? kLinkDown : kDatabaseFailed;
}

TDM::TDM(InstallationSettings install, Dialogs& dialogs, QString connection)
    : install_(std::move(install)), dialogs_(dialogs), connection_(std::move(connection))
{
}

TDM::~TDM()
{
    db::disconnect(connection_);
}

void TDM::start()
{
    UserSettings::writeConnectionValues(install_);
    open();
    session.servidor = UserSettings::servidor();
    session.porta = UserSettings::porta();
    session.base = UserSettings::database();
    session.ver = kClientVersion;
}

void TDM::open()
{
    db::connect(connection_, install_.connParams());
}

void TDM::reopen(const QString& host, int port, const QString& database)
{
    const QSqlDatabase before = db();
    const QString oldHost = before.hostName();
    const int oldPort = before.port();
    const QString oldDatabase = before.databaseName();
    db::ConnParams p = install_.connParams();
    // The other nodes stand in only for a node of the installation's own
    // cluster; any other server (a union's own) has none.
    const db::Endpoint to{host, port};
    if (!install_.dbHosts.contains(to)) {
        p.others.clear();
    } else {
        p.others = install_.dbHosts;
        p.others.removeAll(to);
    }
    p.host = host;
    p.port = port;
    p.database = database;
    try {
        db::connect(connection_, p);
    } catch (const db::DbError&) {
        // Left pointing where it worked before, so the handler's re-open
        // finds the server the user had, not the one that failed.
        if (!oldHost.isEmpty()) {
            QSqlDatabase c = db();
            c.setHostName(oldHost);
            c.setPort(oldPort);
            c.setDatabaseName(oldDatabase);
        }
        throw;
    }
}

void TDM::reloadConfig()
{
    db::Query q = db::exec(db(), QStringLiteral("SELECT * FROM Config WHERE codstr = ?"), {session.codStr});
    config = q.next() ? q.raw().record() : QSqlRecord();
}

void TDM::setBusy(bool busy)
{
    emit busyChanged(busy);
}

bool TDM::tryReopen()
{
    try {
        const db::Endpoint before = db::endpointOf(connection_);
        db::reconnect(connection_);
        // A server's connection ids are its own: on another node of a
        // cluster the old id names somebody else's connection. The node
        // left behind ends the dropped one by itself, and a transaction of
        // it that still commits there meets the repeat in the cluster's
        // certification (the write token is the same row), never twice.
        if (!(db::endpointOf(connection_) == before))
            abandoned_ = 0;
        if (abandoned_ > 0) {
            // The dropped connection may still be alive on the server, in
            // the middle of its transaction: end it before anything runs
            // again, so the repeat meets its outcome, never races it.
            try {
                db::exec(db(), QStringLiteral("KILL ?"), {abandoned_});
            } catch (const db::DbError& e) {
                if (e.code() != kUnknownThread)
                    throw;
            }
            abandoned_ = 0;
        }
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool TDM::restoreLink(bool& silentTried)
{
    if (!silentTried) {
        silentTried = true;
        if (tryReopen())
            return true;
    }
    for (;;) {
        setBusy(false);
        const bool yes = dialogs_.ask(QStringLiteral("Confirma"), kConnectionLostQuestion);
        setBusy(true);
        if (!yes) {
            gaveUp_ = true;
            emit linkGivenUp();
            return false;
        }
        if (tryReopen())
            return true;
    }
}

bool TDM::run(const std::function<void()>& operation)
{
    if (gaveUp_)
        return false;
    if (depth_++ == 0)
        setBusy(true);
    struct Leave {
        TDM& dm;
        ~Leave()
        {
            if (--dm.depth_ == 0)
                dm.setBusy(false);
        }
    } leave{*this};

    bool silentTried = false;
    for (;;) {
        if (gaveUp_)
            return false;
        if (!db().isOpen()) {
            if (!restoreLink(silentTried))
                return false;
            continue;
        }
        try {
            operation();
            return true;
        } catch (const db::DbError& e) {
            if (!e.isConnectionLost())
                throw;
            ++losses_;
            if (const qint64 id = db::serverThreadId(db()); id > 0)
                abandoned_ = id;
            // Nothing more goes over this link: the next pass re-opens it.
            QSqlDatabase c = db();
            c.close();
        }
    }
}

std::optional<Written> TDM::runOnce(const std::function<QString()>& work)
{
    const WriteToken token;
    Written w;
    if (!run([&] { w = applyOnce(db(), session.codStr, token, work); }))
        return std::nullopt;
    return w;
}

}  // namespace qv
