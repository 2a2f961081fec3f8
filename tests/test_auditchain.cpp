// The audit log's chain: concurrent workstations keep one chain, and an
// entry changed, deleted or slipped in is named by the verifier and by the
// log viewer's "Verificar integridade".

#include <QPushButton>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "app/audit.h"
#include "app/auditchain.h"
#include "app/datamodule.h"
#include "support/testdb.h"
#include "ui/logviewer.h"

using namespace qv;
using Result = auditchain::Check::Result;

namespace {

// This file uses three union codes: one for the concurrent writers, one rebuilt and tampered with
// case by case, and a neighbour that receives a moved entry.
const QString kBusy = QStringLiteral("8331");
const QString kTamper = QStringLiteral("8332");
const QString kOther = QStringLiteral("8333");

qint64 count(const QString& sql, const QVariantList& v)
{
    return test::adminScalar(sql, v).toLongLong();
}

}  // namespace

TEST(AuditChain, EightWorkstationsLeaveOneUnbrokenChain)
{
    test::makeUnion(kBusy);
    // Each station runs 1000 / 5 = 200 transactions, and the union ends with 8 * 1000 entries plus
    // the one written before the stations start.
    constexpr int kStations = 8;
    constexpr int kEntries = 1000;
    // A few entries per transaction keep the run short; every entry still
    // goes through the head, and the stations interleave between them.
    constexpr int kPerTransaction = 5;
    std::vector<int> users;
    for (int w = 0; w < kStations; ++w)
        users.push_back(test::addUser(kBusy, QStringLiteral("ESTACAO %1").arg(w), QStringLiteral("x")));
    // The union's chain has begun (its first login's entry): the stations
    // meet on its head row, not in creating it.
    {
        QSqlDatabase db = test::appDb(QStringLiteral("chain-first"));
        db::inTransaction(db, [&] {
            gravaLog(db, kBusy, users[0], QStringLiteral("Login"), QStringLiteral("Login/Logout"),
                     QStringLiteral("Entrou no sistema"));
        });
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> stations;
    for (int w = 0; w < kStations; ++w) {
        // Each thread opens its own connection under its own name, since a Qt database connection
        // is used only from the thread that created it.
        stations.emplace_back([&, w] {
            const QString name = QStringLiteral("chain-station-%1").arg(w);
            try {
                QSqlDatabase db = test::appDb(name);
                for (int t = 0; t < kEntries / kPerTransaction; ++t)
                    db::inTransaction(db, [&] {
                        for (int i = 0; i < kPerTransaction; ++i)
                            gravaLog(db, kBusy, users[w], QStringLiteral("Cadastrou"), QStringLiteral("Sócios"),
                                     QStringLiteral("E%1-%2").arg(w).arg(t * kPerTransaction + i));
                    }, 50);
                db.close();
            } catch (const db::DbError& e) {
                ADD_FAILURE() << "station " << w << ": " << e.text().toStdString();
                ++failures;
            }
            // This runs after the try block has destroyed `db`, so no handle to the connection is
            // still alive when the connection is removed.
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (auto& t : stations)
        t.join();
    // The test stops here because the counts below would be short by whole stations if one station
    // had failed.
    ASSERT_EQ(failures, 0);

    const qint64 total = qint64(kStations) * kEntries + 1;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {kBusy}), total);
    // Equal counts of rows and of distinct places within 1..8001 mean the places are exactly 1 to
    // 8001, with no gap and no repeat.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT elo) FROM Log WHERE codstr = ? AND elo BETWEEN 1 AND ?"),
                    {kBusy, total}),
              total)
        << "every place of the chain taken exactly once";
    // LogCadeia's row for the union holds the chain's head, which must be the last place handed
    // out.
    EXPECT_EQ(count(QStringLiteral("SELECT elo FROM LogCadeia WHERE codstr = ?"), {kBusy}), total);
    qint64 lastProgress = 0;
    // The progress callback's last `done` must reach the total, which shows the report covered the
    // whole chain.
    const auto c = auditchain::verify(test::adminDb(), kBusy, [&](qint64 done, qint64) { lastProgress = done; });
    EXPECT_EQ(c.result, Result::Intact) << c.message.toStdString();
    EXPECT_EQ(c.checked, total);
    EXPECT_EQ(lastProgress, total);
    test::dropUnion(kBusy);
}

