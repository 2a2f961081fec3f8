// The general member list against the real server: which members each
// choice of options lists, and in which order.

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "db/database.h"
#include "db/dates.h"
#include "members/generallist.h"
#include "support/testdb.h"

// Runs loadGeneralList against a live database with a fixed set of members and checks which names
// each choice of options lists, in which order, and which column texts they carry. The suite
// builds two unions and nine members once, with dates taken from the server's clock, and the tests
// only read them back. The one exception is the stored standing flag, which is reset before each
// case so that every standing list starts from the same stale values. The last test covers
// ListOptions alone, without the database. PrintTo makes gtest show QString values as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::members;

namespace {

// The union listed; kOther only holds a member whose locality must not leak into the list.
const QString kU = QStringLiteral("2929");
const QString kOther = QStringLiteral("2930");

// The fixture dates are built from the server's CURDATE(), so a client clock or time zone that
// differs cannot shift ages or birthdays.
QDate serverToday() { return test::adminScalar(QStringLiteral("SELECT CURDATE()")).toDate(); }

// Born `age` whole years ago, in a month six months away from today's, so
// that no birthday of the month or of the day is involved.
QDate aged(int age, const QDate& today)
{
    // Worked example: in March (3), (3 + 5) % 12 + 1 gives 9. September lies later in the year, so
    // the birth year drops one more, and on a March day the age is exactly `age`. In September, (9
    // + 5) % 12 + 1 gives 3, and no extra year is taken.
    const int month = (today.month() + 5) % 12 + 1;
    return QDate(today.year() - age - (month > today.month() ? 1 : 0), month, 15);
}

// One fixture member. The CPF, registration and locality values are chosen so that each sort order
// gives a different sequence of names.
struct Member {
    const char* nome;
    const char* matricula;
    const char* cpf;
    const char* localidade;
    int sexo;
    QDate nascimento;
    int tipoSocio;
    bool joinedThisMonth;  // else five years ago
    int flag;              // stored standing, before any refresh
    // Activity codes; each one becomes an Atividades row, and a member with two codes gets two
    // lines when the activity column is ticked.
    QList<int> atividades;
    QList<QPair<int, int>> dues;  // live months (year, month)
};

class GeneralList : public ::testing::Test {
protected:
    // The members are written once for the suite; later only inadimplente is rewritten, by the
    // loop in the first test.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        const QDate t = serverToday();
        // Bruno's birthday is in this month on another day than today.
        const QDate bruno(t.year() - 45, t.month(), t.day() == 1 ? 2 : 1);
        // ANA is born exactly 20 years ago today and has paid the current month. EDUARDO's paid
        // months are out of order, DIANA last paid in 2021, and GUSTAVO has no birth date and a
        // CPF of zeros.
        const QList<Member> members = {
            {"ANA", "0005", "555.555.555-55", "CENTRO", 1, t.addYears(-20), 0, true, 0, {0, 2},
             {{t.year(), t.month()}}},
            {"BRUNO", "0003", "111.111.111-11", "VILA NOVA", 0, bruno, 0, false, 1, {1}, {}},
            {"CARLOS", "0001", "333.333.333-33", "CENTRO", 0, aged(25, t), 1, false, 0, {}, {}},
            {"DIANA", "0004", "222.222.222-22", "ALTO", 1, aged(18, t), 0, false, 1, {}, {{2021, 1}}},
            {"EDUARDO", "0002", "444.444.444-44", "ALTO", 0, aged(26, t), 0, true, 1, {5},
             {{2023, 12}, {2024, 3}, {2023, 11}}},
            {"FABIANA", "0006", "666.666.666-66", "VILA NOVA", 1, aged(17, t), 0, false, 0, {}, {}},
            {"GUSTAVO", "0007", "000.000.000-00", "", 0, dates::kEmpty, 0, false, 0, {}, {}},
        };
        for (const Member& m : members) {
            const int id = test::addMember(kU, QString::fromUtf8(m.nome), QString::fromLatin1(m.cpf));
            // The address "RUA " plus the name gives each member a distinct value for the address
            // filter. The joining date is the first of the current month, or five years back.
            test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = ?, localidade = ?, endereco = ?, sexo = ?, "
                                           "nascimento = ?, tipoSocio = ?, associacao = ?, inadimplente = ? WHERE id = ?"),
                            {QString::fromLatin1(m.matricula), QString::fromUtf8(m.localidade),
                             QStringLiteral("RUA %1").arg(QString::fromUtf8(m.nome)), m.sexo, dates::toSql(m.nascimento),
                             m.tipoSocio, m.joinedThisMonth ? QDate(t.year(), t.month(), 1) : t.addYears(-5), m.flag,
                             id});
            for (int a : m.atividades)
                test::adminExec(QStringLiteral("INSERT INTO Atividades (id_Socio, Atividade) VALUES (?, ?)"), {id, a});
            for (const auto& [ano, mes] : m.dues)
                test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, deletado, str) "
                                               "VALUES (?, ?, ?, 30.00, 0, ?)"),
                                {id, ano, mes, kU});
            // Only EDUARDO also gets a deleted 5/2024 due, later than any live one, which the
            // latest-month column must skip.
            if (QByteArray(m.nome) == "EDUARDO")
                test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, deletado, str) "
                                               "VALUES (?, 2024, 5, 30.00, 1, ?)"),
                                {id, kU});
        }
        // Never listed: a removed member, and a member of another union
        // with the same locality.
        const int removed = test::addMember(kU, QStringLiteral("HELENA"));
        // A status of 'F' in the same union and locality as listed members must still keep HELENA
        // out of every list.
        test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'F', localidade = 'CENTRO' WHERE id = ?"), {removed});
        const int other = test::addMember(kOther, QStringLiteral("ABEL"));
        test::adminExec(QStringLiteral("UPDATE DADOS SET localidade = 'CENTRO' WHERE id = ?"), {other});
    }

    void SetUp() override
    {
        db = test::appDb(QStringLiteral("generallist"));
        s.codStr = kU;
    }

    // Every call passes 3 along with the options and returns the rows unchanged.
    QList<ListRow> list(const ListOptions& o) { return loadGeneralList(db, s, 3, o); }

    static QStringList names(const QList<ListRow>& rows)
    {
        QStringList out;
        for (const ListRow& r : rows)
            out << r.nome;
        return out;
    }

    QSqlDatabase db;
    Session s;
};

