#pragma once
// "Controle Pedidos": the open or closed orders, their deletion, payments
// ("Quitar Débitos") in money or by agreement, the term reprinted and an
// agreement's reason on a double click.

#include <QVector>
#include <QWidget>

#include "orders/orders.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {
class TDM;
}
namespace qv::ui {
class DateField;
class PickList;
}

class OrdersControlPage : public QWidget {
    Q_OBJECT
public:
    explicit OrdersControlPage(qv::TDM& dm, QWidget* parent = nullptr);
    // Reads the orders of the status chosen again.
    void reload();
    // The main window opens: the payment date is today.
    void reset();

signals:
    void changed();
    void tillChanged();
    void countersStale();

private:
    const qv::orders::Order* current() const;
    void rowChanged();
    void excluir();
    void pagar();
    void reimprimir();
    void showAgreement();

    qv::TDM& dm_;
    QVector<qv::orders::Order> orders_;
    QButtonGroup* mostrar_;
    QTableWidget* grid_;
    QLineEdit* produto_;
    QPushButton* reimprimir_;
    QLineEdit* valor_;
    QButtonGroup* forma_;
    qv::ui::PickList* conta_;
    qv::ui::DateField* data_;
};
