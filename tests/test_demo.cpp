// The demo generator: what it writes must hold up under the same rules the
// program applies to real data (documents, receipts, good standing, login).

#include <QSet>
#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>

#include "db/money.h"
#include "demo_generator.h"
#include "members/documents.h"
#include "raffle/raffle.h"
#include "support/testdb.h"

using namespace qv;

namespace {

// A union code set apart for this suite; SetUpTestSuite drops it before generating.
const QString kU = QStringLiteral("7301");
// The CPF mask with spaces where digits go, accepted in place of a number for people who are not
// members. It is 14 characters, the same length as a filled CPF.
const QString kEmptyCpf = QStringLiteral("   .   .   -  ");

demo::Options smallUnion(const QStringList& codes, int members)
{
    demo::Options o;
    o.codes = codes;
    o.members = members;
    // The log row count is checked directly against this value, 40.
    o.years = 3;
    o.logRows = 40;
    // A fixed seed makes generation repeatable, which DemoRuns relies on.
    o.seed = 7;
    o.replace = true;  // the test program may run again on the same server
    // The same key the login test passes to AES_ENCRYPT, so stored passwords compare equal.
    o.passwordKey = test::install().passwordKey;
    return o;
}

class DemoUnion : public ::testing::Test {
protected:
    // Runs once for the whole suite. All DemoUnion tests read the same generated union, and
    // report_ is static so they share it.
    static void SetUpTestSuite()
    {
        test::dropUnion(kU);
        report_ = demo::generate(test::adminDb(), smallUnion({kU}, 200));
    }
    // The default list suits statements with one placeholder for the union code.
    static db::Query query(const QString& sql, const QVariantList& values = {kU})
    {
        return db::exec(test::adminDb(), sql, values);
    }
    static demo::Report report_;
};

demo::Report DemoUnion::report_;

TEST_F(DemoUnion, FillsTheUnionItWasAskedFor)
{
    ASSERT_EQ(report_.unions.size(), 1);
    EXPECT_EQ(report_.unions[0].code, kU);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ?"), {kU}).toInt(), 200);
    // COMUM.dbasico keeps the code as a number, so the code is converted before binding.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM COMUM.dbasico WHERE Cod = ?"), {kU.toInt()}).toInt(), 1);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND time >= '2020-01-01' "
                                               "AND user = (SELECT id FROM Usa WHERE codStr = ? AND master = 1)"),
                                {kU, kU})
                  .toInt(),
              40);
    // The next dues receipt follows the last one written.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT recibo FROM Config WHERE codstr = ?"), {kU}).toInt(),
              test::adminScalar(QStringLiteral("SELECT MAX(agrupador) FROM FINANCEIRO WHERE str = ?"), {kU}).toInt() + 1);
    // One cash balance per day, none for today (the program's start-up adds it).
    auto cash = query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT data), MAX(data) < CURDATE() FROM vCaixa "
                                     "WHERE codstr = ?"));
    // 60 rows on 60 distinct days means one balance per day. The third column is 1 only when the
    // latest day is before today.
    ASSERT_TRUE(cash.next());
    EXPECT_EQ(cash.value(0).toInt(), 60);
    EXPECT_EQ(cash.value(1).toInt(), 60);
    EXPECT_EQ(cash.value(2).toInt(), 1);
}

TEST_F(DemoUnion, DocumentNumbersAreValidAndMemberCpfsUnique)
{
    QSet<QString> seen;
    auto members = query(QStringLiteral("SELECT cpf FROM DADOS WHERE cod = ?"));
    while (members.next()) {
        const QString cpf = members.value(0).toString();
        // A formatted CPF is 14 characters: 11 digits plus three separators.
        EXPECT_TRUE(cpfValido(cpf)) << qPrintable(cpf);
        EXPECT_EQ(cpf.size(), 14) << qPrintable(cpf);
        EXPECT_FALSE(seen.contains(cpf)) << "repeated " << qPrintable(cpf);
        seen.insert(cpf);
    }
    // 200 distinct valid CPFs for 200 members means none repeats.
    EXPECT_EQ(seen.size(), 200);
    // Spouses, dependents and people carry a valid CPF or the bare mask.
    auto others = query(QStringLiteral("SELECT C.cpf FROM CONJUGE C JOIN DADOS D ON D.id = C.idSocio WHERE D.cod = ? "
                                       "UNION ALL SELECT X.cpf FROM DEPENDENTES X JOIN DADOS D ON D.id = X.idSocio "
                                       "WHERE D.cod = ? UNION ALL SELECT cpf FROM Pessoas WHERE codStr = ?"),
                        {kU, kU, kU});
    int count = 0;
    while (others.next()) {
        const QString cpf = others.value(0).toString();
        EXPECT_TRUE(cpf == kEmptyCpf || cpfValido(cpf)) << qPrintable(cpf);
        ++count;
    }
    // At least one such row must exist, or the loop checks nothing.
    EXPECT_GT(count, 0);
    auto firms = query(QStringLiteral("SELECT cnpj FROM Empresas WHERE codStr = ? UNION ALL "
                                      "SELECT cnpj FROM Config WHERE codstr = ?"),
                       {kU, kU});
    count = 0;
    while (firms.next()) {
        EXPECT_TRUE(cnpjValido(firms.value(0).toString())) << qPrintable(firms.value(0).toString());
        ++count;
    }
    // At least the union's own Config CNPJ plus one firm.
    EXPECT_GE(count, 2);
}

