#pragma once
// The lists of bills and of pending documents: the bill history
// ("Histórico de Notas"), the pending bills ("Notas Acumuladas") and the
// pending exit receipts ("Recibos Acumulados"). Each opens with one
// statement reading its first page and reads the next page, after the last
// row held, as the grid scrolls down.

#include <QChar>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

#include "cashbook/historico.h"
#include "db/money.h"

namespace qv {
struct Session;
}
namespace qv::db {
class Query;
}

namespace qv::cashbook {

struct Documento {
    qint64 id = 0;
    QString numero;  // nRecibo of a receipt, nDoc of a bill
    QString nome;    // the counterpart or the company; empty when its row is gone
    QDate data;
    Money valor;
    QChar pagamento;
    QVariant chave;  // first sort key as read (nRecibo, or the bill's date)
};

class ListaDocumentos {
public:
    enum class Fonte { NotasHistorico, NotasPendentes, RecibosPendentes };
    explicit ListaDocumentos(Fonte fonte, int pageSize = 100);

    Fonte fonte() const { return fonte_; }
    // "Filtrar": company ("Nome"), value or date of the bill history; an
    // empty text lists everything.
    void setFiltro(const recibos::Filtro& f) { filtro_ = f; }

    // Forgets the rows held and reads the first page. A session without the
    // cash book reads nothing. Reads throw db::DbError.
    void open(QSqlDatabase db, const Session& s);
    bool canFetchMore() const { return more_; }
    // Reads the page after the last row held.
    void fetchMore(QSqlDatabase db, const Session& s);
    int size() const { return int(rows_.size()); }
    const Documento& at(int row) const { return rows_[row]; }
    const QVector<Documento>& rows() const { return rows_; }
    int rowOfId(qint64 id) const;
    // "Localizar Nota Nº:": row of the first bill, in the list's order,
    // whose number begins with `text`; the rows up to it are read. -1
    // when none (or the text is empty).
    int locate(QSqlDatabase db, const Session& s, const QString& text);

private:
    struct Sql {
        QString text;
        QVariantList values;
    };
    // The list's statement in its order, with `extra` conditions added.
    Sql statement(const Session& s, const QString& extra, const QVariantList& extraValues) const;
    QString keyColumn() const;
    // Holds the rows read; past `limit` rows (when above 0) notes that
    // there is more to read.
    void append(db::Query& q, int limit);

    Fonte fonte_;
    int pageSize_;
    recibos::Filtro filtro_;
    QVector<Documento> rows_;
    bool more_ = false;
};

}  // namespace qv::cashbook
