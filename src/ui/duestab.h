#pragma once
// The dues tab: the member search, the ledger of paid months year by year,
// the payment form and the history of deleted receipts. Reads the fields,
// calls the dues operations and shows what they say.

#include <QWidget>
#include <functional>

#include "db/money.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class SearchBlock;
class DuesBatchPage;
class ArrearsPage;

namespace qv {
class Dialogs;
class TDM;
}
namespace qv::ui {
class DateField;
}
namespace qv::dues {
struct ReceiptData;
}

class DuesTab : public QWidget {
    Q_OBJECT
public:
    DuesTab(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // Each time the tab is entered: the payment method of the settings,
    // the monthly value and the member list again.
    void enter();

    // The member chosen in the search; `newEntry` resets the form first.
    void selectMember(int id, bool newEntry);
    // "Limpar campos/Novo Lancamento".
    void reset();
    // "Cadastrar Pagamento" / "Alterar/Reimprimir".
    void cadastrarPagamento();
    // Double click on a ledger cell: the receipt opened for editing.
    void openReceiptAt(int row, int column);
    // Delete key on a ledger cell: the whole receipt deleted.
    void deleteAt(int row, int column);

    int idSocio() const { return idSocio_; }
    bool editing() const { return editando_; }
    SearchBlock* search() const { return busca_; }
    QTabWidget* pages() const { return pages_; }
    DuesBatchPage* batchPage() const { return batch_; }
    ArrearsPage* arrearsPage() const { return arrears_; }

signals:
    // A payment or a deletion moved (or may have moved) the till.
    void tillChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLedgerPage();
    QWidget* buildPaymentForm(QWidget* parent);
    QWidget* buildHistoryPage();

    void applyPaymentMethod();
    void fillMonthlyFromSettings();
    void refreshLedger();
    void refreshStanding();
    void refreshHistory();
    void updateCaixaChoice();
    void fillAccounts();
    void monthClicked(int mes, bool on);
    void allMonthsClicked(bool on);
    void yearChanged();
    void recomputeTotal();
    void setMonthly(qv::Money value);
    void printReceipt(const qv::dues::ReceiptData& data);
    void uncheckMonths();
    QString perdesc() const;
    // Runs a database call, showing the client's message when it fails.
    bool run(const std::function<void()>& work);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    int idSocio_ = 0;
    bool interval_ = false;
    bool editando_ = false;
    int recibo_ = 0;
    bool busy_ = false;

    SearchBlock* busca_;
    QTabWidget* pages_;
    QLabel* nome_;
    QLabel* situacao_;
    QTableWidget* ledger_;

    QCheckBox* months_[12];
    QCheckBox* allMonths_;
    QWidget* monthsPanel_;
    QFrame* intervalPanel_;
    QSpinBox* anoIni_;
    QSpinBox* mesIni_;
    QSpinBox* anoFim_;
    QSpinBox* mesFim_;
    QLineEdit* mensalidade_;
    QSpinBox* ano_;
    qv::ui::DateField* data_;
    QLineEdit* total_;
    QButtonGroup* forma_;
    QComboBox* conta_;
    QButtonGroup* impressao_;
    QCheckBox* atualizaCaixa_;
    QFrame* editPanel_;
    QLabel* editLabel_;
    QPushButton* btnLimpar_;
    QPushButton* btnCadastrar_;

    DuesBatchPage* batch_;
    ArrearsPage* arrears_;
    QButtonGroup* historyChoice_;
    QTableWidget* history_;
};
