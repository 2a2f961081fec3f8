// The settings tab, the users and board dialogs, the looks and the video
// lessons, driven by object name through the real main window after a real
// login.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "admin/users.h"
#include "admin/videos.h"
#include "db/secrets.h"
#include "members/picture/imagefit.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/boarddialog.h"
#include "ui/logodialog.h"
#include "ui/looks.h"
#include "ui/picklist.h"
#include "ui/settingstab.h"
#include "ui/usersdialog.h"
#include "ui/videosdialog.h"

using namespace qv;
using test::find;

namespace {

// Every test works on this one union, made once for the whole suite, so a value one test stores is
// still there for the tests after it unless that test puts it back, as the printer and look tests
// do.
const QString kUnion = QStringLiteral("3005");

// Forwards to test::adminScalar with the values in `v` bound to the query's placeholders, so the
// checks read the stored rows rather than what the window shows.
QVariant scalar(const QString& sql, const QVariantList& v = {})
{
    return test::adminScalar(sql, v);
}

QVariant config(const char* column)
{
    // The column name is spliced into the SQL text because a bound value cannot name a column;
    // only the union code is bound, so only literal column names from this file should pass
    // through here.
    return scalar(QStringLiteral("SELECT %1 FROM Config WHERE codstr = ?").arg(QLatin1String(column)), {kUnion});
}

// Runs `inside` on the dialog of type T that `action` opens modally; the
// callback closes it. False when no such dialog opened.
template <class T>
bool withModal(const std::function<void()>& action, const std::function<void(T*)>& inside)
{
    bool seen = false;
    // Polls every 20 ms: the modal dialog's exec() keeps `action` from returning, but its nested
    // event loop still delivers the timer's ticks, so `inside` runs while the dialog is up.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        // Ticks before the dialog appears and every tick after the first match return early, so
        // `inside` runs at most once even if the dialog stays open for a while.
        if (!dlg || seen)
            return;
        seen = true;
        inside(dlg);
    });
    // Started before `action` so the timer is already running when the dialog's event loop takes
    // over.
    timer.start();
    action();
    // Still false when `action` returned without a modal T ever becoming active; the timer is
    // destroyed here, which ends the polling.
    return seen;
}

class AdminScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Stores recibo 10 and a CNPJ of 14 digits with no punctuation, which the first test reads
        // back, plus three users: MASTER with the master flag, SEMCONFIG with p4 and SEMLOGO with
        // p5, whose effect GatesOfP4AndP5 shows.
        test::makeUnion(kUnion);
        test::adminExec(QStringLiteral("UPDATE Config SET recibo = 10, cnpj = '12345678000195' WHERE codstr = ?"),
                        {kUnion});
        test::addUser(kUnion, QStringLiteral("MASTER"), QStringLiteral("m"), {.master = true});
        test::addUser(kUnion, QStringLiteral("SEMCONFIG"), QStringLiteral("s"), {.p4 = true});
        test::addUser(kUnion, QStringLiteral("SEMLOGO"), QStringLiteral("s"), {.p5 = true});
    }
    void TearDown() override
    {
        // Puts the default look back because applyLook changes the whole application's palette,
        // which would otherwise carry over into the next test.
        if (ui.principal)
            ui.principal->close();
        ui::applyLook(0);
    }

    void open(const QString& user, const QString& password, int tab = TfPrincipal::Configuracoes)
    {
        ui.start();
        // A fatal assertion inside a helper leaves only this helper, so the calling test carries
        // on; ui.said() adds the messages shown during login to the failure output.
        ASSERT_TRUE(ui.openMainWindow(kUnion, user, password)) << ui.said().toStdString();
        // Selects the tab the test starts on; the default is the settings tab.
        find<QTabWidget>(ui.principal.get(), "pcPrincipal")->setCurrentIndex(tab);
    }
    template <class T = QWidget>
    T* w(const char* name)
    {
        // Finds a widget of the main window by object name; the type defaults to QWidget for
        // widgets that are only clicked or checked for being enabled.
        return find<T>(ui.principal.get(), name);
    }

    // Holds the main window in `principal`, records message boxes in `dialogs.messages` and opened
    // links in `dialogs.opened`, and gives the text for failure messages through said().
    test::UiSession ui;
};

