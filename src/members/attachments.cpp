/*
 * Handles attachments of members (ANEXOS) and collaborators (Portal.ANEXOS): server file names,
 * copies in a local folder, and row recording and deletion. An upload runs in this order:
 * checkBeforeChoosing before the file dialog, then prepareUpload to type, name and copy the chosen
 * file, then recordUpload once the server holds the file. recordUpload writes inside applyOnce, so
 * a rerun with the same token reports what committed. Every stored name must pass validStoredName
 * before it becomes a local path. Most queries tie the owner to the session's union code.
 * deleteAttachment follows the same token rule and keeps consent terms.
 */
#include "members/attachments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "db/database.h"
#include "db/datasets.h"
#include "db/text.h"

namespace qv::members {

namespace {

// What ANEXOS.descricao holds.
constexpr int kDescricaoMax = 150;

// A refusal found inside the write: rolls the transaction (and its token) back.
struct Refused {
    // Thrown out of the applyOnce callback in recordUpload and caught there. Its message becomes
    // Recorded::message.
    QString message;
};

bool isMember(const AttachmentOwner& owner)
{
    return owner.kind == AttachmentOwner::Member;
}

void removeLocalCopy(const QString& name)
{
    // A name refused by validStoredName gives an empty path, and nothing is removed. A failed
    // removal is ignored.
    const QString path = localCopy(name);
    if (!path.isEmpty())
        QFile::remove(path);
}

}  // namespace

QString deleteQuestion(const QString& descricao)
{
    return QStringLiteral("Deseja excluir o anexo ") + descricao + QStringLiteral("?");
}

int typeCode(const QString& fileName)
{
    // suffix() is the text after the last dot, so "scan.tar.PDF" gives "pdf" and kPdf. "foto.jpeg"
    // gives 0 because only "jpg" maps to kImage.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("jpg"))
        return kImage;
    if (ext == QLatin1String("pdf"))
        return kPdf;
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx"))
        return kSpreadsheet;
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx"))
        return kTextDocument;
    if (ext == QLatin1String("kml"))
        return kMap;
    return 0;
}

QStringList fileFilters()
{
    // Each type in the usual spellings of its extension: a filter is
    // matched by letter case on some desktops.
    QStringList filters;
    for (const QString& type : {QStringLiteral("Pdf"), QStringLiteral("Jpg"), QStringLiteral("doc"),
                                QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"),
                                QStringLiteral("kml")}) {
        QStringList patterns;
        // "Pdf" yields "*.Pdf *.pdf *.PDF". For "doc" the lower-case spelling repeats the type and
        // is skipped, leaving "*.doc *.DOC".
        for (const QString& spelling : {type, type.toLower(), type.toUpper()})
            if (!patterns.contains(QStringLiteral("*.") + spelling))
                patterns << QStringLiteral("*.") + spelling;
        filters << type + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

QString serverFileName(const QString& codStr, const QDateTime& localNow, const QString& extensionAsWritten)
{
    const QDate d = localNow.date();
    const QTime t = localNow.time();
    QStringList parts{codStr};
    // Numbers are not zero-padded: 09:05:03.007 becomes "9-5-3-7".
    for (int n : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()})
        parts << QString::number(n);
    return parts.join(QLatin1Char('-')) + QLatin1Char('.') + extensionAsWritten;
}

bool validStoredName(const QString& name)
{
    // Numbers of at most four digits: a name stays well within the column
    // and a crafted run of digits is refused.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9]{4}(-[0-9]{1,4}){7}\\.(pdf|jpg|jpeg|doc|docx|xls|xlsx|kml)")),
        QRegularExpression::CaseInsensitiveOption);
    // "2151-2024-3-4-9-5-3-7.PDF" matches. A union code that is not four digits, or any number
    // longer than four digits, fails.
    return pattern.match(name).hasMatch();
}

QString localFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents location.
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/AnexosQuorvo");
}

bool ensureLocalFolder()
{
    return QDir().mkpath(localFolder());
}

QString localCopy(const QString& name)
{
    // Because of this refusal, no path is ever built from a name the pattern rejects.
    if (!validStoredName(name))
        return QString();
    return localFolder() + QLatin1Char('/') + name;
}

