// "Histórico de Recibos" of the exit screen on its own, offscreen, over a
// union of 1,000 exit receipts: the grid reads the next page as it is
// scrolled to its end and the page before as it is scrolled to its top,
// a filter pages the same way, a number far down the list is shown
// selected with its details, a number not there changes nothing, and a
// deletion keeps the clerk's place. With QUORVO_SHOT_DIR set, pictures of
// the located receipt and of the place kept are saved there.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "db/dates.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/recibohistory.h"

using namespace qv;
using test::find;

namespace {

const QString kU = QStringLiteral("7627");
constexpr int kReceipts = 1000;

class ReciboHistoryUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        QSqlDatabase a = test::adminDb();
        const qint64 pessoa = db::insert(a, QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, status) "
                                                           "VALUES (?, 'JOSÉ DA SILVA', 'ZÉ', '', 0)"),
                                         {kU});
        const qint64 empresa = db::insert(a, QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, cnpj, status) "
                                                            "VALUES (?, 'AGRO LTDA', 'AGRO', '', 0)"),
                                          {kU});
        // Numbers 1..1000, odd ones to the person, even ones to the company.
        test::adminExec(QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, pagamento, "
                                       "idPagamento, data, valor) "
                                       "SELECT 0, ?, 'S', seq, IF(seq MOD 2, 'P', 'E'), IF(seq MOD 2, ?, ?), 'D', 0, "
                                       "CURDATE(), seq FROM seq_1_to_%1")
                            .arg(kReceipts),
                        {kU, pessoa, empresa});
        test::adminExec(QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) "
                                       "SELECT id, 1, valor, 10 FROM Recibos WHERE codStr = ? AND nRecibo = 150"),
                        {kU});
        test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 500.00)"),
                        {kU, dates::toSql(QDate::currentDate().addDays(-2))});
        caixa::fillUpTo(a, kU, QDate::currentDate());
    }

    void SetUp() override
    {
        dm = test::loggedIn(dialogs, QStringLiteral("recibohistory-ui"), kU, master);
        history = std::make_unique<ReciboHistory>(*dm, dialogs, printing::ReceiptSide::Saida);
        history->resize(700, 520);
        history->show();
        QApplication::processEvents();
        history->reload();
        grid = w<QTableView>("gridAtivosSaida");
    }

    template <class T = QWidget>
    T* w(const char* name)
    {
        return find<T>(history.get(), name);
    }

    QString numero(int row) { return grid->model()->index(row, 0).data().toString(); }
    QString current() { return numero(grid->currentIndex().row()); }

    // Scrolls the grid to its end until nothing more comes; the numbers shown.
    QStringList scrollDown()
    {
        for (int rows = -1; rows != grid->model()->rowCount();) {
            rows = grid->model()->rowCount();
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
            QApplication::processEvents();
        }
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << numero(r);
        return out;
    }

    // Scrolls the grid to its top until nothing more comes.
    void scrollUp()
    {
        for (int rows = -1; rows != grid->model()->rowCount();) {
            rows = grid->model()->rowCount();
            grid->verticalScrollBar()->setValue(0);
            QApplication::processEvents();
        }
    }

    void localizar(const QString& text)
    {
        auto* field = w<QLineEdit>("edtLocalizarSaida");
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    void shot(const char* name)
    {
        const QByteArray dir = qgetenv("QUORVO_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QApplication::processEvents();
        history->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    bool currentOnShow()
    {
        return grid->visualRect(grid->currentIndex()).intersects(grid->viewport()->rect());
    }

    static QStringList numbers(int from, int to, int step)
    {
        QStringList out;
        for (int n = from; step < 0 ? n >= to : n <= to; n += step)
            out << QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        return out;
    }

    static inline int master = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<ReciboHistory> history;
    QTableView* grid = nullptr;
};

}  // namespace

TEST_F(ReciboHistoryUi, ScrollingReadsPageAfterPageAlsoFiltered)
{
    // The first page only, the newest first.
    EXPECT_EQ(grid->model()->rowCount(), 100);
    EXPECT_EQ(current(), QStringLiteral("001000"));
    EXPECT_EQ(scrollDown(), numbers(kReceipts, 1, -1));

    // The person's receipts only, page after page.
    w<QComboBox>("cbFiltroSaida")->setCurrentIndex(0);
    w<QLineEdit>("edtFiltroSaida")->setText(QStringLiteral("silva"));
    w<QPushButton>("btnFiltrarSaida")->click();
    EXPECT_EQ(grid->model()->rowCount(), 100);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(scrollDown(), numbers(kReceipts - 1, 1, -2));
    // A number is looked for among the filtered receipts only.
    localizar(QStringLiteral("000150"));
    EXPECT_EQ(current(), QStringLiteral("000999")) << "the company's receipt is not listed";
    localizar(QStringLiteral("000151"));
    EXPECT_EQ(current(), QStringLiteral("000151"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ReciboHistoryUi, ANumberFarDownIsShownSelectedAndADeletionKeepsThePlace)
{
    localizar(QStringLiteral("000150"));
    EXPECT_EQ(current(), QStringLiteral("000150"));
    EXPECT_TRUE(currentOnShow());
    shot("historico-localizado");
    EXPECT_EQ(w<QLabel>("lblFormaSaida")->text(), QStringLiteral("Pagamento em Dinheiro"));
    EXPECT_TRUE(w<QPlainTextEdit>("memoItensSaida")->toPlainText().contains(QStringLiteral("ALUGUEL")));
    // Only the neighbourhood was read; the rest comes as the grid scrolls.
    EXPECT_LE(grid->model()->rowCount(), 200) << numero(0).toStdString() << " " << numero(grid->model()->rowCount() - 1).toStdString();
    const int at = grid->currentIndex().row();
    EXPECT_EQ(numero(at - 1), QStringLiteral("000151"));
    EXPECT_EQ(numero(at + 1), QStringLiteral("000149"));

    // A number not there leaves the list and the selection.
    const int rows = grid->model()->rowCount();
    for (const char* missing : {"5000", "000000", "12a"}) {
        localizar(QString::fromLatin1(missing));
        EXPECT_EQ(current(), QStringLiteral("000150")) << missing;
        EXPECT_EQ(grid->model()->rowCount(), rows) << missing;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();

    // Deleted: the next one is selected in its place, the rows around it
    // are the same, and it is on the deleted page.
    const int height = at - grid->rowAt(0);
    dialogs.inputs.push_back(QStringLiteral("lançado duas vezes"));
    w<QPushButton>("btnExcluirReciboSaida")->click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    const int next = grid->currentIndex().row();
    EXPECT_EQ(current(), QStringLiteral("000149"));
    EXPECT_EQ(numero(next - 1), QStringLiteral("000151"));
    EXPECT_EQ(next - grid->rowAt(0), height) << "at the same height in the grid";
    shot("historico-excluido");
    auto* deleted = w<QTableView>("gridExcluidosSaida");
    ASSERT_EQ(deleted->model()->rowCount(), 1);
    EXPECT_EQ(deleted->model()->index(0, 0).data().toString(), QStringLiteral("000150"));

    // Up to the newest receipt, page by page, the selection kept.
    scrollUp();
    EXPECT_EQ(numero(0), QStringLiteral("001000"));
    EXPECT_EQ(current(), QStringLiteral("000149"));
    QStringList shown;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        shown << numero(r);
    QStringList expected = numbers(kReceipts, 151, -1);
    expected += numbers(149, 149 - (grid->model()->rowCount() - expected.size()) + 1, -1);
    EXPECT_EQ(shown, expected);

    // Back as it was for the other cases.
    test::adminExec(QStringLiteral("UPDATE Recibos SET status = 0 WHERE codStr = ? AND nRecibo = 150"), {kU});
    test::adminExec(QStringLiteral("DELETE FROM HistoricoDelete WHERE CodStr = ?"), {kU});
}
