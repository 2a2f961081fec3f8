/*
 * Loads, validates and saves the member record of the session's union, with the spouse, the
 * activity checklist and the photo, and answers the screen's CPF and registration-number
 * questions. A save builds one Assignments list of column names and bound values with
 * memberAssignments; the same list then becomes either an UPDATE or an INSERT of DADOS.
 * writeActivities, writeSpouse and the photo follow inside one transaction. The stored row is read
 * with FOR UPDATE before anything is written. A write token lets a repeated save or spouse removal
 * report the run that already committed instead of writing again. When a new member's registration
 * number turns out to be taken, saveMember asks the operator and retries with the next proposed
 * number.
 */
#include "members/member.h"

#include <QDateTime>
#include <optional>

#include "app/audit.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/datasets.h"
#include "db/text.h"
#include "members/documents.h"
#include "members/photo.h"
#include "members/standing.h"

namespace qv::members {

namespace {

// Module name written with every audit entry made by gravaLog in this file.
const QString kModulo = QStringLiteral("Sócios");

// Column names of one statement with their bound values; the names are
// this file's own words, never anything typed.
struct Assignments {
    // Kept in parallel with values: the value at index i binds to the placeholder of column i, so
    // the order of set calls is the order of the placeholders.
    QStringList columns;
    QVariantList values;
    void set(const char* column, const QVariant& value)
    {
        columns << QString::fromLatin1(column);
        values << value;
    }
    // For example, columns nome and cep give "nome = ?, cep = ?". Callers put this after SET in
    // both UPDATE and INSERT … SET, and append the values of any later placeholder, such as the
    // id.
    QString sql() const
    {
        QStringList parts;
        for (const QString& c : columns)
            parts << c + QStringLiteral(" = ?");
        return parts.join(QStringLiteral(", "));
    }
};

// Keeps only the digits, so "123.456.789-09" and "12345678909" compare equal in the CPF-kept
// check.
QString digitsOf(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit())
            out.append(c);
    return out;
}

// Builds the columns that insert and update share. cpf, cadastro and inadimplente are added by
// saveMember depending on the case. Every save marks the row active ("A"), stamps the modification
// time and writes the session's union code.
Assignments memberAssignments(const Session& s, const MemberData& d)
{
    Assignments a;
    a.set("matricula", d.matricula);
    a.set("nome", d.nome.trimmed());
    a.set("localidade", d.localidade.trimmed());
    a.set("endereco", d.endereco);
    a.set("cidade", d.cidade);
    a.set("cep", d.cep);
    a.set("ci", d.ci);
    a.set("sexo", d.sexo);
    a.set("nascimento", dates::toSql(d.nascimento));
    // Dates and the civil state not given are left out, so an existing row
    // keeps what it had instead of losing it to NULL.
    if (dateSet(d.associacao))
        a.set("associacao", dates::toSql(d.associacao));
    if (dateSet(d.dtaEstCivil))
        a.set("dtaEstCivil", dates::toSql(d.dtaEstCivil));
    a.set("apelido", d.apelido);
    a.set("fone", d.fone);
    a.set("cei", d.cei);
    a.set("tp", d.tp);
    a.set("email", d.email);
    a.set("CT", d.ct);
    a.set("titulo", d.titulo);
    a.set("previdencia", d.previdencia);
    a.set("renda", d.renda.toSql());
    a.set("pai", d.pai);
    a.set("mae", d.mae);
    a.set("atividade", d.atividade);
    a.set("perdesc", d.perdesc.toSql());
    a.set("status", QStringLiteral("A"));
    a.set("obs", d.obs);
    a.set("tipoSocio", d.tipoSocio);
    a.set("modificacao", dates::toSql(QDateTime::currentDateTime()));
    a.set("pEmail", 0);
    a.set("cod", s.codStr);
    // An unchosen state (-1) is left out. A stored 9, which loads as -1, therefore survives a load
    // and save unchanged.
    if (d.civil >= 0)
        a.set("civil", d.civil);
    return a;
}

// For an existing member, every activity row is deleted first, then the ticked ones are inserted.
// With nothing ticked, the member ends with no rows.
void writeActivities(QSqlDatabase db, int id, const MemberData& d, bool existing)
{
    if (existing)
        db::exec(db, QStringLiteral("DELETE FROM Atividades WHERE id_Socio = ?"), {id});
    // Every ticked activity in one statement.
    QString sql;
    QVariantList values;
    // The checklist index is the stored Atividade code. For example, boxes 0 and 3 ticked give
    // "VALUES (?, ?), (?, ?)" bound to 0, id, 3, id.
    for (int i = 0; i < kAtividades; ++i) {
        if (!d.atividades[std::size_t(i)])
            continue;
        sql += sql.isEmpty() ? QStringLiteral("INSERT INTO Atividades (Atividade, id_Socio) VALUES (?, ?)")
                             : QStringLiteral(", (?, ?)");
        values << i << id;
    }
    if (!sql.isEmpty())
        db::exec(db, sql, values);
}

void writeSpouse(QSqlDatabase db, int id, const Spouse& c)
{
    const QString nome = c.nome.trimmed();
    // An emptied name leaves the spouse alone: "Remover Conjuge" removes it.
    if (nome.isEmpty())
        return;
    Assignments a;
    a.set("nome", nome);
    a.set("ci", c.ci);
    a.set("cpf", c.cpf);
    if (dateSet(c.nascimento))
        a.set("nascimento", dates::toSql(c.nascimento));
    a.set("atividade", c.atividade);
    a.set("dependente", c.dependente ? 1 : 0);
    // The locking read serialises concurrent saves of the same spouse and decides between UPDATE
    // and INSERT.
    const bool exists =
        db::exec(db, QStringLiteral("SELECT id FROM CONJUGE WHERE idSocio = ? FOR UPDATE"), {id}).next();
    // The member id comes last in both statements: in "WHERE idSocio = ?" and in the trailing ",
    // idSocio = ?".
    QVariantList values = a.values;
    values << id;
    if (exists)
        db::exec(db, QStringLiteral("UPDATE CONJUGE SET ") + a.sql() + QStringLiteral(" WHERE idSocio = ?"), values);
    else
        db::exec(db, QStringLiteral("INSERT INTO CONJUGE SET ") + a.sql() + QStringLiteral(", idSocio = ?"), values);

    // The spouse as a dependent of this member: one row while ticked.
    const bool listed = db::exec(db,
                                 QStringLiteral("SELECT id FROM DEPENDENTES WHERE status = 0 AND idSocio = ? "
                                                "AND nome = ? AND cpf = ? FOR UPDATE"),
                                 {id, nome, c.cpf})
                            .next();
    // Ticked and already listed: nothing is written.
    if (c.dependente && !listed) {
        Assignments dep;
        dep.set("status", 0);
        dep.set("idSocio", id);
        dep.set("nome", nome);
        dep.set("parentesco", QStringLiteral("CONJUGE"));
        dep.set("ci", c.ci);
        dep.set("cpf", c.cpf);
        if (dateSet(c.nascimento))
            dep.set("nascimento", dates::toSql(c.nascimento));
        db::exec(db, QStringLiteral("INSERT INTO DEPENDENTES SET ") + dep.sql(), dep.values);
    } else if (!c.dependente) {
        // Only the row this save made from the spouse: a dependent typed by
        // hand with the same name and CPF stays.
        db::exec(db,
                 QStringLiteral("DELETE FROM DEPENDENTES WHERE idSocio = ? AND status = 0 AND parentesco = 'CONJUGE' "
                                "AND nome = ? AND cpf = ?"),
                 {id, nome, c.cpf});
    }
}

// A failed SaveResult with only the message set.
SaveResult refused(const QString& message)
{
    SaveResult r;
    r.message = message;
    return r;
}

// The save of this action committed before its reply was lost: what it
// stored, as the first run would have answered.
SaveResult savedEarlier(QSqlDatabase db, const Session& s, int id)
{
    SaveResult r;
    db::Query q = db::exec(db, QStringLiteral("SELECT inadimplente, matricula FROM DADOS WHERE id = ? AND cod = ?"),
                           {id, s.codStr});
    // If the row is not found in the union, inadimplente and matricula keep their defaults, but
    // the result still reports ok with the id.
    if (q.next()) {
        r.inadimplente = q.value(0).toInt();
        r.matricula = q.value(1).toString();
    }
    r.ok = true;
    r.id = id;
    return r;
}

}  // namespace

