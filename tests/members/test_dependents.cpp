// Dependents against the real server: the write with its checks in order,
// the one photo row per dependent, the removal and its audit entry, the
// spouse's dependent row, and the union's walls.

#include <QDate>
#include <gtest/gtest.h>
#include <ostream>

#include "app/dialogs.h"
#include "app/session.h"
#include "db/database.h"
#include "members/dependents.h"
#include "members/member.h"
#include "support/testdb.h"

// Runs the dependents code of the members module against a live database and checks what it
// actually stores. The suite creates two unions and one operator user once, and each test then
// opens its own application connection and adds a fresh member to own the dependents. Helpers wrap
// saveDependent and count rows or log entries through the support code's admin connection, so the
// checks read the tables directly rather than through the code under test. PrintTo lets gtest show
// QString values as quoted text when an expectation fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::members;

namespace {

// The union the fixture's session works in; kOther is a second union whose rows the session must
// neither see nor change.
const QString kU = QStringLiteral("7821");
const QString kOther = QStringLiteral("7822");

// Reads one value through test::adminScalar rather than the application connection, so the checks
// do not depend on the code under test.
QVariant scalar(const QString& sql, const QVariantList& v = {}) { return test::adminScalar(sql, v); }
// A NULL or non-numeric result converts to 0.
int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }

// Builds a dependent that passes every check, so a test can spoil one field and see which refusal
// comes first. The CPF is only the mask's punctuation with no digits, and the first test expects
// it to read back unchanged.
Dependent someone(const QString& nome)
{
    Dependent d;
    d.nome = nome;
    d.parentesco = QStringLiteral("FILHO(A)");
    d.ci = QStringLiteral("1234567890");
    d.cpf = QStringLiteral("   .   .   -  ");
    // The stop cases set -1 here for "no sex chosen", which must give kDependentSex.
    d.sexo = 1;
    d.nascimento = QDate(2010, 4, 30);
    return d;
}

