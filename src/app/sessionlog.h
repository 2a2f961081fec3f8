#pragma once
// The union's login record (CONTROLE): when it last came in, when it last
// left in order, how many logins it has had and with which client version.

#include <QSqlDatabase>

#include "app/session.h"
#include "app/writetoken.h"

namespace qv {

// First show of the main window: stamps the entry, counts the login and
// records the client version; creates the union's row on its first login.
// Also prunes the union's old write tokens. Run again with the same token
// after a lost link, it counts the login once.
void recordLogin(QSqlDatabase db, const Session& s, const WriteToken& token = WriteToken());
// Orderly exit: stamps the exit and writes the "Logout" audit entry, both
// or neither, once for the token.
void recordLogout(QSqlDatabase db, const Session& s, const WriteToken& token = WriteToken());

}  // namespace qv