std::vector<Attachment> listAttachments(QSqlDatabase db, const Session& s, const AttachmentOwner& owner)
{
    std::vector<Attachment> out;
    // Member rows come from a dataset filtered by union and member. Collaborator rows come from a
    // query whose join on Funcionarios.CodStr excludes other unions.
    if (isMember(owner)) {
        if (!allowed(s, Area::Members))
            return out;
        db::Query q = db::openDataset(db, QStringLiteral("qryAnexos"),
                                      {{QStringLiteral("codStr"), s.codStr}, {QStringLiteral("idSocio"), owner.id}});
        while (q.next())
            out.push_back({q.value(QStringLiteral("id")).toInt(), q.value(QStringLiteral("foto")).toInt(),
                           q.value(QStringLiteral("descricao")).toString(),
                           q.value(QStringLiteral("arquivo")).toString(), q.value(QStringLiteral("termo")).toInt() == 1});
        return out;
    }
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT A.id, A.tipo, A.descricao, A.arquivo FROM Portal.ANEXOS A "
                                          "JOIN Portal.Funcionarios F ON F.id = A.idFunc AND F.CodStr = ? "
                                          "WHERE A.idFunc = ? ORDER BY A.id"),
                           {s.codStr, owner.id});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(), false});
    return out;
}

bool hasConsentTerm(QSqlDatabase db, const Session& s, int idSocio)
{
    // EXISTS yields 1 or 0. The join on DADOS.cod answers false for a member of another union.
    return db::scalar(db,
                      QStringLiteral("SELECT EXISTS(SELECT 1 FROM ANEXOS A JOIN DADOS D ON D.id = A.idSocio "
                                     "AND D.cod = ? WHERE A.idSocio = ? AND A.termo = 1)"),
                      {s.codStr, idSocio})
               .toInt()
           == 1;
}

QString consentTermSql(const QString& memberIdColumn)
{
    // The column text is spliced into the SQL unquoted, so it must name a column of the outer
    // statement.
    return QStringLiteral("EXISTS(SELECT 1 FROM ANEXOS WHERE idSocio = ") + memberIdColumn
           + QStringLiteral(" AND termo = 1)");
}

std::optional<QString> checkBeforeChoosing(QSqlDatabase db, const Session& s, const AttachmentOwner& owner,
                                           const UploadChoice& choice)
{
    if (!isMember(owner)) {
        // A collaborator upload needs a kind chosen, term or work card. No permission or
        // description check applies to it here.
        if (!choice.termo && !choice.carteira)
            return kChooseKind;
        return std::nullopt;
    }
    if (!allowed(s, Area::Members))
        return kNoTabPermission;
    if (choice.termo)
        return hasConsentTerm(db, s, owner.id) ? std::optional<QString>(kTermoExists) : std::nullopt;
    if (choice.descricao.trimmed().isEmpty())
        return kDescriptionFirst;
    // Checks the description against kDescricaoMax, which matches ANEXOS.descricao. Returns
    // checkLength's message or nullopt.
    return text::checkLength(choice.descricao, kDescricaoMax, QStringLiteral("Descrição do Anexo"));
}

PreparedUpload prepareUpload(const Session& s, const QString& chosenFile, const QDateTime& localNow)
{
    PreparedUpload p;
    const QFileInfo chosen(chosenFile);
    if (!chosen.isFile()) {
        p.message = kFileMissing;
        return p;
    }
    p.tipo = typeCode(chosen.fileName());
    // The extension keeps the user's spelling. The type code is matched case-insensitively.
    p.serverName = serverFileName(s.codStr, localNow, chosen.suffix());
    // The generated name is validated too, so a union code that breaks the pattern refuses the
    // upload.
    if (p.tipo == 0 || !validStoredName(p.serverName)) {
        p.message = kWrongFileType;
        return p;
    }
    p.localCopy = localCopy(p.serverName);
    // Three steps in order: make the folder, remove any existing copy of that name, then copy. The
    // first failure stops the chain.
    if (!ensureLocalFolder()
        || (QFile::exists(p.localCopy) && !QFile::remove(p.localCopy))
        || !QFile::copy(chosen.absoluteFilePath(), p.localCopy)) {
        p.message = kLocalFolderFailed;
        return p;
    }
    p.ok = true;
    return p;
}

