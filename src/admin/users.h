#pragma once
// Users of a union ("Controle de Usuários"): the list, new users with their
// password and restrictions, the restrictions of a user, deletion, and each
// user's own password.
//
// Every operation takes the session and checks its rights itself, so a
// screen that forgot a gate still cannot do what the user may not. Each
// write and its audit entry are one transaction, applied once for its write
// token however often the link drops.

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

#include "admin/outcome.h"
#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"

namespace qv::admin {

inline const QString kNeedUserName = QStringLiteral("Você deve informar um usuário!");
inline const QString kNeedPassword = QStringLiteral("Você deve informar uma senha!");
inline const QString kPasswordConfirm = QStringLiteral("A senha e a confirmação de senha devem ser iguais!");
inline const QString kOnlyMaster = QStringLiteral("Somente o usuário Master pode alterar essas configurações!");
inline const QString kCannotRestrictMaster = QStringLiteral(
    "Você não pode restringir um usuário Master. Crie um novo usuário para aplicar restrições!");
inline const QString kUserInUse = QStringLiteral("O usuário esta em uso e não pode ser excluído!");
inline const QString kMasterUndeletable = QStringLiteral("O usuário MASTER não pode ser excluído!");
inline const QString kDeleteCaption = QStringLiteral("Pergunta!");
inline const QString kWrongCurrentPassword = QStringLiteral("A Senha Atual informada é inválida!");
inline const QString kNewPasswordsDiffer = QStringLiteral(
    "As senhas não coincidem! Digite a mesma senha no campo Nova Senha e Confirmar Nova Senha.");
// A user who is not the master hands on at least his own restrictions.
inline const QString kLessRestricted = QStringLiteral(
    "Você não pode criar um usuário com menos restrições do que as suas. As áreas que você não pode acessar "
    "ficam marcadas para o novo usuário.");
inline const QString kUserGone =
    QStringLiteral("Este usuário não existe mais. Feche e abra novamente a lista de usuários.");
inline const QString kPasswordTooLong = QStringLiteral("A senha é longa demais. Escolha uma senha mais curta.");
inline const QString kSelectUser = QStringLiteral("Selecione um usuário na lista!");

// "Você deseja excluir o usuário JOÃO?"
QString deleteQuestion(const QString& nome);

// "Já existe o usuário MASTER neste sindicato. ..."
QString userNameTakenMessage(const QString& existing);

// The login finds a user by comparing names the way the server compares
// text: without regard to case, accents or trailing blanks ("MASTER " is
// "master", "JOÃO" is "JOAO"). Two such users of one union would lock each
// other out whenever their passwords agree, so a new name the login would
// take for an existing user's is refused with the message above; nullopt
// when the name is free. The comparison is the login's own, made by the
// server, so the two can never disagree. Inside a transaction the read
// locks the name's place in the union's index until the end of it, so two
// workstations creating the same name at once cannot both succeed.
std::optional<QString> checkNewUserName(QSqlDatabase db, const Session& s, const QString& nome);

// A checked box takes the area away (Usa.p1 to p5).
struct Restrictions {
    bool p1 = false;  // "Controle de Sócios"
    bool p2 = false;  // "Controle de Mensalidades"
    bool p3 = false;  // "Fluxo de Caixa"
    bool p4 = false;  // "Configurações"
    bool p5 = false;  // "Convênios": never offered, never set here
    bool operator==(const Restrictions&) const = default;
};

// One user of the list. The password is never read.
struct UserRow {
    int id = 0;
    QString nome;
    bool master = false;
    Restrictions r;
};
// The union's users in the order they were created. Empty for a session
// that may not see the settings.
QVector<UserRow> listUsers(QSqlDatabase db, const Session& s);

// The restrictions a new user created by this session must have (p1 to
// p4): none for the master; his own for anyone else.
Restrictions inheritedRestrictions(const Session& s);

struct NewUser {
    QString nome;
    QString senha;
    QString confirmacao;
    Restrictions r;  // p5 is ignored: users made here always have p5 0
};
// "Incluir novo usuário". `passwordKey` is the installation's key.
Outcome createUser(QSqlDatabase db, const Session& s, const QString& passwordKey, const NewUser& in,
                   const WriteToken& token = WriteToken());

// "Salvar" of "Lista de Usuários": p1 to p4 of the user `id`; his p5 stays
// as stored. Only the master; never on the master.
Outcome saveRestrictions(QSqlDatabase db, const Session& s, int id, const Restrictions& r,
                         const WriteToken& token = WriteToken());

// "Excluir": checks, then the question "Pergunta!" through `dialogs`
// (an ActionDialogs when run through the lost-link handler), then the audit
// entry and the deletion together. Only the master; never oneself or the
// master.
Outcome deleteUser(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id,
                   const WriteToken& token = WriteToken());

struct PasswordChange {
    QString atual;
    QString nova;
    QString confirmacao;
};
// "Salvar" of "Alteração da senha de acesso": the session user's own row
// only, checked against his current password.
Outcome changeOwnPassword(QSqlDatabase db, const Session& s, const QString& passwordKey, const PasswordChange& in,
                          const WriteToken& token = WriteToken());

}  // namespace qv::admin
