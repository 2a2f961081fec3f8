/*
 * Wraps cash-book work in the data module's runners and turns each ending into an Outcome. A
 * finished write carries its row id. Giving up the link or answering No ends cancelled. A Refused
 * or a database error ends refused, with a message for the user.
 */
#include "cashbook/operation.h"

#include "app/datamodule.h"
#include "db/database.h"

namespace qv::cashbook {

Outcome write(TDM& dm, const std::function<int()>& work)
{
    try {
        const std::optional<Written> w = dm.runOnce([&] { return QString::number(work()); });
        if (!w)
            return Outcome::cancel();
        return Outcome::done(w->outcome.toInt());
    } catch (const Refused& r) {
        return Outcome::refused(r.message);
    } catch (const db::DbError& e) {
        return Outcome::refused(failureMessage(e));
    }
}

Outcome writeIfConfirmed(TDM& dm, const QString& question, const std::function<int()>& work)
{
    if (!dm.dialogs().askDestructive(kQuestionTitle, question))
        return Outcome::cancel();
    return write(dm, work);
}

bool read(TDM& dm, const std::function<void()>& work)
{
    try {
        return dm.run(work);
    } catch (const db::DbError& e) {
        dm.dialogs().message(failureMessage(e));
        return false;
    }
}

}  // namespace qv::cashbook
