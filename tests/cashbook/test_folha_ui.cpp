// Payroll and advances driven by object name through the main window after
// a real login: two people put on the payroll and paid in cash as the
// history and the balance panel follow; an advance with two copies, its
// partial settlement, the balances list and the detail window.
// QUORVO_SHOTS=<folder> keeps pictures of the screens.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "db/dates.h"
#include "people/advances.h"
#include "people/payroll.h"
#include "support/pdftext.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/adiantamentospage.h"
#include "ui/datefield.h"
#include "ui/pdfpreview.h"
#include "ui/picklist.h"
#include "ui/tfprincipal.h"

using namespace qv;
using test::find;

namespace {

// Drives the payroll and advance tabs of the main window by widget object name after a real login.
// Results are read back from grids, labels, scripted messages, printed PDFs and the till in the
// database. The suite fixture creates the union, a master user, the union's config values and two
// sindicato people; each test opens the main window on the Fluxo tab with no messages shown. Modal
// windows, the print preview and the advance detail window, are handled by a zero-delay timer
// queued before the action, which runs once the modal's event loop starts.
const QString kUnion = QStringLiteral("7185");
// Exit chart rows of the seed picked in the rubrica lists; kDoacoes is the one used for the
// settlement.
constexpr int kAluguel = 10, kDoacoes = 12;

class FolhaUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        // Sets the union's config row before any login reads it.
        test::adminExec(QStringLiteral("UPDATE Config SET impressora = 0, municipio = 'LAVRAS' WHERE codstr = ?"), {kUnion});
        // Both people are live and sindicato, so both can go on the payroll; their ids are kept in
        // insertion order for the pick lists.
        for (const char* nome : {"ANA DIRETORA", "BRUNO FUNCIONARIO"})
            pessoas << int(test::adminInsert(
                                      QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, sindicato, status) "
                                                     "VALUES (?, ?, '', '', 1, 0)"),
                                      {kUnion, QString::fromUtf8(nome)}));
    }

    void SetUp() override
    {
        // The login and main window are opened for each test. When QUORVO_SHOTS is set, a false
        // return is accepted as long as the window is shown.
        const bool opened = ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"));
        ASSERT_TRUE(opened || (qEnvironmentVariableIsSet("QUORVO_SHOTS") && ui.principal->isVisible()))
            << ui.said().toStdString();
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Fluxo);
        ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    }

    template <class T = QWidget>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    void click(const char* name) { w<QAbstractButton>(name)->click(); }
    void shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("QUORVO_SHOTS");
        // Pictures are taken only when QUORVO_SHOTS names a folder.
        if (!dir.isEmpty())
            ui.principal->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Returns the text of every cell in row r, with an empty string for a cell that has no item,
    // so whole rows can be compared to lists.
    QStringList row(QTableWidget* g, int r)
    {
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c)
            cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return cells;
    }
    // Runs the action; the print preview it opens is read and closed.
    QString printed(const std::function<void()>& action, const QString& name)
    {
        QByteArray pdf;
        // The zero-delay callback runs inside the modal loop the action opens. If the active modal
        // is not a PdfPreview, pdf stays empty and an empty string is returned.
        QTimer::singleShot(0, [&] {
            if (auto* preview = qobject_cast<PdfPreview*>(QApplication::activeModalWidget())) {
                pdf = preview->pdf();
                preview->reject();
            }
        });
        action();
        // The PDF is stored under the given name and its text extracted so phrases can be counted.
        return pdf.isEmpty() ? QString() : test::pdfText(test::store(pdf, name));
    }
    Money till()
    {
        return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                                {kUnion, dates::toSql(QDate::currentDate())}));
    }
    // Sets a line edit's text directly, without simulated key presses.
    void type(const char* field, const QString& text)
    {
        auto* e = w<QLineEdit>(field);
        e->setText(text);
    }

    static inline QList<int> pessoas;
    test::UiSession ui;
};

