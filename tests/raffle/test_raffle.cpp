// Raffle cards against the real server: the issuing rules as one table of
// cases over a fresh member each, two workstations issuing one card at
// once, the staff window's gate and the lists of valid cards.

#include <QMap>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "app/session.h"
#include "raffle/raffle.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::raffle;

namespace {

// Two union codes: tests work under kUnion, and kOther supplies holders of another union for the
// refusal and list cases.
const QString kUnion = QStringLiteral("7281");
const QString kOther = QStringLiteral("7282");

class Raffle : public ::testing::Test {
protected:
    // makeUnion drops every row of the union before creating it, so a run never sees cards left
    // over from an earlier run.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::makeUnion(kOther);
    }
    void SetUp() override
    {
        // Each test gets an application connection named "raffle", built from the installation's
        // parameters as the program would build it.
        db = test::appDb(QStringLiteral("raffle"));
        s.codStr = kUnion;
        s.usa = 1;
    }

    // kind -> status of the holder's rows (member and collaborator ids
    // come from different tables, so the kinds tell them apart).
    static QMap<int, int> rows(int holder, bool staff = false)
    {
        QMap<int, int> m;
        // Reads through the admin connection, apart from the one under test. The bound bool is
        // compared with the result of tipo = 3, so false keeps the member kinds and true keeps
        // only kind 3.
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT tipo, status FROM INCSORTEIO WHERE idSocio = ? AND (tipo = 3) = ?"),
                               {holder, staff});
        while (q.next())
            m.insert(q.value(0).toInt(), q.value(1).toInt());
        return m;
    }
    static int number(int idSocio, int kind)
    {
        // A card's number is the id of its INCSORTEIO row; this is what IssuedCard::numero is
        // checked against.
        return test::adminScalar(QStringLiteral("SELECT id FROM INCSORTEIO WHERE idSocio = ? AND tipo = ?"),
                                 {idSocio, kind})
            .toInt();
    }
    static int staff(const QString& codStr, const QString& nome, int status = 0)
    {
        // Adds a staff row with fixed documents and address under the given union and returns its
        // id, which is also the idSocio of its kind-3 rows. Tests pass status 1 for staff they
        // expect to be refused or left out.
        return int(test::adminInsert(
                              QStringLiteral("INSERT INTO Portal.Funcionarios (CodStr, Nome, CPF, RG, Funcao, Endereco, "
                                             "Municipio, Status) VALUES (?, ?, '111.222.333-44', '123', 'SECRETÁRIA', "
                                             "'RUA A', 'SANTA CLARA', ?)"),
                              {codStr, nome, status}));
    }

    QSqlDatabase db;
    Session s;
};

// One issuing scenario: the rows the member has beforehand, the three ticks passed to issueCards,
// the scripted replies in order, and everything expected back (result, questions, notices, printed
// kinds, whether the term printed, rows afterwards).
struct IssueCase {
    const char* name;
    QMap<int, int> before;       // kind -> status
    bool balcao, sindical, termo;
    std::deque<bool> answers;
    bool ok;
    QString message;
    QStringList questions;
    QStringList notices;
    QList<int> printed;          // kinds on the card page, in order
    bool termoPrinted;
    QMap<int, int> after;
};

