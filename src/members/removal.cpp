/*
 * Marks a union's active member as removed with a reason letter, brings one back, and lists
 * removed members. Permission and input checks run first, with no database work. Each write then
 * runs inside applyOnce with the member's row locked FOR UPDATE, so the status is read and changed
 * under one lock. A refusal found there is thrown as Refused, which rolls back the write and its
 * token, and is returned as the outcome's message.
 */
#include "members/removal.h"

#include <QDateTime>
#include <QTime>
#include <optional>

#include "app/audit.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "members/member.h"

namespace qv::members {

namespace {

const QString kModulo = QStringLiteral("Sócios");

// A refusal found inside the transaction: it rolls back with its token.
struct Refused {
    QString message;
};

Outcome refused(const QString& message)
{
    return Outcome{false, message};
}

}  // namespace

QChar statusLetter(RemovalReason r)
{
    switch (r) {
    case RemovalReason::Falecimento: return QLatin1Char('F');
    case RemovalReason::Mudanca: return QLatin1Char('M');
    case RemovalReason::Desligou: return QLatin1Char('X');
    // Outros breaks out to the shared return, so any value outside the listed cases also gets 'O'.
    case RemovalReason::Outros: break;
    }
    return QLatin1Char('O');
}

QString reasonCaption(RemovalReason r)
{
    switch (r) {
    case RemovalReason::Falecimento: return QStringLiteral("Falecimento");
    case RemovalReason::Mudanca: return QStringLiteral("Mudança de Sindicato");
    case RemovalReason::Desligou: return QStringLiteral("Desligou-se do Movimento Sindical");
    case RemovalReason::Outros: break;
    }
    return QStringLiteral("Outros");
}

QString removalTitleLine(const QString& nome)
{
    return QStringLiteral("Excluir o Sócio ") + nome;
}

QString filterCaption(ReasonFilter f)
{
    switch (f) {
    case ReasonFilter::Todos: return QStringLiteral("Todos");
    case ReasonFilter::Falecimento: return QStringLiteral("Falecimento");
    case ReasonFilter::Mudanca: return QStringLiteral("Mudança");
    case ReasonFilter::Desligou: return QStringLiteral("Desligou-se");
    case ReasonFilter::Outros: break;
    }
    return QStringLiteral("Outros");
}

Outcome removeMember(QSqlDatabase db, const Session& s, const RemovalInput& in, const WriteToken& token)
{
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    // Id 0 is a member never saved; it is refused before any query.
    if (in.idSocio == 0)
        return refused(kMemberGone);
    if (!dates::isGiven(in.data))
        return refused(kRemovalDateMissing);
    try {
        applyOnce(db, s.codStr, token, [&] {
            // With the lock, the second of two workstations removing the same member sees the
            // status no longer 'A' and gets kMemberRemoved.
            db::Query q = db::exec(db, QStringLiteral("SELECT status FROM DADOS WHERE id = ? AND cod = ? FOR UPDATE"),
                                   {in.idSocio, s.codStr});
            if (!q.next())
                throw Refused{kMemberGone};
            if (q.value(0).toString() != QStringLiteral("A"))
                throw Refused{kMemberRemoved};
            // modificacao takes the removal date at midnight, not the current time.
            db::exec(db, QStringLiteral("UPDATE DADOS SET status = ?, modificacao = ? WHERE id = ? AND cod = ?"),
                     {QString(statusLetter(in.reason)), dates::toSql(QDateTime(in.data, QTime(0, 0))), in.idSocio,
                      s.codStr});
            // The log names the member by the name passed in, trimmed; restoreMember reads it from
            // the row instead.
            gravaLog(db, s, QStringLiteral("Excluiu"), kModulo, in.nome.trimmed());
            return QString::number(in.idSocio);
        });
    } catch (const Refused& r) {
        return refused(r.message);
    }
    return Outcome{true, {}};
}

Outcome restoreMember(QSqlDatabase db, const Session& s, int idSocio, const WriteToken& token)
{
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    try {
        applyOnce(db, s.codStr, token, [&] {
            db::Query q = db::exec(db,
                                   QStringLiteral("SELECT status, nome FROM DADOS WHERE id = ? AND cod = ? FOR UPDATE"),
                                   {idSocio, s.codStr});
            if (!q.next())
                throw Refused{kMemberGone};
            // Brought back at another workstation meanwhile: nothing to do.
            if (q.value(0).toString() == QStringLiteral("A"))
                return QString::number(idSocio);
            // Only the status changes, so the removal date in modificacao stays.
            db::exec(db, QStringLiteral("UPDATE DADOS SET status = 'A' WHERE id = ? AND cod = ?"),
                     {idSocio, s.codStr});
            gravaLog(db, s, QStringLiteral("Restaurou"), kModulo, q.value(1).toString());
            return QString::number(idSocio);
        });
    } catch (const Refused& r) {
        return refused(r.message);
    }
    return Outcome{true, {}};
}

RemovedList loadRemoved(QSqlDatabase db, const Session& s, ReasonFilter filter)
{
    RemovedList r;
    if (!allowed(s, Area::Members)) {
        r.message = kNoTabPermission;
        return r;
    }
    // Indexed by the ReasonFilter value, so the order must match the enum. The letters after the
    // first match statusLetter.
    static const char* const kLetters[kReasonFilters] = {"%", "F", "M", "X", "O"};
    const bool all = filter == ReasonFilter::Todos;
    db::Query q = db::openDataset(db, all ? QStringLiteral("qryExclui") : QStringLiteral("rpListaExlui"),
                                  {{QStringLiteral("codstr"), s.codStr},
                                   {QStringLiteral("motivo"), QString::fromLatin1(kLetters[int(filter)])}});
    while (q.next()) {
        RemovedMember m;
        m.id = q.value(QStringLiteral("id")).toInt();
        m.matricula = q.value(QStringLiteral("Matricula")).toString();
        m.cpf = q.value(QStringLiteral("CPF")).toString();
        m.nome = q.value(QStringLiteral("Nome")).toString();
        const QString status = q.value(QStringLiteral("status")).toString();
        // An empty status gives a null QChar.
        m.status = status.isEmpty() ? QChar() : status.at(0);
        m.motivo = q.value(QStringLiteral("Motivo")).toString();
        m.modificacao = dates::fromSql(q.value(QStringLiteral("Modificacao")));
        r.rows.append(m);
    }
    // An empty result is still ok.
    r.ok = true;
    return r;
}

int locateRemoved(const QList<RemovedMember>& rows, const QString& prefix)
{
    // Unlike MemberList::locate, an empty prefix finds nothing.
    if (prefix.isEmpty())
        return -1;
    // A linear scan in list order that compares case and accents exactly; the first match wins.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].nome.startsWith(prefix, Qt::CaseSensitive))
            return i;
    return -1;
}

}  // namespace qv::members
