/*
 * Hands out receipt numbers through the database functions incRecS and incRecE, formats them as
 * six digits, and reads the stored counters from Config. When `mesmo` is set, entries share the
 * exit sequence.
 */
#include "printing/receiptnumbers.h"

#include "db/database.h"

namespace qv::printing {

int allocateReceiptNumber(QSqlDatabase db, const QString& codStr, ReceiptSide side)
{
    // Only an Entrada receipt reads Config.mesmo. A Saída never runs this query.
    const bool mesmo = side == ReceiptSide::Entrada
        && db::scalar(db, QStringLiteral("SELECT mesmo FROM Config WHERE codstr = ?"), {codStr}).toBool();
    return allocateReceiptNumber(db, codStr, side, mesmo);
}

int allocateReceiptNumber(QSqlDatabase db, const QString& codStr, ReceiptSide side, bool mesmo)
{
    // Saída receipts, and Entrada receipts when `mesmo` is set, both draw from incRecS.
    const bool shared = side == ReceiptSide::Saida || mesmo;
    // The functions take the code as a bare number, as every caller sends it.
    const QString sql = shared ? QStringLiteral("SELECT incRecS(?) recibo") : QStringLiteral("SELECT incRecE(?) recibo");
    const QVariant n = db::scalar(db, sql, {codStr.toInt()});
    // A null result from the function is reported as a missing Config row.
    if (!n.isValid() || n.isNull())
        throw db::DbError(-1, QStringLiteral("Config %1 não encontrado").arg(codStr));
    return n.toInt();
}

QString seisDigitos(qint64 n)
{
    // Pads with zeros to at least six digits: 42 gives "000042". Longer numbers are not cut.
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

ReceiptCounters readReceiptCounters(QSqlDatabase db, const QString& codStr)
{
    db::Query q = db::exec(db, QStringLiteral("SELECT reciboS, reciboE, mesmo FROM Config WHERE codstr = ?"), {codStr});
    ReceiptCounters c;
    if (q.next()) {
        c.saida = q.value(0).toInt();
        c.mesmo = q.value(2).toBool();
        // When `mesmo` is set the entry counter mirrors reciboS. Without a matching row, the
        // defaults of ReceiptCounters are returned.
        c.entrada = c.mesmo ? c.saida : q.value(1).toInt();
    }
    return c;
}

}  // namespace qv::printing
