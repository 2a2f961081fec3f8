#pragma once
// "Recibos Acumulados" and "Notas Acumuladas": the pending documents,
// several selected at once, and the settlement that pays them together
// in cash, by cheque, by deposit or split among the three; and the
// deletion of a pending document.

#include <QWidget>

#include "cashbook/quitacao.h"

class DocumentosModel;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qv {
class Dialogs;
class TDM;
}
namespace qv::ui {
class DateField;
class PickList;
}

class QuitacaoPage : public QWidget {
    Q_OBJECT
public:
    QuitacaoPage(qv::TDM& dm, qv::Dialogs& dialogs, qv::quitacao::Lista lista, QWidget* parent = nullptr);

    DocumentosModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }

    // Reads the pending list again and clears the selection.
    void reload();
    // "Quitar Recibo(s)" / "Quitar Nota(s)".
    void quitar();
    // "Excluir recibo selecionado" / "Excluir nota selecionada".
    void excluir();

signals:
    // Documents were settled: the ordinary list shows them now; the till
    // may have moved.
    void settled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    qv::quitacao::Forma forma() const;
    void selectionChanged();
    void formaChanged();
    void updateRestante();
    // The amount typed in `edit`; nullopt (with the message shown) when it
    // is not an amount.
    std::optional<qv::Money> amount(QLineEdit* edit);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::quitacao::Lista lista_;
    bool busy_ = false;
    DocumentosModel* model_;
    QTableView* grid_;
    qv::ui::DateField* data_;
    QLineEdit* valor_;
    QButtonGroup* formas_;
    qv::ui::PickList* conta_;
    QLineEdit* cheque_;
    QGroupBox* dividir_;
    QLineEdit* dinheiro_;
    QLineEdit* valorCheque_;
    QLineEdit* deposito_;
    qv::ui::PickList* contaDeposito_;
    QLineEdit* restante_;
};
