// People and companies against the real server: what "Incluir" stores,
// the CPF and CNPJ warnings and their scope, the payroll's list of
// directors and the counterpart lists.

#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "db/text.h"
#include "people/people.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::people;

namespace {

// Tests the people module's add, delete, warning and list functions against a live database for
// two unions. kA is the one logged in, and kB holds rows that must stay out of kA's results. The
// suite fixture creates both unions and a master user of kA once; each test wipes both unions'
// Pessoas and Empresas rows and logs in again. person() builds a Person with the masks an
// untouched form shows, so each input differs from a blank form only in what the test sets.
const QString kA = QStringLiteral("7155");
const QString kB = QStringLiteral("7156");
// The CPF and phone masks with no digits typed, as an empty masked field reads.
const QString kBareCpf = QStringLiteral("   .   .   -  ");
const QString kBareFone = QStringLiteral("(  )     -    ");

class PeopleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kA);
        test::makeUnion(kB);
        userA = test::addUser(kA, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    }

    void SetUp() override
    {
        // Both unions are wiped, so the kB rows some tests insert never leak into the next test.
        for (const char* t : {"Pessoas", "Empresas"})
            test::adminExec(QStringLiteral("DELETE FROM %1 WHERE codStr IN (?, ?)").arg(QLatin1String(t)), {kA, kB});
        dm = test::loggedIn(dialogs, QStringLiteral("people"), kA, userA);
    }

    // Defaults to a blank CPF mask, a blank phone mask and not sindicato.
    static Person person(const QString& nome, const QString& cpf = kBareCpf, bool sindicato = false)
    {
        Person p;
        p.nome = nome;
        p.cpf = cpf;
        p.fone = kBareFone;
        p.sindicato = sindicato;
        return p;
    }
    // Counts kA's rows in the named table through the admin connection.
    int count(const char* table)
    {
        return test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codStr = ?").arg(QLatin1String(table)), {kA})
            .toInt();
    }
    static QStringList texts(const pick::Items& items)
    {
        QStringList t;
        for (const pick::Item& i : items)
            t << i.text;
        return t;
    }

    static inline int userA = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

TEST_F(PeopleTest, IncluirStoresWhatWasTyped)
{
    // A name of spaces only counts as empty.
    EXPECT_EQ(addPerson(*dm, person(QStringLiteral("   "))).message, kNeedNome);
    Company blank;
    EXPECT_EQ(addCompany(*dm, blank).message, kNeedNome);
    EXPECT_EQ(count("Pessoas") + count("Empresas"), 0) << "an empty name writes nothing";

    // Quotes, an apostrophe, a backslash and accented letters must round-trip unchanged through
    // the insert.
    const QString odd = QStringLiteral("JOÃO \"ZÉ\" D'ÁVILA \\ FILHO");
    Person p = person(odd, QStringLiteral("529.982.247-25"), true);
    p.abrev = QStringLiteral("ZÉ");
    const Outcome o = addPerson(*dm, p);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    db::Query q = db::exec(test::adminDb(),
                           QStringLiteral("SELECT nome, abrev, cpf, nascimento, fone, sindicato, status FROM Pessoas WHERE id = ?"),
                           {o.id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), odd);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("ZÉ"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("529.982.247-25"));
    EXPECT_TRUE(q.value(3).isNull()) << "an empty birth date stays empty";
    EXPECT_EQ(q.value(4).toString(), kBareFone);
    EXPECT_EQ(q.value(5).toInt(), 1);

    Person born = person(QStringLiteral("MARIA"));
    // 29 February 1980 checks that a leap day is stored and loaded as given; MARIA is the second
    // entry of loadPeople.
    born.nascimento = QDate(1980, 2, 29);
    ASSERT_TRUE(addPerson(*dm, born).ok);
    EXPECT_EQ(loadPeople(dm->db(), dm->session).at(1).nascimento, QDate(1980, 2, 29));
    // 51 characters exceed the 50 allowed for Nome, so the refusal names both the field and the
    // limit.
    EXPECT_EQ(addPerson(*dm, person(QString(51, QLatin1Char('A')))).message, text::tooLong(QStringLiteral("Nome"), 50));

    Company c;
    c.nome = QStringLiteral("COOPERATIVA AGRÍCOLA \"UNIÃO\"");
    c.abrev = QStringLiteral("COOP");
    c.cnpj = QStringLiteral("  .   .   /    -  ");
    c.fone = kBareFone;
    ASSERT_TRUE(addCompany(*dm, c).ok);
    const auto companies = loadCompanies(dm->db(), dm->session);
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies[0].nome, c.nome);
    EXPECT_EQ(companies[0].cnpj, c.cnpj) << "the bare mask is stored as shown";
}

