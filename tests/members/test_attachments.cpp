// Attachments without a window: the names the program makes and accepts,
// the rows and their union, the consent term, and the transfers against the
// stand-in attachment server (http and https).

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "members/attachments.h"
#include "members/attachmenttransfer.h"
#include "support/attachmentserver.h"
#include "support/testdb.h"

using namespace qv;
namespace m = qv::members;

namespace {

// Two unions: rows of kOther must stay out of reach of a kUnion session.
const QString kUnion = QStringLiteral("7824");
const QString kOther = QStringLiteral("7825");

// Random content, so a transfer that drops, pads or reorders bytes cannot match by chance.
QByteArray randomBytes(int size)
{
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// An ASSERT inside a void helper fails the test but returns only from this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the local folder, temporary ones included.
QStringList localFiles()
{
    return QDir(m::localFolder()).entryList(QDir::Files | QDir::Hidden);
}

void clearLocalFolder()
{
    // Removes the local folder with all its content, then recreates it, so later writes into it
    // find the folder.
    QDir(m::localFolder()).removeRecursively();
    m::ensureLocalFolder();
}

// The result of one transfer: done is set when the finished signal arrives, and ok and error come
// from that signal.
struct Ending {
    bool done = false;
    bool ok = false;
    QString error;
};

Ending waitUpload(m::AttachmentTransfer& t, const QString& local, const QString& name)
{
    Ending e;
    QObject ctx;
    // ctx is the receiver of the connection. When ctx goes out of scope at return the connection
    // is dropped, so the lambda can never write into e afterwards.
    QObject::connect(&t, &m::AttachmentTransfer::uploadFinished, &ctx, [&](bool ok, const QString& error) {
        e = {true, ok, error};
    });
    EXPECT_TRUE(t.upload(local, name));
    // Waits at most 20 seconds for the finished signal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.done; }, 20000));
    return e;
}

Ending waitFetch(m::AttachmentTransfer& t, const QString& name)
{
    Ending e;
    QObject ctx;
    // fetchFinished can report other names, so only the requested name ends the wait.
    QObject::connect(&t, &m::AttachmentTransfer::fetchFinished, &ctx, [&](const QString& n, bool ok) {
        if (n == name)
            e = {true, ok, QString()};
    });
    t.fetch(name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.done; }, 20000));
    return e;
}

// A name in the program's pattern, built for kUnion: union, year, month, day, hour, minute, second
// and millisecond, without zero padding, as serverFileName builds it below.
const QString kName = QStringLiteral("7824-2024-3-4-9-5-3-7.pdf");

}  // namespace

TEST(AttachmentNames, OnlyTheNamesTheProgramMakesAreUsed)
{
    // A server given by https address with an empty second field, used only to build URLs here.
    const m::AttachmentServer server{QStringLiteral("https://anexos.example.org"), QString()};
    struct Case {
        QString name;
        bool valid;
    };
    // Accepted: a four-digit union code and seven numbers with an allowed extension in any case.
    // Refused: path parts, other or doubled extensions, too few or too many parts, a letter in the
    // union code, an embedded NUL, percent-encoding, a trailing newline, an empty name and an
    // overlong one.
    const Case cases[] = {
        {QStringLiteral("2151-2024-3-4-9-5-3-7.pdf"), true},
        {QStringLiteral("2151-2024-3-4-9-5-3-7.PDF"), true},
        {QStringLiteral("0001-2024-12-31-23-59-59-999.docx"), true},
        {QStringLiteral("2151-2024-3-4-9-5-3-7.jpeg"), true},
        {QStringLiteral("2151-2024-3-4-9-5-3-7.Kml"), true},
        {QStringLiteral("../x.pdf"), false},
        {QStringLiteral("..\\x.exe"), false},
        {QStringLiteral("2151-2024-3-4-9-5-3-7.exe"), false},
        {QStringLiteral("2151-2024-3-4-9-5-3-7.pdf.exe"), false},
        {QStringLiteral("2151-2024-3-4-9-5-3.pdf"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("C:\\x.pdf"), false},
        {QStringLiteral("2151-2024-3-4-9-5-3-7") + QChar(0) + QStringLiteral(".pdf"), false},
        {QStringLiteral("2151-2024-3-4-9-5-3-7.pdf") + QChar(0) + QStringLiteral(".exe"), false},
        {QStringLiteral("%2e%2e%2fx.pdf"), false},
        {QString(), false},
        {QStringLiteral("2151-2024-3-4-9-5-3-") + QString(292, QLatin1Char('7')) + QStringLiteral(".pdf"), false},
        {QStringLiteral("2151-2024-3-4-9-5-3-7.pdf\n"), false},
        {QStringLiteral("../2151-2024-3-4-9-5-3-7.pdf"), false},
        {QStringLiteral("2151-2024-3-4-9-5-3-7-8.pdf"), false},
        {QStringLiteral("215a-2024-3-4-9-5-3-7.pdf"), false},
    };
    // validStoredName, localCopy and fileUrl agree on every case. Accepted names map into the
    // local folder and the server's Anexos path; refused names give empty results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(m::validStoredName(c.name), c.valid);
        EXPECT_EQ(m::localCopy(c.name).isEmpty(), !c.valid);
        EXPECT_EQ(server.fileUrl(c.name).isEmpty(), !c.valid);
        if (c.valid) {
            EXPECT_EQ(m::localCopy(c.name), m::localFolder() + QLatin1Char('/') + c.name);
            EXPECT_EQ(server.fileUrl(c.name).toString(), QStringLiteral("https://anexos.example.org/Anexos/") + c.name);
        }
    }
    EXPECT_TRUE(m::localFolder().endsWith(QStringLiteral("/Documents/AnexosQuorvo")));
}

