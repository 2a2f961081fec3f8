// The dues tab driven by object name through the main window after a real
// login: a cash payment of three months, its receipt opened for editing,
// its deletion with the reason and the history that lists it.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "db/dates.h"
#include "dues/dues.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/arrearspage.h"
#include "ui/datefield.h"
#include "ui/duesbatchpage.h"
#include "ui/pdfpreview.h"
#include "ui/duestab.h"
#include "ui/searchblock.h"
#include "ui/tflogin.h"
#include "ui/tfprincipal.h"


using namespace qv;

namespace {

// Union code for the whole suite. SetUpTestSuite creates it once, so every DuesUi test works on
// the same union and the same seeded member.
const QString kUnion = QStringLiteral("7211");

using test::find;

// Logs in through the real login window and drives the dues tab by widget object names. Each test
// gets a fresh main window from SetUp, while the database rows written by SetUpTestSuite persist
// across tests.
class DuesUi : public ::testing::Test {
protected:
    // Runs once for the suite. Config fixes the full monthly fee at 30.00 and starts
    // atualizaSaldoCaixa at 0, so the first payment can prove that the tab writes the till choice
    // back as 1. Joana's perdesc of 20.00 gives 30.00 × 0.8 = 24,00 a month, the value behind
    // every expected total below.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        test::adminExec(QStringLiteral("UPDATE Config SET social = '30.00', meses = 1, atualizaSaldoCaixa = 0, "
                                       "PagManual = 0, impressora = 0 WHERE codstr = ?"),
                        {kUnion});
        joana_ = test::addMember(kUnion, QStringLiteral("JOANA DA SILVA"), QStringLiteral("529.982.247-25"));
        test::adminExec(QStringLiteral("UPDATE DADOS SET perdesc = '20.00', tipoSocio = 0, inadimplente = 0 "
                                       "WHERE id = ?"),
                        {joana_});
    }

    // An ASSERT in SetUp stops the test before its body if the login fails, and prints what the
    // session reported. The message check ensures that opening the tab raised no dialog, so later
    // checks of dialogs.messages see only what the test triggered.
    void SetUp() override
    {
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Mensalidades);
        tab = w<DuesTab>("frmMensalidades");
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    }

    // Finds a widget by object name anywhere under the main window. T defaults to QWidget for
    // callers that need no more specific type.
    template <class T = QWidget>
    T* w(const char* name) { return find<T>(principal.get(), name); }

    // Uses a real mouse click rather than setChecked, so the tab's own click handlers run,
    // including the ones that refuse a click or recompute the total.
    void click(const char* name) { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }
    // Month boxes are named with a two-digit month, so 3 becomes "chkMes03". Clicking a month that
    // is already ticked unticks it, and the steps table relies on that.
    void tickMonths(const QVector<int>& months)
    {
        for (int m : months)
            click(QStringLiteral("chkMes%1").arg(m, 2, 10, QLatin1Char('0')).toLatin1().constData());
    }
    QString total() { return w<QLineEdit>("edtValorTotal")->text(); }
    QString till() { return w<QLabel>("lblSaldoCaixa")->text(); }
    // The ledger's year and twelve cells of one row, "" where unpaid.
    QStringList ledgerRow(int row)
    {
        auto* grid = w<QTableWidget>("grdMensalidades");
        QStringList cells;
        // Column 0 holds the year and columns 1 to 12 the months. A cell without an item reads as
        // empty, so an unpaid month compares equal to a cell never filled.
        for (int c = 0; c < 13; ++c)
            cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
        return cells;
    }
    // Builds the expected ledgerRow. For example, paidRow(year, "R$ 24,00", {1,2,3}) gives the
    // year, three cells showing the paid value and nine empty ones.
    QStringList paidRow(int year, const QString& cell, const QVector<int>& months)
    {
        QStringList cells{QString::number(year)};
        for (int m = 1; m <= 12; ++m)
            cells << (months.contains(m) ? cell : QString());
        return cells;
    }
    // Pays in cash without printing. The till box must be visible and is ticked only if it is
    // unticked, because clicking a ticked box would untick it and the payment would then leave the
    // till alone.
    void payNotPrinted()
    {
        click("rbDinheiro");
        click("rbNaoImprimir");
        auto* caixa = w<QCheckBox>("chkAtualizaSaldoCaixa");
        ASSERT_TRUE(caixa->isVisible());
        if (!caixa->isChecked())
            click("chkAtualizaSaldoCaixa");
        click("btnCadastrarPagamento");
    }

    // Static inline so that SetUpTestSuite, a static function, can store the member id that every
    // test then searches for.
    static inline int joana_ = 0;
    // The session owns the dialog script, the data module, the main window and the login. The
    // reference members below alias its fields, so they must stay declared after ui to bind to an
    // object that is already built.
    test::UiSession ui;
    ScriptedDialogs& dialogs = ui.dialogs;
    std::unique_ptr<TDM>& dm = ui.dm;
    std::unique_ptr<TfPrincipal>& principal = ui.principal;
    std::unique_ptr<TfLogin>& login = ui.login;
    DuesTab* tab = nullptr;
};

