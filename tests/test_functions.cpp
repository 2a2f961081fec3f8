// The server-side functions that hand out numbers and count dues.

#include <QThread>
#include <gtest/gtest.h>
#include <set>

#include "support/testdb.h"

using namespace qv;

namespace {

// Union code shared by the counter test and used as the "other union" in the registration test.
const QString kU = QStringLiteral("7111");

// Calls `sql` (with the union code bound) `times` times on a connection of
// its own, in a thread of its own, and returns what came back.
QVector<QString> callMany(const QString& connName, const QString& sql, const QVariant& arg, int times)
{
    // Captured by reference. This is valid because the thread is waited on and deleted before the
    // vector is returned.
    QVector<QString> got;
    // The connection is opened inside the new thread because a Qt SQL connection may only be used
    // from the thread that created it.
    QThread* t = QThread::create([&] {
        QSqlDatabase db = test::appDb(connName);
        for (int i = 0; i < times; ++i)
            got.push_back(db::scalar(db, sql, {arg}).toString());
        // Drops this copy of the handle before the connection is removed by name, so no live
        // handle still refers to it.
        db = QSqlDatabase();
        db::disconnect(connName);
    });
    t->start();
    t->wait();
    delete t;
    return got;
}

}  // namespace

TEST(StoredFunctions, ConcurrentCountersNeverRepeatOrSkip)
{
    test::makeUnion(kU);
    // Sets the starting receipt counters, which are the `first` values the first two cases expect.
    test::adminExec(QStringLiteral("UPDATE Config SET reciboS = 10, reciboE = 500 WHERE codstr = ?"), {kU});
    struct Case {
        const char* sql;
        QVariant arg;
        qint64 first;
    };
    const Case cases[] = {
        {"SELECT incRecS(?) recibo", kU.toInt(), 10},
        {"SELECT incRecE(?) recibo", kU.toInt(), 500},
        {"SELECT proxMatricula(?) maior", kU, 1},
    };
    // Each of the two connections draws 1000 numbers, 2000 in all.
    const int perConnection = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QVector<QString> a, b;
        // Two threads, each driving its own named connection, call the same function at once so
        // that their calls interleave on the server.
        QThread* ta = QThread::create([&] { a = callMany(QStringLiteral("fa"), QString::fromLatin1(c.sql), c.arg, perConnection); });
        QThread* tb = QThread::create([&] { b = callMany(QStringLiteral("fb"), QString::fromLatin1(c.sql), c.arg, perConnection); });
        ta->start();
        tb->start();
        ta->wait();
        tb->wait();
        delete ta;
        delete tb;
        std::set<qint64> all;
        for (const QVector<QString>* v : {&a, &b})
            for (const QString& s : *v)
                all.insert(s.toLongLong());
        // 2000 distinct values prove that no number was handed out twice.
        EXPECT_EQ(all.size(), size_t(2 * perConnection)) << "no number handed out twice";
        EXPECT_EQ(*all.begin(), c.first);
        // With 2000 distinct values, a lowest value of `first` and a highest of first + 1999 (for
        // example 10 to 2009), the values must be contiguous, so none was skipped.
        EXPECT_EQ(*all.rbegin(), c.first + 2 * perConnection - 1) << "no number skipped";
    }
}

TEST(StoredFunctions, ProxMatriculaFollowsTheLargestNumericRegistration)
{
    const QString u = QStringLiteral("7112");
    test::makeUnion(u);
    // A union with no members starts at registration 1.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT proxMatricula(?) maior"), {u}).toString(), QStringLiteral("1"));
    int m1 = test::addMember(u, QStringLiteral("A"));
    int m2 = test::addMember(u, QStringLiteral("B"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '41' WHERE id = ?"), {m1});
    test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = 'X9' WHERE id = ?"), {m2});
    const int next = test::adminScalar(QStringLiteral("SELECT proxMatricula(?) maior"), {u}).toInt();
    // 41 is the largest numeric registration, so the next must be at least 42. The non-numeric
    // 'X9' must not stop that.
    EXPECT_GE(next, 42);
    // Another union's numbers play no part.
    test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '900' WHERE id = ?"), {test::addMember(kU, QStringLiteral("C"))});
    // A '900' registration under kU must not lift this union's next number to 900.
    EXPECT_LT(test::adminScalar(QStringLiteral("SELECT proxMatricula(?) maior"), {u}).toInt(), 900);
}

TEST(StoredFunctions, EPraTerCountsMonthsFromJoiningInclusive)
{
    const QString u = QStringLiteral("7113");
    test::makeUnion(u);
    const QDate today = QDate::currentDate();
    struct Case {
        const char* what;
        QVariant associacao;
        QVariant cadastro;
        int expected;
    };
    // Counting is inclusive: joining this month gives 1, and joining nine months back gives 10.
    const Case cases[] = {
        {"joined this month", today.toString(Qt::ISODate), today.toString(Qt::ISODate), 1},
        {"joined ten months ago", today.addMonths(-9).toString(Qt::ISODate), today.toString(Qt::ISODate), 10},
        {"joined two years ago", today.addMonths(-24).toString(Qt::ISODate), today.toString(Qt::ISODate), 25},
        {"empty joining date falls back to cadastro", QStringLiteral("1899-12-30"),
         today.addMonths(-2).toString(Qt::ISODate) + QStringLiteral(" 10:00:00"), 3},
        {"null joining date falls back to cadastro", QVariant(), today.addMonths(-5).toString(Qt::ISODate), 6},
        {"joining in the future never negative", today.addMonths(3).toString(Qt::ISODate), today.toString(Qt::ISODate), 0},
    };
    for (const Case& c : cases) {
        int id = test::addMember(u, QString::fromLatin1(c.what));
        test::adminExec(QStringLiteral("UPDATE DADOS SET associacao = ?, cadastro = ? WHERE id = ?"),
                        {c.associacao, c.cadastro, id});
        // ePraTer is evaluated in the same statement as a count of the member's non-deleted
        // FINANCEIRO rows. Only its column is checked.
        auto q = db::exec(test::adminDb(),
                          QStringLiteral("SELECT count(F.id) tot, ePraTer(?) etot FROM FINANCEIRO F "
                                         "WHERE F.deletado = 0 AND idSocio = ?"),
                          {id, id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toInt(), c.expected) << c.what;
    }
    // A NULL id and a nonexistent id both give 0.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT ePraTer(NULL)")).toInt(), 0);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT ePraTer(-1)")).toInt(), 0);
}
