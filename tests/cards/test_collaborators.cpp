// Collaborators against the real server: the save with its checks in
// order and the federation-wide CPF refusal, the portal's password never
// read, the deletion with what it cancels, and the union's walls.

#include <QDate>
#include <gtest/gtest.h>
#include <ostream>

#include "app/dialogs.h"
#include "app/session.h"
#include "cards/collaborators.h"
#include "db/database.h"
#include "support/testdb.h"

// Gtest looks up this overload to print QString values in failure messages as quoted text rather
// than as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::cards;

namespace {

// Every test acts as this union; kOther is a second union whose rows must stay out of this one's
// reach.
const QString kU = QStringLiteral("7271");
const QString kOther = QStringLiteral("7272");
// Three distinct CPFs that the save accepts; the first test shows that changing the last digit of
// kCpfA makes the save refuse it.
const QString kCpfA = QStringLiteral("529.982.247-25");
const QString kCpfB = QStringLiteral("111.444.777-35");
const QString kCpfC = QStringLiteral("390.533.447-05");
// Photo bytes handed to each save unless a test passes others; the explicit length keeps the
// constructor from stopping at any byte.
const QByteArray kJpeg("\xff\xd8" "foto", 6);
// Written into the password column with the admin helper, so the tests can look for this exact
// text wherever the program reads or writes.
const QString kSentinel = QStringLiteral("SENHA-DO-PORTAL-7271");

// Both helpers query through test::adminScalar rather than the session's db; count takes the first
// value as an int, so a null result reads as 0.
QVariant scalar(const QString& sql, const QVariantList& v = {}) { return test::adminScalar(sql, v); }
int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }

// A collaborator that passes every check of the save, so each test changes only the fields it is
// about.
Collaborator someone(const QString& nome, const QString& cpf)
{
    Collaborator c;
    c.nome = nome;
    c.cpf = cpf;
    c.rg = QStringLiteral("12345678901");
    c.sexo = 1;
    c.endereco = QStringLiteral("RUA DAS FLORES, 10");
    c.municipio = QStringLiteral("SANTA CLARA");
    c.escolaridade = QStringLiteral("Médio");
    c.nascimento = QDate(1985, 7, 9);
    c.admissao = QDate(2019, 2, 1);
    c.civil = QStringLiteral("União Estável");
    c.profissional = QStringLiteral("TÉCNICA AGRÍCOLA");
    c.telefone = QStringLiteral("(55)99876-5432");
    c.funcao = QStringLiteral("SECRETÁRIA");
    c.email = QStringLiteral("ana@sindicato.org");
    c.assessor = true;
    return c;
}

