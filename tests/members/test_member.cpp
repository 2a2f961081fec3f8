// The member record against the real server: the save round trip, the
// Part's edge cases, the standing rule, the questions asked in the middle,
// and a failure in the middle of a save that must leave nothing behind.

#include <QDate>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "app/dialogs.h"
#include "app/session.h"
#include "db/database.h"
#include "db/text.h"
#include "members/documents.h"
#include "members/member.h"
#include "members/memberlist.h"
#include "members/standing.h"
#include "support/testdb.h"

// Exercises the member record against a real database: saving and loading, validation order, CPF
// handling, the spouse's dependent row, the standing rule, registration-number conflicts, CPF
// lookup, spouse removal, permission refusals, rollback on a server error, and the member lists.
// SetUpTestSuite creates two unions and one user once for the whole suite. Each test then opens
// its own application connection, with a Session for union kU and a ScriptedDialogs that records
// every question and answers from a queue the test fills. Writes are checked through the admin
// connection, often by comparing snapshot() text taken before and after a call that must change
// nothing. Members created by earlier tests stay in kU, so each check compares within its own
// test.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::members;

namespace {

// kU is the session's union, and snapshot() reads DADOS and Log by it. Members of kOther must stay
// invisible to that session.
const QString kU = QStringLiteral("7801");
const QString kOther = QStringLiteral("7803");

// Exactly 45 characters after left(45), which is the Nome column limit that tooLong("Nome", 45)
// reports. The quote, backslash and apostrophe test escaping on the way to and from the server.
QString name45()
{
    // Accents, a double quote, a backslash and an apostrophe, 45 characters.
    const QString n = QStringLiteral("JOSÉ \"ZÉ\" D'ÁVILA \\ CONCEIÇÃO DOS SANTOS MÜLLER NETO").left(45);
    return n;
}

// Gives every field a non-default value, so a column the save or load drops shows up in
// expectSame. The spouse's birth date falls on a leap day. The remarks are 11 characters times 27,
// which is 297, so left(300) leaves them just under the 300 limit. dependente is true, so a first
// save also creates the spouse's DEPENDENTES row.
MemberData full(const QString& matricula)
{
    MemberData d;
    d.matricula = matricula;
    d.nome = name45();
    d.endereco = QStringLiteral("RUA \"DAS FLORES\", 12 \\ FUNDOS");
    d.localidade = QStringLiteral("LINHA SÃO JOÃO");
    d.cidade = QStringLiteral("SÃO LOURENÇO DO SUL");
    d.cep = QStringLiteral("96170-000");
    d.cpf = QStringLiteral("529.982.247-25");
    d.ci = QStringLiteral("1234567890A");
    d.nascimento = QDate(1970, 5, 17);
    d.associacao = QDate(2015, 3, 1);
    d.tipoSocio = 0;
    d.sexo = 1;
    d.apelido = QStringLiteral("ZÉ");
    d.fone = QStringLiteral("(53)99876-5432");
    d.previdencia = QStringLiteral("1234567890123456");
    d.cei = QStringLiteral("123456789012345");
    d.email = QStringLiteral("jose.d\"avila\\@exemplo.com.br");
    d.ct = QStringLiteral("CT 12345/0001");
    d.tp = QStringLiteral("TP-998877");
    d.titulo = QStringLiteral("123456789012");
    d.renda = Money::fromCents(123456);
    d.civil = 5;
    d.dtaEstCivil = QDate(2001, 9, 10);
    d.perdesc = Money::fromCents(1250);
    d.pai = QStringLiteral("PEDRO D'ÁVILA");
    d.mae = QStringLiteral("MARIA \"DA\" CONCEIÇÃO");
    d.obs = QStringLiteral("Observação ").repeated(27).left(300);
    d.atividade = 3;
    d.atividades = {false, false, true, true, false, false};
    d.conjuge.nome = QStringLiteral("ANA LÚCIA D'ÁVILA");
    d.conjuge.ci = QStringLiteral("98765432101");
    d.conjuge.cpf = QStringLiteral("111.444.777-35");
    d.conjuge.nascimento = QDate(1972, 2, 29);
    d.conjuge.atividade = QStringLiteral("AGRICULTORA");
    d.conjuge.dependente = true;
    return d;
}

// Every field but the spouse row's id, which only the load knows.
void expectSame(const MemberData& a, const MemberData& b)
{
// Streams the field's name after each comparison, so a failure names the field that differs.
#define QV_SAME(f) EXPECT_EQ(a.f, b.f) << #f
    QV_SAME(matricula); QV_SAME(nome); QV_SAME(endereco); QV_SAME(localidade); QV_SAME(cidade); QV_SAME(cep);
    QV_SAME(cpf); QV_SAME(ci); QV_SAME(nascimento); QV_SAME(associacao); QV_SAME(tipoSocio); QV_SAME(sexo);
    QV_SAME(apelido); QV_SAME(fone); QV_SAME(previdencia); QV_SAME(cei); QV_SAME(email); QV_SAME(ct); QV_SAME(tp);
    QV_SAME(titulo); QV_SAME(renda); QV_SAME(civil); QV_SAME(dtaEstCivil); QV_SAME(perdesc); QV_SAME(pai);
    QV_SAME(mae); QV_SAME(obs); QV_SAME(atividade); QV_SAME(atividades); QV_SAME(conjuge.nome);
    QV_SAME(conjuge.ci); QV_SAME(conjuge.cpf); QV_SAME(conjuge.nascimento); QV_SAME(conjuge.atividade);
    QV_SAME(conjuge.dependente);
#undef QV_SAME
}

// Runs a query on the admin connection and reads the first value as an int. It is used for counts
// and single numeric columns.
int scalar(const QString& sql, const QVariantList& v = {}) { return test::adminScalar(sql, v).toInt(); }

// Everything a save may touch for one member, as text.
QString snapshot(int id)
{
    // Each row's columns are joined with '|' and each row ends with a newline, so two snapshots
    // compare as plain strings. DADOS is read for the whole union, not just the id, so an
    // unexpected new member also changes the text.
    QString out;
    auto dump = [&](const QString& sql, const QVariantList& v) {
        db::Query q = db::exec(test::adminDb(), sql, v);
        while (q.next()) {
            // Takes the column count from the record, so SELECT * dumps work without a fixed
            // column list.
            for (int i = 0; i < q.raw().record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    };
    dump(QStringLiteral("SELECT id, matricula, nome, localidade, endereco, cidade, cep, cpf, ci, sexo, nascimento, "
                        "associacao, email, apelido, fone, cei, tp, titulo, previdencia, renda, pai, mae, dtaEstCivil, "
                        "civil, atividade, perdesc, CT, status, obs, cod, tipoSocio, cadastro, modificacao, "
                        "inadimplente, pEmail FROM DADOS WHERE cod = ? ORDER BY id"),
         {kU});
    // With id 0 these child-table queries look for idSocio 0. Only the DADOS and Log parts then
    // track new-member saves.
    dump(QStringLiteral("SELECT * FROM CONJUGE WHERE idSocio = ?"), {id});
    dump(QStringLiteral("SELECT Atividade FROM Atividades WHERE id_Socio = ? ORDER BY Atividade"), {id});
    dump(QStringLiteral("SELECT * FROM DEPENDENTES WHERE idSocio = ? ORDER BY id"), {id});
    dump(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {kU});
    return out;
}

class MemberRecord : public ::testing::Test {
protected:
    // Runs once per suite. The user id is kept in the static usa_ so every test's session acts as
    // the same operator.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        usa_ = test::addUser(kU, QStringLiteral("OPERADOR"), QStringLiteral("x"));
    }

    // The fixture is constructed per test, so db, s and dialogs start fresh each time.
    void SetUp() override
    {
        db = test::appDb(QStringLiteral("members"));
        s.codStr = kU;
        s.usa = usa_;
    }

    // An id of 0 asks saveMember to create a member. The new id comes back in SaveResult::id.
    SaveResult save(const MemberData& d, int id = 0) { return saveMember(db, s, dialogs, {id, d}); }
    // Reports the refusal message on failure but still returns the result, so the caller can go on
    // checking.
    SaveResult saveOk(const MemberData& d, int id = 0)
    {
        SaveResult r = save(d, id);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r;
    }
    // Returns the member data even when the load fails, after recording the failure.
    MemberData load(int id)
    {
        LoadResult r = loadMember(db, s, id);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.member.data;
    }

    // static inline lets the value set in SetUpTestSuite reach every test instance.
    static inline int usa_ = 0;
    QSqlDatabase db;
    Session s;
    ScriptedDialogs dialogs;
};

TEST_F(MemberRecord, SaveRoundTripNewThenEdited)
{
    // Guards the fixture itself: the name must sit exactly at the column limit for the round trip
    // to mean anything.
    ASSERT_EQ(name45().size(), 45);
    const MemberData created = full(QStringLiteral("9001"));
    const SaveResult r = saveOk(created);
    ASSERT_GT(r.id, 0);
    EXPECT_EQ(r.matricula, QStringLiteral("9001"));
    EXPECT_TRUE(r.notices.isEmpty());
    expectSame(load(r.id), created);
    // One 'Cadastrou' entry under 'Sócios', written by this operator and carrying the member's
    // name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND user = ? AND acao = 'Cadastrou' "
                                    "AND modulo = 'Sócios' AND dados = ?"),
                     {kU, usa_, name45()}),
              1);
    // The ticked spouse becomes an active dependent with parentesco CONJUGE and the same birth
    // date.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES WHERE idSocio = ? AND status = 0 AND "
                                    "parentesco = 'CONJUGE' AND nome = ? AND nascimento = '1972-02-29'"),
                     {r.id, created.conjuge.nome}),
              1);

    // Every field changed; names and locality typed with blanks around.
    MemberData edited;
    edited.matricula = QStringLiteral("9001-B");
    edited.nome = QStringLiteral("  MARIA DA GLÓRIA  ");
    edited.endereco = QStringLiteral("AV. BRASIL, 5");
    edited.localidade = QStringLiteral(" CENTRO ");
    edited.cidade = QStringLiteral("PELOTAS");
    // Blank masked CEP and phone values are expected back exactly as typed, because expected only
    // trims the name, the locality and the spouse's name.
    edited.cep = QStringLiteral("     -   ");
    // The CPF stays the same. A different valid CPF typed over a stored valid one is kept as
    // stored, with a notice, and expectSame would then fail.
    edited.cpf = created.cpf;
    edited.ci = QStringLiteral("RG 1");
    edited.nascimento = QDate(1980, 12, 31);
    edited.associacao = QDate(2020, 1, 2);
    edited.tipoSocio = 1;
    edited.sexo = 0;
    edited.fone = QStringLiteral("(  )     -    ");
    edited.email = QStringLiteral("maria@exemplo.org");
    edited.renda = Money::fromCents(99);
    edited.civil = 0;
    edited.dtaEstCivil = QDate(2019, 6, 1);
    edited.perdesc = Money::fromCents(10000);
    edited.obs = QStringLiteral("\"\\");
    edited.atividade = 0;
    edited.atividades = {true, false, false, false, false, true};
    edited.conjuge.nome = QStringLiteral("  JOÃO  ");
    edited.conjuge.cpf = QStringLiteral("   .   .   -  ");
    edited.conjuge.nascimento = QDate(1979, 1, 1);
    edited.conjuge.atividade = QStringLiteral("PEDREIRO");
    const SaveResult e = saveOk(edited, r.id);
    EXPECT_EQ(e.id, r.id);
    // Type 1 always comes back in standing. NewMembersStandingByType shows the same for a new
    // member.
    EXPECT_EQ(e.inadimplente, 1);  // "Convênio"
    MemberData expected = edited;
    expected.nome = QStringLiteral("MARIA DA GLÓRIA");
    expected.localidade = QStringLiteral("CENTRO");
    expected.conjuge.nome = QStringLiteral("JOÃO");
    expectSame(load(r.id), expected);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Alterou' AND dados = ?"),
                     {kU, expected.nome}),
              1);
    // Editing updates the existing spouse row instead of adding a second one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONJUGE WHERE idSocio = ?"), {r.id}), 1);

    // Optional dates and the civil state not given leave the stored ones alone.
    MemberData blanks = expected;
    // Invalid dates and civil = -1 mean "not given". The reload must still equal expected, so the
    // stored values are kept.
    blanks.associacao = QDate();
    blanks.dtaEstCivil = QDate();
    blanks.civil = -1;
    blanks.conjuge.nascimento = QDate();
    saveOk(blanks, r.id);
    expectSame(load(r.id), expected);

    // An emptied spouse name leaves the spouse as it was.
    blanks.conjuge = Spouse();
    saveOk(blanks, r.id);
    EXPECT_EQ(load(r.id).conjuge.nome, QStringLiteral("JOÃO"));
}

