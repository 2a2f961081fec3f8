// The tools of "Relatórios e Consultas" on their own, offscreen: the
// statement's messages, its preview and its spreadsheet opened on the
// desktop, the cheque look-up's lines accumulating, the accountant's code
// and the journal built with nothing said.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/bank.h"
#include "cashbook/contabil.h"
#include "cashbook/extrato.h"
#include "db/settings.h"
#include "printing/spreadsheet.h"
#include "relatorios_fixture.h"
#include "support/uisession.h"
#include "support/xlsxread.h"
#include "ui/datefield.h"
#include "ui/desktopopen.h"
#include "ui/pdfpreview.h"
#include "ui/picklist.h"
#include "ui/statementtools.h"

using namespace qv;
using test::find;
using test::rel::Doc;

namespace {

// The union code under which every row of this test is made and queried.
const QString kU = QStringLiteral("7967");

TEST(RelatoriosUi, StatementChequesCodeAndJournal)
{
    test::makeUnion(kU, QStringLiteral("STR DE LAVRAS"));
    const int master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    test::adminExec(QStringLiteral("UPDATE Config SET rubricaCaixa = '1001' WHERE codstr = ?"), {kU});
    const int conta = test::rel::rubrica(QStringLiteral("RubricaS"), kU, 1, QStringLiteral("901"),
                                         QStringLiteral("EVENTOS"), QStringLiteral("3101"));
    const int banco = test::rel::conta(kU, QStringLiteral("1234-5"), QStringLiteral("BANCO DO POVO"), 1201);
    const QDate hoje = QDate::currentDate();
    Doc d;
    d.codStr = kU;
    d.data = hoje;
    d.idNome = test::rel::pessoa(kU, QStringLiteral("JOSÉ DA SILVA"));
    d.numero = QStringLiteral("31");
    d.pagamento = QLatin1Char('C');
    d.idPagamento = test::rel::cheque(kU, banco, 100);
    test::rel::recibo(d, {{2, 1000, conta}});
    // d is reused, so the note shares the receipt's union, date and cheque payment; only its type,
    // name, number and cheque change.
    d.tipo = QLatin1Char('N');
    d.idNome = test::rel::empresa(kU, QStringLiteral("PAPELARIA CENTRAL"));
    d.numero = QStringLiteral("NF-7");
    d.idPagamento = test::rel::cheque(kU, banco, 101);
    test::rel::nota(d, {{1, 500, conta}});
    // Saves the letters to the installation settings file; the generated code checked below
    // depends on them.
    ASSERT_TRUE((contabil::CodeLetters{QStringLiteral("k"), QStringLiteral("Q")}).save(InstallationSettings::path()));

    ScriptedDialogs dialogs;
    auto dm = test::loggedIn(dialogs, QStringLiteral("relatorios-ui"), kU, master);
    // The tools are built on their own over the logged-in data module, outside the main window.
    StatementTools tools(*dm);
    tools.resize(1300, 420);
    tools.show();

    // The statement: its three messages in order, then the preview and the sheet.
    auto* imprimir = find<QPushButton>(&tools, "btnImprimirRelatorio");
    // Each of the three clicks supplies one more missing input, so the message indexes show the
    // order of checks: type, then dates, then rubric.
    imprimir->click();
    EXPECT_EQ(dialogs.messages.value(0), extrato::kSemTipo);
    auto* tipo = find<QComboBox>(&tools, "cbTipoRelatorio");
    tipo->setCurrentIndex(1);
    auto* de = find<ui::DateField>(&tools, "edtPeriodoDe");
    // An empty start date triggers the date message even once a type is chosen.
    de->setDate(QDate());
    imprimir->click();
    EXPECT_EQ(dialogs.messages.value(1), extrato::kSemDatas);
    de->setDate(hoje.addDays(-1));
    imprimir->click();
    EXPECT_EQ(dialogs.messages.value(2), extrato::kSemRubrica);
    auto* rubrica = find<ui::PickList>(&tools, "cbRubricaRelatorio");
    ASSERT_TRUE(rubrica->setCurrentId(conta));

    int pages = 0;
    // The preview's pages are counted and it is closed; both documents fit on one page.
    test::whenModal<PdfPreview>([&](PdfPreview* p) {
        pages = p->pageCount();
        p->close();
    });
    imprimir->click();
    EXPECT_EQ(pages, 1);

    QString opened;
    // The opener is replaced so the sheet is never shown on a desktop, only its path caught; it is
    // cleared right after.
    ui::replaceDesktopOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    find<QPushButton>(&tools, "btnExportarPlanilha")->click();
    ui::replaceDesktopOpener({});
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(dialogs.messages.last(), printing::kSheetOpened);
    const test::SheetXml x = test::readSheet(opened);
    // Rows 1 and 2 carry the receipt's payee and the note's number.
    ASSERT_EQ(x.rows.size(), 3);
    EXPECT_EQ(x.rows[1].value(0), QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(x.rows[2].value(1), QStringLiteral("NF-7"));
    QFile::remove(opened);

    // Two searches: the box keeps the first one's line.
    ASSERT_TRUE(find<ui::PickList>(&tools, "cbContaCheque")->setCurrentId(banco));
    auto* numero = find<QLineEdit>(&tools, "edtConsultaCheque");
    auto* buscar = find<QPushButton>(&tools, "btnConsultarCheque");
    numero->setText(QStringLiteral("100"));
    buscar->click();
    numero->setText(QStringLiteral("101"));
    buscar->click();
    // The second search appends its line instead of replacing the first, joined by a line break.
    EXPECT_EQ(find<QPlainTextEdit>(&tools, "memInfoCheque")->toPlainText(),
              QStringLiteral("Pago o recibo Nº: 31\nPago a Nota Nº: NF-7"));
    numero->setText(QStringLiteral("102"));
    buscar->click();
    // Cheque 102 was never issued on this account.
    EXPECT_EQ(dialogs.messages.last(), bank::kChequeNaoEncontrado);

    find<QPushButton>(&tools, "btnGerarCodigo")->click();
    // The code is built from the letters k and Q saved above.
    EXPECT_EQ(dialogs.messages.last(), contabil::kCodigoPrefixo + QStringLiteral("S8:k78Q"));

    // The journal: the choices nobody reads stay as they are, nothing is said.
    const qsizetype said = dialogs.messages.size();
    find<QCheckBox>(&tools, "chkExportarNotas")->setChecked(true);
    // Offered: the last closed month; today's documents are asked for.
    auto* exportaDe = find<ui::DateField>(&tools, "edtExportaDe");
    // The start is offered as day 1 of the month before the current one; it is moved to today so
    // that today's documents are included.
    EXPECT_EQ(exportaDe->date(), QDate(hoje.year(), hoje.month(), 1).addMonths(-1));
    exportaDe->setDate(hoje);
    find<ui::DateField>(&tools, "edtExportaAte")->setDate(hoje);
    find<QPushButton>(&tools, "btnGerarArquivoContabil")->click();
    EXPECT_EQ(dialogs.messages.size(), said);
    // Building the journal says nothing, and it leaves four Fluxo1 rows for this union.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Fluxo1 WHERE codStr = ?"), {kU}).toInt(), 4);
}

}  // namespace
