#pragma once
// How the administration screens run an operation: through the lost-link
// handler, with its refusal or failure shown to the user.

#include <functional>

#include "admin/outcome.h"
#include "app/datamodule.h"

namespace qv::ui {

// True when the operation was done.
inline bool runAdmin(TDM& dm, Dialogs& dialogs, const std::function<admin::Outcome()>& op)
{
    admin::Outcome out;
    try {
        if (!dm.run([&] { out = op(); }))
            return false;
    } catch (const db::DbError& e) {
        dialogs.message(failureMessage(e));
        return false;
    }
    if (!out.message.isEmpty())
        dialogs.message(out.message);
    return out.done;
}

}  // namespace qv::ui
