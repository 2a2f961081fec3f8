#pragma once
// The tools of the page "Relatórios e Consultas" besides the cash flow and
// the till's history: the account statement ("Relatórios do Plano de
// Contas"), the cheque look-up ("Consulta Cheques") and the accountant's
// tools ("Exportação Contábil").

#include <QWidget>

#include "cashbook/extrato.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qv {
class TDM;
namespace ui {
class DateField;
class PickList;
}  // namespace ui
}  // namespace qv

class StatementTools : public QWidget {
    Q_OBJECT
public:
    StatementTools(qv::TDM& dm, QWidget* parent = nullptr);

    // "Imprimir Relatório": the statement in the preview.
    void imprimirRelatorio();
    // "Exportar Planilha": the same lines as a spreadsheet, opened.
    void exportarPlanilha();
    // The search button of "Consulta Cheques".
    void consultarCheque();
    // "Gerar código para a contabilidade".
    void gerarCodigo();
    // "Gerar Arquivo Contábil (Em testes)".
    void gerarArquivo();

private:
    // The statement as asked for; not ok when refused (the user was told).
    qv::extrato::Extrato extrato();
    void tipoChosen(int index);

    qv::TDM& dm_;
    QComboBox* tipo_;
    qv::ui::PickList* rubrica_;
    qv::ui::DateField* de_;
    qv::ui::DateField* ate_;
    qv::ui::PickList* contaCheque_;
    QLineEdit* numeroCheque_;
    QPlainTextEdit* infoCheque_;
    qv::ui::DateField* exportaDe_;
    qv::ui::DateField* exportaAte_;
};