TEST_F(Raffle, IssuingFollowsTheRowsTheTicksAndTheAnswers)
{
    // Built with the same function the code under test uses, so the expected questions match its
    // wording per kind.
    const QString qBalcao = existingCardQuestion(kBalcao);
    const QString qSindical = existingCardQuestion(kSindical);
    // Example, second case: the member holds a valid kind-0 row, both kinds are ticked, and the
    // one reply is Yes. Expected: one question for Balcão, its cancel notice, only Sindical
    // printed, then kind 0 at status 1 and a new kind 1 at status 0. The last case ticks nothing
    // and expects kChooseKind with the rows untouched.
    const IssueCase cases[] = {
        {"both new", {}, true, true, true, {}, true, {}, {}, {}, {kBalcao, kSindical}, true, {{0, 0}, {1, 0}}},
        {"valid Balcão cancelled, Sindical issued", {{0, 0}}, true, true, false, {true}, true, {}, {qBalcao},
         {cancelledMessage(kBalcao)}, {kSindical}, false, {{0, 1}, {1, 0}}},
        {"only card cancelled, term still printed", {{1, 0}}, false, true, true, {true}, true, {}, {qSindical},
         {cancelledMessage(kSindical)}, {}, true, {{1, 1}}},
        {"valid card reprinted", {{0, 0}}, true, false, false, {false}, true, {}, {qBalcao}, {}, {kBalcao}, false,
         {{0, 0}}},
        {"cancelled card issued again without a question", {{1, 1}}, false, true, true, {}, true, {}, {}, {},
         {kSindical}, true, {{1, 0}}},
        {"nothing ticked", {{0, 0}}, false, false, true, {}, false, kChooseKind, {}, {}, {}, false, {{0, 0}}},
    };
    for (const IssueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh member per case keeps each case's rows apart from the others'.
        const int socio = test::addMember(kUnion, QString::fromUtf8(c.name).left(45));
        QMap<int, int> numbers;
        for (auto it = c.before.begin(); it != c.before.end(); ++it) {
            test::adminExec(QStringLiteral("INSERT INTO INCSORTEIO (idSocio, tipo, status) VALUES (?, ?, ?)"),
                            {socio, it.key(), it.value()});
            // Numbers are taken before issuing so the loop below can check that an existing card
            // keeps its number.
            numbers.insert(it.key(), number(socio, it.key()));
        }
        // A new script per case, so the recorded questions are this case's only.
        ScriptedDialogs d;
        d.answers = c.answers;
        // The second field is the staff flag, false here: the holder is a member.
        const IssueResult r = issueCards(db, s, d, {socio, false, c.balcao, c.sindical, c.termo});
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(d.questions, c.questions);
        // Cancelling is asked as a question whose Yes deletes.
        EXPECT_EQ(d.destructive, c.questions);
        EXPECT_EQ(r.notices, c.notices);
        QList<int> printed;
        for (const IssuedCard& card : r.cards) {
            printed << card.kind;
            // Every printed card carries the id of its row as it stands after issuing.
            EXPECT_EQ(card.numero, number(socio, card.kind));
            // A card that existed keeps its number.
            if (numbers.contains(card.kind)) {
                EXPECT_EQ(card.numero, numbers.value(card.kind));
            }
        }
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(r.termo, c.termoPrinted);
        EXPECT_EQ(rows(socio), c.after);
    }
}

TEST_F(Raffle, HoldersOfAnotherUnionAreRefused)
{
    // Three holders the union must not serve: a member of another union, staff of another union,
    // and own-union staff with status 1. Each should get kHolderGone and no rows.
    const int foreign = test::addMember(kOther, QStringLiteral("DE OUTRO SINDICATO"));
    const int foreignStaff = staff(kOther, QStringLiteral("FUNCIONÁRIA DE FORA"));
    const int deletedStaff = staff(kUnion, QStringLiteral("FUNCIONÁRIA EXCLUÍDA"), 1);
    ScriptedDialogs d;
    for (const IssueInput& in : {IssueInput{foreign, false, true, true, true}, IssueInput{foreignStaff, true},
                                 IssueInput{deletedStaff, true}}) {
        const IssueResult r = issueCards(db, s, d, in);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, kHolderGone);
        // The staff flag picks which kinds to look at, since staff and member ids come from
        // different tables.
        EXPECT_TRUE(rows(in.holder, in.staff).isEmpty());
    }
    EXPECT_FALSE(loadMemberHolder(db, s, foreign));
    EXPECT_FALSE(loadStaffHolder(db, s, foreignStaff));
}

