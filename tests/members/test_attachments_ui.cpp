// The attachments dialog, member and collaborator variants, driven offscreen
// by object name against the stand-in attachment server.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "app/datamodule.h"
#include "members/attachments.h"
#include "support/attachmentserver.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/attachmentsdialog.h"
#include "ui/memberform.h"

using namespace qv;
namespace m = qv::members;
using test::find;

namespace {

const QString kUnion = QStringLiteral("7826");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Clicks the centre of the row's first cell on the viewport, which is the widget that receives the
// table's mouse events. With twice set, it sends a double click after the single click, so the row
// is already current when the double-click handling runs.
void clickRow(QTableWidget* grid, int row, bool twice = false)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Returns the objectName of the page that the preview stack is showing, or an empty string when no
// page is current. The tests use this to tell the PDF, image and no-preview panels apart, and to
// see that closing cleared the preview.
QString shownView(QWidget* dialog)
{
    QWidget* w = find<QStackedWidget>(dialog, "stkVisualizar")->currentWidget();
    return w ? w->objectName() : QString();
}

}  // namespace

// Some state lives for the whole suite: the union, a master user and the fixture files. Each test
// gets a fresh login, a new member and an emptied local attachment folder.
class AttachmentsUi : public ::testing::Test {
protected:
    // Builds the fixture files once for all tests: a PDF with a title and a block of random
    // pixels, a solid-colour JPEG, and a docx that holds only a few bytes of text.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        usa_ = test::addUser(kUnion, QStringLiteral("ANEXOS"), QStringLiteral("x"), {.master = true});
        // Allocated on the heap so that this static function can create it and TearDownTestSuite
        // can delete it, which removes the directory and its files.
        fixtures_ = new QTemporaryDir;
        // A one-page PDF big enough for the bar to move, a photo and a letter.
        {
            // The writer and painter are scoped to this block, so the PDF is finished when the
            // block closes; later code reads it only after that.
            QPdfWriter w(fixtures_->filePath(QStringLiteral("Termo.PDF")));
            QPainter p(&w);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
            p.drawText(QRect(0, 0, w.width(), w.height() / 4), Qt::AlignCenter,
                       QStringLiteral("TERMO DE CONSENTIMENTO"));
            // Random pixels barely compress, which keeps the PDF large enough that a throttled
            // upload reports several intermediate progress values.
            QImage noise(600, 600, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(x, y, QRandomGenerator::global()->generate());
            p.drawImage(QRect(0, w.height() / 4, w.width(), w.width()), noise);
        }
        QImage foto(160, 120, QImage::Format_RGB32);
        foto.fill(QColor(40, 120, 60));
        foto.save(fixtures_->filePath(QStringLiteral("foto.jpg")), "JPG");
        // The bytes need not form a real document: the tests use this file only as a kind of
        // attachment with no preview.
        writeFile(fixtures_->filePath(QStringLiteral("carta.docx")), "PK carta");
    }
    // Deletes the fixture files, then drops the union that SetUpTestSuite created.
    static void TearDownTestSuite()
    {
        delete fixtures_;
        test::dropUnion(kUnion);
    }

    // A new member for each test keeps earlier tests' rows out of the grid. Removing the local
    // folder means no test starts with cached copies, which the preview test's file count relies
    // on.
    void SetUp() override
    {
        dm_ = test::loggedIn(dialogs_, QStringLiteral("attachments-ui"), kUnion, usa_);
        socio_ = test::addMember(kUnion, QStringLiteral("ANA"));
        QDir(m::localFolder()).removeRecursively();
    }

