// The member reports with the union header, drawn into PDFs and read back
// with poppler under the C locale: the removed-members list and the
// services report, each from the rows the logic reads.

#include <QLocale>
#include <gtest/gtest.h>

#include "app/session.h"
#include "members/removal.h"
#include "members/services.h"
#include "printing/memberreports.h"
#include "printing/render/pdfrender.h"
#include "support/pdftext.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::printing;
using test::count;
using test::pdfImages;
using test::pdfPages;
using test::pdfText;
using test::store;

namespace {

// Union code for this suite; its settings supply the header line that headerText expects.
const QString kUnion = QStringLiteral("7224");
const QString kNome = QStringLiteral("SINDICATO DOS TRABALHADORES RURAIS DE SANTA CLARA");

// Union settings are made once per suite; each test gets its own connection and a session bound to
// the union.
class MemberReports : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::adminExec(QStringLiteral("UPDATE Config SET nome = ?, endereco = ?, cep = ?, municipio = ?, cnpj = ?, "
                                       "usaFet = 0, logo = NULL WHERE codstr = ?"),
                        {kNome, QStringLiteral("RUA XV, 99"), QStringLiteral("95900-000"),
                         QStringLiteral("SANTA CLARA"), QStringLiteral("98.765.432/0001-10"), kUnion});
    }

    void SetUp() override
    {
        // Month names and dates must not follow the machine's language.
        QLocale::setDefault(QLocale::c());
        db = test::appDb(QStringLiteral("memberreports"));
        s.codStr = kUnion;
        s.usa = 1;
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The header as the PDF text reads it: name, address, CEP and municipality on one line, then
    // the CNPJ.
    QString headerText()
    {
        return kNome + QStringLiteral(" RUA XV, 99 - CEP 95900-000 - SANTA CLARA CNPJ 98.765.432/0001-10");
    }

    QSqlDatabase db;
    Session s;
};

