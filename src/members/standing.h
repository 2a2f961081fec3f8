#pragma once
// The good-standing flag of one member (DADOS.inadimplente: 1 in good
// standing, 0 in arrears). Every place that decides it for a single member
// goes through these functions, so the member save, the dues payment and
// deletion and the union refreshes never disagree.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qv::members {

// The rule itself. `tot`: the member's live dues rows; `etot`: the months
// he should have paid by now (server function ePraTer); `meses`: the
// union's grace months (Config.meses). Types 1 "Convênio" and 2
// "Assalariado" are paid through others and always in good standing.
int standingRule(int tipoSocio, qint64 tot, qint64 etot, int meses);

// The rule applied to the member of the union `codStr` as stored now (type,
// dues, joining date). An unknown id, or one of another union, gives 0.
int standingOf(QSqlDatabase db, const QString& codStr, int idSocio, int meses);

// Writes standingOf into the member's row and returns it; a member of
// another union is left alone. Runs inside the caller's transaction when
// there is one.
int refreshStanding(QSqlDatabase db, const QString& codStr, int idSocio, int meses);

// refreshStanding with the union's grace months as stored at that moment,
// read in the same statement as the member's dues: no round trip of its
// own for the settings. Plain reads only, so it takes no locks but the
// member row's own. A member of another union is left alone.
int refreshStandingNow(QSqlDatabase db, const QString& codStr, int idSocio);

// The months a member should have paid by now, counted as ePraTer counts
// them: from the joining date, or the registration's when there is none,
// up to `today`, both months included.
qint64 monthsDue(const QDate& associacao, const QDate& cadastro, const QDate& today);

// The same count as an SQL expression over the DADOS row `alias`, for statements that apply
// the rule to many members at once.
QString monthsDueSql(const QString& alias);

// Config.meses of the union; 0 when the union has no settings row.
int graceMonths(QSqlDatabase db, const QString& codStr);

}  // namespace qv::members
