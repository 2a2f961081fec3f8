#include "app/servermodule.h"

namespace qv {

ServerModuleLink::ServerModuleLink(QObject* parent) : QObject(parent)
{
    socket_.setReadBufferSize(kServerModuleMaxLine);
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
    skipping_ = false;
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
        const QByteArray line = socket_.readLine(kServerModuleMaxLine + 1);
        const bool whole = line.endsWith('\n');
        if (!skipping_ && whole && line.trimmed() == "Servidor Fechado!")
            emit shutdownAnnounced();
        // A line cut at the limit goes on until its end, unread.
        skipping_ = !whole;
    }
    // The buffer is full without a line end: drop it and what follows of
    // that line. (A full buffer is not read into again until emptied.)
    if (socket_.bytesAvailable() >= kServerModuleMaxLine) {
        socket_.read(socket_.bytesAvailable());
        skipping_ = true;
    }
}

}  // namespace qv