// Each case breaks several fields, but only the earliest check's message may come back. That pins
// the order: CPF, then name, then birth date, then the spouse's CPF, then sex. For example, the
// first case breaks the CPF, the name and the sex, and still expects kCheckCpf.
TEST_F(MemberRecord, ValidationsStopInTheirOrderAndWriteNothing)
{
    struct Case {
        void (*spoil)(MemberData&);
        QString message;
    };
    const Case cases[] = {
        {[](MemberData& d) { d.cpf = QStringLiteral("529.982.247-26"); d.nome.clear(); d.sexo = -1; }, kCheckCpf},
        {[](MemberData& d) { d.cpf = QStringLiteral("   .   .   -  "); }, kCheckCpf},
        {[](MemberData& d) { d.nome = QStringLiteral("   "); d.nascimento = QDate(); }, kNameBlank},
        {[](MemberData& d) { d.nascimento = QDate(1899, 12, 30); d.conjuge.cpf = QStringLiteral("1"); }, kBirthDate},
        {[](MemberData& d) { d.nascimento = QDate(); }, kBirthDate},
        // What a picker stuck at its lowest date wrote as a birth date.
        {[](MemberData& d) { d.nascimento = QDate(1899, 12, 31); }, kBirthDate},
        {[](MemberData& d) { d.nascimento = QDate(1850, 3, 15); }, kBirthDate},
        {[](MemberData& d) { d.conjuge.cpf = QStringLiteral("111.444.777-36"); d.sexo = -1; }, kCheckSpouseCpf},
        {[](MemberData& d) { d.sexo = -1; }, kChooseSex},
    };
    // Every case saves a new member, so the union-wide DADOS rows and the Log count are what an
    // insert would change.
    const QString before = snapshot(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        MemberData d = full(QStringLiteral("9100"));
        c.spoil(d);
        const SaveResult r = save(d);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(snapshot(0), before);
    // Each refusal comes before the registration-number question.
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(MemberRecord, StoredValidCpfIsKeptAndSaidSo)
{
    // Each case edits a freshly added member whose stored CPF is stored and into whose form typed
    // was entered.
    struct Case {
        QString stored, typed;
        bool ok;
        QString expected;  // stored afterwards
        QStringList notices;
    };
    const QString a = QStringLiteral("529.982.247-25"), b = QStringLiteral("907.483.378-06");
    const Case cases[] = {
        {a, b, true, a, {cpfKeptNotice(a, b)}},
        {a, a, true, a, {}},
        {QStringLiteral("52998224725"), a, true, QStringLiteral("52998224725"), {}},
        {QStringLiteral("123.456.789-00"), b, true, b, {}},
        {QString(), b, true, b, {}},
        {a, QStringLiteral("907.483.378-07"), false, a, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored + " <- " + c.typed).toStdString());
        // The name carries the typed CPF so each case's member can be told apart.
        const int id = test::addMember(kU, QStringLiteral("CPF %1").arg(c.typed), c.stored);
        MemberData d = full(QStringLiteral("9200"));
        d.cpf = c.typed;
        const SaveResult r = save(d, id);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.notices, c.notices);
        EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT cpf FROM DADOS WHERE id = ?"), {id}).toString(), c.expected);
    }
}

