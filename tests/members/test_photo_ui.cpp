// The photo dialog and the webcam dialog driven offscreen: a portrait cut
// from a JPEG and stored on the member it was opened for, the removal, the
// photo of a member not saved yet, files that do not decode, and the
// webcam dialog over stand-in cameras.

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "app/datamodule.h"
#include "members/member.h"
#include "members/photo.h"
#include "members/picture/crop.h"
#include "members/picture/imagefit.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/datefield.h"
#include "ui/framesource.h"
#include "ui/memberform.h"
#include "ui/photodialog.h"
#include "ui/photoframe.h"
#include "ui/webcamdialog.h"

using namespace qv;
using qv::test::find;
namespace m = qv::members;

namespace {

// Differs from the union codes the store tests create, so the two suites' members, rows and
// teardown never touch each other.
const QString kU = QStringLiteral("2303");

// A face-sized picture with something in every part of it.
QImage portrait()
{
    // At 640 x 480 it is smaller than the 700-pixel canvas, so the fit leaves it unscaled and
    // centred at (30, 110), with white margins above, below and at the sides.
    QImage i(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            i.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480, 128));
    return i;
}

// The open failing is only a non-fatal expectation; the path is still returned. The QFile closes
// when it goes out of scope, so the bytes are on disk before the dialog reads them.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A null value in the list is a photo removed with its row kept, and an empty list is a member who
// never had one.
QVariantList photoRows(int idSocio)
{
    QVariantList rows;
    db::Query q = db::exec(test::adminDb(),
                           QStringLiteral("SELECT anexo FROM SOCIOS2.ANEXOS WHERE idSocio = ? AND foto = 1"), {idSocio});
    while (q.next())
        rows << q.value(0);
    return rows;
}

// Gives QSize() (-1 x -1) when there is not exactly one non-null row, and QImage().size() (0 x 0)
// when the bytes do not decode, so neither can match a real cut.
QSize storedSize(int idSocio)
{
    const QVariantList rows = photoRows(idSocio);
    if (rows.size() != 1 || rows[0].isNull())
        return {};
    return m::decodeJpeg(rows[0].toByteArray()).value_or(QImage()).size();
}

// Press, move and release as the operator's drag does.
void drag(QWidget* canvas, QPoint from, QPoint to)
{
    // The canvas gets a start, a pointer position and an end in that order, with the end at the
    // same point as the move.
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

class PhotoUi : public ::testing::Test {
protected:
    // Runs once for the suite, so every test shares the union and the master user; usa_ is static
    // for that reason.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        usa_ = test::addUser(kU, QStringLiteral("FOTOS"), QStringLiteral("x"), {.master = true});
    }
    static void TearDownTestSuite() { test::dropUnion(kU); }

    // Each test gets a fresh temporary JPEG, a fresh login and a fresh form, so a dialog or cut
    // left by one test cannot reach the next.
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        face = writeFile(files, "rosto.jpg", m::encodeJpeg(portrait()));
        dm = test::loggedIn(dialogs, QStringLiteral("photo-ui"), kU, usa_);
        form = std::make_unique<MemberForm>(*dm, dialogs);
        form->prepare();
        form->show();
    }
    // The form was built on *dm and dialogs, so it is destroyed first.
    void TearDown() override { form.reset(); }

    int member(const QString& nome) { return test::addMember(kU, nome); }
    void clickFrame() { QTest::mouseClick(find<QLabel>(form.get(), "imgFoto"), Qt::LeftButton); }
    ui::PhotoDialog* dialog() { return form->photoDialog(); }
    QWidget* canvas() { return find<QWidget>(dialog(), "imgCanvas"); }
    void click(QWidget* root, const char* button) { find<QPushButton>(root, button)->click(); }
    // "Abrir uma Imagem" with `path` chosen in the file dialog.
    void open(const QString& path)
    {
        // The file dialog is replaced by a function that returns the path, so nothing waits for an
        // operator offscreen. The path is captured by value because the function outlives this
        // call.
        dialog()->chooseFile = [path] { return path; };
        click(dialog(), "btnAbrirImagem");
    }
    bool frameShowsPhoto() { return !find<QLabel>(form.get(), "imgFoto")->pixmap().isNull(); }

    static inline int usa_ = 0;
    QTemporaryDir files;
    QString face;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<MemberForm> form;
};