QString removeSpouseQuestion(const QString& nome)
{
    return QStringLiteral("Deseja excluir o Conjuge ") + nome + QStringLiteral("?");
}

QString cpfKeptNotice(const QString& stored, const QString& typed)
{
    return QStringLiteral("O CPF já cadastrado (") + stored
           + QStringLiteral(") foi mantido. O CPF digitado (") + typed + QStringLiteral(") não foi gravado.");
}

QString matriculaTakenQuestion(const QString& taken, const QString& proposed)
{
    return QStringLiteral("A matrícula ") + taken
           + QStringLiteral(" já está sendo usada por outro sócio. Deseja salvar este cadastro com a matrícula ")
           + proposed + QStringLiteral("?");
}

// Index equals the stored tipoSocio code (0 to 2), the range loadMember accepts.
const QStringList& tipoSocioNames()
{
    static const QStringList l{QStringLiteral("Balcão"), QStringLiteral("Convênio"), QStringLiteral("Assalariado")};
    return l;
}

const QStringList& sexoNames()
{
    static const QStringList l{QStringLiteral("Masculino"), QStringLiteral("Feminino")};
    return l;
}

// Seven captions, indices 0 to 6, matching the range loadMember accepts for civil.
const QStringList& civilNames()
{
    static const QStringList l{QStringLiteral("Casado(a)"),    QStringLiteral("Solteiro(a)"),
                               QStringLiteral("Viuvo(a)"),     QStringLiteral("Separado(a)"),
                               QStringLiteral("Divorciado(a)"), QStringLiteral("União Estável"),
                               QStringLiteral("Outros")};
    return l;
}

