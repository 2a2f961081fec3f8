#pragma once
// The grid of a list of bills or pending documents: the first page read
// when the list is opened, the next one when the grid is scrolled to its
// end.

#include <QAbstractTableModel>

#include "cashbook/documentos.h"

namespace qv {
class Dialogs;
class TDM;
}

class DocumentosModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DocumentosModel(qv::TDM& dm, qv::Dialogs& dialogs, qv::cashbook::ListaDocumentos::Fonte fonte,
                    QObject* parent = nullptr);

    qv::cashbook::ListaDocumentos& list() { return list_; }
    // Opens the list again; false when the read failed (the user was told).
    bool reload();
    const qv::cashbook::Documento* line(int row) const;
    // "Localizar": row of the first document whose number begins with the text.
    int locate(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // The column of each field, by list.
    enum Field { Numero, Nome, Data, Valor };
    Field field(int column) const;

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::cashbook::ListaDocumentos list_;
};
