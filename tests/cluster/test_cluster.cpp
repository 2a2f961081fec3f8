// On a Galera cluster of three nodes (scripts/cluster.sh): a conflict
// between two nodes arrives at COMMIT and the transaction runs again whole;
// a workstation whose node dies goes on on the next one, and every write
// is applied once whatever node its repeat lands on.

#include <QDate>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "db/link.h"
#include "dues/dues.h"
#include "support/testdb.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;

namespace {

const QString kU = QStringLiteral("7331");

// cluster.sh VERB NODE on the test cluster.
void cluster(const char* verb, int node)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUORVO_CLUSTER_SCRIPT),
            {QString::fromLatin1(verb), QString::number(node), QString::fromLocal8Bit(qgetenv("QUORVO_TEST_CLUSTER"))});
    ASSERT_TRUE(p.waitForFinished(300000)) << verb;
    ASSERT_EQ(p.exitCode(), 0) << verb << ": " << p.readAll().toStdString();
}

const QVector<db::Endpoint>& nodes() { return test::install().dbHosts; }

// The program's account on one node only.
db::ConnParams onNode(int i)
{
    db::ConnParams p = test::install().connParams();
    p.host = nodes()[i].host;
    p.port = nodes()[i].port;
    p.others.clear();
    return p;
}

int count(const QString& sql, const QVariantList& v = {kU}) { return test::adminScalar(sql, v).toInt(); }

class Cluster : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(nodes().size(), 3);
        // The fixtures' own reads see what the nodes committed before them.
        test::adminExec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        test::makeUnion(kU);
        user = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    }

    void TearDown() override
    {
        db::setFaultHook({});
        db::disconnect(QStringLiteral("cl-a"));
        db::disconnect(QStringLiteral("cl-b"));
    }

    static inline int user = 0;
};

TEST_F(Cluster, AConflictWithAnotherNodeFailsAtCommitAsADeadlockAndRunsAgainWhole)
{
    QSqlDatabase a = db::connect(QStringLiteral("cl-a"), onNode(0));
    QSqlDatabase b = db::connect(QStringLiteral("cl-b"), onNode(1));
    const QString bump = QStringLiteral("UPDATE Config SET reciboS = reciboS + 1 WHERE codstr = ?");
    const int before = count(QStringLiteral("SELECT reciboS FROM Config WHERE codstr = ?"));

    // Neither node sees the other's row lock: both updates go through, and
    // the later COMMIT loses in the cluster's certification.
    {
        db::Transaction ta(a);
        db::exec(a, bump, {kU});
        db::Transaction tb(b);
        db::exec(b, bump, {kU});
        ta.commit();
        try {
            tb.commit();
            ADD_FAILURE() << "the second COMMIT went through";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.code(), 1213) << e.text().toStdString();
            EXPECT_TRUE(e.isLockConflict());
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT reciboS FROM Config WHERE codstr = ?")), before + 1);

    // The same race inside the whole-transaction retry: the loser runs
    // again from the start and both counts land.
    std::optional<db::Transaction> ta;
    ta.emplace(a);
    db::exec(a, bump, {kU});
    int attempts = 0;
    db::inTransaction(b, [&] {
        ++attempts;
        db::exec(b, bump, {kU});
        if (attempts == 1)
            ta->commit();
    });
    // At least once again: the rerun itself can meet the first write still
    // being applied on its node and lose once more.
    EXPECT_GE(attempts, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT reciboS FROM Config WHERE codstr = ?")), before + 3);
}

TEST_F(Cluster, AWorkstationWhoseNodeIsLostGoesOnOnTheNextAndWritesEachPaymentOnce)
{
    // This workstation's list starts at the second node.
    InstallationSettings in = test::install();
    in.dbHosts = {nodes()[1], nodes()[2], nodes()[0]};
    in.dbHost = nodes()[1].host;
    in.dbPort = nodes()[1].port;
    ScriptedDialogs dialogs;
    TDM dm(in, dialogs, QStringLiteral("cl-dm"));
    dm.open();
    dm.session.codStr = kU;
    dm.session.usa = user;
    dm.session.master = true;
    dm.reloadConfig();
    ASSERT_EQ(dm.db().port(), nodes()[1].port);

    const int member = test::addMember(kU, QStringLiteral("SOCIO EM CLUSTER"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET associacao = ? WHERE id = ?"),
                    {QDate::currentDate().addMonths(-12), member});
    const int year = 2024;
    auto pay = [&](int month) {
        dues::PaymentInput p;
        p.idSocio = member;
        p.ano = year;
        p.months = {month};
        p.monthly = Money::fromCents(2500);
        p.total = p.monthly;
        p.date = QDate::currentDate();
        p.copies = 0;
        const dues::Outcome o = dues::registerPayment(dm, p);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o.receipt.recibo;
    };

    const int first = pay(1);

    // The COMMIT takes effect and its reply is lost: the repeat goes to the
    // next node, where the write token already stands.
    bool cut = false;
    db::setFaultHook([&](const QString& c, db::FaultPoint p) {
        if (c != QLatin1String("cl-dm") || p != db::FaultPoint::AfterCommitSent || cut)
            return false;
        cut = true;
        return true;
    });
    const int second = pay(2);
    db::setFaultHook({});
    EXPECT_TRUE(cut);
    EXPECT_EQ(dm.db().port(), nodes()[2].port);

    // The node itself dies: the next payment goes on on the node after it.
    cluster("kill", 3);
    const int third = pay(3);
    EXPECT_EQ(dm.db().port(), nodes()[0].port);
    cluster("restart", 3);

    EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dm.linkLosses(), 2);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    for (int month = 1; month <= 3; ++month)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE str = ? AND idSocio = ? AND ano = ? "
                                       "AND mes = ? AND deletado = 0"),
                        {kU, member, year, month}),
                  1)
            << "month " << month;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND modulo = 'Mensalidades' "
                                   "AND acao = 'Cadastrou'")),
              3);
    // The node brought back holds them too.
    QSqlDatabase back = db::connect(QStringLiteral("cl-b"), onNode(2));
    db::exec(back, QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    EXPECT_EQ(db::scalar(back, QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE str = ? AND idSocio = ? "
                                              "AND deletado = 0"),
                         {kU, member})
                  .toInt(),
              3);
}

}  // namespace
