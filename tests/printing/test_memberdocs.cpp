// The member documents and the raffle documents drawn into PDFs and read
// back with poppler under the C locale: the membership card, the member
// sheet with its sections, the consent term, the card page and the list of
// cards with its two coloured groups.

#include <QImage>
#include <QLocale>
#include <QPdfDocument>
#include <gtest/gtest.h>

#include "app/session.h"
#include "printing/memberdocs.h"
#include "printing/raffledocs.h"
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

// Union code shared by the whole suite; the suite setup gives it the settings and the president
// that the documents print.
const QString kUnion = QStringLiteral("7283");
const QString kNome = QStringLiteral("SINDICATO DOS TRABALHADORES RURAIS DE VALE VERDE");

// The union and its settings are made once per suite; each test opens its own application
// connection and a session bound to that union.
class MemberDocs : public ::testing::Test {
protected:
    // Leaves the union without a logo and with usaFet 0, which is why documents rendered without a
    // photo carry no image at all.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::adminExec(QStringLiteral("UPDATE Config SET nome = ?, endereco = 'RUA DA FEIRA, 10', cep = '95000-000', "
                                       "municipio = 'VALE VERDE', cnpj = '11.222.333/0001-44', usaFet = 0, logo = NULL "
                                       "WHERE codstr = ?"),
                        {kNome, kUnion});
        test::adminExec(QStringLiteral("INSERT INTO Diretoria (codstr, Presidente) VALUES (?, 'OLAVO PRESIDENTE')"),
                        {kUnion});
    }
    void SetUp() override
    {
        // The C locale keeps number and date formatting from following the machine, so the
        // Portuguese month names checked below must come from the documents themselves; TearDown
        // puts the system locale back.
        QLocale::setDefault(QLocale::c());
        db = test::appDb(QStringLiteral("memberdocs"));
        s.codStr = kUnion;
        s.usa = 1;
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Adds a member with a fixed CPF and fills every field the card and sheet print; dates are
    // stored as yyyy-MM-dd and printed day first, so '1970-04-09' reads "09/04/1970", and sexo 1
    // and civil 9 print as "FEMININO" and "Não Informado" in the checks below.
    int member(const QString& nome)
    {
        const int id = test::addMember(kUnion, nome, QStringLiteral("123.456.789-09"));
        test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '321', ci = '9876', endereco = 'RUA DAS FLORES', "
                                       "localidade = 'LINHA BONITA', nascimento = '1970-04-09', "
                                       "associacao = '2001-02-03', sexo = 1, civil = 9, apelido = 'NENA' WHERE id = ?"),
                        {id});
        return id;
    }
    // The foto value sets the attachment's kind; in these tests only 1 is drawn as the member's
    // photo.
    static void attach(int id, int foto, const QByteArray& anexo)
    {
        test::adminExec(QStringLiteral("INSERT INTO ANEXOS (idSocio, foto, anexo, descricao) VALUES (?, ?, ?, 'DOC')"),
                        {id, foto, anexo});
    }
    // Renders the template with the data to PDF bytes and stores them under name, returning the
    // file path for the text and image readers.
    QString render(const report::Template& t, const report::Data& d, const char* name)
    {
        return store(report::renderPdf(t, d), QString::fromLatin1(name));
    }

    QSqlDatabase db;
    Session s;
};