TEST(AttachmentNames, ServerAddressesWithAndWithoutAPath)
{
    struct Case {
        QString host, upload, file;
    };
    // A bare host gets https, a trailing slash is not doubled, and a path is kept in front of
    // Anexos.php and Anexos/.
    const Case cases[] = {
        {QStringLiteral("anexos.example.org"), QStringLiteral("https://anexos.example.org/Anexos.php"),
         QStringLiteral("https://anexos.example.org/Anexos/") + kName},
        {QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("http://127.0.0.1:8080/Anexos.php"),
         QStringLiteral("http://127.0.0.1:8080/Anexos/") + kName},
        {QStringLiteral("https://example.org/sistema"), QStringLiteral("https://example.org/sistema/Anexos.php"),
         QStringLiteral("https://example.org/sistema/Anexos/") + kName},
    };
    for (const Case& c : cases) {
        const m::AttachmentServer s{c.host, QString()};
        EXPECT_EQ(s.uploadUrl().toString(), c.upload);
        EXPECT_EQ(s.fileUrl(kName).toString(), c.file);
    }
}

TEST(AttachmentNames, ServerNameAndTypeFromAFixedClock)
{
    const QDateTime at(QDate(2024, 3, 4), QTime(9, 5, 3, 7));
    struct Case {
        QString file;
        int type;
    };
    // Extensions are matched without regard to case: pdf, jpg, xls/xlsx, doc/docx and kml map to
    // their kinds, while jpeg, exe, txt, a final .exe and no extension all give 0.
    const Case cases[] = {
        {QStringLiteral("Termo.PDF"), m::kPdf},          {QStringLiteral("termo.pdf"), m::kPdf},
        {QStringLiteral("foto.jpg"), m::kImage},         {QStringLiteral("FOTO.JPG"), m::kImage},
        {QStringLiteral("a.xls"), m::kSpreadsheet},      {QStringLiteral("a.XLSX"), m::kSpreadsheet},
        {QStringLiteral("carta.doc"), m::kTextDocument}, {QStringLiteral("carta.Docx"), m::kTextDocument},
        {QStringLiteral("sitio.kml"), m::kMap},          {QStringLiteral("foto.jpeg"), 0},
        {QStringLiteral("virus.exe"), 0},                {QStringLiteral("a.pdf.exe"), 0},
        {QStringLiteral("semextensao"), 0},              {QStringLiteral("notas.txt"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(m::typeCode(c.file), c.type);
    }
    // Fields are not zero padded and the extension keeps its case, so 9:05:03.007 gives "9-5-3-7".
    EXPECT_EQ(m::serverFileName(QStringLiteral("2151"), at, QStringLiteral("PDF")),
              QStringLiteral("2151-2024-3-4-9-5-3-7.PDF"));
    EXPECT_EQ(m::serverFileName(QStringLiteral("0001"), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)),
                                QStringLiteral("docx")),
              QStringLiteral("0001-2024-12-31-23-59-59-999.docx"));
}

