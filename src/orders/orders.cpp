/*
 * Places orders against a union's agreement offers, takes their payments and deletes them, and
 * reads the order list and the data of the printed term. An order with a down payment, and every
 * payment in money, goes through recibos::salvar. Its antes hook locks and checks the offer or the
 * order, and its dentro hook writes the payment row with the new receipt id. Orders without a down
 * payment, and payments by agreement, use cashbook::write and make no receipt. Each write first
 * bumps revisao on the offer or order row, so writes on one row wait for each other before
 * re-reading sums with locking reads.
 */
#include "orders/orders.h"

#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/caixa.h"
#include "cashbook/recibos.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "db/text.h"

namespace qv::orders {

namespace {

// The refusal outcome: only the message is set.
OrderOutcome refused(const QString& message)
{
    OrderOutcome o;
    o.message = message;
    return o;
}

// The cancel outcome: only the cancelled flag is set, with no message.
OrderOutcome cancelled()
{
    OrderOutcome o;
    o.cancelled = true;
    return o;
}

// An offer whose stock was given is held to it from its first order; one
// of stock 0 takes its first order unchecked, and is held to 0 after it
// (its availability then reads "Estoque não informado").
bool exceedsStock(Money stock, Money used, Money qtde)
{
    // Example: with stock 10 and 8 used, qtde 3 exceeds (11 > 10) and qtde 2 does not. With stock
    // 0 and nothing used, qtde 3 passes; after that, used 3 > 0, so any further order exceeds
    // stock 0.
    return (stock > Money() || used > Money()) && used + qtde > stock;
}

// The stock as it stands, read without a lock: only to choose which
// refusal an order that is refused anyway shows first.
bool exceedsStockNow(QSqlDatabase db, const QString& codStr, const OrderInput& in)
{
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT S.Qtde, (SELECT IFNULL(SUM(P.Qtde), 0) FROM Pedidos P "
                                          "WHERE P.idPedidoS = S.id AND P.Status <> 5) FROM PedidosS S "
                                          "WHERE S.id = ? AND S.CodStr = ?"),
                           {in.idOferta, codStr});
    // A missing offer gives false, which leaves the other refusal to be shown.
    return q.next() && exceedsStock(Money::fromSql(q.value(0)), Money::fromSql(q.value(1)), in.qtde);
}

struct Placed {
    int idPedido = 0;
    QString descricao;
};

// Inside the order's transaction: the offer's row written first (it is
// locked, and on a cluster two orders of one offer collide on it), so
// orders of one offer are made one after the other and each sees the ones
// before.
Placed writeOrder(QSqlDatabase db, const QString& codStr, const OrderInput& in)
{
    // Also catches an offer that is deleted (Status not 0) or past its due date by the server's
    // day; both report kNeedOferta.
    if (db::exec(db,
                 QStringLiteral("UPDATE PedidosS SET revisao = revisao + 1 WHERE id = ? AND CodStr = ? "
                                "AND Status = 0 AND Vencimento >= CURDATE()"),
                 {in.idOferta, codStr})
            .rowsAffected()
        != 1)
        throw Refused{kNeedOferta};
    // A locking read: it sees the orders committed while this one waited.
    db::Query used = db::exec(db,
                              QStringLiteral("SELECT IFNULL(SUM(P.Qtde), 0), (SELECT COUNT(*) FROM DADOS D WHERE D.id = ? "
                                             "AND D.cod = ? AND D.status = 'A'), "
                                             "(SELECT S.Qtde FROM PedidosS S WHERE S.id = ?), "
                                             "(SELECT S.Descricao FROM PedidosS S WHERE S.id = ?) FROM Pedidos P "
                                             "WHERE P.idPedidoS = ? AND P.codStr = ? AND P.Status <> 5 LOCK IN SHARE MODE"),
                              {in.idSocio, codStr, in.idOferta, in.idOferta, in.idOferta, codStr});
    // An aggregate without GROUP BY always yields one row, so the result of next() is not checked.
    used.next();
    const Money stock = Money::fromSql(used.value(2));
    Placed p;
    p.descricao = used.value(3).toString();
    // Stock is checked before the member, so a full offer is reported even for a member who is not
    // active.
    if (exceedsStock(stock, Money::fromSql(used.value(0)), in.qtde))
        throw Refused{kStockExceeded};
    if (used.value(1).toInt() == 0)
        throw Refused{kSocioInvalido};
    // Only a down payment equal to the whole total marks the order paid (Status 1). Example: with
    // total 100, entrada 100 gives 1 and entrada 40 gives 0.
    const bool paid = in.entrada > Money() && in.entrada == in.total;
    p.idPedido = int(db::insert(db,
                                QStringLiteral("INSERT INTO Pedidos (codStr, idPedidoS, idSocio, Valor, Qtde, Data, "
                                               "Status, vencimento) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                {codStr, in.idOferta, in.idSocio, in.total.toSql(), in.qtde.toSql(),
                                 dates::toSql(in.data), paid ? 1 : 0, dates::toSql(in.vencimento)}));
    return p;
}

void writePayment(QSqlDatabase db, int idPedido, Money valor, const QDate& data, qint64 idRecibo, const QString& acordo)
{
    // A payment by agreement gets idRecibo 0 and a reason; a payment in money gets a receipt id
    // and an empty reason.
    db::exec(db,
             QStringLiteral("INSERT INTO PagPedidos (idPedidos, valor, data, idRecibo, acordo) VALUES (?, ?, ?, ?, ?)"),
             {idPedido, valor.toSql(), dates::toSql(data), idRecibo, acordo});
}

struct OrderState {
    Money valor;
    Money pago;
    int idSocio = 0;
    int idOferta = 0;
    QString descricao;
};

// The order as the payment checks see it; live orders of the union only.
std::optional<OrderState> readOrder(QSqlDatabase db, const QString& codStr, int idPedido)
{
    // Read without locks and used only for the early checks; lockForPayment reads again under
    // lock. The LEFT JOIN leaves descricao empty when the offer row is gone.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT P.Valor, (SELECT IFNULL(SUM(G.valor), 0) FROM PagPedidos G "
                                          "WHERE G.idPedidos = P.id), P.idSocio, P.idPedidoS, PS.Descricao "
                                          "FROM Pedidos P LEFT JOIN PedidosS PS ON PS.id = P.idPedidoS "
                                          "WHERE P.id = ? AND P.codStr = ? AND P.Status <> 5"),
                           {idPedido, codStr});
    if (!q.next())
        return std::nullopt;
    return OrderState{Money::fromSql(q.value(0)), Money::fromSql(q.value(1)), q.value(2).toInt(), q.value(3).toInt(),
                      q.value(4).toString()};
}