    // Opens the dialog for this test's member unless an id is given, and points its transfer at
    // the given server. It replaces the file dialog with a lambda that counts calls in chosen_ and
    // returns next_, so callers set next_ before clicking. The owner name is always ANA, whatever
    // the kind.
    std::unique_ptr<AttachmentsDialog> open(const test::AttachmentStandIn& standIn,
                                            m::AttachmentOwner::Kind kind = m::AttachmentOwner::Member, int id = 0)
    {
        auto d = std::make_unique<AttachmentsDialog>(
            *dm_, dialogs_, m::AttachmentOwner{kind, id ? id : socio_, QStringLiteral("ANA")});
        d->transfer().setServer(standIn.server());
        // The lambda captures this, so the dialog must not outlive the fixture; each test keeps it
        // in a unique_ptr inside the test body.
        d->setFileChooser([this] {
            ++chosen_;
            return next_;
        });
        d->show();
        return d;
    }
    static QString fixture(const char* name) { return fixtures_->filePath(QLatin1String(name)); }
    // Counts the ANEXOS rows that match an SQL condition with bound values, read through
    // adminScalar rather than through the dialog.
    int rows(const QString& where, const QVariantList& v)
    {
        return test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM ANEXOS WHERE ") + where, v).toInt();
    }
    // Inserts an attachment row for the test's member directly, without going through the dialog,
    // and returns its id. termo defaults to 0.
    int addRow(int tipo, const QString& descricao, const QString& arquivo, int termo = 0)
    {
        return test::adminScalar(QStringLiteral("INSERT INTO ANEXOS (idSocio, foto, descricao, arquivo, termo) "
                                                "VALUES (?, ?, ?, ?, ?) RETURNING id"),
                                 {socio_, tipo, descricao, arquivo, termo})
            .toInt();
    }
    // Clicks "Anexar Documento" with the file and waits for the upload's end.
    void attach(AttachmentsDialog* d, const QString& file)
    {
        next_ = file;
        find<QPushButton>(d, "btnAnexar")->click();
        // ASSERT inside a void helper returns only from this helper, so after a 20 s timeout the
        // calling test keeps running and fails on its own checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d->transfer().uploading(); }, 20000));
        // The short wait lets events queued at the end of the transfer be processed before the
        // caller inspects the dialog.
        QTest::qWait(50);
    }

    static int usa_;
    static QTemporaryDir* fixtures_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<TDM> dm_;
    int socio_ = 0;
    // Counts how often the file chooser ran, so tests can show that a refused click never reached
    // it.
    int chosen_ = 0;
    QString next_;
};
int AttachmentsUi::usa_ = 0;
QTemporaryDir* AttachmentsUi::fixtures_ = nullptr;