const QStringList& atividadeNames()
{
    static const QStringList l{QStringLiteral("Assalariado(a)"),
                               QStringLiteral("Aposentado(a)"),
                               QStringLiteral("Proprietário rural"),
                               QStringLiteral("Regime Economia Familiar"),
                               QStringLiteral("Parceiro, Arrendatário, Posseiro"),
                               QStringLiteral("Outros")};
    return l;
}

// An empty string counts as blank. Any letter or digit makes the field typed.
bool blankMask(const QString& text)
{
    for (QChar c : text)
        if (c.isLetterOrNumber())
            return false;
    return true;
}

std::optional<QString> checkTextLimits(const MemberData& d)
{
    // Holds a reference, so the trimmed copies declared below must outlive the array; they do,
    // being locals of this function.
    struct Limit {
        const QString& value;
        int max;
        const char* field;
    };
    const QString nome = d.nome.trimmed(), localidade = d.localidade.trimmed(), conjuge = d.conjuge.nome.trimmed();
    // The columns of DADOS and CONJUGE (the spouse's dependent row has the
    // same sizes).
    const Limit limits[] = {
        {d.matricula, 10, "Matrícula"},       {nome, 45, "Nome"},
        {d.endereco, 45, "Endereço"},         {localidade, 45, "Loc./Distr./Bairro"},
        {d.cidade, 30, "Município"},          {d.cep, 9, "CEP"},
        {d.cpf, 14, "CPF"},                   {d.ci, 30, "Outro Doc."},
        {d.email, 100, "Email"},              {d.ct, 20, "CT"},
        {d.apelido, 20, "Apelido"},           {d.fone, 14, "Fone"},
        {d.previdencia, 16, "Inscr. Prev. Nº"}, {d.cei, 15, "CEI Nº"},
        {d.tp, 15, "Insc. P. Rural"},         {d.titulo, 12, "Título Eleit."},
        {d.pai, 45, "Nome Pai"},              {d.mae, 45, "Nome Mãe"},
        {d.obs, 300, "Obs."},                 {conjuge, 45, "Nome do Cônjuge"},
        {d.conjuge.ci, 11, "Identidade do Cônjuge"}, {d.conjuge.cpf, 14, "CPF do Cônjuge"},
        {d.conjuge.atividade, 20, "Profissão do Cônjuge"},
    };
    // Checks in array order and returns the first refusal, so the message names the earliest field
    // on the screen that is too long.
    for (const Limit& l : limits)
        if (auto refused = text::checkLength(l.value, l.max, QString::fromUtf8(l.field)))
            return refused;
    return std::nullopt;
}