TEST_F(MemberDocs, CardHoldsNineDependentsThePresidentAndTheCivilText)
{
    const int id = member(QStringLiteral("MARIA CARDOSO"));
    // Ten dependents, one more than the card holds; the two-digit padding keeps "FILHO NUMERO 1"
    // from being found inside "FILHO NUMERO 10".
    for (int i = 1; i <= 10; ++i)
        test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, status) VALUES (?, ?, 0)"),
                        {id, QStringLiteral("FILHO NUMERO %1").arg(i, 2, 10, QLatin1Char('0'))});
    // Attachments that are not the photo leave the frame empty.
    attach(id, 3, QByteArray("%PDF-1.4"));
    // The data is optional: it is empty when the member does not belong to the session's union, as
    // the end of this test shows.
    const std::optional<report::Data> d = membershipCardData(db, s, id);
    ASSERT_TRUE(d);
    const QString path = render(rpCarteirinha(), *d, "carteirinha");
    const QString text = pdfText(path);
    for (int i = 1; i <= 9; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("FILHO NUMERO %1").arg(i, 2, 10, QLatin1Char('0')))) << i;
    // The tenth dependent is left out rather than moved to a second page, and the card stays one
    // page, as checked below.
    EXPECT_FALSE(text.contains(QStringLiteral("FILHO NUMERO 10")));
    // Address and locality are joined with " - " on the card, and the association date 2001-02-03
    // prints as "03/02/2001".
    for (const char* s : {"MARIA CARDOSO", "321", "123.456.789-09", "09/04/1970", "RUA DAS FLORES - LINHA BONITA",
                          "Não Informado", "03/02/2001", "OLAVO PRESIDENTE", "Dependentes:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(pdfImages(path).isEmpty());
    EXPECT_EQ(pdfPages(path), 1);

    // A photo attachment, a 190x250 JPEG, adds exactly one image to the card.
    attach(id, 1, test::jpegLogo(QSize(190, 250)));
    EXPECT_EQ(pdfImages(render(rpCarteirinha(), *membershipCardData(db, s, id), "carteirinha-foto")).size(), 1);
    // A member of another union is not printed.
    Session other = s;
    other.codStr = QStringLiteral("7284");
    EXPECT_FALSE(membershipCardData(db, other, id));
}

TEST_F(MemberDocs, SheetPrintsTheTickedSectionsThatHaveRows)
{
    const int id = member(QStringLiteral("JOANA SEÇÕES"));
    test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, parentesco, status) "
                                   "VALUES (?, 'PEDRO', 'FILHO', 0)"),
                    {id});
    test::adminExec(QStringLiteral("INSERT INTO CONJUGE (idSocio, nome, atividade) VALUES (?, 'JOSE CONJUGE', 'PEDREIRO')"),
                    {id});
    // adminInsert returns the new row's id, which links the crop below to this first property; the
    // second property gets no crop.
    const int comCultura = int(test::adminInsert(
                                          QStringLiteral("INSERT INTO PROPRIEDADES (idSocio, itr, tipo, ha) "
                                                         "VALUES (?, 'ITR-1', 'PRÓPRIA', 12.5)"),
                                          {id}));
    test::adminExec(QStringLiteral("INSERT INTO CULTURAS (idProp, tipo, ha) VALUES (?, 'MILHO', 3)"), {comCultura});
    test::adminExec(QStringLiteral("INSERT INTO PROPRIEDADES (idSocio, itr, tipo, ha) VALUES (?, 'ITR-2', 'ARRENDADA', 2)"),
                    {id});
    // Months paid per year print sorted, zero-padded and without repeats, and deleted rows are
    // skipped: 2023 rows 11, 1, 2, 2 give "2023 01, 02, 11", and 2024 rows 4, 3 plus a deleted 1
    // give "2024 03, 04".
    for (const auto& [ano, mes, deletado] : {std::tuple{2023, 11, 0}, {2023, 1, 0}, {2023, 2, 0}, {2023, 2, 0},
                                            {2024, 4, 0}, {2024, 3, 0}, {2024, 1, 1}})
        test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, deletado, str) VALUES (?, ?, ?, ?, ?)"),
                        {id, ano, mes, deletado, kUnion});
    // Two attachments, neither the photo: still one main block.
    attach(id, 2, QByteArray("x"));
    attach(id, 3, QByteArray("y"));
    const UnionHeader h = loadUnionHeader(db, kUnion);

    // Every section off but rodape, which brings the "Assinatura do Sócio" line checked below.
    SheetOptions none;
    none.rodape = true;
    std::optional<report::Data> d = memberSheetData(db, s, id, none, h);
    ASSERT_TRUE(d);
    QString path = render(rpFicha(), *d, "ficha-minima");
    QString text = pdfText(path);
    // The union header joins name, address, CEP and municipality into one line.
    EXPECT_TRUE(text.contains(kNome + QStringLiteral(" RUA DA FEIRA, 10 - CEP 95000-000 - VALE VERDE")));
    EXPECT_TRUE(text.contains(QStringLiteral("Endereço: RUA DAS FLORES LINHA BONITA")));
    // The member's name and the identity label each appear once, so the main block is not repeated
    // for each attachment.
    EXPECT_EQ(count(text, QStringLiteral("JOANA SEÇÕES")), 1);
    EXPECT_EQ(count(text, QStringLiteral("Nº Carteira de Identidade:")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("FEMININO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Assinatura do Sócio")));
    for (const char* absent : {"Apelido:", "CONJUGE:", "DEPENDENTES:", "POSSES:", "CRIAÇÕES:", "PROPRIEDADES:",
                               "CULTURAS:", "MENSALIDADES"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(pdfImages(path).isEmpty());

    // All flags set but the last; with it off the signature line disappears, as checked below.
    SheetOptions all{true, true, true, true, true, true, true, false};
    d = memberSheetData(db, s, id, all, h);
    ASSERT_TRUE(d);
    // The property without crops gives one empty crop line.
    ASSERT_EQ(d->rows.value(QStringLiteral("culturas")).size(), 2);
    // The empty crop line belongs to the property without crops.
    EXPECT_EQ(d->rows.value(QStringLiteral("culturas"))[1].value(QStringLiteral("tipo")), QString());
    path = render(rpFicha(), *d, "ficha-completa");
    text = pdfText(path);
    for (const char* present : {"Apelido: NENA", "CONJUGE:", "JOSE CONJUGE", "PEDREIRO", "DEPENDENTES:", "PEDRO",
                                "PROPRIEDADES:", "ITR-1", "CULTURAS:", "MILHO", "Estado Civil: Não Informado",
                                "MENSALIDADES", "2023 01, 02, 11", "2024 03, 04"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(present))) << present;
    // Ticked but without rows: left out with the heading.
    for (const char* absent : {"POSSES:", "CRIAÇÕES:", "Assinatura do Sócio"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // Turning on every section still prints the main block only once.
    EXPECT_EQ(count(text, QStringLiteral("Nº Carteira de Identidade:")), 1);
}

TEST_F(MemberDocs, PaidMonthsAndOfferedNames)
{
    EXPECT_EQ(paidMonthsText({1, 2, 12}), QStringLiteral("01, 02, 12"));
    EXPECT_EQ(paidMonthsText({3, 4}), QStringLiteral("03, 04"));
    EXPECT_EQ(report::pdfFileName(cartelaTitle(QStringLiteral("JOSÉ/DA \"SILVA\""))),
              QStringLiteral("Cartela JOSÉ_DA _SILVA_.pdf"));
    EXPECT_EQ(report::pdfFileName(termoTitle(QStringLiteral("A\\B:C*D?E<F>G|H\tI"))),
              QStringLiteral("Termo A_B_C_D_E_F_G_H_I.pdf"));
}

TEST_F(MemberDocs, ConsentTermReadsTheDateInPortuguese)
{
    const UnionHeader h = loadUnionHeader(db, kUnion);
    // The holder's fields are positional; the last one, "77", is printed as the registration
    // number in "mat. Nº 77".
    const raffle::MemberHolder m{1, QStringLiteral("ANA TERMO"), QStringLiteral("111.222.333-96"), QStringLiteral("55"),
                                 QStringLiteral("RUA B"), QStringLiteral("LINHA C"), QStringLiteral("VALE VERDE"),
                                 QStringLiteral("77")};
    const QString path = render(rpTermoConsentimento(), memberTermData(h, m, QStringLiteral("VALE VERDE"), QDate(2024, 3, 5)), "termo");
    const QString text = pdfText(path);
    // The date 2024-03-05 is written in Portuguese words with a zero-padded day even under the C
    // locale, after the city given with "-RS" appended.
    EXPECT_TRUE(text.contains(QStringLiteral("VALE VERDE-RS, 05 de março de 2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TERMO DE CONSENTIMENTO PARA TRATAMENTO DE DADOS PESSOAIS")));
    EXPECT_TRUE(text.contains(QStringLiteral("eu ANA TERMO, inscrito(a) no CPF sob n° 111.222.333-96")));
    EXPECT_TRUE(text.contains(QStringLiteral("mat. Nº 77 AUTORIZO")));
    EXPECT_EQ(pdfPages(path), 1);

    // A staff holder fills the same template with a profession and an employment clause instead of
    // a registration number.
    const raffle::StaffHolder f{2, QStringLiteral("BIA FUNC"), QStringLiteral("1"), QStringLiteral("RG9"),
                                QStringLiteral("SECRETÁRIA"), QStringLiteral("RUA D"), QStringLiteral("VALE VERDE")};
    const QString staff = pdfText(render(rpTermoConsentimento(), staffTermData(h, f, QStringLiteral("VALE VERDE"), QDate(2024, 3, 5)),
                                         "termo-funcionario"));
    EXPECT_TRUE(staff.contains(QStringLiteral("profissão: SECRETÁRIA")));
    EXPECT_TRUE(staff.contains(QStringLiteral("vínculo empregatício")));
}

TEST_F(MemberDocs, CardPageShowsTheIssuedCardsOnly)
{
    const UnionHeader h = loadUnionHeader(db, kUnion);
    const raffle::MemberHolder m{1, QStringLiteral("ANA CARTELA"), QStringLiteral("111"), {}, {}, {}, {},
                                 QStringLiteral("77")};
    // Each issued card is a pair of kind and number; two pairs give two cards, with numbers padded
    // to six digits, 42 to "000042".
    QString text = pdfText(render(rpCartelas(), memberCardsData(h, m, {{raffle::kBalcao, 42}, {raffle::kSindical, 43}}),
                                  "cartelas"));
    EXPECT_EQ(count(text, QStringLiteral("Número para participação no SORTEIO:")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("000042")));
    EXPECT_TRUE(text.contains(QStringLiteral("000043")));
    // This date is not among the arguments and is expected on the card page.
    EXPECT_TRUE(text.contains(QStringLiteral("12 de janeiro de 2024")));
    // With only the union-dues card, the page carries that card's label alone and no dues or
    // yearly-fee card.
    const QString path = render(rpCartelas(), memberCardsData(h, m, {{raffle::kSindical, 43}}), "cartela-sindical");
    text = pdfText(path);
    EXPECT_EQ(pdfPages(path), 1);
    EXPECT_EQ(count(text, QStringLiteral("Número para participação no SORTEIO:")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Contribuição Sindical")));
    EXPECT_FALSE(text.contains(QStringLiteral("Mensalidade/Anuidade")));

    const raffle::StaffHolder f{2, QStringLiteral("BIA FUNC"), QStringLiteral("222"), {}, {}, {}, {}};
    // The staff card pads 7 to "000007" and has no registration field.
    text = pdfText(render(rpCartelaFuncionario(), staffCardData(h, f, 7), "cartela-funcionario"));
    EXPECT_TRUE(text.contains(QStringLiteral("Campanha FUNCIONÁRIO(A) PREMIADO(A)")));
    EXPECT_TRUE(text.contains(QStringLiteral("000007")));
    EXPECT_FALSE(text.contains(QStringLiteral("Matrícula:")));
}

// Whether any pixel of the page is (about) this colour.
bool hasColour(const QImage& page, QRgb want)
{
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) {
            const QRgb p = page.pixel(x, y);
            if (qAbs(qRed(p) - qRed(want)) < 4 && qAbs(qGreen(p) - qGreen(want)) < 4 && qAbs(qBlue(p) - qBlue(want)) < 4)
                return true;
        }
    return false;
}

// Rows whose last flag is false form the first group, and each group gets its own header and
// "Total: n" line.
TEST_F(MemberDocs, ListOfCardsGroupsNotEligibleFirstInTheirColours)
{
    const UnionHeader h = loadUnionHeader(db, kUnion);
    // The third row alone has the last flag true, so it alone forms the second group; the first
    // row comes before the second although its name sorts later, so the group is not in name
    // order.
    const QList<raffle::MemberListRow> rows{
        {QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("BENTO"), QStringLiteral("Sindical"), 12,
         QStringLiteral("NAO"), QStringLiteral("SIM"), false},
        {QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("ANTONIO"), QStringLiteral("Balcao"), 9,
         QStringLiteral("SIM"), QStringLiteral("NAO"), false},
        {QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("ZULMIRA"), QStringLiteral("Balcao"), 1234,
         QStringLiteral("SIM"), QStringLiteral("SIM"), true}};
    const QByteArray pdf = report::renderPdf(rpListaCartelas(), memberListData(h, rows));
    const QString text = pdfText(store(pdf, QStringLiteral("lista-cartelas")));
    const qsizetype bento = text.indexOf(QStringLiteral("BENTO")), antonio = text.indexOf(QStringLiteral("ANTONIO")),
                    first = text.indexOf(QStringLiteral("Total: 2")), zulmira = text.indexOf(QStringLiteral("ZULMIRA")),
                    second = text.indexOf(QStringLiteral("Total: 1"));
    // Because the first index must be at least 0 and each later one strictly greater, the chain
    // also proves that every text was found.
    EXPECT_TRUE(bento >= 0 && bento < antonio && antonio < first && first < zulmira && zulmira < second)
        << text.toStdString();
    // One column header per group.
    EXPECT_EQ(count(text, QStringLiteral("Matricula CPF Nome Tipo Número Termo Cartão")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("ZULMIRA Balcao 1234 SIM SIM")));

    // QPdfDocument reads from a QIODevice, so the PDF bytes are wrapped in a read-only QBuffer.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    ASSERT_EQ(doc.pageCount(), 1);
    // Page 0 is rendered at 620x877 and converted to RGB32 so pixel() returns comparable RGB
    // values.
    const QImage page = doc.render(0, QSize(620, 877)).convertToFormat(QImage::Format_RGB32);
    // Each of the four fill colours must appear somewhere on the page.
    for (QRgb c : {qRgb(0xF5, 0xDB, 0xC2), qRgb(0xEF, 0xAB, 0x9A), qRgb(0xB8, 0xE4, 0xBA), qRgb(0x7C, 0xCD, 0x81)})
        EXPECT_TRUE(hasColour(page, c)) << std::hex << c;

    // Only eligible cards: no orange group at all.
    const QByteArray onlyGreen = report::renderPdf(rpListaCartelas(), memberListData(h, {rows[2]}));
    const QString green = pdfText(store(onlyGreen, QStringLiteral("lista-cartelas-aptos")));
    // One group, one header.
    EXPECT_EQ(count(green, QStringLiteral("Matricula CPF")), 1);

    const QString staff = pdfText(store(
        report::renderPdf(rpListaCartelasFuncionarios(),
                          staffListData(h, {{QStringLiteral("999"), QStringLiteral("BIA FUNC"), 77}})),
        QStringLiteral("lista-cartelas-funcionarios")));
    EXPECT_TRUE(staff.contains(QStringLiteral("CPF Nome Número")));
    // The staff list prints the number 77 unpadded.
    EXPECT_TRUE(staff.contains(QStringLiteral("999 BIA FUNC 77")));
}

}  // namespace