TEST(AttachmentNames, TheChosenFileIsCopiedUnderItsServerName)
{
    // Only codStr is set, and prepareUpload takes the union code for the server name from it.
    Session s;
    s.codStr = kUnion;
    QTemporaryDir chosen;
    const QByteArray bytes = randomBytes(5000);
    writeFile(chosen.filePath(QStringLiteral("Termo.PDF")), bytes);
    writeFile(chosen.filePath(QStringLiteral("notas.txt")), bytes);
    const QDateTime at(QDate(2024, 3, 4), QTime(9, 5, 3, 7));

    // A missing file and a folder both give kFileMissing, and a .txt file gives kWrongFileType.
    EXPECT_EQ(m::prepareUpload(s, chosen.filePath(QStringLiteral("sumiu.pdf")), at).message, m::kFileMissing);
    EXPECT_EQ(m::prepareUpload(s, chosen.filePath(QStringLiteral("notas.txt")), at).message, m::kWrongFileType);
    EXPECT_EQ(m::prepareUpload(s, chosen.path(), at).message, m::kFileMissing);
    const m::PreparedUpload p = m::prepareUpload(s, chosen.filePath(QStringLiteral("Termo.PDF")), at);
    ASSERT_TRUE(p.ok) << p.message.toStdString();
    EXPECT_EQ(p.tipo, m::kPdf);
    // The server name is built from the session's union and the fixed time and keeps the chosen
    // file's extension case; the local copy holds the same bytes as the chosen file.
    EXPECT_EQ(p.serverName, QStringLiteral("7824-2024-3-4-9-5-3-7.PDF"));
    EXPECT_EQ(p.localCopy, m::localFolder() + QStringLiteral("/7824-2024-3-4-9-5-3-7.PDF"));
    EXPECT_EQ(readFile(p.localCopy), bytes);
}

// The unions and the user live for the whole suite and are dropped after it. Members,
// collaborators and an empty local folder are set up again for each test.
class AttachmentRows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::makeUnion(kOther);
        usa_ = test::addUser(kUnion, QStringLiteral("ANEXOS"), QStringLiteral("x"), {.master = true});
    }
    static void TearDownTestSuite()
    {
        test::dropUnion(kUnion);
        test::dropUnion(kOther);
    }

    void SetUp() override
    {
        dm_ = test::loggedIn(dialogs_, QStringLiteral("attachments"), kUnion, usa_);
        socio_ = test::addMember(kUnion, QStringLiteral("ANA"));
        outroSocio_ = test::addMember(kOther, QStringLiteral("BIA"));
        // A collaborator of each union, inserted straight into Portal.Funcionarios.
        func_ = collaborator(kUnion);
        outroFunc_ = collaborator(kOther);
        clearLocalFolder();
    }

    static int collaborator(const QString& codStr)
    {
        return test::adminScalar(QStringLiteral("INSERT INTO Portal.Funcionarios (CodStr, Nome, Status) "
                                                "VALUES (?, 'CLARA', 0) RETURNING id"),
                                 {codStr})
            .toInt();
    }
    // Members' rows go to ANEXOS with a termo flag. Any other table name sends the row to
    // Portal.ANEXOS, where owner names the id column (idFunc here) and there is no termo. owner is
    // pasted into the SQL text, so it must be a column name written by the test.
    int row(const QString& table, const QString& owner, int ownerId, const QString& descricao, int termo,
            const QString& arquivo = kName)
    {
        if (table == QLatin1String("ANEXOS"))
            return test::adminScalar(QStringLiteral("INSERT INTO ANEXOS (idSocio, foto, descricao, arquivo, termo) "
                                                    "VALUES (?, 3, ?, ?, ?) RETURNING id"),
                                     {ownerId, descricao, arquivo, termo})
                .toInt();
        return test::adminScalar(QStringLiteral("INSERT INTO Portal.ANEXOS (") + owner
                                     + QStringLiteral(", tipo, descricao, arquivo) VALUES (?, 3, ?, ?) RETURNING id"),
                                 {ownerId, descricao, arquivo})
            .toInt();
    }
    int count(const QString& sql, const QVariantList& v) { return test::adminScalar(sql, v).toInt(); }
    m::AttachmentOwner member(int id) const { return {m::AttachmentOwner::Member, id, QStringLiteral("ANA")}; }
    m::AttachmentOwner staff(int id) const { return {m::AttachmentOwner::Collaborator, id, QStringLiteral("CLARA")}; }
    // A successful prepared upload under name with no file on disk, used where only the database
    // row is under test.
    m::PreparedUpload file(const QString& name = kName) const { return {true, QString(), name, m::kPdf, QString()}; }

    static int usa_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<TDM> dm_;
    int socio_ = 0, outroSocio_ = 0, func_ = 0, outroFunc_ = 0;
};
int AttachmentRows::usa_ = 0;