TEST_F(MemberRecord, SpouseDependentRowFollowsTheTick)
{
    const SaveResult r = saveOk(full(QStringLiteral("9300")));
    // Reloading gives the values as stored, so later comparisons use exactly what the save wrote.
    MemberData d = load(r.id);
    // Rows that only look like the spouse's: a child of this member and the
    // same person as another member's dependent.
    test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, parentesco, cpf) VALUES (?, 'FILHO', "
                                   "'FILHO(A)', '')"),
                    {r.id});
    const int other = test::addMember(kU, QStringLiteral("OUTRO SÓCIO"));
    test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, parentesco, cpf) "
                                   "VALUES (?, ?, 'CONJUGE', ?)"),
                    {other, d.conjuge.nome, d.conjuge.cpf});
    auto spouseRows = [&](int id) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES WHERE idSocio = ? AND nome = ? AND cpf = ?"),
                      {id, d.conjuge.nome, d.conjuge.cpf});
    };

    saveOk(d, r.id);
    // A second save with the box still ticked must not add another spouse row.
    saveOk(d, r.id);
    EXPECT_EQ(spouseRows(r.id), 1);
    // The same person typed by hand on the dependents tab is no spouse row.
    test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, parentesco, cpf) VALUES (?, ?, 'ESPOSO(A)', ?)"),
                    {r.id, d.conjuge.nome, d.conjuge.cpf});
    d.conjuge.dependente = false;
    // Unticking removes only the CONJUGE row. The parentesco check below shows the manual row is
    // the one left.
    saveOk(d, r.id);
    EXPECT_EQ(spouseRows(r.id), 1);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT parentesco FROM DEPENDENTES WHERE idSocio = ? AND nome = ?"),
                                {r.id, d.conjuge.nome})
                  .toString(),
              QStringLiteral("ESPOSO(A)"));
    EXPECT_EQ(spouseRows(other), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES WHERE idSocio = ? AND nome = 'FILHO'"), {r.id}),
              1);
    // The manual row matches the spouse's name and CPF, yet the loaded tick stays off.
    EXPECT_FALSE(load(r.id).conjuge.dependente);
}