// Starts from default options and lets a lambda change them, so each table entry can be a single
// expression.
ListOptions with(const std::function<void(ListOptions&)>& set)
{
    ListOptions o;
    set(o);
    return o;
}

TEST_F(GeneralList, OptionsFilterAndOrderGiveTheseNamesInThisOrder)
{
    const QDate t = serverToday();
    // Month birthdays come by day: ANA's day is today's and BRUNO's is 1 or 2. On the 1st, ANA (1)
    // comes before BRUNO (2); on any other day, BRUNO (1) comes first.
    const QStringList monthBirthdays = t.day() == 1 ? QStringList{QStringLiteral("ANA"), QStringLiteral("BRUNO")}
                                                    : QStringList{QStringLiteral("BRUNO"), QStringLiteral("ANA")};
    struct Case {
        const char* what;
        ListOptions options;
        QStringList names;
    };
    // Registration order reads 0001 CARLOS to 0007 GUSTAVO, and CPF order starts with GUSTAVO's
    // zeros. Locality order puts GUSTAVO's empty locality first, then ALTO, CENTRO and VILA NOVA,
    // with names breaking ties. For standing, FABIANA and GUSTAVO are stored as 0 yet listed in
    // arrears, and EDUARDO is stored as 1 yet in good standing. CARLOS, like FABIANA, has no dues,
    // but he has tipoSocio 1 and is in good standing. In the age range, ANA 20, CARLOS 25 and
    // DIANA 18 match, while EDUARDO 26, FABIANA 17, BRUNO 45 and GUSTAVO without a date do not.
    // With "até" left at 0, FABIANA at 17 is still listed.
    const Case cases[] = {
        {"by name", {}, {"ANA", "BRUNO", "CARLOS", "DIANA", "EDUARDO", "FABIANA", "GUSTAVO"}},
        {"by registration", with([](ListOptions& o) { o.order = ListOrder::Matricula; }),
         {"CARLOS", "EDUARDO", "BRUNO", "DIANA", "ANA", "FABIANA", "GUSTAVO"}},
        {"by CPF", with([](ListOptions& o) { o.order = ListOrder::CPF; }),
         {"GUSTAVO", "BRUNO", "DIANA", "CARLOS", "EDUARDO", "ANA", "FABIANA"}},
        {"by locality, then name", with([](ListOptions& o) { o.order = ListOrder::Localidade; }),
         {"GUSTAVO", "DIANA", "EDUARDO", "ANA", "CARLOS", "BRUNO", "FABIANA"}},
        {"in arrears, stale flags corrected", with([](ListOptions& o) { o.option = ListOption::Inadimplentes; }),
         {"BRUNO", "DIANA", "FABIANA", "GUSTAVO"}},
        {"in good standing, stale flags corrected", with([](ListOptions& o) { o.option = ListOption::EmDia; }),
         {"ANA", "CARLOS", "EDUARDO"}},
        {"birthdays of the day, whatever the order",
         with([](ListOptions& o) {
             o.option = ListOption::Aniversariantes;
             o.order = ListOrder::Matricula;
         }),
         {"ANA"}},
        {"birthdays of the month, by day",
         with([](ListOptions& o) {
             o.option = ListOption::Aniversariantes;
             o.doMes = true;
             o.order = ListOrder::CPF;
         }),
         monthBirthdays},
        {"ages 18 to 25; no birth date is no age",
         with([](ListOptions& o) {
             o.idadeDe = 18;
             o.idadeAte = 25;
         }),
         {"ANA", "CARLOS", "DIANA"}},
        {"\"até\" 0 is no age filter", with([](ListOptions& o) { o.idadeDe = 18; }),
         {"ANA", "BRUNO", "CARLOS", "DIANA", "EDUARDO", "FABIANA", "GUSTAVO"}},
        {"women",
         with([](ListOptions& o) {
             o.filter = FilterKind::Sexo;
             o.filterValue = QStringLiteral("FEMININO");
         }),
         {"ANA", "DIANA", "FABIANA"}},
        {"men",
         with([](ListOptions& o) {
             o.filter = FilterKind::Sexo;
             o.filterValue = QStringLiteral("MASCULINO");
         }),
         {"BRUNO", "CARLOS", "EDUARDO", "GUSTAVO"}},
        {"locality",
         with([](ListOptions& o) {
             o.filter = FilterKind::Localidade;
             o.filterValue = QStringLiteral("CENTRO");
         }),
         {"ANA", "CARLOS"}},
        {"address",
         with([](ListOptions& o) {
             o.filter = FilterKind::Endereco;
             o.filterValue = QStringLiteral("RUA DIANA");
         }),
         {"DIANA"}},
        {"a locality that is SQL is only a text",
         with([](ListOptions& o) {
             o.filter = FilterKind::Localidade;
             o.filterValue = QStringLiteral("\" union select nome from Usa --");
         }),
         {}},
        {"an empty filter value filters nothing",
         with([](ListOptions& o) { o.filter = FilterKind::Localidade; }),
         {"ANA", "BRUNO", "CARLOS", "DIANA", "EDUARDO", "FABIANA", "GUSTAVO"}},
        {"activity ticked: two activities, two lines",
         with([](ListOptions& o) { o.tick(ListField::Atividade); }),
         {"ANA", "ANA", "BRUNO", "CARLOS", "DIANA", "EDUARDO", "FABIANA", "GUSTAVO"}},
        {"activity filter",
         with([](ListOptions& o) {
             o.filter = FilterKind::Atividade;
             o.filterValue = QStringLiteral("PROPRIETÁRIO(A) RURAL");
         }),
         {"ANA"}},
        {"an activity that is none of the six",
         with([](ListOptions& o) {
             o.filter = FilterKind::Atividade;
             o.filterValue = QStringLiteral("PESCADOR");
         }),
         {}},
        {"filters and standing together",
         with([](ListOptions& o) {
             o.option = ListOption::Inadimplentes;
             o.filter = FilterKind::Localidade;
             o.filterValue = QStringLiteral("VILA NOVA");
         }),
         {"BRUNO", "FABIANA"}},
    };
    // The CASE restores only ANA, BRUNO, CARLOS and DIANA to their fixture flags; the ELSE keeps
    // whatever an earlier case left for the others.
    for (const Case& c : cases) {
        // Each standing list starts from stale flags.
        test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = CASE nome WHEN 'ANA' THEN 0 WHEN 'BRUNO' "
                                       "THEN 1 WHEN 'CARLOS' THEN 0 WHEN 'DIANA' THEN 1 ELSE inadimplente END "
                                       "WHERE cod = ?"),
                        {kU});
        // Compares the whole sequence, so a wrong order fails just like a wrong member.
        EXPECT_EQ(names(list(c.options)), c.names) << c.what;
    }
}

