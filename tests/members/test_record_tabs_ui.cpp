// The member record's "Dependentes" and "Posses e Culturas" sub-tabs,
// driven by object name through the real main window after a real login.

#include <QApplication>
#include <QButtonGroup>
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

#include "members/dependents.h"
#include "members/holdings.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/datefield.h"
#include "ui/dependentstab.h"
#include "ui/memberform.h"
#include "ui/photoframe.h"

using namespace qv;

namespace {

const QString kUnion = QStringLiteral("7823");

using test::find;

// Runs the query through test::adminScalar with the bound values and returns its one value, so
// checks read what the screens stored rather than what they show.
QVariant scalar(const QString& sql, const QVariantList& v = {}) { return test::adminScalar(sql, v); }

// Clicks the row's first cell once before double-clicking it, so the row is already current when
// the double-click reaches the grid, as it would be under a clerk's mouse.
void doubleClick(QTableWidget* grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Each test gets a new member named "TITULAR n" and a logged-in main window with that member's
// record open on the form.
class RecordTabs : public ::testing::Test {
protected:
    // The union and its master user are created once for the whole suite, and every test logs in
    // as that user.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
    }

    // serial makes each test's member name unique (TITULAR 1, TITULAR 2, ...) while all of them
    // share the one union.
    void SetUp() override
    {
        member = test::addMember(kUnion, QStringLiteral("TITULAR ") + QString::number(++serial));
        start();
    }

    // Tests also call this partway through to act as the next run: a new session, a new login, the
    // form looked up again and the same member reopened, so the later checks can only see what was
    // stored.
    void start()
    {
        ui.start();
        // On failure the message shows what the session's dialogs said, which is usually the login
        // refusal.
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo")))
            << ui.said().toStdString();
        // The form is looked up by object name on every start, because each start builds a new
        // main window.
        form = find<MemberForm>(ui.principal.get(), "frmCadastroSocios");
        form->editaSocio(member);
    }

    // Finds any widget by object name under the main window; T defaults to QWidget for lookups
    // that need no cast.
    template <class T = QWidget>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    // Shows the sub-tab with this caption.
    void showTab(const QString& caption)
    {
        // If no tab has this caption, the current sub-tab stays as it is.
        QTabWidget* tabs = form->subTabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                tabs->setCurrentIndex(i);
        // Lets whatever the tab change queued run before the test looks at the grids; the photo
        // test relies on the list being read only when its tab comes into view.
        QCoreApplication::processEvents();
    }
    // Uses a real mouse click, so the button's clicked signal fires the same way it does for a
    // clerk.
    void click(const char* button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }

    // Shared by every test in the suite and never reset, so member names keep counting up.
    static inline int serial = 0;
    // Owns the main window and the scripted dialogs; tests read messages, questions and
    // destructive from it and set answers before a confirmation.
    test::UiSession ui;
    MemberForm* form = nullptr;
    int member = 0;
};

TEST_F(RecordTabs, DependentsIncludeUpdateRemoveAndACursorMoveResetsTheGroup)
{
    showTab(QStringLiteral("Dependentes"));
    auto* grid = w<QTableWidget>("gridDependentes");
    // A new member has no dependents.
    EXPECT_EQ(grid->rowCount(), 0);
    // Every action on the selected row does nothing on an empty list.
    click("btnExcluirDependente");
    // No question was asked, because no row was selected for removal.
    EXPECT_TRUE(ui.dialogs.questions.isEmpty());

    // Typed as a clerk does; the checks stop in their order.
    auto include = [&](const QString& nome, const char* sexo, const QString& nascimento) {
        w<QLineEdit>("edtNomeDependente")->setText(nome);
        // The first kinship entry always shows as "FILHO(A)" in the grid, as the checks below
        // confirm.
        w<QComboBox>("cbParentesco")->setCurrentIndex(0);
        // A null sexo leaves both radios unchecked, which is how the first attempt triggers the
        // missing-sex refusal.
        if (sexo)
            QTest::mouseClick(w<QRadioButton>(sexo), Qt::LeftButton);
        // The date is parsed as dd/MM/yyyy; for example, "03/04/2012" becomes 3 April 2012.
        w<ui::DateField>("dtNascimentoDependente")->setDate(QDate::fromString(nascimento, QStringLiteral("dd/MM/yyyy")));
        click("btnGravarDependente");
    };
    // With no sex chosen, the save is refused with kDependentSex and adds no row.
    include(QStringLiteral("ANA"), nullptr, QStringLiteral("01/02/2010"));
    EXPECT_EQ(ui.dialogs.messages, QStringList{members::kDependentSex});
    EXPECT_EQ(w<QLineEdit>("edtNomeDependente")->text(), QStringLiteral("ANA"));  // kept as typed
    // Cleared so the check for no messages below covers only the next two includes.
    ui.dialogs.messages.clear();
    include(QStringLiteral("ANA"), "rbFemininoDependente", QStringLiteral("01/02/2010"));
    include(QStringLiteral("BRUNO"), "rbMasculinoDependente", QStringLiteral("03/04/2012"));
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    // Two rows, ANA and BRUNO; the refused attempt left no row behind.
    ASSERT_EQ(grid->rowCount(), 2);
    // Column 0 is the name, 1 the kinship, 4 the birth date as dd/MM/yyyy and 5 the sex in
    // capitals.
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("BRUNO"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("FILHO(A)"));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("03/04/2012"));
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("MASCULINO"));
    // After a successful include the group is emptied, ready for the next one.
    EXPECT_EQ(w<QLineEdit>("edtNomeDependente")->text(), QString());

    // A double click loads the row into the group; a cursor move empties it.
    doubleClick(grid, 0);
    // The save button's caption shows which mode the group is in: "Atualizar" while a loaded row
    // is being edited, "Incluir" otherwise.
    EXPECT_EQ(w<QPushButton>("btnGravarDependente")->text(), QStringLiteral("Atualizar"));
    EXPECT_EQ(w<QLineEdit>("edtNomeDependente")->text(), QStringLiteral("ANA"));
    EXPECT_TRUE(w<QRadioButton>("rbFemininoDependente")->isChecked());
    // Moving the cursor to BRUNO's row resets the group and leaves update mode.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(w<QPushButton>("btnGravarDependente")->text(), QStringLiteral("Incluir"));
    EXPECT_EQ(w<QLineEdit>("edtNomeDependente")->text(), QString());
    // After the reset no kinship is chosen, so the combo's current text is blank.
    EXPECT_EQ(w<QComboBox>("cbParentesco")->currentText(), QString());
    EXPECT_FALSE(w<QRadioButton>("rbFemininoDependente")->isChecked());
    EXPECT_FALSE(w<QRadioButton>("rbMasculinoDependente")->isChecked());
    EXPECT_TRUE(w<ui::DateField>("dtNascimentoDependente")->isEmpty());

    // Updated in place: the same row, the new name.
    doubleClick(grid, 0);
    // Only the name changes; the other fields keep the values loaded from row 0.
    w<QLineEdit>("edtNomeDependente")->setText(QStringLiteral("ANA CLARA"));
    click("btnGravarDependente");
    // Still two rows: an update replaces the row in place and does not add one.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("ANA CLARA"));
    // A successful update puts the group back into include mode.
    EXPECT_EQ(w<QPushButton>("btnGravarDependente")->text(), QStringLiteral("Incluir"));

    // Removed after the question; the other stays.
    grid->setCurrentCell(1, 0);
    // Scripts a yes for the confirmation that the removal asks for.
    ui.dialogs.answers = {true};
    click("btnExcluirDependente");
    // The destructive question names the dependent on the selected row, BRUNO.
    EXPECT_EQ(ui.dialogs.destructive, QStringList{members::removeDependentQuestion(QStringLiteral("BRUNO"))});
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("ANA CLARA"));
    // The union's Dependentes log in id order: three includes and one removal. The update is
    // logged as "Cadastrou" with the new name, and the refused first attempt is not logged.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(acao, ' ', dados) ORDER BY id) FROM Log "
                                    "WHERE codstr = ? AND modulo = 'Dependentes'"),
                     {kUnion})
                  .toString(),
              QStringLiteral("Cadastrou ANA,Cadastrou BRUNO,Cadastrou ANA CLARA,Excluiu BRUNO"));

    // Read again at the next run.
    start();
    // After a restart the sub-tab has to be shown again before its grid holds anything.
    showTab(QStringLiteral("Dependentes"));
    ASSERT_EQ(w<QTableWidget>("gridDependentes")->rowCount(), 1);
    EXPECT_EQ(w<QTableWidget>("gridDependentes")->item(0, 0)->text(), QStringLiteral("ANA CLARA"));
}

