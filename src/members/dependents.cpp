/*
 * Lists, writes, removes and stores photos of the DEPENDENTES rows, each time joining DADOS on cod
 * = s.codStr so only the session union's rows are reached. Every public operation first checks
 * allowed(s, Area::Members). Saving then checks its input before touching the database. Writes run
 * through writeOnce, which hands a lambda to applyOnce under the caller's WriteToken and turns the
 * lambda's integer into the outcome's id. Inside the lambda, a row that has gone is reported by
 * throwing Refused, which writeOnce catches into the outcome's message. Removal only sets status
 * 1. Photos live in AnexosG under tipo 0 and idG, the dependent's id.
 */
#include "members/dependents.h"

#include <functional>
#include <tuple>

#include "app/audit.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "db/text.h"
#include "members/member.h"

namespace qv::members {

namespace {

// A refusal found inside the transaction rolls it back, write token
// included, so a repeat after a lost reply does not pass it for done.
struct Refused {
    // The text shown to the clerk as the outcome's message.
    QString message;
};

DependentOutcome refused(const QString& message)
{
    // ok stays false and id stays 0; only the message is set.
    DependentOutcome r;
    r.message = message;
    return r;
}

// The dependent, current and of the union, locked for the write.
bool lockDependent(QSqlDatabase db, const Session& s, int id)
{
    // True only for a row that exists, has status 0 and belongs to a member of the union. FOR
    // UPDATE holds the row until the transaction ends, so a concurrent removal or update waits.
    return db::exec(db,
                    QStringLiteral("SELECT X.id FROM DEPENDENTES X JOIN DADOS D ON D.id = X.idSocio AND D.cod = ? "
                                   "WHERE X.id = ? AND X.status = 0 FOR UPDATE"),
                    {s.codStr, id})
        .next();
}

// Runs the write once under its token; a refusal inside comes back as the
// outcome's message.
DependentOutcome writeOnce(QSqlDatabase db, const Session& s, const WriteToken& token,
                           const std::function<int()>& work)
{
    try {
        // The id travels as the token's outcome text and back: 57 becomes "57" and then 57. A
        // Refused thrown in work is caught below; other exceptions reach the caller.
        const Written w = applyOnce(db, s.codStr, token, [&] { return QString::number(work()); });
        DependentOutcome r;
        r.ok = true;
        r.id = w.outcome.toInt();
        return r;
    } catch (const Refused& e) {
        return refused(e.message);
    }
}

}  // namespace

QString removeDependentQuestion(const QString& nome)
{
    return QStringLiteral("Você deseja excluir o dependente ") + nome + QStringLiteral("?");
}

const QStringList& parentescoNames()
{
    // Built once, in the drop-down's order.
    static const QStringList l{QStringLiteral("FILHO(A)"),    QStringLiteral("ENTEADO(A)"),
                               QStringLiteral("NETO(A)"),     QStringLiteral("SOBRINHO(A)"),
                               QStringLiteral("OUTROS"),      QStringLiteral("ESPOSO(A)")};
    return l;
}

QString sexoText(int sexo)
{
    switch (sexo) {
    case 0: return QStringLiteral("MASCULINO");
    case 1: return QStringLiteral("FEMININO");
    // Any other value, -1 included, leaves the grid cell empty.
    default: return QString();
    }
}

DependentList listDependents(QSqlDatabase db, const Session& s, int idSocio)
{
    DependentList l;
    if (!allowed(s, Area::Members)) {
        l.message = kNoTabPermission;
        return l;
    }
    l.ok = true;
    // Still ok: member 0 gives an empty list without a query.
    if (idSocio == 0)
        return l;
    db::Query q = db::openDataset(db, QStringLiteral("qryDependentes"),
                                  {{QStringLiteral("idSocio"), idSocio}, {QStringLiteral("codStr"), s.codStr}});
    while (q.next()) {
        Dependent d;
        d.id = q.value(QStringLiteral("id")).toInt();
        d.nome = q.value(QStringLiteral("nome")).toString();
        d.parentesco = q.value(QStringLiteral("parentesco")).toString();
        d.ci = q.value(QStringLiteral("ci")).toString();
        d.cpf = q.value(QStringLiteral("cpf")).toString();
        const QVariant sexo = q.value(QStringLiteral("sexo"));
        // NULL and any value other than 0 or 1, such as 2, become -1, meaning unchosen.
        d.sexo = sexo.isNull() ? -1 : sexo.toInt();
        if (d.sexo != 0 && d.sexo != 1)
            d.sexo = -1;
        d.nascimento = dates::fromSql(q.value(QStringLiteral("nascimento")));
        l.rows << d;
    }
    return l;
}

DependentOutcome saveDependent(QSqlDatabase db, const Session& s, const DependentInput& in, const WriteToken& token)
{
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    const Dependent& d = in.data;
    // These four checks run before any database access, in the screen's order: member, sex, name,
    // birth.
    if (in.idSocio == 0)
        return refused(kSaveMemberFirst);
    if (d.sexo != 0 && d.sexo != 1)
        return refused(kDependentSex);
    // Trimmed both for the check and for storage, so a name of spaces only counts as empty.
    const QString nome = d.nome.trimmed();
    if (nome.isEmpty())
        return refused(kDependentName);
    if (!dates::isGiven(d.nascimento))
        return refused(kDependentBirth);
    // The columns' sizes, said plainly instead of the server's words.
    for (const auto& [value, max, field] : {std::tuple{nome, 45, "Nome"}, std::tuple{d.ci, 11, "C.I"},
                                            std::tuple{d.cpf, 14, "CPF"}})
        if (auto tooLong = text::checkLength(value, max, QString::fromUtf8(field)))
            return refused(*tooLong);
    // A relationship typed freely keeps what its column holds.
    const QString parentesco = text::left(d.parentesco, kParentescoMax);
    // The first six placeholders of both statements, in this order; the update appends the id, the
    // insert appends idSocio and cod.
    const QVariantList values{nome, parentesco, d.ci, d.cpf, d.sexo, dates::toSql(d.nascimento)};

    return writeOnce(db, s, token, [&] {
        // An id of 0 inserts; any other id updates after locking.
        int id = d.id;
        if (id != 0) {
            if (!lockDependent(db, s, id))
                throw Refused{kDependentGone};
            db::exec(db,
                     QStringLiteral("UPDATE DEPENDENTES SET nome = ?, parentesco = ?, ci = ?, cpf = ?, sexo = ?, "
                                    "nascimento = ? WHERE id = ?"),
                     values + QVariantList{id});
        } else {
            // Written only under a member of the union, in the same statement.
            db::Query q = db::exec(db,
                                   QStringLiteral("INSERT INTO DEPENDENTES (nome, parentesco, ci, cpf, sexo, "
                                                  "nascimento, status, idSocio) SELECT ?, ?, ?, ?, ?, ?, 0, id "
                                                  "FROM DADOS WHERE id = ? AND cod = ?"),
                                   values + QVariantList{in.idSocio, s.codStr});
            // No row is inserted when the member is missing or belongs to another union.
            if (q.rowsAffected() != 1)
                throw Refused{kMemberGone};
            id = int(q.lastInsertId());
        }
        // A new dependent has no photo row to empty.
        if (d.id != 0 || !in.foto.isEmpty())
            storeDependentPhoto(db, id, in.foto);
        // The same "Cadastrou" entry for an update as for an insert, naming the trimmed name.
        gravaLog(db, s, QStringLiteral("Cadastrou"), kDependentsModule, nome);
        return id;
    });
}

DependentOutcome removeDependent(QSqlDatabase db, const Session& s, Dialogs& dialogs, int idDependente,
                                 const WriteToken& token)
{
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    // A default outcome: not ok and no message, so nothing is shown, the same as when the question
    // is declined below.
    if (idDependente == 0)
        return {};
    // Run again after a lost link: the removal that committed is reported
    // without asking again.
    if (const std::optional<QString> done = token.committed(db)) {
        DependentOutcome r;
        r.ok = true;
        r.id = done->toInt();
        return r;
    }
    // Read outside the transaction only to ask the question; lockDependent checks the row again
    // inside, because it may change in between.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT X.nome FROM DEPENDENTES X JOIN DADOS D ON D.id = X.idSocio "
                                          "AND D.cod = ? WHERE X.id = ? AND X.status = 0"),
                           {s.codStr, idDependente});
    if (!q.next())
        return refused(kDependentGone);
    const QString nome = q.value(0).toString();
    // A token that has already started is a repeat, so the question is not asked again.
    if (!token.started() && !dialogs.askDestructive(kQuestion, removeDependentQuestion(nome)))
        return {};
    return writeOnce(db, s, token, [&] {
        if (!lockDependent(db, s, idDependente))
            throw Refused{kDependentGone};
        // A soft removal: the row and its AnexosG photo stay.
        db::exec(db, QStringLiteral("UPDATE DEPENDENTES SET status = 1 WHERE id = ?"), {idDependente});
        gravaLog(db, s, QStringLiteral("Excluiu"), kDependentsModule, nome);
        return idDependente;
    });
}