bool dateSet(const QDate& d)
{
    return dates::isGiven(d);
}

// The dataset is filtered by both member id and union code, so a member of another union reads as
// kMemberGone.
LoadResult loadMember(QSqlDatabase db, const Session& s, int idSocio)
{
    LoadResult r;
    if (!allowed(s, Area::Members)) {
        r.message = kNoTabPermission;
        return r;
    }
    db::Query q = db::openDataset(db, QStringLiteral("qryDados"),
                                  {{QStringLiteral("idSocio"), idSocio}, {QStringLiteral("codStr"), s.codStr}});
    if (!q.next()) {
        r.message = kMemberGone;
        return r;
    }
    auto text = [&](const char* column) { return q.value(QLatin1String(column)).toString(); };
    auto date = [&](const char* column) { return dates::fromSql(q.value(QLatin1String(column))); };
    // Returns the stored integer only when it is non-null, numeric and within [lowest, highest];
    // otherwise it returns the fallback. Examples: civil 9 with range 0..6 gives -1, a NULL sexo
    // gives -1, tipoSocio 7 gives 0.
    auto code = [&](const char* column, int lowest, int highest, int otherwise) {
        const QVariant v = q.value(QLatin1String(column));
        bool ok = false;
        const int n = v.toInt(&ok);
        return !v.isNull() && ok && n >= lowest && n <= highest ? n : otherwise;
    };

    LoadedMember& m = r.member;
    MemberData& d = m.data;
    m.id = idSocio;
    m.inadimplente = q.value(QStringLiteral("inadimplente")).toInt();
    d.matricula = text("matricula");
    d.nome = text("nome");
    d.endereco = text("endereco");
    d.localidade = text("localidade");
    d.cidade = text("cidade");
    d.cep = text("cep");
    d.cpf = text("cpf");
    d.ci = text("ci");
    d.nascimento = date("nascimento");
    d.associacao = date("associacao");
    d.tipoSocio = code("tipoSocio", 0, 2, 0);
    d.sexo = code("sexo", 0, 1, -1);
    d.apelido = text("apelido");
    d.fone = text("fone");
    d.previdencia = text("previdencia");
    d.cei = text("cei");
    d.email = text("email");
    d.ct = text("CT");
    d.tp = text("tp");
    d.titulo = text("titulo");
    d.renda = Money::fromSql(q.value(QStringLiteral("renda")));
    // "Não Informado" (9) of older rows shows as unchosen and stays stored.
    d.civil = code("civil", 0, 6, -1);
    d.dtaEstCivil = date("dtaEstCivil");
    d.perdesc = Money::fromSql(q.value(QStringLiteral("perdesc")));
    d.pai = text("pai");
    d.mae = text("mae");
    d.obs = text("obs");
    // Read here but assigned after the checklist loop. An out-of-range value becomes Outros (5).
    const int atividade = code("atividade", 0, kAtividades - 1, kAtividadeOutros);
    // A non-null id_1 means a spouse row came with the member; otherwise conjuge keeps its
    // defaults, id 0.
    if (!q.value(QStringLiteral("id_1")).isNull()) {
        Spouse& c = d.conjuge;
        c.id = q.value(QStringLiteral("id_1")).toInt();
        c.nome = text("nome_1");
        c.ci = text("ci_1");
        c.cpf = text("cpf_1");
        c.nascimento = date("nascimento_1");
        c.atividade = text("atividade_1");
        c.dependente = q.value(QStringLiteral("dependente")).toInt() != 0;
    }
    m.foto = q.value(QStringLiteral("foto")).toByteArray();

    // The join on DADOS.cod limits the rows to a member of this union. Codes outside 0..5 are
    // skipped.
    db::Query a = db::exec(db,
                           QStringLiteral("SELECT A.Atividade FROM Atividades A JOIN DADOS D ON D.id = A.id_Socio "
                                          "AND D.cod = ? WHERE A.id_Socio = ?"),
                           {s.codStr, idSocio});
    while (a.next()) {
        const int i = a.value(0).toInt();
        if (i >= 0 && i < kAtividades)
            d.atividades[std::size_t(i)] = true;
    }
    // The main activity is what is stored, activity rows or not: a load
    // followed by a save must not turn it into "Outros".
    d.atividade = atividade;
    r.ok = true;
    return r;
}