TEST_F(AttachmentsUi, TermAndPhotoAttachedWhileTheBarMovesAndASecondTermRefused)
{
    // The --rate argument slows the transfer so that the progress bar can be observed between its
    // ends.
    test::AttachmentStandIn standIn(test::AttachmentStandIn::Http, {QStringLiteral("--rate"), QStringLiteral("3000000")});
    auto d = open(standIn);
    auto* termo = find<QCheckBox>(d.get(), "chkTermo");
    auto* descricao = find<QLineEdit>(d.get(), "edtDescricao");
    auto* bar = find<QProgressBar>(d.get(), "pbEnvio");
    auto* grid = find<QTableWidget>(d.get(), "grdAnexos");
    termo->setChecked(true);
    // Checking the term box disables the description, since a term gets the fixed kTermoDescricao
    // text shown later in the grid.
    EXPECT_FALSE(descricao->isEnabled());

    bool between = false;
    // between becomes true only if the bar ever holds a value strictly between 0 and its maximum,
    // so a bar that jumps straight to the end fails the test.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { between |= v > 0 && v < bar->maximum(); });
    // The delay keeps the first upload in flight, so the second click arrives while uploading() is
    // true.
    standIn.command(QStringLiteral("delay 800"));
    next_ = fixture("Termo.PDF");
    find<QPushButton>(d.get(), "btnAnexar")->click();
    ASSERT_TRUE(d->transfer().uploading());
    // A second click while the first file travels.
    find<QPushButton>(d.get(), "btnAnexar")->click();
    // The busy click is refused with kUploadRunning, and chosen_ stays at 1, so the file chooser
    // was not run a second time.
    EXPECT_EQ(dialogs_.messages, QStringList{m::kUploadRunning});
    EXPECT_EQ(chosen_, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->rowCount() == 1; }, 20000)) << dialogs_.messages.join('|').toStdString();
    EXPECT_TRUE(between);
    // After a successful upload the dialog resets: the bar returns to 0, the term box unchecks and
    // the description is enabled again.
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(termo->isChecked());
    EXPECT_TRUE(descricao->isEnabled());
    EXPECT_EQ(grid->item(0, 0)->text(), m::kTermoDescricao);
    const QString name = test::adminScalar(QStringLiteral("SELECT arquivo FROM ANEXOS WHERE idSocio = ? AND termo = 1 "
                                                          "AND foto = 3"),
                                           {socio_})
                             .toString();
    // The stored name starts with the union code and a hyphen and keeps the chosen file's
    // extension as written, here ".PDF".
    EXPECT_TRUE(name.startsWith(kUnion + QLatin1Char('-')) && name.endsWith(QStringLiteral(".PDF"))) << name.toStdString();
    // Byte-for-byte comparison of what the server holds against the source file.
    EXPECT_EQ(standIn.stored(name), readFile(fixture("Termo.PDF")));

    // The term is there: refused before the file dialog.
    standIn.command(QStringLiteral("delay 0"));
    termo->setChecked(true);
    find<QPushButton>(d.get(), "btnAnexar")->click();
    EXPECT_EQ(dialogs_.messages.last(), m::kTermoExists);
    EXPECT_EQ(chosen_, 1);

    // A photo, described.
    termo->setChecked(false);
    find<QPushButton>(d.get(), "btnAnexar")->click();
    // Without the term box, an empty description is refused before the file chooser is run.
    EXPECT_EQ(dialogs_.messages.last(), m::kDescriptionFirst);
    descricao->setText(QStringLiteral("FOTO DA CASA"));
    attach(d.get(), fixture("foto.jpg"));
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_TRUE(descricao->text().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("idSocio = ? AND foto = 2 AND termo = 0 AND descricao = 'FOTO DA CASA'"), {socio_}), 1);
    // The three messages are the busy refusal, the existing-term refusal and the missing
    // description; the two successful uploads add none.
    EXPECT_EQ(dialogs_.messages.size(), 3) << dialogs_.messages.join('|').toStdString();
}

TEST_F(AttachmentsUi, FailedUploadsAndAClosedDialogWriteNoRow)
{
    test::AttachmentStandIn standIn;
    auto d = open(standIn);
    find<QLineEdit>(d.get(), "edtDescricao")->setText(QStringLiteral("RG"));

    // A failed upload's message starts with kUploadFailed and includes the HTTP status, and the
    // bar returns to 0.
    standIn.command(QStringLiteral("status 500"));
    attach(d.get(), fixture("foto.jpg"));
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].startsWith(m::kUploadFailed));
    EXPECT_TRUE(dialogs_.messages[0].contains(QStringLiteral("500")));
    EXPECT_EQ(find<QProgressBar>(d.get(), "pbEnvio")->value(), 0);

    // Listening on port 0 takes a free port; the probe closes when the block ends, which leaves a
    // port with no listener, so the next upload's connection fails.
    quint16 closed = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    d->transfer().setServer({QStringLiteral("http://127.0.0.1:%1").arg(closed), QString()});
    attach(d.get(), fixture("foto.jpg"));
    ASSERT_EQ(dialogs_.messages.size(), 2);
    EXPECT_TRUE(dialogs_.messages[1].startsWith(m::kUploadFailed));
    // The file dialog's text box takes any name: the type is checked anyway.
    next_ = fixture("foto.jpg") + QStringLiteral(".exe");
    // The chooser can return any name, yet the .exe file is refused by its type, and this becomes
    // the third message.
    writeFile(next_, "MZ");
    find<QPushButton>(d.get(), "btnAnexar")->click();
    EXPECT_EQ(dialogs_.messages.last(), m::kWrongFileType);

    // Closed while the server takes its time: the answer finds nobody.
    d->transfer().setServer(standIn.server());
    // The server is restored and slowed so that reject() happens while the upload is still in
    // flight.
    standIn.command(QStringLiteral("status 0"));
    standIn.command(QStringLiteral("delay 700"));
    next_ = fixture("foto.jpg");
    find<QPushButton>(d.get(), "btnAnexar")->click();
    ASSERT_TRUE(d->transfer().uploading());
    // Rejecting ends the transfer at once. Waiting past the 700 ms delay then shows that no row
    // was written and no further message appeared.
    d->reject();
    EXPECT_FALSE(d->transfer().uploading());
    QTest::qWait(1200);
    EXPECT_EQ(rows(QStringLiteral("idSocio = ?"), {socio_}), 0);
    EXPECT_EQ(dialogs_.messages.size(), 3);
}

