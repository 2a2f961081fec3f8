// Removing and restoring members, and the services rendered to them,
// against the real server.

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <ostream>

#include "app/dialogs.h"
#include "app/session.h"
#include "db/database.h"
#include "members/member.h"
#include "members/memberlist.h"
#include "members/removal.h"
#include "members/services.h"
#include "support/testdb.h"

// Lets gtest print QString values as quoted text in failure messages instead of as raw object
// bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::members;

namespace {

const QString kU = QStringLiteral("7221");
// The second union holds members that a session for kU must neither list nor change.
const QString kOther = QStringLiteral("7222");

QVariant scalar(const QString& sql, const QVariantList& v = {}) { return test::adminScalar(sql, v); }

// Keeps the list's own order, so comparisons against an expected id list check the order too.
QList<int> ids(const QList<RemovedMember>& rows)
{
    QList<int> out;
    for (const RemovedMember& r : rows)
        out << r.id;
    return out;
}

class Fixture : public ::testing::Test {
protected:
    // Both unions and one OPERADOR user are created once for the suite; usa_ is that user's id,
    // which the Log rows are expected to carry.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        usa_ = test::addUser(kU, QStringLiteral("OPERADOR"), QStringLiteral("x"));
    }

    void SetUp() override
    {
        // Every test gets its own application connection, with a session acting for kU as that
        // user.
        db = test::appDb(QStringLiteral("removal"));
        s.codStr = kU;
        s.usa = usa_;
    }

    // True only when the id has a row in all three search datasets; missing from any one of them
    // makes it false.
    bool inSearches(int id)
    {
        for (const char* dataset : {"qryConsulta", "qryConsulta2", "qryConsulta3"})
            if (MemberList::load(db, QString::fromLatin1(dataset), kU).rowOfId(id) < 0)
                return false;
        return true;
    }

    static inline int usa_ = 0;
    QSqlDatabase db;
    // Tests copy this session and change codStr or p1 to act for another union or with the
    // members' area closed.
    Session s;
};

using Removal = Fixture;

TEST_F(Removal, EachReasonGivesItsLetterAndMotivo)
{
    struct Case {
        RemovalReason reason;
        const char* letter;
        const char* motivo;
        QDate data;
    };
    const QDate today = QDate::currentDate();
    // Each reason maps to the letter stored in DADOS.status and to the motivo text shown in the
    // removed list; the dates vary to show the given date is the one kept.
    const Case cases[] = {
        {RemovalReason::Falecimento, "F", "FALECIDO", today},
        {RemovalReason::Mudanca, "M", "MUDOU", QDate(2024, 3, 4)},
        {RemovalReason::Desligou, "X", "DESLIGOU-SE", QDate(2019, 12, 31)},
        {RemovalReason::Outros, "O", "OUTROS", today.addDays(-7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        const QString nome = QStringLiteral("REMOVIDO ") + QLatin1String(c.letter);
        const int id = test::addMember(kU, nome);
        // Before removal the member must appear in every search.
        ASSERT_TRUE(inSearches(id));
        // The name as the screen shows it, blanks and all: the audit keeps it trimmed.
        const Outcome r = removeMember(db, s, {id, c.reason, c.data, QStringLiteral("  ") + nome + QStringLiteral(" ")});
        ASSERT_TRUE(r.ok) << r.message.toStdString();

        // status holds the reason's one-letter code.
        EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DADOS WHERE id = ?"), {id}).toString(),
                  QLatin1String(c.letter));
        // The removal date is stored at midnight, so 2024-03-04 reads back as "2024-03-04
        // 00:00:00".
        EXPECT_EQ(scalar(QStringLiteral("SELECT DATE_FORMAT(modificacao, '%Y-%m-%d %H:%i:%s') FROM DADOS WHERE id = ?"),
                         {id})
                      .toString(),
                  c.data.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
        // Exactly one log row records the removal by this user in module Sócios, and its dados is
        // the name without the padding.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND user = ? AND acao = 'Excluiu' "
                                        "AND modulo = 'Sócios' AND dados = ?"),
                         {kU, usa_, nome})
                      .toInt(),
                  1);
        EXPECT_FALSE(inSearches(id));
        const RemovedList listed = loadRemoved(db, s);
        const int at = ids(listed.rows).indexOf(id);
        ASSERT_GE(at, 0);
        // motivo comes from the stored letter, and nome is the stored name, not the padded input.
        EXPECT_EQ(listed.rows[at].motivo, QLatin1String(c.motivo));
        EXPECT_EQ(listed.rows[at].modificacao, c.data);
        EXPECT_EQ(listed.rows[at].nome, nome);
    }
}

