/*
 * Reads and writes the union's Pessoas and Empresas registers and builds the name lists of
 * counterparts drawn from people, members (DADOS) and companies. Every entry point first checks
 * that the session may use the cash book area, and every query is limited to the session's union
 * by codStr, or by cod for DADOS. Additions go through cashbook::write. Both deletions share
 * softDelete, which reads the name for the confirmation question and then only sets status to 1.
 * counterpartSql gives all three registers the same five columns: counterparts wraps them in a
 * derived table and counterpart reads them by position.
 */
#include "people/people.h"

#include <tuple>

#include "app/datamodule.h"
#include "app/session.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "db/text.h"
#include "members/documents.h"

namespace qv::people {

namespace {

using cashbook::Refused;

// The single named parameter that qryPessoas, qryEmpresas and qryPessoasSTR are opened with, so
// that they return only the session's union.
QVariantMap unionParam(const Session& s)
{
    return {{QStringLiteral("codStr"), s.codStr}};
}

// Checks the fields in list order and returns the message of the first one that is too long, so
// only the earliest field over its limit is reported; nullopt when every field fits.
std::optional<QString> checkLengths(std::initializer_list<std::tuple<QString, int, QString>> fields)
{
    for (const auto& [value, max, field] : fields)
        if (auto tooLong = text::checkLength(value, max, field))
            return tooLong;
    return std::nullopt;
}

// Both registers delete alike: the row's name in the question, then the
// row marked deleted within the union.
Outcome softDelete(TDM& dm, int id, const QString& table, const QString& what, const QString& gone)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // An id of 0 or less means no row is selected: the call ends as a cancel, with no message and
    // no read.
    if (id <= 0)
        return Outcome::cancel();
    QVariant nome;
    // When cashbook::read reports failure, the delete stops as a cancel before any question is
    // asked.
    if (!cashbook::read(dm, [&] {
            nome = db::scalar(dm.db(),
                              QStringLiteral("SELECT nome FROM %1 WHERE id = ? AND codStr = ? AND status = 0").arg(table),
                              {id, s.codStr});
        }))
        return Outcome::cancel();
    // The code treats an invalid result as no live row of this union with that id, either because
    // it was deleted meanwhile or because it never belonged to the union.
    if (!nome.isValid())
        return Outcome::refused(gone);
    const QString question = QStringLiteral("Você deseja excluir a ") + what + QLatin1Char(' ') + nome.toString()
                             + QLatin1Char('?');
    return cashbook::writeIfConfirmed(dm, question, [&] {
        // The UPDATE repeats status = 0. If another run deletes the row between the question and
        // the write, no row changes and Refused{gone} is thrown instead of a success being
        // reported.
        if (db::exec(dm.db(),
                     QStringLiteral("UPDATE %1 SET status = 1 WHERE id = ? AND codStr = ? AND status = 0").arg(table),
                     {id, s.codStr})
                .rowsAffected()
            != 1)
            throw Refused{gone};
        // The outcome's id is the row just marked deleted.
        return id;
    });
}

}  // namespace

QVector<Person> loadPeople(QSqlDatabase db, const Session& s)
{
    QVector<Person> rows;
    if (!allowed(s, Area::CashBook))
        return rows;
    db::Query q = db::openDataset(db, QStringLiteral("qryPessoas"), unionParam(s));
    while (q.next()) {
        Person p;
        p.id = q.value(QStringLiteral("id")).toInt();
        p.nome = q.value(QStringLiteral("nome")).toString();
        p.abrev = q.value(QStringLiteral("abrev")).toString();
        p.cpf = q.value(QStringLiteral("cpf")).toString();
        p.nascimento = dates::fromSql(q.value(QStringLiteral("nascimento")));
        p.fone = q.value(QStringLiteral("fone")).toString();
        // Any nonzero value in the column counts as a director or employee.
        p.sindicato = q.value(QStringLiteral("sindicato")).toInt() != 0;
        rows.push_back(p);
    }
    return rows;
}