TEST_F(AdminScreens, TheTabShowsTheSettingsAndSavesOnlyWhatChanged)
{
    open(QStringLiteral("MASTER"), QStringLiteral("m"));
    EXPECT_EQ(w<QLineEdit>("edtNomeEntidade")->text(), config("nome").toString());
    EXPECT_EQ(w<QSpinBox>("spnRecibo")->value(), 10);
    // A CNPJ stored without its punctuation is shown as stored, and saving
    // the union's data without touching it leaves it so.
    EXPECT_EQ(w<QLineEdit>("edtCNPJSindicato")->displayText(), QStringLiteral("12345678000195"));

    // Another workstation pays dues meanwhile.
    test::adminExec(QStringLiteral("UPDATE Config SET recibo = recibo + 1 WHERE codstr = ?"), {kUnion});
    // Recibo is now 11 in the database while the tab still shows 10; saving after changing only
    // the name must not write 10 back, and the check for 11 below proves this.
    w<QLineEdit>("edtNomeEntidade")->setText(QStringLiteral("STR DE TESTE"));
    w<QPushButton>("btnSalvarDadosSindicato")->click();
    // Typed with a decimal comma; it is stored as "42.00" and shown again as "42,00" in the dues
    // form.
    w<QLineEdit>("edtSocial")->setText(QStringLiteral("42,00"));
    // The dues account from the entry chart (the shared "MENSALIDADES SOCIAIS").
    ASSERT_TRUE(w<ui::PickList>("cbRubricaMensa")->setCurrentId(3));
    w<QPushButton>("btnSalvarValores")->click();
    // Neither save may show a message box.
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(config("nome").toString(), QStringLiteral("STR DE TESTE"));
    EXPECT_EQ(config("cnpj").toString(), QStringLiteral("12345678000195"));
    EXPECT_EQ(config("recibo").toInt(), 11);
    EXPECT_EQ(config("social").toString(), QStringLiteral("42.00"));
    EXPECT_EQ(config("rubricaMensa").toInt(), 3);
    EXPECT_EQ(config("codContabil").toInt(), 0);  // left without a choice: kept
    // The dues form takes the new value.
    EXPECT_EQ(w<QLineEdit>("edtMensalidade")->text(), QStringLiteral("42,00"));

    // The printer is stored at once; selecting the tab again shows it.
    w<QRadioButton>("rbTermica")->click();
    EXPECT_EQ(config("impressora").toInt(), 1);
    // Leaving the tab and coming back reloads it from the database, which is why the spin box now
    // shows the 11 written by the other workstation.
    find<QTabWidget>(ui.principal.get(), "pcPrincipal")->setCurrentIndex(TfPrincipal::Informacoes);
    find<QTabWidget>(ui.principal.get(), "pcPrincipal")->setCurrentIndex(TfPrincipal::Configuracoes);
    EXPECT_TRUE(w<QRadioButton>("rbTermica")->isChecked());
    EXPECT_EQ(w<QSpinBox>("spnRecibo")->value(), 11);
    // Set back to laser (0) so the printer value is as it was before this test.
    w<QRadioButton>("rbLaser")->click();
    EXPECT_EQ(config("impressora").toInt(), 0);
}

QSize storedLogoSize()
{
    const QVariant logo = config("logo");
    // A NULL column gives the invalid QSize(), which the logo test reads as "nothing stored"; a
    // blob that does not decode gives 0 by 0 instead.
    return logo.isNull() ? QSize() : members::decodeJpeg(logo.toByteArray()).value_or(QImage()).size();
}