TEST_F(Removal, RefusalsWriteNothing)
{
    const int active = test::addMember(kU, QStringLiteral("ATIVO"));
    const int gone = test::addMember(kU, QStringLiteral("JA REMOVIDO"));
    // Set up directly as already removed with a known date, so the check at the end shows the
    // refused call left it as it was.
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'F', modificacao = '2020-01-02' WHERE id = ?"), {gone});
    const int foreign = test::addMember(kOther, QStringLiteral("DE OUTRO SINDICATO"));
    Session restricted = s;
    // p1 set on a copy of the session; with it the removal is refused with kNoTabPermission.
    restricted.p1 = true;
    struct Case {
        const char* what;
        // Held by reference: the cases point at s and restricted, which outlive the array.
        const Session& session;
        RemovalInput in;
        QString message;
    };
    const QDate today = QDate::currentDate();
    const Case cases[] = {
        {"no date", s, {active, RemovalReason::Outros, QDate(), QStringLiteral("ATIVO")}, kRemovalDateMissing},
        {"removed elsewhere", s, {gone, RemovalReason::Outros, today, QStringLiteral("JA REMOVIDO")}, kMemberRemoved},
        {"another union's", s, {foreign, RemovalReason::Outros, today, QStringLiteral("X")}, kMemberGone},
        {"members' area closed", restricted, {active, RemovalReason::Outros, today, QStringLiteral("ATIVO")},
         kNoTabPermission},
    };
    // The log count for both unions before the calls; it must be the same afterwards, since
    // refusals log nothing.
    const QVariant logs = scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr IN (?, ?)"), {kU, kOther});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = removeMember(db, c.session, c.in);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    // Neither the active member nor the other union's member was removed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DADOS WHERE id = ?"), {active}).toString(), QStringLiteral("A"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DADOS WHERE id = ?"), {foreign}).toString(), QStringLiteral("A"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DATE(modificacao) FROM DADOS WHERE id = ?"), {gone}).toDate(),
              QDate(2020, 1, 2));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr IN (?, ?)"), {kU, kOther}), logs);
}

