// The arrears list, the charge letters and the batch's receipts drawn into
// PDFs and read back: one letter or receipt a page, the Pix charge's QR
// symbol read by zbarimg and decoded field by field, nothing of the Pix
// printed while the union has no key. QUORVO_KEEP_PDF=<folder> keeps them.

#include <gtest/gtest.h>

#include "dues/pix.h"
#include "printing/arrearsreport.h"
#include "printing/receiptpages.h"
#include "printing/render/pdfrender.h"
#include "printing/render/receiptprint.h"
#include "support/pdftext.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::printing;

namespace {

// The union code on every header. It appears in each Pix txid as "S" + code + "M" + matricula, for
// example S7343M321.
const QString kUnion = QStringLiteral("7343");

// The QR symbols of one page, read back as a phone would.
QStringList qrOf(const QString& pdf, int page)
{
    // The page is rendered at 200 dpi to a PNG in the scratch folder. -singlefile makes pdftoppm
    // write png + ".png", the name zbarimg is given. zbarimg prints one raw payload per line, so
    // an empty list means no symbol was found on the page.
    const QString png = test::scratch().filePath(QStringLiteral("page%1").arg(page));
    test::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                           QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                           QString::number(page), QStringLiteral("-singlefile"), pdf, png});
    QProcess z;
    z.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")});
    z.waitForFinished(60000);
    return QString::fromUtf8(z.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The Pix key, name and city are filled only when pix is true; otherwise the header has none, as a
// union without a key would.
UnionHeader header(bool pix)
{
    UnionHeader h;
    h.codStr = kUnion;
    h.nome = QStringLiteral("SINDICATO DOS TRABALHADORES RURAIS DE SÃO JOSÉ DO CEDRO");
    h.endereco = QStringLiteral("RUA DAS PALMEIRAS, 45");
    h.cep = QStringLiteral("89930-000");
    h.municipio = QStringLiteral("SÃO JOSÉ DO CEDRO");
    h.cnpj = QStringLiteral("11.222.333/0001-81");
    h.fone = QStringLiteral("(49) 3643-1234");
    if (pix) {
        h.pixChave = QStringLiteral("11222333000181");
        h.pixNome = QStringLiteral("STR de São José do Cedro");
        h.pixCidade = QStringLiteral("São José do Cedro");
    }
    return h;
}

// Returns the value of one field id, or an empty string when the id is missing or the payload
// cannot be split. The nested templates 62 and 26 are read by calling field again on the outer
// field's value.
QString field(const QString& payload, const QString& id)
{
    for (const auto& [k, v] : dues::pix::fields(payload).value_or(QList<QPair<QString, QString>>{}))
        if (k == id)
            return v;
    return QString();
}

QVector<dues::ArrearsRow> twoMembers()
{
    // Row a owes 4 months at 30.00, for 120.00. Row b copies a and then changes its name (with <,
    // > and & to test that they print as text), matricula and value: 3 months at 24.00, for 72.00.
    dues::ArrearsRow a;
    a.idSocio = 1;
    a.nome = QStringLiteral("JOÃO DA SILVA");
    a.matricula = QStringLiteral("321");
    a.cpf = QStringLiteral("123.456.789-09");
    a.endereco = QStringLiteral("LINHA BONITA");
    a.localidade = QStringLiteral("SÃO ROQUE");
    a.mensal = Money::fromCents(3000);
    a.owed = 4;
    dues::ArrearsRow b = a;
    b.idSocio = 2;
    b.nome = QStringLiteral("MARIA <ROSA> & FILHAS");
    b.matricula = QStringLiteral("45");
    b.mensal = Money::fromCents(2400);
    b.owed = 3;
    return {a, b};
}

}  // namespace

TEST(ChargeLetters, OneLetterAPageWithAPixChargeAPhoneReads)
{
    const QVector<dues::ArrearsRow> rows = twoMembers();
    // One list of months per row. Row a's March to May are consecutive and August stands alone,
    // which prints as "Mar/2026 a Mai/2026, Ago/2026".
    const QVector<QVector<dues::YearMonth>> months{{{2026, 3}, {2026, 4}, {2026, 5}, {2026, 8}},
                                                    {{2026, 10}, {2026, 11}, {2026, 12}}};
    const QString path = test::store(chargeLettersPdf(header(true), rows, months), QStringLiteral("cartas-pix"));
    // One letter a page: two rows make two pages.
    ASSERT_EQ(test::pdfPages(path), 2);
    const QString t = test::pdfText(path);
    EXPECT_EQ(test::count(t, QStringLiteral("AVISO DE COBRANÇA DE MENSALIDADES")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("JOÃO DA SILVA"))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("MARIA <ROSA> & FILHAS")));
    EXPECT_TRUE(t.contains(QStringLiteral("Mar/2026 a Mai/2026, Ago/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total devido: R$ 120,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total devido: R$ 72,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Fone: (49) 3643-1234")));
    EXPECT_TRUE(t.contains(QStringLiteral("RUA DAS PALMEIRAS, 45 - CEP 89930-000")));
    EXPECT_TRUE(t.contains(QStringLiteral("Assinatura e/ou carimbo do Sindicato")));
    EXPECT_TRUE(t.contains(QStringLiteral("Chave Pix: 11222333000181")));

    // Spaces are removed from the page text so that the copy-and-paste payload can be found
    // however the text extraction split it.
    QString compact = t;
    compact.remove(QLatin1Char(' '));
    struct Expect {
        int page;
        const char* amount;
        const char* txid;
    };
    // Page 1 is João (120.00, matricula 321) and page 2 is Maria (72.00, matricula 45).
    for (const Expect& e : {Expect{1, "120.00", "S7343M321"}, Expect{2, "72.00", "S7343M45"}}) {
        SCOPED_TRACE(e.page);
        const QStringList read = qrOf(path, e.page);
        ASSERT_EQ(read.size(), 1) << "one symbol on the page";
        const QString p = read.first();
        EXPECT_TRUE(dues::pix::crcHolds(p)) << qPrintable(p);
        EXPECT_EQ(field(p, QStringLiteral("54")), QString::fromLatin1(e.amount));
        // The payload drops accents, and the city is cut to 15 characters: "São José do Cedro"
        // becomes "Sao Jose do Ced". The key sits in field 01 inside template 26.
        EXPECT_EQ(field(p, QStringLiteral("59")), QStringLiteral("STR de Sao Jose do Cedro"));
        EXPECT_EQ(field(p, QStringLiteral("60")), QStringLiteral("Sao Jose do Ced"));
        EXPECT_EQ(field(field(p, QStringLiteral("62")), QStringLiteral("05")), QString::fromLatin1(e.txid));
        EXPECT_EQ(field(field(p, QStringLiteral("26")), QStringLiteral("01")), QStringLiteral("11222333000181"));
        // The copy-and-paste text under the symbol is the same payload.
        EXPECT_TRUE(compact.contains(QString(p).remove(QLatin1Char(' ')))) << qPrintable(p);
    }

    // Without a key: the same letters, no symbol, no Pix text.
    const QString plain = test::store(chargeLettersPdf(header(false), rows, months), QStringLiteral("cartas-sem-pix"));
    // The same two letters without a key, and neither the word Pix nor a symbol anywhere.
    EXPECT_EQ(test::pdfPages(plain), 2);
    EXPECT_FALSE(test::pdfText(plain).contains(QStringLiteral("Pix")));
    EXPECT_TRUE(qrOf(plain, 1).isEmpty());
}

