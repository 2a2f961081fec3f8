// The cash book's registers driven by object name through the main window
// after a real login: a sub-account added with "+" and named in place, the
// refusals on the principal and shared accounts, a bank account, a person,
// and a withdrawal made and deleted as the balance panel follows.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/bank.h"
#include "cashbook/chart.h"
#include "db/dates.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/picklist.h"

using namespace qv;

namespace {

// Before each test, a UiSession logs the master user of kUnion into the main window, and the
// fixture opens its Fluxo page; the helpers reach each widget by object name under that window.
// Clicks and keys go through QTest so the window's own handlers run. The session's ScriptedDialogs
// capture messages and questions, and answers are queued ahead of each destructive click. Results
// are read back from labels, grids, pickers and the admin connection. till returns the balance
// panel's label text, so money is compared as screen strings.
const QString kUnion = QStringLiteral("7157");

using test::find;

class CashbookUi : public ::testing::Test {
protected:
    // The union and its master user are created once for the suite; each test logs in again
    // through the window.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
    }

    void SetUp() override
    {
        // A failed login prints what the dialogs were told.
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
        // The main tab widget starts on its Fluxo page.
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Fluxo);
        // The login and page change left no message for the user.
        ASSERT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
    }

    // Looks up a child of the main window by object name, typed as T.
    template <class T = QWidget>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    // A real left click, so clicked handlers fire as they would for a user.
    void click(const char* name) { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }
    // Selects the page widget named page inside the tab widget named tabs.
    void subTab(const char* tabs, const char* page)
    {
        auto* t = w<QTabWidget>(tabs);
        t->setCurrentWidget(w(page));
    }
    // Returns the first item anywhere in the tree whose first column text matches exactly, or
    // nullptr.
    QTreeWidgetItem* item(QTreeWidget* tree, const QString& text)
    {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    QString till() { return w<QLabel>("lblSaldoCaixa")->text(); }
    // Returns every cell of row r as text, with an empty string for a cell that has no item, so
    // rows compare as whole lists.
    QStringList row(const char* grid, int r)
    {
        auto* g = w<QTableWidget>(grid);
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c)
            cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return cells;
    }

    // With QUORVO_SHOT_DIR set, a picture of the window at each step.
    void shot(const char* name)
    {
        // An empty or unset variable skips the picture.
        const QString dir = qEnvironmentVariable("QUORVO_SHOT_DIR");
        if (!dir.isEmpty())
            ui.principal->grab().save(dir + QStringLiteral("/%1.png").arg(QLatin1String(name)));
    }

    test::UiSession ui;
    ScriptedDialogs& dialogs = ui.dialogs;
};

