#include "app/datamodule.h"

namespace qv {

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
    db::ConnParams p = install_.connParams();
    p.host = host;
    p.port = port;
    p.database = database;
    db::connect(connection_, p);
}

void TDM::reloadConfig()
{
    db::Query q = db::exec(db(), QStringLiteral("SELECT * FROM Config WHERE codstr = ?"), {session.codStr});
    config = q.next() ? q.raw().record() : QSqlRecord();
}

bool TDM::run(const std::function<void()>& operation)
{
    for (;;) {
        try {
            operation();
            return true;
        } catch (const db::DbError& e) {
            if (!e.isConnectionLost())
                throw;
            if (!dialogs_.ask(QStringLiteral("Confirma"), kConnectionLostQuestion)) {
                gaveUp_ = true;
                return false;
            }
            try {
                db::reconnect(connection_);
            } catch (const db::DbError&) {
                // Still down: the loop asks again.
            }
        }
    }
}

}  // namespace qv
