// The charts of accounts against the real server: the codes "+" gives,
// the refusals on the principal and shared accounts, deletion of a whole
// branch as the pickers see it, the union's scope, and two workstations
// adding under the same parent at once.

#include <QThread>
#include <gtest/gtest.h>
#include <set>

#include "app/datamodule.h"
#include "cashbook/chart.h"
#include "db/text.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::chart;

namespace {

// ChartCode checks the code rule through childCode and accountText with no server. ChartTest works
// against the database with kA logged in and kB as a foreign union. SetUp empties both unions'
// rows from the two chart tables and leaves the shared rows, which sharedId looks up under codstr
// 9999. row inserts rows directly to build states the rules would not make, and stored reads one
// row back as six strings. added, picked and the thread test drive the module's own operations and
// compare their results with the stored rows.
const QString kA = QStringLiteral("7151");
const QString kB = QStringLiteral("7152");

TEST(ChartCode, NextCodeByTheCodeRule)
{
    // parentCode is the parent's stored code and highest the highest child code in use. code is
    // the expected next code, and refusal the expected message when no code is given.
    struct Case {
        int parentId;
        const char* parentCode;
        const char* highest;
        QString code;
        QString refusal;
    } cases[] = {
        {kPrincipal, "000", "", QStringLiteral("001"), {}},          // empty chart
        {kPrincipal, "000", "004", QStringLiteral("005"), {}},       // level 1 takes no parent prefix
        {7, "002", "", QStringLiteral("002.001"), {}},               // first child
        {7, "002", "002.003", QStringLiteral("002.004"), {}},        // after the highest, gaps kept
        {9, "002.001", "002.001.998", QStringLiteral("002.001.999"), {}},
        {9, "002.001", "002.001.999", {}, kSiblingLimit},            // no duplicate "1000"
        {kPrincipal, "000", "999", {}, kSiblingLimit},
        {12, "002.001.003", "", {}, kLevelLimit},                    // a third level takes no children
    };
    // childCode takes the parent's id too, the case that tells the principal's level-1 codes from
    // a child's.
    for (const Case& c : cases) {
        const NewCode n = childCode(c.parentId, QString::fromLatin1(c.parentCode), QString::fromLatin1(c.highest));
        EXPECT_EQ(n.code, c.code) << c.parentCode << " / " << c.highest;
        EXPECT_EQ(n.refusal, c.refusal) << c.parentCode << " / " << c.highest;
    }
    // Each three-digit group loses its leading zeros on screen: 001.002.003 becomes 1.2.3 and
    // 010.100 becomes 10.100.
    EXPECT_EQ(accountText(QStringLiteral("001.002.003"), QStringLiteral("ALUGUEL")), QStringLiteral("1.2.3 ALUGUEL"));
    EXPECT_EQ(accountText(QStringLiteral("010.100"), QStringLiteral("X")), QStringLiteral("10.100 X"));
}

class ChartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kA);
        test::makeUnion(kB);
        // Only kA gets a user, and its id stays in userA for each test's login.
        userA = test::addUser(kA, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    }

    void SetUp() override
    {
        // Each test starts from the shared rows alone.
        test::adminExec(QStringLiteral("DELETE FROM RubricaS WHERE codstr IN (?, ?)"), {kA, kB});
        test::adminExec(QStringLiteral("DELETE FROM RubricaE WHERE codstr IN (?, ?)"), {kA, kB});
        // The login uses the scripted dialogs, so each test queues its answers in dialogs.answers.
        dm = test::loggedIn(dialogs, QStringLiteral("chart"), kA, userA);
    }

    // A row written as the fixture needs it, bypassing the rules.
    static int row(const QString& codstr, int pai, const QString& rubrica, const QString& nome, int status = 0,
                   Chart c = Chart::Saida)
    {
        // Inserts in a transaction on the admin connection into the table of chart c and returns
        // the new id; contabil is always written empty.
        return db::inTransaction(test::adminDb(), [&] {
            return int(db::insert(test::adminDb(),
                                  QStringLiteral("INSERT INTO %1 (codstr, pai, rubrica, descricao, contabil, status) "
                                                 "VALUES (?, ?, ?, ?, '', ?)")
                                      .arg(tableName(c)),
                                  {codstr, pai, rubrica, nome, status}));
        });
    }
    static QString sharedId(const char* rubrica, Chart c = Chart::Saida)
    {
        return test::adminScalar(QStringLiteral("SELECT id FROM %1 WHERE codstr = '9999' AND rubrica = ?")
                                     .arg(tableName(c)),
                                 {QString::fromLatin1(rubrica)})
            .toString();
    }
    // All six columns of row id as strings, in the order codstr, pai, rubrica, descricao,
    // contabil, status; the list is empty when no row has that id.
    static QVariantList stored(int id, Chart c = Chart::Saida)
    {
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT codstr, pai, rubrica, descricao, contabil, status FROM %1 WHERE id = ?")
                                   .arg(tableName(c)),
                               {id});
        QVariantList v;
        if (q.next())
            for (int i = 0; i < 6; ++i)
                v << q.value(i).toString();
        return v;
    }
    // The code that addAccount gave the new child, or "refused: " plus the message, so one string
    // carries either outcome.
    QString added(int parent, Chart c = Chart::Saida)
    {
        const Outcome o = addAccount(*dm, c, parent);
        if (!o.ok)
            return QStringLiteral("refused: ") + o.message;
        return stored(o.id, c).value(2).toString();
    }
    // The chart texts that pickItems offers for the session, in its order.
    QStringList picked(Chart c = Chart::Saida)
    {
        QStringList texts;
        for (const pick::Item& i : pickItems(dm->db(), dm->session, c))
            texts << i.text;
        return texts;
    }

    static inline int userA = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

