#pragma once
// A stand-in for the rural link between a union's office and the central
// server: a TCP relay on loopback that holds every chunk for the one-way
// delay, lets the bytes through no faster than the line's rate in each
// direction, and counts what passes: the bytes each way and the round
// trips (each time the server answers after the client has spoken).

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::bench {

struct LinkShape {
    double roundTripMs = 0;  // both directions together; each way waits half
    double mbitPerSecond = 0;  // each way; 0 for no cap

    // "30ms,10mbit", "40ms", "0" or "" (no delay, no cap). False when the
    // text is not understood.
    static bool parse(const QString& text, LinkShape& out);
    QString describe() const;
};

struct LinkCounters {
    qint64 roundTrips = 0;
    qint64 bytesUp = 0;    // client to server
    qint64 bytesDown = 0;  // server to client
    qint64 bytes() const { return bytesUp + bytesDown; }
    LinkCounters operator-(const LinkCounters& o) const
    {
        return {roundTrips - o.roundTrips, bytesUp - o.bytesUp, bytesDown - o.bytesDown};
    }
};

class LinkRelay {
public:
    // Listens on 127.0.0.1 (a free port) and relays to host:port.
    LinkRelay(const QString& host, int port, LinkShape shape);
    ~LinkRelay();
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    int port() const { return port_; }
    const LinkShape& shape() const { return shape_; }
    LinkCounters counters() const;

private:
    struct Pipe;
    struct Connection;
    void acceptLoop();

    QString host_;
    int targetPort_;
    LinkShape shape_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::atomic<qint64> roundTrips_{0}, bytesUp_{0}, bytesDown_{0};
};

}  // namespace qv::bench