TEST_F(AttachmentRows, ChecksBeforeTheFileDialog)
{
    // A copy of the session with p1 set, used for the refusal by permission.
    Session restricted = dm_->session;
    restricted.p1 = true;
    struct Case {
        const Session* session;
        m::AttachmentOwner owner;
        m::UploadChoice choice;
        std::optional<QString> refusal;
    };
    // For a member, a description is required unless the term is chosen; blanks count as none, and
    // 151 characters is one over the limit. The p1 session gets kNoTabPermission. For a
    // collaborator, a description alone gives kChooseKind, while setting the second flag passes.
    const Case cases[] = {
        {&dm_->session, member(socio_), {false, false, QString()}, m::kDescriptionFirst},
        {&dm_->session, member(socio_), {false, false, QStringLiteral("   ")}, m::kDescriptionFirst},
        {&dm_->session, member(socio_), {false, false, QStringLiteral("RG")}, std::nullopt},
        {&dm_->session, member(socio_), {true, false, QString()}, std::nullopt},
        {&dm_->session, member(socio_), {false, false, QString(151, QLatin1Char('A'))},
         QStringLiteral("O campo Descrição do Anexo aceita no máximo 150 caracteres.")},
        {&restricted, member(socio_), {false, false, QStringLiteral("RG")}, kNoTabPermission},
        {&dm_->session, staff(func_), {false, false, QStringLiteral("RG")}, m::kChooseKind},
        {&dm_->session, staff(func_), {false, true, QString()}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m::checkBeforeChoosing(dm_->db(), *c.session, c.owner, c.choice), c.refusal)
            << c.choice.descricao.toStdString();
}

TEST_F(AttachmentRows, OneConsentTermPerMemberEvenAgainstAnotherWorkstation)
{
    const m::UploadChoice termo{true, false, QString()};
    EXPECT_FALSE(m::hasConsentTerm(dm_->db(), dm_->session, socio_));
    EXPECT_EQ(m::checkBeforeChoosing(dm_->db(), dm_->session, member(socio_), termo), std::nullopt);
    // Another workstation stores a term while this one's file travels.
    row(QStringLiteral("ANEXOS"), {}, socio_, m::kTermoDescricao, 1);
    // recordUpload checks again when it writes. The term stored in the meantime makes it fail with
    // kTermoExists, and the member keeps a single row.
    const m::Recorded r = m::recordUpload(dm_->db(), dm_->session, member(socio_), termo, file());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, m::kTermoExists);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ANEXOS WHERE idSocio = ?"), {socio_}), 1);
    EXPECT_TRUE(m::hasConsentTerm(dm_->db(), dm_->session, socio_));
    EXPECT_EQ(m::checkBeforeChoosing(dm_->db(), dm_->session, member(socio_), termo), m::kTermoExists);

    // A document that is not the term is still welcome.
    const m::Recorded rg =
        m::recordUpload(dm_->db(), dm_->session, member(socio_), {false, false, QStringLiteral("RG")}, file());
    ASSERT_TRUE(rg.ok) << rg.message.toStdString();
    // The new row holds foto 3, the description, the file name and termo 0.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT CONCAT(foto, '|', descricao, '|', arquivo, '|', termo) "
                                               "FROM ANEXOS WHERE id = ?"),
                                {rg.id})
                  .toString(),
              QStringLiteral("3|RG|") + kName + QStringLiteral("|0"));

    // The one test other areas use, inside their own statements too.
    const QVariant withTerm = test::adminScalar(
        QStringLiteral("SELECT GROUP_CONCAT(D.id) FROM DADOS D WHERE D.cod = ? AND ") + m::consentTermSql(QStringLiteral("D.id")),
        {kUnion});
    EXPECT_EQ(withTerm.toString(), QString::number(socio_));
}

