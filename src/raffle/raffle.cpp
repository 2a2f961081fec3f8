/*
 * Decides who may hold a raffle card, issues, reprints and cancels the cards in INCSORTEIO, and
 * lists the valid ones. issueCards checks permission, the kinds ticked and that the holder exists,
 * and asks every question with plain reads. Only after that does it run the writes inside
 * applyOnce under the write token. The card numbers joined by commas are the outcome the token
 * keeps, and a repeated run rebuilds its result from that text. Every read and write reaches the
 * union through the holder, because the card row stores only the holder's id.
 */
#include "raffle/raffle.h"

#include <QVariantList>

#include "db/database.h"
#include "members/attachments.h"
#include "members/documents.h"
#include "members/member.h"

namespace qv::raffle {

namespace {

// Inside the write: rolls the transaction back, write token included.
struct Refused {
    // Copied into IssueResult::message by the catch in issueCards.
    QString message;
};

// The holder's card of one kind joined to the holder's union: the same
// clause for every read and write of a card.
QString holderJoin(bool staff)
{
    // The join's placeholder comes before those of the WHERE, so codStr must be the first value
    // bound. The staff join also needs Status = 0, so the card of a collaborator who is not live
    // is neither read nor cancelled.
    return staff ? QStringLiteral("JOIN Portal.Funcionarios H ON H.id = I.idSocio AND H.CodStr = ? AND H.Status = 0")
                 : QStringLiteral("JOIN DADOS H ON H.id = I.idSocio AND H.cod = ?");
}

struct CardRow {
    int id = 0;
    // 0 is a valid card; the cancel statement sets 1.
    int status = 0;
};

std::optional<CardRow> readCard(QSqlDatabase db, const Session& s, bool staff, int holder, Kind kind,
                                bool forUpdate = false)
{
    // forUpdate locks the row for the rest of the transaction. Only the Reprint step inside the
    // write asks for it.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT I.id, I.status FROM INCSORTEIO I ") + holderJoin(staff)
                               + QStringLiteral(" WHERE I.idSocio = ? AND I.tipo = ?")
                               + (forUpdate ? QStringLiteral(" FOR UPDATE") : QString()),
                           {s.codStr, holder, int(kind)});
    if (!q.next())
        return std::nullopt;
    return CardRow{q.value(0).toInt(), q.value(1).toInt()};
}

// Creates the holder's card of this kind or makes it valid again, in one
// statement whose own result is the card's number (the unique key turns a
// second insert into the update of the same row). 0 when the holder is
// not of the union.
int issueOne(QSqlDatabase db, const Session& s, bool staff, int holder, Kind kind)
{
    // The source query yields no row for a holder outside the union, or for a collaborator who is
    // not live, so nothing is inserted. Its placeholders are bound in order: kind, holder, codStr.
    const QString source = staff ? QStringLiteral("SELECT H.id, ?, 0 FROM Portal.Funcionarios H "
                                                  "WHERE H.id = ? AND H.CodStr = ? AND H.Status = 0")
                                 : QStringLiteral("SELECT H.id, ?, 0 FROM DADOS H WHERE H.id = ? AND H.cod = ?");
    // LAST_INSERT_ID(INCSORTEIO.id) in the update branch makes the existing row's id the
    // statement's insert id. A revalidated card therefore keeps its old number.
    return int(db::insert(db,
                          QStringLiteral("INSERT INTO INCSORTEIO (idSocio, tipo, status) ") + source
                              + QStringLiteral(" ON DUPLICATE KEY UPDATE id = LAST_INSERT_ID(INCSORTEIO.id), "
                                               "status = 0"),
                          {int(kind), holder, s.codStr}));
}

// Issue creates a card or revalidates it; Reprint keeps a valid card's number; Cancel sets status
// 1.
enum class Plan { Issue, Reprint, Cancel };

}  // namespace

std::optional<QString> termoBeforeSave(int idSocio, const QString& cpf)
{
    // An idSocio of 0 means no member is loaded; this check runs before the CPF check.
    if (idSocio == 0)
        return kSelectMember;
    if (!cpfValido(cpf))
        return members::kCheckCpf;
    return std::nullopt;
}

std::optional<QString> termoAfterSave(const QString& nome, const QString& matricula, const QString& endereco,
                                      const QString& cidade)
{
    // The checks run in array order and the first field that is blank after trimming decides the
    // message, so a name made only of spaces counts as missing.
    const std::pair<const QString*, const QString*> checks[] = {
        {&nome, &kStaffNome}, {&matricula, &kInformMatricula}, {&endereco, &kStaffEndereco}, {&cidade, &kStaffMunicipio}};
    for (const auto& [value, message] : checks)
        if (value->trimmed().isEmpty())
            return *message;
    return std::nullopt;
}

