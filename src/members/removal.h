#pragma once
// Removing a member and bringing him back. A member is never deleted: the
// removal gives his row a status letter and the date, and every list of
// active members leaves him out; all his data (dues, dependents, holdings,
// attachments, services) stays. The restore makes him active again.
// Both refuse a session without access to the members' area.

#include <QChar>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "app/session.h"
#include "app/writetoken.h"

namespace qv::members {

// The reasons of a removal, in the dialog's order.
enum class RemovalReason { Falecimento, Mudanca, Desligou, Outros };
inline constexpr int kRemovalReasons = 4;

// 'F', 'M', 'X', 'O'.
QChar statusLetter(RemovalReason r);
// "Falecimento", "Mudança de Sindicato", "Desligou-se do Movimento Sindical", "Outros".
QString reasonCaption(RemovalReason r);

inline const QString kRemovalTitle = QStringLiteral("Confirmação de Exclusão");
inline const QString kChooseReason = QStringLiteral("Informe o motivo da Exclusão");
inline const QString kRemovalDateMissing = QStringLiteral("Informe a data da exclusão!");
// "Excluir o Sócio JOSÉ DA SILVA"
QString removalTitleLine(const QString& nome);

struct RemovalInput {
    int idSocio = 0;
    RemovalReason reason = RemovalReason::Outros;
    QDate data;    // the removal date; stored at 00:00:00
    QString nome;  // as the member record shows it, for the audit entry
};

struct Outcome {
    bool ok = false;
    QString message;  // refusal when not ok
};

// Gives the member his removal status and date and writes the audit entry
// ("Excluiu", "Sócios", the trimmed name), as one transaction. Refused for
// a member not of the union, or one already removed at another
// workstation. Run again with the same token after a lost link, it reports
// the removal that committed. Throws db::DbError.
Outcome removeMember(QSqlDatabase db, const Session& s, const RemovalInput& in,
                     const WriteToken& token = WriteToken());

// Makes the removed member of the union with this id active again and
// writes the audit entry ("Restaurou", "Sócios", his name), as one
// transaction. Nothing else of his row changes (the removal date stays).
// A member already active again is left as he is. Throws db::DbError.
Outcome restoreMember(QSqlDatabase db, const Session& s, int idSocio, const WriteToken& token = WriteToken());

// One line of the removed-members list.
struct RemovedMember {
    int id = 0;
    QString matricula;
    QString cpf;
    QString nome;
    QChar status;
    QString motivo;      // "FALECIDO", "MUDOU", "DESLIGOU-SE", "OUTROS"
    QDate modificacao;   // the removal date
};

// The reason filter of the printed list: "Todos" and the four reasons.
enum class ReasonFilter { Todos, Falecimento, Mudanca, Desligou, Outros };
inline constexpr int kReasonFilters = 5;
// "Todos", "Falecimento", "Mudança", "Desligou-se", "Outros".
QString filterCaption(ReasonFilter f);

struct RemovedList {
    bool ok = false;
    QString message;  // refusal when not ok
    QList<RemovedMember> rows;
};
// The union's members whose status is not 'A', by name; narrowed to one
// reason by `filter`. Throws db::DbError.
RemovedList loadRemoved(QSqlDatabase db, const Session& s, ReasonFilter filter = ReasonFilter::Todos);

// Row of the first member, in list order, whose name begins with `prefix`
// exactly as typed (letter case counts); -1 when none does or the prefix
// is empty.
int locateRemoved(const QList<RemovedMember>& rows, const QString& prefix);

}  // namespace qv::members