TEST_F(AttachmentRows, RowsOfAnotherUnionAreNeitherListedNorWrittenNorDeleted)
{
    const int alheio = row(QStringLiteral("ANEXOS"), {}, outroSocio_, QStringLiteral("RG"), 0);
    const int alheioFunc = row(QStringLiteral("Portal"), QStringLiteral("idFunc"), outroFunc_, QStringLiteral("RG"), 0);
    const m::UploadChoice rg{false, false, QStringLiteral("RG")};
    const m::UploadChoice carteira{false, true, QString()};

    // Listing, recording and deleting all treat another union's owners as absent.
    EXPECT_TRUE(m::listAttachments(dm_->db(), dm_->session, member(outroSocio_)).empty());
    EXPECT_TRUE(m::listAttachments(dm_->db(), dm_->session, staff(outroFunc_)).empty());
    EXPECT_EQ(m::recordUpload(dm_->db(), dm_->session, member(outroSocio_), rg, file()).message, m::kOwnerGone);
    EXPECT_EQ(m::recordUpload(dm_->db(), dm_->session, staff(outroFunc_), carteira, file()).message, m::kOwnerGone);
    dialogs_.answers = {true, true};
    EXPECT_FALSE(m::deleteAttachment(dm_->db(), dm_->session, dialogs_, member(outroSocio_), alheio).removed);
    EXPECT_FALSE(m::deleteAttachment(dm_->db(), dm_->session, dialogs_, staff(outroFunc_), alheioFunc).removed);
    // An id of another member, given with this union's member.
    EXPECT_FALSE(m::deleteAttachment(dm_->db(), dm_->session, dialogs_, member(socio_), alheio).removed);
    // None of the refused deletions reached a confirmation question.
    EXPECT_TRUE(dialogs_.questions.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ANEXOS WHERE idSocio = ?"), {outroSocio_}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Portal.ANEXOS WHERE idFunc = ?"), {outroFunc_}), 1);
}

