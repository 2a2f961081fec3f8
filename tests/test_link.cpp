// The link to the server: encrypted and verified against the installation's
// authority, compressed when asked, and the same rows either way.

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testdb.h"

using namespace qv;

namespace {

// Reads a status variable as the server sees this session, so the client's claims can be checked
// against the server.
QString serverStatus(QSqlDatabase db, const QString& name)
{
    return db::scalar(db, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                         "WHERE VARIABLE_NAME = ?"),
                      {name})
        .toString();
}

// 3000 rows of repeated non-ASCII text, plus a bound value holding a backslash, both quote kinds
// and an emoji. This gives compression enough data and makes any encoding difference show up.
QVector<QStringList> rows(QSqlDatabase db)
{
    QVector<QStringList> out;
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT seq, REPEAT(CONCAT('linha ', seq, ' ção '), 20), ? FROM seq_1_to_3000"),
                           {QStringLiteral("valor \\ ' \" 😀")});
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

}  // namespace

TEST(Link, LocalTestServerIsReachedEncryptedAndVerified)
{
    const db::ConnParams p = test::install().connParams();
    ASSERT_FALSE(p.tlsCaFile.isEmpty()) << "the test installation names the server's authority";
    QSqlDatabase db = db::connect(QStringLiteral("link-tls"), p);
    EXPECT_FALSE(db::tlsCipher(db).isEmpty());
    // The client's reported cipher must equal the server's SSL_CIPHER for the session, so both
    // ends agree the link is encrypted.
    EXPECT_EQ(serverStatus(db, QStringLiteral("SSL_CIPHER")), db::tlsCipher(db));
    db::disconnect(QStringLiteral("link-tls"));

    // Another authority's certificate does not vouch for this server.
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other-ca.pem"));
    // Creates a throwaway self-signed authority, valid for one day, with an unencrypted P-256 key,
    // unrelated to the test server. Exit code 0 confirms it was made.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                 QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                 QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                 QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=other"), QStringLiteral("-keyout"),
                                 dir.filePath(QStringLiteral("k.pem")), QStringLiteral("-out"), other}),
              0);
    // Only the authority file differs from the working parameters, so the refusal can only come
    // from verification.
    db::ConnParams wrong = p;
    wrong.tlsCaFile = other;
    EXPECT_THROW(db::connect(QStringLiteral("link-wrong-ca"), wrong), db::DbError);
    db::disconnect(QStringLiteral("link-wrong-ca"));

    // A host that is not local is never reached without an authority.
    db::ConnParams remote = p;
    // A non-loopback address with the authority cleared must raise DbError instead of connecting.
    remote.host = QStringLiteral("192.0.2.1");
    remote.tlsCaFile.clear();
    EXPECT_THROW(db::connect(QStringLiteral("link-remote"), remote), db::DbError);
    db::disconnect(QStringLiteral("link-remote"));
}

TEST(Link, CompressionOnAndOffGiveTheSameRows)
{
    db::ConnParams p = test::install().connParams();
    // The two connections differ only in the compression setting.
    p.compression = db::Compression::On;
    QSqlDatabase on = db::connect(QStringLiteral("link-zip"), p);
    p.compression = db::Compression::Off;
    QSqlDatabase off = db::connect(QStringLiteral("link-plain"), p);
    // The server's COMPRESSION status must agree with what db::compressed reports on each side.
    EXPECT_EQ(serverStatus(on, QStringLiteral("COMPRESSION")), QStringLiteral("ON"));
    EXPECT_EQ(serverStatus(off, QStringLiteral("COMPRESSION")), QStringLiteral("OFF"));
    EXPECT_TRUE(db::compressed(on));
    EXPECT_FALSE(db::compressed(off));
    const QVector<QStringList> a = rows(on), b = rows(off);
    EXPECT_EQ(a.size(), 3000);
    // The same rows must arrive whether or not the link is compressed.
    EXPECT_EQ(a, b);

    // Reconnecting keeps what the connection was opened with.
    db::reconnect(QStringLiteral("link-zip"));
    EXPECT_EQ(serverStatus(db::connection(QStringLiteral("link-zip")), QStringLiteral("COMPRESSION")),
              QStringLiteral("ON"));
    EXPECT_FALSE(db::tlsCipher(db::connection(QStringLiteral("link-zip"))).isEmpty());
}

TEST(Link, WhatCountsAsALocalHost)
{
    // An empty host, localhost in any letter case, the 127 loopback range beyond .1, and ::1 all
    // count as local.
    for (const char* h : {"", "localhost", "LOCALHOST", "127.0.0.1", "127.0.0.2", "::1"})
        EXPECT_TRUE(db::isLocalHost(QString::fromLatin1(h))) << h;
    // Private-range and public addresses are not local, for either IPv4 or IPv6.
    for (const char* h : {"db.federacao.example.org", "10.0.0.5", "192.168.1.10", "2001:db8::1"})
        EXPECT_FALSE(db::isLocalHost(QString::fromLatin1(h))) << h;
}
