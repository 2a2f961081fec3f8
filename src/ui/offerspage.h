#pragma once
// "Cadastrar Convênios": the inputs of a new offer, the list of active
// offers (shared with the order screen's product grid) sorted by a click
// on a column title, the box of the selected offer's availability and the
// deletion of an offer.

#include <QAbstractTableModel>
#include <QWidget>

#include "orders/offers.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qv {
class TDM;
}
namespace qv::ui {
class DateField;
}

// The active offers, read once per change and sorted in memory; every
// grid of offers shows this one list.
class OffersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OffersModel(qv::TDM& dm, QObject* parent = nullptr);
    // Reads the list again, keeping the sort in force. False when the
    // read failed (told) or the link was given up.
    bool reload();
    // A click on a column title.
    void sortBy(int column);
    const qv::orders::Offer* offerAt(int row) const;
    int rowOf(int id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

signals:
    // The list changed (read or sorted): the first row is current.
    void listChanged();

private:
    qv::TDM& dm_;
    QVector<qv::orders::Offer> offers_;
    qv::orders::ColumnSort sort_;
};

// A grid of the offers list: whole rows, one at a time; a click on a
// title sorts.
QTableView* offersGrid(const char* name, OffersModel* model, QWidget* parent);
// The id of the grid's current offer, 0 for none.
int currentOfferId(const QTableView* grid, const OffersModel* model);

class OffersPage : public QWidget {
    Q_OBJECT
public:
    OffersPage(qv::TDM& dm, OffersModel* model, QWidget* parent = nullptr);
    // Entering the area: the species and the offers read again.
    void enter();
    // The selected offer's box read again (orders changed elsewhere).
    void refreshInfo();

private:
    void cadastrar();
    void excluir();
    void medidaChosen(int index);

    qv::TDM& dm_;
    OffersModel* model_;
    QLineEdit* descricao_;
    QLineEdit* valor_;
    QLineEdit* qtde_;
    QLabel* unidade_;
    qv::ui::DateField* vencimento_;
    QComboBox* especie_;
    QComboBox* medida_;
    QButtonGroup* safra_;
    QLineEdit* rubrica_;
    QTableView* grid_;
    QLabel* usada_;
    QLabel* socios_;
    QLabel* disponivel_;
};
