#pragma once
// Numbers of the cash book's entry and exit receipts. The server hands
// them out (incRecS, incRecE), so two workstations never get the same one.

#include <QSqlDatabase>
#include <QString>

namespace qv::printing {

enum class ReceiptSide { Entrada, Saida };

// The next number for a receipt of the union. An entry receipt takes the
// exit sequence when Config.mesmo is set. Runs on `db` as it is, so inside
// the caller's transaction the number is given back when that rolls back.
// Throws db::DbError (also when the union has no Config row).
int allocateReceiptNumber(QSqlDatabase db, const QString& codStr, ReceiptSide side);
// The same when the caller has already read Config.mesmo (one round trip less).
int allocateReceiptNumber(QSqlDatabase db, const QString& codStr, ReceiptSide side, bool mesmo);

// Six digits, as the counter panels and the receipts show numbers.
QString seisDigitos(qint64 n);

// What the two counter panels show: the number the next receipt of each
// kind will take.
struct ReceiptCounters {
    int saida = 0;
    int entrada = 0;  // reciboS when the sequence is shared, else reciboE
    bool mesmo = false;
    QString saidaText() const { return seisDigitos(saida); }
    QString entradaText() const { return seisDigitos(entrada); }
};
// Throws db::DbError; a union without Config row reads as zeros.
ReceiptCounters readReceiptCounters(QSqlDatabase db, const QString& codStr);

}  // namespace qv::printing
