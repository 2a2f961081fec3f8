/*
 * Lists, saves and deletes the union's collaborators, and reads their photos, in
 * Portal.Funcionarios. Saves and deletes run their writes through writeOnce. It wraps applyOnce,
 * so the write token turns a repeat after a lost link into the first run's result. A refusal found
 * inside the transaction is thrown as Refused. That unwinds through applyOnce, so the transaction
 * and its token roll back. writeOnce then catches it and returns it as an ordinary refusal. Checks
 * that need no locked row run before the transaction, and so does the question to the user, so a
 * retry never repeats them.
 */
#include "cards/collaborators.h"

#include <functional>
#include <tuple>

#include "app/audit.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/text.h"
#include "members/documents.h"

namespace qv::cards {

namespace {

// A refusal found inside the transaction rolls it back, write token
// included, so a repeat after a lost reply does not pass it for done.
struct Refused {
    QString message;
};

// Builds a failed outcome: ok stays false and id stays 0, so only the message tells the caller
// why.
CollaboratorOutcome refused(const QString& message)
{
    CollaboratorOutcome r;
    r.message = message;
    return r;
}

// The portal's password column is left out of every statement here.
const QString kColumns = QStringLiteral(
    "F.id, F.Nome, F.CPF, F.RG, F.Sexo, F.Endereco, F.Municipio, F.Escolaridade, F.Nascimento, F.Admissao, "
    "F.Civil, F.Profissional, F.Telefone, F.Funcao, F.Email, F.assessor, "
    "F.Foto IS NOT NULL AND OCTET_LENGTH(F.Foto) > 0 temFoto");

// The collaborator, active and of the union, locked for the write.
bool lockCollaborator(QSqlDatabase db, const Session& s, int id)
{
    // FOR UPDATE holds the row until the transaction ends. The result is false when the id is
    // missing, belongs to another union or has already been deleted (Status other than 0).
    return db::exec(db,
                    QStringLiteral("SELECT id FROM Portal.Funcionarios WHERE id = ? AND CodStr = ? AND Status = 0 "
                                   "FOR UPDATE"),
                    {id, s.codStr})
        .next();
}

CollaboratorOutcome writeOnce(QSqlDatabase db, const Session& s, const WriteToken& token,
                              const std::function<int()>& work)
{
    try {
        // The id goes through the token as text. A repeat therefore gets back the first run's id
        // even though work does not run, and "42" is read back as 42.
        const Written w = applyOnce(db, s.codStr, token, [&] { return QString::number(work()); });
        CollaboratorOutcome r;
        r.ok = true;
        r.id = w.outcome.toInt();
        return r;
    } catch (const Refused& e) {
        return refused(e.message);
    }
}

QVariant optionalDate(const QDate& d)
{
    // A date that was not given is sent as a NULL of date type, not as an empty string.
    return dates::isGiven(d) ? dates::toSql(d) : QVariant(QMetaType(QMetaType::QDate));
}

}  // namespace

QString removeCollaboratorQuestion(const QString& nome)
{
    return QStringLiteral("Deseja excluir o colaborador: ") + nome + QStringLiteral("?");
}

const QStringList& escolaridadeNames()
{
    static const QStringList l{QStringLiteral("Fundamental"),          QStringLiteral("Médio"),
                               QStringLiteral("Superior (Graduação)"), QStringLiteral("Pós-graduação"),
                               QStringLiteral("Mestrado"),             QStringLiteral("Doutorado")};
    return l;
}

QList<Collaborator> listCollaborators(QSqlDatabase db, const Session& s)
{
    QList<Collaborator> out;
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT ") + kColumns
                               + QStringLiteral(" FROM Portal.Funcionarios F WHERE F.CodStr = ? AND F.Status = 0 "
                                                "ORDER BY F.Nome, F.id"),
                           {s.codStr});
    while (q.next()) {
        Collaborator c;
        c.id = q.value(0).toInt();
        c.nome = q.value(1).toString();
        c.cpf = q.value(2).toString();
        c.rg = q.value(3).toString();
        // Any stored value other than 1 is read as 0, so the form only ever sees its two choices.
        // assessor follows the same rule.
        c.sexo = q.value(4).toInt() == 1 ? 1 : 0;
        c.endereco = q.value(5).toString();
        c.municipio = q.value(6).toString();
        c.escolaridade = q.value(7).toString();
        c.nascimento = dates::fromSql(q.value(8));
        c.admissao = dates::fromSql(q.value(9));
        c.civil = q.value(10).toString();
        c.profissional = q.value(11).toString();
        c.telefone = q.value(12).toString();
        c.funcao = q.value(13).toString();
        c.email = q.value(14).toString();
        c.assessor = q.value(15).toInt() == 1;
        c.temFoto = q.value(16).toBool();
        out << c;
    }
    return out;
}

