#pragma once
// "Acesso ao Sistema": the only way into the system.

#include <QString>
#include <QVector>
#include <optional>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"
#include "db/settings.h"

namespace qv {

class TDM;

struct UnionItem {
    int id = 0;
    QString caption;  // upper case, as the list shows it
    QString codStr() const { return QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0')); }
};

struct LoginInput {
    int unionIndex = -1;  // position in the union list, -1 for none chosen
    QString user;
    QString password;
    QString serverField;  // the "Servidor:" field as it stands
};

struct LoginPreparation {
    // False when the window must not accept input (the program ends).
    bool proceed = false;
    int serverVersion = 0;
    QVector<UnionItem> unions;
    int selected = -1;  // from "STR", -1 when absent or out of range
    QString caption;    // "Acesso ao Sistema V.4.0.3.8"
};

inline const QString kChooseUnion = QStringLiteral("Você deve escolher seu Sindicato!");
inline const QString kInvalidLogin = QStringLiteral("Usuário ou senha inválido!");
inline const QString kMaintenance =
    QStringLiteral("Estamos em manutenção no sistema! Por favor Tente novamente mais tarde.");
inline const QString kOffLine =
    QStringLiteral("Seu sindicato optou pelo uso OffLine. Por favor configure o computador!");
inline const QString kServerModuleUnreachable = QStringLiteral(
    "Não foi possível se conectar ao módulo Servidor! Verifique o Servidor e tente novamente.");
// The host typed in "Servidor:" could not be reached; the window stays.
inline const QString kServerUnreachable = QStringLiteral(
    "Não foi possível conectar ao servidor informado. Verifique o endereço do servidor e sua rede/internet.");
inline const QString kServerModuleClosed =
    QStringLiteral("Não foi possível se conectar ao módulo Servidor! Verifique o Servidor!");

class Login {
public:
    Login(TDM& dm, Dialogs& dialogs) : dm_(dm), dialogs_(dialogs) {}

    // Whether the server module must be checked: only for a server other
    // than the federation's own.
    bool needsServerModule() const;
    // Points the connection at the configured server, checks the version in
    // both directions and fills the union list. Throws db::DbError when the
    // server cannot be reached.
    LoginPreparation prepare();
    // "Entrar": nullopt on success (session filled, "Login" recorded, "STR"
    // stored); otherwise the refusal message, and nothing was written.
    // Run through TDM::run with one token per press: a repeat after a lost
    // link records the login once.
    std::optional<QString> enter(const LoginInput& in, const WriteToken& token = WriteToken());
    // The server field unlocks only for the installation's access code.
    bool unlocksServerField(const QString& typed) const;

    const QVector<UnionItem>& unions() const { return unions_; }

private:
    TDM& dm_;
    Dialogs& dialogs_;
    QVector<UnionItem> unions_;
};

}  // namespace qv
