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

// What vCaixa.caixa (DECIMAL(10,2)) holds.
inline constexpr Money kBalanceMax = Money::columnMax(10);

// Dates a till movement may carry: from 01/01/2000 to one year after
// today. Each day up to the movement's date is a row of its own, so a
// mistyped year would write thousands of rows inside one payment.
inline const QDate kFirstTillDay{2000, 1, 1};
QString dateOutOfRange(const QDate& today);  // "Data inválida! Informe uma data entre ..."
std::optional<QString> checkMovementDate(const QDate& date, const QDate& today = QDate::currentDate());

// Carries the last stored balance forward, one row per missing day up to
// `upTo`; a union without rows gets one row for `upTo` with 0. Safe when
// two workstations run it at once (one row per union and day).
void fillUpTo(QSqlDatabase db, const QString& codStr, const QDate& upTo);

enum class Kind { Entrada, Saida };  // "C" and "D" of the callers

// Moves every stored day from `date` on by the amount, as one relative
// update inside the caller's transaction. A movement dated after the last
// stored day first carries the balance forward to that day, so it is never
// lost. Throws db::DbError; the caller's whole operation then rolls back.
// A date refused by checkMovementDate never reaches the table: callers
// check it first, and the update itself throws rather than write it.
void atualizaCaixa(QSqlDatabase db, const QString& codStr, Kind kind, Money amount, const QDate& date);

// Balance of the day's row, zero when the day has none.
Money balanceOn(QSqlDatabase db, const QString& codStr, const QDate& day);

// Today's balance as the panel shows it. The program may stay open past
// midnight: the days up to today are carried forward first (in a
// transaction of its own), so the new day never reads as zero.
Money currentBalance(QSqlDatabase db, const QString& codStr, const QDate& today = QDate::currentDate());

// Sets the day's balance only (later days unchanged).
void setBalance(QSqlDatabase db, const QString& codStr, const QDate& day, Money value);

// The operator's manual correction ("Valor do Caixa..", the history grid):
// refused with the tab's message for a session without the cash book, and
// for a value the column cannot hold. A past day changes alone. Today's
// correction also moves the days already stored after today (made ahead
// by a post-dated movement) by the same difference, so the corrected cash
// is still there when those days arrive. Runs inside the caller's
// transaction. Returns the refusal, or nullopt when the balance was written.
std::optional<QString> correctBalance(QSqlDatabase db, const Session& s, const QDate& day, Money value,
                                      const QDate& today = QDate::currentDate());

}  // namespace qv::caixa