// The number comes from the server function proxMatricula for the union's code.
Proposal proposeMatricula(QSqlDatabase db, const Session& s)
{
    Proposal p;
    if (!allowed(s, Area::Members)) {
        p.message = kNoTabPermission;
        return p;
    }
    p.matricula = db::scalar(db, QStringLiteral("SELECT proxMatricula(?) maior"), {s.codStr}).toString();
    p.ok = true;
    return p;
}

// Checks in this order: permission, then a blank mask (Nothing), then an invalid CPF (Refused),
// then the lowest-id active member of the union with the same CPF, excluding idSocio. Yes loads
// that member; No clears the typed CPF.
CpfLookup lookupCpf(QSqlDatabase db, const Session& s, Dialogs& dialogs, const QString& cpf, int idSocio)
{
    CpfLookup r;
    if (!allowed(s, Area::Members)) {
        r.action = CpfLookup::Refused;
        r.message = kNoTabPermission;
        return r;
    }
    if (blankMask(cpf))
        return r;
    if (!cpfValido(cpf)) {
        r.action = CpfLookup::Refused;
        r.message = kCheckCpf;
        return r;
    }
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT id FROM DADOS WHERE cpf = ? AND status = 'A' AND cod = ? AND id <> ? "
                                          "ORDER BY id LIMIT 1"),
                           {cpf, s.codStr, idSocio});
    if (!q.next())
        return r;
    if (dialogs.ask(kQuestionTitle, kCpfRegistered)) {
        r.action = CpfLookup::LoadOther;
        r.id = q.value(0).toInt();
    } else {
        r.action = CpfLookup::ClearCpf;
    }
    return r;
}

