// Removing a member from the member record, finding him on "Excluídos",
// printing the list and restoring him; the services dialog of a member.
// Driven by object name through the real main window after a real login.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "members/removal.h"
#include "members/services.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/datefield.h"
#include "ui/pdfpreview.h"
#include "ui/removaldialog.h"
#include "ui/searchblock.h"
#include "ui/servicesdialog.h"

using namespace qv;
using test::find;
using test::whenModal;

namespace {

const QString kUnion = QStringLiteral("7226");

// Forwards a query and its bound values to test::adminScalar, so stored rows are read straight
// from the database rather than through the window.
QVariant scalar(const QString& sql, const QVariantList& v) { return test::adminScalar(sql, v); }

// As a click on the button's caption does (a radio button stretched over
// a row takes clicks on its caption only).
void click(QWidget* root, const char* name)
{
    find<QAbstractButton>(root, name)->click();
}

// Collects the text of column c from every row, top to bottom; every cell in that column must hold
// an item.
QStringList column(const QTableWidget* grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, c)->text();
    return out;
}

class RemovalUi : public ::testing::Test {
protected:
    // Runs once for the suite: creates the union and a master user, whose login each SetUp uses.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
    }

    void SetUp() override
    {
        // Deletes every member of the union so that each test starts with exactly ZECA and ANA.
        test::adminExec(QStringLiteral("DELETE FROM DADOS WHERE cod = ?"), {kUnion});
        zeca = test::addMember(kUnion, QStringLiteral("ZECA PAGODINHO"));
        ana = test::addMember(kUnion, QStringLiteral("ANA"));
        // Gives both members matricula '77'; after a removal the test expects the newly proposed
        // number to differ from it.
        test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '77', sexo = 0, nascimento = '1960-01-01', "
                                       "tipoSocio = 1 WHERE cod = ?"),
                        {kUnion});
        ui.start();
        // If the login fails, the assertion stops this test; ui.said() reports what the dialogs
        // showed.
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
        block = find<SearchBlock>(main(), "buscaSocios");
    }

    QWidget* main() { return ui.principal.get(); }
    template <class T = QWidget>
    T* w(const char* name) { return find<T>(main(), name); }

    // Searches by name and expects the record to show it; a failing ASSERT here leaves only this
    // helper, and the calling test carries on.
    void load(const QString& name)
    {
        auto* text = find<QLineEdit>(block, "edtBusca");
        // Clears any earlier search so that the typed text is not appended to it.
        text->clear();
        QTest::keyClicks(text, name);
        QTest::keyClick(text, Qt::Key_Return);
        ASSERT_EQ(w<QLineEdit>("edtNome")->text(), name);
    }

    // Selects the reports tab first, then the Excluídos page on the tab of report pages.
    void showExcluidos()
    {
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Relatorios);
        auto* tabs = w<QTabWidget>("pcRelatorios");
        tabs->setCurrentWidget(w("tabExcluidos"));
    }

    test::UiSession ui;
    SearchBlock* block = nullptr;
    int zeca = 0, ana = 0;
};