TEST_F(FolhaUi, PaysTwoSelectedRowsInCash)
{
    auto* fluxo = w<QTabWidget>("pcFluxo");
    // Selecting the salaries tab is what fills the date and competence, as the checks below show.
    fluxo->setCurrentWidget(w("tabSalarios"));
    // Switching the tabs fills the blank date and competence.
    EXPECT_EQ(w<ui::DateField>("dtPagamentoSalario")->date(), QDate::currentDate());
    EXPECT_EQ(w<QSpinBox>("spMesSalario")->value(), QDate::currentDate().month());
    EXPECT_EQ(w<QSpinBox>("spAnoSalario")->value(), QDate::currentDate().year());

    // Amounts are typed in screen format. Together 1.200,00 + 800,50 = 2.000,50, or 200050 cents,
    // the cash paid below.
    const char* amounts[] = {"1.200,00", "800,50"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w<ui::PickList>("cbPessoaFolha")->setCurrentId(pessoas[i]));
        type("edtSalario1", QString::fromLatin1(amounts[i]));
        click("btnIncluirFolha");
        ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    }
    // The same person again.
    ASSERT_TRUE(w<ui::PickList>("cbPessoaFolha")->setCurrentId(pessoas[0]));
    type("edtSalario1", QStringLiteral("10,00"));
    click("btnIncluirFolha");
    // Adding ANA a second time is refused with kJaNaFolha, and the grid keeps two rows.
    EXPECT_EQ(ui.dialogs.messages.value(0), folha::kJaNaFolha);
    ui.dialogs.messages.clear();

    auto* grid = w<QTableWidget>("grdFolha");
    ASSERT_EQ(grid->rowCount(), 2);
    // The third column, the second amount, is empty because none was typed.
    EXPECT_EQ(row(grid, 0), (QStringList{QStringLiteral("ANA DIRETORA"), QStringLiteral("R$ 1.200,00"), QString()}));
    // Paying with nothing selected writes nothing.
    ASSERT_TRUE(w<ui::PickList>("cbRubricaSalario")->setCurrentId(kAluguel));
    click("btnPagarSalarios");
    EXPECT_EQ(ui.dialogs.messages.value(0), folha::kSemPessoa);
    ui.dialogs.messages.clear();

    const Money before = till();
    // Both rows are selected and no form is chosen; the history's last column shows Dinheiro and
    // the till drops by the total.
    grid->selectRow(0);
    grid->selectRow(1);
    click("btnPagarSalarios");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    auto* hist = w<QTableWidget>("grdHistoricoSalarios");
    ASSERT_EQ(hist->rowCount(), 2);
    const QString competencia = QStringLiteral("%1/%2").arg(QDate::currentDate().month()).arg(QDate::currentDate().year());
    EXPECT_EQ(row(hist, 0), (QStringList{QStringLiteral("ANA DIRETORA"), QStringLiteral("R$ 1.200,00"), competencia,
                                         dates::toScreen(QDate::currentDate()), QStringLiteral("ALUGUEL"),
                                         QStringLiteral("Dinheiro")}));
    EXPECT_EQ(row(hist, 1).value(0), QStringLiteral("BRUNO FUNCIONARIO"));
    EXPECT_TRUE(grid->selectedItems().isEmpty()) << "the rows are unselected after paying";
    EXPECT_EQ(till(), before - Money::fromCents(200050));
    // The balance label must show the same figure as the database till after paying.
    EXPECT_EQ(w<QLabel>("lblSaldoCaixa")->text(), till().toScreen());
    shot(QStringLiteral("salarios"));

    // Deleting one payment puts its amount back.
    hist->selectRow(1);
    // Deleting BRUNO's 800,50 payment returns it: 200050 - 80050 leaves the till 120000 cents
    // below the start.
    ui.dialogs.answers = {true};
    click("btnExcluirPagamento");
    EXPECT_EQ(hist->rowCount(), 1);
    EXPECT_EQ(till(), before - Money::fromCents(120000));
    EXPECT_EQ(w<QLabel>("lblSaldoCaixa")->text(), till().toScreen());

    // "Excluir Pessoa Selecionada" takes the one row selected: with two
    // selected it does nothing; with the last one clicked unselected again,
    // it is the other one that goes.
    grid->selectRow(0);
    grid->selectRow(1);
    // With two rows selected, the delete button removes nothing and no prompt is answered.
    click("btnExcluirPessoaFolha");
    EXPECT_EQ(grid->rowCount(), 2);
    // Row 1 is deselected without moving the current row, so only ANA stays selected while BRUNO
    // is current. ANA being the one removed shows that the selection decides.
    grid->selectionModel()->select(grid->model()->index(1, 0),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    ASSERT_EQ(grid->currentRow(), 1);
    ui.dialogs.answers = {true};
    click("btnExcluirPessoaFolha");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(row(grid, 0).value(0), QStringLiteral("BRUNO FUNCIONARIO"));
}