TEST_F(DuesUi, PayEditDeleteAndPayAgain)
{
    const int year = QDate::currentDate().year();
    // The till balance as displayed before any payment. Later checks compare against it after
    // 72,00 is added and again after it is removed.
    const QString before = till();

    // Nothing can be ticked before a member is chosen.
    tickMonths({1});
    // The click is refused and leaves the box unticked; the tab explains why with
    // dues::kSelectMember, and the list is cleared so later checks only see what comes after.
    EXPECT_FALSE(w<QCheckBox>("chkMes01")->isChecked());
    EXPECT_EQ(dialogs.messages, QStringList{dues::kSelectMember});
    dialogs.messages.clear();

    // The search block is a separate widget reached through tab->search(). Return runs the search,
    // and the single match selects Joana.
    auto* busca = find<QLineEdit>(tab->search(), "edtBusca");
    busca->setText(QStringLiteral("JOANA"));
    QTest::keyClick(busca, Qt::Key_Return);
    EXPECT_EQ(tab->idSocio(), joana_);
    EXPECT_EQ(w<QLabel>("lblNomeSocio")->text(), QStringLiteral("JOANA DA SILVA"));
    // Choosing a member with a discount announces it and fills the monthly field with the
    // discounted 24,00.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral(
                                    "O associado JOANA DA SILVA possui 20% de desconto na mensalidade! O campo "
                                    "mensalidade será automaticamente calculado com este desconto.")});
    dialogs.messages.clear();
    EXPECT_EQ(w<QLineEdit>("edtMensalidade")->text(), QStringLiteral("24,00"));
    // No month is paid yet, so the standing reads Inadimplente and the ledger row is empty.
    EXPECT_EQ(w<QLabel>("pnlSituacaoMensalidades")->text(), QStringLiteral("Inadimplente"));
    EXPECT_EQ(ledgerRow(0), QStringList(13, QString()));

    // The total follows the months and the monthly value; a new year
    // clears the months ticked for the old one.
    struct Step {
        QVector<int> tick;
        const char* monthly;  // typed into the monthly value, or nullptr
        int yearOffset;
        QString total;
    };
    // Each step starts from the state the previous one left, so the order matters. Ticking 1 to 3
    // at 24,00 gives 72,00. Typing 25,00 gives 3 × 25 = 75,00. Clicking month 2 again unticks it,
    // giving 2 × 25 = 50,00. Moving to next year clears every tick, giving 0,00. Returning to this
    // year and typing 24,00 stays at 0,00, because the cleared ticks do not come back. Ticking 1
    // to 3 again gives 72,00.
    const Step steps[] = {
        {{1, 2, 3}, nullptr, 0, QStringLiteral("72,00")},
        {{}, "25,00", 0, QStringLiteral("75,00")},
        {{2}, nullptr, 0, QStringLiteral("50,00")},  // unticked
        {{}, nullptr, 1, QStringLiteral("0,00")},
        {{}, "24,00", 0, QStringLiteral("0,00")},
        {{1, 2, 3}, nullptr, 0, QStringLiteral("72,00")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.total.toStdString());
        w<QSpinBox>("edtAnoPagamento")->setValue(year + s.yearOffset);
        if (s.monthly) {
            auto* monthly = w<QLineEdit>("edtMensalidade");
            // selectAll makes the typed text replace the field's content instead of being added to
            // it.
            monthly->selectAll();
            QTest::keyClicks(monthly, QString::fromUtf8(s.monthly));
        }
        tickMonths(s.tick);
        EXPECT_EQ(total(), s.total);
    }
    // Month 4 was ticked in no step, and nothing in the loop ticked it.
    EXPECT_FALSE(w<QCheckBox>("chkMes04")->isChecked());

    payNotPrinted();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    // Ticking the till box during the payment is stored as the union's setting, which started at
    // 0.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT atualizaSaldoCaixa FROM Config WHERE codstr = ?"), {kUnion}).toInt(),
              1);
    // After the payment the ledger shows the three months at 24,00 each and the standing turns
    // Adimplente. The till grows by 7200 cents (72,00), and the form resets to a zero total with
    // no ticks.
    EXPECT_EQ(ledgerRow(0), paidRow(year, QStringLiteral("R$ 24,00"), {1, 2, 3}));
    EXPECT_EQ(w<QLabel>("pnlSituacaoMensalidades")->text(), QStringLiteral("Adimplente"));
    // A starting balance that cannot be parsed counts as zero through value_or. The expected text
    // is formatted by the same Money routine the label uses.
    EXPECT_EQ(till(), (Money::parse(before).value_or(Money()) + Money::fromCents(7200)).toScreen());
    EXPECT_EQ(total(), QStringLiteral("0,00"));
    EXPECT_FALSE(w<QCheckBox>("chkMes01")->isChecked());

    // A double click opens the receipt; "Limpar" leaves it.
    auto* grid = w<QTableWidget>("grdMensalidades");
    // The receipt number is read straight from the database: the highest agrupador among Joana's
    // FINANCEIRO rows is the one just written.
    const int recibo = test::adminScalar(QStringLiteral("SELECT MAX(agrupador) FROM FINANCEIRO WHERE idSocio = ?"),
                                         {joana_})
                           .toInt();
    // Column 2 is February, since column 0 holds the year. The cell's centre, in viewport
    // coordinates, is where the mouse events land.
    const QPoint february = grid->visualRect(grid->model()->index(0, 2)).center();
    // The single click selects the cell; the double click then opens the receipt that holds
    // February, which is the three-month receipt.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, february);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, february);
    EXPECT_TRUE(tab->editing());
    EXPECT_EQ(w<QPushButton>("btnCadastrarPagamento")->text(), QStringLiteral("Alterar/Reimprimir"));
    // The receipt number is padded to six digits, so 42 would show as "Editando Recibo: 000042".
    // The total comes back as the receipt's 72,00.
    EXPECT_EQ(w<QLabel>("lblEditando")->text(), QStringLiteral("Editando Recibo: %1").arg(recibo, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(total(), QStringLiteral("72,00"));
    click("btnLimpar");
    EXPECT_FALSE(tab->editing());
    EXPECT_EQ(w<QPushButton>("btnCadastrarPagamento")->text(), QStringLiteral("Cadastrar Pagamento"));

    // The Delete key on a paid month takes the whole receipt away.
    dialogs.inputs.push_back(QStringLiteral("lançado em dobro"));
    // The reason comes from the queued input, and the single queued answer confirms. The deletion
    // records two questions in all, which the test counts.
    dialogs.answers.push_back(true);
    // The grid needs focus for the key press to reach it, and the current cell decides which
    // receipt is hit.
    grid->setFocus();
    grid->setCurrentCell(0, 2);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(dialogs.questions.size(), 2) << dialogs.questions.join(" | ").toStdString();
    // Removing the receipt clears all three months, returns the till to its starting text and sets
    // the standing back to Inadimplente.
    EXPECT_EQ(ledgerRow(0), QStringList(13, QString()));
    EXPECT_EQ(till(), Money::parse(before).value_or(Money()).toScreen());
    EXPECT_EQ(w<QLabel>("pnlSituacaoMensalidades")->text(), QStringLiteral("Inadimplente"));

    // Page 1 of pcMensalidades holds the history of deleted receipts.
    w<QTabWidget>("pcMensalidades")->setCurrentIndex(1);
    auto* history = w<QTableWidget>("grdHistorico");
    // The member filter and the general list each show the single deletion: the name in column 0,
    // the receipt number in column 1 and the reason typed at deletion in column 3.
    for (const char* choice : {"rbHistoricoSocio", "rbHistoricoGeral"}) {
        SCOPED_TRACE(choice);
        click(choice);
        ASSERT_EQ(history->rowCount(), 1);
        EXPECT_EQ(history->item(0, 0)->text(), QStringLiteral("JOANA DA SILVA"));
        EXPECT_EQ(history->item(0, 1)->text().toInt(), recibo);
        EXPECT_EQ(history->item(0, 3)->text(), QStringLiteral("lançado em dobro"));
    }
    w<QTabWidget>("pcMensalidades")->setCurrentIndex(0);

    // The same months can be paid again.
    tickMonths({1, 2, 3});
    payNotPrinted();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    // The deleted receipt no longer holds those months, so the same three months are accepted and
    // shown as paid again.
    EXPECT_EQ(ledgerRow(0), paidRow(year, QStringLiteral("R$ 24,00"), {1, 2, 3}));
}

TEST_F(DuesUi, TypedAmountsDatesAndTheOpenReceipt)
{
    const int year = QDate::currentDate().year();
    // A second member, with no discount, added inside the test. This keeps the typed monthly value
    // from being recalculated from a perdesc.
    const int pedro = test::addMember(kUnion, QStringLiteral("PEDRO VALORES"), QStringLiteral("111.444.777-35"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET perdesc = '0.00' WHERE id = ?"), {pedro});
    auto* busca = find<QLineEdit>(tab->search(), "edtBusca");
    // Reloaded so that the member just added appears in the search list.
    tab->search()->reload();
    busca->setText(QStringLiteral("PEDRO"));
    QTest::keyClick(busca, Qt::Key_Return);
    ASSERT_EQ(tab->idSocio(), pedro);
    // Counts Pedro's FINANCEIRO rows, deleted or not, to prove that each refusal wrote nothing.
    auto rows = [&] {
        return test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ?"), {pedro}).toInt();
    };
    auto* monthly = w<QLineEdit>("edtMensalidade");
    // Selecting all makes the typed text replace the old value. Tab then moves focus out of the
    // field, after which the field shows its formatted value; "1.025,5" becoming "1.025,50" checks
    // this.
    auto type = [&](QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    };

    // What is not an amount is refused, never read as another amount.
    tickMonths({1});
    // Each refused text stays in the field as typed, and the register button answers with
    // kInvalidAmount. A negative number, a doubled separator and a word are all refused.
    for (const char* bad : {"-10", "1.2.3", "dez"}) {
        SCOPED_TRACE(bad);
        dialogs.messages.clear();
        type(monthly, QString::fromLatin1(bad));
        EXPECT_EQ(monthly->text(), QString::fromLatin1(bad)) << "left as typed";
        click("btnCadastrarPagamento");
        EXPECT_EQ(dialogs.messages, QStringList{kInvalidAmount});
        EXPECT_EQ(rows(), 0);
    }

    // A payment dated 2060 is refused before anything is written.
    type(monthly, QStringLiteral("1.025,5"));
    // With one month ticked at 1.025,50, the total is the same 1.025,50.
    EXPECT_EQ(monthly->text(), QStringLiteral("1.025,50"));
    EXPECT_EQ(total(), QStringLiteral("1.025,50"));
    // The refusal text is built by caixa::dateOutOfRange from today's date, not from the date
    // typed in.
    w<ui::DateField>("dtPagamento")->setDate(QDate(2060, 5, 1));
    dialogs.messages.clear();
    click("btnCadastrarPagamento");
    EXPECT_EQ(dialogs.messages, QStringList{caixa::dateOutOfRange(QDate::currentDate())});
    EXPECT_EQ(rows(), 0);
    // The union has no till row dated more than a year ahead, so nothing reached the cash book
    // either.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM vCaixa WHERE codstr = ? AND data > ?"),
                                {kUnion, dates::toSql(QDate::currentDate().addYears(1))})
                  .toInt(),
              0);

    // Paid at a value of its own, opened again: leaving the tab and coming
    // back keeps the receipt's value, and its own months tick again.
    w<ui::DateField>("dtPagamento")->setDate(QDate::currentDate());
    dialogs.messages.clear();
    // 25 is the receipt's own value; Pedro has no discount, so it is not recalculated from a
    // perdesc.
    type(monthly, QStringLiteral("25"));
    payNotPrinted();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    ASSERT_EQ(rows(), 1);
    auto* grid = w<QTableWidget>("grdMensalidades");
    // Row 0, column 1 is January of the ledger's year, the month just paid.
    tab->openReceiptAt(0, 1);
    ASSERT_TRUE(tab->editing());
    // Switching to the members tab and back must not replace the open receipt's monthly value.
    w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Socios);
    w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Mensalidades);
    EXPECT_EQ(monthly->text(), QStringLiteral("25,00"));
    EXPECT_EQ(total(), QStringLiteral("25,00"));
    // Two clicks on January: the first unticks it and the second ticks it again. January belongs
    // to the open receipt, and neither click raises a message.
    click("chkMes01");
    click("chkMes01");
    EXPECT_TRUE(w<QCheckBox>("chkMes01")->isChecked());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(grid->item(0, 0)->text(), QString::number(year));
    click("btnLimpar");
}