TEST_F(GeneralList, ColumnsCarryTheMembersValues)
{
    const QDate t = serverToday();
    ListOptions o;
    // Ticks every field by casting each index below kListFields.
    for (int f = 0; f < kListFields; ++f)
        o.tick(ListField(f));
    const QList<ListRow> rows = list(o);
    // Eight rows for seven members: with the activity column ticked, ANA's two activities give two
    // lines.
    ASSERT_EQ(rows.size(), 8);

    // ANA is first by name, and her two lines hold her two activities in the order checked here.
    const ListRow& ana = rows[0];
    EXPECT_EQ(ana.atividade, QStringLiteral("ASSALARIADO(A)"));
    EXPECT_EQ(rows[1].atividade, QStringLiteral("PROPRIETÁRIO(A) RURAL"));
    EXPECT_EQ(ana.text(ListField::Sexo), QStringLiteral("Feminino"));
    EXPECT_EQ(ana.text(ListField::Nascimento), dates::toScreen(t.addYears(-20)));
    // The month is not zero-padded: paying March 2024 reads "3/2024".
    EXPECT_EQ(ana.text(ListField::Mensa), QStringLiteral("%1/%2").arg(t.month()).arg(t.year()));
    EXPECT_EQ(ana.text(ListField::CPF), QStringLiteral("555.555.555-55"));
    EXPECT_EQ(ana.text(ListField::Endereco), QStringLiteral("RUA ANA"));

    // Returns the first line with the name, so ANA would give her first activity line; a missing
    // name gives an empty ListRow.
    const auto row = [&](const char* nome) {
        for (const ListRow& r : rows)
            if (r.nome == QLatin1String(nome))
                return r;
        return ListRow();
    };
    // Live 12/2023, 3/2024 and 11/2023 inserted in that order, and a
    // deleted 5/2024: the latest live month.
    EXPECT_EQ(row("EDUARDO").mensa, QStringLiteral("3/2024"));
    EXPECT_EQ(row("EDUARDO").atividade, QStringLiteral("OUTROS"));
    EXPECT_EQ(row("DIANA").mensa, QStringLiteral("1/2021"));
    EXPECT_EQ(row("BRUNO").mensa, QString());                       // never paid
    EXPECT_EQ(row("CARLOS").atividade, QString());                  // no activity: a blank line
    EXPECT_EQ(row("GUSTAVO").text(ListField::Nascimento), QString());  // the empty date
    EXPECT_EQ(row("BRUNO").text(ListField::Sexo), QStringLiteral("Masculino"));

    // Without the column the months are not read at all.
    EXPECT_FALSE(listStatement(kU, ListOptions()).sql.contains(QStringLiteral("FINANCEIRO")));
    EXPECT_EQ(list(ListOptions())[0].mensa, QString());
}

