/*
 * Reads where the union's card requests and card holders stand, and turns the request rows into a
 * printable sheet. Both queries take the union from the session's codStr and join only members
 * whose status is 'A'. cardRequests and cardList each map their enum choice onto a fixed SQL
 * fragment and copy the rows into plain structs. cardRequestFields and cardRequestCells must keep
 * the same six columns in the same order, because cardRequestSheet pairs them.
 */
#include "cards/cardlists.h"

#include "db/database.h"

namespace qv::cards {

const QStringList& requestOrderNames()
{
    static const QStringList l{QStringLiteral("Nome do Sócio"), QStringLiteral("Situação do cartão"),
                               QStringLiteral("Tipo do Cartão")};
    return l;
}

QList<CardRequestRow> cardRequests(QSqlDatabase db, const Session& s, RequestOrder order)
{
    // Fixed texts only: the order is one of three, never typed.
    QString orderBy;
    // Every order ends in D.nome, C.id, so equal labels or equal names still come back in a stable
    // order. The label texts start with "1." to "4.", so sorting the Situacao text also sorts by
    // status number.
    switch (order) {
    case RequestOrder::Nome: orderBy = QStringLiteral("D.nome, C.id"); break;
    case RequestOrder::Situacao: orderBy = QStringLiteral("Situacao, D.nome, C.id"); break;
    case RequestOrder::Tipo: orderBy = QStringLiteral("Tipo, D.nome, C.id"); break;
    }
    // The CASE has no ELSE, so a status of 5 gives a NULL Situacao, which sorts ahead of the
    // labels in ascending order. C.status > 0 drops cancelled requests. codStr is bound twice:
    // once for the member's union (D.cod) and once for the request's (C.codStr).
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT CASE C.status WHEN 1 THEN '1. Solicitado' WHEN 2 THEN '2. Na gráfica' "
                       "WHEN 3 THEN '3. Despachado' WHEN 4 THEN '4. Em mãos' END Situacao, "
                       "CASE C.tipo WHEN 1 THEN 'Padrão' WHEN 2 THEN 'Jovem' WHEN 3 THEN 'Aposentado' "
                       "WHEN 4 THEN 'Mulher' WHEN 5 THEN 'Assalariado' WHEN 6 THEN '+ Viagem' END Tipo, "
                       "C.data, D.nome, D.matricula, D.cpf FROM Cartoes C "
                       "JOIN DADOS D ON D.id = C.idSocio AND D.cod = ? AND D.status = 'A' "
                       "WHERE C.codStr = ? AND C.status > 0 ORDER BY ")
            + orderBy,
        {s.codStr, s.codStr});
    QList<CardRequestRow> out;
    while (q.next()) {
        CardRequestRow r;
        // Columns are read by position, so they follow the SELECT list: Situacao, Tipo, data,
        // nome, matricula, cpf.
        r.situacao = q.value(0).toString();
        r.tipo = q.value(1).toString();
        r.data = q.value(2).toDateTime();
        r.nome = q.value(3).toString();
        r.matricula = q.value(4).toString();
        r.cpf = q.value(5).toString();
        out << r;
    }
    return out;
}

QStringList cardRequestFields()
{
    return {QStringLiteral("Situacao"), QStringLiteral("Tipo"),      QStringLiteral("data"),
            QStringLiteral("nome"),     QStringLiteral("matricula"), QStringLiteral("cpf")};
}

QList<QStringList> cardRequestCells(const QList<CardRequestRow>& rows)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const CardRequestRow& r : rows)
        out << QStringList{r.situacao,
                           r.tipo,
                           r.data.isValid() ? r.data.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString(),
                           r.nome,
                           r.matricula,
                           r.cpf};
    return out;
}

printing::Sheet cardRequestSheet(const QList<CardRequestRow>& rows)
{
    return {cardRequestFields(), cardRequestCells(rows), {}};
}

const QStringList& cardListKindNames()
{
    static const QStringList l{QStringLiteral("Somente quem possui cartão LAVRANA+"),
                               QStringLiteral("Somente quem NÃO possui cartão LAVRANA+"),
                               QStringLiteral("Listar todos sócios")};
    return l;
}

QList<CardListRow> cardList(QSqlDatabase db, const Session& s, CardListKind kind)
{
    QString filter;
    switch (kind) {
    case CardListKind::ComCartao: filter = QStringLiteral(" WHERE L.cartao = 1"); break;
    case CardListKind::SemCartao: filter = QStringLiteral(" WHERE L.cartao = 0"); break;
    case CardListKind::Todos: break;
    }
    // cartao counts any request whose status is not 0, so a refused photo (5) counts as having a
    // card. Ordering by L.id after L.nome keeps members with the same name in a fixed order.
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT L.matricula, L.cpf, L.nome, L.termo, L.cartao FROM (SELECT D.id, D.matricula, D.cpf, "
                       "D.nome, EXISTS(SELECT 1 FROM ANEXOS A WHERE A.idSocio = D.id AND A.termo = 1) termo, "
                       "EXISTS(SELECT 1 FROM Cartoes CC WHERE CC.idSocio = D.id AND CC.status <> 0) cartao "
                       "FROM DADOS D WHERE D.cod = ? AND D.status = 'A') L")
            + filter + QStringLiteral(" ORDER BY L.nome, L.id"),
        {s.codStr});
    QList<CardListRow> out;
    while (q.next()) {
        CardListRow r;
        r.matricula = q.value(0).toString();
        r.cpf = q.value(1).toString();
        r.nome = q.value(2).toString();
        r.termo = q.value(3).toBool();
        r.cartao = q.value(4).toBool();
        out << r;
    }
    return out;
}

}  // namespace qv::cards
