#pragma once
// The data module: the connections, the session and the union's settings
// for the whole run.

#include <QSqlDatabase>
#include <QSqlRecord>
#include <functional>

#include "app/dialogs.h"
#include "app/session.h"
#include "db/database.h"
#include "db/settings.h"

namespace qv {

inline const QString kConnectionLostQuestion = QStringLiteral(
    "Conexão com o banco de dados perdida, verifique sua rede/internet. Tentar reconectar?");

class TDM {
public:
    // `connection` names the main connection; only tools and tests that
    // act as several workstations in one process use another name.
    TDM(InstallationSettings install, Dialogs& dialogs, QString connection = QString::fromLatin1(db::kMain));
    ~TDM();

    // Start-up: rewrites the user's connection values from the
    // installation, opens `Socios` and reads the values back into the
    // session. Throws db::DbError when the server cannot be reached.
    void start();
    // Opens `Socios` with the installation's parameters. Throws db::DbError.
    void open();
    // Re-points `Socios` at another host/port/database and opens it again.
    void reopen(const QString& host, int port, const QString& database);

    QSqlDatabase db() const { return db::connection(connection_); }
    const QString& connectionName() const { return connection_; }
    const InstallationSettings& install() const { return install_; }
    Dialogs& dialogs() { return dialogs_; }

    Session session;
    // The union's Config row, read at login and re-read after settings saves.
    QSqlRecord config;
    void reloadConfig();

    // Runs one operation (which opens its own transaction). When the link
    // to the server is lost, asks whether to reconnect: Yes reconnects and
    // runs the whole operation again from the start; No returns false and
    // marks the run as ending. Other database errors propagate.
    bool run(const std::function<void()>& operation);
    bool connectionGivenUp() const { return gaveUp_; }

private:
    InstallationSettings install_;
    Dialogs& dialogs_;
    QString connection_;
    bool gaveUp_ = false;
};

}  // namespace qv
