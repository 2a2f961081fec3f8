/*
 * Presents a ListaDocumentos as a four-column read-only table whose rows grow page by page. reload
 * resets the whole model around a fresh open, while locate and fetchMore only append rows and
 * announce just the new range, so rows go away only on reload. Every database call goes through
 * dm_.run, and a DbError is shown through dialogs_ instead of travelling further. The column order
 * and the header texts depend on the list's Fonte.
 */
#include "ui/documentosmodel.h"

#include "app/datamodule.h"
#include "db/dates.h"
#include "printing/receiptnumbers.h"

using qv::cashbook::ListaDocumentos;

DocumentosModel::DocumentosModel(qv::TDM& dm, qv::Dialogs& dialogs, ListaDocumentos::Fonte fonte, QObject* parent)
    : QAbstractTableModel(parent), dm_(dm), dialogs_(dialogs), list_(fonte)
{
}

bool DocumentosModel::reload()
{
    bool ok = false;
    // The reset brackets the open, so views drop their rows even when the read fails; on failure
    // the list becomes an empty one of the same Fonte, leaving zero rows.
    beginResetModel();
    try {
        ok = dm_.run([&] { list_.open(dm_.db(), dm_.session); });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    if (!ok) {
        ListaDocumentos empty(list_.fonte());
        list_ = empty;
    }
    endResetModel();
    return ok;
}

const qv::cashbook::Documento* DocumentosModel::line(int row) const
{
    return row >= 0 && row < list_.size() ? &list_.at(row) : nullptr;
}

int DocumentosModel::locate(const QString& text)
{
    const int before = list_.size();
    int row = -1;
    try {
        // The search may read more pages while looking, so rows it appended are announced
        // afterwards: 50 rows before and 100 after gives an insertion of rows 50 to 99.
        dm_.run([&] { row = list_.locate(dm_.db(), dm_.session, text); });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    if (list_.size() > before) {
        beginInsertRows({}, before, list_.size() - 1);
        endInsertRows();
    }
    return row;
}

bool DocumentosModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && list_.canFetchMore();
}

void DocumentosModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    // The rows are read first and announced after: the grid never sees a
    // row the list does not hold yet.
    ListaDocumentos more = list_;
    try {
        // When run returns false or throws, list_ is left as it was, because only the copy was
        // read into.
        if (!dm_.run([&] { more.fetchMore(dm_.db(), dm_.session); }))
            return;
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return;
    }
    const int before = list_.size();
    if (more.size() > before)
        beginInsertRows({}, before, more.size() - 1);
    list_ = more;
    if (list_.size() > before)
        endInsertRows();
}

int DocumentosModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list_.size();
}

int DocumentosModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

DocumentosModel::Field DocumentosModel::field(int column) const
{
    // The bill history leads with the company, the pending lists with the number.
    static const Field history[] = {Nome, Numero, Data, Valor};
    static const Field pending[] = {Numero, Nome, Data, Valor};
    // Expects a column from 0 to 3, which columnCount and headerData's range check keep it within.
    return list_.fonte() == ListaDocumentos::Fonte::NotasHistorico ? history[column] : pending[column];
}

QVariant DocumentosModel::data(const QModelIndex& index, int role) const
{
    const qv::cashbook::Documento* d = index.isValid() ? line(index.row()) : nullptr;
    if (!d)
        return {};
    const Field f = field(index.column());
    // Only the value column is right-aligned; roles other than alignment and display give an empty
    // value.
    if (role == Qt::TextAlignmentRole)
        return f == Valor ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (f) {
    case Numero:
        // Pending receipts show their number padded by seisDigitos; the other lists show the
        // stored text as it is.
        return list_.fonte() == ListaDocumentos::Fonte::RecibosPendentes
                   ? qv::printing::seisDigitos(d->numero.toLongLong())
                   : d->numero;
    case Nome:
        return d->nome;
    case Data:
        return qv::dates::toScreen(d->data);
    case Valor:
        return d->valor.toScreen();
    }
    return {};
}

QVariant DocumentosModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3)
        return {};
    switch (field(section)) {
    case Numero:
        switch (list_.fonte()) {
        case ListaDocumentos::Fonte::RecibosPendentes:
            return QStringLiteral("Nº Recibo");
        case ListaDocumentos::Fonte::NotasPendentes:
            return QStringLiteral("Nº Documento");
        default:
            return QStringLiteral("Nº Doc");
        }
    case Nome:
        return list_.fonte() == ListaDocumentos::Fonte::RecibosPendentes ? QStringLiteral("Nome")
                                                                          : QStringLiteral("Empresa");
    case Data:
        return QStringLiteral("Data");
    case Valor:
        return QStringLiteral("Valor");
    }
    return {};
}
