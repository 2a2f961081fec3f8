#pragma once
// Two kinds of settings. The installation settings hold what the
// federation configures once per machine, secrets included, in a file only
// its owner can read. The user settings (key "QVO3") are the per-user
// registry that start-up rewrites and the login reads.

#include <QString>

#include "db/database.h"

namespace qv {

struct InstallationSettings {
    // The database account every workstation uses.
    QString dbHost;
    int dbPort = 3306;
    // Every node of a cluster, in the order they are tried ("hosts" in the
    // file, h1:p1,h2:p2,...); host and port above are its first. Empty for
    // a single server.
    QVector<db::Endpoint> dbHosts;
    QString dbName = QStringLiteral("SOCIOS2");
    QString dbUser;
    QString dbPassword;
    // The link to the server: compression ("auto": on unless the host is
    // local) and the authority of the server's certificate, required for
    // any host that is not local.
    db::Compression dbCompression = db::Compression::Auto;
    QString dbTlsCaFile;
    // Key that the server's AES_ENCRYPT applies to user passwords.
    QString passwordKey;
    // Code that unlocks the login window's server field.
    QString accessCode;
    // The federation's own database host: any other host is a union's
    // server, whose server module is checked at login.
    QString federationHost;
    QString website;         // e.g. https://www.example.org
    QString attachmentHost;  // the attachment web server
    // Authority (PEM) of a private attachment server's certificate, trusted
    // besides the system's; empty for a server with a public certificate.
    QString attachmentCaFile;
    // The webcam dialog also offers a stand-in camera of numbered test
    // frames, to try it on a machine without a camera (demo and training).
    bool cameraStandIn = false;

    // ~/.config/Quorvo/installation.conf (owner-only).
    static QString path();
    // Reads the file; on failure returns false and says why (never a value).
    // A file that its group or other users may read is refused, as ssh
    // refuses such a key: the secrets in it may already be known.
    static bool load(InstallationSettings& out, QString* error);
    // What the file holds, whatever its permissions and completeness; false
    // when there is no readable file. For the installer, which rewrites it.
    static bool read(InstallationSettings& out);
    // Writes the file with owner-only permissions.
    bool save(QString* error) const;

    db::ConnParams connParams() const;
    QString downloadPage() const;
};

// The registry values of the current user.
class UserSettings {
public:
    // Start-up rewrites the three connection values every run, so what a
    // previous run or someone else stored there never survives.
    static void writeConnectionValues(const InstallationSettings& install);
    static QString servidor();
    static QString porta();
    static QString database();
    // Position of the union last chosen at login; empty when never stored.
    static QString str();
    static void setStr(int position);
};

}  // namespace qv