TEST_F(ChartTest, PlusGivesTheNextCodeOfTheUnion)
{
    const int despesas = sharedId("003").toInt();  // shared, children 003.001 and 003.002
    // Under a shared account: the union's row, after the shared children.
    const Outcome first = addAccount(*dm, Chart::Saida, despesas);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    // The new row belongs to kA with an empty name and reference and status 0, and its code
    // follows the shared children 003.001 and 003.002.
    EXPECT_EQ(stored(first.id), (QVariantList{kA, QString::number(despesas), "003.003", "", "", "0"}));

    // Another union's children never count.
    row(kB, despesas, QStringLiteral("003.010"), QStringLiteral("DE OUTRO"));
    // kB's 003.010 is ignored, so kA's next code is 003.004, right after its own 003.003.
    EXPECT_EQ(added(despesas), QStringLiteral("003.004"));

    const int mine = first.id;
    // Children 001 and 003 under kA's 003.003, with 002 left as a gap.
    const int c1 = row(kA, mine, QStringLiteral("003.003.001"), QStringLiteral("UM"));
    const int c3 = row(kA, mine, QStringLiteral("003.003.003"), QStringLiteral("TRES"));
    (void)c1;
    // Each step changes the table, then one add is checked, and the steps build on each other.
    // Deletion here is status 1: once 004 is deleted, the highest live child is 003 and 004 is
    // given again. With 003 deleted as well, the new 004 is highest and 005 follows, while the gap
    // 002 is never filled.
    struct Step {
        const char* what;
        std::function<void()> before;
        QString expected;
    } steps[] = {
        {"children 001 and 003 give 004, never 002", [] {}, QStringLiteral("003.003.004")},
        {"the highest deleted gives its number again",
         [&] { test::adminExec(QStringLiteral("UPDATE RubricaS SET status = 1 WHERE codstr = ? AND rubrica = '003.003.004'"), {kA}); },
         QStringLiteral("003.003.004")},
        {"a middle child deleted is not reused",
         [&] { test::adminExec(QStringLiteral("UPDATE RubricaS SET status = 1 WHERE id = ?"), {c3}); },
         QStringLiteral("003.003.005")},
    };
    for (const Step& s : steps) {
        s.before();
        EXPECT_EQ(added(mine), s.expected) << s.what;
    }

    // A third level takes no children; 999 children take no more.
    const int level3 = row(kA, mine, QStringLiteral("003.003.900"), QStringLiteral("FUNDO"));
    // The row count before the two refusals.
    const int count = test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM RubricaS WHERE codstr = ?"), {kA}).toInt();
    EXPECT_EQ(added(level3), QStringLiteral("refused: ") + kLevelLimit);
    // With 999 present, the next code would need four digits.
    row(kA, mine, QStringLiteral("003.003.999"), QStringLiteral("ULTIMA"));
    EXPECT_EQ(added(mine), QStringLiteral("refused: ") + kSiblingLimit);
    // The extra row is the 999 inserted directly; neither refusal wrote anything.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM RubricaS WHERE codstr = ?"), {kA}).toInt(),
              count + 1)
        << "a refusal writes nothing";

    // Another union's account is no parent here.
    const int theirs = row(kB, despesas, QStringLiteral("003.011"), QStringLiteral("ALHEIA"));
    // kB's row as parent gives kAccountGone, as if it did not exist.
    EXPECT_EQ(added(theirs), QStringLiteral("refused: ") + kAccountGone);
    // The entry chart is the same rule on its own table.
    EXPECT_EQ(added(kPrincipal, Chart::Entrada), QStringLiteral("005"));
}

