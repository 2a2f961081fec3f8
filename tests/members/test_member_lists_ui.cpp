// "Lista Geral" and "Gráficos" of the reports tab, driven by object name
// through the real main window after a real login: the list printed to the
// preview and exported, the charts drawn and printed.

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPieSeries>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "members/generallist.h"
#include "printing/spreadsheet.h"
#include "support/pdftext.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "support/xlsxread.h"
#include "ui/desktopopen.h"
#include "ui/memberchartstab.h"
#include "ui/pdfpreview.h"

using namespace qv;
using test::find;
using test::whenModal;

namespace {

// Every user and member of this suite is created under this code, so the printed total of 3 and
// the two localities assume no other rows share it.
const QString kUnion = QStringLiteral("2932");

// QUORVO_KEEP_PDF=<folder> keeps a picture of the widget for looking at.
void keepPicture(QWidget* w, const QString& name)
{
    // Without the variable nothing is written, so ordinary runs leave no files behind.
    const QString keep = qEnvironmentVariable("QUORVO_KEEP_PDF");
    if (keep.isEmpty())
        return;
    QDir().mkpath(keep);
    // Pending layout and paint events run first, so the grab shows the state set just before the
    // call rather than an older frame.
    QApplication::processEvents();
    w->grab().save(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The members are created once for the whole suite in SetUpTestSuite. SetUp then gives each test
// its own UiSession and a fresh login.
class MemberListsUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The union must exist before the user and the members that refer to its code.
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        struct M {
            const char* nome;
            const char* localidade;
            int sexo;
            const char* nascimento;
        };
        // Two members live in ALTO FELIZ and one in BOA VISTA. ZULMIRA has sexo 1 and the two men
        // have 0, which the list later prints as Feminino and Masculino. The birth dates feed the
        // age-band chart of the second test.
        for (const M& m : {M{"ZULMIRA", "ALTO FELIZ", 1, "1950-06-10"}, M{"ARNALDO", "BOA VISTA", 0, "1990-02-03"},
                           M{"MARCOS", "ALTO FELIZ", 0, "1985-11-20"}}) {
            const int id = test::addMember(kUnion, QString::fromUtf8(m.nome), QStringLiteral("111.222.333-44"));
            // addMember is given only the name and CPF, so locality, sex, birth date and tipoSocio
            // are set afterwards with a direct UPDATE on the new id.
            test::adminExec(QStringLiteral("UPDATE DADOS SET localidade = ?, sexo = ?, nascimento = ?, tipoSocio = 1 "
                                           "WHERE id = ?"),
                            {QString::fromUtf8(m.localidade), m.sexo, QString::fromLatin1(m.nascimento), id});
        }
    }

    // An ASSERT in SetUp stops the test when the login fails, and ui.said() reports why. The last
    // step switches the main window to its reports tab, where both tests work.
    void SetUp() override
    {
        ui.start();
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Relatorios);
    }

    // The main window is owned by the session, so widget pointers taken from it are valid only
    // within one test.
    QWidget* main() { return ui.principal.get(); }
    template <class T = QWidget>
    T* w(const char* name) { return find<T>(main(), name); }