QVector<Company> loadCompanies(QSqlDatabase db, const Session& s)
{
    QVector<Company> rows;
    if (!allowed(s, Area::CashBook))
        return rows;
    db::Query q = db::openDataset(db, QStringLiteral("qryEmpresas"), unionParam(s));
    while (q.next())
        rows.push_back({q.value(QStringLiteral("id")).toInt(), q.value(QStringLiteral("nome")).toString(),
                        q.value(QStringLiteral("abrev")).toString(), q.value(QStringLiteral("cnpj")).toString(),
                        q.value(QStringLiteral("fone")).toString()});
    return rows;
}

std::optional<QString> cpfWarning(QSqlDatabase db, const Session& s, const QString& cpf)
{
    if (!allowed(s, Area::CashBook))
        return kNoTabPermission;
    if (!cpfValido(cpf))
        return kCheckCpf;
    // The lookup has no status condition, so a CPF held by a deleted person still counts as taken.
    if (db::exec(db, QStringLiteral("SELECT id FROM Pessoas WHERE cpf = ? AND codStr = ? LIMIT 1"), {cpf, s.codStr})
            .next())
        return kCpfTaken;
    return std::nullopt;
}

std::optional<QString> cnpjWarning(QSqlDatabase db, const Session& s, const QString& cnpj)
{
    if (!allowed(s, Area::CashBook))
        return kNoTabPermission;
    if (!cnpjValido(cnpj))
        return kCheckCnpj;
    if (db::exec(db, QStringLiteral("SELECT id FROM Empresas WHERE cnpj = ? AND codStr = ? LIMIT 1"), {cnpj, s.codStr})
            .next())
        return kCnpjTaken;
    return std::nullopt;
}

Outcome addPerson(TDM& dm, const Person& p)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // A name made only of spaces counts as missing, but the name is stored as typed, spaces
    // included.
    if (p.nome.trimmed().isEmpty())
        return Outcome::refused(kNeedNome);
    if (auto tooLong = checkLengths({{p.nome, kNomeMax, QStringLiteral("Nome")},
                                     {p.abrev, kAbrevMax, QStringLiteral("Abreviatura")},
                                     {p.cpf, kCpfMax, QStringLiteral("CPF")},
                                     {p.fone, kFoneMax, QStringLiteral("Fone")}}))
        return Outcome::refused(*tooLong);
    // No birth date typed leaves the column empty, never a zero date.
    const QVariant nascimento =
        dates::isGiven(p.nascimento) ? dates::toSql(p.nascimento) : QVariant(QMetaType(QMetaType::QDate));
    // The new row is written with status 0, the live mark that the loads and softDelete filter on;
    // the outcome's id is the inserted row's id.
    return cashbook::write(dm, [&] {
        return int(db::insert(dm.db(),
                              QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, nascimento, fone, "
                                             "sindicato, status) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                              {s.codStr, p.nome, p.abrev, p.cpf, nascimento, p.fone, p.sindicato ? 1 : 0}));
    });
}

// Same checks as addPerson, without a birth date; the name's length message calls the field "Razão
// Social".
Outcome addCompany(TDM& dm, const Company& c)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (c.nome.trimmed().isEmpty())
        return Outcome::refused(kNeedNome);
    if (auto tooLong = checkLengths({{c.nome, kNomeMax, QStringLiteral("Razão Social")},
                                     {c.abrev, kAbrevMax, QStringLiteral("Abreviatura")},
                                     {c.cnpj, kCnpjMax, QStringLiteral("CNPJ")},
                                     {c.fone, kFoneMax, QStringLiteral("Fone")}}))
        return Outcome::refused(*tooLong);
    return cashbook::write(dm, [&] {
        return int(db::insert(dm.db(),
                              QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, cnpj, fone, status) "
                                             "VALUES (?, ?, ?, ?, ?, 0)"),
                              {s.codStr, c.nome, c.abrev, c.cnpj, c.fone}));
    });
}

