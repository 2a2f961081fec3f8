#pragma once
// "Relação detalhada de solicitações de cartões": every member card
// request of the union with its state, in the order chosen, and its
// export to a spreadsheet.

#include <QDialog>
#include <QList>

#include "cards/cardlists.h"
#include "printing/spreadsheet.h"

class QComboBox;
class QTableWidget;

namespace qv {
class TDM;
}

class CardRequestsWindow : public QDialog {
    Q_OBJECT
public:
    explicit CardRequestsWindow(qv::TDM& dm, QWidget* parent = nullptr);

    // Reads the list in the order chosen.
    void reload();
    const QList<qv::cards::CardRequestRow>& rows() const { return rows_; }
    // What opens the exported spreadsheet; the desktop's program unless
    // replaced (tests).
    void setFileOpener(qv::printing::FileOpener open) { open_ = std::move(open); }

private:
    void exportar();

    qv::TDM& dm_;
    QList<qv::cards::CardRequestRow> rows_;
    qv::printing::FileOpener open_;
    QComboBox* ordem_;
    QTableWidget* grid_;
};