QString existingCardQuestion(Kind kind)
{
    switch (kind) {
    case kBalcao:
        return QStringLiteral("Esse associado ja possui cartela para sócio balcão. Você deseja excluir essa cartela?");
    case kSindical:
        return QStringLiteral("Esse associado ja possui cartela para Sindical. Você deseja excluir essa cartela?");
    // kFuncionario, and any value outside the enum, falls through to the collaborator's question.
    case kFuncionario: break;
    }
    return QStringLiteral("Esse Funcionário ja possui cartela. Você deseja excluir essa cartela?");
}

QString cancelledMessage(Kind kind)
{
    switch (kind) {
    case kBalcao: return QStringLiteral("Cartela Sócio Balcão excluída!");
    case kSindical: return QStringLiteral("Cartela Sindical excluída!");
    case kFuncionario: break;
    }
    return QStringLiteral("Cartela excluída!");
}

QString cardNumber(int numero)
{
    // A number longer than six digits is printed whole.
    return QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
}

std::optional<MemberHolder> loadMemberHolder(QSqlDatabase db, const Session& s, int idSocio)
{
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT id, nome, cpf, ci, endereco, localidade, cidade, matricula "
                                          "FROM DADOS WHERE id = ? AND cod = ?"),
                           {idSocio, s.codStr});
    // Also nullopt for a member of another union, because cod is part of the WHERE.
    if (!q.next())
        return std::nullopt;
    MemberHolder m;
    m.id = q.value(0).toInt();
    m.nome = q.value(1).toString();
    m.cpf = q.value(2).toString();
    m.ci = q.value(3).toString();
    m.endereco = q.value(4).toString();
    m.localidade = q.value(5).toString();
    m.cidade = q.value(6).toString();
    m.matricula = q.value(7).toString();
    return m;
}

std::optional<StaffHolder> loadStaffHolder(QSqlDatabase db, const Session& s, int idFunc)
{
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT id, Nome, CPF, RG, Funcao, Endereco, Municipio "
                                          "FROM Portal.Funcionarios WHERE id = ? AND CodStr = ? AND Status = 0"),
                           {idFunc, s.codStr});
    if (!q.next())
        return std::nullopt;
    StaffHolder f;
    f.id = q.value(0).toInt();
    f.nome = q.value(1).toString();
    f.cpf = q.value(2).toString();
    f.rg = q.value(3).toString();
    f.funcao = q.value(4).toString();
    f.endereco = q.value(5).toString();
    f.municipio = q.value(6).toString();
    return f;
}

std::optional<QString> staffRefusal(const StaffHolder& f, const QDate& today)
{
    // A date before kStaffFrom is refused before any field is looked at.
    if (today < kStaffFrom)
        return kStaffNotYet;
    const std::pair<const QString*, const QString*> checks[] = {{&f.nome, &kStaffNome},
                                                                {&f.funcao, &kStaffFuncao},
                                                                {&f.endereco, &kStaffEndereco},
                                                                {&f.rg, &kStaffRg},
                                                                {&f.municipio, &kStaffMunicipio}};
    for (const auto& [value, message] : checks)
        if (value->trimmed().isEmpty())
            return *message;
    return std::nullopt;
}

