// The exit receipt screen driven by object name through the main window
// after a real login: three items composed in exact cents, the receipt
// saved and printed as a page (read back from its PDF), found in the
// history, reprinted and deleted with its reason; a Pix entry receipt
// from a member. QUORVO_SHOTS=<folder> keeps pictures of the screens.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "printing/render/pdfrender.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/pdfpreview.h"
#include "ui/picklist.h"
#include "ui/tfprincipal.h"

using namespace qv;
using test::find;

namespace {

const QString kUnion = QStringLiteral("7624");

// The text a person reads on the page, blanks and line breaks made one blank.
QString pdfText(const QByteArray& pdf)
{
    // Static, so one temporary folder serves every call; each call overwrites the same recibo.pdf
    // and reads it back before the next call can replace it.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recibo.pdf"));
    EXPECT_TRUE(report::savePdf(pdf, path));
    // With QUORVO_KEEP_PDF set, each PDF is also kept there under a numbered name
    // (recibo-ui-1.pdf, recibo-ui-2.pdf, ...), because the static counter runs across all calls in
    // the process.
    const QString keep = qEnvironmentVariable("QUORVO_KEEP_PDF");
    static int kept = 0;
    if (!keep.isEmpty())
        report::savePdf(pdf, keep + QStringLiteral("/recibo-ui-%1.pdf").arg(++kept));
    QProcess p;
    // The "-" output makes pdftotext write the page text to standard output; if it cannot run or
    // takes over a minute, waitForFinished returns false and the expectation fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    // Collapsing every run of blanks and line breaks to one blank lets the tests look for whole
    // phrases such as "Valor R$ 28,50", however -layout spaced the columns.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("\\s+")),
                                                               QStringLiteral(" "));
}

class RecibosUi : public ::testing::Test {
protected:
    // Runs once for the suite, so both tests share the union, the master user and the three
    // inserted rows, whose ids are kept in the static members.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        // Changed before any login, so the window opened in SetUp reads these settings.
        test::adminExec(QStringLiteral("UPDATE Config SET impressora = 0, municipio = 'LAVRAS' WHERE codstr = ?"), {kUnion});
        socio = test::addMember(kUnion, QStringLiteral("MARIA DAS DORES"), QStringLiteral("529.982.247-25"));
        // The inserted ids are kept so the tests can pick them by id: conta for the Pix account,
        // pessoa for the exit receipt's payee, and socio for the entry receipt's member.
        conta = int(test::adminInsert(
                               QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                              "VALUES (?, '5678-9', '0012', 'BANCO DA TERRA', 0)"),
                               {kUnion}));
        pessoa = int(test::adminInsert(
                                QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, status) "
                                               "VALUES (?, 'JOSÉ DA SILVA', 'ZÉ', '111.444.777-35', 0)"),
                                {kUnion}));
    }

    void SetUp() override
    {
        // Pictures are taken under a bare X server, where no window
        // manager ever makes the window active.
        const bool opened = ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"));
        // Login must succeed, except under QUORVO_SHOTS, where a visible main window is enough;
        // ui.said() shows what the dialogs reported.
        ASSERT_TRUE(opened || (qEnvironmentVariableIsSet("QUORVO_SHOTS") && ui.principal->isVisible()))
            << ui.said().toStdString();
        // Walks the nested tabs by object name down to the first receipt page, the exit side; the
        // Pix test switches pcRecibos to its entry page itself.
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Fluxo);
        auto* fluxo = w<QTabWidget>("pcFluxo");
        fluxo->setCurrentWidget(w("tabRecibos"));
        w<QTabWidget>("pcRecibos")->setCurrentIndex(0);
        // Any message at this point means the login or the navigation complained, so the test
        // stops before composing anything.
        ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
        // A preview nobody expected is closed, so a failing step never
        // leaves the test waiting on a window.
        stray.setInterval(500);
        // Every 500 ms, a PdfPreview that is the active modal widget is counted and rejected;
        // printed() takes its own preview on a zero-delay timer ahead of this one, so only
        // unasked-for previews are counted.
        QObject::connect(&stray, &QTimer::timeout, [this] {
            if (auto* preview = qobject_cast<PdfPreview*>(QApplication::activeModalWidget())) {
                ++strays;
                preview->reject();
            }
        });
        stray.start();
    }

    // A preview closed by the stray timer fails the test here, after its body has run.
    void TearDown() override { EXPECT_EQ(strays, 0) << "a receipt was printed unexpectedly"; }

    template <class T = QWidget>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    void click(const char* name) { w<QAbstractButton>(name)->click(); }
    void shot(const QString& name)
    {
        // Without QUORVO_SHOTS nothing is saved; otherwise the whole main window is saved as a PNG
        // named after the step.
        const QString dir = qEnvironmentVariable("QUORVO_SHOTS");
        if (!dir.isEmpty())
            ui.principal->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Runs the action; the print preview it opens is read and closed.
    QByteArray printed(const std::function<void()>& action)
    {
        QByteArray pdf;
        // The zero-delay timer fires inside the modal preview's own event loop; it copies the PDF
        // and rejects the preview, which lets action() return. If no modal preview is active then,
        // the result stays empty, which callers check.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<PdfPreview*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            pdf = preview->pdf();
            preview->reject();
        });
        action();
        return pdf;
    }

    // The exit and entry pages carry the same widgets, with names ending in Saida or Entrada, so
    // side chooses which set is looked up.
    void addItem(int quantidade, const char* valor, int rubrica, const QString& side = QStringLiteral("Saida"))
    {
        // An ASSERT inside this void helper only leaves addItem, so a rubric id missing from the
        // list fails the test without stopping it.
        ASSERT_TRUE(find<ui::PickList>(ui.principal.get(), qPrintable(QStringLiteral("cbRubrica") + side))->setCurrentId(rubrica));
        find<QSpinBox>(ui.principal.get(), qPrintable(QStringLiteral("spQuantidade") + side))->setValue(quantidade);
        auto* v = find<QLineEdit>(ui.principal.get(), qPrintable(QStringLiteral("edtValorUnitario") + side));
        // The item is added by pressing Return in the unit value field, whose text is in Brazilian
        // form, such as "10,00".
        v->setFocus();
        v->setText(QString::fromLatin1(valor));
        QTest::keyClick(v, Qt::Key_Return);
    }

    Money till()
    {
        // The day's till for this union, read from vCaixa; the tests compare it before and after
        // to see what a receipt moved.
        return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                                {kUnion, dates::toSql(QDate::currentDate())}));
    }

    // Static inline, so the static SetUpTestSuite can fill them once for both tests.
    static inline int pessoa = 0, socio = 0, conta = 0;
    QTimer stray;
    int strays = 0;
    test::UiSession ui;
};

}  // namespace