// The logo is picked, cut out at 1.1:1, shown on the tab and stored by
// "Salvar" of the union's data; "Limpar Logo" removes it, "Cancelar" and a
// file that is not a JPEG change nothing.
TEST_F(AdminScreens, TheLogoIsCutOutAndStoredWithTheUnionsData)
{
    // Holds the two picture files and removes them when the test ends.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // Every pixel differs from its neighbours: a cut-out taken from the
    // wrong place, or with its outline, would not match the canvas.
    QImage wide(1400, 700, QImage::Format_RGB32);
    // For example the pixel (300, 10) gets red 300 % 256 = 44, green 10 and blue (300 / 256) * 40
    // + 0 = 40.
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            wide.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 20));
    const QString jpeg = files.filePath(QStringLiteral("logo.jpg"));
    const QString notJpeg = files.filePath(QStringLiteral("logo.png"));
    // The same picture is saved twice; the PNG copy is the file that is not a JPEG.
    ASSERT_TRUE(wide.save(jpeg, "JPEG"));
    ASSERT_TRUE(wide.save(notJpeg, "PNG"));
    // Clears the stored logo and usaFet first, so the dialog opens with no current logo.
    test::adminExec(QStringLiteral("UPDATE Config SET logo = NULL, usaFet = 0 WHERE codstr = ?"), {kUnion});

    open(QStringLiteral("MASTER"), QStringLiteral("m"));
    auto inDialog = [&](const std::function<void(ui::LogoDialog*)>& inside) {
        // The dialog is opened by clicking the logo image on the settings tab.
        return withModal<ui::LogoDialog>([&] { QTest::mouseClick(w("imgLogo"), Qt::LeftButton); }, inside);
    };
    ASSERT_TRUE(inDialog([&](ui::LogoDialog* d) {
        // Replacing chooseFile returns a fixed path instead of showing a file dialog.
        d->chooseFile = [&] { return notJpeg; };
        find<QPushButton>(d, "btnAbrirImagem")->click();
        EXPECT_EQ(ui.dialogs.messages, QStringList{members::kImageLoadError});
        EXPECT_TRUE(d->canvas().isNull());
        ui.dialogs.messages.clear();

        d->chooseFile = [&] { return jpeg; };
        find<QPushButton>(d, "btnAbrirImagem")->click();
        // The 1400 by 700 picture arrives as a 700 by 700 canvas.
        EXPECT_EQ(d->canvas().size(), QSize(700, 700));
        EXPECT_EQ(d->preview().size(), QSize(300, 300));  // the whole picture until a cut
        QWidget* canvas = find<QWidget>(d, "imgCanvas");
        // Dragging straight down from row 200 to row 301 sets the height, and the 1.1:1 ratio
        // gives the width.
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 200));
        QTest::mouseMove(canvas, QPoint(100, 301));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(100, 301));
        // 101 rows high, trunc(1.1 * 301) - trunc(1.1 * 200) = 111 columns wide,
        // the outline left out.
        EXPECT_EQ(d->preview().size(), QSize(110, 100));
        // With the outline left out, the preview's first pixel is canvas (101, 201) and its last
        // is (101 + 109, 201 + 99) = (210, 300).
        EXPECT_EQ(d->preview().pixel(0, 0), d->canvas().pixel(101, 201));
        EXPECT_EQ(d->preview().pixel(109, 99), d->canvas().pixel(210, 300));
        find<QPushButton>(d, "btnSalvarLogo")->click();
        EXPECT_TRUE(d->canvas().isNull());  // closing empties the work area
    }));
    // The tab already shows the 110 by 100 cut-out as JPEG bytes.
    EXPECT_EQ(members::decodeJpeg(find<SettingsTab>(ui.principal.get(), "settingsTab")->shownLogo())
                  .value_or(QImage())
                  .size(),
              QSize(110, 100));
    EXPECT_FALSE(storedLogoSize().isValid());  // not before "Salvar"
    w<QPushButton>("btnSalvarDadosSindicato")->click();
    EXPECT_EQ(storedLogoSize(), QSize(110, 100));

    // Clearing and then cancelling discards the clearing, so saving the union's data afterwards
    // keeps the stored logo.
    ASSERT_TRUE(inDialog([&](ui::LogoDialog* d) {
        EXPECT_EQ(d->preview().size(), QSize(110, 100));  // opened with the current logo
        find<QPushButton>(d, "btnLimparLogo")->click();
        find<QPushButton>(d, "btnCancelar")->click();
    }));
    w<QPushButton>("btnSalvarDadosSindicato")->click();
    EXPECT_EQ(storedLogoSize(), QSize(110, 100));

    // Clearing and then saving the dialog empties the logo on the tab; only the following save of
    // the union's data sets the column to NULL.
    ASSERT_TRUE(inDialog([&](ui::LogoDialog* d) {
        find<QPushButton>(d, "btnLimparLogo")->click();
        find<QPushButton>(d, "btnSalvarLogo")->click();
    }));
    w<QPushButton>("btnSalvarDadosSindicato")->click();
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_TRUE(config("logo").isNull());
}

