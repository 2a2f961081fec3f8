// Values bound on the client: every kind arrives on the server exactly as
// given, placeholders are found only where SQL can hold them, and each
// statement is one request to the server.

#include <QDateTime>
#include <gtest/gtest.h>

#include "support/testdb.h"

using namespace qv;

namespace {

// Statements the server counted on this connection (its own status read
// excluded).
qint64 questions(QSqlDatabase db)
{
    // The server reports the counter as text in VARIABLE_VALUE, so toLongLong converts it; text
    // that is not a number would give 0.
    return db::scalar(db, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                         "WHERE VARIABLE_NAME = 'QUESTIONS'"))
        .toLongLong();
}

// Counts COM_STMT_PREPARE on this session, so a test can show that binding never used the server's
// prepare step.
qint64 prepares(QSqlDatabase db)
{
    return db::scalar(db, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                         "WHERE VARIABLE_NAME = 'COM_STMT_PREPARE'"))
        .toLongLong();
}

// Each entry would break or change a statement if pasted in unescaped: quotes, a backslash and a
// backslash-quote pair, an embedded NUL, CR/LF with a \x1a byte, multibyte characters beside a
// quote, placeholder and comment markers, and LIKE wildcards. The null QString at the end must
// arrive as SQL NULL, not as empty text.
const QString kHostile[] = {
    QStringLiteral("'"),
    QStringLiteral("\""),
    QStringLiteral("\\"),
    QStringLiteral("\\'"),
    QStringLiteral("''; DROP TABLE Usa; --"),
    QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
    QStringLiteral("linha\r\nnova\x1a fim"),
    QStringLiteral("\u00bf\\' OR 1=1 -- "),
    QStringLiteral("縗' 😀 JOÃO D'ÁVILA"),
    QStringLiteral("? :codStr /* -- # `x`"),
    QStringLiteral("%_"),
    QString(),
};

}  // namespace

// Each value is read back three ways: as the hex of the stored bytes, as text, and as a null test.
// This runs once on a default session and once on a session where the server takes backslashes
// literally.
TEST(Binding, TextArrivesByteForByteOnBothEscapingModes)
{
    QSqlDatabase db = test::appDb(QStringLiteral("binding-text"));
    QSqlDatabase noBackslash = test::appDb(QStringLiteral("binding-nbs"));
    // A server that takes backslashes literally must not turn an escape
    // into the end of the text.
    db::exec(noBackslash, QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
    for (QSqlDatabase conn : {db, noBackslash}) {
        for (const QString& v : kHostile) {
            SCOPED_TRACE(v.toStdString());
            // Each ? takes the next list element in order, so the same value is passed three
            // times, once for each placeholder.
            db::Query q = db::exec(conn, QStringLiteral("SELECT HEX(?), ?, ? IS NULL"), {v, v, v});
            ASSERT_TRUE(q.next());
            // HEX gives upper-case hex of the bytes the server holds, so equality with the UTF-8
            // hex of v proves nothing was cut at a NUL or replaced. For the null QString,
            // HEX(NULL) is NULL and reads back as empty, and the hex of a null string is also
            // empty.
            EXPECT_EQ(q.value(0).toString().toLatin1(), v.toUtf8().toHex().toUpper());
            EXPECT_EQ(q.value(1).toString(), v);
            // Only the null QString gives 1 here; every other entry, even one with only quote
            // characters, must give 0.
            EXPECT_EQ(q.value(2).toInt(), v.isNull() ? 1 : 0);
        }
    }
}

// Eleven placeholders take eleven values in list order. Each column is checked against the kind it
// came from.
TEST(Binding, EveryKindOfValueRoundTrips)
{
    QSqlDatabase db = test::appDb(QStringLiteral("binding-kinds"));
    // Every byte value from 0 to 255 appears once, including NUL, quote and backslash, so the
    // binary path is tested in full.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    // A leap day just before midnight, so a shifted day or second would show.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT HEX(?), ?, ?, ?, ?, ?, ?, ?, ? IS NULL, ? IS NULL, ?"),
                           {bytes, 42, qint64(-9007199254740993LL), true, 0.1, QDate(1899, 12, 30), when,
                            QTime(7, 5, 3), QVariant(), QByteArray(), QStringLiteral("12.34")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().toLatin1(), bytes.toHex().toUpper());
    EXPECT_EQ(q.value(1).toInt(), 42);
    // The magnitude is 2^53+1, which a double cannot hold exactly, so the value must not pass
    // through floating point.
    EXPECT_EQ(q.value(2).toLongLong(), -9007199254740993LL);
    EXPECT_EQ(q.value(3).toInt(), 1);
    // 0.1 must come back in its short form, not as a long binary expansion.
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("0.1"));
    // A date before 1900 has to pass through without being clamped.
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("1899-12-30"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("07:05:03"));
    // QVariant() and a default-constructed QByteArray are both null, so both bind as NULL.
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toInt(), 1);
    // A numeric-looking string is bound as text and returned unchanged.
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("12.34"));
}

