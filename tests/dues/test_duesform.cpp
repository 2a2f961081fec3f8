// What the dues tab reads besides the ledger: accounts, deleted receipts,
// the stored standing, and the till choice kept in the settings.

#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "db/database.h"
#include "dues/dues.h"
#include "dues/duesform.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::dues;

namespace {

// kOther is a second union; none of its rows may appear in kU's results.
const QString kU = QStringLiteral("7212");
const QString kOther = QStringLiteral("7213");

class DuesFormTest : public ::testing::Test {
protected:
    // Creates one master user of kU and sets a monthly fee of 30.00, the same as the 3000 cents
    // that payAndDelete pays.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        test::adminExec(QStringLiteral("UPDATE Config SET social = '30.00' WHERE codstr = ?"), {kU});
    }

    void SetUp() override
    {
        // Each test logs in afresh with its own scripted dialogs, so dialog queues never carry
        // over between tests.
        dm = test::loggedIn(dialogs, QStringLiteral("duesform-main"), kU, master);
    }

    // Pays January 2024 at 30.00 and then deletes that month. The reason is queued before
    // deleteMonth, because the deletion reads it from dialogs.inputs. An ASSERT here returns only
    // from this helper.
    void payAndDelete(int id, const QString& motivo)
    {
        PaymentInput in;
        in.idSocio = id;
        in.ano = 2024;
        in.months = {1};
        in.monthly = in.total = Money::fromCents(3000);
        in.date = QDate(2024, 1, 10);
        ASSERT_TRUE(registerPayment(*dm, in).ok);
        dialogs.inputs.push_back(motivo);
        ASSERT_TRUE(deleteMonth(*dm, id, 2024, 1).ok);
    }

    static inline int master = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

}  // namespace

TEST_F(DuesFormTest, ActiveAccountsOfTheUnionByNumber)
{
    struct Row {
        QString codStr, conta;
        int status;
    };
    // Two open kU accounts inserted out of order, one closed kU account and one kOther account.
    // Only the open kU accounts come back, sorted by number.
    const Row rows[] = {{kU, QStringLiteral("2222-2"), 0},
                        {kU, QStringLiteral("1111-1"), 0},
                        {kU, QStringLiteral("0000-9"), 1},  // closed
                        {kOther, QStringLiteral("0000-1"), 0}};
    for (const Row& r : rows)
        test::adminExec(QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) VALUES (?, ?, '1', 'B', ?)"),
                        {r.codStr, r.conta, r.status});
    QStringList got;
    for (const Account& a : activeAccounts(*dm)) {
        EXPECT_GT(a.id, 0);
        got << a.conta;
    }
    EXPECT_EQ(got, (QStringList{QStringLiteral("1111-1"), QStringLiteral("2222-2")}));
}

TEST_F(DuesFormTest, DeletedReceiptsOfTheUnionOrOfOneMember)
{
    const int ana = test::addMember(kU, QStringLiteral("ANA"));
    const int bia = test::addMember(kU, QStringLiteral("BIA"));
    const int caio = test::addMember(kU, QStringLiteral("CAIO"));
    // The quotes in Ana's reason check that it is stored and read back unchanged.
    payAndDelete(ana, QStringLiteral("valor \"errado\""));
    payAndDelete(bia, QStringLiteral("engano"));

    struct Case {
        std::optional<int> member;
        QStringList names;  // latest first
    };
    // With no member given, the union's deletions come newest first, Bia before Ana. A member
    // narrows the list to that member, and Caio, who has none, gets an empty list.
    const Case cases[] = {{std::nullopt, {QStringLiteral("BIA"), QStringLiteral("ANA")}},
                          {ana, {QStringLiteral("ANA")}},
                          {caio, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.value_or(0));
        QStringList names;
        for (const DeletedReceipt& r : deletedReceipts(*dm, c.member)) {
            names << r.nome;
            EXPECT_GT(r.recibo, 0);
            EXPECT_TRUE(r.data.isValid());
            if (r.nome == QStringLiteral("ANA")) {
                EXPECT_EQ(r.motivo, QStringLiteral("valor \"errado\""));
            }
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(DuesFormTest, StoredStandingAndTillChoice)
{
    const int mine = test::addMember(kU, QStringLiteral("DORA"));
    const int theirs = test::addMember(kOther, QStringLiteral("EDU"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = 1 WHERE id IN (?, ?)"), {mine, theirs});
    // The stored flag is read only for a member of the logged-in union. Another union's member and
    // id 0 both give nullopt.
    EXPECT_EQ(storedStanding(*dm, mine), std::optional<int>(1));
    EXPECT_EQ(storedStanding(*dm, theirs), std::nullopt);
    EXPECT_EQ(storedStanding(*dm, 0), std::nullopt);

    // nullopt means success. Each value lands both in the Config row and in dm->config, and the
    // loop ends with the setting false.
    for (bool on : {false, true, false}) {
        EXPECT_EQ(setAtualizaSaldoCaixa(*dm, on), std::nullopt);
        EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT atualizaSaldoCaixa FROM Config WHERE codstr = ?"), {kU})
                      .toBool(),
                  on);
        EXPECT_EQ(dm->config.value(QStringLiteral("atualizaSaldoCaixa")).toBool(), on);
    }

    // Without the dues area the reads give nothing and the choice is not stored.
    dm->session.p2 = true;
    EXPECT_EQ(storedStanding(*dm, mine), std::nullopt);
    EXPECT_TRUE(activeAccounts(*dm).isEmpty());
    EXPECT_TRUE(deletedReceipts(*dm, std::nullopt).isEmpty());
    EXPECT_EQ(setAtualizaSaldoCaixa(*dm, true), kNoTabPermission);
    EXPECT_FALSE(test::adminScalar(QStringLiteral("SELECT atualizaSaldoCaixa FROM Config WHERE codstr = ?"), {kU})
                     .toBool());
}
