#pragma once
// "Lista Cartões" of the reports tab: the union's members with whether
// each has a card and, when asked, a signed consent term, printed through
// the preview as "Lista de Cartoes".

#include <QByteArray>
#include <QWidget>

class QButtonGroup;
class QCheckBox;

namespace qv {
class TDM;
}

class CardListTab : public QWidget {
    Q_OBJECT
public:
    explicit CardListTab(qv::TDM& dm, QWidget* parent = nullptr);

    // The list for the options chosen, as PDF; empty when it could not be
    // read (the user was told why).
    QByteArray listPdf();

private:
    void imprimir();

    qv::TDM& dm_;
    QButtonGroup* tipo_;
    QCheckBox* termo_;
};