std::optional<QByteArray> collaboratorPhoto(QSqlDatabase db, const Session& s, int idFunc)
{
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT Foto FROM Portal.Funcionarios WHERE id = ? AND CodStr = ? "
                                          "AND Status = 0"),
                           {idFunc, s.codStr});
    // nullopt means no such active collaborator in this union. A row whose Foto is NULL still
    // returns a value, an empty byte array.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toByteArray();
}

CollaboratorOutcome saveCollaborator(QSqlDatabase db, const Session& s, const CollaboratorInput& in,
                                     const WriteToken& token)
{
    const Collaborator& c = in.data;
    const QString nome = c.nome.trimmed();
    // These checks come before any statement, so a refusal here claims no token and writes
    // nothing.
    if (nome.isEmpty())
        return refused(kCollaboratorName);
    if (!cpfValido(c.cpf))
        return refused(kCollaboratorCpf);
    if (c.rg.trimmed().isEmpty())
        return refused(kCollaboratorRg);
    if (!dates::isGiven(c.admissao))
        return refused(kCollaboratorAdmission);
    if (in.foto.isEmpty())
        return refused(kCollaboratorPhotoRequired);
    // The columns' sizes, said plainly instead of the server's words.
    for (const auto& [value, max, field] :
         {std::tuple{nome, 100, "Nome"}, std::tuple{c.cpf, 20, "CPF"}, std::tuple{c.rg, 20, "RG"},
          std::tuple{c.endereco, 150, "Endereço"}, std::tuple{c.municipio, 80, "Cidade"},
          std::tuple{c.escolaridade, 20, "Escolaridade"}, std::tuple{c.civil, 20, "Est. Civil"},
          std::tuple{c.profissional, 50, "Formação Profissional"}, std::tuple{c.telefone, 20, "Telefone"},
          std::tuple{c.funcao, 80, "Função no STR"}, std::tuple{c.email, 100, "Email"}})
        if (auto tooLong = text::checkLength(value, max, QString::fromUtf8(field)))
            return refused(*tooLong);

    // The order of these values must match the placeholders in set. Foto is left out here and
    // appended at the end by each branch, because it is the last placeholder.
    const QVariantList values{nome,
                              c.endereco,
                              c.sexo == 1 ? 1 : 0,
                              optionalDate(c.nascimento),
                              c.rg,
                              c.cpf,
                              c.assessor ? 1 : 0,
                              c.civil,
                              c.email,
                              c.telefone,
                              c.escolaridade,
                              c.profissional,
                              dates::toSql(c.admissao),
                              c.funcao,
                              c.municipio};
    const QString set = QStringLiteral(
        "Nome = ?, Endereco = ?, Sexo = ?, Nascimento = ?, RG = ?, CPF = ?, assessor = ?, Civil = ?, Email = ?, "
        "Telefone = ?, Escolaridade = ?, Profissional = ?, Admissao = ?, Funcao = ?, Municipio = ?, Status = 0, "
        "Foto = ?");

    return writeOnce(db, s, token, [&] {
        int id = c.id;
        if (id != 0) {
            // On an update, the row is locked before writing, so a collaborator deleted on another
            // workstation since the list was read is refused rather than brought back by Status =
            // 0.
            if (!lockCollaborator(db, s, id))
                throw Refused{kCollaboratorGone};
            // The photo is bound for Foto = ? and the id for the WHERE, in that order, after the
            // values.
            db::exec(db, QStringLiteral("UPDATE Portal.Funcionarios SET ") + set + QStringLiteral(" WHERE id = ?"),
                     values + QVariantList{in.foto, id});
        } else {
            // Any union's active collaborator holding the CPF refuses a new
            // one. The locking read also holds the gap of that CPF, so two
            // workstations registering the same person cannot both pass.
            if (db::exec(db,
                         QStringLiteral("SELECT id FROM Portal.Funcionarios WHERE CPF = ? AND Status = 0 "
                                        "LIMIT 1 FOR UPDATE"),
                         {c.cpf})
                    .next())
                throw Refused{kCollaboratorCpfTaken};
            // CodStr = ? comes first in this statement, so the session's union is put ahead of the
            // values.
            db::Query q = db::exec(db,
                                   QStringLiteral("INSERT INTO Portal.Funcionarios SET CodStr = ?, ") + set,
                                   QVariantList{s.codStr} + values + QVariantList{in.foto});
            id = int(q.lastInsertId());
        }
        // The audit entry is written inside the transaction, so it rolls back with the write, and
        // an update is also logged as "Cadastrou".
        gravaLog(db, s, QStringLiteral("Cadastrou"), kCollaboratorModule, nome);
        return id;
    });
}