TEST_F(AttachmentsUi, PreviewsFromTheLocalCopyAndFetchesWhatIsMissing)
{
    test::AttachmentStandIn standIn;
    // Generated-style names. The last one has a lower-case extension and gets no local copy.
    const QString pdf = kUnion + QStringLiteral("-2024-3-4-9-5-3-7.PDF");
    const QString jpg = kUnion + QStringLiteral("-2024-3-4-9-5-3-8.jpg");
    const QString doc = kUnion + QStringLiteral("-2024-3-4-9-5-3-9.docx");
    const QString later = kUnion + QStringLiteral("-2024-3-4-9-5-4-0.pdf");
    addRow(m::kPdf, m::kTermoDescricao, pdf, 1);
    addRow(m::kImage, QStringLiteral("FOTO"), jpg);
    addRow(m::kTextDocument, QStringLiteral("CARTA"), doc);
    addRow(m::kPdf, QStringLiteral("DECLARAÇÃO"), later);
    // Needed because SetUp removed the folder.
    m::ensureLocalFolder();
    QFile::copy(fixture("Termo.PDF"), m::localCopy(pdf));
    QFile::copy(fixture("foto.jpg"), m::localCopy(jpg));
    QFile::copy(fixture("carta.docx"), m::localCopy(doc));
    auto d = open(standIn);
    auto* grid = find<QTableWidget>(d.get(), "grdAnexos");
    ASSERT_EQ(grid->rowCount(), 4);

    clickRow(grid, 0);
    EXPECT_EQ(d->ativo(), pdf);
    EXPECT_EQ(shownView(d.get()), QStringLiteral("pdfAnexo"));
    // One page confirms that the local copy was loaded, since the server receives no request.
    EXPECT_EQ(find<QPdfView>(d.get(), "pdfAnexo")->document()->pageCount(), 1);
    clickRow(grid, 1);
    EXPECT_EQ(shownView(d.get()), QStringLiteral("imgAnexo"));
    clickRow(grid, 2);
    EXPECT_EQ(shownView(d.get()), QStringLiteral("pnlSemVisualizacao"));
    // The row already shown: nothing happens.
    clickRow(grid, 2);
    // All three previews came from local copies, and clicking the row already shown did nothing,
    // so the request count is still zero.
    EXPECT_EQ(standIn.requests(), 0);
    find<QPushButton>(d.get(), "btnFechar")->click();
    EXPECT_TRUE(d->ativo().isEmpty());
    EXPECT_EQ(shownView(d.get()), QString());

    // Not on this machine and not yet on the server.
    clickRow(grid, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.messages.isEmpty(); }, 10000));
    EXPECT_EQ(dialogs_.messages, QStringList{m::kReadFailed});
    EXPECT_FALSE(QFile::exists(m::localCopy(later)));
    EXPECT_EQ(QDir(m::localFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // Once the server has it, a new click fetches and shows it.
    standIn.put(later, readFile(fixture("Termo.PDF")));
    // Closing first ensures the next click on row 3 is not treated as a click on the row already
    // shown.
    find<QPushButton>(d.get(), "btnFechar")->click();
    clickRow(grid, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownView(d.get()) == QLatin1String("pdfAnexo"); }, 10000));
    EXPECT_EQ(readFile(m::localCopy(later)), readFile(fixture("Termo.PDF")));
    // One request for the failed fetch and one for the successful fetch.
    EXPECT_EQ(standIn.requests(), 2);

    // A double click opens the local copy with the desktop's program.
    clickRow(grid, 1, true);
    EXPECT_EQ(dialogs_.opened, QStringList{QUrl::fromLocalFile(m::localCopy(jpg)).toString()});
    EXPECT_EQ(dialogs_.messages.size(), 1);

    // A row whose name the program never made: no request, nothing opened.
    addRow(m::kPdf, QStringLiteral("ALHEIO"), QStringLiteral("../x.pdf"));
    // The grid is filled when the dialog opens, so a new dialog is needed for the added row to
    // appear.
    d.reset();
    d = open(standIn);
    grid = find<QTableWidget>(d.get(), "grdAnexos");
    ASSERT_EQ(grid->rowCount(), 5);
    clickRow(grid, 4, true);
    // Gives any asynchronous request time to happen before the counts are checked.
    QTest::qWait(100);
    EXPECT_EQ(dialogs_.messages.size(), 2);
    EXPECT_EQ(dialogs_.messages.last(), m::kReadFailed);
    EXPECT_EQ(dialogs_.opened.size(), 1);
    EXPECT_EQ(standIn.requests(), 2);
}