// The unions and the user are created once per suite; usa_ is the user id the sessions carry and
// the one the Log rows are matched against.
class Collaborators : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        usa_ = test::addUser(kU, QStringLiteral("OPERADOR"), QStringLiteral("x"));
    }

    // Each test gets its own connection and two sessions that differ only in union code, so other
    // acts for the second union with the same user.
    void SetUp() override
    {
        db = test::appDb(QStringLiteral("collaborators"));
        s.codStr = kU;
        s.usa = usa_;
        other = s;
        other.codStr = kOther;
        // Clearing before each test, and not only after, keeps rows left by an interrupted run
        // from skewing the counts.
        clear();
    }
    // Collaborators' CPFs are checked across unions: the screen suites
    // must not find these ones left behind.
    void TearDown() override { clear(); }
    static void clear()
    {
        // Raffle rows go first because they are found only through the join on
        // Portal.Funcionarios; deleting the collaborators first would leave them unreachable.
        test::adminExec(QStringLiteral("DELETE I FROM INCSORTEIO I JOIN Portal.Funcionarios F ON F.id = I.idSocio "
                                       "WHERE I.tipo = 3 AND F.CodStr IN (?, ?)"),
                        {kU, kOther});
        for (const QString& u : {kU, kOther}) {
            // Cards are also reached through the collaborator, so they too must go before the
            // collaborators' rows.
            test::adminExec(QStringLiteral("DELETE C FROM Portal.Cartoes C JOIN Portal.Funcionarios F "
                                           "ON F.id = C.idFunc WHERE F.CodStr = ?"),
                            {u});
            test::adminExec(QStringLiteral("DELETE FROM Portal.Funcionarios WHERE CodStr = ?"), {u});
            // Log rows are cleared so that logs() counts only this test's saves.
            test::adminExec(QStringLiteral("DELETE FROM Log WHERE codstr = ?"), {u});
        }
    }

    // save returns the outcome for tests that expect a refusal; saved expects success and returns
    // the id that was written or kept.
    CollaboratorOutcome save(const Collaborator& c, const QByteArray& foto = kJpeg) { return saveCollaborator(db, s, {c, foto}); }
    int saved(const Collaborator& c, const Session& who)
    {
        const CollaboratorOutcome r = saveCollaborator(db, who, {c, kJpeg});
        // EXPECT rather than ASSERT: a failure is reported with the server's message, and the
        // caller still receives r.id to check.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    int saved(const Collaborator& c) { return saved(c, s); }
    // Only the "Cadastrou" entries of the Colaborador module for kU are counted, so saves made
    // through other are left out.
    int logs() { return count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Cadastrou' AND modulo = 'Colaborador'"), {kU}); }

    static inline int usa_ = 0;
    QSqlDatabase db;
    Session s;
    Session other;
    // answers script the confirmations that removeCollaborator asks for; destructive records the
    // questions it shows.
    ScriptedDialogs dialogs;
};

TEST_F(Collaborators, SaveStopsAtItsChecksInOrderThenIncludesAndUpdates)
{
    // One refusal case: a spoiler applied to a valid collaborator and its photo, and the message
    // the save must return.
    struct Stop {
        const char* what;
        void (*spoil)(Collaborator&, QByteArray&);
        QString message;
    };
    // Each row also spoils every field checked after its own, so getting its message proves its
    // check runs earlier; the "name" row blanks name, CPF, RG, admission and photo, yet must
    // report kCollaboratorName.
    const Stop stops[] = {
        {"name", [](Collaborator& c, QByteArray& f) { c.nome = QStringLiteral("  "); c.cpf = QStringLiteral("   .   .   -  "); c.rg.clear(); c.admissao = QDate(); f.clear(); }, kCollaboratorName},
        {"cpf blank", [](Collaborator& c, QByteArray& f) { c.cpf = QStringLiteral("   .   .   -  "); c.rg.clear(); c.admissao = QDate(); f.clear(); }, kCollaboratorCpf},
        {"cpf wrong digit", [](Collaborator& c, QByteArray&) { c.cpf = QStringLiteral("529.982.247-26"); }, kCollaboratorCpf},
        {"rg", [](Collaborator& c, QByteArray& f) { c.rg = QStringLiteral(" "); c.admissao = QDate(); f.clear(); }, kCollaboratorRg},
        {"admission empty", [](Collaborator& c, QByteArray& f) { c.admissao = QDate(); f.clear(); }, kCollaboratorAdmission},
        {"admission 30/12/1899", [](Collaborator& c, QByteArray&) { c.admissao = QDate(1899, 12, 30); }, kCollaboratorAdmission},
        {"photo", [](Collaborator&, QByteArray& f) { f.clear(); }, kCollaboratorPhotoRequired},
    };
    for (const Stop& c : stops) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh valid collaborator and photo, so one spoiler does not
        // carry over to the next.
        Collaborator d = someone(QStringLiteral("RECUSADA"), kCpfA);
        QByteArray foto = kJpeg;
        c.spoil(d, foto);
        const CollaboratorOutcome r = save(d, foto);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    // None of the refusals wrote a collaborator or a log entry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Portal.Funcionarios WHERE CodStr = ?"), {kU}), 0);
    EXPECT_EQ(logs(), 0);

    // Accents, quotes and a backslash read back as typed; blanks around the
    // name go; a blank birth date stays empty.
    Collaborator c = someone(QStringLiteral("  JOÃO \"ZÉ\" D'ÁVILA \\ MÜLLER  "), kCpfA);
    // A null QDate is what the save stores as a NULL birth date, which the next check confirms.
    c.nascimento = QDate();
    const int id = saved(c);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Nascimento FROM Portal.Funcionarios WHERE id = ?"), {id}).isNull());
    // CONCAT_WS joins with '|'. Expected: union code, Status 0 for a live collaborator, Sexo 1,
    // assessor 1, admission in ISO form, and the photo as upper-case hex to match HEX().
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT_WS('|', CodStr, Status, Sexo, assessor, Admissao, HEX(Foto)) "
                                    "FROM Portal.Funcionarios WHERE id = ?"),
                     {id})
                  .toString(),
              kU + QStringLiteral("|0|1|1|2019-02-01|") + QString::fromLatin1(kJpeg.toHex().toUpper()));
    QList<Collaborator> l = listCollaborators(db, s);
    ASSERT_EQ(l.size(), 1);
    // What the listing must return: the written id, the trimmed name, and temFoto true, although
    // the value passed to the save never set it.
    Collaborator expected = c;
    expected.id = id;
    expected.nome = QStringLiteral("JOÃO \"ZÉ\" D'ÁVILA \\ MÜLLER");
    expected.temFoto = true;
    // Flattening to strings makes a mismatch show which field differs; a null date converts to an
    // empty string.
    const auto fields = [](const Collaborator& x) {
        return QStringList{QString::number(x.id), x.nome, x.cpf, x.rg, QString::number(x.sexo), x.endereco,
                           x.municipio, x.escolaridade, x.nascimento.toString(Qt::ISODate),
                           x.admissao.toString(Qt::ISODate), x.civil, x.profissional, x.telefone, x.funcao, x.email,
                           QString::number(x.assessor), QString::number(x.temFoto)};
    };
    EXPECT_EQ(fields(l[0]), fields(expected));
    EXPECT_EQ(collaboratorPhoto(db, s, id), kJpeg);
    // The log entry's dados holds the trimmed name, and user holds the session's user id.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND user = ? AND acao = 'Cadastrou' "
                                   "AND modulo = 'Colaborador' AND dados = ?"),
                    {kU, usa_, expected.nome}),
              1);

    // An update keeps the id, may blank the birth date, and logs "Cadastrou" too.
    Collaborator changed = someone(QStringLiteral("JOANA"), kCpfB);
    changed.id = id;
    changed.sexo = 0;
    changed.assessor = false;
    changed.nascimento = QDate(1990, 1, 2);
    // A different photo with an explicit length, so the read-back shows the update replaced the
    // stored bytes.
    const CollaboratorOutcome u = saveCollaborator(db, s, {changed, QByteArray("\xff\xd8outra", 7)});
    ASSERT_TRUE(u.ok) << u.message.toStdString();
    EXPECT_EQ(u.id, id);
    l = listCollaborators(db, s);
    ASSERT_EQ(l.size(), 1);
    // The listing sets temFoto, so the expected value must set it too before the comparison.
    changed.temFoto = true;
    EXPECT_EQ(fields(l[0]), fields(changed));
    EXPECT_EQ(collaboratorPhoto(db, s, id), QByteArray("\xff\xd8outra", 7));
    // Two entries: one for the insert and one for the update.
    EXPECT_EQ(logs(), 2);
}

