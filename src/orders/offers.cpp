/*
 * Registers, lists, sorts and deletes a union's agreement offers, and reports how much of one is
 * already ordered. Registration checks the input in a fixed order and writes through
 * cashbook::write, whose lambda returns the new id and throws Refused to abort. Deletion goes
 * through the same path and locks rows so that no order slips in. The list comes from the
 * qryPedidosS dataset as display text and is sorted in memory. availability sums the offer's
 * orders whose status is not 5.
 */
#include "orders/offers.h"

#include <algorithm>

#include "app/datamodule.h"
#include "app/session.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "db/text.h"

namespace qv::orders {

QString medidaCurta(int medida)
{
    // Maps the stored Medida values; anything outside 0–2 gives an empty string.
    switch (medida) {
    case 0: return QStringLiteral("Sacas");
    case 1: return QStringLiteral("Kg");
    case 2: return QStringLiteral("Unidades");
    default: return QString();
    }
}

Outcome registerOffer(TDM& dm, const OfferInput& in, const QDate& today)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::Agreements))
        return Outcome::refused(kNoTabPermission);
    // Trimmed before the empty check, so a description of spaces only is refused; the trimmed text
    // is what gets measured and then stored in upper case.
    const QString descricao = in.descricao.trimmed();
    if (descricao.isEmpty())
        return Outcome::refused(kNeedDescricao);
    // A due date of today passes; only an invalid or earlier one is refused.
    if (!in.vencimento.isValid() || in.vencimento < today)
        return Outcome::refused(kOfferPastDue);
    // The refusals come in the order of these lines, so a bad species is reported before a missing
    // medida or an overlong text.
    if (in.especie <= 0)
        return Outcome::refused(kBadEspecie);
    if (in.medida < 0 || in.medida > 2)
        return Outcome::refused(kNeedMedida);
    if (auto bad = text::checkLength(descricao, kDescricaoMax, QStringLiteral("Descrição")))
        return Outcome::refused(*bad);
    if (auto bad = text::checkLength(in.rContabil, kRubricaMax, QStringLiteral("Rubrica Contábil")))
        return Outcome::refused(*bad);
    if (auto bad = checkAmount(in.valor, kValorMax))
        return Outcome::refused(*bad);
    if (auto bad = checkAmount(in.qtde, kQtdeMax))
        return Outcome::refused(*bad);
    // Any safra other than 1 is stored as 0, and every new offer starts at Status 0.
    return cashbook::write(dm, [&] {
        // The species is read by the insert itself: one that is gone writes nothing.
        db::Query q = db::exec(dm.db(),
                               QStringLiteral("INSERT INTO PedidosS (CodStr, Descricao, Valor, Qtde, Especie, Medida, "
                                              "Vencimento, Safra, rContabil, Status) "
                                              "SELECT ?, ?, ?, ?, E.Id, ?, ?, ?, ?, 0 FROM Especies E WHERE E.Id = ?"),
                               {s.codStr, descricao.toUpper(), in.valor.toSql(), in.qtde.toSql(), in.medida,
                                dates::toSql(in.vencimento), in.safra == 1 ? 1 : 0, in.rContabil, in.especie});
        // Zero rows means the species id is not in Especies; the throw abandons the write and
        // becomes the kBadEspecie refusal.
        if (q.rowsAffected() != 1)
            throw Refused{kBadEspecie};
        return int(q.lastInsertId());
    });
}

QDate Offer::dueDate() const
{
    // The text is compared, so only the exact "SEM VENCIMENTO" maps to a null date; anything else
    // is parsed as screen text.
    return vencimento == kSemVencimentoText ? QDate() : dates::fromScreen(vencimento);
}

QVector<Offer> loadOffers(QSqlDatabase db, const QString& codStr)
{
    QVector<Offer> out;
    db::Query q = db::openDataset(db, QStringLiteral("qryPedidosS"), {{QStringLiteral("CodStr"), codStr}});
    while (q.next()) {
        Offer o;
        // Columns are read by position, so they follow the select order of qryPedidosS.
        o.id = q.value(0).toInt();
        o.descricao = q.value(1).toString();
        o.vencimento = q.value(2).toString();
        o.especie = q.value(3).toString();
        o.tipo = q.value(4).toString();
        o.valor = Money::fromSql(q.value(5));
        o.qtde = Money::fromSql(q.value(6));
        o.medida = q.value(7).toString();
        o.rContabil = q.value(8).toString();
        out << o;
    }
    return out;
}

