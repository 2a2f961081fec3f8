// "Fluxo de Caixa" driven by object name: the day moved back and forward,
// a daily report shown in the preview and its balance stored, a monthly
// one with the fiscal council's names, the period's messages, a day
// without lines, and the restricted user.

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "cashbook/fluxo.h"
#include "db/dates.h"
#include "support/pdftext.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/datefield.h"
#include "ui/fluxogroup.h"
#include "ui/pdfpreview.h"

using namespace qv;
using test::find;

namespace {

// The union code used by every test in the suite, both for the setup rows and for the balance
// lookups.
const QString kU = QStringLiteral("7198");

// Reads the balance stored in vCaixa for the test union on the given day, through the admin
// connection.
Money saldo(const QDate& day)
{
    return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                            {kU, dates::toSql(day)}));
}

class FluxoUi : public ::testing::Test {
protected:
    // Runs once for the suite. It adds one person, receipt 7 dated day() with one product worth
    // 50,00, and a board with one fiscal name. It then seeds a balance of 500,00 forty days back.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU, QStringLiteral("STR DE TESTE DO FLUXO"));
        master = test::addUser(kU, QStringLiteral("TESOURO"), QStringLiteral("x"), {.master = true});
        QSqlDatabase a = test::adminDb();
        const qint64 p = db::insert(a, QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, status) "
                                                      "VALUES (?, 'JOSÉ DA SILVA', '', 0)"),
                                    {kU});
        const qint64 r = db::insert(a,
                                    QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, "
                                                   "pagamento, idPagamento, data, valor, status) "
                                                   "VALUES (?, 7, 'S', 'P', ?, 'D', 0, ?, 50.00, 0)"),
                                    {kU, p, dates::toSql(day())});
        db::exec(a, QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, 1, 50.00, 10)"),
                 {r});
        db::exec(a, QStringLiteral("INSERT INTO Diretoria (codstr, Fiscal1, Fiscal2) VALUES (?, 'ANTÔNIO FISCAL', '')"),
                 {kU});
        test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 500.00)"),
                        {kU, dates::toSql(QDate::currentDate().addDays(-40))});
        // Fills the daily balances from the seeded day up to today inside one transaction, so
        // saldo() has a row for day() and for the day before.
        db::inTransaction(a, [&] { caixa::fillUpTo(a, kU, QDate::currentDate()); });
    }

    // The document's day: within the current month when it can be.
    static QDate day()
    {
        const QDate t = QDate::currentDate();
        // On the 15th this returns the 14th; on the 1st it keeps today, so the monthly test still
        // finds the receipt in the chosen month.
        return t.day() > 1 ? t.addDays(-1) : t;
    }

    // Logs the scripted dialogs in as the given user, then shows the group. Processing events lets
    // it finish setting up before widgets are looked up by name.
    void open(int user)
    {
        dm = test::loggedIn(dialogs, QStringLiteral("fluxo-ui"), kU, user);
        group = std::make_unique<FluxoGroup>(*dm);
        group->show();
        QApplication::processEvents();
    }

    // Presses "Imprimir Fluxo" and returns the text of the preview's PDF.
    QString imprimir()
    {
        QByteArray shown;
        // The handler is registered before the click, because the preview is modal and the click
        // only returns once it closes. Rejecting it after copying the PDF ends that wait.
        test::whenModal<PdfPreview>([&](PdfPreview* p) {
            shown = p->pdf();
            p->reject();
        });
        find<QPushButton>(group.get(), "btnImprimirFluxo")->click();
        EXPECT_FALSE(shown.isEmpty());
        return test::pdfText(test::store(shown, QStringLiteral("fluxo_ui")));
    }

    // Presses it where no preview may open: the click returns at once.
    void semPreview()
    {
        find<QPushButton>(group.get(), "btnImprimirFluxo")->click();
        // After the click returns, no modal dialog may still be open.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // Set once in SetUpTestSuite and shared by every test, because the user row stays in the
    // database between tests.
    static inline int master = 0;
    // Gathers every message the group shows; the tests compare its list to the expected one.
    ScriptedDialogs dialogs;
    // Declared before group, so group, which is built from *dm, is destroyed first.
    std::unique_ptr<TDM> dm;
    std::unique_ptr<FluxoGroup> group;
};