// The cut-out is stored on the member the dialog was opened for, even with
// another member on the screen by the time it is chosen.
TEST_F(PhotoUi, APhotoLandsOnTheMemberItWasOpenedFor)
{
    const int ana = member(QStringLiteral("ANA FOTO")), beto = member(QStringLiteral("BETO FOTO"));
    form->editaSocio(ana);
    clickFrame();
    ASSERT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(dialog()->isModal());
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Selecionar Imagem"));
    // The target is fixed when the dialog opens: kind, member id and 0 for no dependent. Loading
    // BETO later does not change it.
    EXPECT_TRUE(dialog()->target() == (m::PhotoTarget{m::PhotoKind::Member, ana, 0}));

    open(face);
    // The dialog fits the file exactly as fitToSquare does, so the two canvases compare equal
    // pixel for pixel.
    EXPECT_TRUE(dialog()->canvas() == *m::fitToSquare(*m::readJpegFile(face), m::kCanvasSide));
    // The pointer's x is ignored: three quarters of the height, 224 x 299 inside the outline.
    drag(canvas(), {300, 200}, {610, 500});
    // The drag is 500 - 200 = 300 high, so the corner is (525, 500). Leaving out the one-pixel
    // outline on each side gives 224 x 299.
    EXPECT_EQ(dialog()->result().size(), QSize(224, 299));
    EXPECT_EQ(find<QLabel>(dialog(), "imgResultado")->size(), QSize(m::kResultWidth, m::kResultHeight));
    // A click, and a drag upward, leave the result as it was.
    drag(canvas(), {100, 100}, {100, 100});
    // Upward, the corner lands above and left of the origin and there is no cut-out, as with a
    // click.
    drag(canvas(), {400, 400}, {400, 100});
    EXPECT_EQ(dialog()->result().size(), QSize(224, 299));

    form->editaSocio(beto);
    click(dialog(), "btnSelecionar");
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(dialog()->canvas().isNull()) << "closing clears the working canvas";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(storedSize(ana), QSize(224, 299));
    EXPECT_TRUE(photoRows(beto).isEmpty());
    EXPECT_FALSE(frameShowsPhoto()) << "BETO is on the screen";
    form->editaSocio(ana);
    EXPECT_TRUE(frameShowsPhoto());

    // Opened again, it shows the stored photo; "Selecionar" with nothing
    // changed writes nothing; "Cancelar" neither.
    test::adminExec(QStringLiteral("UPDATE SOCIOS2.ANEXOS SET anexo = 'marca' WHERE idSocio = ? AND foto = 1"), {ana});
    // The row now holds bytes that are no JPEG, yet the dialog still shows a 224 x 299 result. The
    // picture it reopens with therefore comes from the form, not from the row.
    clickFrame();
    EXPECT_EQ(dialog()->result().size(), QSize(224, 299));
    click(dialog(), "btnSelecionar");
    clickFrame();
    open(face);
    drag(canvas(), {300, 200}, {300, 300});
    click(dialog(), "btnCancelar");
    // The row still holding 'marca' shows that neither "Selecionar" without a change nor
    // "Cancelar" after a new cut wrote anything. On an empty list, value(0) gives empty bytes, so
    // a lost row also fails this check.
    EXPECT_EQ(photoRows(ana).value(0).toByteArray(), QByteArray("marca"));
}

TEST_F(PhotoUi, LimparFotoThenSelecionarRemovesTheStoredPhoto)
{
    const int ana = member(QStringLiteral("ANA SEM FOTO"));
    // The photo is stored directly at 90 x 120, and the dialog shows it at that size without
    // fitting it again.
    ASSERT_TRUE(m::salvaFoto(dm->db(), dm->session, {ana, m::encodeJpeg(portrait().copy(0, 0, 90, 120))}).ok);
    form->editaSocio(ana);
    ASSERT_TRUE(frameShowsPhoto());
    clickFrame();
    EXPECT_EQ(dialog()->result().size(), QSize(90, 120));
    click(dialog(), "btnLimparFoto");
    EXPECT_TRUE(dialog()->result().isNull());
    // The removal keeps the row with a null photo, as salvaFoto does when given empty bytes.
    click(dialog(), "btnSelecionar");
    const QVariantList rows = photoRows(ana);
    ASSERT_EQ(rows.size(), 1) << "the row stays";
    EXPECT_TRUE(rows[0].isNull());
    EXPECT_FALSE(frameShowsPhoto());
}