TEST_F(DemoUnion, ReceiptsHoldTogetherAndAddUp)
{
    // Every receipt: one member, one date, one total on every row, and the
    // months' values adding up to that total.
    auto receipts = query(QStringLiteral(
        "SELECT agrupador, COUNT(DISTINCT idSocio), COUNT(DISTINCT data), COUNT(DISTINCT Total), "
        "CAST(SUM(valor) AS CHAR), CAST(MAX(Total) AS CHAR), COUNT(DISTINCT deletado) "
        "FROM FINANCEIRO WHERE str = ? GROUP BY agrupador"));
    // Grouping by agrupador treats each receipt as a unit. COUNT(DISTINCT deletado) = 1 means a
    // receipt is wholly live or wholly deleted.
    int seen = 0;
    while (receipts.next()) {
        const int n = receipts.value(0).toInt();
        EXPECT_EQ(receipts.value(1).toInt(), 1) << "receipt " << n;
        EXPECT_EQ(receipts.value(2).toInt(), 1) << "receipt " << n;
        EXPECT_EQ(receipts.value(3).toInt(), 1) << "receipt " << n;
        EXPECT_EQ(receipts.value(6).toInt(), 1) << "receipt " << n << " is partly deleted";
        // Sums are cast to text and parsed by Money, so the comparison is exact decimal, not
        // floating point.
        EXPECT_EQ(Money::fromSql(receipts.value(4)), Money::fromSql(receipts.value(5))) << "receipt " << n;
        ++seen;
    }
    // More receipts than members, so members pay on more than one receipt.
    EXPECT_GT(seen, 200);

    // Each month's value is the union's dues less the member's discount.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO F JOIN DADOS D ON D.id = F.idSocio "
                                               "JOIN Config C ON C.codstr = D.cod WHERE D.cod = ? "
                                               "AND F.valor <> ROUND(C.social * (100 - D.perdesc) / 100, 2)"),
                                {kU})
                  .toInt(),
              0);
    // At most one live row per member and month.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT F.idSocio FROM FINANCEIRO F "
                                               "JOIN DADOS D ON D.id = F.idSocio WHERE D.cod = ? AND F.deletado = 0 "
                                               "GROUP BY F.idSocio, F.ano, F.mes HAVING COUNT(*) > 1) X"),
                                {kU})
                  .toInt(),
              0);
    // Every deleted receipt left its line in the deletion history.
    const int deleted = test::adminScalar(QStringLiteral("SELECT COUNT(DISTINCT agrupador) FROM FINANCEIRO "
                                                         "WHERE str = ? AND deletado = 1"),
                                          {kU})
                            .toInt();
    // Without a deleted receipt, the history check below would pass with nothing tested.
    EXPECT_GT(deleted, 0);
    // Counts tipo 0 history lines that match a deleted dues receipt of the union. The count must
    // equal the number of deleted receipts.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM HistoricoDelete H WHERE H.CodStr = ? AND H.tipo = 0 "
                                               "AND EXISTS (SELECT 1 FROM FINANCEIRO F WHERE F.str = H.CodStr "
                                               "AND F.agrupador = H.recibo AND F.deletado = 1)"),
                                {kU})
                  .toInt(),
              deleted);
}

TEST_F(DemoUnion, StoredStandingAgreesWithTheServersCount)
{
    // meses is the union's allowance added to the live count before it is compared with etot.
    const int meses = test::adminScalar(QStringLiteral("SELECT meses FROM Config WHERE codstr = ?"), {kU}).toInt();
    auto members = query(QStringLiteral("SELECT id, tipoSocio, inadimplente FROM DADOS WHERE cod = ?"));
    int good = 0, bad = 0;
    while (members.next()) {
        const int id = members.value(0).toInt();
        // etot comes from the server function ePraTer for the same member, so the stored flag is
        // checked against the server's own count.
        auto q = db::exec(test::adminDb(),
                          QStringLiteral("select count(F.id) tot, ePraTer(F.idSocio) etot from FINANCEIRO F "
                                         "where F.deletado=0 and idSocio=?"),
                          {id});
        ASSERT_TRUE(q.next());
        const int tot = q.value(0).toInt();
        const int etot = q.value(1).toInt();
        const int tipo = members.value(1).toInt();
        // tipoSocio 1 or 2 always expects 1. Otherwise a member needs at least one live row and
        // tot + meses >= etot. With meses 3 and etot 12: tot 10 gives 13 >= 12, so 1; tot 8 gives
        // 11, so 0.
        const int expected = tipo == 1 || tipo == 2 || (tot > 0 && tot + meses >= etot) ? 1 : 0;
        EXPECT_EQ(members.value(2).toInt(), expected) << "member " << id << " tipo " << tipo << " tot " << tot
                                                      << " etot " << etot;
        // Adds to good when expected is 1 and to bad when it is 0.
        ++(expected ? good : bad);
    }
    // Both kinds exist, or the comparison above proves little.
    EXPECT_GT(good, 0);
    EXPECT_GT(bad, 0);
}