TEST_F(FluxoUi, TheDayMovesBackAndForward)
{
    open(master);
    auto* dia = find<ui::DateField>(group.get(), "edtDiaFluxo");
    // The day field starts at today.
    EXPECT_EQ(dia->date(), QDate::currentDate());
    dia->setDate(QDate(2024, 3, 1));
    find<QToolButton>(group.get(), "btnDiaAnterior")->click();
    // 2024 is a leap year, so the day before 1 March is 29 February, and two steps forward then
    // reach 2 March.
    EXPECT_EQ(dia->date(), QDate(2024, 2, 29));
    find<QToolButton>(group.get(), "btnDiaSeguinte")->click();
    find<QToolButton>(group.get(), "btnDiaSeguinte")->click();
    EXPECT_EQ(dia->date(), QDate(2024, 3, 2));
}

TEST_F(FluxoUi, DailyReportIsPreviewedAndItsBalanceStored)
{
    open(master);
    // The spy is attached before printing so that the one balanceStored emission caused by the
    // click is counted.
    QSignalSpy stored(group.get(), &FluxoGroup::balanceStored);
    find<ui::DateField>(group.get(), "edtDiaFluxo")->setDate(day());
    const QString t = imprimir();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Relatório diário do Fluxo de Caixa"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("SINDICATO DOS TRABALHADORES RURAIS DE MUNICIPIO 7198")));
    EXPECT_TRUE(t.contains(QStringLiteral("Data:") + dates::toScreen(day())));
    EXPECT_TRUE(t.contains(QStringLiteral("ALUGUEL Recibo: 7 JOSÉ DA SILVA 50,00")));
    // The council checkbox is not ticked, so the fiscal name from the Diretoria row stays out of
    // the daily form.
    EXPECT_FALSE(t.contains(QStringLiteral("ANTÔNIO FISCAL")));
    // Receipt 7 is an exit of 50,00, so after printing, the stored balance of day() is 5000 cents
    // below that of the day before.
    EXPECT_EQ(saldo(day()), saldo(day().addDays(-1)) - Money::fromCents(5000));
    ASSERT_EQ(stored.size(), 1);
    // The signal's first argument is the day whose balance was stored.
    EXPECT_EQ(stored.at(0).at(0).toDate(), day());
}

TEST_F(FluxoUi, MonthlyReportWithTheFiscalCouncil)
{
    open(master);
    find<QCheckBox>(group.get(), "chkMensal")->setChecked(true);
    find<QSpinBox>(group.get(), "spnMes")->setValue(day().month());
    find<QSpinBox>(group.get(), "spnAno")->setValue(day().year());
    find<QCheckBox>(group.get(), "chkConselhoFiscal")->setChecked(true);
    const QString t = imprimir();
    EXPECT_TRUE(t.contains(QStringLiteral("Relatório mensal do Fluxo de Caixa"))) << t.toStdString();
    // The month is padded to two digits, so March reads "03".
    EXPECT_TRUE(t.contains(QStringLiteral("Mês: %1/%2").arg(day().month(), 2, 10, QLatin1Char('0')).arg(day().year())));
    EXPECT_TRUE(t.contains(QStringLiteral("Caixa mês anterior/atual:")));
    EXPECT_TRUE(t.contains(QStringLiteral("ANTÔNIO FISCAL")));
    EXPECT_TRUE(t.contains(QStringLiteral("Responsável Caixa")));
}

TEST_F(FluxoUi, MessagesAndNoPreview)
{
    open(master);
    auto* mensal = find<QCheckBox>(group.get(), "chkMensal");
    auto* mes = find<QSpinBox>(group.get(), "spnMes");
    auto* ano = find<QSpinBox>(group.get(), "spnAno");
    mensal->setChecked(true);
    mes->setValue(13);
    ano->setValue(2024);
    semPreview();
    mes->setValue(5);
    ano->setValue(2016);
    semPreview();
    mensal->setChecked(false);
    find<ui::DateField>(group.get(), "edtDiaFluxo")->setDate(QDate(2019, 1, 1));
    semPreview();
    // Each refused print adds exactly one message, in order: month 13 is invalid, year 2016 is
    // refused, and 1 January 2019 has no lines.
    EXPECT_EQ(dialogs.messages,
              QStringList({fluxo::kMesInvalido, fluxo::kAnoInvalido, fluxo::kSemLancamentosDia}));
}

TEST_F(FluxoUi, RefusedToAUserKeptOutOfTheCashBook)
{
    open(master);
    // The restriction is switched on after the group opens, so the refusal comes from the print
    // click itself. The balance of day() must stay as it was before.
    dm->session.p3 = true;
    const Money before = saldo(day());
    find<ui::DateField>(group.get(), "edtDiaFluxo")->setDate(day());
    semPreview();
    EXPECT_EQ(dialogs.messages, QStringList{kNoTabPermission});
    EXPECT_EQ(saldo(day()), before);
}

}  // namespace
