#pragma once
// "Contas a Pagar": the page "Controle de Notas" (the bill being written,
// item by item, beside the history of saved bills) and the page "Notas
// Acumuladas" (the pending bills and their settlement).

#include <QWidget>

#include "cashbook/notas.h"

class DocumentosModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTabWidget;
class QuitacaoPage;

namespace qv {
class Dialogs;
class TDM;
}
namespace qv::ui {
class CounterpartList;
class DateField;
class PickList;
}

class NotaForm : public QWidget {
    Q_OBJECT
public:
    NotaForm(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    qint64 idNota() const { return idNota_; }
    DocumentosModel* history() const { return history_; }

    // "Incluir", "Excluir item selecionado", "Cadastrar Nota", "Nova Nota".
    void incluir();
    void excluirItem();
    void cadastrar();
    void nova();
    // The history: "Filtrar", "Localizar Nota Nº:", "Excluir selecionado".
    void filtrar();
    void localizar(const QString& text);
    void excluir();
    void reloadHistory();

signals:
    // A save or a deletion moved (or may have moved) the till.
    void tillChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildHistory();
    void formaChanged();
    // Reads the bill's items and shows them with their total.
    void showItems();
    qv::notas::Forma forma() const;

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qint64 idNota_ = 0;
    QVector<qv::notas::ItemNota> itens_;
    bool busy_ = false;

    qv::ui::CounterpartList* empresa_;
    QCheckBox* apelido_;
    qv::ui::DateField* data_;
    QButtonGroup* tipoNota_;
    QLineEdit* nDoc_;
    QButtonGroup* formas_;
    qv::ui::PickList* conta_;
    QLineEdit* cheque_;
    QPlainTextEdit* obs_;
    qv::ui::PickList* rubrica_;
    QSpinBox* quantidade_;
    QLineEdit* valor_;
    QTableWidget* grid_;
    QLineEdit* total_;

    DocumentosModel* history_;
    QTableView* historyGrid_;
    QLineEdit* localizar_;
    QComboBox* filtroCampo_;
    QLineEdit* filtroTexto_;
};

// The "Contas a Pagar" page with its two pages.
class ContasPagar : public QWidget {
    Q_OBJECT
public:
    ContasPagar(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);
    NotaForm* form() const { return form_; }
    QuitacaoPage* pendentes() const { return pendentes_; }

signals:
    void tillChanged();

private:
    QTabWidget* pages_;
    NotaForm* form_;
    QuitacaoPage* pendentes_;
};
