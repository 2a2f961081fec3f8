/*
 * Runs at most one upload and one fetch at a time against the attachment server, on its own
 * network manager, each tracked by a guarded reply pointer (upload_, fetch_). An upload posts the
 * local file as a multipart form to the server's upload address. A fetch streams a 2xx body into a
 * QSaveFile that is committed only once the reply has finished. Each result comes as a signal
 * after the starting call has returned; a failure at the start is queued for that reason. The
 * finished slots check sender() against the tracked reply, so a reply that was cancelled or
 * replaced reports nothing.
 */
#include "members/attachmenttransfer.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>

#include "db/settings.h"
#include "members/attachments.h"

namespace qv::members {

namespace {

// A transfer that receives or sends nothing for this long is given up; a
// slow link that still moves keeps going.
constexpr int kStallMs = 60000;

// Status 0 when no HTTP answer arrived, as after a network or TLS failure, since the missing
// attribute converts to 0.
int httpStatus(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool succeeded(QNetworkReply* reply)
{
    const int status = httpStatus(reply);
    // Both are needed: a 3xx answer left unfollowed fails here by its status alone, and a status
    // of 0 fails as well.
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

}  // namespace

AttachmentServer AttachmentServer::from(const InstallationSettings& install)
{
    // Copies the two settings as they are; the host is cleaned only when a URL is built.
    return {install.attachmentHost, install.attachmentCaFile};
}

namespace {

// The server's address with a path that ends in "/"; a bare host name is
// reached over https.
QUrl base(const QString& host)
{
    const QString trimmed = host.trimmed();
    QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("https://") + trimmed);
    QString path = url.path();
    // The trailing slash keeps appended names under the prefix: path "/app" becomes "/app/", so
    // the upload goes to "/app/Anexos.php"; an empty path becomes "/".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path);
    // Dropped so that no query or fragment typed into the host ends up after an appended name.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

}  // namespace

QUrl AttachmentServer::uploadUrl() const
{
    QUrl url = base(host);
    url.setPath(url.path() + QStringLiteral("Anexos.php"));
    return url;
}

QUrl AttachmentServer::fileUrl(const QString& name) const
{
    // fetch treats this empty URL as an immediate failure.
    if (!validStoredName(name))
        return QUrl();
    QUrl url = base(host);
    // The prefix is taken fully encoded and the name is percent-encoded, "/" included, so "a
    // b.pdf" becomes "Anexos/a%20b.pdf" and a name always stays a single path segment.
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral("Anexos/")
                    + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::TolerantMode);
    return url;
}

QString transferError(QNetworkReply* reply)
{
    const int status = httpStatus(reply);
    // A non-2xx answer: 404 with reason "Not Found" gives "o servidor respondeu 404 Not Found",
    // and with no reason "o servidor respondeu 404". Status 0, meaning no answer, falls through to
    // Qt's own error text.
    if (status != 0 && (status < 200 || status >= 300)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QStringLiteral("o servidor respondeu %1%2").arg(status).arg(reason.isEmpty() ? QString()
                                                                                             : QLatin1Char(' ') + reason);
    }
    return reply->errorString();
}

AttachmentTransfer::AttachmentTransfer(AttachmentServer server, QObject* parent)
    : QObject(parent), server_(std::move(server)), net_(new QNetworkAccessManager(this))
{
}

AttachmentTransfer::~AttachmentTransfer()
{
    // Disconnects and aborts both replies, so neither one finishes into an object that is being
    // destroyed and no result signal is emitted.
    abortAll();
}

namespace {

QNetworkRequest request(const QUrl& url, const QString& caFile)
{
    QNetworkRequest r(url);
    // A redirect is an answer like any other that is not 2xx: the file
    // never follows it somewhere else.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The timeout fires only when no bytes move for kStallMs.
    r.setTransferTimeout(kStallMs);
    // The file's certificates are added to the default configuration, so the system's authorities
    // stay trusted as well.
    if (url.scheme() == QLatin1String("https") && !caFile.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(caFile);
        r.setSslConfiguration(tls);
    }
    return r;
}

}  // namespace

bool AttachmentTransfer::upload(const QString& localCopy, const QString& serverName)
{
    // False means nothing was started and no uploadFinished will follow.
    if (upload_)
        return false;
    auto* file = new QFile(localCopy);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString why = file->errorString();
        delete file;
        // Reported as every other ending: after the caller has moved on.
        QMetaObject::invokeMethod(this, [this, why] { emit uploadFinished(false, why); }, Qt::QueuedConnection);
        // True because a result still follows, through the queued signal.
        return true;
    }
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    // The type the server has always been sent, whatever the file.
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("plain/text"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"arquivo\"; filename=\"%1\"").arg(serverName));
    part.setBodyDevice(file);
    // Ownership chain: the file belongs to the form and the form belongs to the reply, so both go
    // when the reply is deleted later.
    file->setParent(form);
    form->append(part);
    // Built from server_ as it is now, which is why setServer affects only later transfers.
    QNetworkReply* reply = net_->post(request(server_.uploadUrl(), server_.caFile), form);
    form->setParent(reply);
    upload_ = reply;
    // Qt ends an upload with a progress of 0 of 0: not worth passing on.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 done, qint64 total) {
        if (total > 0)
            emit uploadProgress(done, total);
    });
    connect(reply, &QNetworkReply::finished, this, &AttachmentTransfer::uploadDone);
    return true;
}

