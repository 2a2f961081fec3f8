#pragma once
// "Recibos de Saída" and "Recibos de Entrada": the receipt being written
// (date, counterpart, form of payment, the item list and its total) beside
// the history of the screen's receipts. Reads the fields, calls the
// receipt operations and shows what they say.

#include <QAbstractTableModel>
#include <QWidget>

#include "cashbook/recibos.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class ReciboHistory;

namespace qv {
class Dialogs;
class TDM;
}
namespace qv::ui {
class CounterpartList;
class DateField;
class PickList;
}

// The items of the receipt being written; "Informação Adicional" is typed
// in its column.
class ReciboItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ReciboItemsModel(qv::Dialogs& dialogs, QObject* parent = nullptr);
    qv::recibos::ItemList& items() { return items_; }
    std::optional<QString> incluir(const qv::recibos::Item& item);
    void excluir(int row);
    void limpar();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void totalChanged(qv::Money total);

private:
    qv::Dialogs& dialogs_;
    qv::recibos::ItemList items_;
};

class ReciboForm : public QWidget {
    Q_OBJECT
public:
    ReciboForm(qv::TDM& dm, qv::Dialogs& dialogs, qv::printing::ReceiptSide lado, QWidget* parent = nullptr);

    // The label that shows the next number of the screen's kind.
    void setNumberPanel(QLabel* panel) { panel_ = panel; }
    // Each time the screen is shown the history is read again.

    // "Incluir", "Excluir item selecionado", "Imprimir Recibo", "Novo Recibo".
    void incluir();
    void excluirItem();
    void imprimir();
    void novo();

    ReciboHistory* history() const { return history_; }
    ReciboItemsModel* itemsModel() const { return items_; }

signals:
    // The counters panels must be read again (a save, a failure, a clear).
    void countersStale();
    // A save or a deletion moved (or may have moved) the till.
    void tillChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    void formaChanged();
    void kindChanged();
    void itemSelected();
    qv::recibos::Forma forma() const;
    // The amount typed in "Valor Unitário:"; nullopt (with the message
    // shown) when it is not an amount.
    std::optional<qv::Money> valorUnitario();

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::printing::ReceiptSide lado_;
    bool busy_ = false;
    QLabel* panel_ = nullptr;

    qv::ui::DateField* data_;
    QButtonGroup* tipo_;
    QCheckBox* apelido_;
    qv::ui::CounterpartList* nome_;
    QButtonGroup* formas_;
    qv::ui::PickList* conta_;
    QLineEdit* cheque_ = nullptr;
    QCheckBox* duasVias_;
    qv::ui::PickList* rubrica_;
    QSpinBox* quantidade_;
    QLineEdit* valor_;
    qv::ui::CounterpartList* empresa_;
    QTableView* grid_;
    ReciboItemsModel* items_;
    QLineEdit* contabil_;
    QLineEdit* total_;
    ReciboHistory* history_;
};