TEST(Binding, PlaceholdersOnlyWhereSqlCanHoldThem)
{
    QSqlDatabase db = test::appDb(QStringLiteral("binding-marks"));
    // Only two marks are real here: the ? after the double-quoted "a\"?" and the ? after the block
    // comment. The marks inside single quotes, inside double quotes, inside a doubled-quote
    // literal, inside the comment and after -- are all literal text.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT '?', \":x\", 'it''s ?', \"a\\\"?\", ? /* ? :y */, ? -- ? :z\n"),
                           {QStringLiteral("one"), QStringLiteral("two")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("?"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral(":x"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("it's ?"));
    // The server reads \" inside double quotes as an escaped quote, so the value is a"? with the ?
    // still part of it.
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("a\"?"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("one"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("two"));

    db::Query named(db, QStringLiteral("SELECT :a, :b, :a"));
    // :a is used twice but bound once, and its value is the text ":b". That text must go in as
    // data and must not be read again as a placeholder. bind returns the query, so the calls can
    // be chained.
    named.bind(QStringLiteral(":a"), QStringLiteral(":b")).bind(QStringLiteral(":b"), 2).exec();
    ASSERT_TRUE(named.next());
    EXPECT_EQ(named.value(0).toString(), QStringLiteral(":b"));
    EXPECT_EQ(named.value(1).toInt(), 2);
    EXPECT_EQ(named.value(2).toString(), QStringLiteral(":b"));

    // A missing or a spare value is the caller's fault, caught before
    // anything reaches the server.
    const qint64 before = questions(db);
    EXPECT_THROW(db::exec(db, QStringLiteral("SELECT ?, ?"), {1}), db::DbError);
    EXPECT_THROW(db::exec(db, QStringLiteral("SELECT ?"), {1, 2}), db::DbError);
    // :a is never bound, so exec must refuse the statement before sending it.
    EXPECT_THROW(db::Query(db, QStringLiteral("SELECT :a")).exec(), db::DbError);
    // So is a value with no text form: never a silent blank.
    EXPECT_THROW(db::exec(db, QStringLiteral("SELECT ?"), {QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})}),
                 db::DbError);
    // The +1 is the earlier status read itself. The four refused statements added nothing to the
    // server's count.
    EXPECT_EQ(questions(db), before + 1);
}

// Ten bound statements must add exactly eleven questions and no prepares.
TEST(Binding, EachStatementIsOneRequestAndNothingIsPrepared)
{
    QSqlDatabase db = test::appDb(QStringLiteral("binding-count"));
    const qint64 p0 = prepares(db);
    const qint64 q0 = questions(db);
    for (int i = 0; i < 10; ++i)
        db::scalar(db, QStringLiteral("SELECT ? + ?"), {i, QStringLiteral("1")});
    // Ten statements and the status read that follows them.
    EXPECT_EQ(questions(db) - q0, 11);
    // The prepare count did not change, so no statement here, with or without bound values, was
    // sent through the server's binary prepare.
    EXPECT_EQ(prepares(db), p0);
}
