#pragma once
// Who is working and for which union, filled once by a successful login
// and unchanged for the rest of the run.

#include <QString>

namespace qv {

inline constexpr int kClientVersion = 4038;

struct Session {
    QString codStr;     // four digits; scopes every per-union statement
    int usa = 0;        // Usa.id of the user; written into every audit entry
    QString nomeUsr;
    QString codReg;     // regional office of the union
    QString sindicato;  // the union's municipality
    int aparencia = 0;
    // Restriction flags: true takes the area away from the user.
    bool p1 = false;  // "Controle de Sócios"
    bool p2 = false;  // "Controle de Mensalidades"
    bool p3 = false;  // "Fluxo de Caixa"
    bool p4 = false;  // "Configurações"
    bool p5 = false;  // "Convênios"
    bool master = false;
    QString servidor;
    QString porta;
    QString base;
    int ver = kClientVersion;

    bool loggedIn() const { return usa != 0 && !codStr.isEmpty(); }
};

// The areas that the restriction flags close.
enum class Area { Members, Dues, CashBook, Settings, Agreements, AuditLog };

// True when the session may work in the area. Operations check it as well
// as the screens, so a restricted session is refused even without a tab.
bool allowed(const Session& s, Area area);

inline const QString kNoTabPermission = QStringLiteral("Você não tem permissão para utilizar esta aba!");
inline const QString kNoUpdatePermission =
    QStringLiteral("Você não tem permisssão para atualizar essas informações!");

}  // namespace qv
