#pragma once
// "Histórico de Recibos" of the exit or entry screen: the pages "Ativos"
// and "Excluídos", read a page at a time as the grid scrolls either way,
// the number search, the filter, the two detail boxes, "Reimprimir" and
// "Excluir".

#include <QAbstractTableModel>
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

// The rows of one history page as far as they have been read: the grid
// reads the next page as it is scrolled to the end (fetchMore), and the
// page before the first row held when scrolled to the top (fetchAbove).
class ReciboHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ReciboHistoryModel(qv::TDM& dm, qv::Dialogs& dialogs, qv::printing::ReceiptSide lado, qv::recibos::Pagina pagina,
                       QObject* parent = nullptr);

    qv::recibos::Historico& list() { return list_; }
    // Reads the first page again; false when the read failed.
    bool reload();
    // Reads the list again around a place (Historico::openAt); the row
    // to select, -1 when the list is empty or the read failed.
    int reopenAt(qv::recibos::Posicao at, bool inclusive);
    // The row; nullptr out of range.
    const qv::recibos::LinhaHistorico* line(int row) const { return list_.at(row); }
    // Row of the first receipt whose number begins with the text, the
    // list opened at it when it is far; -1 when none (nothing changes).
    int locate(const QString& text);
    bool canFetchAbove() const { return list_.canFetchAbove(); }
    // Puts the page before the first row in front; the rows added.
    int fetchAbove();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // Runs a read on a copy of the list and takes it when it succeeded:
    // the grid never sees rows the list does not hold.
    template <class F>
    bool read(F&& work, qv::recibos::Historico& into);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::recibos::Historico list_;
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
    // Reads the page before the first row when the grid is scrolled to
    // its top, keeping the rows on show where they were.
    void fetchAbove(QTableView* v, ReciboHistoryModel* model);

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