// Twenty members of one locality paid for March to May in one batch, one
// PDF of twenty receipts; then the members owing three months or more, their
// list printed and their charge letters.
TEST_F(DuesUi, BatchOfTwentyAndTheArrearsLetters)
{
    // Last year, so the batch months March to May, and the months owed since January, all lie in
    // the past.
    const int year = QDate::currentDate().year() - 1;
    QVector<int> ids;
    for (int i = 0; i < 20; ++i) {
        const int id = test::addMember(kUnion, QStringLiteral("LOTE %1").arg(i, 2, 10, QLatin1Char('0')));
        // The shared locality selects the twenty as a group. associacao sets each join date to
        // January 5 of last year, which the arrears list below starts counting from.
        test::adminExec(QStringLiteral("UPDATE DADOS SET localidade = 'LINHA LOTE', associacao = ? WHERE id = ?"),
                        {QStringLiteral("%1-01-05").arg(year), id});
        ids << id;
    }
    auto* pages = tab->pages();
    // Index 2 of the tab's pages is the batch page.
    pages->setCurrentIndex(2);  // "Mensalidades em lote"
    click("rbLoteLocalidade");
    auto* local = w<QComboBox>("cbLoteLocalidade");
    // findText gives -1 if the locality is missing from the combo, and the next assert catches
    // that.
    local->setCurrentIndex(local->findText(QStringLiteral("LINHA LOTE")));
    ASSERT_GE(local->currentIndex(), 0);
    click("rbLoteIntervalo");
    w<QSpinBox>("edtLoteMesInicial")->setValue(3);
    w<QSpinBox>("edtLoteAnoInicial")->setValue(year);
    w<QSpinBox>("edtLoteMesFinal")->setValue(5);
    w<QSpinBox>("edtLoteAnoFinal")->setValue(year);
    click("rbLoteIntervalo");
    click("btnLoteListar");
    // Listing fills grdLote with one row per member. Column 3 shows the period as "Mar/<year> a
    // Mai/<year>".
    ASSERT_EQ(w<QTableWidget>("grdLote")->rowCount(), 20) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(w<QTableWidget>("grdLote")->item(0, 3)->text(), QStringLiteral("Mar/%1 a Mai/%1").arg(year));

    int printed = 0;
    // whenModal sets a handler for the next PdfPreview. The handler records the page count and
    // closes the preview, so the blocking click can return.
    test::whenModal<PdfPreview>([&](PdfPreview* p) {
        printed = p->pageCount();
        p->close();
    });
    // One yes answer confirms the batch.
    dialogs.answers = {true};
    click("btnLoteCadastrar");
    // A single preview with twenty pages means one PDF for all twenty members, with one receipt on
    // each page.
    EXPECT_EQ(printed, 20) << "one PDF, one receipt a page";
    ASSERT_FALSE(dialogs.messages.isEmpty());
    // The summary reports twenty paid and none skipped, and status column 6 of the last row names
    // the receipt it got.
    EXPECT_TRUE(dialogs.messages.last().startsWith(QStringLiteral("Pagos: 20 - Ignorados (meses já pagos): 0")))
        << dialogs.messages.last().toStdString();
    EXPECT_TRUE(w<QTableWidget>("grdLote")->item(19, 6)->text().startsWith(QStringLiteral("Pago - recibo")));
    // Three months per member gives each member three FINANCEIRO rows that are not deleted.
    for (int id : ids)
        EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND deletado = 0"),
                                    {id})
                      .toInt(),
                  3);

    // The same batch listed again: everyone skipped.
    click("btnLoteListar");
    // Listing the same range again marks each member, whose months are now paid, as to be skipped.
    EXPECT_EQ(w<QTableWidget>("grdLote")->item(0, 6)->text(), QStringLiteral("Meses já pagos: será ignorado"));

    // Those owing three months or more, in the locality: all twenty (they
    // joined in January of last year and paid three months).
    pages->setCurrentIndex(3);  // "Inadimplência"
    // Index 3 is the arrears page; the spin box sets the least number of months owed.
    w<QSpinBox>("edtInadMeses")->setValue(3);
    auto* inadLocal = w<QComboBox>("cbInadLocalidade");
    inadLocal->setCurrentIndex(inadLocal->findText(QStringLiteral("LINHA LOTE")));
    click("btnInadListar");
    ASSERT_EQ(w<QTableWidget>("grdInadimplentes")->rowCount(), 20);
    test::whenModal<PdfPreview>([&](PdfPreview* p) {
        printed = p->pageCount();
        p->close();
    });
    // Only a lower bound is checked for the printed list.
    click("btnInadImprimir");
    EXPECT_GE(printed, 1);
    // Letters are printed for the selected row only, here the third member, so the preview has one
    // page.
    w<QTableWidget>("grdInadimplentes")->selectRow(2);
    test::whenModal<PdfPreview>([&](PdfPreview* p) {
        printed = p->pageCount();
        p->close();
    });
    click("btnInadCartas");
    EXPECT_EQ(printed, 1) << "the letter of the selected member";
}

}  // namespace