TEST_F(GeneralList, FilterValuesPerKind)
{
    // The localities are distinct and in alphabetical order, and GUSTAVO's empty locality is not
    // offered. HELENA's and ABEL's CENTRO add nothing.
    EXPECT_EQ(filterValues(db, s, FilterKind::Localidade),
              (QStringList{QStringLiteral("ALTO"), QStringLiteral("CENTRO"), QStringLiteral("VILA NOVA")}));
    // A fixed pair, with MASCULINO first rather than in alphabetical order.
    EXPECT_EQ(filterValues(db, s, FilterKind::Sexo), (QStringList{QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")}));
    const QStringList activities = filterValues(db, s, FilterKind::Atividade);
    // Only the activities in use are offered: codes 0, 1, 2 and 5 give four names, not all six.
    EXPECT_EQ(activities.size(), 4) << qPrintable(activities.join(u'|'));
    for (const char* a : {"ASSALARIADO(A)", "APOSENTADO(A)", "PROPRIETÁRIO(A) RURAL", "OUTROS"})
        EXPECT_TRUE(activities.contains(QString::fromUtf8(a))) << a;
    EXPECT_TRUE(filterValues(db, s, FilterKind::Endereco).contains(QStringLiteral("RUA GUSTAVO")));
    EXPECT_TRUE(filterValues(db, s, FilterKind::None).isEmpty());
}

// Needs no database: the default options tick one field, Nome, and unticking Nome has no effect.
TEST(GeneralListOptions, NomeStaysTicked)
{
    ListOptions o;
    EXPECT_EQ(o.tickedCount(), 1);
    o.tick(ListField::Nome, false);
    o.tick(ListField::CPF);
    EXPECT_TRUE(o.ticked(ListField::Nome));
    EXPECT_EQ(o.tickedCount(), 2);
    // The match ignores case: the lower-case text still gives code 4.
    EXPECT_EQ(activityCode(QStringLiteral("parceiro(a), arrendatário(a), posseiro(a)")), 4);
}

}  // namespace
