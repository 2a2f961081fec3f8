#pragma once
// How a cash-book operation ends, and the one way its write reaches the
// server: one transaction, applied once however often the link drops, with
// refusals found inside it rolling everything back.

#include <QString>
#include <functional>

namespace qv {
class TDM;
}

namespace qv::cashbook {

// The caption of every question of the cash book and its registers.
inline const QString kQuestionTitle = QStringLiteral("Pergunta!");

struct Outcome {
    bool ok = false;
    bool cancelled = false;  // the user said No or gave the link up: nothing to show
    QString message;         // the refusal, when neither ok nor cancelled
    int id = 0;              // the row written, where there is one

    static Outcome done(int id = 0)
    {
        Outcome o;
        o.ok = true;
        o.id = id;
        return o;
    }
    static Outcome refused(const QString& message)
    {
        Outcome o;
        o.message = message;
        return o;
    }
    static Outcome cancel()
    {
        Outcome o;
        o.cancelled = true;
        return o;
    }
};

// Thrown inside a write: the transaction rolls back, its write token too,
// and the operation ends with the message.
struct Refused {
    QString message;
};

// Runs `work` as one transaction through the lost-link handler, applied
// once (app/writetoken.h). `work` returns the id of the row it wrote (0
// when none); a repeat after a lost reply gets the first run's id back.
// A database failure ends with the user's message, never the driver's.
Outcome write(TDM& dm, const std::function<int()>& work);

// Asks `question` (a Yes that deletes: Enter and Esc answer No) and, on
// Yes, writes as write() does. No ends cancelled, with nothing written.
Outcome writeIfConfirmed(TDM& dm, const QString& question, const std::function<int()>& work);

// A read through the lost-link handler. False when the user gave the link
// up or the read failed; a failure is told to the user.
bool read(TDM& dm, const std::function<void()>& work);

}  // namespace qv::cashbook