TEST_F(DemoUnion, UsersLogInWithTheirPasswords)
{
    struct Case {
        const char* nome;
        const char* senha;
        int rows, master, p3, p4;
    };
    // Two correct logins with their expected flags, then MASTER with the other user's password,
    // which must match no row.
    const Case cases[] = {
        {"MASTER", "lavrana", 1, 1, 0, 0},
        {"ATENDENTE", "1234", 1, 0, 1, 1},
        {"MASTER", "1234", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The password is encrypted on the server with the install key and compared with the
        // stored senha.
        auto q = query(QStringLiteral("SELECT master, p3, p4 FROM Usa WHERE codStr = ? AND nome = ? "
                                      "AND senha = AES_ENCRYPT(?, ?)"),
                       {kU, QString::fromLatin1(c.nome), QString::fromLatin1(c.senha), test::install().passwordKey});
        int rows = 0;
        while (q.next()) {
            ++rows;
            EXPECT_EQ(q.value(0).toInt(), c.master) << c.nome;
            EXPECT_EQ(q.value(1).toInt(), c.p3) << c.nome;
            EXPECT_EQ(q.value(2).toInt(), c.p4) << c.nome;
        }
        EXPECT_EQ(rows, c.rows) << c.nome << " / " << c.senha;
    }
}

// Member names, documents and dues of a union, in id order.
std::string fingerprint(const QString& code)
{
    // One line per member, "matricula|nome|cpf|inadimplente|dues rows", joined by newlines, so N
    // members give N-1 newlines.
    QStringList out;
    auto q = db::exec(test::adminDb(),
                      QStringLiteral("SELECT D.matricula, D.nome, D.cpf, D.inadimplente, "
                                     "(SELECT COUNT(*) FROM FINANCEIRO F WHERE F.idSocio = D.id) "
                                     "FROM DADOS D WHERE D.cod = ? ORDER BY D.id"),
                      {code});
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString());
    return out.join(QLatin1Char('\n')).toStdString();
}

TEST(DemoRuns, SameSeedSameDataAndFilledUnionsAreKept)
{
    const QString a = QStringLiteral("7302"), b = QStringLiteral("7303");
    test::dropUnion(a);
    test::dropUnion(b);
    // 50 members across two unions. bigUnionMembers sets the first union to 30, and the rest, 20,
    // goes to the second.
    demo::Options o = smallUnion({a, b}, 50);
    o.bigUnionMembers = 30;
    demo::Report first = demo::generate(test::adminDb(), o);
    ASSERT_EQ(first.unions.size(), 2);
    EXPECT_EQ(first.unions[0].members, 30);
    EXPECT_EQ(first.unions[1].members, 20);
    const std::string before = fingerprint(a);
    // 29 newlines means 30 members in union a.
    ASSERT_EQ(std::count(before.begin(), before.end(), '\n'), 29);

    // Rebuilding with the same seed gives the same members and dues.
    demo::generate(test::adminDb(), o);
    EXPECT_EQ(fingerprint(a), before);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Usa WHERE codStr = ?"), {a}).toInt(), 2);

    // Once the demo union has users, "only if empty" leaves everything as is,
    // and a plain run refuses rather than doubling the data.
    o.onlyIfEmpty = true;
    // With replace off, onlyIfEmpty reports the run as skipped and writes nothing.
    o.replace = false;
    EXPECT_TRUE(demo::generate(test::adminDb(), o).skipped);
    o.onlyIfEmpty = false;
    // With neither option set, a union that already has data is refused with invalid_argument.
    EXPECT_THROW(demo::generate(test::adminDb(), o), std::invalid_argument);
    EXPECT_EQ(fingerprint(a), before);
    // Union b, built in the same run, keeps its 20 members through the refused runs.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ?"), {b}).toInt(), 20);
}

// The list of raffle cards shows both groups: holders with a term and a
// card request, and holders still missing one of them.
TEST_F(DemoUnion, RaffleCardsFillBothGroupsOfTheList)
{
    // Only codStr is set, and memberList reads the list for that union.
    Session s;
    s.codStr = kU;
    const QList<raffle::MemberListRow> rows = raffle::memberList(test::adminDb(), s);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const raffle::MemberListRow& r) { return r.apto; }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const raffle::MemberListRow& r) { return !r.apto; }));
    // At least one INCSORTEIO row with status 1 must exist for the union's members.
    EXPECT_GT(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM INCSORTEIO I JOIN DADOS D ON D.id = I.idSocio "
                                               "WHERE D.cod = ? AND I.status = 1"),
                                {kU})
                  .toInt(),
              0);
}

}  // namespace
