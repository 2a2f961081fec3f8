// "Contas a Pagar" and "Recibos Acumulados" driven by object name: a cash
// bill and a pending bill written item by item and found by the filter,
// two pending receipts settled by a split, the pending bill settled by
// cheque with a double click, the cash bill deleted. With QUORVO_SHOT_DIR
// set, pictures of each step are saved there for a human to look at.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "cashbook/quitacao.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/documentosmodel.h"
#include "ui/notaform.h"
#include "ui/picklist.h"
#include "ui/quitacaopage.h"

using namespace qv;
using test::find;

namespace {

// kU is the union code that every login, seed row and query of this suite uses; kAluguel and
// kEnergia are chart-row ids handed to the account picker and to recibos::Item.
const QString kU = QStringLiteral("7643");
constexpr int kAluguel = 10, kEnergia = 11;

// Reads today's till balance for the union from vCaixa. SetUpTestSuite fills the days up to today,
// so the row is there for every call. The tests compare it with Money arithmetic rather than with
// fixed amounts, because the first test changes it.
Money till()
{
    return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                            {kU, dates::toSql(QDate::currentDate())}));
}

// Runs a query whose only placeholder is the union code and returns its first column as an int;
// every caller passes a COUNT(*) query.
int count(const QString& sql)
{
    return test::adminScalar(sql, {kU}).toInt();
}

// Does nothing unless QUORVO_SHOT_DIR is set. processEvents runs first so that pending repaints
// reach the widget before grab(). Each picture is saved as <dir>/<name>.png, and a later run
// overwrites a file with the same name.
void shot(QWidget* w, const char* name)
{
    const QByteArray dir = qgetenv("QUORVO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QApplication::processEvents();
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Both tests share the seed rows made once per suite. Each test gets a fresh login and screen, so
// scripted messages and answers never carry over from one test to the next.
class QuitacaoUi : public ::testing::Test {
protected:
    // Creates the union, a master user, a person, a company and a bank account, and keeps their
    // ids in the static members. It then writes a till of 500,00 ten days back, and
    // caixa::fillUpTo carries it forward to today, which gives till() a row for the current date.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        QSqlDatabase a = test::adminDb();
        pessoa = int(db::insert(a, QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, status) "
                                                  "VALUES (?, 'JOSÉ DA SILVA', 'ZÉ', '', 0)"),
                                {kU}));
        empresa = int(db::insert(a, QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, cnpj, status) "
                                                   "VALUES (?, 'AGROPECUÁRIA BOA TERRA LTDA', 'BOA TERRA', '', 0)"),
                                 {kU}));
        conta = int(db::insert(a, QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                                 "VALUES (?, '1234-5', '001', 'BANCO DO POVO', 0)"),
                               {kU}));
        test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 500.00)"),
                        {kU, dates::toSql(QDate::currentDate().addDays(-10))});
        caixa::fillUpTo(a, kU, QDate::currentDate());
    }

    // Logs the master user in through the scripted dialogs and builds the Contas a Pagar screen on
    // that session. The fixed size and processEvents let the layout and the first data load settle
    // before widgets are looked up by object name.
    void SetUp() override
    {
        dm = test::loggedIn(dialogs, QStringLiteral("quitacao-ui"), kU, master);
        contas = std::make_unique<ContasPagar>(*dm, dialogs);
        contas->resize(1300, 620);
        contas->show();
        QApplication::processEvents();
    }

    // Looks up a child of the Contas a Pagar screen by object name through test::find.
    template <class T>
    T* w(const char* name)
    {
        return find<T>(contas.get(), name);
    }

    // Fills account, quantity and unit value, then presses Return in the value field, which adds
    // the item. The value is typed last because the Return adds the item at once.
    void item(int rubrica, int qtd, const QString& valor)
    {
        w<ui::PickList>("cbRubricaNota")->setCurrentId(rubrica);
        w<QSpinBox>("spQuantidadeNota")->setValue(qtd);
        auto* v = w<QLineEdit>("edtValorUnitarioNota");
        v->setText(valor);
        // Enter in "Valor Unitário:" adds the item like "Incluir".
        QTest::keyClick(v, Qt::Key_Return);
    }

    // Picks the seeded company, types the document number and clicks the payment radio named by
    // forma, then registers the bill with whatever items are in the grid.
    void bill(const char* forma, const QString& nDoc)
    {
        w<ui::PickList>("cbEmpresaNota")->setCurrentId(empresa);
        w<QLineEdit>("edtNDoc")->setText(nDoc);
        w<QRadioButton>(forma)->click();
        w<QPushButton>("btnCadastrarNota")->click();
    }

    // The static members hold the suite's seed ids. dialogs is declared before dm and contas, so
    // it is destroyed after them, and contas, which uses *dm and dialogs, goes first.
    static inline int master = 0, pessoa = 0, empresa = 0, conta = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<ContasPagar> contas;
};