std::optional<QByteArray> dependentPhoto(QSqlDatabase db, const Session& s, int idDependente)
{
    if (!allowed(s, Area::Members))
        return std::nullopt;
    // The LEFT JOIN gives one row with NULL for a dependent without a photo row. There is no
    // status filter, so a removed dependent's photo is still returned.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT G.anexo FROM DEPENDENTES X JOIN DADOS D ON D.id = X.idSocio "
                                          "AND D.cod = ? LEFT JOIN AnexosG G ON G.tipo = 0 AND G.idG = X.id "
                                          "WHERE X.id = ?"),
                           {s.codStr, idDependente});
    if (!q.next())
        return std::nullopt;
    // NULL converts to an empty QByteArray, which means no photo.
    return q.value(0).toByteArray();
}

void storeDependentPhoto(QSqlDatabase db, int idDependente, const QByteArray& jpeg)
{
    // One row per dependent, kept by the unique key on (tipo, idG): two
    // saves never leave two rows, whatever their timing.
    if (jpeg.isEmpty())
        db::exec(db, QStringLiteral("UPDATE AnexosG SET anexo = NULL WHERE tipo = 0 AND idG = ?"), {idDependente});
    else
        db::exec(db,
                 QStringLiteral("INSERT INTO AnexosG (tipo, idG, anexo) VALUES (0, ?, ?) "
                                "ON DUPLICATE KEY UPDATE anexo = VALUES(anexo)"),
                 {idDependente, jpeg});
}

DependentOutcome saveDependentPhoto(QSqlDatabase db, const Session& s, int idDependente, const QByteArray& jpeg,
                                    const WriteToken& token)
{
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    // Locks the dependent first, so a photo is never stored for one that has been removed or
    // belongs to another union.
    return writeOnce(db, s, token, [&] {
        if (!lockDependent(db, s, idDependente))
            throw Refused{kDependentGone};
        storeDependentPhoto(db, idDependente, jpeg);
        return idDependente;
    });
}

}  // namespace qv::members
