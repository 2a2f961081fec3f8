#pragma once
// Users of a union ("Controle de Usuários"): the checks a new user's name
// passes before it is stored.

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "app/session.h"

namespace qv::admin {

// "Já existe o usuário MASTER neste sindicato. ..."
QString userNameTakenMessage(const QString& existing);

// The login finds a user by comparing names the way the server compares
// text: without regard to case, accents or trailing blanks ("MASTER " is
// "master", "JOÃO" is "JOAO"). Two such users of one union would lock each
// other out whenever their passwords agree, so a new name the login would
// take for an existing user's is refused with the message above; nullopt
// when the name is free. The comparison is the login's own, made by the
// server, so the two can never disagree.
std::optional<QString> checkNewUserName(QSqlDatabase db, const Session& s, const QString& nome);

}  // namespace qv::admin
