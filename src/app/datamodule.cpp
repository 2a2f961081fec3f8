#include "app/datamodule.h"

namespace qv {

TDM::TDM(InstallationSettings install, Dialogs& dialogs) : install_(std::move(install)), dialogs_(dialogs) {}

TDM::~TDM()
{
    db::disconnect(QString::fromLatin1(db::kMain));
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
    db::connect(QString::fromLatin1(db::kMain), install_.connParams());
}

void TDM::reopen(const QString& host, int port, const QString& database)
{
    db::ConnParams p = install_.connParams();
    p.host = host;
    p.port = port;
    p.database = database;
    db::connect(QString::fromLatin1(db::kMain), p);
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
                db::reconnect(QString::fromLatin1(db::kMain));
            } catch (const db::DbError&) {
                // Still down: the loop asks again.
            }
        }
    }
}

}  // namespace qv
