#pragma once
// The stand-in attachment server as the attachment tests drive it: started
// on a free loopback port, over http or https (with the test run's private
// authority), told how to answer through its standard input.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "members/attachmenttransfer.h"

namespace qv::test {

class AttachmentStandIn {
public:
    enum Scheme { Http, Https };

    explicit AttachmentStandIn(Scheme scheme = Http, const QStringList& extra = {}) : scheme_(scheme)
    {
        QStringList args{QStringLiteral("--dir"), files.path()};
        if (scheme == Https)
            args << QStringLiteral("--tls-cert") << tls(QStringLiteral("server-cert.pem"))
                 << QStringLiteral("--tls-key") << tls(QStringLiteral("server-key.pem"));
        process_.start(QStringLiteral(QUORVO_ATTACHMENT_SERVER), args + extra);
        if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(5000))
            throw std::runtime_error("the stand-in attachment server did not start");
        const QString line = QString::fromLatin1(process_.readLine()).trimmed();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^listening on (\\d+)$")).match(line);
        if (!m.hasMatch())
            throw std::runtime_error("the stand-in attachment server said: " + line.toStdString());
        port_ = m.captured(1).toInt();
    }
    ~AttachmentStandIn()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    // What the program's installation would say for this server.
    members::AttachmentServer server() const
    {
        if (scheme_ == Https)
            return {QStringLiteral("https://127.0.0.1:%1").arg(port_), tls(QStringLiteral("ca.pem"))};
        return {QStringLiteral("http://127.0.0.1:%1").arg(port_), QString()};
    }

    // One command line; its answer.
    QString command(const QString& line)
    {
        process_.write(line.toLatin1() + '\n');
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(5000))
                throw std::runtime_error("the stand-in attachment server did not answer " + line.toStdString());
        return QString::fromLatin1(process_.readLine()).trimmed();
    }
    // Requests of any kind since the start or the last reset.
    int requests()
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("total=(\\d+)")).match(command(QStringLiteral("count")));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QByteArray stored(const QString& name) const
    {
        QFile f(files.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(files.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the stand-in's file");
    }

    QTemporaryDir files;

private:
    static QString tls(const QString& file)
    {
        return QString::fromLocal8Bit(qgetenv("QUORVO_TEST_TLS")) + QLatin1Char('/') + file;
    }

    Scheme scheme_;
    QProcess process_;
    int port_ = 0;
};

}  // namespace qv::test
