/*
 * Relays TCP from a loopback listener to a target host, delaying and rate-limiting each direction
 * and counting round trips and bytes. The constructor binds a kernel-chosen loopback port and
 * starts the accept thread. For each client, that thread opens a fresh connection to the target
 * and builds two Pipes. In each Pipe, a reader thread stamps every received chunk with its due
 * time and queues it, and a writer thread sleeps until that time and forwards it. The destructor
 * stops accepting, then shuts the sockets down so every reader and writer ends before it joins
 * them.
 */
#include "linkrelay.h"

#include <QRegularExpression>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::bench {

using Clock = std::chrono::steady_clock;

// Parts are comma-separated and applied in order, so a repeated unit overwrites the earlier one.
// For example, "30ms,500kbit" gives roundTripMs 30 and mbitPerSecond 0.5. On false, out is left
// unchanged.
bool LinkShape::parse(const QString& text, LinkShape& out)
{
    LinkShape s;
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("0")) {
        out = s;
        return true;
    }
    // The pattern is anchored and matched after lowercasing, so "30MS" is accepted but "30 ms" and
    // "30s" are rejected.
    static const QRegularExpression part(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)(ms|mbit|kbit)$"));
    for (const QString& p : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = part.match(p.trimmed());
        if (!m.hasMatch())
            return false;
        const double v = m.captured(1).toDouble();
        if (m.captured(2) == QLatin1String("ms"))
            s.roundTripMs = v;
        else if (m.captured(2) == QLatin1String("mbit"))
            s.mbitPerSecond = v;
        else
            s.mbitPerSecond = v / 1000;
    }
    out = s;
    return true;
}

// For example, 30 and 10 give "30 ms round trip, 10 Mbit/s each way".
QString LinkShape::describe() const
{
    QString d = QStringLiteral("%1 ms round trip").arg(roundTripMs);
    d += mbitPerSecond > 0 ? QStringLiteral(", %1 Mbit/s each way").arg(mbitPerSecond) : QStringLiteral(", no rate cap");
    return d;
}

// One direction of one connection: a reader that stamps each chunk with
// the moment it reaches the far end, and a writer that hands it over then.
struct LinkRelay::Pipe {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;  // empty: the sender closed
    };
    int from = -1, to = -1;
    bool up = true;
    std::mutex m;
    std::condition_variable cv;
    std::deque<Chunk> queue;
    // When the line finishes sending the previous chunk. Only this pipe's reader reads or writes
    // it.
    Clock::time_point lineFree{};
    std::thread reader, writer;
};

struct LinkRelay::Connection {
    int client = -1, server = -1;
    Pipe up, down;
    // Shared by both readers of the connection. A round trip is counted when a downstream chunk
    // follows an upstream one.
    std::atomic<bool> lastWasUp{false};
};

namespace {

void noDelay(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Loops over partial sends. MSG_NOSIGNAL turns a vanished peer into a false return instead of
// SIGPIPE.
bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

LinkRelay::LinkRelay(const QString& host, int port, LinkShape shape) : host_(host), targetPort_(port), shape_(shape)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    a.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 64) != 0)
        throw std::runtime_error("link relay: cannot listen on loopback");
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LinkRelay::~LinkRelay()
{
    // The flag is set before the listener is shut down, so the accept that fails as a result
    // returns instead of retrying.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    ::close(listenFd_);
    acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : connections_) {
        ::shutdown(c->client, SHUT_RDWR);
        ::shutdown(c->server, SHUT_RDWR);
        for (Pipe* p : {&c->up, &c->down}) {
            p->reader.join();
            p->writer.join();
        }
        ::close(c->client);
        ::close(c->server);
    }
}

LinkCounters LinkRelay::counters() const
{
    return {roundTrips_.load(), bytesUp_.load(), bytesDown_.load()};
}

void LinkRelay::acceptLoop()
{
    // For example, 30 ms gives 15 ms each way, and 10 Mbit/s gives 1,250,000 bytes per second.
    const auto oneWay = std::chrono::duration<double, std::milli>(shape_.roundTripMs / 2);
    const double bytesPerSecond = shape_.mbitPerSecond * 1e6 / 8;
    while (!stopping_) {
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (stopping_)
                return;
            continue;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(targetPort_));
        ::inet_pton(AF_INET, host_.toLatin1().constData(), &a.sin_addr);
        // If the target refuses, the client is closed without any notice and the loop waits for
        // the next one.
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            continue;
        }
        noDelay(client);
        noDelay(server);
        auto c = std::make_unique<Connection>();
        c->client = client;
        c->server = server;
        Connection* conn = c.get();
        for (Pipe* p : {&conn->up, &conn->down}) {
            p->up = p == &conn->up;
            p->from = p->up ? client : server;
            p->to = p->up ? server : client;
            p->reader = std::thread([this, conn, p, oneWay, bytesPerSecond] {
                std::string buf(64 * 1024, '\0');
                for (;;) {
                    const ssize_t n = ::recv(p->from, buf.data(), buf.size(), 0);
                    const Clock::time_point now = Clock::now();
                    Pipe::Chunk chunk;
                    if (n > 0) {
                        chunk.bytes.assign(buf.data(), size_t(n));
                        (p->up ? bytesUp_ : bytesDown_) += n;
                        // A turn: the server speaks after the client did.
                        const bool wasUp = conn->lastWasUp.exchange(p->up);
                        if (!p->up && wasUp)
                            ++roundTrips_;
                        // A 65,536-byte chunk at 1,250,000 B/s occupies the line for about 52 ms
                        // after the later of now and the end of the previous chunk. It is then due
                        // 15 ms later. Because due times never decrease, the FIFO writer keeps the
                        // order of the stream.
                        Clock::time_point start = std::max(now, p->lineFree);
                        if (bytesPerSecond > 0)
                            start += std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(double(n) / bytesPerSecond));
                        p->lineFree = start;
                        chunk.due = start + std::chrono::duration_cast<Clock::duration>(oneWay);
                    } else {
                        // The close marker waits behind data already queued plus the delay, so the
                        // far end sees EOF only after that data.
                        chunk.due = std::max(now, p->lineFree) + std::chrono::duration_cast<Clock::duration>(oneWay);
                    }
                    {
                        std::lock_guard<std::mutex> lock(p->m);
                        p->queue.push_back(std::move(chunk));
                    }
                    p->cv.notify_one();
                    if (n <= 0)
                        return;
                }
            });
            p->writer = std::thread([p] {
                for (;;) {
                    Pipe::Chunk chunk;
                    {
                        std::unique_lock<std::mutex> lock(p->m);
                        p->cv.wait(lock, [p] { return !p->queue.empty(); });
                        chunk = std::move(p->queue.front());
                        p->queue.pop_front();
                    }
                    std::this_thread::sleep_until(chunk.due);
                    // Only the sending half of the far socket is closed, which passes EOF on while
                    // the other direction keeps running.
                    if (chunk.bytes.empty() || !writeAll(p->to, chunk.bytes.data(), chunk.bytes.size())) {
                        ::shutdown(p->to, SHUT_WR);
                        return;
                    }
                }
            });
        }
        // Stored under the lock that the destructor also takes, so every started thread gets
        // joined.
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.push_back(std::move(c));
    }
}

}  // namespace qv::bench