TEST_F(AttachmentsUi, DeletingInTheDialog)
{
    test::AttachmentStandIn standIn;
    const QString jpg = kUnion + QStringLiteral("-2024-3-4-9-5-3-8.jpg");
    {
        // Nothing listed: the button does nothing.
        auto empty = open(standIn);
        find<QPushButton>(empty.get(), "btnExcluirAnexo")->click();
        EXPECT_TRUE(dialogs_.questions.isEmpty());
        EXPECT_TRUE(dialogs_.messages.isEmpty());
    }
    addRow(m::kPdf, m::kTermoDescricao, kUnion + QStringLiteral("-2024-3-4-9-5-3-7.pdf"), 1);
    addRow(m::kImage, QStringLiteral("FOTO"), jpg);
    standIn.put(jpg, readFile(fixture("foto.jpg")));
    auto d = open(standIn);
    auto* grid = find<QTableWidget>(d.get(), "grdAnexos");
    // The photo has no local copy, so selecting it fetches the file from the server.
    clickRow(grid, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(m::localCopy(jpg)); }, 10000))
        << dialogs_.messages.join('|').toStdString() << " ativo " << d->ativo().toStdString() << " requests "
        << standIn.requests();

    // answers supplies the reply to the next question: yes.
    dialogs_.answers = {true};
    find<QPushButton>(d.get(), "btnExcluirAnexo")->click();
    // The confirmation is asked as a destructive question that names the description.
    EXPECT_EQ(dialogs_.destructive, QStringList{QStringLiteral("Deseja excluir o anexo FOTO?")});
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(QFile::exists(m::localCopy(jpg)));
    EXPECT_TRUE(d->ativo().isEmpty());
    // Deleting removes the row and the local copy and clears the preview, while the server keeps
    // its file.
    EXPECT_FALSE(standIn.stored(jpg).isEmpty());

    grid->setCurrentCell(0, 0);
    find<QPushButton>(d.get(), "btnExcluirAnexo")->click();
    // A member's term cannot be deleted: kTermoKept is shown, no question is asked and the row
    // stays.
    EXPECT_EQ(dialogs_.messages, QStringList{m::kTermoKept});
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(rows(QStringLiteral("idSocio = ? AND termo = 1"), {socio_}), 1);
}