TEST_F(RecibosUi, ComposeSavePrintReprintAndDelete)
{
    const Money before = till();
    ASSERT_TRUE(w<ui::PickList>("cbNomeSaida")->setCurrentId(pessoa));
    addItem(2, "10,00", 10);
    addItem(1, "5,50", 11);
    addItem(3, "1,00", 14);
    // In cents: 2 × 1000 + 1 × 550 + 3 × 100 = 2000 + 550 + 300 = 2850, shown as R$ 28,50.
    EXPECT_EQ(w<QLineEdit>("edtValorTotalSaida")->text(), QStringLiteral("R$ 28,50"));
    // The total is never typed.
    QTest::mouseClick(w("edtValorTotalSaida"), Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.messages.value(0), recibos::kTotalCalculado);
    // Removing the first item takes its amount off; it goes back for the receipt.
    w<QTableView>("gridItensSaida")->selectRow(0);
    click("btnExcluirItemSaida");
    // Removing row 0 (2 × 10,00 = 20,00) leaves 5,50 + 3,00 = 8,50; adding it again restores 28,50
    // for the receipt.
    EXPECT_EQ(w<QLineEdit>("edtValorTotalSaida")->text(), QStringLiteral("R$ 8,50"));
    addItem(2, "10,00", 10);
    // Drops the kTotalCalculado message, so the print step can demand an empty message list.
    ui.dialogs.messages.clear();

    w<QLineEdit>("edtObsContabilSaida")->setFocus();
    QTest::keyClicks(w("edtObsContabilSaida"), QStringLiteral("NF 1234"));
    shot(QStringLiteral("recibo-saida-composto"));
    // Printing saves the receipt and opens its preview, whose PDF printed() captures.
    const QByteArray pdf = printed([&] { click("btnImprimirReciboSaida"); });
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfText(pdf);
    // Per-item amounts appear with no blank after R$, while the total has one after "Valor";
    // 000001 is the first receipt of this fresh union.
    for (const QString& expected :
         {QStringLiteral("RECIBO Nº: 000001"), QStringLiteral("Valor R$ 28,50"),
          QStringLiteral("VINTE E OITO REAIS E CINQUENTA CENTAVOS"), QStringLiteral("ENERGIA ELÉTRICA R$5,50"),
          QStringLiteral("JOSÉ DA SILVA - CPF:111.444.777-35"), QStringLiteral("MATERIAL DE EXPEDIENTE R$1,00"),
          QStringLiteral("ALUGUEL R$10,00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    // A cash exit lowers the day's till by exactly the 2850 cents of the receipt.
    EXPECT_EQ(till(), before - Money::fromCents(2850));
    // A new receipt is ready, and the saved one heads the history.
    EXPECT_EQ(w<QLineEdit>("edtValorTotalSaida")->text(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(w<QTableView>("gridItensSaida")->model()->rowCount(), 0);
    auto* grid = w<QTableView>("gridAtivosSaida");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("000001"));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(w<QLabel>("lblFormaSaida")->text(), QStringLiteral("Pagamento em Dinheiro"));
    EXPECT_TRUE(w<QPlainTextEdit>("memoItensSaida")->toPlainText().contains(QStringLiteral("3 MATERIAL DE EXPEDIENTE")));
    // After saving, the number label moves on to the next receipt, 000002.
    EXPECT_TRUE(w<QLabel>("lblReciboSaida")->text().endsWith(QStringLiteral("000002")));

    shot(QStringLiteral("recibo-saida-historico"));
    const QByteArray again = printed([&] { click("btnReimprimirSaida"); });
    ASSERT_FALSE(again.isEmpty()) << ui.said().toStdString();
    EXPECT_TRUE(pdfText(again).contains(QStringLiteral("RECIBO Nº: 000001")));

    // The queued input answers the deletion's reason prompt; its quotes must come back unchanged
    // in column 2 of the deleted grid.
    ui.dialogs.inputs.push_back(QStringLiteral("valor \"errado\""));
    click("btnExcluirReciboSaida");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // Deleting the receipt gives its 28,50 back to the till.
    EXPECT_EQ(till(), before);
    auto* deleted = w<QTableView>("gridExcluidosSaida");
    ASSERT_EQ(deleted->model()->rowCount(), 1);
    EXPECT_EQ(deleted->model()->index(0, 2).data().toString(), QStringLiteral("valor \"errado\""));
    EXPECT_EQ(deleted->model()->index(0, 3).data().toString(), QStringLiteral("R$ 28,50"));
    w<QTabWidget>("pcHistoricoSaida")->setCurrentIndex(1);
    shot(QStringLiteral("recibo-saida-excluidos"));
    // On the deleted tab there is nothing to delete, so the button is disabled.
    EXPECT_FALSE(w("btnExcluirReciboSaida")->isEnabled());
    w<QTabWidget>("pcHistoricoSaida")->setCurrentIndex(0);
    // Nothing happens on an empty list.
    click("btnExcluirReciboSaida");
    click("btnReimprimirSaida");
    EXPECT_TRUE(ui.dialogs.messages.isEmpty());
}

TEST_F(RecibosUi, PixEntryReceiptFromAMember)
{
    // Index 1 of pcRecibos is the entry receipt page.
    w<QTabWidget>("pcRecibos")->setCurrentIndex(1);
    const Money before = till();
    click("rbSocioEntrada");
    ASSERT_TRUE(w<ui::PickList>("cbNomeEntrada")->setCurrentId(socio));
    click("rbPixEntrada");
    // Choosing Pix enables the account list that the receipt then requires.
    EXPECT_TRUE(w("cbContaEntrada")->isEnabled());
    addItem(1, "150,00", 12, QStringLiteral("Entrada"));
    // No account yet: refused with nothing written.
    click("btnImprimirReciboEntrada");
    // Comparing against a one-item list shows that kContaInvalida was the only thing said.
    EXPECT_EQ(ui.dialogs.messages, QStringList{recibos::kContaInvalida});
    ui.dialogs.messages.clear();
    ASSERT_TRUE(w<ui::PickList>("cbContaEntrada")->setCurrentId(conta));
    shot(QStringLiteral("recibo-entrada-composto"));
    const QByteArray pdf = printed([&] { click("btnImprimirReciboEntrada"); });
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    const QString text = pdfText(pdf);
    for (const QString& expected : {QStringLiteral("Recebemos de"), QStringLiteral("MARIA DAS DORES - CPF:529.982.247-25"),
                                    QStringLiteral("CENTO E CINQUENTA REAIS"), QStringLiteral("DOAÇÕES R$150,00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    // A Pix entry goes to the bank account, so the day's till is unchanged.
    EXPECT_EQ(till(), before) << "a Pix receipt leaves the till";
    auto* grid = w<QTableView>("gridAtivosEntrada");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // The history's form label follows the chosen payment, here Pix.
    EXPECT_EQ(w<QLabel>("lblFormaEntrada")->text(), QStringLiteral("Pagamento PIX"));
    shot(QStringLiteral("recibo-entrada-historico"));
}
