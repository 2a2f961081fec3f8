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

const QString kUnion = QStringLiteral("7157");

using test::find;

class CashbookUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
    }

    void SetUp() override
    {
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Fluxo);
        ASSERT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
    }

    template <class T = QWidget>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    void click(const char* name) { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }
    void subTab(const char* tabs, const char* page)
    {
        auto* t = w<QTabWidget>(tabs);
        t->setCurrentWidget(w(page));
    }
    QTreeWidgetItem* item(QTreeWidget* tree, const QString& text)
    {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    QString till() { return w<QLabel>("lblSaldoCaixa")->text(); }
    QStringList row(const char* grid, int r)
    {
        auto* g = w<QTableWidget>(grid);
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c)
            cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return cells;
    }

    test::UiSession ui;
    ScriptedDialogs& dialogs = ui.dialogs;
};

TEST_F(CashbookUi, SubAccountBankAccountAndAWithdrawalOnTheBalancePanel)
{
    // "Plano de Contas", page "Saída": "+" under a shared account.
    subTab("pcFluxo", "tabCadastros");
    subTab("pcPlanoContas", "pgPlanoS");
    auto* tree = w<QTreeWidget>("tvRubricasS");
    QTreeWidgetItem* admin = item(tree, QStringLiteral("2 DESPESAS ADMINISTRATIVAS"));
    ASSERT_TRUE(admin);
    tree->setCurrentItem(admin);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Plus);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
    auto* nome = w<QLineEdit>("edtRubricaS");
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("2.9"));
    EXPECT_TRUE(tree->currentItem()->parent() == item(tree, QStringLiteral("2 DESPESAS ADMINISTRATIVAS")));
    QTest::keyClicks(nome, QStringLiteral("INTERNET RURAL"));
    QTest::keyClick(nome, Qt::Key_Return);
    ASSERT_TRUE(item(tree, QStringLiteral("2.9 INTERNET RURAL"))) << ui.said().toStdString();
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT rubrica FROM RubricaS WHERE codstr = ? AND descricao = 'INTERNET RURAL'"),
                                {kUnion})
                  .toString(),
              QStringLiteral("002.009"));
    auto* ref = w<QLineEdit>("edtContabilS");
    ref->setFocus();
    QTest::keyClicks(ref, QStringLiteral("3.2.1"));
    tree->setFocus();  // leaving the field saves it too
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT contabil FROM RubricaS WHERE codstr = ? AND descricao = 'INTERNET RURAL'"),
                                {kUnion})
                  .toString(),
              QStringLiteral("3.2.1"));

    // A key typed on the principal or a shared account is refused.
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(nome, 'a');
    QTest::keyClick(ref, '1');
    tree->setCurrentItem(item(tree, QStringLiteral("2.1 ALUGUEL")));
    QTest::keyClick(nome, 'a');
    EXPECT_EQ(dialogs.messages, (QStringList{chart::kPrincipalName, chart::kPrincipalReference, chart::kSharedLocked}));
    EXPECT_EQ(nome->text(), QStringLiteral("ALUGUEL"));
    dialogs.messages.clear();

    // The account picker offers the new account at once.
    auto* picker = ui::PickList::chart(QStringLiteral("cbTeste"), *ui.dm, chart::Chart::Saida);
    picker->refill();
    EXPECT_GE(picker->findText(QStringLiteral("2.9 INTERNET RURAL")), 0);
    picker->setEditText(QStringLiteral("2.9 internet rural"));
    EXPECT_GT(picker->currentId(), 0) << "typed text names the entry";
    picker->setEditText(QStringLiteral("2.9 INTERNET"));
    EXPECT_EQ(picker->currentId(), 0) << "a text that names no entry";
    delete picker;

    // A bank account.
    subTab("pcCadastros", "tabContasBancarias");
    QTest::keyClicks(w<QLineEdit>("edtNumeroConta"), QStringLiteral("12345-6"));
    QTest::keyClicks(w<QLineEdit>("edtAgencia"), QStringLiteral("0987"));
    QTest::keyClicks(w<QLineEdit>("edtBanco"), QStringLiteral("banco da terra"));
    click("btnIncluirConta");
    ASSERT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(row("grdContas", 0), (QStringList{"12345-6", "0987", "BANCO DA TERRA", ""}));
    EXPECT_TRUE(w<QLineEdit>("edtNumeroConta")->text().isEmpty());

    // A director, at once in the payroll's list.
    subTab("pcCadastros", "tabPessoas");
    QTest::keyClicks(w<QLineEdit>("edtNomePessoa"), QStringLiteral("jose da silva"));
    w<QCheckBox>("chkSindicato")->click();
    click("btnIncluirPessoa");
    EXPECT_EQ(row("grdPessoas", 0).mid(0, 3), (QStringList{"JOSE DA SILVA", "", "   .   .   -  "}));
    auto* directors = ui::PickList::directors(QStringLiteral("cbDiretores"), *ui.dm);
    directors->refill();
    EXPECT_EQ(directors->itemText(0), QStringLiteral("JOSE DA SILVA"));
    delete directors;

    // A withdrawal raises the panel; deleting it brings it back.
    const QString before = till();
    subTab("pcFluxo", "tabMovimentacoes");
    click("rbSaque");
    auto* conta = w<ui::PickList>("cbContaSaque");
    EXPECT_FALSE(w<QLineEdit>("edtNumeroCheque")->isEnabled());
    EXPECT_FALSE(w<ui::PickList>("cbContaDeposito")->isEnabled());
    conta->setFocus();  // entering the list fills it
    conta->setCurrentIndex(conta->findText(QStringLiteral("12345-6")));
    QTest::keyClicks(w<QLineEdit>("edtValorTransacao"), QStringLiteral("150,00"));
    click("btnCadastrarEntrada");
    ASSERT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(till(), (Money::parse(before).value_or(Money()) + Money::fromCents(15000)).toScreen());
    EXPECT_EQ(row("grdEntradasCaixa", 0),
              (QStringList{"Saque", "12345-6", "", dates::toScreen(QDate::currentDate()), "R$ 150,00"}));

    dialogs.answers = {true};
    click("btnExcluirEntrada");
    EXPECT_EQ(dialogs.destructive, QStringList{QStringLiteral("Você deseja excluir essa entrada no caixa?")});
    EXPECT_EQ(till(), before);
    EXPECT_EQ(w<QTableWidget>("grdEntradasCaixa")->rowCount(), 0);
    // A button on an empty list does nothing.
    click("btnExcluirEntrada");
    click("btnExcluirTransferencia");
    EXPECT_EQ(dialogs.destructive.size(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << ui.said().toStdString();

    // A refusal keeps what was typed.
    click("rbCheque");
    QTest::keyClicks(w<QLineEdit>("edtValorTransacao"), QStringLiteral("0,99"));
    click("btnCadastrarEntrada");
    EXPECT_EQ(dialogs.messages, QStringList{bank::kBadValor});
    EXPECT_EQ(w<QLineEdit>("edtValorTransacao")->text(), QStringLiteral("0,99"));
}

}  // namespace