TEST_F(AttachmentsUi, CollaboratorVariantChoosesTheKindAndDeletesATerm)
{
    test::AttachmentStandIn standIn;
    const int func = test::adminScalar(QStringLiteral("INSERT INTO Portal.Funcionarios (CodStr, Nome, Status) "
                                                      "VALUES (?, 'CLARA', 0) RETURNING id"),
                                       {kUnion})
                         .toInt();
    auto d = open(standIn, m::AttachmentOwner::Collaborator, func);
    // The title shows the owner name passed by open(), not the collaborator's own name.
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Controle de Anexos de ANA"));
    // This variant has no term box and no description field; radio buttons choose the kind
    // instead.
    EXPECT_EQ(d->findChild<QCheckBox*>(QStringLiteral("chkTermo")), nullptr);
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("edtDescricao")), nullptr);
    // With no kind chosen, the click is refused before the file chooser, as chosen_ shows.
    find<QPushButton>(d.get(), "btnAnexar")->click();
    EXPECT_EQ(dialogs_.messages, QStringList{m::kChooseKind});
    EXPECT_EQ(chosen_, 0);

    auto* termo = find<QRadioButton>(d.get(), "rbTermo");
    for (int i = 0; i < 2; ++i) {  // no one-term rule for the staff
        termo->setChecked(true);
        attach(d.get(), fixture("Termo.PDF"));
        // The chosen kind is cleared after each upload, so it must be picked again each time.
        EXPECT_FALSE(termo->isChecked());
    }
    find<QRadioButton>(d.get(), "rbCarteira")->setChecked(true);
    attach(d.get(), fixture("foto.jpg"));
    // Collaborator rows live in Portal.ANEXOS under idFunc. Each description comes from the chosen
    // kind, and ORDER BY id gives upload order.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(tipo, ' ', descricao) ORDER BY id) "
                                               "FROM Portal.ANEXOS WHERE idFunc = ?"),
                                {func})
                  .toString(),
              QStringLiteral("3 TERMO DE CONSENTIMENTO,3 TERMO DE CONSENTIMENTO,2 CARTEIRA DE TRABALHO"));
    auto* grid = find<QTableWidget>(d.get(), "grdAnexos");
    ASSERT_EQ(grid->rowCount(), 3);
    // Unlike a member's term, a collaborator's term can be deleted. The only message is the
    // earlier kChooseKind.
    grid->setCurrentCell(0, 0);
    dialogs_.answers = {true};
    find<QPushButton>(d.get(), "btnExcluirAnexo")->click();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(dialogs_.messages.size(), 1) << dialogs_.messages.join('|').toStdString();
    // None of the uploads were written under the member.
    EXPECT_EQ(rows(QStringLiteral("idSocio = ?"), {socio_}), 0);
}

TEST_F(AttachmentsUi, TheMemberRecordOpensTheDialogOnlyForALoadedMember)
{
    MemberForm form(*dm_, dialogs_);
    form.show();
    // With no member loaded, the button shows kSelectMemberFirst and opens nothing.
    find<QPushButton>(&form, "btnAnexos")->click();
    EXPECT_EQ(dialogs_.messages, QStringList{m::kSelectMemberFirst});

    form.editaSocio(socio_);
    QString title;
    // The attachments dialog is modal, so click() blocks in its event loop. The zero-delay timer
    // runs inside that loop, records the title and rejects the dialog so that click() can return.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    find<QPushButton>(&form, "btnAnexos")->click();
    EXPECT_EQ(title, QStringLiteral("Controle de Anexos de ANA"));
    EXPECT_EQ(dialogs_.messages.size(), 1);
}