Outcome deletePerson(TDM& dm, int id)
{
    return softDelete(dm, id, QStringLiteral("Pessoas"), QStringLiteral("pessoa"), kPersonGone);
}

Outcome deleteCompany(TDM& dm, int id)
{
    return softDelete(dm, id, QStringLiteral("Empresas"), QStringLiteral("empresa"), kCompanyGone);
}

pick::Items directors(QSqlDatabase db, const Session& s)
{
    if (!allowed(s, Area::CashBook))
        return {};
    db::Query q = db::openDataset(db, QStringLiteral("qryPessoasSTR"), unionParam(s));
    return pick::refill(q, QStringLiteral("nome"), QStringLiteral("1"));
}

// Empresa leaves the switch, and any value outside the enum also ends at 'E', so every path
// returns a letter.
QChar kindLetter(Kind k)
{
    switch (k) {
    case Kind::Pessoa:
        return QLatin1Char('P');
    case Kind::Socio:
        return QLatin1Char('S');
    case Kind::Empresa:
        break;
    }
    return QLatin1Char('E');
}

namespace {

// The three registers in the one shape of the counterpart lists. A NULL
// nickname of an older row still lists the row by its name.
QString counterpartSql(Kind k)
{
    switch (k) {
    case Kind::Pessoa:
        return QStringLiteral("SELECT id, nome, cpf doc, IFNULL(abrev, '') apelido, status FROM Pessoas "
                              "WHERE codStr = ?");
    case Kind::Socio:
        return QStringLiteral("SELECT id, nome, cpf doc, IFNULL(apelido, '') apelido, status FROM DADOS "
                              "WHERE cod = ?");
    case Kind::Empresa:
        break;
    }
    return QStringLiteral("SELECT id, nome, cnpj doc, IFNULL(abrev, '') apelido, status FROM Empresas "
                          "WHERE codStr = ?");
}

// Members in DADOS mark a live row with the text 'A', the other registers with the number 0. The
// value is pasted into the SQL as a literal.
QString liveStatus(Kind k)
{
    return k == Kind::Socio ? QStringLiteral("'A'") : QStringLiteral("0");
}

}  // namespace

pick::Items counterparts(QSqlDatabase db, const Session& s, Kind k, bool byAbbreviation)
{
    if (!allowed(s, Area::CashBook))
        return {};
    // A union's members are tens of thousands of rows on a slow link: only
    // what the list shows crosses it (the server merges the derived table).
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT id, %1 shown, status FROM (").arg(byAbbreviation ? "apelido" : "nome")
                               + counterpartSql(k) + QStringLiteral(" AND status = ") + liveStatus(k)
                               + QStringLiteral(") X ORDER BY nome"),
                           {s.codStr});
    return pick::refill(q, QStringLiteral("shown"), k == Kind::Socio ? QStringLiteral("X") : QStringLiteral("1"));
}

std::optional<Counterpart> counterpart(QSqlDatabase db, const Session& s, Kind k, int id)
{
    if (!allowed(s, Area::CashBook))
        return std::nullopt;
    // codStr binds the placeholder from counterpartSql and id binds the appended one. No status
    // condition is added, so deleted rows are found as well.
    db::Query q = db::exec(db, counterpartSql(k) + QStringLiteral(" AND id = ?"), {s.codStr, id});
    if (!q.next())
        return std::nullopt;
    // Status is read as text so that the member register's 'A' and the others' 0 can both be
    // compared as strings.
    const QString status = q.value(4).toString();
    return Counterpart{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       k == Kind::Socio ? status == QLatin1String("A") : status == QLatin1String("0")};
}

QString counterpartText(Kind k, const Counterpart& c)
{
    // For example, Kind::Socio with nome "ANA" and doc "123" gives "ANA - CPF:123".
    return c.nome + (k == Kind::Empresa ? QStringLiteral(" - CNPJ:") : QStringLiteral(" - CPF:")) + c.doc;
}

}  // namespace qv::people