// Inside the payment's transaction: the order's row written (locked, and
// on a cluster two payments of one order collide on it), then what was
// paid read again, so two payments of one order never both pass the check.
// True when this payment completes the total.
bool lockForPayment(QSqlDatabase db, const QString& codStr, int idPedido, Money valor, bool whole)
{
    // A deleted order (Status 5) touches no row and is refused as gone.
    if (db::exec(db,
                 QStringLiteral("UPDATE Pedidos SET revisao = revisao + 1 WHERE id = ? AND codStr = ? AND Status <> 5"),
                 {idPedido, codStr})
            .rowsAffected()
        != 1)
        throw Refused{kOrderGone};
    // A locking read of the payments: it sees those committed while this
    // one waited; the order's own row is this transaction's already.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT (SELECT Valor FROM Pedidos WHERE id = ?), IFNULL(SUM(valor), 0) "
                                          "FROM PagPedidos WHERE idPedidos = ? LOCK IN SHARE MODE"),
                           {idPedido, idPedido});
    // A single aggregate row, as in writeOrder.
    q.next();
    const Money total = Money::fromSql(q.value(0));
    const Money pago = Money::fromSql(q.value(1));
    // Example: with total 100 and 60 paid, valor 40 passes and closes the order, and valor 50 is
    // an overpayment. With whole set, valor 30 is refused as not whole.
    if (pago + valor > total)
        throw Refused{kOverpayment};
    if (whole && pago + valor != total)
        throw Refused{kAgreementNotWhole};
    return pago + valor == total;
}

void closeOrder(QSqlDatabase db, const QString& codStr, int idPedido)
{
    // Status 1: the order is fully paid.
    db::exec(db, QStringLiteral("UPDATE Pedidos SET Status = 1 WHERE id = ? AND codStr = ?"), {idPedido, codStr});
}

