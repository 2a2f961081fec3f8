/*
 * Runs refreshActiveMembers once on a low-priority thread with its own named connection, reporting
 * completion and success through atomic flags.
 */
#include "dues/backgroundrefresh.h"

#include "dues/standing.h"

namespace qv::dues {

void BackgroundRefresh::start(const db::ConnParams& params, const QString& codStr, int meses)
{
    // Joins and deletes any earlier run first, so the thread pointer is never overwritten while a
    // thread still runs.
    wait();
    done_ = false;
    ok_ = false;
    thread_ = QThread::create([this, params, codStr, meses] {
        const QString name = QString::fromLatin1(db::kBackground);
        try {
            QSqlDatabase db = db::connect(name, params);
            refreshActiveMembers(db, codStr, meses);
            ok_ = true;
        } catch (const db::DbError&) {
        }
        // Reached after a DbError too, so the named connection is always closed. done_ is set
        // last, so finished() turns true only after it is closed.
        db::disconnect(name);
        done_ = true;
    });
    thread_->start(QThread::LowPriority);
}

void BackgroundRefresh::wait()
{
    if (!thread_)
        return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

}  // namespace qv::dues
