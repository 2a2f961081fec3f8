#pragma once
// The union-wide good-standing refresh that starts at the main window's
// first show. It runs on a thread and a connection (`SociosT`) of its own,
// touches no window, and the program waits for it when it closes.

#include <QString>
#include <QThread>
#include <atomic>

#include "db/database.h"

namespace qv::dues {

class BackgroundRefresh {
public:
    BackgroundRefresh() = default;
    ~BackgroundRefresh() { wait(); }
    BackgroundRefresh(const BackgroundRefresh&) = delete;
    BackgroundRefresh& operator=(const BackgroundRefresh&) = delete;

    // Takes the union and its grace months when it starts; reads nothing
    // else of the session. A failure ends it silently: flags it did not
    // reach keep their values.
    void start(const db::ConnParams& params, const QString& codStr, int meses);
    void wait();
    bool finished() const { return done_.load(); }
    bool succeeded() const { return ok_.load(); }

private:
    QThread* thread_ = nullptr;
    std::atomic<bool> done_{false};
    std::atomic<bool> ok_{false};
};

}  // namespace qv::dues