TEST_F(AttachmentRows, DeletingTakesTheRowAndTheLocalCopyButKeepsAMembersTerm)
{
    const QString other = QStringLiteral("7824-2024-3-4-9-5-3-8.jpg");
    const int rg = row(QStringLiteral("ANEXOS"), {}, socio_, QStringLiteral("RG"), 0);
    const int termo = row(QStringLiteral("ANEXOS"), {}, socio_, m::kTermoDescricao, 1, other);
    const int funcTermo = row(QStringLiteral("Portal"), QStringLiteral("idFunc"), func_, m::kTermoDescricao, 0);
    writeFile(m::localCopy(kName), "pdf");
    writeFile(m::localCopy(other), "jpg");

    // Answering no leaves both the row and the file, after one destructive question that names the
    // description.
    dialogs_.answers = {false};
    EXPECT_FALSE(m::deleteAttachment(dm_->db(), dm_->session, dialogs_, member(socio_), rg).removed);
    EXPECT_EQ(dialogs_.destructive, QStringList{QStringLiteral("Deseja excluir o anexo RG?")});
    EXPECT_TRUE(QFile::exists(m::localCopy(kName)));

    dialogs_.answers = {true};
    // Yes removes the database row and the local copy.
    EXPECT_TRUE(m::deleteAttachment(dm_->db(), dm_->session, dialogs_, member(socio_), rg).removed);
    EXPECT_FALSE(QFile::exists(m::localCopy(kName)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ANEXOS WHERE id = ?"), {rg}), 0);

    // The member's term: refused without a question, and said so.
    dialogs_.destructive.clear();
    const m::Removal kept = m::deleteAttachment(dm_->db(), dm_->session, dialogs_, member(socio_), termo);
    EXPECT_FALSE(kept.removed);
    EXPECT_EQ(kept.message, m::kTermoKept);
    EXPECT_TRUE(dialogs_.destructive.isEmpty());
    EXPECT_TRUE(QFile::exists(m::localCopy(other)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ANEXOS WHERE id = ?"), {termo}), 1);

    // A collaborator's term goes like any other document.
    dialogs_.answers = {true};
    // In Portal.ANEXOS the term description does not protect the row.
    EXPECT_TRUE(m::deleteAttachment(dm_->db(), dm_->session, dialogs_, staff(func_), funcTermo).removed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Portal.ANEXOS WHERE id = ?"), {funcTermo}), 0);
}

TEST_F(AttachmentRows, CraftedNamesAreNeverRequestedNorTouched)
{
    test::AttachmentStandIn standIn;
    // The transfer points at the AttachmentStandIn server, which counts the requests it receives.
    m::AttachmentTransfer transfer(standIn.server());
    // Files a crafted name could reach from the local folder.
    const QString besideFolder = QFileInfo(m::localFolder()).path();
    writeFile(besideFolder + QStringLiteral("/x.pdf"), "sentinel");
    writeFile(besideFolder + QStringLiteral("/2151-2024-3-4-9-5-3-7.pdf"), "sentinel");
    const QStringList crafted{QStringLiteral("../x.pdf"),
                              QStringLiteral("..\\x.exe"),
                              QStringLiteral("2151-2024-3-4-9-5-3-7.exe"),
                              QStringLiteral("2151-2024-3-4-9-5-3-7.pdf.exe"),
                              QStringLiteral("2151-2024-3-4-9-5-3.pdf"),
                              QStringLiteral("/etc/passwd"),
                              QStringLiteral("C:\\x.pdf"),
                              QStringLiteral("../2151-2024-3-4-9-5-3-7.pdf"),
                              QStringLiteral("%2e%2e%2fx.pdf"),
                              QString()};
    for (const QString& name : crafted) {
        SCOPED_TRACE(name.toStdString());
        // Each fetch fails, and deleting the row that carries the name still succeeds.
        EXPECT_FALSE(waitFetch(transfer, name).ok);
        const int id = row(QStringLiteral("ANEXOS"), {}, socio_, QStringLiteral("X"), 0, name);
        dialogs_.answers = {true};
        EXPECT_TRUE(m::deleteAttachment(dm_->db(), dm_->session, dialogs_, member(socio_), id).removed);
    }
    // No crafted name reached the server, the two sentinel files are unchanged, and the local
    // folder holds no file.
    EXPECT_EQ(standIn.requests(), 0);
    EXPECT_EQ(readFile(besideFolder + QStringLiteral("/x.pdf")), "sentinel");
    EXPECT_EQ(readFile(besideFolder + QStringLiteral("/2151-2024-3-4-9-5-3-7.pdf")), "sentinel");
    EXPECT_TRUE(localFiles().isEmpty());
}

// Runs each transfer test over both http and https, starting from an empty local folder.
class AttachmentTransfers : public ::testing::TestWithParam<test::AttachmentStandIn::Scheme> {
protected:
    void SetUp() override { clearLocalFolder(); }
};

TEST_P(AttachmentTransfers, AnUploadArrivesWholeAndComesBackWhole)
{
    test::AttachmentStandIn standIn(GetParam());
    m::AttachmentTransfer transfer(standIn.server());
    const QByteArray bytes = randomBytes(300 * 1024);
    writeFile(m::localCopy(kName), bytes);
    qint64 lastDone = -1, lastTotal = -1;
    QObject::connect(&transfer, &m::AttachmentTransfer::uploadProgress, [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    });
    const Ending up = waitUpload(transfer, m::localCopy(kName), kName);
    ASSERT_TRUE(up.ok) << up.error.toStdString();
    EXPECT_EQ(standIn.stored(kName), bytes);
    EXPECT_GT(lastTotal, bytes.size());  // the form around the file
    // The last progress report reaches the total.
    EXPECT_EQ(lastDone, lastTotal);

    // The local copy is removed first, so the fetch must recreate it from the server.
    QFile::remove(m::localCopy(kName));
    const Ending down = waitFetch(transfer, kName);
    ASSERT_TRUE(down.ok);
    EXPECT_EQ(readFile(m::localCopy(kName)), bytes);
    // Only the final file remains, and the two requests are the upload and the fetch.
    EXPECT_EQ(localFiles(), QStringList{kName});
    EXPECT_EQ(standIn.requests(), 2);
}

TEST_P(AttachmentTransfers, AnyAnswerButSuccessIsAFailureAndLeavesNothing)
{
    test::AttachmentStandIn standIn(GetParam());
    m::AttachmentTransfer transfer(standIn.server());
    writeFile(m::localCopy(kName), randomBytes(20000));
    // Known content is stored first, so an upload that failed yet still wrote would show at the
    // end.
    standIn.put(kName, "stored");
    for (const int status : {500, 404, 302, 403}) {
        SCOPED_TRACE(status);
        // The server answers with this status, and even 302 counts as a failure.
        standIn.command(QStringLiteral("status %1").arg(status));
        const Ending up = waitUpload(transfer, m::localCopy(kName), kName);
        EXPECT_TRUE(up.done);
        EXPECT_FALSE(up.ok);
        // The error text names the status, for example "500" in the first round.
        EXPECT_TRUE(up.error.contains(QString::number(status))) << up.error.toStdString();
        QFile::remove(m::localCopy(kName));
        // The fetch under the same status fails and leaves no file, final or temporary.
        EXPECT_FALSE(waitFetch(transfer, kName).ok);
        EXPECT_TRUE(localFiles().isEmpty()) << localFiles().join(QLatin1Char(' ')).toStdString();
        writeFile(m::localCopy(kName), randomBytes(20000));
    }
    EXPECT_EQ(standIn.stored(kName), "stored");
}

TEST_P(AttachmentTransfers, AFileMissingOnTheServerIsFetchedOnceItIsThere)
{
    test::AttachmentStandIn standIn(GetParam());
    m::AttachmentTransfer transfer(standIn.server());
    // The first fetch gets nothing and leaves no file. Once the file is put on the server, the
    // same call succeeds and returns the exact bytes, non-ASCII text included.
    EXPECT_FALSE(waitFetch(transfer, kName).ok);
    EXPECT_TRUE(localFiles().isEmpty());
    standIn.put(kName, "%PDF-1.4 conteúdo");
    EXPECT_TRUE(waitFetch(transfer, kName).ok);
    EXPECT_EQ(readFile(m::localCopy(kName)), QByteArray("%PDF-1.4 conteúdo"));
}

TEST_P(AttachmentTransfers, AFetchCutShortLeavesNoHalfFile)
{
    // The --rate option slows the server so that the fetch can be caught partway through.
    test::AttachmentStandIn standIn(GetParam(), {QStringLiteral("--rate"), QStringLiteral("200000")});
    m::AttachmentTransfer transfer(standIn.server());
    standIn.put(kName, randomBytes(400 * 1024));
    qint64 seen = 0;
    QObject::connect(&transfer, &m::AttachmentTransfer::fetchProgress, [&](qint64 done, qint64) { seen = done; });
    bool reported = false;
    QObject::connect(&transfer, &m::AttachmentTransfer::fetchFinished, [&] { reported = true; });
    transfer.fetch(kName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen > 0; }, 10000));
    // Bytes have arrived, yet the final name does not exist yet.
    EXPECT_FALSE(QFile::exists(m::localCopy(kName)));
    transfer.cancelFetch();
    QTest::qWait(200);
    // After the cancel, no finished signal comes within 200 ms and no partial file is left.
    EXPECT_FALSE(reported);
    EXPECT_TRUE(localFiles().isEmpty()) << localFiles().join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemes, AttachmentTransfers,
                         ::testing::Values(test::AttachmentStandIn::Http, test::AttachmentStandIn::Https),
                         [](const auto& info) { return info.param == test::AttachmentStandIn::Http ? "http" : "https"; });

TEST(AttachmentTransferFailures, ARefusedConnectionOrAnUntrustedServerFails)
{
    clearLocalFolder();
    writeFile(m::localCopy(kName), "x");
    // A port nobody listens on.
    quint16 closed = 0;
    {
        QTcpServer probe;
        // Port 0 makes the probe bind a free port. The probe closes at the end of the block,
        // leaving that port with no listener.
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    m::AttachmentTransfer refused({QStringLiteral("http://127.0.0.1:%1").arg(closed), QString()});
    // The upload still finishes, with ok false and an error text.
    const Ending r = waitUpload(refused, m::localCopy(kName), kName);
    EXPECT_TRUE(r.done);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());

    // https with a certificate of an authority the client was not given.
    test::AttachmentStandIn standIn(test::AttachmentStandIn::Https);
    // Built from the https server's host with an empty second field; the upload fails and the
    // server stores nothing.
    m::AttachmentTransfer untrusted({standIn.server().host, QString()});
    const Ending u = waitUpload(untrusted, m::localCopy(kName), kName);
    EXPECT_TRUE(u.done);
    EXPECT_FALSE(u.ok);
    EXPECT_TRUE(standIn.stored(kName).isEmpty());
}