TEST_F(Removal, RestoreBringsBackExactlyTheSelectedRow)
{
    // Two removed members of the same name, each with dues and a dependent.
    const QString nome = QStringLiteral("JOÃO DA SILVA");
    int twins[2];
    for (int& id : twins) {
        id = test::addMember(kU, nome);
        // Two dues rows per twin (months 1 and 2 of 2023) and one dependent, so the restore can be
        // checked against each table.
        test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, str) VALUES "
                                       "(?, 2023, 1, 10, ?), (?, 2023, 2, 10, ?)"),
                        {id, kU, id, kU});
        test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, parentesco) VALUES (?, 'FILHA', 'FILHO(A)')"),
                        {id});
        // Both twins are removed for Mudanca, so their status becomes M.
        ASSERT_TRUE(removeMember(db, s, {id, RemovalReason::Mudanca, QDate(2022, 6, 15), nome}).ok);
    }
    const int foreign = test::addMember(kOther, QStringLiteral("JOÃO DA SILVA"));
    // Marked removed directly, with no log and no session.
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'O' WHERE id = ?"), {foreign});

    const RemovedList before = loadRemoved(db, s);
    EXPECT_TRUE(ids(before.rows).contains(twins[0]));
    EXPECT_TRUE(ids(before.rows).contains(twins[1]));
    // The list covers only the session's union, even for a removed member with the same name.
    EXPECT_FALSE(ids(before.rows).contains(foreign)) << "another union's removed member is listed";

    // Restoring goes by id, so only the second twin comes back even though the names are the same.
    ASSERT_TRUE(restoreMember(db, s, twins[1]).ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DADOS WHERE id = ?"), {twins[1]}).toString(), QStringLiteral("A"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DADOS WHERE id = ?"), {twins[0]}).toString(), QStringLiteral("M"));
    EXPECT_TRUE(inSearches(twins[1]));
    EXPECT_FALSE(inSearches(twins[0]));
    // Restoring keeps the removal date in modificacao.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DATE_FORMAT(modificacao, '%Y-%m-%d %H:%i:%s') FROM DADOS WHERE id = ?"),
                     {twins[1]})
                  .toString(),
              QStringLiteral("2022-06-15 00:00:00"));
    // The restored twin's dues are undeleted and its dependent is active again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND deletado = 0"), {twins[1]}).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES WHERE idSocio = ? AND status = 0"), {twins[1]}).toInt(), 1);
    // One "Restaurou" log row with the name: only one twin was restored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Restaurou' AND dados = ?"),
                     {kU, nome})
                  .toInt(),
              1);
    EXPECT_FALSE(ids(loadRemoved(db, s).rows).contains(twins[1]));

    // Another union's member, by id: refused, and left as he was.
    const Outcome r = restoreMember(db, s, foreign);
    // The other union's member is refused as kMemberGone, as if it did not exist.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kMemberGone);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DADOS WHERE id = ?"), {foreign}).toString(), QStringLiteral("O"));
}