TEST_F(PeopleTest, CpfAndCnpjWarningsStayWithinTheUnion)
{
    // Used by a deleted person of this union, and only in the other union.
    test::adminExec(QStringLiteral("INSERT INTO Pessoas (codStr, nome, cpf, status) VALUES (?, 'VELHO', '529.982.247-25', 1)"),
                    {kA});
    // ALHEIO's CPF belongs to union kB only, so kA's session gets no warning for it.
    test::adminExec(QStringLiteral("INSERT INTO Pessoas (codStr, nome, cpf, status) VALUES (?, 'ALHEIO', '111.444.777-35', 0)"),
                    {kB});
    // A live company of kA whose CNPJ must be reported as taken.
    test::adminExec(QStringLiteral("INSERT INTO Empresas (codStr, nome, cnpj, status) VALUES (?, 'E', '11.222.333/0001-81', 0)"),
                    {kA});
    // Each case pairs what was typed with the expected warning, nullopt meaning none.
    // 529.982.247-25 counts as taken although its only holder is deleted.
    struct Case {
        QString typed;
        std::optional<QString> warning;
    } cpfs[] = {
        {QStringLiteral("123.456.789-00"), kCheckCpf},
        {kBareCpf, kCheckCpf},
        {QStringLiteral("111.111.111-11"), kCheckCpf},
        {QStringLiteral("529.982.247-25"), kCpfTaken},
        {QStringLiteral("111.444.777-35"), std::nullopt},
        {QStringLiteral("390.533.447-05"), std::nullopt},
    };
    for (const Case& c : cpfs)
        EXPECT_EQ(cpfWarning(dm->db(), dm->session, c.typed), c.warning) << c.typed.toStdString();
    Case cnpjs[] = {
        {QStringLiteral("  .   .   /    -  "), kCheckCnpj},
        {QStringLiteral("11.222.333/0001-80"), kCheckCnpj},
        {QStringLiteral("11.222.333/0001-81"), kCnpjTaken},
        {QStringLiteral("45.723.174/0001-10"), std::nullopt},
    };
    for (const Case& c : cnpjs)
        EXPECT_EQ(cnpjWarning(dm->db(), dm->session, c.typed), c.warning) << c.typed.toStdString();
    // Warnings only: the person is still added.
    EXPECT_TRUE(addPerson(*dm, person(QStringLiteral("NOVO"), QStringLiteral("529.982.247-25"))).ok);
}

TEST_F(PeopleTest, DirectorsAndCounterpartLists)
{
    // BRUNO is added before ANA, yet directors lists ANA first.
    const int diretor = addPerson(*dm, person(QStringLiteral("BRUNO DIRETOR"), kBareCpf, true)).id;
    Person ana = person(QStringLiteral("ANA FUNCIONARIA"), kBareCpf, true);
    ana.abrev = QStringLiteral("ANINHA");
    const int funcionaria = addPerson(*dm, ana).id;
    // CARLOS is not sindicato, so he stays off directors but appears among the counterparts.
    addPerson(*dm, person(QStringLiteral("CARLOS FORNECEDOR")));
    // A sindicato person of kB must not show in kA's directors.
    test::adminExec(QStringLiteral("INSERT INTO Pessoas (codStr, nome, sindicato, status) VALUES (?, 'DE OUTRA', 1, 0)"), {kB});
    ASSERT_GT(diretor, 0);
    // At once, without any other refresh.
    EXPECT_EQ(texts(directors(dm->db(), dm->session)), (QStringList{"ANA FUNCIONARIA", "BRUNO DIRETOR"}));

    dialogs.answers = {true};
    ASSERT_TRUE(deletePerson(*dm, diretor).ok);
    EXPECT_EQ(dialogs.destructive, QStringList{QStringLiteral("Você deseja excluir a pessoa BRUNO DIRETOR?")});
    EXPECT_EQ(texts(directors(dm->db(), dm->session)), QStringList{"ANA FUNCIONARIA"});
    // The deleted director no longer counts among the loaded people, leaving ANA and CARLOS.
    EXPECT_EQ(loadPeople(dm->db(), dm->session).size(), 2);
    // Old documents still find the deleted person's name.
    const auto old = counterpart(dm->db(), dm->session, Kind::Pessoa, diretor);
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->nome, QStringLiteral("BRUNO DIRETOR"));
    EXPECT_FALSE(old->live);
    // A second delete is refused with kPersonGone.
    EXPECT_EQ(deletePerson(*dm, diretor).message, kPersonGone);

    EXPECT_EQ(texts(counterparts(dm->db(), dm->session, Kind::Pessoa, false)),
              (QStringList{"ANA FUNCIONARIA", "CARLOS FORNECEDOR"}));
    // With abbreviations requested, only ANA is listed, as ANINHA, because she is the only one
    // with an abbreviation.
    EXPECT_EQ(texts(counterparts(dm->db(), dm->session, Kind::Pessoa, true)), QStringList{"ANINHA"})
        << "by abbreviation: only those that have one";
    // One member is added in each union; only kA's appears in the member counterpart list.
    const int socio = test::addMember(kA, QStringLiteral("SÓCIO TESTE"), QStringLiteral("529.982.247-25"));
    test::addMember(kB, QStringLiteral("SÓCIO ALHEIO"));
    EXPECT_EQ(texts(counterparts(dm->db(), dm->session, Kind::Socio, false)), QStringList{"SÓCIO TESTE"});
    const auto s = counterpart(dm->db(), dm->session, Kind::Socio, socio);
    ASSERT_TRUE(s.has_value());
    // The member's display text joins the name and the CPF as shown.
    EXPECT_EQ(counterpartText(Kind::Socio, *s), QStringLiteral("SÓCIO TESTE - CPF:529.982.247-25"));
    // An id with no row yields no value.
    EXPECT_FALSE(counterpart(dm->db(), dm->session, Kind::Pessoa, funcionaria + 100000).has_value());

    // Setting p3 on the logged-in session refuses adding and deleting, and empties the directors
    // list.
    dm->session.p3 = true;
    EXPECT_EQ(addPerson(*dm, person(QStringLiteral("X"))).message, kNoTabPermission);
    EXPECT_EQ(deletePerson(*dm, funcionaria).message, kNoTabPermission);
    EXPECT_TRUE(directors(dm->db(), dm->session).isEmpty());
}

}  // namespace
