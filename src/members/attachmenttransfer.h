#pragma once
// Transfers to and from the attachment web server: the upload of a local
// copy to "Anexos.php" and the fetch of "/Anexos/" + name into the local
// folder, both asynchronous with progress, so the screen stays usable on a
// slow link. Any answer other than 2xx, and any network or TLS failure, is
// a failure; a fetch goes to a temporary file that replaces nothing until
// the whole file has arrived.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
#include <QNetworkReply>
class QSaveFile;

namespace qv {

struct InstallationSettings;

namespace members {

// Where the attachment server is: its address ("https://host" or with a
// path prefix) and, for a server whose certificate a private authority
// signed, that authority's PEM file, trusted besides the system's.
struct AttachmentServer {
    QString host;
    QString caFile;
    static AttachmentServer from(const InstallationSettings& install);
    QUrl uploadUrl() const;
    // Empty for a name that validStoredName refuses.
    QUrl fileUrl(const QString& name) const;
};

class AttachmentTransfer : public QObject {
    Q_OBJECT
public:
    explicit AttachmentTransfer(AttachmentServer server, QObject* parent = nullptr);
    ~AttachmentTransfer() override;
    // For the transfers that start after it.
    void setServer(AttachmentServer server) { server_ = std::move(server); }
    const AttachmentServer& server() const { return server_; }

    // Sends the local copy under its server name: one multipart form part,
    // field "arquivo". False (and nothing sent) while an upload runs.
    bool upload(const QString& localCopy, const QString& serverName);
    bool uploading() const { return upload_ != nullptr; }

    // Fetches the stored name into the local folder, replacing a fetch that
    // runs. A name validStoredName refuses is never requested: it fails at
    // once.
    void fetch(const QString& name);
    bool fetching() const { return fetch_ != nullptr; }
    QString fetchingName() const { return fetchName_; }
    // Stops the fetch that runs, if any; it reports nothing.
    void cancelFetch();

    // Stops both transfers; neither reports a result.
    void abortAll();

signals:
    void uploadProgress(qint64 done, qint64 total);
    // `error` is the reason shown after the upload's failure message.
    void uploadFinished(bool ok, const QString& error);
    void fetchProgress(qint64 done, qint64 total);
    void fetchFinished(const QString& name, bool ok);

private:
    void uploadDone();
    void fetchDone();

    AttachmentServer server_;
    QNetworkAccessManager* net_;
    QPointer<QNetworkReply> upload_;
    QPointer<QNetworkReply> fetch_;
    QString fetchName_;
    QSaveFile* fetchFile_ = nullptr;
    bool fetchWritable_ = true;
};

// The reason of a failed reply, for the clerk: the server's status, or the
// network's own text.
QString transferError(QNetworkReply* reply);

}  // namespace members
}  // namespace qv