TEST_F(MemberRecord, StoredValuesSurviveALoadAndSaveAndLimitsAreTold)
{
    // A main activity without activity rows is what is stored, and a save
    // of the loaded record keeps it.
    MemberData d = full(QStringLiteral("9350"));
    d.atividades = {};
    const SaveResult r = saveOk(d);
    // Main activity 2 is set directly while no activity rows exist. The save below must not
    // recompute it from the empty flags.
    test::adminExec(QStringLiteral("UPDATE DADOS SET atividade = 2 WHERE id = ?"), {r.id});
    MemberData loaded = load(r.id);
    EXPECT_EQ(loaded.atividade, 2);
    saveOk(loaded, r.id);
    EXPECT_EQ(scalar(QStringLiteral("SELECT atividade FROM DADOS WHERE id = ?"), {r.id}), 2);

    // Texts longer than their columns are refused with the field's name,
    // counted in characters: 45 emoji make a 45-character name.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\xBE");
    struct Case {
        const char* what;
        std::function<void(MemberData&)> change;
        QString refusal;  // empty: saved
    };
    const Case cases[] = {
        {"10,000-character name", [](MemberData& m) { m.nome = QString(10000, QLatin1Char('A')); },
         text::tooLong(QStringLiteral("Nome"), 45)},
        {"45 emoji", [&](MemberData& m) { m.nome = emoji.repeated(45); }, {}},
        {"46 emoji", [&](MemberData& m) { m.nome = emoji.repeated(46); }, text::tooLong(QStringLiteral("Nome"), 45)},
        {"long remarks", [](MemberData& m) { m.obs = QString(301, QLatin1Char('x')); },
         text::tooLong(QStringLiteral("Obs."), 300)},
        {"long other document", [](MemberData& m) { m.ci = QString(31, QLatin1Char('9')); },
         text::tooLong(QStringLiteral("Outro Doc."), 30)},
        {"long spouse document", [](MemberData& m) { m.conjuge.ci = QString(12, QLatin1Char('9')); },
         text::tooLong(QStringLiteral("Identidade do Cônjuge"), 11)},
        {"income over its column", [](MemberData& m) { m.renda = Money::columnMax(8) + Money::fromCents(1); },
         amountTooLarge(Money::columnMax(8))},
        {"negative income", [](MemberData& m) { m.renda = Money::fromCents(-1); }, kInvalidAmount},
        {"discount over 100%", [](MemberData& m) { m.perdesc = Money::fromCents(10001); }, kDiscountRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the current stored record, so the 45-emoji name saved earlier is
        // the baseline for the cases after it.
        MemberData m = load(r.id);
        c.change(m);
        // Taken per case, so a refusal is shown to write nothing at all.
        const QString before = snapshot(r.id);
        const SaveResult got = save(m, r.id);
        EXPECT_EQ(got.message, c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(got.ok);
            EXPECT_EQ(load(r.id).nome, m.nome);
        } else {
            EXPECT_EQ(snapshot(r.id), before);
        }
    }
}

TEST_F(MemberRecord, SaveOfAMemberRemovedMeanwhileIsRefused)
{
    const SaveResult r = saveOk(full(QStringLiteral("9360")));
    const MemberData d = load(r.id);
    // Status 'X' marks the member as removed behind the open form's back.
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'X' WHERE id = ?"), {r.id});
    const QString before = snapshot(r.id);
    const SaveResult again = save(d, r.id);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, kMemberRemoved);
    // The refused save must not reset the status to active.
    EXPECT_EQ(snapshot(r.id), before) << "not brought back";
}

