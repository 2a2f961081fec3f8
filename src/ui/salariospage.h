#pragma once
// "Pagamento de Salários": the payroll (who is paid and how much), the
// payment of the selected rows and the history of salaries paid.

#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace qv {
class TDM;
namespace ui {
class DateField;
class PickList;
}  // namespace ui
}  // namespace qv

class SalariosPage : public QWidget {
    Q_OBJECT
public:
    SalariosPage(qv::TDM& dm, QWidget* parent = nullptr);

    // Both grids read again.
    void reload();
    // The cash-book tabs were switched: a blank payment date becomes
    // today, a competence of 0 the current month and year.
    void tabsSwitched();

    // "Incluir na Folha", "Excluir Pessoa Selecionada",
    // "Pagar salários selecionados", "Excluir Pagamento Selecionado".
    void incluir();
    void excluirPessoa();
    void pagar();
    void excluirPagamento();

signals:
    // A cash payment or its deletion moved the till.
    void tillChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reloadFolha();
    void reloadHistorico();
    void formaChanged();

    qv::TDM& dm_;
    qv::ui::PickList* pessoa_;
    QLineEdit* salario1_;
    QLineEdit* salario2_;
    QTableWidget* folha_;
    qv::ui::DateField* data_;
    QButtonGroup* forma_;
    qv::ui::PickList* rubrica_;
    QSpinBox* mes_;
    QSpinBox* ano_;
    qv::ui::PickList* conta_;
    QLineEdit* cheque_;
    QButtonGroup* usar_;
    QTableWidget* historico_;
};