TEST_F(FolhaUi, AdvanceSettlementAndTheDetailWindow)
{
    auto* fluxo = w<QTabWidget>("pcFluxo");
    fluxo->setCurrentWidget(w("tabAdiantamentos"));
    ASSERT_TRUE(w<ui::PickList>("cbNomeAdiantamento")->setCurrentId(pessoas[1]));
    type("edtValorAdiantamento", QStringLiteral("100,00"));
    ASSERT_TRUE(w<ui::PickList>("cbRubricaAdiantamento")->setCurrentId(kAluguel));
    // Two copies make each phrase appear twice in the extracted text.
    w<QAbstractButton>("chkDuasViasAdiantamento")->setChecked(true);
    const QString advance = printed([&] { click("btnReciboAdiantamento"); }, QStringLiteral("adiantamento-ui"));
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(test::count(advance, QStringLiteral("Pagos pela Entidade")), 2) << qPrintable(advance);
    EXPECT_EQ(test::count(advance, QStringLiteral("BRUNO FUNCIONARIO")), 2);

    auto* saldos = w<QTableWidget>("grdSaldosAdiantamentos");
    ASSERT_EQ(saldos->rowCount(), 1);
    // The balances list shows the open advance of 100,00.
    EXPECT_EQ(row(saldos, 0), (QStringList{QStringLiteral("BRUNO FUNCIONARIO"), QStringLiteral("R$ 100,00")}));
    // No line chosen: refused.
    saldos->clearSelection();
    type("edtValorQuitacao", QStringLiteral("40,00"));
    ASSERT_TRUE(w<ui::PickList>("cbRubricaQuitacao")->setCurrentId(kDoacoes));
    click("btnReciboQuitacao");
    EXPECT_EQ(ui.dialogs.messages.value(0), adiantamentos::kNomeInvalido);
    ui.dialogs.messages.clear();

    saldos->selectRow(0);
    // Selecting the balance line fills the settlement name label.
    EXPECT_EQ(w<QLabel>("lblNomeQuitacao")->text(), QStringLiteral("BRUNO FUNCIONARIO"));
    const QString settlement = printed([&] { click("btnReciboQuitacao"); }, QStringLiteral("quitacao-ui"));
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(test::count(settlement, QStringLiteral("Recebemos de BRUNO FUNCIONARIO")), 1) << qPrintable(settlement);
    // Settling 40,00 of 100,00 leaves 60,00 on the line.
    EXPECT_EQ(row(saldos, 0).value(1), QStringLiteral("R$ 60,00"));
    shot(QStringLiteral("adiantamentos"));

    // The detail window on a double click.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<AdiantamentosDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QTableWidget* g = dlg->grid();
        EXPECT_EQ(g->rowCount(), 2);
        EXPECT_EQ(row(g, 0).value(4), QStringLiteral("RECEBIDO"));
        EXPECT_EQ(row(g, 1).value(4), QStringLiteral("PAGO"));
        EXPECT_EQ(row(g, 1).value(3), QStringLiteral("R$ 40,00"));
        find<QAbstractButton>(dlg, "btnExcluirLancamento")->click();
        find<QAbstractButton>(dlg, "btnFecharAdiantamentos")->click();
    });
    emit saldos->cellDoubleClicked(0, 0);
    // Deleting a line from the detail window is refused with a message pointing to the receipts
    // tab; the message is read after the window closes.
    EXPECT_EQ(ui.dialogs.messages.value(0), adiantamentos::kExcluirNaAbaRecibos);
}

}  // namespace