TEST_F(MemberRecord, StandingRuleAndWhatTheSaveWrites)
{
    // Joined nine months before this month: ten months due, ePraTer = 10.
    const QDate joined = QDate::currentDate().addMonths(-9);
    // Member since the first of that month. That gives ten months due, counting both that month
    // and this one.
    const QDate since(joined.year(), joined.month(), 1);
    struct Case {
        int tipo;
        int live, deleted;
        int meses;
        int standing;
    };
    // Fields are tipo, live payments, deleted payments, grace months and standing. With ten months
    // due and two grace months, eight live payments give 1 and seven give 0. A deleted payment
    // does not count. With 0 grace months, ten payments are needed. Types 1 and 2 are in standing
    // with no payments. Even 24 grace months leave a type-0 member with no payments out of
    // standing.
    const Case cases[] = {
        {0, 8, 0, 2, 1}, {0, 7, 0, 2, 0}, {0, 7, 1, 2, 0}, {0, 0, 0, 24, 0},
        {1, 0, 0, 2, 1}, {2, 0, 0, 2, 1}, {0, 10, 0, 0, 1}, {0, 9, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tipo << "/" << c.live << "/" << c.deleted << "/" << c.meses);
        const int id = test::addMember(kU, QStringLiteral("EM DIA?"));
        // 7 is a value no case expects, so reading 0 or 1 afterwards proves refreshStanding wrote
        // the column.
        test::adminExec(QStringLiteral("UPDATE DADOS SET tipoSocio = ?, associacao = ?, inadimplente = 7 WHERE id = ?"),
                        {c.tipo, since, id});
        for (int i = 0; i < c.live + c.deleted; ++i)
            test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, str, deletado) "
                                           "VALUES (?, 2000, ?, ?, ?)"),
                            {id, i + 1, kU, i >= c.live ? 1 : 0});
        EXPECT_EQ(standingOf(db, kU, id, c.meses), c.standing);
        EXPECT_EQ(refreshStanding(db, kU, id, c.meses), c.standing);
        EXPECT_EQ(scalar(QStringLiteral("SELECT inadimplente FROM DADOS WHERE id = ?"), {id}), c.standing);
    }
    // An id of 0 gives 0.
    EXPECT_EQ(standingOf(db, kU, 0, 3), 0);
    // Under another union's code the member is unknown and left alone.
    const int mine = test::addMember(kU, QStringLiteral("DE OUTRO CODIGO"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = 7 WHERE id = ?"), {mine});
    EXPECT_EQ(refreshStanding(db, QStringLiteral("0001"), mine, 3), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT inadimplente FROM DADOS WHERE id = ?"), {mine}), 7);

    // The save applies the same rule with the union's months (3 here).
    const int paying = test::addMember(kU, QStringLiteral("PAGANTE"), QStringLiteral("529.982.247-25"));
    for (int m = 1; m <= 7; ++m)
        test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, str) VALUES (?, 2001, ?, ?)"),
                        {paying, m, kU});
    MemberData d = full(QStringLiteral("9400"));
    d.associacao = since;
    // Ten months due minus the union's three grace months is seven, which matches the seven
    // payments just inserted.
    EXPECT_EQ(saveOk(d, paying).inadimplente, 1);
    EXPECT_EQ(graceMonths(db, kU), 3);
}

