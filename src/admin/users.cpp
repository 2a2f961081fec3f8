/*
 * Manages the union's users in table Usa: listing them, creating one, changing restrictions,
 * deleting one and changing one's own password. Each write goes through applyWrite and adds a
 * gravaLog entry. The row it touches is read and locked again inside the transaction, so checks
 * made earlier, or before a dialog, still hold when it writes. Passwords are only compared and
 * stored in the form that storedPassword gives with the caller's key.
 */
#include "admin/users.h"

#include "app/audit.h"
#include "db/database.h"
#include "db/secrets.h"
#include "db/text.h"

namespace qv::admin {

namespace {

const QString kModulo = QStringLiteral("Configurações");
// Usa.nome and Usa.senha (the encrypted form) as the table holds them.
constexpr int kNomeMax = 50;
// A limit on the encrypted form, not on the typed password, so checkPassword encrypts to measure
// it.
constexpr int kSenhaStoredMax = 200;

std::optional<QString> checkPassword(const QString& senha, const QString& key)
{
    if (storedPassword(senha, key).size() > kSenhaStoredMax)
        return kPasswordTooLong;
    return std::nullopt;
}

struct Target {
    QString nome;
    bool master = false;
};

// The user `id` of the session's union; locked when inside a transaction.
std::optional<Target> readTarget(QSqlDatabase db, const Session& s, int id, bool lock)
{
    // FOR UPDATE is added only when lock is set. Rows outside the session's codStr are never
    // found.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT nome, master FROM Usa WHERE id = ? AND codStr = ?")
                               + (lock ? QStringLiteral(" FOR UPDATE") : QString()),
                           {id, s.codStr});
    if (!q.next())
        return std::nullopt;
    return Target{q.value(0).toString(), q.value(1).toBool()};
}

}  // namespace

QString userNameTakenMessage(const QString& existing)
{
    return QStringLiteral("Já existe o usuário ") + existing
           + QStringLiteral(" neste sindicato. Escolha outro nome: maiúsculas, minúsculas, acentos e espaços no "
                            "final não diferenciam um usuário de outro.");
}

QString deleteQuestion(const QString& nome)
{
    return QStringLiteral("Você deseja excluir o usuário ") + nome + QStringLiteral("?");
}

std::optional<QString> checkNewUserName(QSqlDatabase db, const Session& s, const QString& nome)
{
    // Matches by the database's comparison of nome. The message shows the stored spelling of the
    // earliest user with that name. FOR UPDATE locks it while the caller's transaction runs.
    const QVariant existing = db::scalar(
        db, QStringLiteral("SELECT nome FROM Usa WHERE codStr = ? AND nome = ? ORDER BY id LIMIT 1 FOR UPDATE"),
        {s.codStr, nome});
    if (!existing.isValid())
        return std::nullopt;
    return userNameTakenMessage(existing.toString());
}

QVector<UserRow> listUsers(QSqlDatabase db, const Session& s)
{
    QVector<UserRow> rows;
    // Without the settings area the list is empty, not refused.
    if (!allowed(s, Area::Settings))
        return rows;
    db::Query q = db::exec(
        db, QStringLiteral("SELECT id, nome, master, p1, p2, p3, p4, p5 FROM Usa WHERE codStr = ? ORDER BY id"),
        {s.codStr});
    while (q.next()) {
        UserRow u;
        u.id = q.value(0).toInt();
        u.nome = q.value(1).toString();
        u.master = q.value(2).toBool();
        u.r = {q.value(3).toBool(), q.value(4).toBool(), q.value(5).toBool(), q.value(6).toBool(),
               q.value(7).toBool()};
        rows.push_back(u);
    }
    return rows;
}

Restrictions inheritedRestrictions(const Session& s)
{
    // A master passes no restrictions on. Other users pass p1 to p4, and p5 is never forced.
    if (s.master)
        return {};
    return {s.p1, s.p2, s.p3, s.p4, false};
}

Outcome createUser(QSqlDatabase db, const Session& s, const QString& passwordKey, const NewUser& in,
                   const WriteToken& token)
{
    if (!allowed(s, Area::Settings))
        return refused(kNoUpdatePermission);
    // Blanks alone are no name: the login would take them for an empty one.
    if (in.nome.trimmed().isEmpty())
        return refused(kNeedUserName);
    if (in.senha.isEmpty())
        return refused(kNeedPassword);
    if (in.senha != in.confirmacao)
        return refused(kPasswordConfirm);
    const Restrictions must = inheritedRestrictions(s);
    // A new user must keep every restriction its creator has. A creator with p2 set cannot create
    // a user without p2.
    if ((must.p1 && !in.r.p1) || (must.p2 && !in.r.p2) || (must.p3 && !in.r.p3) || (must.p4 && !in.r.p4))
        return refused(kLessRestricted);
    if (auto m = text::checkLength(in.nome, kNomeMax, QStringLiteral("Nome Usuário")))
        return refused(*m);
    if (auto m = checkPassword(in.senha, passwordKey))
        return refused(*m);

    return applyWrite(db, s, token, [&] {
        // Checked again inside the transaction, so two workstations creating the same name cannot
        // both insert.
        if (auto taken = checkNewUserName(db, s, in.nome))
            throw Refused{*taken};
        // New users are never master, and p5 and aparencia start at 0.
        db::exec(db,
                 QStringLiteral("INSERT INTO Usa (codStr, master, p1, nome, p2, p3, p4, p5, aparencia, senha) "
                                "VALUES (?, 0, ?, ?, ?, ?, ?, 0, 0, ?)"),
                 {s.codStr, in.r.p1, in.nome, in.r.p2, in.r.p3, in.r.p4, storedPassword(in.senha, passwordKey)});
        gravaLog(db, s, QStringLiteral("Incluiu"), kModulo, QStringLiteral("Usuário: ") + in.nome);
    });
}