TEST_F(AdminScreens, GatesOfP4AndP5)
{
    // SEMCONFIG has p4 set: each of these four buttons only shows kNoUpdatePermission and opens no
    // dialog.
    open(QStringLiteral("SEMCONFIG"), QStringLiteral("s"));
    for (const char* b : {"btnEditarUsuarios", "btnDiretoria", "btnSalvarDadosSindicato", "btnSalvarValores"}) {
        // Cleared before each click so every button is checked for exactly one message of its own.
        ui.dialogs.messages.clear();
        w<QPushButton>(b)->click();
        EXPECT_EQ(ui.dialogs.messages, QStringList{kNoUpdatePermission}) << b;
    }
    EXPECT_FALSE(QApplication::activeModalWidget());
    // The printer and his own look remain his.
    ui.dialogs.messages.clear();
    w<QRadioButton>("rbTermica")->click();
    // The look is stored per user in Usa.aparencia, not in Config.
    w<QComboBox>("cbAparencia")->setCurrentIndex(3);
    w<QPushButton>("btnSalvarAparencia")->click();
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(config("impressora").toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT aparencia FROM Usa WHERE codStr = ? AND nome = 'SEMCONFIG'"), {kUnion})
                  .toInt(),
              3);
    // Puts the printer back to laser for the tests that follow.
    test::adminExec(QStringLiteral("UPDATE Config SET impressora = 0 WHERE codstr = ?"), {kUnion});

    // SEMLOGO has p5 set: clicking the logo refuses at once instead of opening the logo dialog.
    open(QStringLiteral("SEMLOGO"), QStringLiteral("s"));
    QTest::mouseClick(w("imgLogo"), Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.messages, QStringList{kNoUpdatePermission});
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// The master creates a user kept out of the dues; that user logs in, meets
// the gate and changes his own password.
TEST_F(AdminScreens, ANewUserFromTheDialogLogsInAndMeetsHisGate)
{
    open(QStringLiteral("MASTER"), QStringLiteral("m"));
    const bool opened = withModal<UsersDialog>([&] { w<QPushButton>("btnEditarUsuarios")->click(); },
                                               [&](UsersDialog* d) {
                                                   find<QLineEdit>(d, "edtNomeUsuario")->setText(QStringLiteral("Caixa 2"));
                                                   find<QLineEdit>(d, "edtSenhaUsuario")->setText(QStringLiteral("c2"));
                                                   find<QLineEdit>(d, "edtConfirmarSenhaUsuario")->setText(QStringLiteral("c2"));
                                                   // The new user gets only p2, which the later login
                                                   // shows closing the dues tab.
                                                   find<QCheckBox>(d, "chkNovoP2")->setChecked(true);
                                                   EXPECT_FALSE(find<QCheckBox>(d, "chkNovoP5")->isVisible());
                                                   // Adding the user lists the new name in the grid and
                                                   // empties the name field.
                                                   find<QPushButton>(d, "btnIncluirUsuario")->click();
                                                   auto* grid = find<QTableWidget>(d, "gridUsuarios");
                                                   QStringList names;
                                                   for (int r = 0; r < grid->rowCount(); ++r)
                                                       names << grid->item(r, 0)->text();
                                                   EXPECT_TRUE(names.contains(QStringLiteral("Caixa 2")));
                                                   EXPECT_TRUE(find<QLineEdit>(d, "edtNomeUsuario")->text().isEmpty());
                                                   // Restrictions of the selected user: the master row.
                                                   grid->selectRow(0);
                                                   find<QCheckBox>(d, "chkP1")->setChecked(true);
                                                   // Restricting the master is refused; the message is
                                                   // checked after the dialog has closed.
                                                   find<QPushButton>(d, "btnSalvarRestricoes")->click();
                                                   d->accept();
                                               });
    ASSERT_TRUE(opened);
    EXPECT_EQ(ui.dialogs.messages, QStringList{admin::kCannotRestrictMaster});
    // Concatenates master, p1, p2, p5 and aparencia: 0, 0, 1, 0 and 0 give "00100", so the refused
    // restriction changed nothing and only p2 was set.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(master, p1, p2, p5, aparencia) FROM Usa WHERE codStr = ? AND "
                                    "nome = 'Caixa 2'"),
                     {kUnion})
                  .toString(),
              QStringLiteral("00100"));

    // Opening straight on the dues tab shows kNoTabPermission and leaves that tab disabled.
    open(QStringLiteral("Caixa 2"), QStringLiteral("c2"), TfPrincipal::Mensalidades);
    EXPECT_EQ(ui.dialogs.messages, QStringList{kNoTabPermission});
    EXPECT_FALSE(w("tabMensalidades")->isEnabled());
    find<QTabWidget>(ui.principal.get(), "pcPrincipal")->setCurrentIndex(TfPrincipal::Configuracoes);
    ui.dialogs.messages.clear();
    w<QLineEdit>("edtSenhaAtual")->setText(QStringLiteral("c2"));
    w<QLineEdit>("edtNovaSenha")->setText(QStringLiteral("nova"));
    w<QLineEdit>("edtConfirmarSenha")->setText(QStringLiteral("nova"));
    // Changing his own password is not gated by p2; it shows one message box.
    w<QPushButton>("btnSalvarSenha")->click();
    EXPECT_EQ(ui.dialogs.messages.size(), 1);
    EXPECT_EQ(w<QLineEdit>("edtSenhaAtual")->text(), QStringLiteral("c2"));  // the fields keep their text
    // The password is stored through storedPassword with the installation's key, so counting one
    // matching row proves "nova" was written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Usa WHERE codStr = ? AND nome = 'Caixa 2' AND senha = ?"),
                     {kUnion, storedPassword(QStringLiteral("nova"), test::install().passwordKey)})
                  .toInt(),
              1);

    // A user who is not the master hands on his own restriction.
    withModal<UsersDialog>([&] {
        ui.principal->findChild<SettingsTab*>()->findChild<QPushButton*>(QStringLiteral("btnEditarUsuarios"))->click();
    },
                           [&](UsersDialog* d) {
                               // His own p2 shows as checked and cannot be changed, while P1 stays
                               // open to him.
                               EXPECT_TRUE(find<QCheckBox>(d, "chkNovoP2")->isChecked());
                               EXPECT_FALSE(find<QCheckBox>(d, "chkNovoP2")->isEnabled());
                               EXPECT_TRUE(find<QCheckBox>(d, "chkNovoP1")->isEnabled());
                               d->accept();
                           });
}