// The order receipt of a payment in money: the cash book's entry receipt
// of kind 'C', two copies, its one item pointing to the offer.
recibos::ReceiptInput orderReceipt(int idSocio, int idOferta, const QString& descricao, Money valor, Forma forma,
                                   int idConta, const QDate& data)
{
    recibos::ReceiptInput r;
    r.lado = printing::ReceiptSide::Entrada;
    r.tipo = QLatin1Char('C');
    r.area = Area::Agreements;
    r.data = data;
    r.contraparte = recibos::Contraparte::Socio;
    r.idNome = idSocio;
    // A deposit is written as 'C' with the account, cash as 'D'.
    r.forma = forma == Forma::Deposito ? recibos::Forma::Cheque : recibos::Forma::Dinheiro;
    r.idConta = forma == Forma::Deposito ? idConta : 0;
    recibos::Item item;
    item.quantidade = 1;
    item.valor = valor;
    item.idRubrica = idOferta;
    item.descricao = descricao;
    r.itens = {item};
    r.duasVias = true;
    return r;
}

OrderOutcome fromReceipt(const recibos::Outcome& o)
{
    OrderOutcome out;
    out.ok = o.ok;
    out.cancelled = o.cancelled;
    out.message = o.message;
    // The receipt is copied only when ok, so callers may read out.recibo after checking ok.
    if (o.ok)
        out.recibo = o.recibo;
    return out;
}

}  // namespace

Money orderTotal(Money qtde, Money valorUnitario)
{
    // A zero or negative quantity gives a total of 0.
    if (qtde <= Money())
        return Money();
    // Hundredths of a unit times cents per unit: cents × 100.
    const qint64 x = qtde.cents() * valorUnitario.cents();
    // Rounds half up. Example: qtde 2.50 (250) times 3.33 (333 cents) gives 83250, and (83250 +
    // 50) / 100 = 833, that is 8.33.
    return Money::fromCents((x + 50) / 100);
}

std::optional<QString> checkOrder(const OrderInput& in, const QDate& today)
{
    // The first failing check, in the order of these lines, is returned; a down payment above the
    // total is reported even before a missing member.
    if (in.entrada > in.total)
        return kDownPaymentTooLarge;
    if (in.idSocio <= 0)
        return kNeedSocio;
    if (in.total <= Money())
        return kBadTotal;
    if (in.qtde <= Money())
        return kBadQtde;
    if (!dates::isGiven(in.data))
        return kNeedData;
    // A contract due today passes; a missing or earlier due date is refused.
    if (!dates::isGiven(in.vencimento) || in.vencimento < today)
        return kContractPastDue;
    if (in.forma == Forma::Deposito && in.idConta <= 0)
        return kBadConta;
    if (auto bad = checkAmount(in.total, kTotalMax))
        return bad;
    if (auto bad = checkAmount(in.qtde, kQtdeMax))
        return bad;
    // The cash book's movement-date rules apply to the order date.
    if (auto bad = caixa::checkMovementDate(in.data, today))
        return bad;
    return std::nullopt;
}

OrderOutcome placeOrder(TDM& dm, const OrderInput& in, const QDate& today)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::Agreements))
        return refused(kNoTabPermission);
    if (in.idOferta <= 0)
        return refused(kNeedOferta);
    if (const auto bad = checkOrder(in, today)) {
        // The stock is the first check: it wins over the others.
        bool stock = false;
        try {
            // A false from dm.run ends as a cancel; a database error shows its own message instead
            // of either refusal.
            if (!dm.run([&] { stock = exceedsStockNow(dm.db(), s.codStr, in); }))
                return cancelled();
        } catch (const db::DbError& e) {
            return refused(failureMessage(e));
        }
        return refused(stock ? kStockExceeded : *bad);
    }

    if (in.entrada <= Money()) {
        // Nothing paid: no receipt, no payment row, no till.
        const Outcome o = cashbook::write(dm, [&] { return writeOrder(dm.db(), s.codStr, in).idPedido; });
        OrderOutcome out;
        out.ok = o.ok;
        out.cancelled = o.cancelled;
        out.message = o.message;
        out.idPedido = o.id;
        return out;
    }

    Placed placed;
    // The receipt is built before the order exists, so its item has no description yet; it is
    // filled in after the save.
    recibos::ReceiptInput r = orderReceipt(in.idSocio, in.idOferta, QString(), in.entrada, in.forma, in.idConta, in.data);
    // antes writes the order inside the receipt's transaction. dentro then writes the down payment
    // against placed.idPedido with the new receipt id, so it needs antes to have run first.
    r.antes = [&](QSqlDatabase db) { placed = writeOrder(db, s.codStr, in); };
    r.dentro = [&](QSqlDatabase db, qint64 idRecibo, int) { writePayment(db, placed.idPedido, in.entrada, in.data, idRecibo, {}); };
    OrderOutcome out = fromReceipt(recibos::salvar(dm, r));
    if (!out.ok)
        return out;
    if (placed.idPedido == 0 || placed.descricao.isEmpty()) {
        // A repeat after a lost reply: the first run wrote the order.
        try {
            dm.run([&] {
                // The order is found through the receipt id on its payment row; if nothing
                // matches, placed keeps what it had.
                db::Query q = db::exec(dm.db(),
                                       QStringLiteral("SELECT P.id, PS.Descricao FROM PagPedidos G "
                                                      "JOIN Pedidos P ON P.id = G.idPedidos AND P.codStr = ? "
                                                      "LEFT JOIN PedidosS PS ON PS.id = P.idPedidoS WHERE G.idRecibo = ?"),
                                       {s.codStr, out.recibo->idRecibo});
                if (q.next())
                    placed = {q.value(0).toInt(), q.value(1).toString()};
            });
        } catch (const db::DbError&) {
        }
    }
    out.idPedido = placed.idPedido;
    // Puts the offer's description into the receipt's single item now that it is known.
    if (!out.recibo->itens.isEmpty())
        out.recibo->itens[0].descricao = placed.descricao;
    return out;
}

