#include "app/writetoken.h"

#include <QRandomGenerator>
#include <QThread>
#include <QUuid>

#include "db/database.h"

namespace qv {

namespace {
constexpr int kDuplicateKey = 1062;
}

WriteToken::WriteToken() : state_(std::make_shared<State>())
{
    state_->key = QUuid::createUuid().toRfc4122();
}

std::optional<QString> WriteToken::claim(QSqlDatabase db, const QString& codStr) const
{
    // No run of this action has reached the server before: nothing can have
    // committed, so the row is written by settle, with the outcome, and the
    // first run (nearly every run) pays one statement for its token.
    if (!state_->claimed) {
        state_->claimed = true;
        state_->codStr = codStr;
        state_->rowLast = true;
        return std::nullopt;
    }
    state_->codStr = codStr;
    state_->rowLast = false;
    try {
        db::exec(db, QStringLiteral("INSERT INTO TokensEscrita (token, codstr, time) VALUES (?, ?, NOW())"),
                 {state_->key, codStr});
        return std::nullopt;
    } catch (const db::DbError& e) {
        if (e.code() != kDuplicateKey)
            throw;
    }
    // A locking read: the row as committed now, not as an older snapshot.
    return db::scalar(db,
                      QStringLiteral("SELECT resultado FROM TokensEscrita WHERE token = ? AND codstr = ? "
                                     "LOCK IN SHARE MODE"),
                      {state_->key, codStr})
        .toString();
}

void WriteToken::settle(QSqlDatabase db, const QString& outcome) const
{
    if (state_->rowLast) {
        db::exec(db,
                 QStringLiteral("INSERT INTO TokensEscrita (token, codstr, time, resultado) VALUES (?, ?, NOW(), ?)"),
                 {state_->key, state_->codStr, outcome.isEmpty() ? QStringLiteral("") : outcome.left(64)});
        return;
    }
    if (outcome.isEmpty())
        return;  // the row's default already says so
    db::exec(db, QStringLiteral("UPDATE TokensEscrita SET resultado = ? WHERE token = ? AND codstr = ?"),
             {outcome.left(64), state_->key, state_->codStr});
}

std::optional<QString> WriteToken::committed(QSqlDatabase db) const
{
    if (!state_->claimed)
        return std::nullopt;
    // Locking: waits for a run whose transaction the server is still ending.
    const QVariant v = db::scalar(
        db, QStringLiteral("SELECT resultado FROM TokensEscrita WHERE token = ? AND codstr = ? LOCK IN SHARE MODE"),
        {state_->key, state_->codStr});
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

Written applyOnce(QSqlDatabase db, const QString& codStr, const WriteToken& token,
                  const std::function<QString()>& work)
{
    // On a cluster two nodes' transactions on the same row (the union's
    // receipt counter, the till's day) only meet at COMMIT, and the loser
    // runs again at once; with several desks busy on one union it can lose
    // a few times in a row. Between such rounds it waits a little, a random
    // while growing each round, so the desks stop meeting.
    constexpr int kRounds = 4;
    for (int round = 1;; ++round) {
        try {
            return db::inTransaction(db, [&] {
                if (std::optional<QString> earlier = token.claim(db, codStr))
                    return Written{*earlier, true};
                Written w{work(), false};
                token.settle(db, w.outcome);
                return w;
            });
        } catch (const db::DbError& e) {
            if (!e.isLockConflict() || round >= kRounds)
                throw;
            QThread::msleep(ulong(round * (20 + QRandomGenerator::global()->bounded(60))));
        }
    }
}

void pruneWriteTokens(QSqlDatabase db, const QString& codStr)
{
    db::exec(db, QStringLiteral("DELETE FROM TokensEscrita WHERE codstr = ? AND time < NOW() - INTERVAL ? DAY"),
             {codStr, kWriteTokenDays});
}

}  // namespace qv
