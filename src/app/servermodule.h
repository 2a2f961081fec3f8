#pragma once
// The link to the server module of a union's own database server, open
// only while the login window is.

#include <QObject>
#include <QTcpSocket>

namespace qv {

inline constexpr quint16 kServerModulePort = 20010;
// The module speaks in short lines; anything longer is not a line of its
// own and is dropped unread, so a peer cannot make the link hoard memory.
inline constexpr qint64 kServerModuleMaxLine = 4096;

class ServerModuleLink : public QObject {
    Q_OBJECT
public:
    explicit ServerModuleLink(QObject* parent = nullptr);
    ~ServerModuleLink() override;
    // Connects and greets with "Oi"; false when the module is unreachable.
    bool open(const QString& host, quint16 port = kServerModulePort, int timeoutMs = 5000);
    void close();
    bool isOpen() const;

signals:
    // The module said "Servidor Fechado!". Delivered on the thread that
    // owns the link (the user-interface thread).
    void shutdownAnnounced();

private:
    void readLines();
    QTcpSocket socket_;
    bool skipping_ = false;  // inside a line that was too long
};

}  // namespace qv
