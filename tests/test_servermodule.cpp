// The login's link to a union server's module, against the stand-in module.

#include <QEventLoop>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/servermodule.h"

namespace {

// Asks the system for any free loopback port, reads its number, and releases it when probe goes
// out of scope. The port is free at that moment but not reserved.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

TEST(ServerModule, GreetsAndHearsTheShutdownOnItsOwnThread)
{
    const quint16 port = freePort();
    QProcess module;
    // The module is told to listen on the port and to announce its closing after the given 500.
    module.start(QStringLiteral(QUORVO_SERVER_MODULE),
                 {QStringLiteral("--port"), QString::number(port), QStringLiteral("--close-after"),
                  QStringLiteral("500")});
    // The first output from the module shows that it has started.
    ASSERT_TRUE(module.waitForReadyRead(5000)) << "stand-in did not start";

    qv::ServerModuleLink link;
    ASSERT_TRUE(link.open(QStringLiteral("127.0.0.1"), port));
    int announced = 0;
    QEventLoop loop;
    // Counts announcements and ends the wait at the first one. The 10-second timer ends it
    // otherwise, leaving announced at 0.
    QObject::connect(&link, &qv::ServerModuleLink::shutdownAnnounced, &loop, [&] {
        ++announced;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(announced, 1);
    // This line in the module's output shows that open sent the greeting.
    EXPECT_TRUE(module.readAllStandardOutput().contains("client greeted"));
    link.close();
    EXPECT_FALSE(link.isOpen());
    module.kill();
    module.waitForFinished();
}

TEST(ServerModule, UnreachableModuleIsReported)
{
    qv::ServerModuleLink link;
    // No one listens on freePort's port, so open must report failure within its 2000 limit.
    EXPECT_FALSE(link.open(QStringLiteral("127.0.0.1"), freePort(), 2000));
}

TEST(ServerModule, OverlongLinesAreDroppedAndTheShutdownIsStillHeard)
{
    // A plain QTcpServer plays the module, so the test controls every byte the link receives.
    QTcpServer module;
    ASSERT_TRUE(module.listen(QHostAddress::LocalHost, 0));
    qv::ServerModuleLink link;
    ASSERT_TRUE(link.open(QStringLiteral("127.0.0.1"), module.serverPort()));
    ASSERT_TRUE(module.waitForNewConnection(5000));
    QTcpSocket* peer = module.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    int announced = 0;
    QObject::connect(&link, &qv::ServerModuleLink::shutdownAnnounced, [&] { ++announced; });
    // Four megabytes without a line end whose tail is the shutdown line:
    // part of one overlong line, not the module's announcement.
    peer->write(QByteArray(4 << 20, 'x') + "\r\nxServidor Fechado!\r\n" + QByteArray(100000, 'y')
                + "Servidor Fechado!\r\n");
    // The first wait lasts until all the junk has left the peer's write buffer. The timer polls
    // every 50 ms, and the 20-second cap ends the wait otherwise.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (peer->bytesToWrite() == 0)
            loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(peer->bytesToWrite(), 0);
    // Only this line, sent on its own after the flood, is a real announcement.
    peer->write("Servidor Fechado!\r\n");
    QObject::connect(&link, &qv::ServerModuleLink::shutdownAnnounced, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // Whatever is still on its way arrives before counting.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    // The shutdown texts buried inside and at the end of the overlong lines must add nothing.
    EXPECT_EQ(announced, 1) << "only the real announcement counts";
}

TEST(ServerModule, StandInListensOnLoopbackUnlessTold)
{
    // Takes the last non-loopback IPv4 address of this machine, if there is one.
    QHostAddress outside;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            outside = a;
    if (outside.isNull())
        GTEST_SKIP() << "no address besides loopback";
    const quint16 port = freePort();
    QProcess module;
    // Started without naming an address to listen on.
    module.start(QStringLiteral(QUORVO_SERVER_MODULE), {QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(module.waitForReadyRead(5000)) << "stand-in did not start";
    QTcpSocket local, remote;
    local.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(local.waitForConnected(5000));
    remote.connectToHost(outside, port);
    // Connecting through the machine's other address must fail or time out within 3 seconds.
    EXPECT_FALSE(remote.waitForConnected(3000)) << "reachable on " << outside.toString().toStdString();
    module.kill();
    module.waitForFinished();
}