// Validations run in the screen's order, and the first failure is returned before anything touches
// the database.
SaveResult saveMember(QSqlDatabase db, const Session& s, Dialogs& dialogs, const SaveInput& in,
                      const WriteToken& token)
{
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    const MemberData& typed = in.data;
    if (!cpfValido(typed.cpf))
        return refused(kCheckCpf);
    if (typed.nome.trimmed().isEmpty())
        return refused(kNameBlank);
    if (!dateSet(typed.nascimento))
        return refused(kBirthDate);
    if (!blankMask(typed.conjuge.cpf) && !cpfValido(typed.conjuge.cpf))
        return refused(kCheckSpouseCpf);
    if (typed.sexo != 0 && typed.sexo != 1)
        return refused(kChooseSex);
    // Texts and amounts are checked against their columns here, with a
    // message, rather than left to the server's own words.
    if (auto tooLong = checkTextLimits(typed))
        return refused(*tooLong);
    if (auto bad = checkAmount(typed.renda, kRendaMax))
        return refused(*bad);
    // Money::fromCents(10000) is 100,00, so the discount must be within 0 to 100 percent
    // inclusive.
    if (typed.perdesc < Money() || typed.perdesc > Money::fromCents(10000))
        return refused(kDiscountRange);

    // A copy, because a retry replaces its matricula with the newly proposed one.
    MemberData d = typed;
    const bool existing = in.idSocio != 0;
    // A save that is not made rolls back, its write token with it.
    struct NotSaved {
        // Carries either a refusal or nullopt for a taken number out of the transaction. Throwing
        // it forces the rollback.
        std::optional<SaveResult> result;
    };
    // Repeats only when the number was taken and the operator accepts the next proposal.
    for (;;) {
        // nullopt: a new member's registration number is already another
        // active member's; nothing was written.
        auto save = [&]() -> std::optional<SaveResult> {
            SaveResult r;
            Assignments a = memberAssignments(s, d);
            int id = in.idSocio;
            // The standing rule needs the member's live dues and the
            // union's grace months: read with the member's lock, then the
            // flag is written with the rest of the row, in one statement.
            const QDate today = QDate::currentDate();
            if (existing) {
                // A single locking read returns the stored CPF, status, cadastro and associacao,
                // the count of non-deleted FINANCEIRO rows, and the union's first Config meses
                // value.
                db::Query stored = db::exec(
                    db,
                    QStringLiteral("SELECT D.cpf, D.status, D.cadastro, D.associacao, "
                                   "(SELECT COUNT(*) FROM FINANCEIRO F WHERE F.deletado = 0 AND F.idSocio = D.id), "
                                   "(SELECT C.meses FROM Config C WHERE C.codstr = D.cod ORDER BY C.id LIMIT 1) "
                                   "FROM DADOS D WHERE D.id = ? AND D.cod = ? FOR UPDATE"),
                    {id, s.codStr});
                if (!stored.next())
                    return refused(kMemberGone);
                // Removed at another workstation since it was loaded: the
                // save would bring the member back without anyone asking.
                if (stored.value(1).toString() != QStringLiteral("A"))
                    return refused(kMemberRemoved);
                const QString cpf = stored.value(0).toString();
                // A valid stored CPF is never overwritten by the save.
                if (!cpfValido(cpf))
                    a.set("cpf", d.cpf);
                else if (digitsOf(cpf) != digitsOf(d.cpf))
                    r.notices << cpfKeptNotice(cpf, d.cpf);
                // A joining date left empty keeps the stored one.
                const QDate associacao = dateSet(d.associacao) ? d.associacao : dates::fromSql(stored.value(3));
                // The flag is derived from the member type, the live dues count, the months due
                // from the joining date and the cadastro date to today, and the union's months.
                r.inadimplente = standingRule(d.tipoSocio, stored.value(4).toLongLong(),
                                              monthsDue(associacao, dates::fromSql(stored.value(2)), today),
                                              stored.value(5).toInt());
                a.set("inadimplente", r.inadimplente);
                QVariantList values = a.values;
                values << id;
                // The WHERE clause checks only id; the union was already checked by the locking
                // read above.
                db::exec(db, QStringLiteral("UPDATE DADOS SET ") + a.sql() + QStringLiteral(" WHERE id = ?"), values);
            } else {
                // The locking read also locks the gap, so a second workstation
                // saving the same number waits here and then sees this row.
                if (!d.matricula.isEmpty()
                    && db::exec(db,
                                QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND matricula = ? AND status = 'A' "
                                               "LIMIT 1 FOR UPDATE"),
                                {s.codStr, d.matricula})
                           .next())
                    return std::nullopt;
                a.set("cpf", d.cpf);
                a.set("cadastro", dates::toSql(QDateTime::currentDateTime()));
                // A new member has no dues yet.
                r.inadimplente = standingRule(d.tipoSocio, 0, 0, 0);
                a.set("inadimplente", r.inadimplente);
                // db::insert's returned id is narrowed to int and used for every row written after
                // it.
                id = int(db::insert(db, QStringLiteral("INSERT INTO DADOS SET ") + a.sql(), a.values));
            }
            // The audit entry is written in the same transaction, so it rolls back with a failed
            // save.
            gravaLog(db, s, existing ? QStringLiteral("Alterou") : QStringLiteral("Cadastrou"), kModulo,
                     d.nome.trimmed());
            // These run after the DADOS write because a new member's id exists only from that
            // point.
            writeActivities(db, id, d, existing);
            writeSpouse(db, id, d.conjuge);
            // nullopt leaves the stored photo alone. Any value, empty included, goes to
            // storeMemberPhoto.
            if (in.foto)
                storeMemberPhoto(db, id, *in.foto);
            r.ok = true;
            r.id = id;
            r.matricula = d.matricula;
            return r;
        };
        std::optional<SaveResult> done;
        try {
            done = db::inTransaction(db, [&]() -> std::optional<SaveResult> {
                // When the token already holds an id, the save is not repeated; the answer is
                // rebuilt from the stored row.
                if (const std::optional<QString> earlier = token.claim(db, s.codStr))
                    return savedEarlier(db, s, earlier->toInt());
                std::optional<SaveResult> r = save();
                if (!r || !r->ok)
                    throw NotSaved{std::move(r)};
                // Records the new id under the token in the same transaction, so a later run with
                // this token finds it through claim.
                token.settle(db, QString::number(r->id));
                return r;
            });
        } catch (NotSaved& n) {
            done = std::move(n.result);
        }
        // done is empty only when the registration number was taken; a success or a refusal
        // returns here.
        if (done)
            return *done;
        // Each proposal reserves a number on the server. The question shows both the taken and the
        // proposed number, and No returns kNothingSaved.
        const Proposal next = proposeMatricula(db, s);
        if (!dialogs.ask(kQuestionTitle, matriculaTakenQuestion(d.matricula, next.matricula)))
            return refused(kNothingSaved);
        d.matricula = next.matricula;
    }
}

