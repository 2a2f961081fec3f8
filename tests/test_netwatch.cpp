// The network watcher reports changes only, and "unknown" never as off line.

#include <gtest/gtest.h>

#include "app/netwatch.h"

using State = qv::NetWatch::State;

// Feeds scripted readings to the watcher: the first reading is only the baseline, and Unknown
// counts as a change but never as going off line, so Online, Unknown, Online gives two changes and
// no loss.
TEST(NetWatch, ReportsChangesAndOnlyKnownLosses)
{
    struct Case {
        const char* what;
        QVector<State> readings;
        int changes;
        int offline;
    };
    const Case cases[] = {
        {"steady on line", {State::Online, State::Online, State::Online}, 0, 0},
        {"start off line is the baseline", {State::Offline, State::Offline}, 0, 0},
        {"drop and return", {State::Online, State::Offline, State::Offline, State::Online}, 2, 1},
        {"unknown is not off line", {State::Online, State::Unknown, State::Online}, 2, 0},
        {"two drops", {State::Online, State::Offline, State::Online, State::Offline}, 3, 2},
    };
    for (const Case& c : cases) {
        int i = 0;
        // The probe returns c.readings[i], and i is the loop counter below, so each check() sees
        // the next reading.
        qv::NetWatch w(nullptr, [&] { return c.readings[i]; });
        int changes = 0, offline = 0;
        QObject::connect(&w, &qv::NetWatch::changed, [&] { ++changes; });
        QObject::connect(&w, &qv::NetWatch::wentOffline, [&] { ++offline; });
        for (i = 0; i < c.readings.size(); ++i)
            w.check();
        EXPECT_EQ(changes, c.changes) << c.what;
        EXPECT_EQ(offline, c.offline) << c.what;
    }
    // The real probe answers something without a network manager.
    EXPECT_NO_FATAL_FAILURE(qv::NetWatch::probeSystem());
}
