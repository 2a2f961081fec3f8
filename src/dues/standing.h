#pragma once
// Union-wide refreshes of the good-standing flag (DADOS.inadimplente: 1 in
// good standing, 0 in arrears). They are set-based — a few statements for
// the whole union — and give exactly what the per-member rule gives.

#include <QSqlDatabase>
#include <QString>

namespace qv::dues {

// Every active member of the union (the background refresh at the first
// show of the main window). Removed members keep their flag.
void refreshActiveMembers(QSqlDatabase db, const QString& codStr, int meses);
// Every member of the union, before the standing lists are printed:
// removed members count as in arrears.
void refreshUnion(QSqlDatabase db, const QString& codStr, int meses);

}  // namespace qv::dues