class Dependents : public ::testing::Test {
protected:
    // Runs once for the whole suite, so both unions and the operator are shared by every test;
    // usa_ keeps the operator's id for SetUp.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        usa_ = test::addUser(kU, QStringLiteral("OPERADOR"), QStringLiteral("x"));
    }

    // Each test gets a new member, so counts by idSocio start from zero even though the unions and
    // their logs are shared.
    void SetUp() override
    {
        db = test::appDb(QStringLiteral("dependents"));
        s.codStr = kU;
        s.usa = usa_;
        member = test::addMember(kU, QStringLiteral("TITULAR"));
    }

    // A negative idSocio means the fixture's member, while 0 is passed through unchanged; the "no
    // member" stop uses save(d, photo, 0) to reach kSaveMemberFirst.
    DependentOutcome save(const Dependent& d, const QByteArray& foto = {}, int idSocio = -1)
    {
        return saveDependent(db, s, {idSocio < 0 ? member : idSocio, d, foto});
    }
    // A failed save records a test failure but still returns r.id, so the caller goes on with
    // whatever id the outcome holds.
    int saved(const Dependent& d, const QByteArray& foto = {})
    {
        const DependentOutcome r = save(d, foto);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    // Counts over the whole union, so entries written by other tests on kU also count; the photo
    // test therefore compares with a count taken beforehand.
    int logs(const QString& acao) { return count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = ? AND modulo = 'Dependentes'"), {kU, acao}); }
    // Keeps only the rows and ignores the outcome's message.
    QList<Dependent> listed() { return listDependents(db, s, member).rows; }

    // Static so that SetUpTestSuite can set it once and each SetUp can copy it into the session.
    static inline int usa_ = 0;
    QSqlDatabase db;
    Session s;
    ScriptedDialogs dialogs;
    int member = 0;
};

// Compares every stored field except id, which the callers check on their own where it matters.
void expectSame(const Dependent& a, const Dependent& b)
{
    EXPECT_EQ(a.nome, b.nome);
    EXPECT_EQ(a.parentesco, b.parentesco);
    EXPECT_EQ(a.ci, b.ci);
    EXPECT_EQ(a.cpf, b.cpf);
    EXPECT_EQ(a.sexo, b.sexo);
    EXPECT_EQ(a.nascimento, b.nascimento);
}

TEST_F(Dependents, WriteStopsAtItsChecksInOrderThenIncludesAndUpdates)
{
    // Each stop spoils the field under test and also every field checked after it, so the expected
    // message proves the order of the checks. The "sex" case clears the name and the birth date as
    // well, yet it must still report kDependentSex.
    struct Stop {
        const char* what;
        bool noMember;
        void (*spoil)(Dependent&);
        QString message;
    };
    const Stop stops[] = {
        {"no member", true, [](Dependent& d) { d.sexo = -1; d.nome.clear(); }, kSaveMemberFirst},
        {"sex", false, [](Dependent& d) { d.sexo = -1; d.nome.clear(); d.nascimento = QDate(); }, kDependentSex},
        {"name", false, [](Dependent& d) { d.nome = QStringLiteral("   "); d.nascimento = QDate(); }, kDependentName},
        {"birth empty", false, [](Dependent& d) { d.nascimento = QDate(); }, kDependentBirth},
        {"birth 30/12/1899", false, [](Dependent& d) { d.nascimento = QDate(1899, 12, 30); }, kDependentBirth},
    };
    // Every case sends a photo too, so the photo cannot get a refused dependent written.
    for (const Stop& c : stops) {
        SCOPED_TRACE(c.what);
        Dependent d = someone(QStringLiteral("RECUSADO"));
        c.spoil(d);
        const DependentOutcome r = save(d, QByteArray("jpeg"), c.noMember ? 0 : member);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    // None of the refused saves may leave a row for the member or a "Cadastrou" entry in the log.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES WHERE idSocio = ?"), {member}), 0);
    EXPECT_EQ(logs(QStringLiteral("Cadastrou")), 0);

    // Accents, a double quote and a backslash read back as typed; blanks
    // around the name go; a relationship typed freely keeps 11 characters.
    Dependent d = someone(QStringLiteral("  JOÃO \"ZÉ\" D'ÁVILA \\ MÜLLER  "));
    // This is 22 characters; only the first 11, "AFILHADO(A)", are expected back.
    d.parentesco = QStringLiteral("AFILHADO(A) DE CRIAÇÃO");
    const int id = saved(d);
    ASSERT_GT(id, 0);
    ASSERT_EQ(listed().size(), 1);
    Dependent expected = d;
    expected.nome = QStringLiteral("JOÃO \"ZÉ\" D'ÁVILA \\ MÜLLER");
    expected.parentesco = QStringLiteral("AFILHADO(A)");
    expectSame(listed()[0], expected);
    EXPECT_EQ(listed()[0].id, id);
    // The log entry carries the operator's id and the trimmed name, not the name as typed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND user = ? AND acao = 'Cadastrou' "
                                   "AND modulo = 'Dependentes' AND dados = ?"),
                    {kU, usa_, expected.nome}),
              1);
    // A save without a photo writes no AnexosG row at all.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AnexosG WHERE idG = ?"), {id}), 0);

    // An update keeps the id and is logged as "Cadastrou" too.
    Dependent changed = someone(QStringLiteral("JOÃO DA SILVA"));
    // Giving the dependent its id turns the save into an update of the same row.
    changed.id = id;
    changed.sexo = 0;
    changed.cpf = QStringLiteral("111.444.777-35");
    changed.nascimento = QDate(2011, 1, 1);
    EXPECT_EQ(saved(changed), id);
    ASSERT_EQ(listed().size(), 1);
    expectSame(listed()[0], changed);
    EXPECT_EQ(listed()[0].id, id);
    // The include and the update each add one entry.
    EXPECT_EQ(logs(QStringLiteral("Cadastrou")), 2);
}