TEST_F(RecordTabs, DependentPhotosShowTheSelectedOneAndOnlyTheShownSubTabReads)
{
    // Inserted straight into the table, bypassing the screen, so the form can only find it by
    // reading the database.
    test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, sexo, nascimento, status) "
                                   "VALUES (?, 'COM FOTO', 0, '2000-01-01', 0)"),
                    {member});
    // Looks up the new dependent's id by member and name; the photo rows are keyed by it.
    const int withPhoto =
        scalar(QStringLiteral("SELECT id FROM DEPENDENTES WHERE idSocio = ? AND nome = 'COM FOTO'"), {member}).toInt();
    ASSERT_GT(withPhoto, 0);
    // A plain 30×40 red image; only the fact that a photo gets stored matters here.
    QImage red(30, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Loaded while another sub-tab shows: nothing read until it comes into view.
    form->editaSocio(member);
    // The row exists, but the record was reopened while another sub-tab was showing, so the list
    // has not been read yet.
    EXPECT_EQ(w<QTableWidget>("gridDependentes")->rowCount(), 0);
    showTab(QStringLiteral("Dependentes"));
    ASSERT_EQ(w<QTableWidget>("gridDependentes")->rowCount(), 1);

    // The photo dialog's result, in update mode: stored at once, both frames show it.
    doubleClick(w<QTableWidget>("gridDependentes"), 0);
    // acceptPhoto is given the image the photo dialog would return; the dialog itself is not
    // opened.
    auto* tab = w<DependentsTab>("tabDependentes");
    tab->acceptPhoto(red);
    // The display frame shows the new photo at once.
    EXPECT_FALSE(w<ui::PhotoFrame>("imgFotoDependente")->isEmpty());
    // Exactly one AnexosG row of tipo 0 holds a non-null attachment for this dependent, written
    // without any save button being pressed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AnexosG WHERE tipo = 0 AND idG = ? AND anexo IS NOT NULL"),
                     {withPhoto})
                  .toInt(),
              1);
    // After a restart, the display frame is filled from the stored photo while the input frame
    // starts empty.
    start();
    showTab(QStringLiteral("Dependentes"));
    EXPECT_FALSE(w<ui::PhotoFrame>("imgFotoDependente")->isEmpty());
    EXPECT_TRUE(w<ui::PhotoFrame>("imgFotoDependenteInput")->isEmpty());
}

