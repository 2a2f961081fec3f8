// Page receipts and text printing drawn into real PDFs and read back with
// poppler: the text a person would see on paper. QUORVO_KEEP_PDF=<folder>
// keeps the PDFs for looking at.

#include <QPrinter>
#include <gtest/gtest.h>

#include "printing/extenso.h"
#include "printing/receiptpages.h"
#include "printing/render/pdfrender.h"
#include "printing/render/receiptprint.h"
#include "printing/render/textprint.h"
#include "printing/textreceipt.h"
#include "support/pdftext.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::printing;

namespace {

using test::collapsed;
using test::count;
using test::jpegLogo;
using test::pdfPages;
using test::pdfText;
using test::printedPath;
using test::store;

// The union code is shared by testUnion and both receipt tests, so each one loads its header from
// the same Config row.
const QString kUnion = QStringLiteral("7511");
// The name mixes accented letters with &, < and >, so each count below fails if the PDF text loses
// an accent or treats part of the name as markup.
const QString kUnionName = QStringLiteral("SINDICATO DOS TRABALHADORES RURAIS DE SÃO JOÃO & <NORTE>");

// Creates the union and fills its Config row through the admin connection, then reads the header
// back through the app connection. The tests therefore print the header as the application loads
// it, logo included.
UnionHeader testUnion()
{
    test::makeUnion(kUnion);
    // Every field the receipt headers print is set here. Address, CEP and municipio come back
    // joined on one line, and the municipio appears again in the place-and-date line under each
    // receipt.
    test::adminExec(QStringLiteral("UPDATE Config SET nome = ?, endereco = ?, cep = ?, municipio = ?, cnpj = ?, "
                                   "logo = ? WHERE codstr = ?"),
                    {kUnionName, QStringLiteral("RUA DAS FLORES, 120"), QStringLiteral("95800-000"),
                     QStringLiteral("SÃO JOÃO"), QStringLiteral("12.345.678/0001-95"), jpegLogo(), kUnion});
    return loadUnionHeader(test::appDb(QStringLiteral("pages")), kUnion);
}

}  // namespace

TEST(ReceiptPages, DuesReceiptOneBlockPerCopy)
{
    const UnionHeader h = testUnion();
    // The stored JPEG must survive the round trip through loadUnionHeader, since every receipt
    // drawn below carries it.
    ASSERT_FALSE(h.logo.isEmpty());
    DuesReceipt r;
    r.recibo = 42;
    r.idSocio = 7;
    r.nome = QStringLiteral("ANA \"PRETA\" <SOUZA> & FILHOS");
    r.cpf = QStringLiteral("123.456.789-09");
    r.matricula = QStringLiteral("77");
    r.endereco = QStringLiteral("LINHA SÃO PEDRO, KM 4");
    r.localidade = QStringLiteral("INTERIOR");
    // 123456 cents is R$ 1234,56, the figure that both the Valor line and the words line are
    // checked against.
    r.total = Money::fromCents(123456);
    r.data = QDate(2017, 1, 25);
    r.referenciaLonga = QStringLiteral("Janeiro Fevereiro de 2017");
    r.idUltimaMensalidade = 315;
    r.usuario = QStringLiteral("OPERADOR");

    // The two codes share their prefix but neither contains the other, so count can tell copies
    // carrying one from copies carrying the other.
    const QString nine = QStringLiteral("Autencicação: 0000007000042000000315");
    const QString ten = QStringLiteral("Autencicação: 00000070000420000000315");
    // Every copy count must still fit on one page, with each checked line appearing once per copy.
    for (int vias : {1, 2, 3}) {
        SCOPED_TRACE(vias);
        r.vias = vias;
        const QString path = store(duesReceiptPdf(h, r), QStringLiteral("rpRecibo-%1").arg(vias));
        EXPECT_EQ(pdfPages(path), 1);
        const QString t = pdfText(path);
        // The receipt number 42 is printed zero-padded to five digits.
        EXPECT_EQ(count(t, QStringLiteral("RECIBO Nº 00042")), vias) << qPrintable(t);
        EXPECT_EQ(count(t, kUnionName), vias);
        EXPECT_EQ(count(t, QStringLiteral("RUA DAS FLORES, 120 - CEP 95800-000 - SÃO JOÃO")), vias);
        EXPECT_EQ(count(t, QStringLiteral("CNPJ 12.345.678/0001-95")), vias);
        EXPECT_EQ(count(t, QStringLiteral("Valor R$ 1234,56")), vias);
        EXPECT_EQ(count(t, QStringLiteral("ANA \"PRETA\" <SOUZA> & FILHOS - CPF:123.456.789-09")), vias);
        EXPECT_EQ(count(t, QStringLiteral("Matrícula: 77")), vias);
        EXPECT_EQ(count(t, QStringLiteral("LINHA SÃO PEDRO, KM 4 - INTERIOR")), vias);
        // The spelled-out value is matched exactly as the words code writes it, including the
        // blank before the comma.
        EXPECT_EQ(count(t, QStringLiteral("UM MIL , DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS")),
                  vias);
        EXPECT_EQ(count(t, QStringLiteral("Janeiro Fevereiro de 2017")), vias);
        // The place is the union's municipio, and r.data is written with the month's name.
        EXPECT_EQ(count(t, QStringLiteral("SÃO JOÃO, 25 de janeiro de 2017")), vias);
        EXPECT_EQ(count(t, QStringLiteral("Usuário: OPERADOR")), vias);
        // For 1, 2 and 3 copies the shorter code is expected 1, 1 and 2 times, and the longer one
        // 0, 1 and 1 times. So every copy except the second carries the shorter code.
        EXPECT_EQ(count(t, nine), vias == 1 ? 1 : vias - 1);
        EXPECT_EQ(count(t, ten), vias >= 2 ? 1 : 0) << "the second copy's code is one digit longer";
        EXPECT_EQ(count(t, QStringLiteral("Assinatura e/ou carimbo do Sindicato")), vias);
    }
}