namespace {

struct LogWritten {
    // ids is ordered by place, so ids[k] is the entry at place k + 1; the three older rows are not
    // in it.
    QVector<qint64> ids;  // the chained entries, in order
};

// Three entries from before the chain, then ten chained ones, and an
// untouched chain in another union.
LogWritten writeLog(const QString& code)
{
    test::makeUnion(code);
    // These rows are written straight by admin with no elo or hashElo, and they are the 3 that the
    // verifier later counts as unchained.
    for (int i = 0; i < 3; ++i)
        test::adminExec(QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados) "
                                       "VALUES (?, 1, '2021-03-04 10:00:00', 'Login', 'Login/Logout', 'antiga')"),
                        {code});
    QSqlDatabase db = test::appDb(QStringLiteral("chain-writer"));
    // Each entry goes in its own transaction, all by user 7, so the chained places are 1 to 10.
    for (int i = 0; i < 10; ++i)
        db::inTransaction(db, [&] {
            gravaLog(db, code, 7, QStringLiteral("Cadastrou"), QStringLiteral("Sócios"),
                     QStringLiteral("SÓCIO Nº %1 — ação").arg(i));
        });
    LogWritten w;
    db::Query q = db::exec(test::adminDb(), QStringLiteral("SELECT id FROM Log WHERE codstr = ? AND elo IS NOT NULL "
                                                           "ORDER BY elo"),
                           {code});
    while (q.next())
        w.ids << q.value(0).toLongLong();
    return w;
}

}  // namespace

TEST(AuditChain, ChangedDeletedAndInsertedEntriesAreNamed)
{
    // The neighbour gets one chained entry of its own, so its head is at 1 and the entry moved
    // into it, at place 4, lies beyond that head.
    test::makeUnion(kOther);
    {
        QSqlDatabase db = test::appDb(QStringLiteral("chain-other"));
        db::inTransaction(db, [&] {
            gravaLog(db, kOther, 1, QStringLiteral("Login"), QStringLiteral("Login/Logout"), QStringLiteral("x"));
        });
    }
    struct Case {
        const char* what;
        std::function<qint64(const LogWritten&)> tamper;  // returns the id expected, -1 for the new row
        Result result;
        qint64 elo;  // place expected in the report
    };
    const std::vector<Case> cases = {
        {"description changed",
         [](const LogWritten& w) {
             test::adminExec(QStringLiteral("UPDATE Log SET dados = 'outro' WHERE id = ?"), {w.ids[4]});
             return w.ids[4];
         },
         Result::Changed, 5},
        {"user changed",
         [](const LogWritten& w) {
             test::adminExec(QStringLiteral("UPDATE Log SET user = 8 WHERE id = ?"), {w.ids[2]});
             return w.ids[2];
         },
         Result::Changed, 3},
        {"time changed by a second",
         [](const LogWritten& w) {
             test::adminExec(QStringLiteral("UPDATE Log SET time = time + INTERVAL 1 SECOND WHERE id = ?"), {w.ids[0]});
             return w.ids[0];
         },
         Result::Changed, 1},
        {"moved to another union",
         [](const LogWritten& w) {
             // Place 4 leaves this union's chain, so the gap is reported as a deletion at 4 that
             // names ids[4], the entry that follows it.
             test::adminExec(QStringLiteral("UPDATE Log SET codstr = ? WHERE id = ?"), {kOther, w.ids[3]});
             return w.ids[4];
         },
         Result::Deleted, 4},
        {"entry deleted",
         [](const LogWritten& w) {
             // A deleted entry follows the same rule: ids[6] held place 7, and the report names
             // ids[7], now next in line.
             test::adminExec(QStringLiteral("DELETE FROM Log WHERE id = ?"), {w.ids[6]});
             return w.ids[7];
         },
         Result::Deleted, 7},
        {"last entry deleted",
         [](const LogWritten& w) {
             // No entry follows the last place, so the report names place 10 and entry id 0.
             test::adminExec(QStringLiteral("DELETE FROM Log WHERE id = ?"), {w.ids[9]});
             return qint64(0);
         },
         Result::Deleted, 10},
        {"entry inserted without a place",
         [](const LogWritten&) {
             // Unlike the three older rows, this row without a place has an id above the chained
             // ones, and it is reported at place 0.
             test::adminExec(QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados) "
                                            "VALUES (?, 7, NOW(), 'Excluiu', 'Sócios', 'inserida')"),
                             {kTamper});
             return qint64(-1);
         },
         Result::Inserted, 0},
        {"entry appended with a correct hash",
         [](const LogWritten& w) {
             // The forgery links to the real last hash, so its own hash is valid. It is still
             // reported, because place 11 lies beyond the chain's head at 10.
             const QByteArray last = test::adminScalar(QStringLiteral("SELECT hashElo FROM Log WHERE id = ?"),
                                                       {w.ids[9]})
                                         .toByteArray();
             // The fields mirror the values inserted below, including codstr, place 11, user 7 and
             // the time, so the hash matches the row exactly.
             const auditchain::Fields f{kTamper, 11, 7, QStringLiteral("2026-01-02 03:04:05"), QStringLiteral("Excluiu"),
                                        QStringLiteral("Sócios"), QStringLiteral("forjada")};
             test::adminExec(QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados, elo, hashElo) "
                                            "VALUES (?, 7, '2026-01-02 03:04:05', 'Excluiu', 'Sócios', 'forjada', 11, ?)"),
                             {kTamper, auditchain::entryHash(f, last)});
             return qint64(-1);
         },
         Result::Inserted, 11},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // writeLog starts with makeUnion, which clears the previous case's rows, so each tamper
        // begins on an intact chain of 10 with 3 unchained rows.
        const LogWritten w = writeLog(kTamper);
        ASSERT_EQ(w.ids.size(), 10);
        auto c = auditchain::verify(test::adminDb(), kTamper);
        ASSERT_EQ(c.result, Result::Intact) << c.message.toStdString();
        EXPECT_EQ(c.checked, 10);
        EXPECT_EQ(c.unchained, 3);

        qint64 id = k.tamper(w);
        // The row a tamper inserted is found as the union's highest id.
        if (id < 0)
            id = test::adminScalar(QStringLiteral("SELECT MAX(id) FROM Log WHERE codstr = ?"), {kTamper}).toLongLong();
        c = auditchain::verify(test::adminDb(), kTamper);
        EXPECT_EQ(c.result, k.result) << c.message.toStdString();
        EXPECT_EQ(c.id, id) << c.message.toStdString();
        EXPECT_EQ(c.elo, k.elo) << c.message.toStdString();
        EXPECT_TRUE(c.message.startsWith(QStringLiteral("Registro do sistema adulterado: "))) << c.message.toStdString();
        // With id 0 there is no entry to name, so only the message's prefix is checked.
        if (id > 0) {
            EXPECT_TRUE(c.message.contains(QStringLiteral("entrada %1").arg(id))) << c.message.toStdString();
        }
    }
    // The entry moved next door shows there too: a place beyond that
    // union's head.
    const auto other = auditchain::verify(test::adminDb(), kOther);
    EXPECT_EQ(other.result, Result::Inserted) << other.message.toStdString();
    test::dropUnion(kTamper);
    test::dropUnion(kOther);
}