TEST(ChargeLetters, ArrearsListAndBatchReceiptsOneAPage)
{
    const QVector<dues::ArrearsRow> rows = twoMembers();
    dues::ArrearsFilter f;
    f.minMonths = 3;
    f.localidade = QStringLiteral("SÃO ROQUE");
    // The list is drawn for a minimum of 3 months in SÃO ROQUE, dated 14 December 2026.
    const QString list = test::store(report::renderPdf(rpInadimplencia(), arrearsData(header(false), f, rows,
                                                                                      QDate(2026, 12, 14))),
                                     QStringLiteral("inadimplencia"));
    const QString t = test::pdfText(list);
    EXPECT_TRUE(t.contains(QStringLiteral("Sócios em Atraso com as Mensalidades")));
    // The heading restates the filter used: the minimum months and the locality.
    EXPECT_TRUE(t.contains(QStringLiteral("Devendo 3 meses ou mais - Localidade: SÃO ROQUE")));
    // A row prints matricula, name, locality, months owed, monthly value and total, with comma
    // decimals.
    EXPECT_TRUE(t.contains(QStringLiteral("321 JOÃO DA SILVA SÃO ROQUE 4 30,00 120,00"))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Número de sócios em atraso: 2")));
    // 120.00 + 72.00 = 192.00.
    EXPECT_TRUE(t.contains(QStringLiteral("Total devido: R$ 192,00")));
    const Sheet sheet = arrearsSheet(rows);
    EXPECT_EQ(sheet.rows.size(), 2);
    // The sheet's columns from index 8 on are months owed, monthly value and total, written with
    // dot decimals.
    EXPECT_EQ(sheet.rows[1].mid(8), (QStringList{"3", "24.00", "72.00"}));

    // Three receipts of two copies each: three pages, each with its own
    // member's Pix charge of one month.
    QList<DuesReceipt> receipts;
    // Three receipts numbered 501 to 503, for matriculas 70 to 72. Each is for 90.00 at a monthly
    // value of 30.00 and is printed in two copies.
    for (int i = 0; i < 3; ++i) {
        DuesReceipt r;
        r.recibo = 501 + i;
        r.idSocio = 10 + i;
        r.nome = QStringLiteral("SÓCIO %1").arg(i);
        r.matricula = QString::number(70 + i);
        r.total = Money::fromCents(9000);
        r.data = QDate(2026, 5, 4);
        r.referenciaLonga = QStringLiteral("Março Abril Maio de 2026");
        r.vias = 2;
        r.mensalidade = Money::fromCents(3000);
        receipts << r;
    }
    const QString pdf = test::store(duesReceiptsPdf(header(true), receipts), QStringLiteral("recibos-lote"));
    // One receipt a page, each page holding both of its copies.
    ASSERT_EQ(test::pdfPages(pdf), 3);
    const QString rt = test::pdfText(pdf);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::count(rt, QStringLiteral("RECIBO Nº 0050%1").arg(i + 1)), 2);
    // Page 2 is receipt 502, matricula 71; it may show one symbol per copy, hence the duplicates
    // removed below.
    QStringList read = qrOf(pdf, 2);
    EXPECT_GE(read.size(), 1);
    read.removeDuplicates();
    ASSERT_EQ(read.size(), 1) << "both copies carry the same charge";
    // The charge is one month's 30.00, not the receipt's total of 90.00.
    EXPECT_EQ(field(read.first(), QStringLiteral("54")), QStringLiteral("30.00"));
    EXPECT_EQ(field(field(read.first(), QStringLiteral("62")), QStringLiteral("05")), QStringLiteral("S7343M71"));
    // Without a key the receipt is the one it always was.
    const QString old = test::store(duesReceiptsPdf(header(false), receipts.mid(0, 1)), QStringLiteral("recibo-sem-pix"));
    const QString ot = test::pdfText(old);
    EXPECT_TRUE(ot.contains(QStringLiteral("Matrícula: 70")));
    EXPECT_FALSE(ot.contains(QStringLiteral("Pix")));
}
