/*
 * Keeps the installation's settings in an owner-only INI file under the generic config folder, and
 * a few per-user values in the platform's native settings store. parse turns the INI into an
 * InstallationSettings. load uses it after refusing shared files, unreadable host lists and
 * missing essentials; read uses it whenever the file is readable. save writes every field back
 * while keeping the folder and the file owner-only. connParams hands the database fields to the
 * connection layer, with the other cluster endpoints listed separately.
 */
#include "db/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qv {

namespace {

QSettings userKey()
{
    // Each call opens a fresh QSettings on the same per-user store, and writers call sync before
    // the object goes away.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QVO3"));
}

}  // namespace

QString InstallationSettings::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quorvo/installation.conf");
}

namespace {

InstallationSettings parse(const QSettings& s)
{
    InstallationSettings r;
    r.dbHost = s.value(QStringLiteral("database/host")).toString();
    // 3306 is MySQL's usual port, and the port read here is also handed to parseEndpoints along
    // with the list.
    r.dbPort = s.value(QStringLiteral("database/port"), 3306).toInt();
    const QString hosts = s.value(QStringLiteral("database/hosts")).toString();
    if (!hosts.trimmed().isEmpty()) {
        r.dbHosts = db::parseEndpoints(hosts, r.dbPort);
        // With a readable list, its first entry overrides database/host and database/port, so
        // those two always match the list's head.
        if (!r.dbHosts.isEmpty()) {
            r.dbHost = r.dbHosts.first().host;
            r.dbPort = r.dbHosts.first().port;
        } else {
            // A list that cannot be read connects nowhere rather than to a guess.
            r.dbHost.clear();
        }
    }
    r.dbName = s.value(QStringLiteral("database/name"), QStringLiteral("SOCIOS2")).toString();
    r.dbUser = s.value(QStringLiteral("database/user")).toString();
    r.dbPassword = s.value(QStringLiteral("database/password")).toString();
    const QString compression = s.value(QStringLiteral("database/compression"), QStringLiteral("auto")).toString();
    r.dbCompression = compression == QLatin1String("on")    ? db::Compression::On
                      : compression == QLatin1String("off") ? db::Compression::Off
                                                            : db::Compression::Auto;
    r.dbTlsCaFile = s.value(QStringLiteral("database/tlsCaFile")).toString();
    r.passwordKey = s.value(QStringLiteral("security/passwordKey")).toString();
    r.accessCode = s.value(QStringLiteral("security/accessCode")).toString();
    // Defaults to the database host as resolved above, which with a list is the list's first
    // entry.
    r.federationHost = s.value(QStringLiteral("federation/host"), r.dbHost).toString();
    r.website = s.value(QStringLiteral("federation/website")).toString();
    r.attachmentHost = s.value(QStringLiteral("federation/attachmentHost")).toString();
    r.attachmentCaFile = s.value(QStringLiteral("federation/attachmentCaFile")).toString();
    r.cameraStandIn = s.value(QStringLiteral("devices/cameraStandIn"), false).toBool();
    return r;
}

}  // namespace

bool InstallationSettings::load(InstallationSettings& out, QString* error)
{
    const QString file = path();
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo::exists(file))
        return fail(QStringLiteral("Arquivo de configuração da instalação não encontrado: %1").arg(file));
    // Any read or write bit for group or others makes load refuse the file, since it carries the
    // database password and the password key.
    constexpr auto shared = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                            | QFileDevice::WriteOther;
    if (QFileInfo(file).permissions() & shared) {
        const QString why =
            QStringLiteral("O arquivo de configuração da instalação %1 pode ser lido ou alterado por outros "
                           "usuários deste computador e não foi usado. Deixe-o acessível só ao dono "
                           "(chmod 600 %1) e peça à federação novas senhas.")
                .arg(file);
        qWarning("%s", qPrintable(why));
        return fail(why);
    }
    // Existence and permissions are checked before the file is parsed, so a shared file's values
    // are never read here.
    QSettings s(file, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return fail(QStringLiteral("Arquivo de configuração da instalação ilegível: %1").arg(file));
    InstallationSettings r = parse(s);
    QString badHosts;
    // parse already cleared dbHost for an unreadable list; the list is parsed again here only to
    // obtain badHosts for this more precise message, which would otherwise give way to the
    // incomplete-configuration message below.
    if (!s.value(QStringLiteral("database/hosts")).toString().trimmed().isEmpty()
        && db::parseEndpoints(s.value(QStringLiteral("database/hosts")).toString(), r.dbPort, &badHosts).isEmpty())
        return fail(QStringLiteral("Lista de servidores inválida em %1 (database/hosts): %2").arg(file, badHosts));
    // Only these three are required; the database password and every other field may be empty.
    if (r.dbHost.isEmpty() || r.dbUser.isEmpty() || r.passwordKey.isEmpty())
        return fail(QStringLiteral("Configuração da instalação incompleta: %1").arg(file));
    out = r;
    return true;
}