// Returns removed=false with no message when the union has no spouse row for this member, and also
// when the operator answers No.
SpouseRemoval removeSpouse(QSqlDatabase db, const Session& s, Dialogs& dialogs, int idSocio,
                           const WriteToken& token)
{
    SpouseRemoval r;
    if (!allowed(s, Area::Members)) {
        r.message = kNoTabPermission;
        return r;
    }
    // Run again after a lost link: the removal that committed is reported,
    // and the question is not asked twice.
    if (token.committed(db)) {
        r.removed = true;
        return r;
    }
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT C.id, C.nome FROM CONJUGE C JOIN DADOS D ON D.id = C.idSocio "
                                          "WHERE C.idSocio = ? AND D.cod = ?"),
                           {idSocio, s.codStr});
    if (!q.next())
        return r;
    const int id = q.value(0).toInt();
    // A token that has already started skips the question, so a rerun after a lost link does not
    // ask twice.
    if (!token.started() && !dialogs.askDestructive(kRemoveSpouseTitle, removeSpouseQuestion(q.value(1).toString())))
        return r;
    // applyOnce gets the union code, the token and the deletion, which deletes by the spouse's own
    // id and returns that id as text.
    applyOnce(db, s.codStr, token, [&] {
        db::exec(db, QStringLiteral("DELETE FROM CONJUGE WHERE id = ?"), {id});
        return QString::number(id);
    });
    r.removed = true;
    return r;
}

// Distinct, non-empty municipality names, upper-cased and sorted. No session or union check is
// made.
QStringList municipios(QSqlDatabase db)
{
    QStringList out;
    db::Query q = db::exec(
        db, QStringLiteral("SELECT DISTINCT UPPER(Munnome) m FROM COMUM.dbasico WHERE Munnome <> '' ORDER BY m"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

}  // namespace qv::members
