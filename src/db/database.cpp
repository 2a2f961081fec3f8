#include "db/database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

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
    case 2055:  // lost connection (system error)
    case 1927:  // connection was killed
    case 4031:  // disconnected for inactivity
        return true;
    default:
        return false;
    }
}

QSqlDatabase connect(const QString& name, const ConnParams& p)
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
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (!db.open())
        throw toError(db.lastError());
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(kSessionSetup)) || !q.exec(QStringLiteral("SET NAMES utf8mb4")))
        throw toError(q.lastError());
    return db;
}

void reconnect(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    ConnParams p{db.hostName(), db.port(), db.databaseName(), db.userName(), db.password()};
    connect(name, p);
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

Query::Query(QSqlDatabase db, const QString& sql) : q_(db), sql_(sql)
{
    // Amounts arrive as exact decimal text, never as binary floating point.
    q_.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q_.setForwardOnly(true);
    if (!q_.prepare(sql))
        throw toError(q_.lastError());
    prepared_ = true;
}

Query& Query::bind(const QVariant& value)
{
    q_.addBindValue(value);
    return *this;
}

Query& Query::bind(const QString& placeholder, const QVariant& value)
{
    q_.bindValue(placeholder, value);
    return *this;
}

Query& Query::bindAll(const QVariantList& values)
{
    for (const QVariant& v : values)
        q_.addBindValue(v);
    return *this;
}

Query& Query::exec()
{
    if (!q_.exec())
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
}

}  // namespace qv::db