Outcome saveRestrictions(QSqlDatabase db, const Session& s, int id, const Restrictions& r, const WriteToken& token)
{
    if (!allowed(s, Area::Settings))
        return refused(kNoUpdatePermission);
    if (!s.master)
        return refused(kOnlyMaster);
    if (id <= 0)
        return refused(kSelectUser);
    return applyWrite(db, s, token, [&] {
        // Locked so that the master flag read here still holds at the update.
        const std::optional<Target> t = readTarget(db, s, id, true);
        if (!t)
            throw Refused{kUserGone};
        if (t->master)
            throw Refused{kCannotRestrictMaster};
        db::exec(db, QStringLiteral("UPDATE Usa SET p1 = ?, p2 = ?, p3 = ?, p4 = ? WHERE id = ? AND codStr = ?"),
                 {r.p1, r.p2, r.p3, r.p4, id, s.codStr});
        gravaLog(db, s, QStringLiteral("Alterou"), kModulo, QStringLiteral("Restrições Usuário: ") + t->nome);
    });
}

Outcome deleteUser(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id, const WriteToken& token)
{
    if (!allowed(s, Area::Settings))
        return refused(kNoUpdatePermission);
    // A repeat after a lost reply: the row is gone because this very
    // action removed it.
    if (token.committed(db))
        return Outcome{true, QString()};
    if (!s.master)
        return refused(kOnlyMaster);
    if (id <= 0)
        return refused(kSelectUser);
    // A user cannot delete himself.
    if (id == s.usa)
        return refused(kUserInUse);
    const std::optional<Target> t = readTarget(db, s, id, false);
    if (!t)
        return refused(kUserGone);
    if (t->master)
        return refused(kMasterUndeletable);
    // The user said No: not done, with an empty message.
    if (!dialogs.askDestructive(kDeleteCaption, deleteQuestion(t->nome)))
        return Outcome{false, QString()};
    return applyWrite(db, s, token, [&] {
        // Read again after the dialog, since the row may have changed while it was open.
        const std::optional<Target> now = readTarget(db, s, id, true);
        if (!now)
            throw Refused{kUserGone};
        if (now->master)
            throw Refused{kMasterUndeletable};
        // The entry first, so that it names the user it records.
        gravaLog(db, s, QStringLiteral("Excluiu"), kModulo, QStringLiteral("Usuário: ") + now->nome);
        // master = 0 in the WHERE as well, besides the check above.
        db::exec(db, QStringLiteral("DELETE FROM Usa WHERE id = ? AND codStr = ? AND master = 0"), {id, s.codStr});
    });
}

Outcome changeOwnPassword(QSqlDatabase db, const Session& s, const QString& passwordKey, const PasswordChange& in,
                          const WriteToken& token)
{
    // The check runs inside the write: a repeat after a lost reply finds the
    // token and never compares the old password with the new stored one.
    return applyWrite(db, s, token, [&] {
        // The session user's own row: a user of another union with the same
        // name plays no part.
        const QVariant own =
            db::scalar(db, QStringLiteral("SELECT id FROM Usa WHERE id = ? AND codStr = ? AND senha = ? FOR UPDATE"),
                       {s.usa, s.codStr, storedPassword(in.atual, passwordKey)});
        if (!own.isValid())
            throw Refused{kWrongCurrentPassword};
        // Refusals come in order: a wrong current password is reported before new passwords that
        // differ, then an empty one, then one too long.
        if (in.nova != in.confirmacao)
            throw Refused{kNewPasswordsDiffer};
        // An empty password would open the account to anyone who knows
        // the name.
        if (in.nova.isEmpty())
            throw Refused{kNeedPassword};
        if (auto m = checkPassword(in.nova, passwordKey))
            throw Refused{*m};
        db::exec(db, QStringLiteral("UPDATE Usa SET senha = ? WHERE id = ? AND codStr = ?"),
                 {storedPassword(in.nova, passwordKey), s.usa, s.codStr});
        gravaLog(db, s, QStringLiteral("Alterou"), kModulo, QStringLiteral("Senha"));
    });
}

}  // namespace qv::admin