TEST_F(RecordTabs, HoldingsIncludedEditedAndTotalledThroughTheScreen)
{
    showTab(QStringLiteral("Posses e Culturas"));
    auto* properties = w<QTableWidget>("gridPropriedades");
    auto* crops = w<QTableWidget>("gridCulturas");
    // Reads a label's caption; the totals are checked as displayed text with comma decimals.
    auto text = [&](const char* label) { return w<QLabel>(label)->text(); };
    EXPECT_EQ(properties->rowCount(), 0);
    // With no properties, the total shows blank rather than "0,00".
    EXPECT_EQ(text("lblTotalHectares"), QString());
    // A crop cannot be added before a property exists; the refusal uses kPropertyFirst.
    click("btnIncluirCultura");
    EXPECT_EQ(ui.dialogs.messages, QStringList{members::kPropertyFirst});
    ui.dialogs.messages.clear();
    // Actions on a selected row do nothing on empty lists.
    for (const char* b : {"btnExcluirPropriedade", "btnExcluirCultura", "btnExcluirPosse", "btnExcluirCriacao"})
        click(b);
    // No confirmation was asked on any of the four empty lists.
    EXPECT_TRUE(ui.dialogs.questions.isEmpty());

    // Fills the property group with a comma-decimal area in hectares and one tenure radio, then
    // includes it.
    auto property = [&](const QString& itr, const QString& area, const char* tenure) {
        w<QLineEdit>("edtITR")->setText(itr);
        w<QLineEdit>("edtHectares")->setText(area);
        QTest::mouseClick(w<QRadioButton>(tenure), Qt::LeftButton);
        click("btnIncluirPropriedade");
    };
    // item indexes cbTipoCultura. A null harvest leaves the radio as the previous crop set it.
    auto crop = [&](int item, const QString& area, const char* harvest) {
        w<QComboBox>("cbTipoCultura")->setCurrentIndex(item);
        w<QLineEdit>("edtAreaCultura")->setText(area);
        if (harvest)
            QTest::mouseClick(w<QRadioButton>(harvest), Qt::LeftButton);
        click("btnIncluirCultura");
    };
    property(QStringLiteral("ITR1"), QStringLiteral("10,5"), "rbArrendada");
    // After an include, the area goes back to "0,00" and the tenure back to rbPropria.
    EXPECT_EQ(w<QLineEdit>("edtHectares")->text(), QStringLiteral("0,00"));  // the group reset
    EXPECT_TRUE(w<QRadioButton>("rbPropria")->isChecked());
    crop(15, QStringLiteral("3,25"), "rbSafra");      // MILHO
    crop(12, QStringLiteral("1,1"), nullptr);         // FUMO, harvest kept: "Safra"
    property(QStringLiteral("ITR2"), QStringLiteral("20,25"), "rbPropria");
    // ITR2 becomes the current property, so the crop grid shows its crops, of which there are none
    // yet.
    EXPECT_EQ(crops->rowCount(), 0);  // the new property under the cursor
    crop(6, QStringLiteral("4"), "rbSafrinha");       // "AVIÁRIOS "
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    ASSERT_EQ(properties->rowCount(), 2);
    // Row 0 is ITR1; column 2 is the tenure in capitals and column 3 the area with two decimals,
    // so "10,5" shows as "10,50".
    EXPECT_EQ(properties->item(0, 2)->text(), QStringLiteral("ARRENDADA"));
    EXPECT_EQ(properties->item(0, 3)->text(), QStringLiteral("10,50"));
    // Hectares: 10,50 + 20,25 = 30,75. Cultivated counts every property: 3,25 + 1,10 + 4,00 =
    // 8,35. The harvest totals cover only ITR2, which has one Safrinha crop of 4,00 and no Safra
    // crop.
    EXPECT_EQ(text("lblTotalHectares"), QStringLiteral("30,75"));
    EXPECT_EQ(text("lblTotalCultivado"), QStringLiteral("8,35"));
    EXPECT_EQ(text("lblTotalSafra"), QString());
    EXPECT_EQ(text("lblTotalSafrinha"), QStringLiteral("4,00"));

    // The harvest totals follow the cursor.
    QTest::keyClick(properties, Qt::Key_Up);
    // Moving up to ITR1 shows its two crops, with FUMO second.
    ASSERT_EQ(crops->rowCount(), 2);
    EXPECT_EQ(crops->item(1, 0)->text(), QStringLiteral("FUMO"));
    // ITR1's Safra crops: 3,25 + 1,10 = 4,35. It has no Safrinha crop, so that total is blank.
    EXPECT_EQ(text("lblTotalSafra"), QStringLiteral("4,35"));
    EXPECT_EQ(text("lblTotalSafrinha"), QString());

    // In-place edits: a refused area goes back with its message, a good
    // one is posted and totalled.
    auto edit = [&](QTableWidget* grid, int row, int column, const QString& typed) {
        // Opened as a clerk does, by a double click on the cell.
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The double click must leave a QLineEdit editor inside the grid with focus; otherwise the
        // assertion ends the lambda early.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && grid->isAncestorOf(editor));
        // Selecting everything first makes the typed text replace the cell's value instead of
        // being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the list posts what Enter committed
    };
    // 1000,00 is refused with kAreaRange, and the cell goes back to its stored 3,25.
    edit(crops, 0, 1, QStringLiteral("1000,00"));
    EXPECT_EQ(ui.dialogs.messages, QStringList{members::kAreaRange});
    EXPECT_EQ(crops->item(0, 1)->text(), QStringLiteral("3,25"));
    ui.dialogs.messages.clear();
    // 5 is accepted and shown as "5,00". Safra becomes 5,00 + 1,10 = 6,10, and Cultivated becomes
    // 5,00 + 1,10 + 4,00 = 10,10.
    edit(crops, 0, 1, QStringLiteral("5"));
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(crops->item(0, 1)->text(), QStringLiteral("5,00"));
    EXPECT_EQ(text("lblTotalSafra"), QStringLiteral("6,10"));
    EXPECT_EQ(text("lblTotalCultivado"), QStringLiteral("10,10"));

    // A possession with type index 1, description GOL and quantity 1; its row is checked after the
    // restart below.
    w<QComboBox>("cbTipoPosse")->setCurrentIndex(1);
    w<QLineEdit>("edtDescricaoPosse")->setText(QStringLiteral("GOL"));
    w<QSpinBox>("edtQtdePosse")->setValue(1);
    click("btnIncluirPosse");
    w<QComboBox>("cbTipoCriacao")->setCurrentIndex(2);
    // A quantity of 65536 is refused with kQuantityRange, and no livestock row is added.
    w<QSpinBox>("edtQtdeCriacao")->setValue(65536);
    click("btnIncluirCriacao");
    EXPECT_EQ(ui.dialogs.messages, QStringList{members::kQuantityRange});
    EXPECT_EQ(w<QTableWidget>("gridCriacoes")->rowCount(), 0);
    w<QSpinBox>("edtQtdeCriacao")->setValue(12);
    click("btnIncluirCriacao");
    // Once the include succeeds, the quantity spin box goes back to 0.
    EXPECT_EQ(w<QSpinBox>("edtQtdeCriacao")->value(), 0);

    // Deleting the first property takes its crops; the totals follow.
    properties->setCurrentCell(0, 0);
    // Answering no leaves both properties in place.
    ui.dialogs.answers = {false};
    click("btnExcluirPropriedade");
    EXPECT_EQ(properties->rowCount(), 2);
    ui.dialogs.answers = {true};
    click("btnExcluirPropriedade");
    // The same question, naming ITR1, was asked for both attempts.
    EXPECT_EQ(ui.dialogs.destructive, QStringList(2, members::deletePropertyQuestion(QStringLiteral("ITR1"))));
    ASSERT_EQ(properties->rowCount(), 1);
    // Only ITR2 is left: 20,25 hectares, and only its AVIÁRIOS crop of 4,00 is cultivated, because
    // ITR1's crops were deleted with it.
    EXPECT_EQ(text("lblTotalHectares"), QStringLiteral("20,25"));
    EXPECT_EQ(text("lblTotalCultivado"), QStringLiteral("4,00"));

    // Read again at the next run.
    start();
    showTab(QStringLiteral("Posses e Culturas"));
    // After the restart only ITR2 is stored; its crop keeps its trailing blank and the harvest
    // "Safrinha", and the possession and livestock rows read back as entered.
    ASSERT_EQ(w<QTableWidget>("gridPropriedades")->rowCount(), 1);
    EXPECT_EQ(w<QTableWidget>("gridCulturas")->item(0, 0)->text(), QStringLiteral("AVIÁRIOS "));
    EXPECT_EQ(w<QTableWidget>("gridCulturas")->item(0, 2)->text(), QStringLiteral("Safrinha"));
    EXPECT_EQ(w<QTableWidget>("gridPosses")->item(0, 1)->text(), QStringLiteral("GOL"));
    EXPECT_EQ(w<QTableWidget>("gridCriacoes")->item(0, 1)->text(), QStringLiteral("12"));
    EXPECT_EQ(text("lblTotalSafrinha"), QStringLiteral("4,00"));
}

}  // namespace
