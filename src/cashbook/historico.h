#pragma once
// The receipt histories "Ativos" and "Excluídos" of the exit and entry
// screens. A history holds a stretch of its list, read a page at a time
// by seeking from the rows at either end of it (the list's order, number
// then id, bound): opening one of 100,000 receipts reads the first page,
// as one of 1,000 does, nothing counts the list, and a number found opens
// the stretch at that receipt instead of counting the rows before it.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "db/money.h"
#include "printing/receiptnumbers.h"

namespace qv {
struct Session;
}
namespace qv::db {
class Query;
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

// A place in a list's order: number, then the second key (newest first).
struct Posicao {
    qint64 numero = 0;
    qint64 chave = 0;
};

// One history page of one screen. Not thread-safe; the reads throw
// db::DbError and the caller runs them through the lost-link handler.
// A session without the cash book reads nothing.
class Historico {
public:
    Historico(printing::ReceiptSide lado, Pagina pagina, int pageSize = 100);

    printing::ReceiptSide lado() const { return lado_; }
    Pagina pagina() const { return pagina_; }
    void setFiltro(const Filtro& f) { filtro_ = f; }
    const Filtro& filtro() const { return filtro_; }

    // Forgets the rows held and reads the first page.
    void open(QSqlDatabase db, const Session& s);
    // Forgets the rows held and reads the list around a place, in one
    // statement: a page from it on (the row at it included when
    // `inclusive`) and a page before it. Returns the row of the first one
    // from the place on, the last row when none is left after it, -1 when
    // the list is empty.
    int openAt(QSqlDatabase db, const Session& s, Posicao at, bool inclusive);

    int size() const { return int(rows_.size()); }
    // The row; nullptr out of range.
    const LinhaHistorico* at(int row) const { return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr; }
    // More rows after the last one held / before the first one held.
    bool canFetchMore() const { return after_; }
    bool canFetchAbove() const { return before_; }
    // Reads the page after the last row held; returns the rows added.
    int fetchMore(QSqlDatabase db, const Session& s);
    // Reads the page before the first row held and puts it in front; the
    // rows held move down by the count returned.
    int fetchAbove(QSqlDatabase db, const Session& s);
    int rowOfId(qint64 id) const;
    // "Localizar Recibo Nº:": row of the first receipt, in the list's
    // order, whose number (as the grid shows it) begins with `text`; when
    // it is not held the list is opened at it. -1 when none, the rows held
    // left as they were.
    int locate(QSqlDatabase db, const Session& s, const QString& text);
    // Changes whenever the rows held are replaced instead of extended.
    int generation() const { return generation_; }

private:
    struct Sql {
        QString from;     // FROM and joins
        QString where;    // conditions, filter included
        QVariantList values;
    };
    struct Statement {
        QString text;
        QVariantList values;
    };
    Sql base(const Session& s) const;
    QString numberColumn() const;
    QString keyColumn() const;
    // The list's statement seeking from a place: the rows after it in the
    // list's order (or before it, read backwards), at most `limit`, with
    // `extra` columns after the row's own.
    Statement page(const Session& s, const Posicao* from, bool after, bool inclusive, int limit,
             const QString& extra = {}) const;
    // Reads rows of a page statement, skipping a row already held (a
    // deletion record joined to two deleted receipts of its number shows
    // once). `more` tells whether a row past `limit` came.
    QVector<LinhaHistorico> take(db::Query& q, int limit, bool& more);
    // Reads the page after the last row held, or before the first.
    int extend(QSqlDatabase db, const Session& s, bool after);
    void clear();

    printing::ReceiptSide lado_;
    Pagina pagina_;
    int pageSize_;
    Filtro filtro_;
    QVector<LinhaHistorico> rows_;
    QSet<qint64> held_;  // chave of the rows held
    bool after_ = false;
    bool before_ = false;
    int generation_ = 0;
};

}  // namespace qv::recibos