TEST_F(RemovalUi, RemoveFindPrintRestoreAndFindAgain)
{
    // The search leaves ZECA as the loaded record; his count label is read now so the removal and
    // the restore can each be measured against it.
    load(QStringLiteral("ZECA PAGODINHO"));
    const QString before = w<QLabel>("lblTotalCadastros")->text();

    // Cancel leaves him as he is.
    whenModal<RemovalDialog>([](RemovalDialog* d) {
        click(d, "rbFalecimento");
        click(d, "btnCancelar");
    });
    // The click opens the dialog modally and does not return until it closes, so the handler has
    // to be registered before the click.
    click(main(), "btnExcluirCadastro");
    // Picking a reason and then cancelling must write nothing: the row keeps status 'A' and the
    // record stays loaded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DADOS WHERE id = ?"), {zeca}).toString(), QStringLiteral("A"));
    EXPECT_EQ(w<QLineEdit>("edtNome")->text(), QStringLiteral("ZECA PAGODINHO"));

    // The date is set a week back so the stored date can be told apart from the dialog's default
    // of today.
    const QDate lastWeek = QDate::currentDate().addDays(-7);
    // Counts emissions over the whole test: one for the removal, and a second one later for the
    // restore.
    QSignalSpy counts(ui.principal.get(), &TfPrincipal::memberStatusChanged);
    whenModal<RemovalDialog>([&](RemovalDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Confirmação de Exclusão"));
        EXPECT_EQ(find<QLabel>(d, "lblTituloExclusao")->text(), QStringLiteral("Excluir o Sócio ZECA PAGODINHO"));
        EXPECT_EQ(find<ui::DateField>(d, "dtExclusao")->date(), QDate::currentDate());
        EXPECT_FALSE(find<QPushButton>(d, "btnOK")->isEnabled()) << "no reason chosen yet";
        click(d, "rbOutros");
        EXPECT_TRUE(find<QPushButton>(d, "btnOK")->isEnabled());
        find<ui::DateField>(d, "dtExclusao")->setDate(lastWeek);
        click(d, "btnOK");
        // If OK leaves the dialog open, it is rejected so that the click below returns and the
        // checks fail instead of hanging.
        if (d->isVisible())
            d->reject();
    });
    click(main(), "btnExcluirCadastro");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    // The removal stores status 'O' and puts the chosen day, at midnight, in modificacao.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(status, ' ', modificacao) FROM DADOS WHERE id = ?"), {zeca}).toString(),
              QStringLiteral("O ") + lastWeek.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
    EXPECT_EQ(counts.count(), 1);
    // The record is ready for a new member, with a newly proposed number.
    EXPECT_TRUE(w<QLineEdit>("edtNome")->text().isEmpty());
    EXPECT_FALSE(w<QLineEdit>("edtMatricula")->text().isEmpty());
    EXPECT_NE(w<QLineEdit>("edtMatricula")->text(), QStringLiteral("77"));
    // The removed member is no longer found by the search list (rowOfId gives -1).
    EXPECT_EQ(block->list().rowOfId(zeca), -1);
    EXPECT_EQ(w<QLabel>("lblTotalCadastros")->text().toInt(), before.toInt() - 1);

    // ZECA should be the only removed member, because SetUp deletes and re-adds the union's
    // members before each test.
    showExcluidos();
    auto* grid = w<QTableWidget>("grdExcluidos");
    ASSERT_EQ(column(grid, 2), QStringList{QStringLiteral("ZECA PAGODINHO")});
    EXPECT_EQ(column(grid, 3), QStringList{QStringLiteral("OUTROS")});
    EXPECT_EQ(column(grid, 4), QStringList{lastWeek.toString(QStringLiteral("dd/MM/yyyy"))});
    // The current cell is cleared first, so row 0 at the check below can only come from the name
    // search.
    grid->setCurrentCell(-1, -1);
    QTest::keyClicks(w<QLineEdit>("edtLocalizarNome"), QStringLiteral("ze"));
    // The field turns typed lower case into upper case.
    EXPECT_EQ(w<QLineEdit>("edtLocalizarNome")->text(), QStringLiteral("ZE"));
    EXPECT_EQ(grid->currentRow(), 0);

    int pages = 0;
    whenModal<PdfPreview>([&](PdfPreview* p) {
        pages = p->pageCount();
        p->reject();
    });
    click(main(), "btnListar");
    EXPECT_EQ(pages, 1);

    // Restores the grid's current row, which the name search above moved to ZECA.
    click(main(), "btnRestaurar");
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM DADOS WHERE id = ?"), {zeca}).toString(), QStringLiteral("A"));
    EXPECT_GE(block->list().rowOfId(zeca), 0) << "found again by the search";
    EXPECT_EQ(w<QLabel>("lblTotalCadastros")->text(), before);
    EXPECT_EQ(counts.count(), 2);
    // An empty list: nothing to restore, nothing said.
    click(main(), "btnRestaurar");
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
}

TEST_F(RemovalUi, ServicesRegisteredFilteredDeletedAndPrinted)
{
    // No member is loaded yet, so the services dialog is refused with a message; the list is
    // cleared so the check after the dialog sees only messages said later.
    click(main(), "btnServicos");
    EXPECT_EQ(ui.dialogs.messages, QStringList{members::kNoMemberForServices});
    ui.dialogs.messages.clear();

    load(QStringLiteral("ANA"));
    QStringList shown, afterFilter;
    int pages = 0;
    whenModal<ServicesDialog>([&](ServicesDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Controle de Gestão do Sócio"));
        EXPECT_EQ(find<QLabel>(d, "pnlNomeSocio")->text(), QStringLiteral("ANA"));
        auto* grid = find<QTableWidget>(d, "grdServicos");
        // The message from this click is compared with kChooseService after the dialog closes.
        click(d, "btnCadastrarServico");  // no service chosen
        find<QComboBox>(d, "cbServico")->setCurrentIndex(0);
        find<ui::DateField>(d, "dtServico")->setDate(QDate(2024, 3, 4));
        find<QTimeEdit>(d, "tmServico")->setTime(QTime(9, 5));
        QTest::keyClicks(find<QLineEdit>(d, "edtObsServico"), QStringLiteral("primeiro"));
        click(d, "btnCadastrarServico");
        // A service with an empty date is still accepted; it shows with an empty cell in the date
        // column.
        find<ui::DateField>(d, "dtServico")->setDate(QDate());
        click(d, "btnCadastrarServico");
        shown = column(grid, 1);

        // Filtering on the day of the first service leaves only that row, because the row without
        // a date does not match.
        find<ui::DateField>(d, "dtMostrarDia")->setDate(QDate(2024, 3, 4));
        click(d, "btnConsultarServicos");
        afterFilter = column(grid, 1);

        // The delete question is answered No; the single destructive question counted after the
        // dialog is this one.
        ui.dialogs.answers = {false};
        click(d, "btnExcluirServico");
        EXPECT_EQ(grid->rowCount(), 1) << "No keeps the service";

        whenModal<PdfPreview>([&](PdfPreview* p) {
            pages = p->pageCount();
            p->reject();
        });
        click(d, "btnImprimirServicos");
        click(d, "btnVoltar");
    });
    // The handler above runs inside this click, while the dialog is open.
    click(main(), "btnServicos");
    EXPECT_EQ(ui.dialogs.messages, QStringList{members::kChooseService});
    EXPECT_EQ(shown, (QStringList{QStringLiteral("04/03/2024 09:05"), QString()}));
    EXPECT_EQ(afterFilter, QStringList{QStringLiteral("04/03/2024 09:05")});
    EXPECT_EQ(ui.dialogs.destructive.size(), 1);
    EXPECT_EQ(pages, 1);
    // Both services stay stored, including the undated one and the one kept by the No answer.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Servicos WHERE idSocio = ? AND codStr = ?"), {ana, kUnion})
                  .toInt(),
              2);
}

}  // namespace
