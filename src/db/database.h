#pragma once
// The one way the program talks to the server: named connections, bound
// parameters, the client's own error text, and whole transactions.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <exception>
#include <string>

namespace qv::db {

// The connection used by every operation, and the one that only the
// background good-standing refresh uses.
inline constexpr const char* kMain = "Socios";
inline constexpr const char* kBackground = "SociosT";

// The client protocol's compression: worth its CPU on a slow link, a
// loss on loopback.
enum class Compression { Auto, On, Off };

// Seconds a statement's reply may take before the link counts as lost.
// Above the server's lock wait time-out, so a statement waiting on a lock
// ends with the server's answer, not with a lost link.
inline constexpr int kReplyTimeoutSeconds = 60;

// One server of the database: a host and its port.
struct Endpoint {
    QString host;
    int port = 3306;
    bool operator==(const Endpoint&) const = default;
};

// "h1:p1,h2,[::1]:p3": the servers in order; a host without a port takes
// `defaultPort`. Empty (and the reason in `error`) when any entry is malformed.
QVector<Endpoint> parseEndpoints(const QString& list, int defaultPort, QString* error = nullptr);
QString formatEndpoints(const QVector<Endpoint>& list);

struct ConnParams {
    QString host;
    int port = 3306;
    QString database = QStringLiteral("SOCIOS2");
    QString user;
    QString password;
    // Auto: on for a remote host, off for a local one.
    Compression compression = Compression::Auto;
    // The authority that signed the server's certificate (PEM). A remote
    // host is only ever reached encrypted and verified against it; a
    // local one is encrypted too when it is given.
    QString tlsCaFile;
    // The other nodes of a cluster holding the same database (a Galera
    // cluster is a list of equal servers): tried in turn when host:port
    // does not answer, or answers without being part of the cluster's
    // working majority. Empty for a single server.
    QVector<Endpoint> others;
};

// Loopback or the machine itself: the only hosts reached without
// encryption and without compression by default.
bool isLocalHost(const QString& host);
// Whether the named open connection is encrypted, and with which cipher
// (empty when plain); read from the client library, no round trip.
QString tlsCipher(QSqlDatabase db);
bool compressed(QSqlDatabase db);

// A failed statement. Carries the database client's text only: the
// statement itself may hold a password and is never part of the message.
class DbError : public std::exception {
public:
    DbError(int nativeCode, QString text);
    int code() const { return code_; }
    const QString& text() const { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }
    // Deadlock or lock wait timeout: the whole transaction may be run again.
    bool isLockConflict() const { return code_ == 1213 || code_ == 1205; }
    // The link to the server is gone (killed, timed out, network down), or
    // the server is a cluster node cut off from the cluster's majority,
    // which answers but refuses every statement: either way, only another
    // link (to another node) can go on.
    bool isConnectionLost() const;

private:
    int code_;
    QString text_;
    std::string utf8_;
};

// Opens (or re-opens) the named connection and prepares its session:
// utf8mb4, and an sql_mode without ANSI_QUOTES and ONLY_FULL_GROUP_BY.
// Refuses a remote host without a CA file, and any connection that was
// to be encrypted and is not.
// With `others` (a cluster): the first server of host:port and the others
// that answers and is a working member of the cluster, whose session then
// also reads everything the cluster committed before each statement.
QSqlDatabase connect(const QString& name, const ConnParams& params);
// Closes and opens the named connection again with the parameters it had.
// On a cluster it starts with the node after the one it was on (that one
// is tried last): the link is usually lost because its node is.
void reconnect(const QString& name);
// The server the named connection is on (or was, when it is closed).
Endpoint endpointOf(const QString& name);
QSqlDatabase connection(const QString& name = QString::fromLatin1(kMain));
void disconnect(const QString& name);
// The server's id of this connection (for KILL in tests and tools).
qint64 connectionId(QSqlDatabase db);

// A statement with positional (?) or named (:name) parameters.
//
// Binding happens on the client: exec() writes every bound value into the
// statement as a literal and sends the whole text in one round trip. A
// server-side prepared statement costs three (prepare, reset, execute) for
// a statement that runs once, which is what almost every statement here
// does, and on a rural link the round trips are what the clerk waits for.
//
// Why this is as safe as server-side binding:
// - Values never reach the statement text except through literal() in
//   database.cpp, the one place that turns a value into SQL; nothing else
//   may splice a value, and callers only ever pass values to bind().
// - Text goes between single quotes after the client library's own
//   mysql_real_escape_string on the connection's handle. It knows the
//   connection's character set (utf8mb4, set when the connection opens and
//   never changed by a statement), so it escapes whole characters: a byte
//   0x5c or 0x27 can never be taken as the tail of a multi-byte character,
//   and utf8mb4 has no character whose trailing bytes are ASCII anyway.
//   It also follows the server's NO_BACKSLASH_ESCAPES mode (the escaping
//   switches to doubled quotes), so a server setting cannot turn an escape
//   into a terminator.
// - Quote, backslash, NUL, CR, LF and Ctrl-Z are escaped; bytes arrive as a
//   hexadecimal literal (X'..'), numbers are formatted from their numeric
//   type, dates from their date type: no value of those kinds can carry
//   SQL text at all.
// - Placeholders are found outside quoted text, backticks and comments
//   only, so a value that looks like a placeholder stays text.
// The login's table of hostile names and passwords runs through this path.
class Query {
public:
    Query(QSqlDatabase db, const QString& sql);
    Query& bind(const QVariant& value);
    Query& bind(const QString& placeholder, const QVariant& value);
    Query& bindAll(const QVariantList& values);
    // Replaces the positional values (for running the same statement again).
    Query& rebind(const QVariantList& values);
    Query& exec();  // throws DbError
    bool next() { return q_.next(); }
    QVariant value(int i) const { return q_.value(i); }
    QVariant value(const QString& column) const { return q_.value(column); }
    qint64 lastInsertId() const;
    int rowsAffected() const { return q_.numRowsAffected(); }
    int size() const { return q_.size(); }
    QSqlQuery& raw() { return q_; }

private:
    QSqlDatabase db_;
    QSqlQuery q_;
    QString sql_;
    QVariantList positional_;
    QVariantMap named_;
};

// Where a statement's placeholders are: each `?` or `:name` outside quoted
// text, backticks and comments, in order, with its name (empty for `?`).
struct Placeholder {
    qsizetype pos = 0;
    qsizetype length = 0;
    QString name;
};
QVector<Placeholder> placeholders(const QString& sql);

// The SQL literal of a value on this connection (NULL, a number, a quoted
// and escaped text, X'..' for bytes). Throws DbError when the connection
// is not open.
QString literal(QSqlDatabase db, const QVariant& value);

// Text literals for statements written whole, e.g. a multi-row insert of
// thousands of rows: the same escaping as literal(), with the connection's
// handle looked up once instead of per value.
class TextLiterals {
public:
    explicit TextLiterals(QSqlDatabase db);  // throws DbError when not open
    // Appends the literal of `text` as literal() writes it: NULL for a null
    // string, else quoted and escaped.
    void append(QString& sql, const QString& text) const;

private:
    void* handle_;
};

// Runs one statement with its values; returns the executed query.
Query exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
// First column of the first row, or an invalid QVariant when there is none.
QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
// Runs an insert and returns the new row's id from the insert's own result.
qint64 insert(QSqlDatabase db, const QString& sql, const QVariantList& values = {});

// All or nothing: rolls back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase db_;
    bool active_ = false;
};

// Runs `work` as one transaction, running it again from the start when the
// server chose it as a deadlock victim or a lock wait timed out.
template <class F>
auto inTransaction(QSqlDatabase db, F&& work, int attempts = 4) -> decltype(work())
{
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                tx.commit();
                return;
            } else {
                auto result = work();
                tx.commit();
                return result;
            }
        } catch (const DbError& e) {
            if (!e.isLockConflict() || attempt >= attempts)
                throw;
        }
    }
}

}  // namespace qv::db
