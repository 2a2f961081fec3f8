/*
 * Decides whether the machine is on line and turns timer ticks into change signals. probeSystem
 * asks Qt's network information backend first. It falls back to scanning the interfaces when no
 * backend loads or the backend reports Unknown. Each tick calls check, which compares the probe's
 * answer with the stored state. The first reading other than Unknown only sets the starting point;
 * later differences emit signals.
 */
#include "app/netwatch.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace qv {

namespace {

// Debian desktops without NetworkManager have no default backend; the glib
// one still answers, and failing that the interfaces are polled.
bool loadBackend()
{
    // The lambda runs once per process and its result is cached, failure included, so a backend
    // that appears later is never tried again.
    static const bool loaded = [] {
        if (QNetworkInformation::instance())
            return true;
        if (QNetworkInformation::loadDefaultBackend())
            return true;
        for (const QString& name : QNetworkInformation::availableBackends())
            if (QNetworkInformation::loadBackendByName(name))
                return true;
        return false;
    }();
    return loaded;
}

// An interface counts only when it is up, running, not loopback and has an address; a plugged-in
// cable with no address yet reads Offline.
NetWatch::State fromInterfaces()
{
    bool anyUp = false;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
            continue;
        if (!i.addressEntries().isEmpty())
            anyUp = true;
    }
    return anyUp ? NetWatch::State::Online : NetWatch::State::Offline;
}

}  // namespace

NetWatch::State NetWatch::probeSystem()
{
    if (loadBackend()) {
        // Site and Local count as on line; only Disconnected is off line, and Unknown falls
        // through to the interface scan.
        switch (QNetworkInformation::instance()->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Local:
            return State::Online;
        case QNetworkInformation::Reachability::Disconnected:
            return State::Offline;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return fromInterfaces();
}

// An empty probe means probeSystem.
NetWatch::NetWatch(QObject* parent, std::function<State()> probe)
    : QObject(parent), probe_(probe ? std::move(probe) : std::function<State()>(&NetWatch::probeSystem))
{
    connect(&timer_, &QTimer::timeout, this, &NetWatch::check);
}

void NetWatch::start(int intervalMs)
{
    timer_.start(intervalMs);
}

void NetWatch::stop()
{
    timer_.stop();
}

void NetWatch::check()
{
    const State now = probe_();
    // A reading equal to Unknown returns here before any state is seen, so seen_ stays false until
    // a known state arrives.
    if (now == state_)
        return;
    // The first reading is where the run starts from, not a change.
    const bool first = !seen_;
    seen_ = true;
    state_ = now;
    // For example, Unknown then Online on the first tick is silent; a later Online to Offline
    // emits changed, then wentOffline.
    if (first)
        return;
    emit changed(now);
    if (now == State::Offline)
        emit wentOffline();
}

}  // namespace qv