TEST_F(Raffle, StaffCardIsKindThreeWithTheTerm)
{
    const int func = staff(kUnion, QStringLiteral("ANA PAULA"));
    ScriptedDialogs d;
    // With the staff flag and no ticks, one kind-3 card is expected, with the term.
    IssueResult r = issueCards(db, s, d, {func, true});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.cards.size(), 1);
    EXPECT_EQ(r.cards[0].kind, kFuncionario);
    EXPECT_TRUE(r.termo);
    // Asked again: Yes cancels with the staff's own texts.
    d.answers = {true};
    r = issueCards(db, s, d, {func, true});
    EXPECT_EQ(d.questions, QStringList{existingCardQuestion(kFuncionario)});
    EXPECT_EQ(r.notices, QStringList{QStringLiteral("Cartela excluída!")});
    EXPECT_TRUE(r.cards.isEmpty());
    // The cancelled staff card stays as a row with status 1 rather than being removed.
    EXPECT_EQ(rows(func, true), (QMap<int, int>{{3, 1}}));
}

// Two workstations issue the same member's card at the same moment: both
// succeed, with one row and one number between them.
TEST_F(Raffle, TwoConnectionsIssuingOneKindGiveOneRow)
{
    // Eight rounds, each on a new member, give the race several chances to show.
    for (int round = 0; round < 8; ++round) {
        const int socio = test::addMember(kUnion, QStringLiteral("CONCORRENTE %1").arg(round));
        // Each thread opens its own connection first, then counts itself ready and spins until
        // both are, so the two issueCards calls start as close together as possible.
        std::atomic<int> ready{0};
        int numbers[2] = {0, 0};
        bool oks[2] = {false, false};
        auto worker = [&](int i) {
            const QString name = QStringLiteral("raffle-thread-%1").arg(i);
            {
                QSqlDatabase c = test::appDb(name);
                // Each thread works on its own copy of the session.
                Session own = s;
                ScriptedDialogs d;
                ++ready;
                while (ready < 2) {
                }
                try {
                    const IssueResult r = issueCards(c, own, d, {socio, false, false, true, true});
                    oks[i] = r.ok;
                    numbers[i] = r.cards.isEmpty() ? 0 : r.cards[0].numero;
                } catch (const db::DbError&) {
                    oks[i] = false;
                }
            }
            db::disconnect(name);
        };
        std::thread a(worker, 0), b(worker, 1);
        a.join();
        b.join();
        EXPECT_TRUE(oks[0] && oks[1]);
        EXPECT_EQ(numbers[0], numbers[1]);
        // Both threads succeeded, yet one valid Sindical row must hold, with the number both
        // threads reported.
        EXPECT_EQ(rows(socio), (QMap<int, int>{{kSindical, 0}}));
        EXPECT_EQ(numbers[0], number(socio, kSindical));
    }
}

