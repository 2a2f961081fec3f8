#pragma once
// "Adiantamentos": an advance to a person, member or company
// ("Pedidos de Adiantamento"), the balances still owed
// ("Controle/Quitações de Adiantamentos") and the settlement of the
// selected line; a double click on a line opens its receipts.

#include <QDialog>
#include <QWidget>

#include "people/advances.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qv {
class TDM;
namespace ui {
class CounterpartList;
class DateField;
class PickList;
}  // namespace ui
}  // namespace qv

// The window "Adiantamentos": the live advances and settlements of one
// counterpart. Deleting one is done on the receipt screens.
class AdiantamentosDialog : public QDialog {
    Q_OBJECT
public:
    AdiantamentosDialog(qv::TDM& dm, qv::people::Kind kind, int idNome, QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }

private:
    QTableWidget* grid_;
};

class AdiantamentosPage : public QWidget {
    Q_OBJECT
public:
    AdiantamentosPage(qv::TDM& dm, QWidget* parent = nullptr);

    // The balances list read again.
    void reload();
    // The cash-book tabs were switched: blank dates become today.
    void tabsSwitched();

    // "Recibo adiantamento" and "Recibo Quitação".
    void registrar();
    void quitar();
    // Double click on a balance line.
    void detalhar();

signals:
    // The receipt counters must be read again.
    void countersStale();
    // A cash receipt moved the till.
    void tillChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPedido();
    QWidget* buildQuitacao();
    void lineSelected();
    void resetAdiantamento();
    // The advance's or the settlement's "Tipo do Pagamento".
    qv::adiantamentos::Forma forma(const QButtonGroup* g) const;
    // The amount typed; nullopt (with the message shown) when not an amount.
    std::optional<qv::Money> valor(const QLineEdit* field);
    // Saves through `op`, then prints and reads the lists again.
    void record(const qv::recibos::Outcome& out, qv::adiantamentos::Forma forma);

    qv::TDM& dm_;
    bool busy_ = false;
    QVector<qv::adiantamentos::Saldo> saldos_;

    // "Pedidos de Adiantamento"
    QButtonGroup* para_;
    QCheckBox* apelido_;
    qv::ui::CounterpartList* nome_;
    qv::ui::DateField* data_;
    QLineEdit* valor_;
    QButtonGroup* forma_;
    qv::ui::PickList* conta_;
    QLineEdit* cheque_;
    qv::ui::PickList* rubrica_;
    QCheckBox* duasVias_;

    // "Controle/Quitações de Adiantamentos"
    QTableWidget* saldosGrid_;
    QLabel* quitacaoNome_;
    qv::ui::DateField* dataQ_;
    QLineEdit* valorQ_;
    QButtonGroup* formaQ_;
    qv::ui::PickList* contaQ_;
    qv::ui::PickList* rubricaQ_;
    QCheckBox* duasViasQ_;
};