TEST_F(ChartTest, EditsRefusePrincipalAndSharedAccounts)
{
    const int shared = sharedId("002.001").toInt();
    // kA's child with no name; it is the only row whose edits are expected to save.
    const int mine = row(kA, shared, QStringLiteral("002.001.001"), QString());
    // The same code under the same parent, but for kB, which kA must not reach.
    const int theirs = row(kB, shared, QStringLiteral("002.001.001"), QStringLiteral("DELES"));
    const QVariantList sharedBefore = stored(shared);
    // An empty refusal means saved, and ok must agree with it.
    struct Case {
        int id;
        Field field;
        QString value;
        QString refusal;  // empty: saved
    } cases[] = {
        {kPrincipal, Field::Nome, QStringLiteral("X"), kPrincipalName},
        {kPrincipal, Field::Referencia, QStringLiteral("1"), kPrincipalReference},
        {shared, Field::Nome, QStringLiteral("MEU"), kSharedLocked},
        {shared, Field::Referencia, QStringLiteral("9"), kSharedLocked},
        {theirs, Field::Nome, QStringLiteral("MEU"), kAccountGone},
        {mine, Field::Nome, QString(31, QLatin1Char('A')), text::tooLong(QStringLiteral("Rubrica Selecionada"), 30)},
        {mine, Field::Referencia, QStringLiteral("12345678901"), text::tooLong(QStringLiteral("Referência Contábil"), 10)},
        {mine, Field::Nome, QStringLiteral("ALUGUÉL \"SALA\" \\ 2"), {}},
        {mine, Field::Referencia, QStringLiteral("3.1.01"), {}},
    };
    for (const Case& c : cases) {
        const Outcome o = editAccount(*dm, Chart::Saida, c.id, c.field, c.value);
        EXPECT_EQ(o.message, c.refusal) << c.value.toStdString();
        EXPECT_EQ(o.ok, c.refusal.isEmpty()) << c.value.toStdString();
    }
    EXPECT_EQ(stored(mine).mid(3, 2), (QVariantList{"ALUGUÉL \"SALA\" \\ 2", "3.1.01"}));
    // The shared row is unchanged in every column.
    EXPECT_EQ(stored(shared), sharedBefore);
    EXPECT_EQ(stored(theirs).value(3), QStringLiteral("DELES"));
    // The principal still has its stored name.
    EXPECT_EQ(stored(kPrincipal).value(3), QStringLiteral("CONTAS DE SAÍDA"));
}

TEST_F(ChartTest, DeletionTakesTheWholeBranchOutOfThePickers)
{
    // Three levels of kA and one sibling, all made through addAccount.
    const int mine1 = addAccount(*dm, Chart::Saida, kPrincipal).id;  // level 1 of the union
    ASSERT_GT(mine1, 0);
    const int mine2 = addAccount(*dm, Chart::Saida, mine1).id;
    const int mine3 = addAccount(*dm, Chart::Saida, mine2).id;
    const int sibling = addAccount(*dm, Chart::Saida, kPrincipal).id;
    for (auto [id, nome] : {std::pair{mine1, "NIVEL UM"}, {mine2, "NIVEL DOIS"}, {mine3, "NIVEL TRES"},
                            {sibling, "VIZINHA"}})
        ASSERT_TRUE(editAccount(*dm, Chart::Saida, id, Field::Nome, QString::fromLatin1(nome)).ok);
    // kB's row, which kA's picker must not show.
    row(kB, kPrincipal, QStringLiteral("007"), QStringLiteral("DA OUTRA UNIAO"));

    QStringList before = picked();
    // kA's first level-1 account took 7, so its third level reads 7.1.1.
    EXPECT_TRUE(before.contains(QStringLiteral("7.1.1 NIVEL TRES"))) << before.join(" | ").toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("1 DESPESAS COM PESSOAL")));
    EXPECT_FALSE(before.join(QLatin1Char('|')).contains(QStringLiteral("DA OUTRA UNIAO")));

    // The principal does nothing, a shared account is refused: no question.
    EXPECT_TRUE(deleteAccount(*dm, Chart::Saida, kPrincipal).cancelled);
    EXPECT_EQ(deleteAccount(*dm, Chart::Saida, sharedId("001").toInt()).message, kSharedLocked);
    EXPECT_TRUE(dialogs.questions.isEmpty());

    // A no keeps every row, so the picker's list is unchanged.
    dialogs.answers = {false};
    EXPECT_TRUE(deleteAccount(*dm, Chart::Saida, mine1).cancelled);
    EXPECT_EQ(picked(), before);
    dialogs.answers = {true};
    ASSERT_TRUE(deleteAccount(*dm, Chart::Saida, mine1).ok);
    // The question was asked for both attempts and names only the top of the branch.
    EXPECT_EQ(dialogs.destructive, (QStringList{QStringLiteral("Você deseja excluir a rúbrica NIVEL UM?"),
                                                QStringLiteral("Você deseja excluir a rúbrica NIVEL UM?")}));
    // All three levels are marked with status 1, and the sibling keeps 0.
    for (int id : {mine1, mine2, mine3})
        EXPECT_EQ(stored(id).value(5), QStringLiteral("1")) << id;
    EXPECT_EQ(stored(sibling).value(5), QStringLiteral("0"));
    const QStringList after = picked();
    EXPECT_FALSE(after.join(QLatin1Char('|')).contains(QStringLiteral("NIVEL"))) << after.join(" | ").toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("8 VIZINHA")));

    // A branch an older version left half deleted is not offered either.
    const int oldParent = row(kA, kPrincipal, QStringLiteral("020"), QStringLiteral("VELHA"), 1);
    row(kA, oldParent, QStringLiteral("020.001"), QStringLiteral("ORFA"));
    // A live child under a deleted parent is not offered either.
    EXPECT_FALSE(picked().join(QLatin1Char('|')).contains(QStringLiteral("ORFA")));

    // The entry chart asks for the sub-accounts too.
    const int entrada = addAccount(*dm, Chart::Entrada, kPrincipal).id;
    ASSERT_TRUE(editAccount(*dm, Chart::Entrada, entrada, Field::Nome, QStringLiteral("FESTA")).ok);
    dialogs.answers = {true};
    ASSERT_TRUE(deleteAccount(*dm, Chart::Entrada, entrada).ok);
    // The entry chart's question also names the sub-accounts.
    EXPECT_EQ(dialogs.destructive.back(), QStringLiteral("Você deseja excluir a rúbrica FESTA e todas suas subrúbricas?"));
    // Another union's account cannot be deleted from here.
    const int theirs = row(kB, kPrincipal, QStringLiteral("008"), QStringLiteral("ALHEIA"));
    // kB's row is refused and keeps status 0.
    EXPECT_EQ(deleteAccount(*dm, Chart::Saida, theirs).message, kAccountGone);
    EXPECT_EQ(stored(theirs).value(5), QStringLiteral("0"));
}