TEST_F(MemberRecord, NewMembersStandingByType)
{
    // Type 0 starts out of standing; types 1 and 2 start in standing.
    for (const auto& [tipo, standing] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}}) {
        SCOPED_TRACE(tipo);
        MemberData d = full(QStringLiteral("950%1").arg(tipo));
        d.tipoSocio = tipo;
        const SaveResult r = saveOk(d);
        EXPECT_EQ(r.inadimplente, standing);
        EXPECT_EQ(scalar(QStringLiteral("SELECT inadimplente FROM DADOS WHERE id = ?"), {r.id}), standing);
    }
}

TEST_F(MemberRecord, TakenRegistrationNumberIsReplacedOnlyWithConsent)
{
    // An active member owns 777. A removed member (status 'X') holds 778.
    test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '777' WHERE id = ?"),
                    {test::addMember(kU, QStringLiteral("DONO DA 777"))});
    const int removed = test::addMember(kU, QStringLiteral("SAIU"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '778', status = 'X' WHERE id = ?"), {removed});
    auto holders = [](const QString& m) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ? AND matricula = ? AND status = 'A'"),
                      {kU, m});
    };
    const int members = scalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ?"), {kU});

    // The operator declines to replace the taken number.
    dialogs.answers = {false};
    SaveResult r = save(full(QStringLiteral("777")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kNothingSaved) << "the operator is told nothing was saved";
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].startsWith(QStringLiteral("A matrícula 777 já está sendo usada")));
    // Declining leaves the union's member count as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ?"), {kU}), members);

    dialogs.answers = {true};
    // After consent the new member gets a different number, and both numbers end up with exactly
    // one active holder.
    r = saveOk(full(QStringLiteral("777")));
    EXPECT_NE(r.matricula, QStringLiteral("777"));
    EXPECT_EQ(holders(QStringLiteral("777")), 1);
    EXPECT_EQ(holders(r.matricula), 1);
    EXPECT_EQ(dialogs.questions.size(), 2);

    // A removed member's number, an existing member's own number: no question.
    r = saveOk(full(QStringLiteral("778")));
    EXPECT_EQ(r.matricula, QStringLiteral("778"));
    // The question count stays at 2, so saving an existing member under 777 asks nothing.
    saveOk(full(QStringLiteral("777")), r.id);
    EXPECT_EQ(dialogs.questions.size(), 2);

    const Proposal p = proposeMatricula(db, s);
    ASSERT_TRUE(p.ok);
    EXPECT_GT(p.matricula.toInt(), 778);
}