Recorded recordUpload(QSqlDatabase db, const Session& s, const AttachmentOwner& owner, const UploadChoice& choice,
                      const PreparedUpload& file, const WriteToken& token)
{
    Recorded r;
    if (isMember(owner) && !allowed(s, Area::Members)) {
        r.message = kNoTabPermission;
        return r;
    }
    // Rechecked because the caller supplies the PreparedUpload. The type code must agree with the
    // name's extension.
    if (!validStoredName(file.serverName) || typeCode(file.serverName) != file.tipo) {
        r.message = kWrongFileType;
        return r;
    }
    try {
        // The callback's string outcome is the new id. w.outcome.toInt() reads it back, also when
        // a rerun token reports an earlier commit.
        const Written w = applyOnce(db, s.codStr, token, [&] {
            qint64 id = 0;
            if (isMember(owner)) {
                // The lock makes the term check and the insert one step for
                // every workstation attaching to this member.
                if (!db::exec(db, QStringLiteral("SELECT id FROM DADOS WHERE id = ? AND cod = ? FOR UPDATE"),
                              {owner.id, s.codStr})
                         .next())
                    throw Refused{kOwnerGone};
                // Counted under the owner's row lock, so two workstations adding a term at once
                // cannot both pass.
                if (choice.termo
                    && db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ANEXOS WHERE idSocio = ? AND termo = 1"),
                                  {owner.id})
                               .toInt()
                           > 0)
                    throw Refused{kTermoExists};
                // A term row gets the fixed kTermoDescricao and termo = 1, whatever description
                // was typed.
                id = db::insert(db,
                                QStringLiteral("INSERT INTO ANEXOS (idSocio, foto, descricao, arquivo, termo) "
                                               "VALUES (?, ?, ?, ?, ?)"),
                                {owner.id, file.tipo, choice.termo ? kTermoDescricao : choice.descricao,
                                 file.serverName, choice.termo ? 1 : 0});
            } else {
                if (!db::exec(db,
                              QStringLiteral("SELECT id FROM Portal.Funcionarios WHERE id = ? AND CodStr = ? "
                                             "FOR UPDATE"),
                              {owner.id, s.codStr})
                         .next())
                    throw Refused{kOwnerGone};
                // Collaborator rows have no term column. The choice only selects the fixed
                // description.
                id = db::insert(db,
                                QStringLiteral("INSERT INTO Portal.ANEXOS (idFunc, tipo, descricao, arquivo) "
                                               "VALUES (?, ?, ?, ?)"),
                                {owner.id, file.tipo, choice.termo ? kTermoDescricao : kCarteiraDescricao,
                                 file.serverName});
            }
            return QString::number(id);
        });
        r.ok = true;
        // A Refused leaves ok false with its message. Errors not of type Refused are not caught
        // here and reach the caller.
        r.id = w.outcome.toInt();
    } catch (const Refused& x) {
        r.message = x.message;
    }
    return r;
}

Removal deleteAttachment(QSqlDatabase db, const Session& s, Dialogs& dialogs, const AttachmentOwner& owner,
                         int attachmentId, const WriteToken& token)
{
    Removal r;
    if (isMember(owner) && !allowed(s, Area::Members)) {
        r.message = kNoTabPermission;
        return r;
    }
    // Run again after a lost link: the deletion that committed is finished
    // and reported without asking again.
    if (const std::optional<QString> done = token.committed(db)) {
        // committed returns the outcome stored with the token, here the file name, when this
        // deletion already went through.
        removeLocalCopy(*done);
        r.removed = true;
        return r;
    }
    db::Query q = db::exec(
        db,
        isMember(owner)
            ? QStringLiteral("SELECT A.descricao, A.arquivo, A.termo FROM ANEXOS A JOIN DADOS D ON D.id = A.idSocio "
                             "AND D.cod = ? WHERE A.id = ? AND A.idSocio = ? AND A.foto <> 1")
            : QStringLiteral("SELECT A.descricao, A.arquivo, 0 FROM Portal.ANEXOS A JOIN Portal.Funcionarios F "
                             "ON F.id = A.idFunc AND F.CodStr = ? WHERE A.id = ? AND A.idFunc = ?"),
        {s.codStr, attachmentId, owner.id});
    // No row means a wrong id, another owner, another union or, for members, the photo (foto 1).
    // Nothing is reported.
    if (!q.next())
        return r;
    const QString descricao = q.value(0).toString();
    const QString arquivo = q.value(1).toString();
    // A member's consent term is what the cards and the raffle rely on: it
    // is never taken away here, and the clerk is told so.
    if (isMember(owner) && q.value(2).toInt() == 1) {
        r.message = kTermoKept;
        return r;
    }
    // A started token means the clerk already confirmed before a lost link, so the question is not
    // asked twice.
    if (!token.started() && !dialogs.askDestructive(kDeleteTitle, deleteQuestion(descricao)))
        return r;
    const Written w = applyOnce(db, s.codStr, token, [&] {
        if (isMember(owner)) {
            // The term test again, in the statement itself.
            db::exec(db, QStringLiteral("DELETE FROM ANEXOS WHERE id = ? AND idSocio = ? AND termo <> 1"),
                     {attachmentId, owner.id});
        } else {
            db::exec(db, QStringLiteral("DELETE FROM Portal.ANEXOS WHERE id = ? AND idFunc = ?"),
                     {attachmentId, owner.id});
        }
        // The file name is the outcome kept with the token, so a rerun can still remove the local
        // copy.
        return arquivo;
    });
    // Only the local copy is removed. The server file stays.
    removeLocalCopy(w.outcome);
    r.removed = true;
    return r;
}

}  // namespace qv::members