TEST_F(Raffle, StaffGateChecksTheDateThenTheData)
{
    const StaffHolder full{1, QStringLiteral("ANA"), QStringLiteral("1"), QStringLiteral("123"),
                           QStringLiteral("SECRETÁRIA"), QStringLiteral("RUA A"), QStringLiteral("SANTA CLARA")};
    struct Case {
        QDate today;
        // Pointer to the field to blank; nullptr leaves the record full.
        QString StaffHolder::*blank;
        std::optional<QString> refusal;
    };
    // Before 2023-01-01 the refusal is kStaffNotYet even with a blank name. From that day a full
    // record passes, and each blanked field brings its own message.
    const Case cases[] = {
        {QDate(2022, 12, 31), nullptr, kStaffNotYet},
        // The date comes before the data.
        {QDate(2022, 12, 31), &StaffHolder::nome, kStaffNotYet},
        {QDate(2023, 1, 1), nullptr, std::nullopt},
        {QDate(2024, 6, 1), &StaffHolder::nome, kStaffNome},
        {QDate(2024, 6, 1), &StaffHolder::funcao, kStaffFuncao},
        {QDate(2024, 6, 1), &StaffHolder::endereco, kStaffEndereco},
        {QDate(2024, 6, 1), &StaffHolder::rg, kStaffRg},
        {QDate(2024, 6, 1), &StaffHolder::municipio, kStaffMunicipio},
    };
    for (const Case& c : cases) {
        StaffHolder f = full;
        if (c.blank)
            f.*c.blank = QStringLiteral("  ");
        EXPECT_EQ(staffRefusal(f, c.today), c.refusal) << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(Raffle, ListsLeaveOutCancelledStaffAndRemovedCards)
{
    // Re-creating the union wipes what the earlier tests left under it, so the lists hold only the
    // rows made here.
    test::makeUnion(kUnion);
    const auto member = [&](const char* nome, bool termo, bool cartao, QChar status = QLatin1Char('A')) {
        const int id = test::addMember(kUnion, QString::fromUtf8(nome));
        // Sets the status (active 'A' unless given) and uses the member's own id as its matricula.
        test::adminExec(QStringLiteral("UPDATE DADOS SET status = ?, matricula = ? WHERE id = ?"),
                        {QString(status), QString::number(id), id});
        if (termo)
            test::adminExec(QStringLiteral("INSERT INTO ANEXOS (idSocio, termo, descricao) VALUES (?, 1, 'TERMO')"), {id});
        // A card request that was cancelled (status 0) does not count.
        test::adminExec(QStringLiteral("INSERT INTO Cartoes (codStr, idSocio, status) VALUES (?, ?, ?)"),
                        {kUnion.toInt(), id, cartao ? 2 : 0});
        return id;
    };
    const auto card = [](int id, int kind, int status = 0) {
        test::adminExec(QStringLiteral("INSERT INTO INCSORTEIO (idSocio, tipo, status) VALUES (?, ?, ?)"),
                        {id, kind, status});
    };
    const int apto = member("ZULMIRA APTA", true, true);
    card(apto, 0);
    card(apto, 1);
    const int semTermo = member("BENTO SEM TERMO", false, true);
    card(semTermo, 1);
    const int semCartao = member("ANTONIO SEM CARTAO", true, false);
    card(semCartao, 0);
    // Left out of the lists: a cancelled card, a member with status 'F', a member of the other
    // union and, below, staff with status 1 or a cancelled kind-3 card.
    card(member("CANCELADA", true, true), 0, 1);
    card(member("EXCLUIDO", true, true, QLatin1Char('F')), 0);
    const int foreign = test::addMember(kOther, QStringLiteral("DE FORA"));
    card(foreign, 0);
    const int func = staff(kUnion, QStringLiteral("BRUNA FUNCIONÁRIA"));
    card(func, 3);
    card(staff(kUnion, QStringLiteral("ANA EXCLUÍDA"), 1), 3);
    card(staff(kUnion, QStringLiteral("CARLA CANCELADA")), 3, 1);

    QStringList got;
    for (const MemberListRow& r : memberList(db, s))
        got << QStringLiteral("%1 %2 %3 %4 %5").arg(r.nome, r.tipo, r.termo, r.cartao, r.apto ? "1" : "0");
    // Kind 0 is listed as Balcao and kind 1 as Sindical. apto is 1 only with both the term and a
    // card. The order here is the order memberList must return.
    EXPECT_EQ(got, (QStringList{QStringLiteral("BENTO SEM TERMO Sindical NAO SIM 0"),
                                QStringLiteral("ANTONIO SEM CARTAO Balcao SIM NAO 0"),
                                QStringLiteral("ZULMIRA APTA Balcao SIM SIM 1"),
                                QStringLiteral("ZULMIRA APTA Sindical SIM SIM 1")}));
    const QList<StaffListRow> staffRows = staffList(db, s);
    ASSERT_EQ(staffRows.size(), 1);
    EXPECT_EQ(staffRows[0].nome, QStringLiteral("BRUNA FUNCIONÁRIA"));
    // The staff list's number is the id of the kind-3 row.
    EXPECT_EQ(staffRows[0].numero, number(func, 3));
}

}  // namespace