TEST_F(Removal, ReasonFilterNarrowsTheList)
{
    const QString u = QStringLiteral("7223");
    // A union of its own, so the removed list holds only this test's members.
    test::makeUnion(u);
    Session own = s;
    own.codStr = u;
    const int f = test::addMember(u, QStringLiteral("BETO"));
    const int o1 = test::addMember(u, QStringLiteral("CARLA"));
    const int o2 = test::addMember(u, QStringLiteral("ANA"));
    test::addMember(u, QStringLiteral("ATIVA"));
    // All three are removed on the same date with an empty name, so only the reason tells them
    // apart.
    for (auto [id, reason] : {std::pair{f, RemovalReason::Falecimento}, std::pair{o1, RemovalReason::Outros},
                              std::pair{o2, RemovalReason::Outros}})
        ASSERT_TRUE(removeMember(db, own, {id, reason, QDate(2024, 1, 1), QString()}).ok);
    // The expected order follows the names, ANA, BETO, CARLA, not the order in which the members
    // were created.
    const struct {
        ReasonFilter filter;
        QList<int> ids;
    } cases[] = {
        {ReasonFilter::Todos, {o2, f, o1}},
        {ReasonFilter::Falecimento, {f}},
        {ReasonFilter::Outros, {o2, o1}},
        {ReasonFilter::Mudanca, {}},
        {ReasonFilter::Desligou, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(filterCaption(c.filter).toStdString());
        EXPECT_EQ(ids(loadRemoved(db, own, c.filter).rows), c.ids);
    }
}

TEST(RemovedList, LocateIsACaseSensitivePrefixInListOrder)
{
    QList<RemovedMember> rows(4);
    rows[0].nome = QStringLiteral("ANA");
    rows[1].nome = QStringLiteral("MARCOS");
    rows[2].nome = QStringLiteral("MARIA");
    rows[3].nome = QStringLiteral("Mário");
    const struct {
        const char* typed;
        int row;
    } cases[] = {{"MAR", 1}, {"MARI", 2}, {"Má", 3}, {"mar", -1}, {"Z", -1}, {"", -1}, {"ANA", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(locateRemoved(rows, QString::fromUtf8(c.typed)), c.row) << c.typed;
}

class Services : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        socio = test::addMember(kU, QStringLiteral("SÓCIO DOS SERVIÇOS"));
        // The catalogue must hold at least two service types; the first two are used as tipo and
        // outro.
        const QList<ServiceType> types = serviceTypes(db, s);
        ASSERT_GE(types.size(), 2);
        tipo = types[0];
        outro = types[1];
    }

    // Registers the service, then returns the highest Servicos id for this member, which is the
    // row just added.
    int add(const QDate& data, const QTime& hora, const QString& obs, const ServiceType& t)
    {
        const ServiceOutcome r = registerService(db, s, {socio, t.id, data, hora, obs});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return scalar(QStringLiteral("SELECT MAX(id) FROM Servicos WHERE idSocio = ?"), {socio}).toInt();
    }

    // The ids in the order loadServices returns them.
    QList<int> listed(const ServiceFilter& f)
    {
        QList<int> out;
        for (const Service& v : loadServices(db, s, socio, f))
            out << v.id;
        return out;
    }

    int socio = 0;
    ServiceType tipo, outro;
};

TEST_F(Services, DateFilterCases)
{
    const int a = add(QDate(2024, 3, 4), QTime(9, 5), QStringLiteral("A"), tipo);
    const int b = add(QDate(2024, 3, 10), QTime(14, 0), QStringLiteral("B"), outro);
    // A service with no date stores NULL in data.
    const int semData = add(QDate(), QTime(10, 30), QStringLiteral("sem data"), tipo);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT data FROM Servicos WHERE id = ?"), {semData}).isNull());
    // Date and time are stored together, so 2024-03-04 with 09:05 reads back as "2024-03-04
    // 09:05:00".
    EXPECT_EQ(scalar(QStringLiteral("SELECT DATE_FORMAT(data, '%Y-%m-%d %H:%i:%s') FROM Servicos WHERE id = ?"), {a})
                  .toString(),
              QStringLiteral("2024-03-04 09:05:00"));

    // Each filter is a pair of dates. With only the first date, just that day is listed. Both
    // dates give an inclusive range, so b at 14:00 on 10 March still counts. With only the second
    // date, no filter is applied, and the undated service is listed too.
    const struct {
        const char* what;
        ServiceFilter filter;
        QList<int> ids;
    } cases[] = {
        {"no dates", {}, {a, b, semData}},
        {"both dates", {QDate(2024, 3, 1), QDate(2024, 3, 5)}, {a}},
        {"both dates, the last day included", {QDate(2024, 3, 4), QDate(2024, 3, 10)}, {a, b}},
        {"only Mostrar dia", {QDate(2024, 3, 10), QDate()}, {b}},
        {"only Mostrar dia, a day without services", {QDate(2024, 3, 5), QDate()}, {}},
        {"only até dia", {QDate(), QDate(2024, 3, 5)}, {a, b, semData}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.filter), c.ids) << c.what;

    const QList<Service> all = loadServices(db, s, socio);
    ASSERT_EQ(all.size(), 3);
    // servico is the type's caption, and an undated service reads back as an invalid QDateTime.
    EXPECT_EQ(all[0].servico, tipo.servico);
    EXPECT_EQ(all[1].servico, outro.servico);
    EXPECT_EQ(all[0].data, QDateTime(QDate(2024, 3, 4), QTime(9, 5)));
    EXPECT_FALSE(all[2].data.isValid());
}

TEST_F(Services, RemarkReadsBackVerbatim)
{
    // Quotes, a backslash and text that looks like SQL must be stored and read back unchanged.
    const QString obs = QStringLiteral("aspas \" barra \\ e '); drop table Servicos; --");
    const int id = add(QDate(2024, 5, 1), QTime(8, 0), obs, tipo);
    EXPECT_EQ(scalar(QStringLiteral("SELECT obs FROM Servicos WHERE id = ?"), {id}).toString(), obs);
    EXPECT_EQ(loadServices(db, s, socio).value(0).obs, obs);
}

TEST_F(Services, RefusalsAndScope)
{
    const int foreign = test::addMember(kOther, QStringLiteral("DE OUTRO SINDICATO"));
    Session restricted = s;
    restricted.p1 = true;
    // Every case is refused with its message. The remark limit is 200 characters, so 201 fails. A
    // service id of -5, which is not in the catalogue, gets the same message as another union's
    // member.
    const struct {
        const char* what;
        const Session& session;
        ServiceInput in;
        QString message;
    } cases[] = {
        {"no service chosen", s, {socio, 0, QDate(2024, 1, 1), QTime(8, 0), QString()}, kChooseService},
        {"remark too long", s, {socio, tipo.id, QDate(), QTime(), QString(201, QLatin1Char('x'))},
         QStringLiteral("O campo Outros/Observações aceita no máximo 200 caracteres.")},
        {"another union's member", s, {foreign, tipo.id, QDate(), QTime(), QString()}, kMemberGone},
        {"a service not in the catalogue", s, {socio, -5, QDate(), QTime(), QString()}, kMemberGone},
        {"members' area closed", restricted, {socio, tipo.id, QDate(), QTime(), QString()}, kNoTabPermission},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ServiceOutcome r = registerService(db, c.session, c.in);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    // None of the refused calls wrote a row for either member.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Servicos WHERE idSocio IN (?, ?)"), {socio, foreign}).toInt(), 0);
    // With the members' area closed, the list is empty even for the union's own member.
    EXPECT_TRUE(loadServices(db, restricted, socio).isEmpty());
    // The member's id under another union's code lists nothing.
    add(QDate(), QTime(), QStringLiteral("x"), tipo);
    Session other = s;
    other.codStr = kOther;
    // Listing is scoped to the session's union: the same member id under kOther gives nothing.
    EXPECT_TRUE(loadServices(db, other, socio).isEmpty());
}

TEST_F(Services, DeletionAsksFirst)
{
    const int id = add(QDate(2024, 2, 2), QTime(10, 0), QStringLiteral("x"), tipo);
    const Service service = loadServices(db, s, socio).value(0);
    ScriptedDialogs dialogs;
    // Answers are used in order, no and then yes, one for each call.
    dialogs.answers = {false, true};
    // Answering no refuses the deletion and keeps the row.
    EXPECT_FALSE(deleteService(db, s, dialogs, service).ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Servicos WHERE id = ?"), {id}).toInt(), 1);
    EXPECT_TRUE(deleteService(db, s, dialogs, service).ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Servicos WHERE id = ?"), {id}).toInt(), 0);
    // Both calls asked the same question, naming the service type.
    EXPECT_EQ(dialogs.destructive,
              QStringList(2, QStringLiteral("Você deseja excluir o Serviço ") + tipo.servico + QStringLiteral("?")));

    // Another union's service, by id: stays.
    const int theirs = test::addMember(kOther, QStringLiteral("OUTRO"));
    test::adminExec(QStringLiteral("INSERT INTO Servicos (idSocio, idServico, obs, codStr) VALUES (?, ?, 'deles', ?)"),
                    {theirs, tipo.id, kOther});
    Service foreign;
    // Only the id is set; the call has nothing else to go on.
    foreign.id = scalar(QStringLiteral("SELECT MAX(id) FROM Servicos WHERE codStr = ?"), {kOther}).toInt();
    // Even with a yes scripted, the other union's row stays.
    dialogs.answers = {true};
    deleteService(db, s, dialogs, foreign);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Servicos WHERE id = ?"), {foreign.id}).toInt(), 1);
}

}  // namespace