TEST_F(QuitacaoUi, BillsAreWrittenFoundSettledAndDeleted)
{
    // The baseline for every till check in this test; the cash bill lowers it and deleting that
    // bill must restore it.
    const Money start = till();
    // 2 × 15,00 + 1 × 4,00; the grid shows what is stored.
    item(kAluguel, 2, QStringLiteral("15,00"));
    // With 2 × 15,00 already in, the total becomes 30,00 + 4,00 = 34,00.
    item(kEnergia, 1, QStringLiteral("4,00"));
    auto* grid = w<QTableWidget>("gridItensNota");
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(w<QLineEdit>("edtValorTotalNota")->text(), QStringLiteral("R$ 34,00"));
    // The item grid is read-only; items change only through the include and delete buttons.
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Deleting the 2 × 15,00 row leaves only the 4,00 item, so the total drops from 34,00 to 4,00.
    grid->selectRow(0);
    w<QPushButton>("btnExcluirItemNota")->click();
    EXPECT_EQ(w<QLineEdit>("edtValorTotalNota")->text(), QStringLiteral("R$ 4,00"));
    // Adding the same item again brings the total back to 34,00 before the bill is registered.
    item(kAluguel, 2, QStringLiteral("15,00"));
    w<QPlainTextEdit>("memoObs")->setPlainText(QStringLiteral("Compra de material"));
    shot(contas.get(), "1-nota-itens");
    // Cash payment: 3400 cents leave today's till, no message may appear, and the item grid is
    // emptied for the next bill.
    bill("rbNotaDinheiro", QStringLiteral("NF-1001"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(till(), start - Money::fromCents(3400));
    EXPECT_EQ(grid->rowCount(), 0) << "a new bill begins";

    // The pending bill: under "Notas Acumuladas" only.
    item(kAluguel, 3, QStringLiteral("20,00"));
    // The pending bill totals 3 × 20,00 + 12,50 = 72,50. The Acumula radio leaves the till alone.
    item(kEnergia, 1, QStringLiteral("12,50"));
    bill("rbNotaAcumula", QStringLiteral("NF-2002"));
    // The history holds one row, NF-1001, which shows that the pending NF-2002 is kept out of it.
    auto* history = contas->form()->history();
    ASSERT_EQ(history->rowCount(), 1);
    EXPECT_EQ(history->data(history->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("NF-1001"));
    // With the first filter choice, a lower-case part of the company name still finds the cash
    // bill.
    w<QComboBox>("cbFiltroNota")->setCurrentIndex(0);
    w<QLineEdit>("edtFiltroNota")->setText(QStringLiteral("boa terra"));
    w<QPushButton>("btnFiltrarNota")->click();
    EXPECT_EQ(history->rowCount(), 1);
    shot(contas.get(), "2-historico-filtrado");

    // Tab 1 is the pending-bills page; processEvents lets it load before its model is read.
    auto* pages = w<QTabWidget>("pcContasPagar");
    pages->setCurrentIndex(1);
    QApplication::processEvents();
    auto* pendentes = contas->pendentes();
    ASSERT_EQ(pendentes->model()->rowCount(), 1);
    // Selecting every pending row fills the settlement value with their sum, 72,50, written
    // without the currency prefix.
    pendentes->grid()->selectAll();
    EXPECT_EQ(w<QLineEdit>("edtValorQuitacaoNotas")->text(), QStringLiteral("72,50"));
    w<QRadioButton>("rbQChequeNotas")->click();
    w<ui::PickList>("cbContaQuitacaoNotas")->setCurrentId(conta);
    w<QLineEdit>("edtChequeQuitacaoNotas")->setText(QStringLiteral("900123"));
    shot(contas.get(), "3-notas-acumuladas");
    // The cheque count is taken before settling, so the check below does not depend on cheques
    // written by earlier rows.
    const int cheques = count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?"));
    // A double click settles once.
    QTest::mouseDClick(w<QPushButton>("btnQuitarNotas"), Qt::LeftButton);
    // This click comes after the double click has already settled the only row. Exactly one cheque
    // and one 'Quitou' log entry must result. The extra clicks may add the no-selection message,
    // or no message at all.
    QTest::mouseClick(w<QPushButton>("btnQuitarNotas"), Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?")), cheques + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Quitou'")), 1);
    EXPECT_EQ(pendentes->model()->rowCount(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty() || dialogs.messages.back() == quitacao::kSemSelecao);
    // A cheque settlement leaves the till alone, so it still reads start minus the 34,00 cash
    // bill.
    EXPECT_EQ(till(), start - Money::fromCents(3400));

    // The cash bill deleted from the history gives its money back.
    pages->setCurrentIndex(0);
    // Back on tab 0, clearing the filter text and filtering again lists both bills, so the history
    // has 2 rows.
    QApplication::processEvents();
    w<QLineEdit>("edtFiltroNota")->clear();
    w<QPushButton>("btnFiltrarNota")->click();
    ASSERT_EQ(history->rowCount(), 2);
    w<QLineEdit>("edtLocalizarNota")->setText(QStringLiteral("NF-10"));
    // localizar is called directly with the same text that was typed, and it must make NF-1001 the
    // current row of the history grid.
    contas->form()->localizar(QStringLiteral("NF-10"));
    auto* hgrid = w<QTableView>("gridHistoricoNotas");
    ASSERT_EQ(history->line(hgrid->currentIndex().row())->numero, QStringLiteral("NF-1001"));
    shot(contas.get(), "4-historico");
    // The scripted answer accepts the destructive confirmation. Its question must name the company
    // in full, and deleting the cash bill puts its 34,00 back into the till.
    dialogs.answers = {true};
    w<QPushButton>("btnExcluirNota")->click();
    EXPECT_EQ(dialogs.destructive.value(0), QStringLiteral("Você deseja excluir a Nota de AGROPECUÁRIA BOA TERRA LTDA?"));
    EXPECT_EQ(till(), start);
    EXPECT_EQ(history->rowCount(), 1);
}

TEST_F(QuitacaoUi, PendingReceiptsSettledBySplitLowerTheTillByTheCashPart)
{
    // Two pending receipts of 25,00 and 35,00 for the seeded person, saved through the logic layer
    // with the Acumula form so the receipts list has something to settle.
    for (qint64 cents : {2500, 3500}) {
        recibos::ReceiptInput in;
        in.data = QDate::currentDate();
        in.idNome = pessoa;
        in.forma = recibos::Forma::Acumula;
        recibos::Item i;
        i.valor = Money::fromCents(cents);
        i.idRubrica = kAluguel;
        in.itens = {i};
        ASSERT_TRUE(recibos::salvar(*dm, in).ok);
    }
    // The same settlement page in its receipts mode, built on its own without the Contas a Pagar
    // screen.
    QuitacaoPage page(*dm, dialogs, quitacao::Lista::Recibos);
    page.resize(1100, 560);
    page.show();
    QApplication::processEvents();
    ASSERT_EQ(page.model()->rowCount(), 2);
    EXPECT_EQ(page.model()->data(page.model()->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("JOSÉ DA SILVA"));
    // Selecting both rows gives 25,00 + 35,00 = 60,00 to settle.
    page.grid()->selectAll();
    auto* valor = find<QLineEdit>(&page, "edtValorQuitacaoRecibos");
    EXPECT_EQ(valor->text(), QStringLiteral("60,00"));
    find<QRadioButton>(&page, "rbQDividirRecibos")->click();
    auto* restante = find<QLineEdit>(&page, "edtTotalDividirRecibos");
    // The split starts with the whole 60,00 left.
    EXPECT_EQ(restante->text(), QStringLiteral("R$ 60,00"));
    find<QLineEdit>(&page, "edtDivDinheiroRecibos")->setText(QStringLiteral("20,00"));
    find<QLineEdit>(&page, "edtDivChequeRecibos")->setText(QStringLiteral("25,00"));
    find<QLineEdit>(&page, "edtDivDepositoRecibos")->setText(QStringLiteral("14,99"));
    // 20,00 + 25,00 + 14,99 = 59,99, so 0,01 is still left.
    EXPECT_EQ(restante->text(), QStringLiteral("R$ 0,01"));
    find<ui::PickList>(&page, "cbContaQuitacaoRecibos")->setCurrentId(conta);
    find<QLineEdit>(&page, "edtChequeQuitacaoRecibos")->setText(QStringLiteral("31"));
    find<ui::PickList>(&page, "cbContaDepositoRecibos")->setCurrentId(conta);
    // With 0,01 unassigned, the page must refuse with kRestante as its first message.
    find<QPushButton>(&page, "btnQuitarRecibos")->click();
    EXPECT_EQ(dialogs.messages.value(0), quitacao::kRestante);
    // Raising the deposit to 15,00 makes the parts add up to exactly 60,00.
    find<QLineEdit>(&page, "edtDivDepositoRecibos")->setText(QStringLiteral("15,00"));
    shot(&page, "5-recibos-acumulados-dividir");
    const Money before = till();
    find<QPushButton>(&page, "btnQuitarRecibos")->click();
    // The settling click adds no message beyond the earlier kRestante, both rows leave the list,
    // and only the 20,00 cash part lowers the till.
    EXPECT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(page.model()->rowCount(), 0);
    EXPECT_EQ(till(), before - Money::fromCents(2000));
    // Both receipts are now stored with the pagamento letter 'V'.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ? AND pagamento = 'V'")), 2);
    shot(&page, "6-recibos-quitados");
}

}  // namespace