void AttachmentTransfer::uploadDone()
{
    QNetworkReply* reply = upload_;
    // Ignores a finished signal from a reply that is no longer tracked; the QPointer also turns
    // null once the reply is deleted.
    if (!reply || reply != sender())
        return;
    // Cleared before the signal is emitted, so a slot may start the next upload at once.
    upload_ = nullptr;
    // deleteLater keeps the reply readable for the status and the error text below.
    reply->deleteLater();
    const bool ok = succeeded(reply);
    emit uploadFinished(ok, ok ? QString() : transferError(reply));
}

void AttachmentTransfer::fetch(const QString& name)
{
    // The replaced fetch reports nothing, and its temporary file is discarded.
    cancelFetch();
    fetchName_ = name;
    const QUrl url = server_.fileUrl(name);
    auto fail = [this, name] {
        fetchName_.clear();
        // Queued so the caller sees the failure after fetch returns; fetchName_ is already empty
        // by then.
        QMetaObject::invokeMethod(this, [this, name] { emit fetchFinished(name, false); }, Qt::QueuedConnection);
    };
    if (url.isEmpty() || !ensureLocalFolder()) {
        fail();
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit; it belongs to
    // this object until it is deleted below.
    fetchFile_ = new QSaveFile(localCopy(name), this);
    if (!fetchFile_->open(QIODevice::WriteOnly)) {
        delete fetchFile_;
        fetchFile_ = nullptr;
        fail();
        return;
    }
    // Reset for each fetch. The first short write turns it false, after which chunks are dropped
    // and fetchDone reports a failure.
    fetchWritable_ = true;
    QNetworkReply* reply = net_->get(request(url, server_.caFile));
    fetch_ = reply;
    // Forwarded unchanged, including a total of -1 when the size is unknown.
    connect(reply, &QNetworkReply::downloadProgress, this, &AttachmentTransfer::fetchProgress);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != fetch_)
            return;
        // An error page is read and thrown away, never written.
        const QByteArray chunk = reply->readAll();
        // The headers have arrived by the time data does, so the status is known here. A non-2xx
        // body is still read so the buffer drains.
        if (succeeded(reply) && fetchWritable_ && fetchFile_->write(chunk) != chunk.size())
            fetchWritable_ = false;
    });
    connect(reply, &QNetworkReply::finished, this, &AttachmentTransfer::fetchDone);
}

void AttachmentTransfer::fetchDone()
{
    QNetworkReply* reply = fetch_;
    if (!reply || reply != sender())
        return;
    fetch_ = nullptr;
    reply->deleteLater();
    // Success needs a 2xx answer and every earlier write to have been complete.
    bool ok = succeeded(reply) && fetchWritable_;
    if (ok) {
        const QByteArray rest = reply->readAll();
        // commit() moves the finished temporary file onto the target; if the commit fails, the
        // fetch fails.
        ok = fetchFile_->write(rest) == rest.size() && fetchFile_->commit();
    }
    // Uncommitted, the temporary file goes with the object.
    delete fetchFile_;
    fetchFile_ = nullptr;
    // Copied and cleared before the signal is emitted, so a slot that starts another fetch keeps
    // that fetch's name.
    const QString name = fetchName_;
    fetchName_.clear();
    emit fetchFinished(name, ok);
}

void AttachmentTransfer::cancelFetch()
{
    if (QNetworkReply* reply = fetch_) {
        fetch_ = nullptr;
        // Disconnected before the abort, so the finished and readyRead signals that the abort
        // causes reach neither slot.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    // Deleting an uncommitted QSaveFile throws away its temporary file and leaves any earlier
    // local copy untouched.
    delete fetchFile_;
    fetchFile_ = nullptr;
    fetchName_.clear();
}

void AttachmentTransfer::abortAll()
{
    cancelFetch();
    // Same order as cancelFetch: untrack, disconnect, abort, then delete later.
    if (QNetworkReply* reply = upload_) {
        upload_ = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

}  // namespace qv::members
