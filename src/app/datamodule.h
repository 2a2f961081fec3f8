#pragma once
// The data module: the connections, the session and the union's settings
// for the whole run, and the connection-loss handler that every operation
// goes through.

#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <functional>
#include <optional>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"
#include "db/database.h"
#include "db/settings.h"

namespace qv {

inline const QString kConnectionLostQuestion = QStringLiteral(
    "Conexão com o banco de dados perdida, verifique sua rede/internet. Tentar reconectar?");

// What a user is told about a failed statement: never the driver's own
// text, which means nothing to an office clerk (and is never empty).
QString failureMessage(const db::DbError& e);
inline const QString kLinkDown =
    QStringLiteral("Conexão com o banco de dados perdida, verifique sua rede/internet.");
inline const QString kDatabaseFailed = QStringLiteral(
    "Falha ao acessar o banco de dados. Verifique sua internet e tente novamente, se o problema persistir entre "
    "em contato com a LAVRANA");

class TDM : public QObject {
    Q_OBJECT
public:
    // `connection` names the main connection; only tools and tests that
    // act as several workstations in one process use another name.
    TDM(InstallationSettings install, Dialogs& dialogs, QString connection = QString::fromLatin1(db::kMain));
    ~TDM() override;

    // Start-up: rewrites the user's connection values from the
    // installation, opens `Socios` and reads the values back into the
    // session. Throws db::DbError when the server cannot be reached.
    void start();
    // Opens `Socios` with the installation's parameters. Throws db::DbError.
    void open();
    // Re-points `Socios` at another host/port/database and opens it again.
    // Throws db::DbError; the connection then stays closed, pointed at the
    // values it had, which the handler's re-open tries.
    void reopen(const QString& host, int port, const QString& database);

    QSqlDatabase db() const { return db::connection(connection_); }
    const QString& connectionName() const { return connection_; }
    const InstallationSettings& install() const { return install_; }
    Dialogs& dialogs() { return dialogs_; }

    Session session;
    // The union's Config row, read at login and re-read after settings saves.
    QSqlRecord config;
    void reloadConfig();

    // The connection-loss handler: runs one operation on an open link.
    // A lost link (a closed connection included) is first re-opened
    // silently, once; when that fails the user is asked whether to
    // reconnect. Yes with the server still out of reach asks again and runs
    // nothing; Yes with the link back ends the old connection on the server
    // (so nothing of it can still commit) and runs the whole operation again
    // from the start. No returns false, marks the run as ending and emits
    // linkGivenUp(); every later call then returns false at once.
    // Other database errors propagate as db::DbError.
    bool run(const std::function<void()>& operation);
    // One user action's write, applied once: `work` runs as one transaction
    // guarded by a write token (app/writetoken.h) through run(). Returns the
    // outcome `work` returned, or the one an earlier run committed when the
    // link dropped before its reply; nullopt when the user gave the link up.
    std::optional<Written> runOnce(const std::function<QString()>& work);

    bool connectionGivenUp() const { return gaveUp_; }
    // Times a lost link was found (for the stress tool's report).
    int linkLosses() const { return losses_; }

signals:
    // The user answered No to the reconnect question: the run ends.
    void linkGivenUp();
    // True when an operation starts, false when it ends or waits for the
    // user's answer (the screens show a wait cursor meanwhile).
    void busyChanged(bool busy);

private:
    // Re-opens the link; on the first failure of a cycle silently, then by
    // asking. False when the user gave it up.
    bool restoreLink(bool& silentTried);
    bool tryReopen();
    void setBusy(bool busy);

    InstallationSettings install_;
    Dialogs& dialogs_;
    QString connection_;
    bool gaveUp_ = false;
    int depth_ = 0;
    int losses_ = 0;
    qint64 abandoned_ = 0;  // server id of a dropped connection not yet ended
};

}  // namespace qv