TEST_F(Dependents, OnePhotoRowPerDependentAndAFailedPhotoWriteLeavesNothing)
{
    // The lengths are given explicitly: two leading bytes plus "primeira" make 10, "segunda" 9 and
    // "terceira" 10.
    const int id = saved(someone(QStringLiteral("COM FOTO")), QByteArray("\xff\xd8primeira", 10));
    Dependent d = someone(QStringLiteral("COM FOTO"));
    d.id = id;
    saved(d, QByteArray("\xff\xd8segunda", 9));
    saved(d, QByteArray("\xff\xd8terceira", 10));
    // Three saves with a photo still leave a single tipo 0 row, and the last photo wins.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AnexosG WHERE tipo = 0 AND idG = ?"), {id}), 1);
    EXPECT_EQ(dependentPhoto(db, s, id), QByteArray("\xff\xd8terceira", 10));

    // Cleared in update mode: the row stays, its photo goes.
    saved(d);
    // An update without a photo sets anexo to NULL on the existing row instead of deleting it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AnexosG WHERE tipo = 0 AND idG = ? AND anexo IS NULL"), {id}),
              1);
    // An own dependent without a photo gives an empty array, not std::nullopt, which the
    // cross-union test expects for a foreign dependent.
    EXPECT_EQ(dependentPhoto(db, s, id), QByteArray());
    // The photo dialog's store goes through the same single row.
    EXPECT_TRUE(saveDependentPhoto(db, s, id, QByteArray("\xff\xd8" "dialogo", 9)).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AnexosG WHERE tipo = 0 AND idG = ?"), {id}), 1);
    EXPECT_EQ(dependentPhoto(db, s, id), QByteArray("\xff\xd8" "dialogo", 9));

    // The server refuses the photo row after the dependent row was sent.
    struct Trigger {
        // The trigger lives only as long as this object, and the destructor drops it on any exit
        // from the test, including a failed ASSERT.
        Trigger()
        {
            test::adminDb().exec(QStringLiteral(
                "CREATE TRIGGER qv_falha_7821 BEFORE INSERT ON AnexosG FOR EACH ROW BEGIN "
                "IF NEW.anexo = 'FALHA' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'; END IF; END"));
        }
        ~Trigger() { test::adminDb().exec(QStringLiteral("DROP TRIGGER IF EXISTS qv_falha_7821")); }
    } trigger;
    // Taken here because the log count covers the whole union.
    const int before = logs(QStringLiteral("Cadastrou"));
    // The save must throw rather than return a refusal. With no dependent row and no new log entry
    // left behind, the dependent insert and the log are undone together with the failed photo
    // insert.
    EXPECT_THROW(save(someone(QStringLiteral("NUNCA GRAVADO")), QByteArray("FALHA")), db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES WHERE nome = 'NUNCA GRAVADO'")), 0);
    EXPECT_EQ(logs(QStringLiteral("Cadastrou")), before);
}

TEST_F(Dependents, RemovalKeepsTheRowLogsTheRemovedOneAndCoversTheSpouse)
{
    const int ana = saved(someone(QStringLiteral("ANA")));
    const int bia = saved(someone(QStringLiteral("BIA")));

    // A "no" to the question must leave both dependents listed, and the question must name the
    // dependent.
    dialogs.answers = {false};
    EXPECT_FALSE(removeDependent(db, s, dialogs, ana).ok);
    EXPECT_EQ(dialogs.destructive, QStringList{removeDependentQuestion(QStringLiteral("ANA"))});
    EXPECT_EQ(listed().size(), 2);

    dialogs.answers = {true};
    const DependentOutcome r = removeDependent(db, s, dialogs, ana);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(listed().size(), 1);
    EXPECT_EQ(listed()[0].id, bia);
    // Removal keeps the row and sets its status to 1; listDependents no longer returns it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DEPENDENTES WHERE id = ?"), {ana}).toInt(), 1);
    // The newest "Excluiu" entry for the union carries the removed dependent's name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dados FROM Log WHERE codstr = ? AND acao = 'Excluiu' "
                                    "AND modulo = 'Dependentes' ORDER BY id DESC LIMIT 1"),
                     {kU})
                  .toString(),
              QStringLiteral("ANA"));
    // Gone from the list, it can be neither removed nor updated again.
    EXPECT_EQ(removeDependent(db, s, dialogs, ana).message, kDependentGone);
    Dependent again = someone(QStringLiteral("ANA"));
    again.id = ana;
    EXPECT_EQ(save(again).message, kDependentGone);

    // The spouse's row made by the member save behaves like any other.
    MemberData m;
    m.nome = QStringLiteral("TITULAR COM CONJUGE");
    m.cpf = QStringLiteral("529.982.247-25");
    m.nascimento = QDate(1970, 1, 1);
    m.sexo = 0;
    m.conjuge.nome = QStringLiteral("MARIA");
    m.conjuge.cpf = QStringLiteral("111.444.777-35");
    m.conjuge.nascimento = QDate(1972, 3, 4);
    m.conjuge.dependente = true;
    const SaveResult withSpouse = saveMember(db, s, dialogs, {0, m});
    ASSERT_TRUE(withSpouse.ok) << withSpouse.message.toStdString();
    const QList<Dependent> spouse = listDependents(db, s, withSpouse.id).rows;
    ASSERT_EQ(spouse.size(), 1);
    EXPECT_EQ(spouse[0].parentesco, QStringLiteral("CONJUGE"));
    Dependent edited = spouse[0];
    edited.sexo = 1;
    edited.ci = QStringLiteral("RG 9");
    // The edit goes through the ordinary saveDependent path with no photo, and the id must stay
    // the same.
    EXPECT_EQ(saveDependent(db, s, {withSpouse.id, edited, {}}).id, spouse[0].id);
    expectSame(listDependents(db, s, withSpouse.id).rows.value(0), edited);
    dialogs.answers = {true};
    EXPECT_TRUE(removeDependent(db, s, dialogs, spouse[0].id).ok);
    EXPECT_TRUE(listDependents(db, s, withSpouse.id).rows.isEmpty());
}