TEST(AuditChain, TheViewerVerifiesForTheMasterOnly)
{
    // writeLog rebuilds the union from scratch, which gives the 10 chained and 3 older entries
    // that the first message counts.
    const LogWritten w = writeLog(kTamper);
    const int chefe = test::addUser(kTamper, QStringLiteral("CHEFE"), QStringLiteral("x"), {.master = true});
    ScriptedDialogs dialogs;
    auto dm = test::loggedIn(dialogs, QStringLiteral("chain-viewer"), kTamper, chefe);
    LogViewer viewer(*dm);
    auto* button = viewer.findChild<QPushButton*>(QStringLiteral("btnVerificarIntegridade"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("Registro do sistema íntegro: 10 entradas conferidas. "
                                                      "3 entradas anteriores ao encadeamento não são conferidas."));

    // ids[5] sits at place 6, the number the message must end with.
    test::adminExec(QStringLiteral("UPDATE Log SET acao = 'Alterou' WHERE id = ?"), {w.ids[5]});
    button->click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages.last().startsWith(
        QStringLiteral("Registro do sistema adulterado: a entrada %1 (de ").arg(w.ids[5])))
        << dialogs.messages.last().toStdString();
    EXPECT_TRUE(dialogs.messages.last().endsWith(QStringLiteral(", nº 6 do encadeamento, foi alterada.")));

    // The logic refuses anyone but the master, whatever the screen shows.
    dm->session.master = false;
    button->click();
    EXPECT_EQ(dialogs.messages.last(), kNoTabPermission);
    // The verifier overload that takes a session applies the same master check without going
    // through the screen.
    EXPECT_EQ(auditchain::verify(dm->db(), dm->session).result, Result::Refused);
    test::dropUnion(kTamper);
}