IssueResult issueCards(QSqlDatabase db, const Session& s, Dialogs& dialogs, const IssueInput& in,
                       const WriteToken& token)
{
    IssueResult r;
    QList<Kind> kinds;
    if (in.staff) {
        kinds << kFuncionario;
    } else {
        // The tab permission is checked only for member cards; the staff path skips it.
        if (!allowed(s, Area::Members)) {
            r.message = kNoTabPermission;
            return r;
        }
        if (in.balcao)
            kinds << kBalcao;
        if (in.sindical)
            kinds << kSindical;
        if (kinds.isEmpty()) {
            r.message = kChooseKind;
            return r;
        }
    }
    // This check runs outside the write. issueOne repeats it inside the transaction, because the
    // holder may leave between the two.
    const bool holderFound = in.staff ? loadStaffHolder(db, s, in.holder).has_value()
                                      : loadMemberHolder(db, s, in.holder).has_value();
    if (!holderFound) {
        r.message = kHolderGone;
        return r;
    }

    // Every question before the write: a valid card is reprinted or cancelled.
    QList<Plan> plans;
    // When the token has already committed, no question is asked: the plans stay Issue, and the
    // result comes from the stored outcome.
    const bool repeated = token.committed(db).has_value();
    for (Kind kind : kinds) {
        Plan plan = Plan::Issue;
        if (!repeated) {
            const std::optional<CardRow> card = readCard(db, s, in.staff, in.holder, kind);
            // Only a valid card prompts. A missing or cancelled card stays Issue, which issueOne
            // creates or revalidates.
            if (card && card->status == 0)
                plan = dialogs.askDestructive(kQuestionTitle, existingCardQuestion(kind)) ? Plan::Cancel
                                                                                          : Plan::Reprint;
        }
        plans << plan;
    }

    Written w;
    try {
        w = applyOnce(db, s.codStr, token, [&] {
            QStringList numbers;
            for (int i = 0; i < kinds.size(); ++i) {
                int numero = 0;
                switch (plans[i]) {
                case Plan::Issue:
                    numero = issueOne(db, s, in.staff, in.holder, kinds[i]);
                    // Refused rolls back the whole transaction, including cards written earlier in
                    // this loop, so no kind is applied partly.
                    if (numero == 0)
                        throw Refused{kHolderGone};
                    break;
                case Plan::Reprint: {
                    // Only the card that was asked about: still valid.
                    const std::optional<CardRow> card = readCard(db, s, in.staff, in.holder, kinds[i], true);
                    // The row is locked. If another station cancelled it after the question, the
                    // write refuses rather than print a cancelled number.
                    if (!card || card->status != 0)
                        throw Refused{kChangedElsewhere};
                    numero = card->id;
                    break;
                }
                case Plan::Cancel:
                    // Cancelled here or by another station meanwhile: cancelled either way.
                    db::exec(db,
                             QStringLiteral("UPDATE INCSORTEIO I ") + holderJoin(in.staff)
                                 + QStringLiteral(" SET I.status = 1 WHERE I.idSocio = ? AND I.tipo = ? "
                                                  "AND I.status = 0"),
                             {s.codStr, in.holder, int(kinds[i])});
                    break;
                }
                numbers << QString::number(numero);
            }
            // For example, Balcão reprinted as 42 and Sindical cancelled give "42,0".
            return numbers.join(QLatin1Char(','));
        });
    } catch (const Refused& e) {
        r.message = e.message;
        return r;
    }

    // What the cards are comes from the outcome: a repeated run did not
    // write and learnt it from the token.
    const QStringList numbers = w.outcome.split(QLatin1Char(','));
    // Bounded by both sizes, so an outcome with fewer numbers than kinds ticked never indexes past
    // its end.
    for (int i = 0; i < kinds.size() && i < numbers.size(); ++i) {
        const int numero = numbers[i].toInt();
        if (numero == 0)
            r.notices << cancelledMessage(kinds[i]);
        else
            r.cards << IssuedCard{kinds[i], numero};
    }
    r.ok = true;
    // A staff card always prints the term; a member card prints it only when it was ticked.
    r.termo = in.staff || in.termo;
    return r;
}

QList<MemberListRow> memberList(QSqlDatabase db, const Session& s)
{
    const QString termo = members::consentTermSql(QStringLiteral("I.idSocio"));
    const QString cartao =
        QStringLiteral("EXISTS(SELECT 1 FROM Cartoes CC WHERE CC.idSocio = I.idSocio AND CC.status <> 0)");
    // tipo < 3 leaves staff cards out. Ordering by Termo and Cartao puts 'NAO' before 'SIM', so
    // members who are not eligible come first.
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT D.matricula, D.cpf, D.nome, IF(I.tipo = 0, 'Balcao', 'Sindical') Tipo, I.id Numero, "
                       "IF(%1, 'SIM', 'NAO') Termo, IF(%2, 'SIM', 'NAO') Cartao "
                       "FROM INCSORTEIO I JOIN DADOS D ON D.id = I.idSocio "
                       "WHERE D.cod = ? AND I.status = 0 AND I.tipo < 3 AND D.status = 'A' "
                       "ORDER BY Termo, Cartao, D.nome, I.tipo")
            .arg(termo, cartao),
        {s.codStr});
    QList<MemberListRow> rows;
    while (q.next()) {
        MemberListRow m;
        m.matricula = q.value(0).toString();
        m.cpf = q.value(1).toString();
        m.nome = q.value(2).toString();
        m.tipo = q.value(3).toString();
        m.numero = q.value(4).toInt();
        m.termo = q.value(5).toString();
        m.cartao = q.value(6).toString();
        // Eligible only when both columns read "SIM".
        m.apto = m.termo == QLatin1String("SIM") && m.cartao == QLatin1String("SIM");
        rows << m;
    }
    return rows;
}

QList<StaffListRow> staffList(QSqlDatabase db, const Session& s)
{
    // tipo = 3 is kFuncionario; only cards with status 0 of collaborators with Status 0 are
    // listed.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT D.CPF, D.Nome, I.id FROM INCSORTEIO I "
                                          "JOIN Portal.Funcionarios D ON D.id = I.idSocio "
                                          "WHERE D.CodStr = ? AND I.status = 0 AND D.Status = 0 AND I.tipo = 3 "
                                          "ORDER BY D.Nome"),
                           {s.codStr});
    QList<StaffListRow> rows;
    while (q.next())
        rows << StaffListRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
    return rows;
}

}  // namespace qv::raffle
