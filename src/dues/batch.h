#pragma once
// Dues for many members at once ("Mensalidades em lote"): the members
// chosen by the operator, the months to pay, and one payment per member
// through registerPayment, exactly as if each were paid alone (his own
// receipt number, rows, till, audit entry and standing). Months a member
// has already paid are skipped; a member refused does not stop the others.
//
// Each payment has its own write token (registerPayment's runOnce): a link
// lost in the middle of a member's payment is re-opened and that payment
// applied once; a batch stopped (cancelled, or the link given up) is run
// again over the same choice and pays only what is still unpaid.

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "db/money.h"
#include "dues/dues.h"

namespace qv {
class TDM;
}

namespace qv::dues {

using YearMonth = QPair<int, int>;  // (ano, mes)

// The months of an interval, both ends included; empty when it runs backwards.
QVector<YearMonth> monthsBetween(int anoIni, int mesIni, int anoFim, int mesFim);
// "Mar/2025 a Mai/2025, Ago/2025": consecutive months joined into ranges.
QString monthRanges(const QVector<YearMonth>& months);

// Who the batch is for.
enum class BatchPick {
    Chosen,      // members picked one by one in the search
    Tipo,        // every active member of a type (0 "Balcão", 1 "Convênio", 2 "Assalariado")
    Municipio,   // every active member of a municipality (DADOS.cidade)
    Localidade,  // every active member of a locality
    EmAtraso,    // every active member with any of the months unpaid
};

struct BatchChoice {
    BatchPick pick = BatchPick::Chosen;
    QVector<int> ids;  // Chosen
    int tipoSocio = 0; // Tipo
    QString valor;     // Municipio, Localidade
    QVector<YearMonth> months;
};

// One member of the batch as the list shows him.
struct BatchLine {
    int idSocio = 0;
    QString nome, matricula, cpf;
    int tipoSocio = 0;
    Money mensal;                // the union's monthly value with his discount
    QVector<YearMonth> paid;     // chosen months already paid (skipped)
    QVector<YearMonth> toPay;    // the rest, in order
    Money total() const { return mensal * toPay.size(); }
};

inline const QString kBatchNoMonths = QStringLiteral("Selecione os meses a pagar!");
inline const QString kBatchNoMembers = QStringLiteral("Nenhum sócio encontrado para o lote.");
inline const QString kBatchTooManyMonths = QStringLiteral("Um lote pode ter no máximo 36 meses.");
inline constexpr int kBatchMonthsMax = 36;

// The members of the choice with their monthly value and the chosen months
// they have already paid, by name, in one statement. Empty for a session
// without the dues area.
QVector<BatchLine> loadBatch(TDM& dm, const BatchChoice& c);

// The distinct municipalities and localities of the union's active
// members, for the choice lists, in one statement.
struct BatchPlaces {
    QStringList municipios, localidades;
};
BatchPlaces batchPlaces(TDM& dm);

struct BatchInput {
    QVector<BatchLine> lines;  // as loadBatch gave them
    QDate date;
    int tipoPag = 0;  // 0 "Dinheiro", 1 "Transferência/Depósito"
    int conta = 0;
    int copies = 1;   // 1..3; 0 "Não imprimir"
    bool atualizaSaldoCaixa = true;
};

struct BatchItem {
    enum class State { Pending, Paid, Skipped, Refused };
    int idSocio = 0;
    QString nome;
    State state = State::Pending;
    QString reason;          // Refused: the operation's message
    QVector<int> recibos;    // Paid: one receipt per year (or per run of months by interval)
};

struct BatchResult {
    QVector<BatchItem> items;           // one per line, in order
    QVector<ReceiptData> receipts;      // of the paid members, to print (copies > 0)
    bool stopped = false;               // cancelled between members, or the link given up
    int count(BatchItem::State s) const;
    // "Pagos: 18 - Ignorados (já pagos): 1 - Recusados: 1" and one line per refusal.
    QString summary() const;
};

// Runs the batch. Refused before anything is paid: no months, no member,
// the union's dues value 0, transfer without account. `step` is called
// after each member with the number done and his item; returning false
// stops the batch before the next member.
using BatchStep = std::function<bool(int done, int total, const BatchItem& item)>;
BatchResult runBatch(TDM& dm, const BatchInput& in, const BatchStep& step = {}, QString* refusal = nullptr);

}  // namespace qv::dues
