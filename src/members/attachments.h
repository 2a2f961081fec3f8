#pragma once
// Scanned documents attached to a member or to a collaborator: the names
// they carry on the attachment server, their type codes, the local copies
// kept in the user's documents folder and their rows in ANEXOS (members)
// or Portal.ANEXOS (collaborators). The transfers themselves are in
// members/attachmenttransfer.h.
// Operations refuse a session without access to the members' area (member
// attachments) and throw db::DbError with the client's text when the server
// fails.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"

namespace qv::members {

inline const QString kAttachmentsTitle = QStringLiteral("Controle de Anexos de ");
inline const QString kSelectMemberFirst = QStringLiteral("Selecione um Sócio ou salve os dados primeiro!");
inline const QString kTermoOption = QStringLiteral("Termo de Consentimento para Tratamento de Dados Pessoais");
inline const QString kCarteiraOption = QStringLiteral("Carteira de Trabalho");
inline const QString kTermoNote =
    QStringLiteral("Obs.: É obrogatório marcar essa opção para o sistema reconhecer o TERMO");
inline const QString kDescricaoCaption = QStringLiteral("Descrição do Anexo Geral:");
inline const QString kTermoExists = QStringLiteral(
    "Você já tem um termo anexado para esse sócio! Caso deseje alterar, primeiro exclua o antigo.");
inline const QString kDescriptionFirst = QStringLiteral("Primeiro informe uma descrição do anexo!");
inline const QString kChooseKind = QStringLiteral("Você deve escolher um tipo de Anexo!");
inline const QString kUploadFailed = QStringLiteral(
    "Erro ao carregar o arquivo. Tente novamente, se o problema persistir reinicie o sistema: ");
inline const QString kUploadRunning =
    QStringLiteral("Ainda tem anexo sendo enviado pro sistema. Por favor aguarde o término!");
inline const QString kReadFailed = QStringLiteral("Erro ao ler o arquivo!");
inline const QString kNoPreview =
    QStringLiteral("Tipo de arquivo sem visualização. De dois cliques e abra o arquivo.");
inline const QString kOpenNote = QStringLiteral("* Dois cliques para abrir (precisa ter o leitor do arquivo instalado)");
inline const QString kDeleteTitle = QStringLiteral("Pergunta!");
inline const QString kTermoKept = QStringLiteral(
    "O Termo de Consentimento não pode ser excluído. Ele fica anexado ao sócio.");
inline const QString kWrongFileType = QStringLiteral(
    "Tipo de arquivo não aceito! Escolha um arquivo Pdf, Jpg, doc, docx, xls, xlsx ou kml.");
inline const QString kFileMissing = QStringLiteral("O arquivo escolhido não foi encontrado!");
inline const QString kLocalFolderFailed =
    QStringLiteral("Não foi possível gravar a cópia do anexo na pasta AnexosQuorvo dos Documentos.");
inline const QString kOwnerGone =
    QStringLiteral("Este cadastro não foi encontrado. Feche a janela de anexos e tente novamente.");
inline const QString kTermoDescricao = QStringLiteral("TERMO DE CONSENTIMENTO");
inline const QString kCarteiraDescricao = QStringLiteral("CARTEIRA DE TRABALHO");
// "Deseja excluir o anexo RG?"
QString deleteQuestion(const QString& descricao);

// Type codes (ANEXOS.foto, Portal.ANEXOS.tipo); 1 is the member's photo.
enum TypeCode : int { kImage = 2, kPdf = 3, kSpreadsheet = 4, kTextDocument = 5, kMap = 6 };
// The code of a file chosen for upload, by its extension in any case;
// 0 for a file of none of the dialog's types.
int typeCode(const QString& fileName);
// The file dialog's filters, one per type, in the dialog's order.
QStringList fileFilters();

// Union code, then the local date and time as seven plain numbers, all
// joined by "-", then the extension as written: "2151-2024-3-4-9-5-3-7.PDF".
QString serverFileName(const QString& codStr, const QDateTime& localNow, const QString& extensionAsWritten);
// Whether a stored name is one this program makes: four digits, seven
// numbers and an attachment extension. Any other name is never requested,
// saved, opened or deleted, so a row cannot point the program at a path of
// its choosing.
bool validStoredName(const QString& name);

// The local copies: `AnexosQuorvo` in the user's documents folder.
QString localFolder();
// Creates the folder when missing; false when it cannot be made.
bool ensureLocalFolder();
// The local copy of a stored name; empty for a name validStoredName refuses.
QString localCopy(const QString& name);

// Whose attachments a dialog shows.
struct AttachmentOwner {
    enum Kind { Member, Collaborator };
    Kind kind = Member;
    int id = 0;  // DADOS.id or Portal.Funcionarios.id
    QString nome;
};

struct Attachment {
    int id = 0;
    int tipo = 0;  // type code
    QString descricao;
    QString arquivo;
    bool termo = false;  // the member's consent term
};
// The owner's attachments, only when the owner belongs to the session's union.
std::vector<Attachment> listAttachments(QSqlDatabase db, const Session& s, const AttachmentOwner& owner);

// The one test of "this member has a signed consent term on file".
bool hasConsentTerm(QSqlDatabase db, const Session& s, int idSocio);
// The same test inside another statement, for a member id column of it
// (written by the program, never typed): "EXISTS(SELECT ...)".
QString consentTermSql(const QString& memberIdColumn);

// What the upload controls say.
struct UploadChoice {
    bool termo = false;     // member: the consent-term box; collaborator: the term kind
    bool carteira = false;  // collaborator: the work-card kind
    QString descricao;      // member without the term box
};
// Checks before the file dialog opens; the refusal's message or nullopt.
std::optional<QString> checkBeforeChoosing(QSqlDatabase db, const Session& s, const AttachmentOwner& owner,
                                           const UploadChoice& choice);

struct PreparedUpload {
    bool ok = false;
    QString message;  // refusal when not ok
    QString serverName;
    int tipo = 0;
    QString localCopy;  // the copy that is sent
};
// The chosen file: its type, its server name and its copy in the local
// folder under that name (overwriting).
PreparedUpload prepareUpload(const Session& s, const QString& chosenFile, const QDateTime& localNow);

struct Recorded {
    bool ok = false;
    QString message;  // refusal when not ok
    int id = 0;       // the new row
};
// After the server took the file: the row, in one transaction under a lock
// on the owner's row, the one-term check again included. Run again with the
// same token after a lost link, it reports the row that committed.
Recorded recordUpload(QSqlDatabase db, const Session& s, const AttachmentOwner& owner, const UploadChoice& choice,
                      const PreparedUpload& file, const WriteToken& token = WriteToken());

struct Removal {
    bool removed = false;
    QString message;  // to show, removed or not
};
// "Excluir Anexo": asks, then deletes the row and its local copy; the file
// on the server stays. A member's consent term is kept.
Removal deleteAttachment(QSqlDatabase db, const Session& s, Dialogs& dialogs, const AttachmentOwner& owner,
                         int attachmentId, const WriteToken& token = WriteToken());

}  // namespace qv::members
