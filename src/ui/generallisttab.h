#pragma once
// The "Lista Geral" page of the reports tab: the fields, options, order,
// filter and age range of the general member list, printed through the
// preview or exported to a spreadsheet.

#include <QByteArray>
#include <QWidget>

#include "members/generallist.h"
#include "printing/listreport.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QSpinBox;

namespace qv {
class TDM;
}

class GeneralListTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralListTab(qv::TDM& dm, QWidget* parent = nullptr);

    qv::members::ListOptions options() const;
    qv::printing::ListShow show() const;
    // The list as PDF for the options on screen; empty when it could not
    // be read (the user was told why).
    QByteArray listPdf();

private:
    void itemChanged(QListWidgetItem* item);
    void filterKindChosen(int index);
    void exportToggled(bool on);
    void imprimir();

    qv::TDM& dm_;
    QListWidget* campos_;
    QButtonGroup* opcao_;
    QCheckBox* doMes_;
    QButtonGroup* ordem_;
    QComboBox* filtro_;
    QComboBox* valor_;
    QSpinBox* idadeDe_;
    QSpinBox* idadeAte_;
    QCheckBox* total_;
    QCheckBox* data_;
    QCheckBox* paginas_;
    QCheckBox* exportar_;
};
