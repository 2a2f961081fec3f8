#include "db/database.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QHostAddress>
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QTime>
#include <cmath>
#include <mysql.h>

#include "db/link.h"

namespace qv::db {

namespace {

int nativeCode(const QSqlError& err)
{
    bool ok = false;
    int code = err.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

DbError toError(const QSqlError& err)
{
    QString text = err.databaseText();
    if (text.isEmpty())
        text = err.driverText();
    return DbError(nativeCode(err), text);
}

// The client library's handle of an open connection, or null.
MYSQL* handleOf(const QSqlDatabase& db)
{
    return db.isOpen() ? clientHandle(db) : nullptr;
}

// What the driver's own binding sent as NULL: no value, or a null text,
// byte array, date or time.
bool isNullValue(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    default: return false;
    }
}

QString quotedText(MYSQL* h, const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(h, out.data(), in.constData(), (unsigned long)in.size());
    if (n == (unsigned long)-1)
        throw DbError(-1, QStringLiteral("texto não pôde ser preparado para o servidor"));
    return QLatin1Char('\'') + QString::fromUtf8(out.constData(), qsizetype(n)) + QLatin1Char('\'');
}

QString timeText(const QTime& t)
{
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// What each named connection was opened with, for reconnecting and for
// reports; the driver keeps only host, port, database and account.
// Connections open on several threads (the background refresh has its own).
struct LinkOptions {
    Compression compression = Compression::Auto;
    QString tlsCaFile;
    bool compressed = false;
    QVector<Endpoint> nodes;  // every server it may use, in the configured order
    qsizetype current = 0;    // the one it opened
};
QMutex linkMutex;
QHash<QString, LinkOptions> linkOptions;

void rememberLink(const QString& name, const LinkOptions& o)
{
    QMutexLocker lock(&linkMutex);
    linkOptions.insert(name, o);
}

LinkOptions linkOf(const QString& name)
{
    QMutexLocker lock(&linkMutex);
    return linkOptions.value(name);
}

// A statement on a connection that is not open never reaches the driver,
// which would answer it with an empty error: it is a lost link like any
// other, so the connection-loss handler takes it.
DbError notConnected()
{
    return DbError(2006, QStringLiteral("not connected to the server"));
}

// What a cluster node answers while it is not part of the cluster's
// working majority (ER_UNKNOWN_COM_ERROR, which nothing else here causes).
constexpr int kNodeNotReady = 1047;

const char* kSessionSetup =
    "SET SESSION sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";

}  // namespace

DbError::DbError(int nativeCode, QString text)
    : code_(nativeCode), text_(std::move(text)), utf8_(text_.toStdString())
{
}

bool DbError::isConnectionLost() const
{
    switch (code_) {
    case 2002:  // can't connect through socket
    case 2003:  // can't connect to server
    case 2006:  // server has gone away
    case 2013:  // lost connection during query
    case 2026:  // the encrypted link broke (or could not be set up)
    case 2055:  // lost connection (system error)
    case 1053:  // server shutdown in progress
    case 1927:  // connection was killed
    case 4031:  // disconnected for inactivity
    case kNodeNotReady:
        return true;
    default:
        return false;
    }
}

namespace {

// Opens the named connection to the one server of p.host:p.port.
QSqlDatabase openOne(const QString& name, const ConnParams& p, bool cluster, bool& compress)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    if (db.isOpen())
        db.close();
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setDatabaseName(p.database);
    db.setUserName(p.user);
    db.setPassword(p.password);
    const bool local = isLocalHost(p.host);
    compress = p.compression == Compression::On || (p.compression == Compression::Auto && !local);
    const bool tls = !local || !p.tlsCaFile.isEmpty();
    if (!local && p.tlsCaFile.isEmpty())
        throw DbError(-1, QStringLiteral("A conexão com o servidor %1 exige criptografia: informe o certificado da "
                                         "autoridade (database/tlsCaFile) na configuração da instalação.")
                              .arg(p.host));
    if (tls && !QFileInfo(p.tlsCaFile).isReadable())
        throw DbError(-1, QStringLiteral("Certificado da autoridade ilegível: %1").arg(p.tlsCaFile));
    // A reply that never comes ends in a lost link after the time-outs,
    // which the connection-loss handler settles (a COMMIT included).
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"),
                        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(kReplyTimeoutSeconds),
                        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(kReplyTimeoutSeconds)};
    if (compress)
        options << QStringLiteral("CLIENT_COMPRESS");
    if (tls)
        options << QStringLiteral("SSL_CA=") + p.tlsCaFile;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        throw toError(db.lastError());
    if (tls && tlsCipher(db).isEmpty()) {
        db.close();
        throw DbError(-1, QStringLiteral("O servidor %1 não aceitou uma conexão criptografada.").arg(p.host));
    }
    // The escaping of bound values relies on the client library knowing
    // the connection's character set: set it through the library (which
    // also tells the server) unless the driver already did.
    MYSQL* h = handleOf(db);
    if (h && qstrcmp(mysql_character_set_name(h), "utf8mb4") != 0 && mysql_set_character_set(h, "utf8mb4") != 0)
        throw DbError(int(mysql_errno(h)), QString::fromUtf8(mysql_error(h)));
    QSqlQuery q(db);
    if (cluster) {
        // A node cut off from the majority accepts the login and then
        // refuses every statement: such a node is passed over here.
        if (!q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'wsrep_ready'")))
            throw toError(q.lastError());
        if (q.next() && q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0) {
            db.close();
            throw DbError(kNodeNotReady, QStringLiteral("WSREP has not yet prepared node for application use"));
        }
        q.finish();
    }
    // On a cluster each statement first waits until this node has applied
    // what the cluster committed before it: a clerk never reads a state
    // older than what another desk (or this one, before a failover) saved.
    if (!q.exec(QString::fromLatin1(kSessionSetup)
                + (cluster ? QStringLiteral(", wsrep_sync_wait = 1") : QString())))
        throw toError(q.lastError());
    return db;
}

}  // namespace

QSqlDatabase connect(const QString& name, const ConnParams& p)
{
    QVector<Endpoint> nodes{{p.host, p.port}};
    for (const Endpoint& e : p.others)
        if (!nodes.contains(e))
            nodes << e;
    const bool cluster = nodes.size() > 1;
    for (qsizetype i = 0;; ++i) {
        ConnParams one = p;
        one.host = nodes[i].host;
        one.port = nodes[i].port;
        bool compress = false;
        try {
            QSqlDatabase db = openOne(name, one, cluster, compress);
            rememberLink(name, {p.compression, p.tlsCaFile, compress, nodes, i});
            return db;
        } catch (const DbError& e) {
            // Only a server out of reach sends us on to the next one; a
            // refused login or certificate is the same on every node.
            if (!e.isConnectionLost() || i + 1 >= nodes.size())
                throw;
        }
    }
}

void reconnect(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    const LinkOptions o = linkOf(name);
    ConnParams p{db.hostName(), db.port(), db.databaseName(), db.userName(), db.password(), o.compression,
                 o.tlsCaFile, {}};
    const qsizetype n = o.nodes.size();
    if (n > 1) {
        // The next node first, the one just lost last.
        p.host = o.nodes[(o.current + 1) % n].host;
        p.port = o.nodes[(o.current + 1) % n].port;
        for (qsizetype k = 2; k <= n; ++k)
            p.others << o.nodes[(o.current + k) % n];
    }
    connect(name, p);
}

Endpoint endpointOf(const QString& name)
{
    const QSqlDatabase db = QSqlDatabase::database(name, false);
    return {db.hostName(), db.port()};
}

QVector<Endpoint> parseEndpoints(const QString& list, int defaultPort, QString* error)
{
    QVector<Endpoint> out;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QVector<Endpoint>();
    };
    for (QString item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        Endpoint e{item, defaultPort};
        QString portText;
        if (item.startsWith(QLatin1Char('['))) {
            // [v6 address] or [v6 address]:port
            const qsizetype close = item.indexOf(QLatin1Char(']'));
            if (close < 0)
                return fail(QStringLiteral("bad host %1").arg(item));
            e.host = item.mid(1, close - 1);
            const QString rest = item.mid(close + 1);
            if (!rest.isEmpty()) {
                if (!rest.startsWith(QLatin1Char(':')))
                    return fail(QStringLiteral("bad host %1").arg(item));
                portText = rest.mid(1);
            }
        } else if (item.count(QLatin1Char(':')) == 1) {
            const qsizetype colon = item.indexOf(QLatin1Char(':'));
            e.host = item.left(colon);
            portText = item.mid(colon + 1);
        }
        if (!portText.isNull()) {
            bool ok = false;
            e.port = portText.toInt(&ok);
            if (!ok || e.port <= 0 || e.port > 65535)
                return fail(QStringLiteral("bad port in %1").arg(item));
        }
        if (e.host.isEmpty())
            return fail(QStringLiteral("bad host %1").arg(item));
        out << e;
    }
    if (out.isEmpty())
        return fail(QStringLiteral("no host"));
    return out;
}