// A new member's photo waits for "Salvar Dados"; one chosen for a new
// record left unsaved belongs to no one.
TEST_F(PhotoUi, ANewMembersPhotoIsStoredByTheSave)
{
    // Counts every attachment row of this union's members, of any kind, so any write made before
    // the save would show.
    auto photoRowsOfUnion = [] {
        return test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM SOCIOS2.ANEXOS A JOIN SOCIOS2.DADOS D "
                                                "ON D.id = A.idSocio WHERE D.cod = ?"),
                                 {kU})
            .toInt();
    };
    const int before = photoRowsOfUnion();
    form->novoCadastro();
    clickFrame();
    open(face);
    // Only the pointer's y counts: 300 high gives 224 x 299 again.
    drag(canvas(), {200, 100}, {200, 400});
    click(dialog(), "btnSelecionar");
    EXPECT_TRUE(frameShowsPhoto());
    EXPECT_EQ(photoRowsOfUnion(), before) << "nothing stored before the save";

    // These are the fields the store test also fills, enough for the save to succeed with no
    // message.
    find<QLineEdit>(form.get(), "edtCPF")->setText(QStringLiteral("529.982.247-25"));
    find<QLineEdit>(form.get(), "edtNome")->setText(QStringLiteral("NOVA COM FOTO"));
    find<ui::DateField>(form.get(), "dtNascimento")->setDate(QDate(1985, 6, 7));
    find<QRadioButton>(form.get(), "rbFeminino")->setChecked(true);
    click(form.get(), "btnSalvarDados");
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    ASSERT_NE(form->idSocio(), 0);
    EXPECT_EQ(storedSize(form->idSocio()), QSize(224, 299));
    EXPECT_TRUE(frameShowsPhoto());

    const int saved = form->idSocio();
    // A second new record gets a cut, but the saved member is loaded before "Selecionar". The
    // pending photo has no record to go to, so the one message says it was not stored, and the
    // saved member's photo is untouched.
    form->novoCadastro();
    clickFrame();
    open(face);
    drag(canvas(), {200, 100}, {200, 300});
    form->editaSocio(saved);
    click(dialog(), "btnSelecionar");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("não foi gravada")));
    EXPECT_EQ(storedSize(saved), QSize(224, 299)) << "the saved member keeps his photo";
}

TEST_F(PhotoUi, APictureThatDoesNotDecodeLeavesTheCanvas)
{
    const QByteArray whole = m::encodeJpeg(portrait());
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        portrait().save(&b, "PNG");
    }
    // Half a JPEG is cut short in its scan, which decodeJpeg refuses.
    const QString cut = writeFile(files, "cortada.jpg", whole.left(whole.size() / 2));
    // A PNG under a .jpg name: the content is checked, not the name.
    const QString notJpeg = writeFile(files, "png.jpg", png);
    const QString empty = writeFile(files, "vazia.jpg", QByteArray());

    form->editaSocio(member(QStringLiteral("CARLOS")));
    clickFrame();
    open(face);
    const QImage shown = dialog()->canvas();
    // Messages are cleared for each file, so each refusal must give exactly one message and leave
    // the earlier canvas in place.
    for (const QString& path : {cut, notJpeg, empty}) {
        dialogs.messages.clear();
        open(path);
        EXPECT_EQ(dialogs.messages, QStringList{m::kImageLoadError}) << path.toStdString();
        EXPECT_TRUE(dialog()->canvas() == shown) << path.toStdString();
    }
    // A frame with no pixels, as a camera may hand over.
    dialogs.messages.clear();
    // A frame with no width has no placement on the canvas, so usePicture refuses it with the same
    // message as a bad file.
    EXPECT_FALSE(dialog()->usePicture(QImage(0, 300, QImage::Format_RGB32)));
    EXPECT_EQ(dialogs.messages, QStringList{m::kImageLoadError});
    EXPECT_TRUE(dialog()->canvas() == shown);
}

