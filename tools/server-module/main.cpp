// Stand-in for the server module that runs beside a union's own database
// server: it accepts connections on port 20010, takes the greeting "Oi", and
// can announce its shutdown with "Servidor Fechado!" so the login window's
// handling of both can be tried without the real module.
//
//   quorvo-server-module [--port N] [--listen ADDRESS] [--close-after MS]
//
// It listens on the loopback address unless told another (--listen 0.0.0.0
// for every interface): a stand-in has no business being reachable from the
// network by default.
// Typing "fechar" on standard input (or the --close-after delay) sends the
// shutdown line to every connected client.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("TCP port (default 20010)"),
                               QStringLiteral("N"), QStringLiteral("20010"));
    QCommandLineOption listenOpt(QStringLiteral("listen"), QStringLiteral("address to listen on (default 127.0.0.1)"),
                                 QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    QCommandLineOption closeOpt(QStringLiteral("close-after"),
                                QStringLiteral("announce the shutdown after MS milliseconds"), QStringLiteral("MS"));
    cli.addOption(portOpt);
    cli.addOption(listenOpt);
    cli.addOption(closeOpt);
    cli.process(app);

    const QHostAddress address(cli.value(listenOpt));
    if (address.isNull()) {
        fprintf(stderr, "not an address: %s\n", qPrintable(cli.value(listenOpt)));
        return 2;
    }
    QTcpServer server;
    if (!server.listen(address, quint16(cli.value(portOpt).toUInt()))) {
        fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    printf("listening on %u\n", server.serverPort());
    fflush(stdout);

    QList<QPointer<QTcpSocket>> clients;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            clients << s;
            // Clients speak in short lines: a longer one is dropped, so a
            // client cannot make the stand-in hoard memory.
            s->setReadBufferSize(4096);
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                while (s->canReadLine()) {
                    if (s->readLine().trimmed() == "Oi")
                        printf("client greeted\n");
                    fflush(stdout);
                }
                if (s->bytesAvailable() >= s->readBufferSize())
                    s->read(s->bytesAvailable());
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    auto announce = [&] {
        for (const QPointer<QTcpSocket>& s : clients)
            if (s && s->state() == QAbstractSocket::ConnectedState) {
                s->write("Servidor Fechado!\r\n");
                s->flush();
            }
        printf("shutdown announced\n");
        fflush(stdout);
    };
    if (cli.isSet(closeOpt))
        QTimer::singleShot(cli.value(closeOpt).toInt(), &app, announce);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        buf[n] = 0;
        if (QByteArray(buf).trimmed() == "fechar")
            announce();
    });
    return app.exec();
}