bool InstallationSettings::read(InstallationSettings& out)
{
    const QString file = path();
    // Unlike load, read applies no permission, host-list or completeness check and gives no
    // reason; on false, out is left untouched.
    if (!QFileInfo(file).isReadable())
        return false;
    QSettings s(file, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return false;
    out = parse(s);
    return true;
}

bool InstallationSettings::save(QString* error) const
{
    const QString file = path();
    const QString folder = QFileInfo(file).absolutePath();
    QDir().mkpath(folder);
    // The settings are rewritten through a temporary file beside them: the
    // folder itself is owner-only, so no copy is ever readable by others.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // Create it owner-only before any secret is written into it.
        QFile f(file);
        // Truncating removes any earlier contents, so the QSettings below starts from an empty
        // file and no key outside those written survives.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (error)
                *error = f.errorString();
            return false;
        }
        // Permissions are narrowed while the file is still empty, before any secret goes into it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QSettings s(file, QSettings::IniFormat);
    // A non-empty dbHosts makes host and port follow its first entry, as parse does when reading,
    // and otherwise any earlier hosts list is removed.
    const bool cluster = !dbHosts.isEmpty();
    s.setValue(QStringLiteral("database/host"), cluster ? dbHosts.first().host : dbHost);
    s.setValue(QStringLiteral("database/port"), cluster ? dbHosts.first().port : dbPort);
    if (cluster)
        s.setValue(QStringLiteral("database/hosts"), db::formatEndpoints(dbHosts));
    else
        s.remove(QStringLiteral("database/hosts"));
    s.setValue(QStringLiteral("database/name"), dbName);
    s.setValue(QStringLiteral("database/user"), dbUser);
    s.setValue(QStringLiteral("database/password"), dbPassword);
    s.setValue(QStringLiteral("database/compression"), dbCompression == db::Compression::On    ? QStringLiteral("on")
                                                       : dbCompression == db::Compression::Off ? QStringLiteral("off")
                                                                                               : QStringLiteral("auto"));
    s.setValue(QStringLiteral("database/tlsCaFile"), dbTlsCaFile);
    s.setValue(QStringLiteral("security/passwordKey"), passwordKey);
    s.setValue(QStringLiteral("security/accessCode"), accessCode);
    s.setValue(QStringLiteral("federation/host"), federationHost);
    s.setValue(QStringLiteral("federation/website"), website);
    s.setValue(QStringLiteral("federation/attachmentHost"), attachmentHost);
    s.setValue(QStringLiteral("federation/attachmentCaFile"), attachmentCaFile);
    s.setValue(QStringLiteral("devices/cameraStandIn"), cameraStandIn);
    s.sync();
    // Owner-only permissions are set again after sync, whatever its result, before the status is
    // checked.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (s.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("Falha ao gravar %1").arg(file);
        return false;
    }
    return true;
}

db::ConnParams InstallationSettings::connParams() const
{
    // The final member starts empty and receives the list entries other than the primary.
    db::ConnParams p{dbHost, dbPort, dbName, dbUser, dbPassword, dbCompression, dbTlsCaFile, {}};
    for (const db::Endpoint& e : dbHosts)
        if (!(e.host == dbHost && e.port == dbPort))
            p.others << e;
    return p;
}

QString InstallationSettings::downloadPage() const
{
    QString site = website;
    // Every trailing slash is stripped, so the page path joins with exactly one slash.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QStringLiteral("/?page_id=39");
}

void UserSettings::writeConnectionValues(const InstallationSettings& install)
{
    QSettings s = userKey();
    s.setValue(QStringLiteral("Servidor"), install.dbHost);
    // The port is stored as text, and porta() returns it as text.
    s.setValue(QStringLiteral("Porta"), QString::number(install.dbPort));
    s.setValue(QStringLiteral("Database"), install.dbName);
    s.sync();
}

QString UserSettings::servidor() { return userKey().value(QStringLiteral("Servidor")).toString(); }
QString UserSettings::porta() { return userKey().value(QStringLiteral("Porta")).toString(); }
QString UserSettings::database() { return userKey().value(QStringLiteral("Database")).toString(); }
QString UserSettings::str() { return userKey().value(QStringLiteral("STR")).toString(); }

void UserSettings::setStr(int position)
{
    QSettings s = userKey();
    // The position is stored as decimal text, and str() returns it unchanged.
    s.setValue(QStringLiteral("STR"), QString::number(position));
    s.sync();
}

}  // namespace qv
