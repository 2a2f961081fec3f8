#pragma once
// The good-standing flag of one member (DADOS.inadimplente: 1 in good
// standing, 0 in arrears). Every place that decides it for a single member
// goes through these functions, so the member save, the dues payment and
// deletion and the union refreshes never disagree.

#include <QSqlDatabase>
#include <QString>

namespace qv::members {

// The rule itself. `tot`: the member's live dues rows; `etot`: the months
// he should have paid by now (server function ePraTer); `meses`: the
// union's grace months (Config.meses). Types 1 "Convênio" and 2
// "Assalariado" are paid through others and always in good standing.
int standingRule(int tipoSocio, qint64 tot, qint64 etot, int meses);

// The rule applied to the member as stored now (type, dues, joining date).
// An unknown id gives 0.
int standingOf(QSqlDatabase db, int idSocio, int meses);

// Writes standingOf into the member's row and returns it. Runs inside the
// caller's transaction when there is one.
int refreshStanding(QSqlDatabase db, int idSocio, int meses);

// Config.meses of the union; 0 when the union has no settings row.
int graceMonths(QSqlDatabase db, const QString& codStr);

}  // namespace qv::members
