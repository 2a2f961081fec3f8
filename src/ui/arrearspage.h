#pragma once
// The page "Inadimplência" of the dues tab: the members owing at least so
// many months (by locality, by type) with the amount owed, printed, exported
// to a spreadsheet, and the charge letters of the members listed or chosen.

#include <QVector>
#include <QWidget>

#include "dues/arrears.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qv {
class Dialogs;
class TDM;
}

class ArrearsPage : public QWidget {
    Q_OBJECT
public:
    ArrearsPage(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    void enter();
    void list();            // "Listar"
    void printList();       // "Imprimir Lista"
    void exportSheet();     // "Exportar planilha"
    void printLetters();    // "Cartas de Cobrança": the selected rows, or every row
    const QVector<qv::dues::ArrearsRow>& rows() const { return rows_; }

private:
    qv::dues::ArrearsFilter filter() const;
    bool needRows();

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::dues::ArrearsFilter listed_;
    QVector<qv::dues::ArrearsRow> rows_;

    QSpinBox* meses_;
    QComboBox* localidade_;
    QComboBox* tipo_;
    QTableWidget* grid_;
    QLabel* totals_;
};
