#pragma once
// "Histórico de Recibos" of the exit or entry screen: the pages "Ativos"
// and "Excluídos", read a page at a time as the grid scrolls, the number
// search, the filter, the two detail boxes, "Reimprimir" and "Excluir".

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "cashbook/historico.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace qv {
class Dialogs;
class TDM;
}

// The rows of one history page; a row not read yet shows empty and is
// read (with its neighbours) right after the grid asked for it.
class ReciboHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ReciboHistoryModel(qv::TDM& dm, qv::Dialogs& dialogs, qv::printing::ReceiptSide lado, qv::recibos::Pagina pagina,
                       QObject* parent = nullptr);

    qv::recibos::Historico& list() { return list_; }
    // Reads the count again and forgets the rows held; false when the read failed.
    bool reload();
    // Reads the rows of [first, last] not held yet.
    void ensure(int first, int last);
    // The row, when it has been read.
    const qv::recibos::LinhaHistorico* line(int row) const { return list_.at(row); }
    // Row of the first receipt whose number begins with the text; -1 when none.
    int locate(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    void fetchPending();

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::recibos::Historico list_;
    mutable int pendingFirst_ = -1;
    mutable int pendingLast_ = -1;
    mutable QTimer pending_;
};

class ReciboHistory : public QWidget {
    Q_OBJECT
public:
    ReciboHistory(qv::TDM& dm, qv::Dialogs& dialogs, qv::printing::ReceiptSide lado, QWidget* parent = nullptr);

    // Reads both pages again; the selection goes to the newest receipt.
    void reload();
    // Selects the receipt with that id on "Ativos" when it is listed.
    void selectId(qint64 id);
    ReciboHistoryModel* ativos() const { return ativos_; }
    ReciboHistoryModel* excluidos() const { return excluidos_; }
    // The receipt selected on "Ativos"; 0 when none (or "Excluídos" is shown).
    qint64 selectedId() const;

    void reimprimir();
    void excluir();
    void filtrar();
    void localizar(const QString& text);

signals:
    // A deletion moved (or may have moved) the till and the lists.
    void changed();

private:
    QTableView* grid(ReciboHistoryModel* model, const QString& name);
    void showDetails();
    void pageChanged();

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::printing::ReceiptSide lado_;
    ReciboHistoryModel* ativos_;
    ReciboHistoryModel* excluidos_;
    QTabWidget* pages_;
    QTableView* gridAtivos_;
    QTableView* gridExcluidos_;
    QLineEdit* localizar_;
    QComboBox* filtroCampo_;
    QLineEdit* filtroTexto_;
    QPlainTextEdit* itens_;
    QLabel* forma_;
    QPushButton* reimprimir_;
    QPushButton* excluir_;
    bool busy_ = false;
    bool quiet_ = false;  // details held back while lists are reread
};