TEST(ReceiptPages, CashReceiptsByKind)
{
    const UnionHeader h = testUnion();
    // Each row pairs a receipt kind with its template and both copy flags. It gives the number of
    // blocks expected on the page and the texts that change with the kind.
    struct Case {
        const char* name;
        char tipo;
        CashTemplate modelo;
        bool duasViasSaida, duasViasEntrada;
        int blocks;
        const char* recebi;      // first line as printed
        const char* assinatura;
        const char* heading;
    };
    const char* exitHeading = "Pagos pela Entidade na quitação correspondente a especificação abaixo:";
    const char* entryHeading = "em pagamento por conta da especificação abaixo:";
    const char* sindicato = "Assinatura e/ou carimbo do Sindicato";
    const QString union_ = kUnionName;
    // For S and E rows the block count follows only the flag named after the kind (duasViasSaida
    // for S, duasViasEntrada for E), and the other flag has no effect. The C row expects two
    // blocks with both flags off, and the F row one block with both on.
    const Case cases[] = {
        {"rpSaida-S", 'S', CashTemplate::Saida, false, true, 1, "Recebi de", "JOÃO & <FILHOS>", exitHeading},
        {"rpSaida-S2", 'S', CashTemplate::Saida, true, false, 2, "Recebi de", "JOÃO & <FILHOS>", exitHeading},
        {"rpEntrada-E", 'E', CashTemplate::Entrada, true, false, 1, "Recebemos de JOÃO & <FILHOS>", sindicato,
         entryHeading},
        {"rpEntrada-E2", 'E', CashTemplate::Entrada, false, true, 2, "Recebemos de JOÃO & <FILHOS>", sindicato,
         entryHeading},
        {"rpEntrada-C", 'C', CashTemplate::Entrada, false, false, 2, "Recebemos de JOÃO & <FILHOS>", sindicato,
         entryHeading},
        {"rpEntrada-F", 'F', CashTemplate::Entrada, true, true, 1, "Recebemos de JOÃO & <FILHOS>", sindicato,
         entryHeading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CashReceipt r;
        r.numero = QStringLiteral("123");
        r.tipo = QLatin1Char(c.tipo);
        r.modelo = c.modelo;
        r.idPessoa = 15;
        r.idRecibo = 4567;
        r.nome = QStringLiteral("JOÃO & <FILHOS>");
        r.data = QDate(2024, 3, 5);
        // 21550050 cents is R$ 215500,50, which puts thousands into both the figures and the words
        // line.
        r.total = Money::fromCents(21550050);
        r.duasViasSaida = c.duasViasSaida;
        r.duasViasEntrada = c.duasViasEntrada;
        r.usuario = QStringLiteral("CAIXA");
        // Eight items are more than the receipt lists, so the checks below show where the list is
        // cut.
        for (int i = 1; i <= 8; ++i)
            r.itens.append({QStringLiteral("CONTA %1").arg(i), QStringLiteral("EXTRA %1").arg(i),
                            Money::fromCents(100 * i)});
        QString message;
        const QString path = store(cashReceiptPdf(h, r, &message), QString::fromLatin1(c.name));
        // message stays empty when the value can be put into words.
        EXPECT_TRUE(message.isEmpty());
        EXPECT_EQ(pdfPages(path), 1);
        const QString t = pdfText(path);
        const int n = c.blocks;
        EXPECT_EQ(count(t, QStringLiteral("RECIBO Nº: 123")), n) << qPrintable(t);
        EXPECT_EQ(count(t, QStringLiteral("Valor R$ 215500,50")), n);
        EXPECT_EQ(count(t, QStringLiteral(" CNPJ 12.345.678/0001-95")), n);
        EXPECT_EQ(count(t, QString::fromUtf8(c.recebi)), n);
        // For S the union follows "Recebi de" and the person's name is the signature line. E, C
        // and F name the person after "Recebemos de" and leave the signature to the union.
        if (c.tipo == 'S') {
            EXPECT_EQ(count(t, QStringLiteral("Recebi de ") + union_), n) << "an exit receipt names the union";
        }
        EXPECT_EQ(count(t, QStringLiteral("a importância líquida supra de R$ 215500,50")), n);
        EXPECT_EQ(count(t, QStringLiteral("DUZENTOS E QUINZE MIL , QUINHENTOS REAIS E CINQUENTA CENTAVOS")), n);
        EXPECT_EQ(count(t, QString::fromUtf8(c.heading)), n);
        EXPECT_EQ(count(t, QString::fromUtf8(c.assinatura)), n);
        // A C receipt lists only its first item, without the extra text and with no blank between
        // R$ and the value.
        if (c.tipo == 'C') {
            EXPECT_EQ(count(t, QStringLiteral("CONTA 1 R$1,00")), n) << "an order payment prints its one line";
            EXPECT_EQ(count(t, QStringLiteral("CONTA 2")), 0);
        } else {
            for (int i = 1; i <= 6; ++i)
                EXPECT_EQ(count(t, QStringLiteral("CONTA %1 EXTRA %1 R$%1,00").arg(i)), n);
            EXPECT_EQ(count(t, QStringLiteral("CONTA 7")), 0) << "six item lines at most";
        }
        EXPECT_EQ(count(t, QStringLiteral("SÃO JOÃO, 05 de março de 2024")), n);
        EXPECT_EQ(count(t, QStringLiteral("Usuário: CAIXA")), n);
        // The expected code reads as 000015, 000123 and 0004567 run together, matching idPessoa,
        // numero and idRecibo.
        EXPECT_EQ(count(t, QStringLiteral("Autencicação: 0000015123000004567")), n);
    }

    // Over the limit: the receipt still prints, with the words line empty.
    CashReceipt big;
    big.numero = QStringLiteral("9");
    big.tipo = QLatin1Char('E');
    big.modelo = CashTemplate::Entrada;
    // 100000000000 cents is R$ 1000000000,00, more than the words code can write. cashReceiptPdf
    // reports kExtensoImpossivel through message, yet the figure is still printed.
    big.total = Money::fromCents(100000000000);
    QString message;
    const QString path = store(cashReceiptPdf(h, big, &message), QStringLiteral("rpEntrada-limite"));
    EXPECT_EQ(message, kExtensoImpossivel);
    const QString t = pdfText(path);
    EXPECT_EQ(count(t, QStringLiteral("Valor R$ 1000000000,00")), 1);
    EXPECT_EQ(count(t, QStringLiteral("REAIS")), 0);
}

TEST(ReportRender, RepeatedBandsBreakPagesAndPrintFromThePdf)
{
    // A page header whose label uses {{titulo}} and {{pagina}}, and a row band repeated once per
    // entry of d.rows["linhas"]. The row's label mixes a row field (n) with a document field
    // (titulo).
    report::Template t;
    t.name = QStringLiteral("lista");
    report::Band header;
    header.kind = report::Band::Kind::PageHeader;
    header.heightMm = 12;
    header.elements << report::Element::label({0, 0, 190, 8}, QStringLiteral("{{titulo}} - página {{pagina}}"), 12,
                                              true, report::Align::Center);
    report::Band row;
    row.heightMm = 50;
    row.repeatOver = QStringLiteral("linhas");
    row.elements << report::Element::frame({0, 0, 190, 48});
    row.elements << report::Element::label({4, 4, 180, 6}, QStringLiteral("linha {{n}} de {{titulo}}"));
    t.bands << header << row;

    report::Data d;
    // The title carries < and >, so the rendered text is checked for those literal characters.
    d.fields.insert(QStringLiteral("titulo"), QStringLiteral("Sócios <ativos>"));
    for (int i = 1; i <= 12; ++i)
        d.rows[QStringLiteral("linhas")].append({{QStringLiteral("n"), QString::number(i)}});

    // 277 mm of page less a 12 mm header hold five 50 mm rows.
    const QByteArray pdf = report::renderPdf(t, d);
    const QString path = store(pdf, QStringLiteral("lista"));
    // Twelve rows at five per page need three pages, holding 5, 5 and 2 rows.
    EXPECT_EQ(pdfPages(path), 3);
    const QString text = pdfText(path);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(count(text, QStringLiteral("linha %1 de Sócios <ativos>").arg(i)), 1) << i;
    // Only the third page's header names page 3, which shows {{pagina}} is filled page by page.
    EXPECT_EQ(count(text, QStringLiteral("Sócios <ativos> - página 3")), 1);

    // The printer writes a PDF file so its pages can be counted. printPdf must carry all three
    // pages of the stored PDF onto it, and must return false for bytes that are not a PDF.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = printedPath(QStringLiteral("lista-impressa"));
    printer.setOutputFileName(printed);
    ASSERT_TRUE(report::printPdf(pdf, printer));
    EXPECT_EQ(pdfPages(printed), 3);
    EXPECT_FALSE(report::printPdf(QByteArray("not a pdf"), printer));
}

TEST(TextPrinting, EveryLineReachesThePaperAcrossPages)
{
    UnionHeader h;
    h.nome = QStringLiteral("SINDICATO RURAL DE PEDRA BRANCA");
    h.cnpj = QStringLiteral("12.345.678/0001-95");
    CashReceipt r;
    r.numero = QStringLiteral("123");
    r.nome = QStringLiteral("JOÃO & <FILHOS>");
    r.idPessoa = 15;
    r.idRecibo = 4567;
    r.total = Money::fromCents(15000);
    r.itens.append({QStringLiteral("ALUGUEL"), QStringLiteral("SALA 2"), Money::fromCents(15000)});
    // A fixed agora keeps the printed date and time the same on every run.
    r.agora = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58));

    const QString one = printedPath(QStringLiteral("texto"));
    // cashTextLines with 1 builds one copy. Each non-blank line, trimmed, must be found in the PDF
    // text; blank lines are skipped because they leave nothing to find.
    ASSERT_TRUE(printTextReceipt(cashTextLines(h, r, 1), one));
    EXPECT_EQ(pdfPages(one), 1);
    const QString t = pdfText(one);
    for (const QString& line : printableLines(cashTextLines(h, r, 1))) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(t.contains(collapsed(line.trimmed()))) << qPrintable(line);
        }
    }

    QStringList many;
    // Two hundred lines are more than one page holds. The FIM suffix and the three-digit numbers
    // make each expected string match only its own line, so a line lost or printed twice at a page
    // break changes a count.
    for (int i = 1; i <= 200; ++i)
        many << QStringLiteral("LINHA %1 FIM").arg(i, 3, 10, QLatin1Char('0'));
    const QString long_ = printedPath(QStringLiteral("texto-longo"));
    ASSERT_TRUE(printTextReceipt(many, long_));
    EXPECT_GT(pdfPages(long_), 1);
    const QString lt = pdfText(long_);
    for (int i = 1; i <= 200; ++i)
        EXPECT_EQ(count(lt, QStringLiteral("LINHA %1 FIM").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
}