TEST_F(Collaborators, ACpfOfAnyUnionsLiveCollaboratorRefusesANewOneButNotAnUpdate)
{
    // theirs keeps kCpfA live in the other union; gone takes kCpfB and is deleted at once.
    const int theirs = saved(someone(QStringLiteral("DE OUTRO SINDICATO"), kCpfA), other);
    const int gone = saved(someone(QStringLiteral("JÁ EXCLUÍDO"), kCpfB), other);
    // The single true answer confirms the deletion of gone.
    dialogs.answers = {true};
    ASSERT_TRUE(removeCollaborator(db, other, dialogs, gone).ok);

    // kCpfA is held by a live collaborator of another union, and that is enough to refuse a new
    // one here.
    EXPECT_EQ(save(someone(QStringLiteral("REPETIDO"), kCpfA)).message, kCollaboratorCpfTaken);
    // A deleted collaborator's CPF is free again.
    const int mine = saved(someone(QStringLiteral("NOVO"), kCpfB));
    // An update is not looked at: it may take a CPF another union holds.
    Collaborator update = someone(QStringLiteral("NOVO"), kCpfA);
    update.id = mine;
    EXPECT_TRUE(save(update).ok);
    // Two live rows now share kCpfA, one in each union.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Portal.Funcionarios WHERE CPF = ? AND Status = 0"), {kCpfA}), 2);
    // The other union's collaborator is still its listed one, untouched by the update.
    EXPECT_EQ(listCollaborators(db, other).value(0).id, theirs);
    // kU logged only NOVO's insert and its update; other's saves are counted under its own code.
    EXPECT_EQ(logs(), 2);
}