QVector<Order> loadOrders(QSqlDatabase db, const QString& codStr, int status)
{
    QVector<Order> out;
    // Columns are read by position in the select order of qryPedidos; `status` is handed to the
    // dataset as given.
    db::Query q = db::openDataset(db, QStringLiteral("qryPedidos"),
                                  {{QStringLiteral("CodStr"), codStr}, {QStringLiteral("Status"), status}});
    while (q.next()) {
        Order o;
        o.idSocio = q.value(0).toInt();
        o.nome = q.value(1).toString();
        o.data = dates::fromSql(q.value(2));
        o.qtde = Money::fromSql(q.value(3));
        o.valor = Money::fromSql(q.value(4));
        o.descricao = q.value(5).toString();
        o.idPedido = q.value(6).toInt();
        o.idOferta = q.value(7).toInt();
        o.pago = Money::fromSql(q.value(8));
        o.acordo = q.value(9).toString();
        out << o;
    }
    return out;
}

QString agreementText(const Order& o)
{
    // A reason made only of blanks shows kNoReason.
    return o.acordo.trimmed().isEmpty() ? kNoReason : o.acordo;
}

OrderOutcome payOrder(TDM& dm, const PaymentInput& in)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::Agreements))
        return refused(kNoTabPermission);
    // A non-positive id is a cancel, not a refusal.
    if (in.idPedido <= 0)
        return cancelled();
    if (in.valor <= Money())
        return refused(kBadPayment);
    std::optional<OrderState> order;
    try {
        // This read takes no lock; its checks only refuse early, and lockForPayment repeats them
        // inside the write.
        if (!dm.run([&] { order = readOrder(dm.db(), s.codStr, in.idPedido); }))
            return cancelled();
    } catch (const db::DbError& e) {
        return refused(failureMessage(e));
    }
    if (!order)
        return refused(kOrderGone);
    if (order->pago + in.valor > order->valor)
        return refused(kOverpayment);
    if (in.forma == Forma::Deposito && in.idConta <= 0)
        return refused(kBadConta);
    const bool acordo = in.forma == Forma::Acordo;
    // An agreement must settle the remaining balance exactly. Example: with total 100 and 60 paid,
    // only 40 is accepted.
    if (acordo && order->pago + in.valor != order->valor)
        return refused(kAgreementNotWhole);
    if (auto bad = caixa::checkMovementDate(in.data))
        return refused(*bad);

    if (acordo) {
        // Asked only after every other check, so a refused payment never prompts for a reason;
        // closing the prompt cancels.
        const std::optional<QString> motivo = dm.dialogs().input(kReasonTitle, kReasonPrompt, false);
        if (!motivo)
            return cancelled();
        if (auto bad = text::checkLength(*motivo, kAcordoMax, QStringLiteral("Motivo")))
            return refused(*bad);
        // No receipt and no till: the payment row carries the reason.
        const Outcome o = cashbook::write(dm, [&] {
            QSqlDatabase db = dm.db();
            // With whole set, a pass means paid plus valor equals the total, so an agreement
            // payment that gets through always closes the order.
            const bool closes = lockForPayment(db, s.codStr, in.idPedido, in.valor, true);
            writePayment(db, in.idPedido, in.valor, in.data, 0, *motivo);
            if (closes)
                closeOrder(db, s.codStr, in.idPedido);
            return in.idPedido;
        });
        OrderOutcome out;
        out.ok = o.ok;
        out.cancelled = o.cancelled;
        out.message = o.message;
        out.idPedido = in.idPedido;
        return out;
    }

    bool closes = false;
    recibos::ReceiptInput r =
        orderReceipt(order->idSocio, order->idOferta, order->descricao, in.valor, in.forma, in.idConta, in.data);
    // closes is set by antes and read by dentro.
    r.antes = [&](QSqlDatabase db) { closes = lockForPayment(db, s.codStr, in.idPedido, in.valor, false); };
    r.dentro = [&](QSqlDatabase db, qint64 idRecibo, int) {
        writePayment(db, in.idPedido, in.valor, in.data, idRecibo, {});
        if (closes)
            closeOrder(db, s.codStr, in.idPedido);
    };
    OrderOutcome out = fromReceipt(recibos::salvar(dm, r));
    out.idPedido = in.idPedido;
    return out;
}