CollaboratorOutcome removeCollaborator(QSqlDatabase db, const Session& s, Dialogs& dialogs, int idFunc,
                                       const WriteToken& token)
{
    // An id of 0 returns the default outcome: not ok, no message, no question asked.
    if (idFunc == 0)
        return {};
    // Run again after a lost link: the deletion that committed is reported
    // without asking again.
    if (const std::optional<QString> done = token.committed(db)) {
        // This check must come before the row is read again. The committed deletion has set Status
        // to 1, so the read below would otherwise report the collaborator as gone.
        CollaboratorOutcome r;
        r.ok = true;
        r.id = done->toInt();
        return r;
    }
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT Nome FROM Portal.Funcionarios WHERE id = ? AND CodStr = ? "
                                          "AND Status = 0"),
                           {idFunc, s.codStr});
    if (!q.next())
        return refused(kCollaboratorGone);
    const QString nome = q.value(0).toString();
    // started() is true once an earlier run reached its transaction, so a repeat does not ask
    // again. A No returns the default outcome and writes nothing.
    if (!token.started() && !dialogs.askDestructive(kCollaboratorQuestionTitle, removeCollaboratorQuestion(nome)))
        return {};
    return writeOnce(db, s, token, [&] {
        // The row is locked again inside the transaction, because another workstation may have
        // deleted it between the read above and now.
        if (!lockCollaborator(db, s, idFunc))
            throw Refused{kCollaboratorGone};
        // The staff raffle table has no union column: the collaborator
        // locked above is the union's.
        db::exec(db, QStringLiteral("UPDATE Portal.Cartoes SET status = 0 WHERE idFunc = ?"), {idFunc});
        db::exec(db, QStringLiteral("UPDATE INCSORTEIO SET status = 1 WHERE tipo = 3 AND idSocio = ?"), {idFunc});
        // Setting Status to 1 comes last and keeps the row. Later reads that filter on Status = 0
        // no longer see it.
        db::exec(db, QStringLiteral("UPDATE Portal.Funcionarios SET Status = 1 WHERE id = ?"), {idFunc});
        return idFunc;
    });
}

}  // namespace qv::cards