TEST_F(MemberRecord, DuplicateCpfLookup)
{
    const QString cpf = QStringLiteral("304.011.980-06");
    // Two active members of this union share the same CPF.
    const int mine = test::addMember(kU, QStringLiteral("EU"), cpf);
    const int twin = test::addMember(kU, QStringLiteral("GÊMEO"), cpf);
    test::addMember(kOther, QStringLiteral("DE OUTRO SINDICATO"), QStringLiteral("876.232.860-30"));
    const int gone = test::addMember(kU, QStringLiteral("REMOVIDO"), QStringLiteral("188.874.233-00"));
    // Status 'F' takes this CPF's only holder out of the lookup.
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'F' WHERE id = ?"), {gone});
    struct Case {
        QString cpf;
        int loaded;
        std::optional<bool> answer;
        // The expected action, then the expected member id and message.
        CpfLookup::Action action;
        int id;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("   .   .   -  "), 0, {}, CpfLookup::Nothing, 0, {}},
        {QStringLiteral("304.011.980-07"), 0, {}, CpfLookup::Refused, 0, kCheckCpf},
        {QStringLiteral("876.232.860-30"), 0, {}, CpfLookup::Nothing, 0, {}},
        {QStringLiteral("188.874.233-00"), 0, {}, CpfLookup::Nothing, 0, {}},
        {cpf, 0, true, CpfLookup::LoadOther, mine, {}},
        {cpf, mine, true, CpfLookup::LoadOther, twin, {}},
        {cpf, 0, false, CpfLookup::ClearCpf, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpf.toStdString());
        // Reset so questions from one case do not carry into the next.
        dialogs = ScriptedDialogs();
        if (c.answer)
            dialogs.answers = {*c.answer};
        const CpfLookup r = lookupCpf(db, s, dialogs, c.cpf, c.loaded);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.message, c.message);
        // The kCpfRegistered question is asked exactly in the cases that script an answer.
        EXPECT_EQ(dialogs.questions, c.answer ? QStringList{kCpfRegistered} : QStringList{});
    }
}