TEST_F(CashbookUi, ChartRegistersAndMovementsAsAClerkUsesThem)
{
    // "Plano de Contas", page "Saída": "+" under a shared account, named
    // in place, then a third level under it.
    subTab("pcFluxo", "tabCadastros");
    subTab("pcPlanoContas", "pgPlanoS");
    auto* tree = w<QTreeWidget>("tvRubricasS");
    auto* nome = w<QLineEdit>("edtRubricaS");
    auto* ref = w<QLineEdit>("edtContabilS");
    // plus selects the parent and presses + on the tree; if the name field took focus at once, it
    // types the name and Return. It returns the new current item's text, an empty string when the
    // parent is not found, or a marker text when focus did not move.
    auto plus = [&](const QString& under, const QString& name) {
        QTreeWidgetItem* parent = item(tree, under);
        if (!parent)
            return QString();
        tree->setCurrentItem(parent);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Plus);
        if (!nome->hasFocus())
            return QStringLiteral("not named at once");
        QTest::keyClicks(nome, name);
        QTest::keyClick(nome, Qt::Key_Return);
        return tree->currentItem()->text(0);
    };
    // The child under the shared account 2 gets 2.9 and its own child 2.9.1, shown without leading
    // zeros.
    EXPECT_EQ(plus(QStringLiteral("2 DESPESAS ADMINISTRATIVAS"), QStringLiteral("VEICULOS")), QStringLiteral("2.9 VEICULOS"));
    EXPECT_EQ(plus(QStringLiteral("2.9 VEICULOS"), QStringLiteral("COMBUSTIVEL DA MOTO")),
              QStringLiteral("2.9.1 COMBUSTIVEL DA MOTO"));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
    // The stored code keeps three digits per level, so 2.9.1 on screen is 002.009.001.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT rubrica FROM RubricaS WHERE codstr = ? AND descricao = 'COMBUSTIVEL DA MOTO'"),
                                {kUnion})
                  .toString(),
              QStringLiteral("002.009.001"));
    // The current item is still the new third-level account, whose reference gets the typed text.
    ref->setFocus();
    QTest::keyClicks(ref, QStringLiteral("3.2.1"));
    tree->setFocus();  // leaving the field saves it too
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT contabil FROM RubricaS WHERE codstr = ? AND descricao = 'COMBUSTIVEL DA MOTO'"),
                                {kUnion})
                  .toString(),
              QStringLiteral("3.2.1"));
    shot("plano-contas");

    // The refusals: a fourth level, a key on the principal or a shared
    // account, "Excluir" on a shared account.
    tree->setFocus();
    // The current item is the third-level account, so + is refused with kLevelLimit.
    QTest::keyClick(tree, Qt::Key_Plus);
    // Next come a key in the name and in the reference on the principal, then a key in the name
    // and Excluir on a shared account: five refusals in that order.
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(nome, 'a');
    QTest::keyClick(ref, '1');
    tree->setCurrentItem(item(tree, QStringLiteral("2.1 ALUGUEL")));
    QTest::keyClick(nome, 'a');
    click("btnExcluirS");
    EXPECT_EQ(dialogs.messages, (QStringList{chart::kLevelLimit, chart::kPrincipalName, chart::kPrincipalReference,
                                             chart::kSharedLocked, chart::kSharedLocked}));
    // The refused key leaves the shared account's name unchanged.
    EXPECT_EQ(nome->text(), QStringLiteral("ALUGUEL"));
    // Cleared so later checks see only new messages.
    dialogs.messages.clear();

    // A level-1 account of the union with two levels under it, deleted:
    // the tree and the pickers lose the whole branch.
    EXPECT_EQ(plus(QStringLiteral("CONTAS DE SAÍDA"), QStringLiteral("EVENTOS")), QStringLiteral("7 EVENTOS"));
    EXPECT_EQ(plus(QStringLiteral("7 EVENTOS"), QStringLiteral("FESTA")), QStringLiteral("7.1 FESTA"));
    EXPECT_EQ(plus(QStringLiteral("7.1 FESTA"), QStringLiteral("BANDA")), QStringLiteral("7.1.1 BANDA"));
    // A picker built outside the window shows the chart's entries once it is refilled by hand.
    auto* picker = ui::PickList::chart(QStringLiteral("cbTeste"), *ui.dm, chart::Chart::Saida);
    picker->refill();
    EXPECT_GE(picker->findText(QStringLiteral("7.1.1 BANDA")), 0);
    // Matching ignores case, so the lower-case text still selects the entry.
    picker->setEditText(QStringLiteral("7.1.1 banda"));
    EXPECT_GT(picker->currentId(), 0) << "a typed text names its entry";
    // A prefix matches nothing, and currentId falls to 0.
    picker->setEditText(QStringLiteral("7.1.1 BAN"));
    EXPECT_EQ(picker->currentId(), 0) << "a text that names no entry";
    tree->setCurrentItem(item(tree, QStringLiteral("7 EVENTOS")));
    // One yes for the deletion question.
    dialogs.answers = {true};
    click("btnExcluirS");
    EXPECT_EQ(dialogs.destructive.back(), QStringLiteral("Você deseja excluir a rúbrica EVENTOS?"));
    // The child of the deleted account is gone from the tree too.
    EXPECT_FALSE(item(tree, QStringLiteral("7.1 FESTA")));
    picker->refill();
    // After the refill no entry starts with 7, so the grandchild 7.1.1 went as well.
    for (int i = 0; i < picker->count(); ++i)
        EXPECT_FALSE(picker->itemText(i).startsWith(QStringLiteral("7"))) << picker->itemText(i).toStdString();
    delete picker;

    // A director, at once in the payroll's list, and a company.
    subTab("pcCadastros", "tabPessoas");
    // Lower-case typing is shown in upper case in the grid.
    QTest::keyClicks(w<QLineEdit>("edtNomePessoa"), QStringLiteral("jose da silva"));
    // chkSindicato is checked before adding, and the directors' picker then lists the person
    // first.
    w<QCheckBox>("chkSindicato")->click();
    click("btnIncluirPessoa");
    // Only the first three columns are compared: the upper-cased name and two empty cells.
    EXPECT_EQ(row("grdPessoas", 0).mid(0, 3), (QStringList{"JOSE DA SILVA", "", ""}));
    auto* directors = ui::PickList::directors(QStringLiteral("cbDiretores"), *ui.dm);
    directors->refill();
    EXPECT_EQ(directors->itemText(0), QStringLiteral("JOSE DA SILVA"));
    delete directors;
    shot("pessoas");
    subTab("pcCadastros", "tabEmpresas");
    QTest::keyClicks(w<QLineEdit>("edtNomeEmpresa"), QStringLiteral("posto da vila ltda"));
    QTest::keyClicks(w<QLineEdit>("edtAbrevEmpresa"), QStringLiteral("posto"));
    click("btnIncluirEmpresa");
    EXPECT_EQ(row("grdEmpresas", 0).mid(0, 2), (QStringList{"POSTO DA VILA LTDA", "POSTO"}));

    // Two bank accounts.
    subTab("pcCadastros", "tabContasBancarias");
    // Both accounts are typed into the same fields and added with the same button, so the fields
    // must clear after each add, as checked below.
    for (const auto& [conta, ag, banco] : {std::tuple{"12345-6", "0987", "banco da terra"},
                                           std::tuple{"7788-9", "0123", "caixa rural"}}) {
        QTest::keyClicks(w<QLineEdit>("edtNumeroConta"), QString::fromLatin1(conta));
        QTest::keyClicks(w<QLineEdit>("edtAgencia"), QString::fromLatin1(ag));
        QTest::keyClicks(w<QLineEdit>("edtBanco"), QString::fromLatin1(banco));
        click("btnIncluirConta");
    }
    ASSERT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
    // The bank name is upper-cased, and the last column stays empty.
    EXPECT_EQ(row("grdContas", 0), (QStringList{"12345-6", "0987", "BANCO DA TERRA", ""}));
    EXPECT_EQ(w<QTableWidget>("grdContas")->rowCount(), 2);
    EXPECT_TRUE(w<QLineEdit>("edtNumeroConta")->text().isEmpty());
    shot("contas-bancarias");

    // A withdrawal, a deposit and a transfer; the panel follows the till.
    const Money start = Money::parse(till()).value_or(Money());
    subTab("pcFluxo", "tabMovimentacoes");
    auto choose = [&](const char* list, const char* conta) {
        auto* l = w<ui::PickList>(list);
        l->setFocus();  // entering the list fills it
        l->setCurrentIndex(l->findText(QString::fromLatin1(conta)));
    };
    auto* valor = w<QLineEdit>("edtValorTransacao");
    // Withdrawal mode disables the cheque number and the deposit account.
    click("rbSaque");
    EXPECT_FALSE(w<QLineEdit>("edtNumeroCheque")->isEnabled());
    EXPECT_FALSE(w<ui::PickList>("cbContaDeposito")->isEnabled());
    choose("cbContaSaque", "12345-6");
    QTest::keyClicks(valor, QStringLiteral("150,00"));
    click("btnCadastrarEntrada");
    // A 150,00 withdrawal raises the panel by 150,00.
    EXPECT_EQ(till(), (start + Money::fromCents(15000)).toScreen());
    click("rbDeposito");
    choose("cbContaDeposito", "7788-9");
    QTest::keyClicks(valor, QStringLiteral("40,00"));
    click("btnCadastrarEntrada");
    // The 40,00 deposit lowers it, so 150,00 - 40,00 leaves 110,00 above the start.
    EXPECT_EQ(till(), (start + Money::fromCents(11000)).toScreen());
    choose("cbContaOrigem", "12345-6");
    choose("cbContaDestino", "7788-9");
    // The typed amount may carry a thousands separator and a comma decimal.
    QTest::keyClicks(w<QLineEdit>("edtValorTransferencia"), QStringLiteral("1.000,00"));
    click("btnCadastrarTransferencia");
    ASSERT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(till(), (start + Money::fromCents(11000)).toScreen()) << "a transfer leaves the till alone";
    const QString today = dates::toScreen(QDate::currentDate());
    // The newest movement comes first: the deposit is row 0 and the withdrawal row 1.
    EXPECT_EQ(row("grdTransferencias", 0), (QStringList{"12345-6", "7788-9", today, "R$ 1.000,00"}));
    EXPECT_EQ(row("grdEntradasCaixa", 0).mid(0, 3), (QStringList{"Depósito", "", ""}));
    EXPECT_EQ(row("grdEntradasCaixa", 1), (QStringList{"Saque", "12345-6", "", today, "R$ 150,00"}));
    shot("movimentacoes");

    // The deposit deleted: the till as before it.
    auto* grid = w<QTableWidget>("grdEntradasCaixa");
    // Row 0 is the deposit, so deleting it brings the panel back to start + 150,00.
    grid->selectRow(0);
    dialogs.answers = {true};
    click("btnExcluirEntrada");
    EXPECT_EQ(dialogs.destructive.back(), QStringLiteral("Você deseja excluir essa entrada no caixa?"));
    EXPECT_EQ(till(), (start + Money::fromCents(15000)).toScreen());
    EXPECT_EQ(grid->rowCount(), 1);
    shot("deposito-excluido");

    // A refusal keeps what was typed.
    click("rbCheque");
    // In cheque mode, 0,99 is below the minimum; the message is kBadValor and the field keeps its
    // text.
    QTest::keyClicks(valor, QStringLiteral("0,99"));
    click("btnCadastrarEntrada");
    EXPECT_EQ(dialogs.messages, QStringList{bank::kBadValor});
    EXPECT_EQ(valor->text(), QStringLiteral("0,99"));
}

TEST_F(CashbookUi, ButtonsOnAnEmptyListDoNothing)
{
    subTab("pcFluxo", "tabMovimentacoes");
    // With nothing listed or selected, each delete button must neither ask nor warn.
    for (const char* b : {"btnExcluirEntrada", "btnExcluirTransferencia"})
        click(b);
    subTab("pcFluxo", "tabCadastros");
    for (const auto& [tab, b] : {std::pair{"tabPessoas", "btnExcluirPessoa"}, {"tabEmpresas", "btnExcluirEmpresa"},
                                 {"tabContasBancarias", "btnExcluirConta"}}) {
        subTab("pcCadastros", tab);
        click(b);
    }
    // The questions are joined into one string for the failure output.
    EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join(" | ").toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
}

}  // namespace
