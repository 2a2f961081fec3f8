#include "app/login.h"

#include "app/audit.h"
#include "app/datamodule.h"
#include "db/dates.h"
#include "db/secrets.h"

namespace qv {

bool Login::needsServerModule() const
{
    return dm_.session.servidor.compare(dm_.install().federationHost, Qt::CaseInsensitive) != 0;
}

LoginPreparation Login::prepare()
{
    Session& s = dm_.session;
    LoginPreparation prep;
    dm_.reopen(s.servidor, s.porta.toInt(), s.base);

    prep.caption = QStringLiteral("Acesso ao Sistema V.") + dates::dottedVersion(s.ver);
    prep.serverVersion = db::scalar(dm_.db(), QStringLiteral("SELECT versao FROM Versao LIMIT 1")).toInt();
    if (prep.serverVersion != s.ver) {
        // Any difference, newer or older, stops this client.
        if (dialogs_.ask(QStringLiteral("Confirma"),
                         QStringLiteral("Existe uma nova versão disponível! Deseja abrir a página da LAVRANA "
                                        "para baixar a nova versão ")
                             + dates::dottedVersion(prep.serverVersion)))
            dialogs_.openUrl(dm_.install().downloadPage());
        return prep;
    }

    unions_.clear();
    db::Query q = db::exec(dm_.db(), QStringLiteral("SELECT Cod id, CASE WHEN Nome <> '' THEN Nome ELSE Munnome END str "
                                                    "FROM COMUM.dbasico ORDER BY str"));
    while (q.next()) {
        QString caption = q.value(1).toString().trimmed();
        if (caption.isEmpty())
            continue;
        unions_.push_back({q.value(0).toInt(), caption.toUpper()});
    }
    prep.unions = unions_;
    bool ok = false;
    int pos = UserSettings::str().toInt(&ok);
    prep.selected = ok && pos >= 0 && pos < unions_.size() ? pos : -1;
    prep.proceed = true;
    return prep;
}

std::optional<QString> Login::enter(const LoginInput& in, const WriteToken& token)
{
    Session& s = dm_.session;
    // Compared with the host the connection points at now: after a failed
    // switch, typing the original host back points it there again.
    if (!in.serverField.isEmpty() && in.serverField != dm_.db().hostName()) {
        try {
            dm_.reopen(in.serverField, s.porta.toInt(), s.base);
        } catch (const db::DbError&) {
            return kServerUnreachable;
        }
    }
    if (in.unionIndex < 0 || in.unionIndex >= unions_.size())
        return kChooseUnion;
    const QString codStr = unions_[in.unionIndex].codStr();

    // The password is compared in its stored (encrypted) form, computed
    // here: neither the typed password nor the key reaches the server or
    // its logs, and the password is never read back. Name and password are
    // bound values, so quotes or backslashes typed in them are only text.
    db::Query q = db::exec(
        dm_.db(),
        // The maintenance threshold and the union's off-line switch ride
        // along: one round trip answers every check of the login.
        QStringLiteral("SELECT U.id, U.codStr, U.nome, U.aparencia, U.p1, U.p2, U.p3, U.p4, U.p5, U.master, "
                       "D.CodReg, D.Munnome, CC.vezes, "
                       "(SELECT L.vezes FROM Logins L ORDER BY L.id LIMIT 1), "
                       "(SELECT C.offLine FROM Config C WHERE C.codstr = U.codStr ORDER BY C.id LIMIT 1) "
                       "FROM Usa U LEFT JOIN COMUM.dbasico D ON U.codStr = D.Cod "
                       "LEFT JOIN CONTROLE CC ON U.codStr = CC.codstr "
                       "WHERE U.codStr = ? AND U.nome = ? AND U.senha = ?"),
        {codStr, in.user, storedPassword(in.password, dm_.install().passwordKey)});
    int rows = 0;
    Session found = s;
    int logins = 0, threshold = 0, offLine = 0;
    while (q.next()) {
        if (++rows > 1)
            break;
        found.usa = q.value(0).toInt();
        found.codStr = q.value(1).toString();
        found.nomeUsr = q.value(2).toString();
        found.aparencia = q.value(3).toInt();
        found.p1 = q.value(4).toBool();
        found.p2 = q.value(5).toBool();
        found.p3 = q.value(6).toBool();
        found.p4 = q.value(7).toBool();
        found.p5 = q.value(8).toBool();
        found.master = q.value(9).toBool();
        found.codReg = q.value(10).toString();
        found.sindicato = q.value(11).toString();
        logins = q.value(12).toInt();  // NULL (no CONTROLE row) counts as 0
        threshold = q.value(13).toInt();
        offLine = q.value(14).toInt();
    }
    if (rows != 1)
        return kInvalidLogin;

    if (logins < threshold)
        return kMaintenance;
    if (offLine != 0)
        return kOffLine;

    s = found;
    dm_.reloadConfig();
    applyOnce(dm_.db(), s.codStr, token, [&] {
        gravaLog(dm_.db(), s, QStringLiteral("Login"), QStringLiteral("Login/Logout"),
                 QStringLiteral("Entrou no sistema"));
        return QString();
    });
    UserSettings::setStr(in.unionIndex);
    return std::nullopt;
}

bool Login::unlocksServerField(const QString& typed) const
{
    const QString& code = dm_.install().accessCode;
    return !code.isEmpty() && typed == code;
}

}  // namespace qv