TEST_F(Collaborators, ThePortalPasswordIsNeverRead)
{
    const int id = saved(someone(QStringLiteral("COM SENHA"), kCpfA));
    test::adminExec(QStringLiteral("UPDATE Portal.Funcionarios SET senha = ? WHERE id = ?"), {kSentinel, id});
    // Whatever the program reads of the collaborators' table.
    const QList<Collaborator> l = listCollaborators(db, s);
    ASSERT_EQ(l.size(), 1);
    const Collaborator& c = l[0];
    for (const QString& v : {c.nome, c.cpf, c.rg, c.endereco, c.municipio, c.escolaridade, c.civil, c.profissional,
                             c.telefone, c.funcao, c.email})
        EXPECT_FALSE(v.contains(kSentinel));
    // value_or turns a missing photo into empty bytes, so the check still runs.
    EXPECT_FALSE(collaboratorPhoto(db, s, id).value_or(QByteArray()).contains(kSentinel.toUtf8()));
    // A save leaves the portal's password as it was.
    Collaborator u = c;
    ASSERT_TRUE(saveCollaborator(db, s, {u, kJpeg}).ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT senha FROM Portal.Funcionarios WHERE id = ?"), {id}).toString(), kSentinel);
}

TEST_F(Collaborators, DeletionCancelsTheCardAndRaffleCardWithinTheUnionOnly)
{
    const int ana = saved(someone(QStringLiteral("ANA"), kCpfA));
    const int bia = saved(someone(QStringLiteral("BIA"), kCpfB));
    const int theirs = saved(someone(QStringLiteral("ALHEIA"), kCpfC), other);
    // Each collaborator gets a card with status 2 and a raffle row of tipo 3 and status 0.
    for (int f : {ana, bia, theirs}) {
        test::adminExec(QStringLiteral("INSERT INTO Portal.Cartoes (codStr, idFunc, data, status, tipo) "
                                       "SELECT CodStr, id, NOW(), 2, 1 FROM Portal.Funcionarios WHERE id = ?"),
                        {f});
        test::adminExec(QStringLiteral("INSERT INTO INCSORTEIO (idSocio, tipo, status) VALUES (?, 3, 0)"), {f});
    }
    // The collaborator card counts of the "Informações" tab.
    const auto counts = [&](const QString& u) {
        // Live cards (status above 0) of live collaborators (Status 0) in one union.
        return count(QStringLiteral("SELECT COUNT(C.id) FROM Portal.Cartoes C LEFT JOIN Portal.Funcionarios F "
                                    "ON F.id = C.idFunc WHERE C.status > 0 AND F.Status = 0 AND C.codStr = ?"),
                     {u});
    };
    // Collaborator Status | card status | raffle tipo:status; before any deletion this reads
    // "0|2|3:0".
    const auto snapshot = [&](int f) {
        return scalar(QStringLiteral("SELECT CONCAT_WS('|', F.Status, C.status, "
                                     "(SELECT CONCAT(I.tipo, ':', I.status) FROM INCSORTEIO I "
                                     "WHERE I.idSocio = F.id AND I.tipo = 3)) "
                                     "FROM Portal.Funcionarios F JOIN Portal.Cartoes C ON C.idFunc = F.id "
                                     "WHERE F.id = ?"),
                      {f})
            .toString();
    };
    EXPECT_EQ(counts(kU), 2);
    const QString theirsBefore = snapshot(theirs);

    // A declined confirmation fails the removal and leaves every row as it was.
    dialogs.answers = {false};
    EXPECT_FALSE(removeCollaborator(db, s, dialogs, ana).ok);
    EXPECT_EQ(dialogs.destructive, QStringList{removeCollaboratorQuestion(QStringLiteral("ANA"))});
    EXPECT_EQ(snapshot(ana), QStringLiteral("0|2|3:0"));

    dialogs.answers = {true};
    const CollaboratorOutcome r = removeCollaborator(db, s, dialogs, ana);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    // After deletion: collaborator Status 1, card status 0, raffle status 1.
    EXPECT_EQ(snapshot(ana), QStringLiteral("1|0|3:1"));
    EXPECT_EQ(counts(kU), 1);
    ASSERT_EQ(listCollaborators(db, s).size(), 1);
    EXPECT_EQ(listCollaborators(db, s)[0].id, bia);
    // A deleted collaborator's photo reads as absent.
    EXPECT_EQ(collaboratorPhoto(db, s, ana), std::nullopt);
    EXPECT_EQ(logs(), 2);  // the two saves; a deletion writes no entry

    // Another union's collaborator can be neither deleted nor updated nor read.
    dialogs.answers = {true, true};
    EXPECT_EQ(removeCollaborator(db, s, dialogs, theirs).message, kCollaboratorGone);
    Collaborator invade = someone(QStringLiteral("INVADIDA"), kCpfC);
    invade.id = theirs;
    EXPECT_EQ(save(invade).message, kCollaboratorGone);
    EXPECT_EQ(collaboratorPhoto(db, s, theirs), std::nullopt);
    // Neither call touched the other union's collaborator, card or raffle row.
    EXPECT_EQ(snapshot(theirs), theirsBefore);
    EXPECT_EQ(counts(kOther), 1);
    // Gone, ANA is no one to update either.
    Collaborator again = someone(QStringLiteral("ANA"), kCpfA);
    again.id = ana;
    // Updating a deleted collaborator gets the same message as updating another union's.
    EXPECT_EQ(save(again).message, kCollaboratorGone);
}

}  // namespace
