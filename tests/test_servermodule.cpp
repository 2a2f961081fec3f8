// The login's link to a union server's module, against the stand-in module.

#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/servermodule.h"

namespace {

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
    module.start(QStringLiteral(QUORVO_SERVER_MODULE),
                 {QStringLiteral("--port"), QString::number(port), QStringLiteral("--close-after"),
                  QStringLiteral("500")});
    ASSERT_TRUE(module.waitForReadyRead(5000)) << "stand-in did not start";

    qv::ServerModuleLink link;
    ASSERT_TRUE(link.open(QStringLiteral("127.0.0.1"), port));
    int announced = 0;
    QEventLoop loop;
    QObject::connect(&link, &qv::ServerModuleLink::shutdownAnnounced, &loop, [&] {
        ++announced;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(module.readAllStandardOutput().contains("client greeted"));
    link.close();
    EXPECT_FALSE(link.isOpen());
    module.kill();
    module.waitForFinished();
}

TEST(ServerModule, UnreachableModuleIsReported)
{
    qv::ServerModuleLink link;
    EXPECT_FALSE(link.open(QStringLiteral("127.0.0.1"), freePort(), 2000));
}
