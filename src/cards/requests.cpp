/*
 * Decides what a card button does for a member, a dependent or a collaborator, and writes the
 * resulting change to that holder's request row. Per-holder tables, questions and caption choices
 * come from texts(). CardRequest::run checks the holder once, walks the stored state through the
 * screen's questions, and writes through change() or request(). Both run inside applyOnce with the
 * instance's write token and a row read FOR UPDATE. When the locked row no longer matches, they
 * throw Moved, and moved() re-reads the state for the outcome. cardStatus and cardCounts are plain
 * reads for the buttons and the counts.
 */
#include "cards/requests.h"

#include "db/database.h"
#include "db/dates.h"
#include "members/documents.h"

namespace qv::cards {

namespace {

// The row left the state the user was asked about: the transaction (and
// its write token) rolls back, nothing is kept.
struct Moved {};

}  // namespace

const HolderTexts& texts(Holder h)
{
    // The three entries are function statics built on the first call and filled by position in
    // HolderTexts' order, ending with deliveredPicture, deliveredPictureAfterAnswer and counted.
    // The member's escolhido is empty because a member's confirmation comes from his card type.
    static const HolderTexts member{
        QStringLiteral("Cartoes"),
        QStringLiteral("idSocio"),
        QStringLiteral("Ja foi feito um pedido de cartão para este associado. Deseja cancelar o pedido?"),
        QStringLiteral("O cartão do associado já foi encaminhado para a gráfica! Deseja imprimir um cartão "
                       "Provisório até a chegada do cartão oficial?"),
        QStringLiteral("O cartão já saiu para entrega no sindicato. O Sindicato já entregou o cartão para o "
                       "associado?"),
        QStringLiteral("O associado esta com o cartão. Deseja cancelar o cartão e pedir uma segunda via?"),
        QString(),
        QStringLiteral("CARTÃO PROVISÓRIO"),
        QStringLiteral("Cartão\nDespachado"),
        false,
        false,
        true};
    static const HolderTexts dependent{
        QStringLiteral("CartoesDep"),
        QStringLiteral("idDep"),
        QStringLiteral("Ja foi feito um pedido de cartão para este dependente. Deseja cancelar o pedido?"),
        QStringLiteral("O cartão do dependente já foi encaminhado para a gráfica! Deseja imprimir um cartão "
                       "Provisório até a chegada do cartão oficial?"),
        QStringLiteral("O cartão já saiu para entrega no sindicato. O Sindicato já entregou o cartão para o "
                       "dependente?"),
        QStringLiteral("O dependente esta com o cartão. Deseja cancelar o cartão e pedir uma segunda via?"),
        QStringLiteral("O cartão escolhido foi DEPENDENTE"),
        QStringLiteral("CARTÃO PROVISÓRIO DEPENDENTE"),
        QStringLiteral("Cartão Despachado"),
        true,
        false,
        false};
    // The collaborator's q2 copies member.q2, which is already built because member is declared
    // first in this function. All three flags are true.
    static const HolderTexts collaborator{
        QStringLiteral("Portal.Cartoes"),
        QStringLiteral("idFunc"),
        QStringLiteral("Ja foi feito um pedido de cartão para este colaborador. Deseja cancelar o pedido?"),
        member.q2,
        QStringLiteral("O cartão já saiu para entrega no sindicato. O Sindicato já entregou o cartão para o "
                       "colaborador?"),
        QStringLiteral("O colaborador esta com o cartão. Deseja cancelar o cartão e pedir uma segunda via?"),
        QStringLiteral("O cartão escolhido foi COLABORADOR"),
        QStringLiteral("CARTÃO PROVISÓRIO COLABORADOR"),
        QStringLiteral("Cartão Despachado"),
        true,
        true,
        true};
    switch (h) {
    case Holder::Dependent: return dependent;
    case Holder::Collaborator: return collaborator;
    case Holder::Member: break;
    }
    return member;
}

Caption stateCaption(Holder h, std::optional<int> status)
{
    const HolderTexts& t = texts(h);
    // A missing row is treated as cancelled, so nullopt and 0 both fall to the default and show
    // "Pedir Cartão", as does any state outside 1 to 5.
    switch (status.value_or(kCancelado)) {
    case kSolicitado: return {QStringLiteral("Cartão solicitado")};
    case kNaGrafica: return {QStringLiteral("Cartão\nem confecção")};
    case kDespachado: return {t.despachadoCaption};
    case kEmMaos:
        // State 4 shows a bare picture for dependents and collaborators, and the text caption for
        // members.
        if (t.deliveredPicture)
            return {QString(), true};
        return {QStringLiteral("Cartão\nENTREGUE")};
    case kFotoRecusada: return {QStringLiteral("Problemas\ncom a foto")};
    default: return {kPedirCartao};
    }
}

const QList<CardType>& cardTypes()
{
    // Only the +Viagem type has an age limit (65); a minAge of 0 means no age check.
    static const QList<CardType> l{
        {1, QStringLiteral("Padrão"), QStringLiteral("O cartão escolhido foi PADRÃO"), 0},
        {2, QStringLiteral("Jovem"), QStringLiteral("O cartão escolhido foi JOVEM"), 0},
        {3, QStringLiteral("Aposentado"), QStringLiteral("O cartão escolhido foi APOSENTADO"), 0},
        {4, QStringLiteral("Mulher"), QStringLiteral("O cartão escolhido foi MULHER"), 0},
        {5, QStringLiteral("Assalariado"), QStringLiteral("O cartão escolhido foi ASSALARIADO"), 0},
        {kViagem, QStringLiteral("Aposentado +Viagem"), QStringLiteral("O cartão escolhido foi APOSENTADO +VIAGEM"),
         65},
    };
    return l;
}

const CardType* cardType(int tipo)
{
    // A linear search over six entries. The pointer points into the static list and stays valid;
    // nullptr means an unknown tipo.
    for (const CardType& t : cardTypes())
        if (t.tipo == tipo)
            return &t;
    return nullptr;
}

int wholeYears(const QDate& birth, const QDate& today)
{
    // An invalid date on either side counts as 0 years.
    if (!birth.isValid() || !today.isValid())
        return 0;
    int years = today.year() - birth.year();
    // One year less until the birthday comes. Born 10 June 1960: on 9 June 2025 this gives 2025 -
    // 1960 - 1 = 64, and on 10 June it gives 65. For a 29 February birthday, 28 February is day 28
    // < 29 in the same month, so the year counts from 1 March.
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    return years;
}

std::optional<QString> checkAge(int tipo, const QDate& nascimento, const QDate& today)
{
    const CardType* t = cardType(tipo);
    // Unknown types and types without an age limit pass unchecked.
    if (!t || t->minAge == 0)
        return std::nullopt;
    // A missing birth date is refused like a too-young member. For tipo 6, 64 whole years is
    // refused and 65 is accepted.
    if (!dates::isGiven(nascimento) || wholeYears(nascimento, today) < t->minAge)
        return kAgeRefused;
    return std::nullopt;
}

CardRequest::CardRequest(const Session& s, Dialogs& dialogs, RequestInput in, Chooser choose)
    : s_(s), asked_(dialogs), in_(std::move(in)), choose_(std::move(choose))
{
}

// The holder's checks in the screen's order, with his request row read in
// the same statement.
std::optional<QString> CardRequest::check(QSqlDatabase db, Stored& stored)
{
    // Copies the request row's id and state only when the LEFT JOIN found one. Otherwise stored
    // keeps rowId 0 and no status, which run() treats as having no live request.
    auto take = [&](db::Query& q, int idColumn) {
        if (!q.value(idColumn).isNull()) {
            stored.rowId = q.value(idColumn).toInt();
            stored.status = q.value(idColumn + 1).toInt();
        }
    };
    switch (in_.kind) {
    case Holder::Member: {
        if (in_.id == 0)
            return kMemberFirst;
        // The member must be active ('A') and of the session's union. His request row, if any,
        // comes in the same result through the LEFT JOIN on Cartoes.
        db::Query q = db::exec(db,
                               QStringLiteral("SELECT D.inadimplente, D.cpf, C.id, C.status FROM DADOS D "
                                              "LEFT JOIN Cartoes C ON C.idSocio = D.id "
                                              "WHERE D.id = ? AND D.cod = ? AND D.status = 'A'"),
                               {in_.id, s_.codStr});
        if (!q.next())
            return kHolderGone;
        // An inadimplente of 0 is the value refused as in arrears.
        if (q.value(0).toInt() == 0)
            return kMemberInArrears;
        if (!cpfValido(q.value(1).toString()))
            return kCheckCpfAndSave;
        // The matricula, joining date and photo are checked from the screen's input, not from the
        // database row.
        if (in_.matricula.trimmed().isEmpty())
            return kMatriculaMissing;
        if (!dates::isGiven(in_.associacao))
            return kAssociacaoMissing;
        if (!in_.photo)
            return kMemberPhotoMissing;
        take(q, 2);
        return std::nullopt;
    }
    case Holder::Dependent: {
        // The member's standing is looked at before whether a member is
        // loaded at all: none loaded is not in good standing either.
        db::Query q = db::exec(db,
                               QStringLiteral("SELECT D.inadimplente, X.id, X.nome, X.cpf, "
                                              "COALESCE(LENGTH(G.anexo), 0) > 0, C.id, C.status FROM DADOS D "
                                              "LEFT JOIN DEPENDENTES X ON X.idSocio = D.id AND X.id = ? "
                                              "AND X.status = 0 "
                                              "LEFT JOIN AnexosG G ON G.tipo = 0 AND G.idG = X.id "
                                              "LEFT JOIN CartoesDep C ON C.idDep = X.id "
                                              "WHERE D.id = ? AND D.cod = ? AND D.status = 'A'"),
                               {in_.id, in_.idSocio, s_.codStr});
        // The member row is found even when the dependent is not, because the dependent is a LEFT
        // JOIN. A null X.id then means the dependent is missing or not at status 0, while no row
        // at all means the member is not active or not of this union.
        const bool found = q.next();
        if (!found || q.value(0).toInt() == 0)
            return kDependentMemberInArrears;
        if (in_.idSocio == 0)
            return kDependentMemberFirst;
        if (in_.id == 0)
            return kDependentFirst;
        if (q.value(1).isNull())
            return kHolderGone;
        if (!cpfValido(q.value(3).toString()))
            return kCheckCpfAndSave;
        if (q.value(2).toString().trimmed().isEmpty())
            return kDependentName;
        // The photo check asks only whether the dependent's type 0 attachment has any bytes.
        if (!q.value(4).toBool())
            return kDependentPhoto;
        take(q, 5);
        return std::nullopt;
    }
    case Holder::Collaborator: {
        if (in_.id == 0)
            return kCollaboratorFirst;
        // Only a collaborator of the session's union with Status 0 is found; his photo is checked
        // by the length of Foto.
        db::Query q = db::exec(db,
                               QStringLiteral("SELECT COALESCE(LENGTH(F.Foto), 0) > 0, C.id, C.status "
                                              "FROM Portal.Funcionarios F LEFT JOIN Portal.Cartoes C "
                                              "ON C.idFunc = F.id WHERE F.id = ? AND F.CodStr = ? AND F.Status = 0"),
                               {in_.id, s_.codStr});
        if (!q.next())
            return kHolderGone;
        if (!q.value(0).toBool())
            return kCollaboratorPhoto;
        take(q, 1);
        return std::nullopt;
    }
    }
    // Reached only for a kind value outside the enum.
    return kHolderGone;
}

std::optional<int> CardRequest::statusNow(QSqlDatabase db)
{
    return cardStatus(db, s_, in_.kind, in_.id);
}

bool CardRequest::change(QSqlDatabase db, const Stored& stored, int from, int to)
{
    const HolderTexts& t = texts(in_.kind);
    try {
        // The row is locked and re-read before writing. If it is gone or no longer in `from`,
        // Moved leaves the lambda and the write is dropped. The UPDATE keys on id alone, since the
        // locked read already matched the union.
        const Written w = applyOnce(db, s_.codStr, token_, [&] {
            const QVariant now = db::scalar(
                db, QStringLiteral("SELECT status FROM %1 WHERE id = ? AND codStr = ? FOR UPDATE").arg(t.table),
                {stored.rowId, s_.codStr});
            if (!now.isValid() || now.toInt() != from)
                throw Moved{};
            db::exec(db, QStringLiteral("UPDATE %1 SET status = ? WHERE id = ?").arg(t.table), {to, stored.rowId});
            return QString::number(to);
        });
        // The status comes from the outcome text applyOnce hands back, which here is the number of
        // `to` that the lambda produced.
        outcome_.status = w.outcome.toInt();
        return true;
    } catch (const Moved&) {
        moved(db);
        return false;
    }
}

bool CardRequest::request(QSqlDatabase db, int tipo)
{
    const HolderTexts& t = texts(in_.kind);
    try {
        applyOnce(db, s_.codStr, token_, [&] {
            // Still without a live request: another workstation may have
            // asked for this very card meanwhile.
            const QVariant now = db::scalar(
                db, QStringLiteral("SELECT status FROM %1 WHERE %2 = ? FOR UPDATE").arg(t.table, t.key), {in_.id});
            // No row reads as invalid and goes on to an insert, and a cancelled row may be reused.
            // Any other state means a live request exists, so nothing is written.
            if (now.isValid() && now.toInt() != kCancelado)
                throw Moved{};
            // One row per holder: a request after a cancellation overwrites it.
            db::exec(db,
                     QStringLiteral("INSERT INTO %1 (codStr, %2, data, status, tipo) VALUES (?, ?, NOW(), 1, ?) "
                                    "ON DUPLICATE KEY UPDATE codStr = VALUES(codStr), data = VALUES(data), "
                                    "status = 1, tipo = VALUES(tipo)")
                         .arg(t.table, t.key),
                     {s_.codStr, in_.id, tipo});
            // The row was written with the literal status 1, which is kSolicitado. Its UPDATE
            // branch runs only when the insert collides with a unique key.
            return QString::number(kSolicitado);
        });
        outcome_.status = kSolicitado;
        return true;
    } catch (const Moved&) {
        moved(db);
        return false;
    }
}

// Called after a Moved abort. The state is read afresh, outside the dropped work, so the button
// shows the real state and the message tells that nothing was saved.
void CardRequest::moved(QSqlDatabase db)
{
    outcome_.status = statusNow(db);
    outcome_.caption = stateCaption(in_.kind, outcome_.status);
    outcome_.message = kStateMoved;
}

void CardRequest::run(QSqlDatabase db)
{
    // Reset on every call, so a rerun after a lost link never carries the previous attempt's
    // fields.
    outcome_ = RequestOutcome();
    // Collaborators are the union's staff, not part of the members' area.
    if (in_.kind != Holder::Collaborator && !allowed(s_, Area::Members)) {
        outcome_.message = kNoTabPermission;
        return;
    }
    // Run again after a lost link, the action goes on from the state the
    // user was asked about: a change that committed is not read back as
    // the start of another.
    Stored stored;
    // A refused check is not cached, so a rerun checks again. A passed one is kept in seen_ and
    // reused.
    if (seen_) {
        stored = *seen_;
    } else {
        if (const std::optional<QString> refused = check(db, stored)) {
            outcome_.message = *refused;
            return;
        }
        seen_ = stored;
    }
    outcome_.checked = true;
    outcome_.status = stored.status;
    const HolderTexts& t = texts(in_.kind);
    const int status = stored.status.value_or(kCancelado);
    // A live request is a row in any state but 0. Each branch below asks at most one question (two
    // for state 1) and writes only when the answer and the locked row agree.
    if (stored.rowId != 0 && status != kCancelado) {
        // Set for every live request, whether or not the questions lead to a write.
        outcome_.countsChanged = t.counted;
        switch (status) {
        case kSolicitado:
            // In state 1, Yes cancels the request, and No offers the provisional card instead.
            if (asked_.askDestructive(kQuestionTitle, t.q1)) {
                if (change(db, stored, kSolicitado, kCancelado))
                    outcome_.caption = Caption{kPedirCartao};
            } else if (asked_.ask(kQuestionTitle, kPrintProvisional)) {
                outcome_.printProvisional = true;
            }
            break;
        case kNaGrafica:
            if (asked_.ask(kQuestionTitle, t.q2))
                outcome_.printProvisional = true;
            break;
        case kDespachado:
            // In state 3, Yes moves the card to 4 (in hand). The caption is then the picture only
            // where deliveredPictureAfterAnswer is set, which is the collaborator's entry.
            if (asked_.ask(kQuestionTitle, t.q3) && change(db, stored, kDespachado, kEmMaos))
                outcome_.caption = t.deliveredPictureAfterAnswer ? Caption{QString(), true}
                                                                 : Caption{QStringLiteral("Cartão\nENTREGUE")};
            break;
        case kEmMaos:
            if (asked_.askDestructive(kQuestionTitle, t.q4) && change(db, stored, kEmMaos, kCancelado)) {
                outcome_.caption = Caption{kPedirCartao};
                outcome_.message = kCardCancelled;
            }
            break;
        case kFotoRecusada:
            // State 5, a photo refused by the printer, is cancelled without a question.
            if (change(db, stored, kFotoRecusada, kCancelado)) {
                outcome_.caption = Caption{kPedirCartao};
                outcome_.message = kPhotoRefused;
            }
            break;
        default:
            // A state this system does not know: shown, never changed.
            outcome_.caption = stateCaption(in_.kind, status);
            break;
        }
        return;
    }
    // A new request, in the row of an earlier one when there is one.
    if (!chosen_)
        chosen_ = choose_ ? choose_() : std::nullopt;
    // chosen_ keeps the chooser's answer across reruns. The outer optional says the chooser was
    // asked; an inner nullopt means the user gave up or no chooser was given.
    if (!*chosen_)
        return;
    const Choice& c = **chosen_;
    // Only members pick a type; dependents and collaborators always request type 1. A member's
    // unknown type writes nothing.
    const int tipo = in_.kind == Holder::Member ? c.tipo : 1;
    if (in_.kind == Holder::Member && !cardType(tipo))
        return;
    // A false here means the row was taken meanwhile, and moved() has already filled the outcome.
    if (!request(db, tipo))
        return;
    outcome_.requested = true;
    outcome_.printProvisional = c.provisional;
    outcome_.caption = Caption{QStringLiteral("Cartão Solicitado")};
    outcome_.countsChanged = t.counted;
}

std::optional<int> cardStatus(QSqlDatabase db, const Session& s, Holder h, int id)
{
    // No id means no read: nullopt, as for a missing row.
    if (id == 0)
        return std::nullopt;
    QString sql;
    // Each statement joins the holder to the session's union, so an id of another union reads as
    // no row.
    switch (h) {
    case Holder::Member:
        sql = QStringLiteral("SELECT C.status FROM Cartoes C JOIN DADOS D ON D.id = C.idSocio AND D.cod = ? "
                             "WHERE C.idSocio = ?");
        break;
    case Holder::Dependent:
        sql = QStringLiteral("SELECT C.status FROM CartoesDep C JOIN DEPENDENTES X ON X.id = C.idDep "
                             "JOIN DADOS D ON D.id = X.idSocio AND D.cod = ? WHERE C.idDep = ?");
        break;
    case Holder::Collaborator:
        sql = QStringLiteral("SELECT C.status FROM Portal.Cartoes C JOIN Portal.Funcionarios F ON F.id = C.idFunc "
                             "AND F.CodStr = ? WHERE C.idFunc = ?");
        break;
    }
    // Every statement binds the union code first and the id second. A missing row comes back
    // invalid and yields nullopt.
    const QVariant v = db::scalar(db, sql, {s.codStr, id});
    if (!v.isValid())
        return std::nullopt;
    return v.toInt();
}

CardCounts cardCounts(QSqlDatabase db, const Session& s)
{
    CardCounts c;
    // Two grouped counts joined by UNION ALL, tagged 0 for members and 1 for collaborators in the
    // first column. Only active members ('A') and collaborators with Status 0 are counted.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT 0, C.status, COUNT(C.id) FROM Cartoes C "
                                          "JOIN DADOS D ON D.id = C.idSocio AND D.status = 'A' "
                                          "WHERE C.codStr = ? AND C.status BETWEEN 1 AND 4 GROUP BY C.status "
                                          "UNION ALL "
                                          "SELECT 1, C.status, COUNT(C.id) FROM Portal.Cartoes C "
                                          "JOIN Portal.Funcionarios F ON F.id = C.idFunc AND F.Status = 0 "
                                          "WHERE C.codStr = ? AND C.status BETWEEN 1 AND 4 GROUP BY C.status"),
                           {s.codStr, s.codStr});
    while (q.next()) {
        const int status = q.value(1).toInt();
        // The guard keeps the index inside the five-element arrays: a row (0, 2, 7) sets
        // members[2] = 7.
        if (status < 1 || status > 4)
            continue;
        (q.value(0).toInt() == 0 ? c.members : c.collaborators)[status] = q.value(2).toInt();
    }
    return c;
}

}  // namespace qv::cards