TEST_F(AdminScreens, BoardDialogStoresTheNamesInCapitals)
{
    open(QStringLiteral("MASTER"), QStringLiteral("m"));
    const bool opened = withModal<BoardDialog>([&] { w<QPushButton>("btnDiretoria")->click(); }, [&](BoardDialog* d) {
        // Typed in lower case through key clicks; it is stored in capitals.
        QTest::keyClicks(find<QLineEdit>(d, "edtPresidente"), QStringLiteral("maria souza"));
        find<QPushButton>(d, "btnSalvarDiretoria")->click();
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Presidente FROM Diretoria WHERE codstr = ?"), {kUnion}).toString(),
              QStringLiteral("MARIA SOUZA"));
    // Opened again, it shows the row; "Cancelar/Voltar" stores nothing.
    withModal<BoardDialog>([&] { w<QPushButton>("btnDiretoria")->click(); }, [&](BoardDialog* d) {
        EXPECT_EQ(find<QLineEdit>(d, "edtPresidente")->text(), QStringLiteral("MARIA SOUZA"));
        // Emptying the field and then cancelling must leave the stored name as it was.
        find<QLineEdit>(d, "edtPresidente")->clear();
        find<QPushButton>(d, "btnCancelarDiretoria")->click();
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT Presidente FROM Diretoria WHERE codstr = ?"), {kUnion}).toString(),
              QStringLiteral("MARIA SOUZA"));
}

TEST_F(AdminScreens, LavandaIsAppliedAtOnceAndAtTheNextLogin)
{
    // The window colour of look 6 is what identifies Lavanda; the ASSERT_NE makes sure the palette
    // does not already have it, or the test would prove nothing.
    const QColor lavanda = ui::lookPalette(6).color(QPalette::Window);
    ASSERT_NE(QApplication::palette().color(QPalette::Window), lavanda);
    open(QStringLiteral("MASTER"), QStringLiteral("m"));
    w<QComboBox>("cbAparencia")->setCurrentText(QStringLiteral("Lavanda"));
    w<QPushButton>("btnSalvarAparencia")->click();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lavanda);
    EXPECT_EQ(scalar(QStringLiteral("SELECT aparencia FROM Usa WHERE codStr = ? AND nome = 'MASTER'"), {kUnion}).toInt(),
              6);

    // Closing the window and going back to look 0 means the second login has to apply Lavanda from
    // Usa.aparencia by itself.
    ui.principal->close();
    ui::applyLook(0);
    ASSERT_NE(QApplication::palette().color(QPalette::Window), lavanda);
    open(QStringLiteral("MASTER"), QStringLiteral("m"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lavanda);
    EXPECT_EQ(w<QComboBox>("cbAparencia")->currentText(), QStringLiteral("Lavanda"));
    // Resets the look of every user of the union, including the one GatesOfP4AndP5 stored for
    // SEMCONFIG.
    test::adminExec(QStringLiteral("UPDATE Usa SET aparencia = 0 WHERE codStr = ?"), {kUnion});
}

TEST_F(AdminScreens, VideoLinksOpenTheSiteOrSayTheyAreBeingUpdated)
{
    open(QStringLiteral("MASTER"), QStringLiteral("m"), TfPrincipal::Informacoes);
    auto* button = w<QPushButton>("btnVideoTutoriais");
    ASSERT_TRUE(button->isEnabled());
    const bool opened = withModal<VideosDialog>([&] { button->click(); }, [&](VideosDialog* d) {
        // A lesson that is being updated opens nothing and shows kLessonUpdatingMessage instead.
        EXPECT_EQ(find<QPushButton>(d, "lnkVideo02")->text(), admin::kLessonUpdating);
        find<QPushButton>(d, "lnkVideo02")->click();
        EXPECT_TRUE(ui.dialogs.opened.isEmpty());
        EXPECT_EQ(ui.dialogs.messages, QStringList{admin::kLessonUpdatingMessage});
        EXPECT_EQ(find<QPushButton>(d, "lnkVideo19")->text(), admin::kLessonLink);
        // A lesson with a link records its address in ui.dialogs.opened; the address is checked
        // after the dialog is closed.
        find<QPushButton>(d, "lnkVideo19")->click();
        find<QPushButton>(d, "btnFecharVideos")->click();
    });
    ASSERT_TRUE(opened);
    // The address is the site from test::install() followed by the lesson's percent-encoded file
    // path.
    EXPECT_EQ(ui.dialogs.opened,
              QStringList{test::install().website
                          + QStringLiteral("/Videos/Parte%2019%20-%20Configura%C3%A7%C3%B5es%20gerais.mp4")});
}

}  // namespace
