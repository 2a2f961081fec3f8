#pragma once
// The receipt histories "Ativos" and "Excluídos" of the exit and entry
// screens, read a page at a time as the grid scrolls: opening a history of
// 100,000 receipts reads its count and the rows on show, as one of 1,000
// does, and finding a number reads that number's neighbourhood only.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

#include "db/money.h"
#include "printing/receiptnumbers.h"

namespace qv {
struct Session;
}

namespace qv::recibos {

enum class Pagina { Ativos, Excluidos };

// "Filtrar por...": the column and the text typed ("%" + text + "%"
// matched against it); an empty text lists everything. Dates match their
// stored text "yyyy-mm-dd" (a "dd/mm/yyyy" or "mm/yyyy" typed is turned
// into it), amounts their text with a decimal point ("28,5" finds 28.50).
struct Filtro {
    enum class Campo { Nome, Valor, Data };
    Campo campo = Campo::Nome;
    QString texto;
    bool vazio() const { return texto.trimmed().isEmpty(); }
};
// The counterpart's name of the receipt `R` as an SQL expression, looked
// up within the receipt's own union: a row removed since (or another
// union's id) gives an empty name.
QString nomeContraparteSql();

// The LIKE pattern bound for the filter (exposed for its table test).
QString padraoFiltro(const Filtro& f);

struct LinhaHistorico {
    qint64 id = 0;          // Recibos.id; 0 for a deletion record whose receipt is not found
    qint64 numero = 0;      // nRecibo ("Recibo" on the Excluídos page)
    QChar tipo;             // 'S', 'Z', 'E', 'C', 'F'
    QChar nome;             // kind of counterpart
    qint64 idNome = 0;
    QChar pagamento;
    QDate data;
    Money valor;
    QString extenso;        // the counterpart's name; empty when its row is gone
    QDateTime exclusao;     // Excluídos: moment of the deletion
    QString motivo;         // Excluídos: reason
    qint64 chave = 0;       // second sort key: Recibos.id, or HistoricoDelete.id on Excluídos
};

// One history page of one screen. Not thread-safe; the reads throw
// db::DbError and the caller runs them through the lost-link handler.
// A session without the cash book reads nothing: the count is 0.
class Historico {
public:
    Historico(printing::ReceiptSide lado, Pagina pagina, int pageSize = 100);

    printing::ReceiptSide lado() const { return lado_; }
    Pagina pagina() const { return pagina_; }
    void setFiltro(const Filtro& f) { filtro_ = f; }
    const Filtro& filtro() const { return filtro_; }

    // Reads the count again and forgets every row held.
    void reload(QSqlDatabase db, const Session& s);
    int count() const { return count_; }
    bool loaded(int row) const { return rows_.contains(row); }
    // The row, when held; nullptr otherwise.
    const LinhaHistorico* at(int row) const;
    // Reads the rows of [first, last] that are not held, from a held
    // neighbour where there is one (a seek on the number), else by position.
    void fetch(QSqlDatabase db, const Session& s, int first, int last);
    // Row of the first receipt, in the list's order, whose number begins
    // with `text` (digits); its page is read. -1 when none.
    int locate(QSqlDatabase db, const Session& s, const QString& text);
    // Row of the receipt with that id, when it is held.
    int rowOfId(qint64 id) const;

private:
    struct Sql {
        QString from;     // FROM and joins
        QString where;    // conditions, filter included
        QVariantList values;
    };
    Sql base(const Session& s) const;
    QString numberColumn() const;
    QString keyColumn() const;
    // Reads up to `limit` rows after (descending) or before (ascending) the
    // key, or from `offset` when no key is given, and holds them from
    // `startRow` on (downwards when ascending).
    void read(QSqlDatabase db, const Session& s, std::optional<std::pair<qint64, qint64>> key, bool ascending,
              int offset, int limit, int startRow);

    printing::ReceiptSide lado_;
    Pagina pagina_;
    int pageSize_;
    Filtro filtro_;
    int count_ = 0;
    QHash<int, LinhaHistorico> rows_;
};

}  // namespace qv::recibos
