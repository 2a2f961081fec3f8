#pragma once
// The union's login record (CONTROLE): when it last came in, when it last
// left in order, how many logins it has had and with which client version.

#include <QSqlDatabase>

#include "app/session.h"

namespace qv {

// First show of the main window: stamps the entry, counts the login and
// records the client version; creates the union's row on its first login.
void recordLogin(QSqlDatabase db, const Session& s);
// Orderly exit: stamps the exit and writes the "Logout" audit entry, both
// or neither.
void recordLogout(QSqlDatabase db, const Session& s);

}  // namespace qv