TEST_F(Dependents, OtherUnionsAndRestrictedSessionsAreRefusedAndUntouched)
{
    const int mine = saved(someone(QStringLiteral("MEU")), QByteArray("\xff\xd8meu", 5));
    const int theirMember = test::addMember(kOther, QStringLiteral("DE OUTRO SINDICATO"));
    Session other = s;
    other.codStr = kOther;
    // The foreign dependent is created through a session on kOther, with a photo, so there is a
    // photo row to protect.
    const int theirs = saveDependent(db, other, {theirMember, someone(QStringLiteral("ALHEIO")), QByteArray("\xff\xd8x", 3)}).id;
    ASSERT_GT(theirs, 0);
    // Joins each dependent to its photo and packs id, name, status and photo hex into one string,
    // so any change to either row changes it.
    auto snapshot = [&] {
        return scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', X.id, X.nome, X.status, HEX(G.anexo)) "
                                     "ORDER BY X.id) FROM DEPENDENTES X LEFT JOIN AnexosG G ON G.idG = X.id "
                                     "WHERE X.id IN (?, ?)"),
                      {mine, theirs})
            .toString();
    };
    const QString before = snapshot();

    Dependent update = someone(QStringLiteral("INVADIDO"));
    update.id = theirs;
    // An update by id on another union's dependent reports it as gone, as it does for a removed
    // one.
    EXPECT_EQ(save(update).message, kDependentGone);
    // Including a dependent under another union's member is refused as if the member did not
    // exist.
    EXPECT_EQ(save(someone(QStringLiteral("INTRUSO")), {}, theirMember).message, kMemberGone);
    // Both answers are "yes", so a refusal cannot come from a declined question.
    dialogs.answers = {true, true};
    EXPECT_EQ(removeDependent(db, s, dialogs, theirs).message, kDependentGone);
    EXPECT_EQ(saveDependentPhoto(db, s, theirs, QByteArray("x")).message, kDependentGone);
    // The foreign photo is std::nullopt, unlike the empty array of an own dependent without a
    // photo.
    EXPECT_EQ(dependentPhoto(db, s, theirs), std::nullopt);
    EXPECT_TRUE(listDependents(db, s, theirMember).rows.isEmpty());

    Session restricted = s;
    restricted.p1 = true;
    Dependent own = someone(QStringLiteral("MEU ALTERADO"));
    own.id = mine;
    // Each entry point gives kNoTabPermission for this session, even on the fixture's own
    // dependent.
    EXPECT_EQ(saveDependent(db, restricted, {member, own, {}}).message, kNoTabPermission);
    EXPECT_EQ(removeDependent(db, restricted, dialogs, mine).message, kNoTabPermission);
    EXPECT_EQ(saveDependentPhoto(db, restricted, mine, {}).message, kNoTabPermission);
    EXPECT_EQ(listDependents(db, restricted, member).message, kNoTabPermission);
    EXPECT_EQ(dependentPhoto(db, restricted, mine), std::nullopt);
    // No question was shown, so every refusal above came before any dialog.
    EXPECT_TRUE(dialogs.questions.isEmpty());
    // Neither the own row nor the foreign one, nor either photo, changed.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
