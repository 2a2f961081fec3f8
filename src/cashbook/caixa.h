#pragma once
// The till: one vCaixa row per union and day with the cash at the end of
// that day.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

#include "app/session.h"
#include "db/money.h"

namespace qv::caixa {

inline const QString kErroAtualizaCaixa =
    QStringLiteral("Erro ao atualizar Caixa! Atualize manualmente o valor desse recibo/nota.");

// Carries the last stored balance forward, one row per missing day up to
// `upTo`; a union without rows gets one row for `upTo` with 0. Safe when
// two workstations run it at once (one row per union and day).
void fillUpTo(QSqlDatabase db, const QString& codStr, const QDate& upTo);

enum class Kind { Entrada, Saida };  // "C" and "D" of the callers

// Moves every stored day from `date` on by the amount, as one relative
// update inside the caller's transaction. A movement dated after the last
// stored day first carries the balance forward to that day, so it is never
// lost. Throws db::DbError; the caller's whole operation then rolls back.
void atualizaCaixa(QSqlDatabase db, const QString& codStr, Kind kind, Money amount, const QDate& date);

// Balance of the day's row, zero when the day has none.
Money balanceOn(QSqlDatabase db, const QString& codStr, const QDate& day);

// Sets the day's balance only (later days unchanged).
void setBalance(QSqlDatabase db, const QString& codStr, const QDate& day, Money value);

// The operator's manual correction ("Valor do Caixa..", the history grid):
// refused with the tab's message for a session without the cash book.
// Returns the refusal, or nullopt when the balance was written.
std::optional<QString> correctBalance(QSqlDatabase db, const Session& s, const QDate& day, Money value);

}  // namespace qv::caixa