TEST_F(ChartTest, RestrictedUserIsRefusedByTheLogic)
{
    const int mine = addAccount(*dm, Chart::Saida, kPrincipal).id;
    ASSERT_GT(mine, 0);
    dm->session.p3 = true;
    // Each operation below is expected to return kNoTabPermission.
    EXPECT_EQ(addAccount(*dm, Chart::Saida, kPrincipal).message, kNoTabPermission);
    EXPECT_EQ(editAccount(*dm, Chart::Saida, mine, Field::Nome, QStringLiteral("X")).message, kNoTabPermission);
    EXPECT_EQ(deleteAccount(*dm, Chart::Saida, mine).message, kNoTabPermission);
    // The loaders also return nothing for this session.
    EXPECT_TRUE(loadChart(dm->db(), dm->session, Chart::Saida).isEmpty());
    EXPECT_TRUE(picked().isEmpty());
    // The refused delete left the row live.
    EXPECT_EQ(stored(mine).value(5), QStringLiteral("0"));
}

TEST_F(ChartTest, TwoWorkstationsAddingUnderOneParentNeverShareACode)
{
    const int parent = addAccount(*dm, Chart::Saida, kPrincipal).id;
    ASSERT_GT(parent, 0);
    // 200 adds per workstation make 400 children, well under the 999 limit.
    constexpr int each = 200;
    QVector<int> refused(2, 0);
    QVector<QThread*> threads;
    for (int w = 0; w < 2; ++w) {
        // Each thread opens its own module and connection and copies the logged-in session, so the
        // adds compete on the server.
        threads << QThread::create([&, w] {
            ScriptedDialogs d;
            TDM ws(test::install(), d, QStringLiteral("chart-ws%1").arg(w));
            ws.open();
            ws.session = dm->session;
            // Refusals are counted inside the thread rather than asserted there.
            for (int i = 0; i < each; ++i)
                if (!addAccount(ws, Chart::Saida, parent).ok)
                    ++refused[w];
        });
        // Each thread starts as soon as it is made, so the second can begin while the first is
        // running.
        threads.back()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(refused, (QVector<int>{0, 0}));
    // Every row under the parent, in any union and with any status.
    db::Query q = db::exec(test::adminDb(), QStringLiteral("SELECT rubrica FROM RubricaS WHERE pai = ?"), {parent});
    std::set<QString> codes;
    int n = 0;
    while (q.next()) {
        codes.insert(q.value(0).toString());
        ++n;
    }
    EXPECT_EQ(n, 2 * each);
    // The distinct codes equal the row count, so no code was given twice.
    EXPECT_EQ(int(codes.size()), n) << "a code written twice";
}

}  // namespace
