// The member record's "Imprimir Termo" up to the members' raffle window,
// the window's issue with the term and the card page, and the documents
// tab printing the member under its own search. Driven by object name
// through the real main window after a real login; every print preview is
// read and closed as it appears.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "members/member.h"
#include "raffle/raffle.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/pdfpreview.h"
#include "ui/rafflewindows.h"
#include "ui/searchblock.h"
#include "ui/tfprincipal.h"

using namespace qv;
using test::find;

namespace {

// A union of its own, since each SetUp wipes this union's members.
const QString kUnion = QStringLiteral("7285");

// Closes every print preview that opens while it lives, keeping its title
// and page count; runs `onWindow` on a raffle window when it opens.
struct ModalWatch {
    // Each entry is "title (page count)", in the order the previews opened.
    QStringList previews;
    std::function<void(QDialog*)> onWindow;
    // Raffle windows seen so far, each counted once.
    int windows = 0;
    QTimer timer;
    ModalWatch()
    {
        // A modal dialog runs its own event loop, and this timer keeps firing inside it. Polling
        // every 10 ms is how the test reaches a window while the click that opened it has not
        // returned.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* p = qobject_cast<PdfPreview*>(w)) {
                previews << QStringLiteral("%1 (%2)").arg(p->windowTitle()).arg(p->pageCount());
                // Rejecting ends the preview's event loop, so the code that opened it carries on.
                p->reject();
            } else if (auto* d = qobject_cast<QDialog*>(w);
                       d && (qobject_cast<ui::RaffleDialog*>(d) || qobject_cast<ui::StaffRaffleDialog*>(d))
                       && d->property("seen").isNull()) {
                // The same window stays the active modal one over many ticks; the mark makes it
                // count once and get onWindow once.
                d->setProperty("seen", true);
                ++windows;
                // Outside this timer's slot: a timer does not fire again
                // while its slot runs, and the window opens previews.
                QTimer::singleShot(0, d, [this, d] {
                    if (onWindow)
                        onWindow(d);
                    else
                        d->reject();
                });
            }
        });
        timer.start();
    }
};

class RaffleUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The union is made once per suite, with a master user for the real login in SetUp.
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
    }
    void SetUp() override
    {
        // Cards go first because they find their union through DADOS; once the members are deleted
        // nothing would match the join.
        test::adminExec(QStringLiteral("DELETE I FROM INCSORTEIO I JOIN DADOS D ON D.id = I.idSocio WHERE D.cod = ?"),
                        {kUnion});
        test::adminExec(QStringLiteral("DELETE FROM DADOS WHERE cod = ?"), {kUnion});
        // A record complete enough for the member save to go through.
        pronta = test::addMember(kUnion, QStringLiteral("CLARA PRONTA"), QStringLiteral("529.982.247-25"));
        test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '88', sexo = 1, nascimento = '1965-05-05', "
                                       "endereco = 'RUA UM', cidade = 'VALE', tipoSocio = 0 WHERE id = ?"),
                        {pronta});
        // No sex chosen: the save stops at its own message.
        incompleta = test::addMember(kUnion, QStringLiteral("DORA INCOMPLETA"), QStringLiteral("111.444.777-35"));
        test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = '89', sexo = NULL, nascimento = '1965-05-05', "
                                       "endereco = 'RUA DOIS', cidade = 'VALE' WHERE id = ?"),
                        {incompleta});
        // Logs in through the real main window; on failure the assertion shows what the program
        // said.
        ui.start();
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
    }

    QWidget* main() { return ui.principal.get(); }
    // Clears the search block's text box, types the name and presses Return, so the block loads
    // that member into the window.
    void load(const char* block, const QString& name)
    {
        auto* text = find<QLineEdit>(find<SearchBlock>(main(), block), "edtBusca");
        text->clear();
        QTest::keyClicks(text, name);
        QTest::keyClick(text, Qt::Key_Return);
    }

    test::UiSession ui;
    int pronta = 0, incompleta = 0;
};

TEST_F(RaffleUi, TermoOpensTheWindowOnlyAfterASuccessfulSave)
{
    ModalWatch watch;
    // With no member loaded, the expected answer is kSelectMember.
    find<QPushButton>(main(), "btnTermo")->click();
    EXPECT_EQ(ui.dialogs.messages, QStringList{raffle::kSelectMember});
    ui.dialogs.messages.clear();

    load("buscaSocios", QStringLiteral("DORA INCOMPLETA"));
    ASSERT_EQ(find<QLineEdit>(main(), "edtNome")->text(), QStringLiteral("DORA INCOMPLETA"));
    find<QPushButton>(main(), "btnTermo")->click();
    // The failed save stops the flow, so no raffle window may open.
    EXPECT_EQ(ui.dialogs.messages, QStringList{members::kChooseSex});
    EXPECT_EQ(watch.windows, 0);
    ui.dialogs.messages.clear();

    load("buscaSocios", QStringLiteral("CLARA PRONTA"));
    // Runs inside the window's own event loop, queued by ModalWatch.
    watch.onWindow = [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Impressão de Cartelas"));
        EXPECT_TRUE(find<QCheckBox>(d, "chkTermo")->isChecked());
        find<QPushButton>(d, "btnImprimirCartelas")->click();  // nothing ticked: the window stays
        EXPECT_TRUE(d->isVisible());
        // With both kinds ticked and the term box already ticked, one click should print the term,
        // then both cards.
        find<QCheckBox>(d, "chkSocioBalcao")->setChecked(true);
        find<QCheckBox>(d, "chkSindical")->setChecked(true);
        find<QPushButton>(d, "btnImprimirCartelas")->click();
    };
    find<QPushButton>(main(), "btnTermo")->click();
    EXPECT_EQ(watch.windows, 1);
    EXPECT_EQ(ui.dialogs.messages, QStringList{raffle::kChooseKind});
    // The term first, then both cards on one page.
    EXPECT_EQ(watch.previews,
              (QStringList{QStringLiteral("Termo CLARA PRONTA (1)"), QStringLiteral("Cartela CLARA PRONTA (1)")}));
    // Both cards stay as valid rows (status 0) once printed.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM INCSORTEIO WHERE idSocio = ? AND status = 0"),
                                {pronta})
                  .toInt(),
              2);

    watch.previews.clear();
    // The members' list prints as a single one-page preview.
    find<QPushButton>(main(), "btnRelacaoCartelasSocios")->click();
    EXPECT_EQ(watch.previews, QStringList{QStringLiteral("Lista de Cartelas (1)")});
}

