// The general list drawn into a PDF and read back with poppler.

#include <QLocale>
#include <gtest/gtest.h>

#include "printing/listreport.h"
#include "printing/render/pdfrender.h"
#include "support/pdftext.h"

using namespace qv;
using namespace qv::printing;
using members::ListField;
using members::ListOption;
using members::ListOptions;

namespace {

// Builds n rows numbered from 1 and zero-padded to three digits, with localidade cycling LINHA 1,
// LINHA 2, LINHA 0 (i % 3) and one fixed last monthly payment.
QList<members::ListRow> people(int n)
{
    QList<members::ListRow> rows;
    for (int i = 1; i <= n; ++i) {
        members::ListRow r;
        r.nome = QStringLiteral("SÓCIO %1").arg(i, 3, 10, QLatin1Char('0'));
        r.cpf = QStringLiteral("000.000.%1-00").arg(i, 3, 10, QLatin1Char('0'));
        r.localidade = QStringLiteral("LINHA %1").arg(i % 3);
        r.mensa = QStringLiteral("3/2024");
        rows << r;
    }
    return rows;
}

// Union header drawn at the top of each list; the JPEG logo is the single image the PDF is
// expected to contain.
UnionHeader header()
{
    UnionHeader h;
    h.nome = QStringLiteral("SINDICATO DOS TRABALHADORES RURAIS DE VALE VERDE");
    h.endereco = QStringLiteral("RUA DA ESTAÇÃO, 12");
    h.cep = QStringLiteral("95000-000");
    h.municipio = QStringLiteral("VALE VERDE");
    h.cnpj = QStringLiteral("11.222.333/0001-44");
    h.logo = test::jpegLogo();
    return h;
}

TEST(ListPdf, TitleDateBlocksTotalAndPages)
{
    // Set here and reset at the end of the test; no ASSERT in between can skip the reset.
    QLocale::setDefault(QLocale::c());
    ListOptions o;
    // The Inadimplentes option is what gives the title "Lista de Sócios Inadimplentes".
    o.option = ListOption::Inadimplentes;
    for (ListField f : {ListField::CPF, ListField::Localidade, ListField::Mensa, ListField::Assinatura})
        o.tick(f);
    // Fixed date, so the header reads "Data: 07/05/2024".
    const QDate hoje(2024, 5, 7);

    const QString full = test::store(renderPdf(rpLista(o, ListShow()), listData(header(), o, people(3), hoje)),
                                     QStringLiteral("lista-inadimplentes"));
    const QString t = test::pdfText(full);
    for (const char* expected :
         {"SINDICATO DOS TRABALHADORES RURAIS DE VALE VERDE", "CNPJ 11.222.333/0001-44", "Lista de Sócios Inadimplentes",
          "Data: 07/05/2024", "Nome: SÓCIO 001 CPF: 000.000.001-00", "Localidade: LINHA 1 Ult. Men.: 3/2024",
          "Assinatura:", "Número total de Sócios: 3", "Página: 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(t);
    // One "Nome:" block per row: three rows, three blocks.
    EXPECT_EQ(test::count(t, QStringLiteral("Nome:")), 3);
    EXPECT_EQ(test::pdfImages(full).size(), 1);

    // A long list runs over pages, each numbered; the three show options
    // off leave out the date, the total and the numbers.
    ListOptions all;
    // Ticks every field index from 0 to kListFields − 1, making each row's block as tall as it can
    // be.
    for (int f = 0; f < members::kListFields; ++f)
        all.tick(ListField(f));
    const QString longList = test::store(renderPdf(rpLista(all, ListShow()), listData(header(), all, people(40), hoje)),
                                         QStringLiteral("lista-longa"));
    // 40 rows with every field ticked must fill at least five pages.
    EXPECT_GE(test::pdfPages(longList), 5);
    const QString lt = test::pdfText(longList);
    EXPECT_TRUE(lt.contains(QStringLiteral("Página: 5")));
    EXPECT_TRUE(lt.contains(QStringLiteral("Número total de Sócios: 40")));
    EXPECT_EQ(test::count(lt, QStringLiteral("Lista Geral de Sócios")), 1);  // the title once, on the first page

    // All three show options off: no date, no total and no page numbers.
    const ListShow none{false, false, false};
    const QString bare = test::pdfText(
        test::store(renderPdf(rpLista(all, none), listData(header(), all, people(40), hoje)), QStringLiteral("lista-sem")));
    EXPECT_TRUE(bare.contains(QStringLiteral("Lista Geral de Sócios")));
    for (const char* absent : {"Data:", "Número total", "Página:"})
        EXPECT_FALSE(bare.contains(QString::fromUtf8(absent))) << absent;
    QLocale::setDefault(QLocale::system());
}

}  // namespace