    // The caption must match exactly one item of clbCampos. The ASSERT leaves only this helper, so
    // the calling test goes on after a failed match.
    void tick(const QString& caption, bool on = true)
    {
        auto* list = w<QListWidget>("clbCampos");
        const auto items = list->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << caption.toStdString();
        items[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    // Returns the captions of the checked items in the list's own order, which is the order the
    // assertions compare.
    QStringList ticked()
    {
        QStringList out;
        auto* list = w<QListWidget>("clbCampos");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                out << list->item(i)->text();
        return out;
    }

    // "Imprimir Lista com as opções selecionadas" into the preview; the
    // text of the PDF shown.
    QString printed(const QString& name)
    {
        // The handler is registered before the click that opens the preview. It copies the PDF
        // bytes and rejects the dialog, so the click can return.
        QByteArray pdf;
        whenModal<PdfPreview>([&](PdfPreview* p) {
            pdf = p->pdf();
            p->reject();
        });
        w<QPushButton>("btnImprimirLista")->click();
        // When no preview appeared, the byte array stays empty and an empty text is returned, so
        // the contains checks fail instead of reading a file. Otherwise the PDF is stored under
        // the given name and its text extracted.
        return pdf.isEmpty() ? QString() : test::pdfText(test::store(pdf, name));
    }

    test::UiSession ui;
};

TEST_F(MemberListsUi, ListPrintedByLocalityAndExported)
{
    w<QTabWidget>("pcRelatorios")->setCurrentWidget(w("tabListaGeral"));
    keepPicture(main(), QStringLiteral("lista-geral"));
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("Nome")});
    // Unticking Nome does not take: the list keeps it ticked and shows no message.
    tick(QStringLiteral("Nome"), false);
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("Nome")});
    EXPECT_TRUE(ui.dialogs.messages.isEmpty());

    // Ticking this field shows one warning through the scripted dialogs. The messages are cleared
    // afterwards so later checks start empty.
    tick(QStringLiteral("Última mensalidade paga"));
    EXPECT_EQ(ui.dialogs.messages,
              QStringList{QStringLiteral("A seleção dessa opção torna a geração do relatório mais lenta. Clique uma vez "
                                         "somente em imprimir e aguarde!!!")});
    ui.dialogs.messages.clear();
    tick(QStringLiteral("Localidade"));
    tick(QStringLiteral("Sexo"));
    w<QRadioButton>("rbOrdLocalidade")->click();

    // The filter's values follow its kind.
    auto* kind = w<QComboBox>("cbFiltro");
    auto* value = w<QComboBox>("cbValorFiltro");
    // No filter kind is chosen when the tab opens.
    EXPECT_EQ(kind->currentIndex(), -1);
    kind->setCurrentIndex(kind->findText(QStringLiteral("Localidade")));
    // The value list holds the distinct localities of the three members, sorted, with none
    // selected.
    ASSERT_EQ(value->count(), 2);
    EXPECT_EQ(value->itemText(0), QStringLiteral("ALTO FELIZ"));
    EXPECT_TRUE(value->currentText().isEmpty());
    kind->setCurrentIndex(kind->findText(QStringLiteral("Sexo")));
    EXPECT_EQ(value->itemText(1), QStringLiteral("FEMININO"));
    // Index -1 removes the filter, so the first print covers all three members.
    kind->setCurrentIndex(-1);

    const QString all = printed(QStringLiteral("ui-lista-localidade"));
    EXPECT_TRUE(all.contains(QStringLiteral("Lista Geral de Sócios"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Número total de Sócios: 3")));
    EXPECT_TRUE(all.contains(QStringLiteral("Página: 1")));
    const auto at = [&](const char* nome) { return all.indexOf(QLatin1String(nome)); };
    // Sorted by locality, then by name within it: MARCOS and ZULMIRA (ALTO FELIZ) come before
    // ARNALDO (BOA VISTA).
    EXPECT_LT(at("MARCOS"), at("ZULMIRA"));  // ALTO FELIZ by name, then BOA VISTA
    EXPECT_LT(at("ZULMIRA"), at("ARNALDO"));
    // Each ticked field is printed as caption and value on the member's line. The last-dues field
    // has the caption "Ult. Men.".
    EXPECT_TRUE(all.contains(QStringLiteral("Nome: MARCOS Localidade: ALTO FELIZ"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Sexo: Feminino Ult. Men.:")));

    // Typed filter value and the three show options off.
    kind->setCurrentIndex(kind->findText(QStringLiteral("Localidade")));
    // The value is typed into the editable combo rather than picked from its list.
    value->setEditText(QStringLiteral("BOA VISTA"));
    for (const char* name : {"chkMostrarTotal", "chkMostrarData", "chkMostrarPaginas"})
        w<QCheckBox>(name)->setChecked(false);
    const QString one = printed(QStringLiteral("ui-lista-boavista"));
    EXPECT_TRUE(one.contains(QStringLiteral("ARNALDO")));
    EXPECT_FALSE(one.contains(QStringLiteral("MARCOS")));
    EXPECT_FALSE(one.contains(QStringLiteral("Página:")));
    EXPECT_FALSE(one.contains(QStringLiteral("Número total")));

    QStringList opened;
    // The opener records the exported sheet's path and reports success instead of opening it. It
    // captures the local list by reference, so it is reset before the ASSERTs below can end the
    // test early.
    qv::ui::replaceDesktopOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    // Ticking export shows its own warning, which is cleared before the print.
    w<QCheckBox>("chkExportar")->setChecked(true);
    EXPECT_EQ(ui.dialogs.messages, QStringList{QStringLiteral(
                                       "A exportação para planilha demora mais para concluir que o relatório normal.")});
    ui.dialogs.messages.clear();
    w<QPushButton>("btnImprimirLista")->click();
    qv::ui::replaceDesktopOpener({});
    ASSERT_EQ(opened.size(), 1) << ui.said().toStdString();
    EXPECT_EQ(ui.dialogs.messages, QStringList{printing::kSheetOpened});
    const test::SheetXml sheet = test::readSheet(opened[0]);
    // The BOA VISTA filter still applies, so only ARNALDO is exported. The header reads "Mensa"
    // for the last-dues column, and his row holds three cells against four headers.
    EXPECT_EQ(sheet.rows, (QList<QStringList>{{"Nome", "Localidade", "Sexo", "Mensa"}, {"ARNALDO", "BOA VISTA", "Masculino"}}));
}

TEST_F(MemberListsUi, ChartsDrawnAsPieAndBarsAndPrintedAcrossThePage)
{
    w<QTabWidget>("pcRelatorios")->setCurrentWidget(w("tabGraficos"));
    auto* tab = find<MemberChartsTab>(main(), "frmGraficos");
    // Every drawing is a new chart.
    const auto chart = [tab] { return tab->view()->chart(); };
    // Opening the tab draws the sex chart as a pie. The first slice counts the two men, ARNALDO
    // and MARCOS.
    EXPECT_EQ(chart()->title(), QStringLiteral("Homens X Mulheres"));
    ASSERT_FALSE(chart()->series().isEmpty());
    // In 3D the chart holds more than one series, and the pie with the labels is the last one.
    auto* pie = qobject_cast<QPieSeries*>(chart()->series().last());
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->slices()[0]->label(), QStringLiteral("HOMEM: 2"));
    EXPECT_TRUE(pie->slices()[0]->isLabelVisible());
    keepPicture(main(), QStringLiteral("graficos-pizza-3d"));
    // "Em 3D" gives the disc its depth; without it one flat pie.
    EXPECT_GT(chart()->series().size(), 1);
    w<QCheckBox>("chk3D")->setChecked(false);
    EXPECT_EQ(chart()->series().size(), 1);

    w<QCheckBox>("chkLegenda")->setChecked(true);
    // The legend toggle redraws the chart, so the pie is looked up again. With the legend shown,
    // the slice labels are hidden.
    pie = qobject_cast<QPieSeries*>(chart()->series().last());
    EXPECT_TRUE(chart()->legend()->isVisible());
    EXPECT_FALSE(pie->slices()[0]->isLabelVisible());
    w<QSpinBox>("edtPosLegenda")->setValue(40);
    keepPicture(main(), QStringLiteral("graficos-pizza-legenda"));
    // The legend is set back off and 3D back on before the kind of chart changes.
    w<QCheckBox>("chkLegenda")->setChecked(false);
    w<QCheckBox>("chk3D")->setChecked(true);

    w<QRadioButton>("rbAtividade")->click();
    EXPECT_EQ(chart()->title(), QStringLiteral("Atividade Principal"));
    // rbLinhas switches the drawing to stacked bars, which is kept when the kind then changes to
    // age bands.
    w<QRadioButton>("rbLinhas")->click();
    auto* bars = qobject_cast<QStackedBarSeries*>(chart()->series().last());
    ASSERT_NE(bars, nullptr);
    w<QRadioButton>("rbFaixaEtaria")->click();
    EXPECT_EQ(chart()->title(), QStringLiteral("Faixa Etária"));
    bars = qobject_cast<QStackedBarSeries*>(chart()->series().last());
    ASSERT_NE(bars, nullptr);
    // Only the axes of the bars drawn: the earlier ones are gone.
    ASSERT_EQ(chart()->axes().size(), 2);
    // Only bands that have members become categories: two here, against six in a full population.
    EXPECT_EQ(qobject_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0))->categories(),
              (QStringList{QStringLiteral("36 ate 55"), QStringLiteral("56 ate 80")}));
    // ARNALDO and MARCOS 36 to 55, ZULMIRA older: one set, one colour, per bar.
    EXPECT_EQ(bars->count(), 2);
    EXPECT_NE(bars->barSets()[0]->brush(), bars->barSets()[1]->brush());
    keepPicture(main(), QStringLiteral("graficos-barras"));

    QByteArray pdf;
    whenModal<PdfPreview>([&](PdfPreview* p) {
        pdf = p->pdf();
        p->reject();
    });
    w<QPushButton>("btnImprimirGrafico")->click();
    ASSERT_FALSE(pdf.isEmpty());
    const QString path = test::store(pdf, QStringLiteral("ui-grafico"));
    EXPECT_EQ(test::pdfPages(path), 1);
    // pdfinfo prints the page size in points as width x height. The regex captures both, and a
    // width above the height means landscape.
    const QString info = test::run(QStringLiteral("pdfinfo"), {path});
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch()) << qPrintable(info);
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
    EXPECT_TRUE(test::pdfText(path).contains(QStringLiteral("Faixa Etária")));
}

}  // namespace
