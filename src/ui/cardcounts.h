#pragma once
// "Cartão do Associado/Colaborador" on "Informações": the union's card
// requests by state, of members and of collaborators (AtualizaInfoCartao).

#include <QGroupBox>

class QLabel;
class QVBoxLayout;

namespace qv {
class TDM;
}

class CardCountsBox : public QGroupBox {
    Q_OBJECT
public:
    CardCountsBox(qv::TDM& dm, QWidget* parent = nullptr);
    // Reads the counts again; a failure is the caller's to show (throws db::DbError).
    void refresh();
    // The boxes "Sócio" and "Colaborador", for the buttons of their lists.
    QVBoxLayout* memberBox() const { return memberBox_; }
    QVBoxLayout* collaboratorBox() const { return collaboratorBox_; }

private:
    qv::TDM& dm_;
    QLabel* members_[4];
    QLabel* collaborators_[4];
    QVBoxLayout* memberBox_;
    QVBoxLayout* collaboratorBox_;
};
