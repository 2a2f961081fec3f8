#pragma once
// The bank side of the cash book: the register "Cadastro de Contas
// Bancárias" and the page "Movimentações" with "Transferência entre
// contas" and "Entradas/Saídas no Caixa".

#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QTableWidget;

namespace qv {
class TDM;
namespace ui {
class DateField;
class PickList;
}  // namespace ui
}  // namespace qv

class BankAccountsTab : public QWidget {
    Q_OBJECT
public:
    BankAccountsTab(qv::TDM& dm, QWidget* parent = nullptr);
    void reload();
    void include();
    void deleteSelected();

signals:
    void accountsChanged();

protected:
    // Read again whenever the operator comes to it.
    void showEvent(QShowEvent* event) override;

private:
    qv::TDM& dm_;
    QLineEdit* conta_;
    QLineEdit* agencia_;
    QLineEdit* banco_;
    QLineEdit* rubrica_;
    QTableWidget* grid_;
};

class MovementsPage : public QWidget {
    Q_OBJECT
public:
    MovementsPage(qv::TDM& dm, QWidget* parent = nullptr);
    // Both lists read again (the page was entered).
    void reload();

    void registerTransfer();
    void deleteTransfer();
    void registerTillMovement();
    void deleteTillMovement();

signals:
    // The till moved: the balance panel reads it again.
    void tillChanged();

protected:
    // Read again whenever the operator comes to it.
    void showEvent(QShowEvent* event) override;

private:
    void reloadTransfers();
    void reloadTill();
    void tipoChosen(int tipo);

    qv::TDM& dm_;
    qv::ui::PickList* origem_;
    qv::ui::PickList* destino_;
    QLineEdit* valorT_;
    qv::ui::DateField* dataT_;
    QTableWidget* transfers_;

    QButtonGroup* tipo_;
    qv::ui::PickList* contaSaque_;
    QLineEdit* cheque_;
    qv::ui::PickList* contaDeposito_;
    QLineEdit* valorE_;
    qv::ui::DateField* dataE_;
    QTableWidget* tillRows_;
};
