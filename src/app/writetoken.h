#pragma once
// Write tokens: every write of a user action applied exactly once, however
// often the link drops on the way.
//
// A lost link leaves the client not knowing whether its last COMMIT took
// effect. So each user action that writes gets one token, made once when the
// action starts and kept across every retry of it. The action's transaction
// records the token (table TokensEscrita, with the union and the time) with
// a small outcome (a receipt number, a new member's id). When the
// connection-loss handler runs the action again, the repeat inserts the
// token first: the insert either succeeds (the first run never committed:
// go on) or meets the duplicate key (it committed: write nothing, hand back
// the stored outcome, and the screen shows the success as if the first
// reply had arrived). The first run, which cannot meet an earlier one,
// writes the token's row last, outcome included, in one statement.
//
// How to use it:
//
// * An operation holding the data module: TDM::runOnce makes the token,
//   runs `work` as one transaction through the connection-loss handler and
//   returns the outcome, the first run's when that one committed:
//
//       const auto w = dm.runOnce([&] {
//           ... the writes, with the audit entry ...
//           return QString::number(numero);   // what a repeat must get back
//       });
//       if (!w) return cancelled;             // the user gave the link up
//       numero = w->outcome.toInt();          // never a captured variable
//
//   Everything the screen needs afterwards must come from the outcome (or
//   be read again after the commit): on a repeat `work` does not run at all.
//
// * A function taking a connection (so that it also runs in tools and
//   tests): it takes a `const WriteToken&` and wraps its transaction in
//   applyOnce; its caller makes the token before TDM::run, so the retries
//   share it:
//
//       const qv::WriteToken token;                        // once per action
//       dm.run([&] { r = members::saveMember(db, s, dialogs, in, token); });
//
// * Questions to the user come before the retried block, never inside it.
// * A refusal found inside the transaction must roll it back (throw), so
//   that the token is not kept either.
// * Rows older than 30 days are pruned at the union's login (recordLogin).

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class WriteToken {
public:
    // A new random key: one per user action. Copies are the same action.
    WriteToken();

    const QByteArray& key() const { return state_->key; }
    // A run of this action has reached its transaction: whatever it asked
    // first was answered Yes, so a repeat does not ask again.
    bool started() const { return state_->claimed; }

    // First call of the action's transaction (no statement on a first run).
    // nullopt: go on and write. A value: an earlier run of this action
    // committed with that outcome; write nothing. Waits for an earlier run's
    // transaction that the server has not finished yet.
    std::optional<QString> claim(QSqlDatabase db, const QString& codStr) const;
    // Last statement of the transaction, always made after claim returned
    // nullopt: what a repeated run gets back.
    void settle(QSqlDatabase db, const QString& outcome) const;
    // Outside a transaction: the outcome of an earlier run of this action
    // that committed. Asks the server only once a run has claimed the token
    // (a first run costs nothing).
    std::optional<QString> committed(QSqlDatabase db) const;

private:
    struct State {
        QByteArray key;
        bool claimed = false;
        bool rowLast = false;  // this run writes the row in settle
        QString codStr;  // the union it was claimed under
    };
    std::shared_ptr<State> state_;
};

struct Written {
    QString outcome;
    bool repeated = false;  // an earlier run had committed; `work` did not run
};

// `work` writes on `db` and returns the outcome; runs it as one transaction
// guarded by the token (deadlock victims run again, like db::inTransaction).
Written applyOnce(QSqlDatabase db, const QString& codStr, const WriteToken& token,
                  const std::function<QString()>& work);

inline constexpr int kWriteTokenDays = 30;
// Removes the union's tokens older than kWriteTokenDays.
void pruneWriteTokens(QSqlDatabase db, const QString& codStr);

}  // namespace qv