// In update mode the dependent's photo is stored at once, for the
// dependent the dialog was opened for, whoever is on the screen by then.
TEST_F(PhotoUi, ADependentsPhotoGoesToTheDependentItWasOpenedFor)
{
    const int maria = member(QStringLiteral("MARIA COM FILHO")), outro = member(QStringLiteral("OUTRO SOCIO"));
    test::adminExec(QStringLiteral("INSERT INTO SOCIOS2.DEPENDENTES (idSocio, nome, sexo, nascimento, status) "
                                   "VALUES (?, 'JOAO FILHO', 0, '2010-01-01', 0)"),
                    {maria});
    // MARIA has only this dependent, so the scalar can only be JOAO's id.
    const int joao =
        test::adminScalar(QStringLiteral("SELECT id FROM SOCIOS2.DEPENDENTES WHERE idSocio = ?"), {maria}).toInt();
    auto depPhoto = [&] {
        return test::adminScalar(QStringLiteral("SELECT anexo FROM SOCIOS2.AnexosG WHERE tipo = 0 AND idG = ?"), {joao});
    };
    form->editaSocio(maria);
    form->subTabs()->setCurrentIndex(1);
    // Lets pending events run after the tab switch, before the grid is read.
    QCoreApplication::processEvents();
    auto* grid = find<QTableWidget>(form.get(), "gridDependentes");
    ASSERT_EQ(grid->rowCount(), 1);
    // The centre of the first cell is used, so the clicks land on the row whatever the column
    // widths.
    const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);

    QTest::mouseClick(find<ui::PhotoFrame>(form.get(), "imgFotoDependenteInput"), Qt::LeftButton);
    ASSERT_TRUE(dialog()->isVisible());
    // For a dependent the target carries both the member's id and the dependent's.
    EXPECT_TRUE(dialog()->target() == (m::PhotoTarget{m::PhotoKind::Dependent, maria, joao}));
    open(face);
    drag(canvas(), {300, 200}, {300, 500});
    click(dialog(), "btnSelecionar");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(m::decodeJpeg(depPhoto().toByteArray()).value_or(QImage()).size(), QSize(224, 299));
    EXPECT_FALSE(find<ui::PhotoFrame>(form.get(), "imgFotoDependente")->isEmpty());

    // Opened again from the list's frame, emptied, and chosen with another member loaded.
    QTest::mouseClick(find<ui::PhotoFrame>(form.get(), "imgFotoDependente"), Qt::LeftButton);
    EXPECT_EQ(dialog()->result().size(), QSize(224, 299));
    click(dialog(), "btnLimparFoto");
    // Another member is loaded between "Limpar" and "Selecionar"; the removal still goes to JOAO.
    form->editaSocio(outro);
    click(dialog(), "btnSelecionar");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_TRUE(depPhoto().isNull()) << "emptied, the row kept";
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM SOCIOS2.AnexosG WHERE tipo = 0 AND idG = ?"),
                                {joao})
                  .toInt(),
              1);
}

// Two stand-in cameras; the pointers live while the dialog holds them.
struct Cameras {
    // QPointer fields become null once the dialog destroys the sources, which is how the test sees
    // the devices given back.
    QPointer<ui::StandInSource> first, second;
    ui::DeviceList list()
    {
        // Every call of the returned function makes two new sources and points first and second at
        // them. It captures this, so the Cameras must outlive the dialog that calls it.
        return [this] {
            ui::FrameSources s;
            auto a = std::make_unique<ui::StandInSource>(QStringLiteral("Câmera A"));
            auto b = std::make_unique<ui::StandInSource>(QStringLiteral("Câmera B"));
            first = a.get();
            second = b.get();
            s.push_back(std::move(a));
            s.push_back(std::move(b));
            return s;
        };
    }
};

QImage frameOf(const char* camera, int n)
{
    // The frame that the named camera's source produces at step n, for comparing with what the
    // dialog shows.
    return ui::StandInSource::frame(QString::fromUtf8(camera), n);
}