void sortOffers(QVector<Offer>& offers, OfferColumn column, bool descending)
{
    // Returns a reference into the offer itself, so no string is copied for each comparison.
    auto text = [column](const Offer& o) -> const QString& {
        switch (column) {
        case OfferColumn::Vencimento: return o.vencimento;
        case OfferColumn::Especie: return o.especie;
        case OfferColumn::Tipo: return o.tipo;
        case OfferColumn::Medida: return o.medida;
        default: return o.descricao;
        }
    };
    auto less = [&](const Offer& a, const Offer& b) {
        if (column == OfferColumn::Valor)
            return a.valor < b.valor;
        if (column == OfferColumn::Qtde)
            return a.qtde < b.qtde;
        // Text compares ignore letter case, and a due date kept as "dd/mm/yyyy" sorts by its day
        // first.
        return QString::compare(text(a), text(b), Qt::CaseInsensitive) < 0;
    };
    // Descending swaps the arguments instead of negating the result, so equal rows still compare
    // false and stable_sort keeps their order.
    std::stable_sort(offers.begin(), offers.end(),
                     [&](const Offer& a, const Offer& b) { return descending ? less(b, a) : less(a, b); });
}

QString Availability::disponivelText() const
{
    // Negative means more was ordered than the stock holds. Example: stock 0 with 5 ordered gives
    // −5, which is shown as kStockUnknown.
    return disponivel < Money() ? kStockUnknown : disponivel.toPlain();
}

std::optional<Availability> availability(QSqlDatabase db, const QString& codStr, int idOferta)
{
    // The grouping makes a missing offer, or one of another union, return no row, hence nullopt.
    // COUNT(P.id) counts only matched orders and is 0 when there are none.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT S.Qtde, IFNULL(SUM(P.Qtde), 0), COUNT(P.id) FROM PedidosS S "
                                          "LEFT JOIN Pedidos P ON P.idPedidoS = S.id AND P.Status <> 5 "
                                          "WHERE S.id = ? AND S.CodStr = ? GROUP BY S.id, S.Qtde"),
                           {idOferta, codStr});
    if (!q.next())
        return std::nullopt;
    Availability a;
    a.usada = Money::fromSql(q.value(1));
    a.socios = q.value(2).toInt();
    a.disponivel = Money::fromSql(q.value(0)) - a.usada;
    return a;
}

Outcome deleteOffer(TDM& dm, int idOferta)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::Agreements))
        return Outcome::refused(kNoTabPermission);
    // A non-positive id is a cancel rather than a refusal: no message is shown.
    if (idOferta <= 0)
        return Outcome::cancel();
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        // The offer's row is what a new order locks: no order slips in
        // between the look at its open orders and the deletion.
        if (!db::exec(db,
                      QStringLiteral("SELECT id FROM PedidosS WHERE id = ? AND CodStr = ? AND Status = 0 FOR UPDATE"),
                      {idOferta, s.codStr})
                 .next())
            throw Refused{kOfferGone};
        // A locking read: the orders committed while this one waited count.
        if (db::scalar(db,
                       QStringLiteral("SELECT COUNT(*) FROM Pedidos WHERE idPedidoS = ? AND codStr = ? AND Status = 0 "
                                      "LOCK IN SHARE MODE"),
                       {idOferta, s.codStr})
                .toInt()
            > 0)
            throw Refused{kOfferHasOrders};
        // The offer gets Status 1 rather than being deleted, so rows in Pedidos that point to it
        // keep their idPedidoS target.
        db::exec(db, QStringLiteral("UPDATE PedidosS SET Status = 1 WHERE id = ? AND CodStr = ?"), {idOferta, s.codStr});
        return idOferta;
    });
}

QVector<Especie> loadSpecies(QSqlDatabase db)
{
    QVector<Especie> out;
    // Not filtered by union: every species is returned.
    db::Query q = db::exec(db, QStringLiteral("SELECT Id, Nome FROM Especies ORDER BY Nome"));
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

}  // namespace qv::orders