QString formatEndpoints(const QVector<Endpoint>& list)
{
    QStringList parts;
    for (const Endpoint& e : list)
        parts << (e.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2"))
                     .arg(e.host)
                     .arg(e.port);
    return parts.join(QLatin1Char(','));
}

bool isLocalHost(const QString& host)
{
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

QString tlsCipher(QSqlDatabase db)
{
    MYSQL* h = handleOf(db);
    const char* cipher = h ? mysql_get_ssl_cipher(h) : nullptr;
    return cipher ? QString::fromLatin1(cipher) : QString();
}

bool compressed(QSqlDatabase db)
{
    return db.isOpen() && linkOf(db.connectionName()).compressed;
}

QSqlDatabase connection(const QString& name)
{
    return QSqlDatabase::database(name, false);
}

void disconnect(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

qint64 connectionId(QSqlDatabase db)
{
    return scalar(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
}

QVector<Placeholder> placeholders(const QString& sql)
{
    auto isNameStart = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    auto isNameChar = [&](QChar c) { return isNameStart(c) || (c >= u'0' && c <= u'9'); };
    QVector<Placeholder> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A quoted run ends at the matching quote that is neither doubled
            // nor (outside backticks) escaped by a backslash.
            qsizetype j = i + 1;
            while (j < n) {
                const QChar x = sql.at(j);
                if (x == u'\\' && c != u'`') {
                    j += 2;
                    continue;
                }
                if (x == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = qMin(j + 1, n);
        } else if (c == u'#' || (c == u'-' && i + 2 < n && sql.at(i + 1) == u'-' && sql.at(i + 2).isSpace())) {
            const qsizetype j = sql.indexOf(u'\n', i);
            i = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (c == u'?') {
            out.push_back({i, 1, QString()});
            ++i;
        } else if (c == u':' && i + 1 < n && isNameStart(sql.at(i + 1)) && (i == 0 || sql.at(i - 1) != u':')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            out.push_back({i, j - i, sql.mid(i + 1, j - i - 1)});
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

QString literal(QSqlDatabase db, const QVariant& v)
{
    if (isNullValue(v))
        return QStringLiteral("NULL");
    MYSQL* h = handleOf(db);
    if (!h)
        throw DbError(2006, QStringLiteral("a conexão com o servidor não está aberta"));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            throw DbError(-1, QStringLiteral("valor numérico inválido"));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return QLatin1Char('\'') + v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + timeText(v.toTime()) + QLatin1Char('\'');
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        return QLatin1Char('\'') + t.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
               + timeText(t.time()) + QLatin1Char('\'');
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    case QMetaType::QString:
    case QMetaType::QChar:
        return quotedText(h, v.toString());
    default:
        // A value of a type with no text form (a list, a struct) would go
        // as '' and write a blank without a word: a programming fault.
        const QString text = v.toString();
        if (text.isEmpty())
            throw DbError(-1, QStringLiteral("valor sem forma de texto: ") + QString::fromLatin1(v.typeName()));
        return quotedText(h, text);
    }
}

TextLiterals::TextLiterals(QSqlDatabase db) : handle_(handleOf(db))
{
    if (!handle_)
        throw DbError(2006, QStringLiteral("a conexão com o servidor não está aberta"));
}

void TextLiterals::append(QString& sql, const QString& text) const
{
    if (text.isNull())
        sql += QLatin1String("NULL");
    else
        sql += quotedText(static_cast<MYSQL*>(handle_), text);
}

Query::Query(QSqlDatabase db, const QString& sql) : db_(db), q_(db), sql_(sql)
{
    if (!db.isOpen())
        throw notConnected();
    detail::faultAt(db, FaultPoint::BeforeStatement);
    // Amounts arrive as exact decimal text, never as binary floating point.
    q_.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q_.setForwardOnly(true);
}

Query& Query::bind(const QVariant& value)
{
    positional_.append(value);
    return *this;
}

Query& Query::bind(const QString& placeholder, const QVariant& value)
{
    named_.insert(placeholder.startsWith(QLatin1Char(':')) ? placeholder.mid(1) : placeholder, value);
    return *this;
}

Query& Query::bindAll(const QVariantList& values)
{
    positional_.append(values);
    return *this;
}

Query& Query::rebind(const QVariantList& values)
{
    positional_ = values;
    return *this;
}

Query& Query::exec()
{
    const QVector<Placeholder> marks = placeholders(sql_);
    QString text;
    text.reserve(sql_.size() + 16 * marks.size());
    qsizetype from = 0;
    qsizetype next = 0;
    for (const Placeholder& p : marks) {
        text += QStringView(sql_).mid(from, p.pos - from);
        from = p.pos + p.length;
        const auto it = p.name.isEmpty() ? named_.cend() : named_.constFind(p.name);
        if (it != named_.cend()) {
            text += literal(db_, *it);
        } else if (next < positional_.size()) {
            text += literal(db_, positional_.at(next++));
        } else {
            throw DbError(-1, p.name.isEmpty() ? QStringLiteral("valor faltando para o parâmetro %1").arg(next + 1)
                                                : QStringLiteral("valor faltando para :%1").arg(p.name));
        }
    }
    if (next < positional_.size())
        throw DbError(-1, QStringLiteral("%1 valores para %2 parâmetros").arg(positional_.size()).arg(next));
    text += QStringView(sql_).mid(from);
    if (!q_.exec(text))
        throw toError(q_.lastError());
    return *this;
}

qint64 Query::lastInsertId() const
{
    return q_.lastInsertId().toLongLong();
}

Query exec(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    Query q(db, sql);
    q.bindAll(values);
    q.exec();
    return q;
}

QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    Query q = exec(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

qint64 insert(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    return exec(db, sql, values).lastInsertId();
}

Transaction::Transaction(QSqlDatabase db) : db_(db)
{
    if (!db_.isOpen())
        throw notConnected();
    if (!db_.transaction())
        throw toError(db_.lastError());
    active_ = true;
}

Transaction::~Transaction()
{
    if (active_)
        db_.rollback();
}

void Transaction::commit()
{
    if (!db_.commit()) {
        DbError err = toError(db_.lastError());
        db_.rollback();
        active_ = false;
        throw err;
    }
    active_ = false;
    if (detail::faultAt(db_, FaultPoint::AfterCommitSent))
        throw DbError(2013, QStringLiteral("Lost connection to server during query"));
}

}  // namespace qv::db
