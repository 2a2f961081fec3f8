#include "app/servermodule.h"

namespace qv {

ServerModuleLink::ServerModuleLink(QObject* parent) : QObject(parent)
{
    connect(&socket_, &QTcpSocket::readyRead, this, &ServerModuleLink::readLines);
}

ServerModuleLink::~ServerModuleLink()
{
    close();
}

bool ServerModuleLink::open(const QString& host, quint16 port, int timeoutMs)
{
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        close();
    socket_.connectToHost(host, port);
    if (!socket_.waitForConnected(timeoutMs))
        return false;
    socket_.write("Oi\r\n");
    return socket_.waitForBytesWritten(timeoutMs);
}

void ServerModuleLink::close()
{
    socket_.abort();
}

bool ServerModuleLink::isOpen() const
{
    return socket_.state() == QAbstractSocket::ConnectedState;
}

void ServerModuleLink::readLines()
{
    while (socket_.canReadLine()) {
        const QByteArray line = socket_.readLine().trimmed();
        if (line == "Servidor Fechado!")
            emit shutdownAnnounced();
    }
}

}  // namespace qv
