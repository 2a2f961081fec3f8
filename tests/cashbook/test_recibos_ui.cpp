// The exit receipt screen driven by object name through the main window
// after a real login: three items composed in exact cents, the receipt
// saved and printed as a page (read back from its PDF), found in the
// history, reprinted and deleted with its reason.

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
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recibo.pdf"));
    EXPECT_TRUE(report::savePdf(pdf, path));
    const QString keep = qEnvironmentVariable("QUORVO_KEEP_PDF");
    if (!keep.isEmpty())
        report::savePdf(pdf, keep + QStringLiteral("/recibo-ui.pdf"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("\\s+")),
                                                               QStringLiteral(" "));
}

class RecibosUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        test::adminExec(QStringLiteral("UPDATE Config SET impressora = 0, municipio = 'LAVRAS' WHERE codstr = ?"), {kUnion});
        pessoa = int(db::insert(test::adminDb(),
                                QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, status) "
                                               "VALUES (?, 'JOSÉ DA SILVA', 'ZÉ', '111.444.777-35', 0)"),
                                {kUnion}));
    }

    void SetUp() override
    {
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Fluxo);
        auto* fluxo = w<QTabWidget>("pcFluxo");
        fluxo->setCurrentWidget(w("tabRecibos"));
        w<QTabWidget>("pcRecibos")->setCurrentIndex(0);
        ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    }

    template <class T = QWidget>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    void click(const char* name) { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }

    // Runs the action; the print preview it opens is read and closed.
    QByteArray printed(const std::function<void()>& action)
    {
        QByteArray pdf;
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

    void addItem(int quantidade, const char* valor, int rubrica)
    {
        ASSERT_TRUE(w<ui::PickList>("cbRubricaSaida")->setCurrentId(rubrica));
        w<QSpinBox>("spQuantidadeSaida")->setValue(quantidade);
        auto* v = w<QLineEdit>("edtValorUnitarioSaida");
        v->setFocus();
        v->setText(QString::fromLatin1(valor));
        QTest::keyClick(v, Qt::Key_Return);
    }

    Money till()
    {
        return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                                {kUnion, dates::toSql(QDate::currentDate())}));
    }

    static inline int pessoa = 0;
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
    EXPECT_EQ(w<QLineEdit>("edtValorTotalSaida")->text(), QStringLiteral("R$ 28,50"));
    // The total is never typed.
    QTest::mouseClick(w("edtValorTotalSaida"), Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.messages.value(0), recibos::kTotalCalculado);
    // Removing the first item takes its amount off; it goes back for the receipt.
    w<QTableView>("gridItensSaida")->selectRow(0);
    click("btnExcluirItemSaida");
    EXPECT_EQ(w<QLineEdit>("edtValorTotalSaida")->text(), QStringLiteral("R$ 8,50"));
    addItem(2, "10,00", 10);
    ui.dialogs.messages.clear();

    const QByteArray pdf = printed([&] { click("btnImprimirReciboSaida"); });
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfText(pdf);
    for (const QString& expected :
         {QStringLiteral("RECIBO Nº: 000001"), QStringLiteral("Valor R$ 28,50"),
          QStringLiteral("VINTE E OITO REAIS E CINQUENTA CENTAVOS"), QStringLiteral("ENERGIA ELÉTRICA R$5,50"),
          QStringLiteral("JOSÉ DA SILVA - CPF:111.444.777-35"), QStringLiteral("MATERIAL DE EXPEDIENTE R$1,00"),
          QStringLiteral("ALUGUEL R$10,00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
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
    EXPECT_TRUE(w<QLabel>("lblReciboSaida")->text().endsWith(QStringLiteral("000002")));

    const QByteArray again = printed([&] { click("btnReimprimirSaida"); });
    ASSERT_FALSE(again.isEmpty()) << ui.said().toStdString();
    EXPECT_TRUE(pdfText(again).contains(QStringLiteral("RECIBO Nº: 000001")));

    ui.dialogs.inputs.push_back(QStringLiteral("valor \"errado\""));
    click("btnExcluirReciboSaida");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(till(), before);
    auto* deleted = w<QTableView>("gridExcluidosSaida");
    ASSERT_EQ(deleted->model()->rowCount(), 1);
    EXPECT_EQ(deleted->model()->index(0, 2).data().toString(), QStringLiteral("valor \"errado\""));
    EXPECT_EQ(deleted->model()->index(0, 3).data().toString(), QStringLiteral("R$ 28,50"));
    // Nothing happens on an empty list.
    click("btnExcluirReciboSaida");
    click("btnReimprimirSaida");
    EXPECT_TRUE(ui.dialogs.messages.isEmpty());
}