TEST_F(RaffleUi, DocumentsTabPrintsTheMemberOfItsOwnSearch)
{
    ModalWatch watch;
    // Loading DORA in the member record first shows whether the documents tab prints its own
    // search's member, CLARA, or the record's member.
    load("buscaSocios", QStringLiteral("DORA INCOMPLETA"));
    find<QTabWidget>(main(), "pcPrincipal")->setCurrentIndex(TfPrincipal::Relatorios);
    find<QTabWidget>(main(), "pcRelatorios")->setCurrentWidget(find<QWidget>(main(), "tabCarteirinha"));
    load("buscaCarteirinha", QStringLiteral("CLARA PRONTA"));
    auto* opcoes = find<QListWidget>(main(), "lstOpcoesFicha");
    EXPECT_EQ(opcoes->item(0)->checkState(), Qt::Checked);
    // The first option is ticked and cannot be unticked by the user.
    EXPECT_FALSE(opcoes->item(0)->flags() & Qt::ItemIsUserCheckable) << "Dados Principais stays ticked";
    for (int i = 1; i < opcoes->count(); ++i)
        EXPECT_EQ(opcoes->item(i)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(find<QCheckBox>(main(), "chkRodape")->isChecked());
    find<QPushButton>(main(), "btnImprimirCarteirinha")->click();
    find<QPushButton>(main(), "btnImprimirFicha")->click();
    EXPECT_EQ(watch.previews, (QStringList{QStringLiteral("Carteirinha CLARA PRONTA (1)"),
                                           QStringLiteral("Ficha do Sócio CLARA PRONTA (1)")}));
    // Neither print may raise a message.
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
}

TEST_F(RaffleUi, StaffWindowBehindItsGateIssuesAndCancelsTheCard)
{
    const auto staff = [](const QString& nome, const QString& funcao) {
        // The same staff record as in the core tests, minus Status, with the function as the one
        // thing that varies.
        return int(test::adminInsert(
                              QStringLiteral("INSERT INTO Portal.Funcionarios (CodStr, Nome, CPF, RG, Funcao, Endereco, "
                                             "Municipio) VALUES (?, ?, '111.222.333-44', '77', ?, 'RUA A', 'VALE')"),
                              {kUnion, nome, funcao}));
    };
    const int bia = staff(QStringLiteral("BIA FUNCIONÁRIA"), QStringLiteral("SECRETÁRIA"));
    const int semFuncao = staff(QStringLiteral("CAIO SEM FUNÇÃO"), QString());
    ModalWatch watch;
    // The date passed is the day the gate judges. 2022-12-31 is before staff cards open, so no
    // window may appear.
    ui::StaffRaffleDialog::open(*ui.dm, bia, main(), QDate(2022, 12, 31));
    // An empty function is expected to stop the gate with kStaffFuncao.
    ui::StaffRaffleDialog::open(*ui.dm, semFuncao, main(), QDate(2024, 1, 2));
    EXPECT_EQ(ui.dialogs.messages, (QStringList{raffle::kStaffNotYet, raffle::kStaffFuncao}));
    EXPECT_EQ(watch.windows, 0);
    ui.dialogs.messages.clear();

    // Clicking print right away should give the term, then the card.
    watch.onWindow = [](QDialog* d) { find<QPushButton>(d, "btnImprimirCartela")->click(); };
    ui::StaffRaffleDialog::open(*ui.dm, bia, main(), QDate(2024, 1, 2));
    EXPECT_EQ(watch.previews, (QStringList{QStringLiteral("Termo BIA FUNCIONÁRIA (1)"),
                                           QStringLiteral("Cartela BIA FUNCIONÁRIA (1)")}));
    // Issued again: Yes cancels it, and only the term is printed.
    watch.previews.clear();
    ui.dialogs.answers = {true};
    ui::StaffRaffleDialog::open(*ui.dm, bia, main(), QDate(2024, 1, 2));
    // The cancel question is asked as a destructive one.
    EXPECT_EQ(ui.dialogs.destructive, QStringList{raffle::existingCardQuestion(raffle::kFuncionario)});
    EXPECT_EQ(ui.dialogs.messages, QStringList{QStringLiteral("Cartela excluída!")});
    EXPECT_EQ(watch.previews, QStringList{QStringLiteral("Termo BIA FUNCIONÁRIA (1)")});
    // The staff card is kept at status 1 after cancelling.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT status FROM INCSORTEIO WHERE idSocio = ? AND tipo = 3"), {bia})
                  .toInt(),
              1);
}

}  // namespace