TEST_F(MemberRecord, RemoveSpouseAsksAndKeepsTheDependentRow)
{
    const SaveResult r = saveOk(full(QStringLiteral("9600")));
    dialogs.answers = {false};
    EXPECT_FALSE(removeSpouse(db, s, dialogs, r.id).removed);
    // The question names the spouse as stored by full().
    EXPECT_EQ(dialogs.questions, QStringList{removeSpouseQuestion(QStringLiteral("ANA LÚCIA D'ÁVILA"))});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONJUGE WHERE idSocio = ?"), {r.id}), 1);

    dialogs.answers = {true};
    EXPECT_TRUE(removeSpouse(db, s, dialogs, r.id).removed);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONJUGE WHERE idSocio = ?"), {r.id}), 0);
    // Removal deletes the CONJUGE row but keeps the spouse as an active dependent.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES WHERE idSocio = ? AND status = 0"), {r.id}), 1);
    const MemberData d = load(r.id);
    EXPECT_TRUE(d.conjuge.nome.isEmpty());
    EXPECT_EQ(d.conjuge.id, 0);

    // Nothing to remove: nothing asked.
    dialogs = ScriptedDialogs();
    EXPECT_FALSE(removeSpouse(db, s, dialogs, r.id).removed);
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(MemberRecord, OtherUnionsMembersAndRestrictedSessionsAreRefused)
{
    const SaveResult mine = saveOk(full(QStringLiteral("9700")));
    const int foreign = test::addMember(kOther, QStringLiteral("ALHEIO"), QStringLiteral("529.982.247-25"));
    // A member of another union reads as gone to this session, for loading and for saving.
    EXPECT_EQ(loadMember(db, s, foreign).message, kMemberGone);
    EXPECT_EQ(save(full(QStringLiteral("9701")), foreign).message, kMemberGone);
    dialogs.answers = {true};
    // Even with a scripted yes, another union's spouse is not removed.
    EXPECT_FALSE(removeSpouse(db, s, dialogs, foreign).removed);

    Session restricted = s;
    // With p1 set, every entry point below is refused with kNoTabPermission, for new and existing
    // members alike, and the snapshot shows nothing written.
    restricted.p1 = true;
    const QString before = snapshot(mine.id);
    EXPECT_EQ(loadMember(db, restricted, mine.id).message, kNoTabPermission);
    EXPECT_EQ(saveMember(db, restricted, dialogs, {mine.id, full(QStringLiteral("9700"))}).message, kNoTabPermission);
    EXPECT_EQ(saveMember(db, restricted, dialogs, {0, full(QStringLiteral("9702"))}).message, kNoTabPermission);
    EXPECT_EQ(proposeMatricula(db, restricted).message, kNoTabPermission);
    EXPECT_EQ(lookupCpf(db, restricted, dialogs, QStringLiteral("529.982.247-25"), 0).message, kNoTabPermission);
    EXPECT_EQ(removeSpouse(db, restricted, dialogs, mine.id).message, kNoTabPermission);
    EXPECT_EQ(snapshot(mine.id), before);
}

TEST_F(MemberRecord, FailureInTheMiddleLeavesNothingHalfWritten)
{
    const SaveResult r = saveOk(full(QStringLiteral("9800")));
    MemberData d = load(r.id);
    d.nome = QStringLiteral("NOME NOVO");
    // Ticking all six activities and unticking the dependent makes the save touch Atividades and
    // DEPENDENTES before it reaches CONJUGE.
    d.atividades = {true, true, true, true, true, true};
    d.conjuge.dependente = false;
    // The server refuses the spouse row after the member row, the audit
    // entry and the activities were already sent.
    struct Trigger {
        // Creates BEFORE INSERT and BEFORE UPDATE triggers on CONJUGE that raise SQLSTATE 45000
        // when the spouse's activity holds the marker text. Both paths are covered, so an edit and
        // a new member both fail.
        Trigger()
        {
            for (const char* event : {"INSERT", "UPDATE"})
                test::adminDb().exec(QStringLiteral(
                    "CREATE TRIGGER qv_falha_7801_%1 BEFORE %1 ON CONJUGE FOR EACH ROW BEGIN "
                    "IF NEW.atividade = 'FALHA 7801' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'; "
                    "END IF; END").arg(QLatin1String(event)));
        }
        // Drops the triggers when the test ends, even after a failed expectation, so later tests
        // can save spouses again.
        ~Trigger()
        {
            for (const char* event : {"INSERT", "UPDATE"})
                test::adminDb().exec(QStringLiteral("DROP TRIGGER IF EXISTS qv_falha_7801_%1").arg(QLatin1String(event)));
        }
    } trigger;
    d.conjuge.atividade = QStringLiteral("FALHA 7801");
    const QString before = snapshot(r.id);
    // The save must throw db::DbError. The unchanged snapshot shows that the member row, the audit
    // entry and the activities were all rolled back.
    EXPECT_THROW(save(d, r.id), db::DbError);
    EXPECT_EQ(snapshot(r.id), before);

    MemberData fresh = full(QStringLiteral("9801"));
    fresh.conjuge.atividade = d.conjuge.atividade;
    // The same failure on a new member's save must leave no DADOS row for its number.
    EXPECT_THROW(save(fresh), db::DbError);
    EXPECT_EQ(snapshot(r.id), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE matricula = '9801'")), 0);
}

TEST_F(MemberRecord, ListsHoldTheUnionsActiveMembersOnly)
{
    // A union of its own keeps this test's members apart from everything kU has gathered. The
    // union is dropped again at the end.
    test::makeUnion(QStringLiteral("7804"));
    const int a = test::addMember(QStringLiteral("7804"), QStringLiteral("BETO"), QStringLiteral("529.982.247-25"));
    const int b = test::addMember(QStringLiteral("7804"), QStringLiteral("ALICE"));
    const int removed = test::addMember(QStringLiteral("7804"), QStringLiteral("AARÃO"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'M' WHERE id = ?"), {removed});
    test::addMember(kOther, QStringLiteral("ABEL"));
    // All three list queries must give the same two active members of union 7804.
    for (const char* name : {"qryConsulta", "qryConsulta2", "qryConsulta3"}) {
        SCOPED_TRACE(name);
        const MemberList l = MemberList::load(db, QLatin1String(name), QStringLiteral("7804"));
        ASSERT_EQ(l.size(), 2);
        // Sorted by name, ALICE comes before BETO. The removed member AARÃO would sort first, so
        // his absence also shows in this order.
        EXPECT_EQ(l.id(l.rowAt(SearchKey::Nome, 0)), b);
        EXPECT_EQ(l.id(l.rowAt(SearchKey::Nome, 1)), a);
        EXPECT_EQ(l.rowOfId(removed), -1);
        EXPECT_EQ(l.value(l.rowOfId(a), QStringLiteral("cpf")).toString(), QStringLiteral("529.982.247-25"));
    }
    // Each query exposes the extra column that its callers look up by name.
    EXPECT_GE(MemberList::load(db, QStringLiteral("qryConsulta"), kU).column(QStringLiteral("inadimplente")), 0);
    EXPECT_GE(MemberList::load(db, QStringLiteral("qryConsulta3"), kU).column(QStringLiteral("civil")), 0);
    test::dropUnion(QStringLiteral("7804"));
}

}  // namespace
