#pragma once
// The page "Mensalidades em lote" of the dues tab: the members chosen (one
// by one in the search, by type, municipality or locality, or everyone in
// arrears for the months), the months, the form of payment, the list with
// each member's value and the months he already paid, and "Cadastrar
// Pagamentos" with its progress, cancellable between members.

#include <QVector>
#include <QWidget>

#include "dues/batch.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class SearchBlock;

namespace qv {
class Dialogs;
class TDM;
}
namespace qv::ui {
class DateField;
}

class DuesBatchPage : public QWidget {
    Q_OBJECT
public:
    DuesBatchPage(qv::TDM& dm, qv::Dialogs& dialogs, SearchBlock& search, QWidget* parent = nullptr);

    // Each time the page is shown: the places of the union's members.
    void enter();
    // "Adicionar sócio": the member under the search's cursor joins the choice.
    void addChosen();
    // "Listar Sócios".
    void list();
    // "Cadastrar Pagamentos".
    void pay();
    const QVector<qv::dues::BatchLine>& lines() const { return lines_; }
    const qv::dues::BatchResult& lastResult() const { return result_; }

signals:
    void tillChanged();

private:
    qv::dues::BatchChoice choice() const;
    void showLines();
    void fillAccounts();
    void setRunning(bool on);
    void printReceipts(const QVector<qv::dues::ReceiptData>& receipts);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    SearchBlock& search_;
    QVector<int> chosen_;
    QVector<qv::dues::BatchLine> lines_;
    qv::dues::BatchResult result_;
    bool running_ = false;
    bool cancel_ = false;

    QButtonGroup* pick_;
    QComboBox* tipo_;
    QComboBox* municipio_;
    QComboBox* localidade_;
    QLabel* chosenLabel_;
    QButtonGroup* monthsMode_;
    QSpinBox* ano_;
    QCheckBox* months_[12];
    QSpinBox* mesIni_;
    QSpinBox* anoIni_;
    QSpinBox* mesFim_;
    QSpinBox* anoFim_;
    qv::ui::DateField* data_;
    QButtonGroup* forma_;
    QComboBox* conta_;
    QComboBox* impressao_;
    QTableWidget* grid_;
    QLabel* totals_;
    QProgressBar* progress_;
    QPushButton* btnListar_;
    QPushButton* btnCadastrar_;
    QPushButton* btnCancelar_;
};
