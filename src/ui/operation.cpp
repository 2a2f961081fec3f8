/*
 * Wraps dm.run so that a thrown DbError becomes a failureMessage dialog and a false result.
 */
#include "ui/operation.h"

#include "app/datamodule.h"

namespace qv::ui {

bool runReported(qv::TDM& dm, const std::function<void()>& work)
{
    try {
        return dm.run(work);
    } catch (const qv::db::DbError& e) {
        dm.dialogs().message(qv::failureMessage(e));
        return false;
    }
}

}  // namespace qv::ui