Outcome deleteOrder(TDM& dm, int idPedido)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::Agreements))
        return Outcome::refused(kNoTabPermission);
    if (idPedido <= 0)
        return Outcome::cancel();
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        // lockForPayment's UPDATE on this same row waits for this lock, so no payment lands
        // between the count below and the status change.
        if (!db::exec(db, QStringLiteral("SELECT id FROM Pedidos WHERE id = ? AND codStr = ? AND Status <> 5 FOR UPDATE"),
                      {idPedido, s.codStr})
                 .next())
            throw Refused{kOrderGone};
        if (db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PagPedidos WHERE idPedidos = ? LOCK IN SHARE MODE"),
                       {idPedido})
                .toInt()
            > 0)
            throw Refused{kOrderHasPayments};
        // Status 5 takes the order out of readOrder, availability and the stock sums; the row
        // itself stays.
        db::exec(db, QStringLiteral("UPDATE Pedidos SET Status = 5 WHERE id = ? AND codStr = ?"), {idPedido, s.codStr});
        return idPedido;
    });
}

std::optional<TermData> loadTerm(QSqlDatabase db, const Session& s, int idPedido, bool reprint, const QDate& hoje)
{
    // The order is read whatever its status; devido is its total minus everything already paid on
    // it.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT D.nome, D.ci, D.cpf, D.endereco, D.localidade, P.Qtde, P.vencimento, "
                                          "PS.Medida, PS.Descricao, P.Valor - (SELECT IFNULL(SUM(G.valor), 0) "
                                          "FROM PagPedidos G WHERE G.idPedidos = P.id) "
                                          "FROM Pedidos P JOIN DADOS D ON D.id = P.idSocio AND D.cod = P.codStr "
                                          "LEFT JOIN PedidosS PS ON PS.id = P.idPedidoS "
                                          "WHERE P.id = ? AND P.codStr = ?"),
                           {idPedido, s.codStr});
    if (!q.next())
        return std::nullopt;
    TermData t;
    t.nome = q.value(0).toString();
    t.ci = q.value(1).toString();
    t.cpf = q.value(2).toString();
    t.endereco = q.value(3).toString();
    t.localidade = q.value(4).toString();
    t.qtde = Money::fromSql(q.value(5));
    t.vencimento = dates::fromSql(q.value(6));
    // A null Medida, from an offer row that is gone, becomes -1 and so an empty unit in both
    // branches.
    const int medida = q.value(7).isNull() ? -1 : q.value(7).toInt();
    // A reprint uses medidaCurta's spelling, while the first print uses the upper-case "SACAS" and
    // "KG".
    if (reprint) {
        t.unidade = medidaCurta(medida);
    } else {
        static const char* const kListed[] = {"SACAS", "KG", "Unidades"};
        t.unidade = medida >= 0 && medida <= 2 ? QString::fromLatin1(kListed[medida]) : QString();
    }
    t.descricao = q.value(8).toString();
    t.devido = Money::fromSql(q.value(9));
    t.lugar = s.sindicato;
    t.hoje = hoje;
    return t;
}

}  // namespace qv::orders