TEST_F(MemberReports, ServicesReportFollowsTheFilterInForce)
{
    // The member is given a matrícula so that both fields of the report's member line can be
    // checked.
    const int socio = test::addMember(kUnion, QStringLiteral("MARIA DAS DORES"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '123' WHERE id = ?"), {socio});
    const QList<members::ServiceType> types = members::serviceTypes(db, s);
    ASSERT_GE(types.size(), 2);
    // The observation holds quotes, an ampersand and angle brackets, which must print exactly as
    // written.
    ASSERT_TRUE(members::registerService(db, s, {socio, types[0].id, QDate(2024, 3, 4), QTime(9, 5),
                                                 QStringLiteral("levou \"documentos\" & <cópias>")})
                    .ok);
    ASSERT_TRUE(members::registerService(db, s, {socio, types[1].id, QDate(2024, 8, 20), QTime(16, 40), QString()}).ok);
    // A service with no date or time.
    ASSERT_TRUE(members::registerService(db, s, {socio, types[1].id, QDate(), QTime(), QStringLiteral("sem data")}).ok);
    // The union's own logo, when it has one.
    test::adminExec(QStringLiteral("UPDATE Config SET logo = ? WHERE codstr = ?"),
                    {test::jpegLogo(QSize(120, 100)), kUnion});
    // The header is loaded while the logo is set, and the row is cleared right after, so the
    // header keeps the 120x100 logo bytes for every render below.
    const UnionHeader h = loadUnionHeader(db, kUnion);
    test::adminExec(QStringLiteral("UPDATE Config SET logo = NULL WHERE codstr = ?"), {kUnion});

    // Loads the member's services through the filter and renders them with the header taken above;
    // every variant fits one page with the logo as its only image.
    const auto render = [&](const members::ServiceFilter& f, const char* name) {
        const QList<members::Service> listed = members::loadServices(db, s, socio, f);
        const QString path = store(report::renderPdf(rpServicos(), servicesData(h, QStringLiteral("MARIA DAS DORES"),
                                                                                  QStringLiteral("123"), listed)),
                                   QString::fromLatin1(name));
        EXPECT_EQ(pdfPages(path), 1);
        EXPECT_EQ(pdfImages(path).size(), 1) << "the union's own logo";
        return pdfText(path);
    };

    const QString all = render({}, "rpServicos-todos");
    EXPECT_TRUE(all.contains(headerText())) << qPrintable(all);
    EXPECT_EQ(count(all, QStringLiteral("Relatório de Serviços Prestados")), 1);
    EXPECT_EQ(count(all, QStringLiteral("Nome do Sócio: MARIA DAS DORES")), 1);
    EXPECT_EQ(count(all, QStringLiteral("Matrícula: 123")), 1);
    // All three services are listed, the undated one included; dates read "dd de month de yyyy, às
    // HH:mmh" with zero-padded day and hour.
    EXPECT_EQ(count(all, QStringLiteral("Serviço: ")), 3);
    EXPECT_EQ(count(all, QStringLiteral("Data: 04 de março de 2024, às 09:05h")), 1);
    EXPECT_EQ(count(all, QStringLiteral("Data: 20 de agosto de 2024, às 16:40h")), 1);
    EXPECT_EQ(count(all, QStringLiteral("Obs.: levou \"documentos\" & <cópias>")), 1);
    // The type name followed by its date checks that each service's fields stay together.
    EXPECT_EQ(count(all, QStringLiteral("Serviço: ") + types[0].servico + QStringLiteral(" Data: 04 de março")), 1);
    EXPECT_EQ(count(all, QStringLiteral("Página: 1")), 1);

    // The federation's logo (3x2 pixels in the test environment) for a
    // union that chooses it.
    test::adminExec(QStringLiteral("UPDATE Config SET usaFet = 1, logo = ? WHERE codstr = ?"), {test::jpegLogo(), kUnion});
    const UnionHeader fet = loadUnionHeader(db, kUnion);
    test::adminExec(QStringLiteral("UPDATE Config SET usaFet = 0, logo = NULL WHERE codstr = ?"), {kUnion});
    // loadServices without a filter lists every service.
    const QString fetPath =
        store(report::renderPdf(rpServicos(), servicesData(fet, QStringLiteral("MARIA DAS DORES"), QStringLiteral("123"),
                                                           members::loadServices(db, s, socio))),
              QStringLiteral("rpServicos-federacao"));
    EXPECT_EQ(pdfImages(fetPath), QStringList{QStringLiteral("3x2")});
    // The first render was stored in the scratch directory under its name; reading it again
    // confirms it used the union's own 120x100 logo.
    EXPECT_EQ(pdfImages(test::scratch().filePath(QStringLiteral("rpServicos-todos.pdf"))),
              QStringList{QStringLiteral("120x100")});

    // A first date of 20/08/2024 and a null second date keep only the service of that day; the
    // March one and the undated one drop out.
    const QString one = render({QDate(2024, 8, 20), QDate()}, "rpServicos-dia");
    EXPECT_EQ(count(one, QStringLiteral("Serviço: ")), 1) << qPrintable(one);
    EXPECT_EQ(count(one, QStringLiteral("20 de agosto de 2024, às 16:40h")), 1);
    EXPECT_EQ(count(one, QStringLiteral("março")), 0);
    EXPECT_EQ(count(one, QStringLiteral("sem data")), 0);
}

TEST_F(MemberReports, RemovedListHoldsEveryRemovedMemberByName)
{
    // 25 removed members over two pages, in an order other than their names'.
    QStringList names;
    // 'Y' - i runs from Y down to A, giving 25 names in reverse alphabetical order.
    for (int i = 0; i < 25; ++i)
        names << QStringLiteral("SÓCIO %1").arg(QChar(u'Y' - i));
    int falecidos = 0;
    for (int i = 0; i < names.size(); ++i) {
        const int id = test::addMember(kUnion, names[i]);
        // Every fifth member, i = 0, 5, 10, 15, 20, is removed for death, so falecidos ends at 5
        // and the other 20 are removed for other reasons.
        const auto reason = i % 5 == 0 ? members::RemovalReason::Falecimento : members::RemovalReason::Outros;
        falecidos += reason == members::RemovalReason::Falecimento;
        ASSERT_TRUE(members::removeMember(db, s, {id, reason, QDate(2024, 3, 4), names[i]}).ok);
    }
    // An active member that no filter may list.
    test::addMember(kUnion, QStringLiteral("SÓCIO ATIVO"));
    const int removed =
        test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ? AND status <> 'A'"), {kUnion}).toInt();
    ASSERT_EQ(removed, 25);
    const UnionHeader h = loadUnionHeader(db, kUnion);
    // The list is dated with today's date, which is passed to removedListData below.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    // Loads removed members by reason and renders the list dated today; the expected page count is
    // part of each call's check.
    const auto render = [&](members::ReasonFilter f, const char* name, int pages) {
        const members::RemovedList list = members::loadRemoved(db, s, f);
        EXPECT_TRUE(list.ok);
        const QString path =
            store(report::renderPdf(rpListaExlui(), removedListData(h, list.rows, QDate::currentDate())),
                  QString::fromLatin1(name));
        EXPECT_EQ(pdfPages(path), pages);
        EXPECT_TRUE(pdfImages(path).isEmpty()) << "a union without a logo prints none";
        return pdfText(path);
    };

    const QString all = render(members::ReasonFilter::Todos, "rpListaExlui-todos", 2);
    EXPECT_EQ(count(all, headerText()), 1) << qPrintable(all);
    EXPECT_EQ(count(all, QStringLiteral("Lista de Sócios Excluídos")), 1);
    EXPECT_EQ(count(all, QStringLiteral("Data: ") + hoje), 1);
    // Every removed member appears once, with the same removal date and its reason, while the
    // header and the total line come once across both pages.
    EXPECT_EQ(count(all, QStringLiteral("Nome: ")), removed);
    EXPECT_EQ(count(all, QStringLiteral("Data da Exclusão: 04/03/2024")), removed);
    EXPECT_EQ(count(all, QStringLiteral("Motivo da Exclusão: FALECIDO")), falecidos);
    EXPECT_EQ(count(all, QStringLiteral("Motivo da Exclusão: OUTROS")), removed - falecidos);
    EXPECT_EQ(count(all, QStringLiteral("Número total de Sócios: %1").arg(removed)), 1);
    EXPECT_EQ(count(all, QStringLiteral("SÓCIO ATIVO")), 0);
    EXPECT_EQ(count(all, QStringLiteral("Página: 1")), 1);
    EXPECT_EQ(count(all, QStringLiteral("Página: 2")), 1);
    // In name order, whatever order they were removed in.
    QStringList sorted = names;
    sorted.sort();
    qsizetype at = 0;
    for (const QString& n : sorted) {
        // Each name is searched from the previous hit and must be followed by a space, so the
        // names must appear in sorted order; a name not found gives -1 and fails.
        const qsizetype next = all.indexOf(QStringLiteral("Nome: ") + n + QLatin1Char(' '), at);
        EXPECT_GT(next, at) << qPrintable(n);
        at = next;
    }
    EXPECT_GT(all.indexOf(QStringLiteral("Número total de Sócios")), at) << "the total follows the last member";

    // Only the five deceased, on one page, with their own total.
    const QString dead = render(members::ReasonFilter::Falecimento, "rpListaExlui-falecimento", 1);
    EXPECT_EQ(count(dead, QStringLiteral("Nome: ")), falecidos) << qPrintable(dead);
    EXPECT_EQ(count(dead, QStringLiteral("OUTROS")), 0);
    EXPECT_EQ(count(dead, QStringLiteral("Número total de Sócios: %1").arg(falecidos)), 1);
}

}  // namespace