TEST_F(PhotoUi, WebcamDialogOverStandInCameras)
{
    Cameras cams;
    ui::WebcamDialog camera(cams.list());
    camera.show();
    EXPECT_EQ(camera.windowTitle(), QStringLiteral("Tire uma foto"));
    auto* list = find<QComboBox>(&camera, "cbWebcams");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), QStringLiteral("Câmera A"));
    ASSERT_TRUE(cams.first && cams.first->active());
    EXPECT_FALSE(find<QPushButton>(&camera, "btnSelecionarFoto")->isEnabled()) << "no picture yet";

    // Frames count per source. Step 1 is shown live; after "Bater Foto" steps 2 and 3 arrive but
    // the picture stays at 1. "Mostrar Vídeo" shows 3, and step 4 is live again.
    cams.first->step();
    EXPECT_TRUE(camera.picture() == frameOf("Câmera A", 1));
    click(&camera, "btnBaterFoto");
    cams.first->step();
    cams.first->step();
    EXPECT_TRUE(camera.picture() == frameOf("Câmera A", 1)) << "frozen while frames keep coming";
    click(&camera, "btnMostrarVideo");
    EXPECT_TRUE(camera.picture() == frameOf("Câmera A", 3)) << "the last frame grabbed";
    cams.first->step();
    EXPECT_TRUE(camera.picture() == frameOf("Câmera A", 4)) << "live again";

    list->setCurrentIndex(1);
    click(&camera, "btnTrocarWebcam");
    EXPECT_FALSE(cams.first->active());
    ASSERT_TRUE(cams.second->active());
    // This step is B's frame 1, which is not shown because the picture is frozen; after "Mostrar
    // Vídeo" the next step is B's frame 2, and "Bater Foto" freezes that one.
    cams.second->step();
    EXPECT_TRUE(camera.picture() == frameOf("Câmera A", 4)) << "frozen after the switch";
    click(&camera, "btnMostrarVideo");
    cams.second->step();
    EXPECT_TRUE(camera.picture() == frameOf("Câmera B", 2));
    click(&camera, "btnBaterFoto");
    cams.second->step();

    click(&camera, "btnSelecionarFoto");
    EXPECT_EQ(camera.result(), QDialog::Accepted);
    EXPECT_TRUE(camera.picture() == frameOf("Câmera B", 2)) << "the frozen frame is handed back";
    EXPECT_TRUE(cams.first.isNull() && cams.second.isNull()) << "closing gives the devices back";
}

TEST_F(PhotoUi, UsarWebcamFitsTheChosenFrameAndCancelarNothing)
{
    Cameras cams;
    ui::PhotoDialog photo(dialogs, cams.list());
    // Opened for a member with id 0 and no picture, so the canvas starts empty.
    photo.openFor({m::PhotoKind::Member, 0, 0}, QImage());
    // The webcam dialog is modal: answered from inside its own loop.
    auto answer = [&](const char* button) {
        // The webcam dialog's click starts a modal loop. The queued call runs inside that loop,
        // steps the first camera twice so its frame 2 is showing, then presses the button. The
        // ASSERT inside only leaves the lambda.
        QTimer::singleShot(0, [&, button] {
            auto* camera = qobject_cast<ui::WebcamDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(camera);
            cams.first->step();
            cams.first->step();
            click(camera, button);
        });
        click(&photo, "btnUsarWebcam");
    };
    answer("btnSelecionarFoto");
    // The chosen frame goes through the same fit as a file. The first camera being gone shows that
    // the webcam dialog gave it back on closing.
    EXPECT_TRUE(photo.canvas() == *m::fitToSquare(frameOf("Câmera A", 2), m::kCanvasSide));
    EXPECT_TRUE(cams.first.isNull());
    const QImage shown = photo.canvas();
    answer("btnCancelar");
    EXPECT_TRUE(photo.canvas() == shown);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(PhotoUi, WithoutACameraTheWebcamDialogSaysSo)
{
    // A device list that finds no camera.
    ui::WebcamDialog camera([] { return ui::FrameSources(); });
    camera.show();
    EXPECT_EQ(find<QComboBox>(&camera, "cbWebcams")->count(), 0);
    EXPECT_EQ(find<QLabel>(&camera, "imgVideo")->text(), ui::WebcamDialog::kNoWebcam);
    // With no device, every button but "Cancelar" is disabled, and the video label shows the
    // no-webcam text.
    for (const char* b : {"btnSelecionarFoto", "btnBaterFoto", "btnMostrarVideo", "btnTrocarWebcam"})
        EXPECT_FALSE(find<QPushButton>(&camera, b)->isEnabled()) << b;
    EXPECT_TRUE(find<QPushButton>(&camera, "btnCancelar")->isEnabled());
}

}  // namespace
