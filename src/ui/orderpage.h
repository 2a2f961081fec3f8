#pragma once
// "Solicitar Pedidos": a member's order of an offer with its down payment,
// the order receipt and the debt-confession term printed after it.

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class MemberPicker;
class OffersModel;
class SearchBlock;

namespace qv {
class TDM;
}
namespace qv::ui {
class DateField;
class PickList;

// The order's term, read through the lost-link handler and shown in the
// print preview (printed or saved as PDF from there).
void showTerm(qv::TDM& dm, QWidget* parent, int idPedido, bool reprint);
}  // namespace qv::ui

class OrderPage : public QWidget {
    Q_OBJECT
public:
    // `members`: the members' search list the pick list shares its row with.
    OrderPage(qv::TDM& dm, OffersModel* offers, SearchBlock& members, QWidget* parent = nullptr);
    // The main window opens: the order date is today.
    void reset();
    // "Quantidade Disponível:" of the offer under the cursor read again
    // (after an order elsewhere was paid or deleted).
    void showAvailability();

signals:
    void ordered();
    void tillChanged();
    void countersStale();

private:
    void offerChosen();
    void quantityChanged();
    void solicitar();

    qv::TDM& dm_;
    OffersModel* offers_;
    QTableView* grid_;
    QLabel* disponivel_;
    MemberPicker* socio_;
    QLineEdit* qtde_;
    QLineEdit* total_;
    QLineEdit* entrada_;
    QButtonGroup* forma_;
    qv::ui::PickList* conta_;
    qv::ui::DateField* data_;
    qv::ui::DateField* vencimento_;
    QCheckBox* imprimir_;
};
