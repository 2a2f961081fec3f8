#pragma once
// "Posses e Culturas": the member's properties and, for the property under
// the cursor, its crops per harvest; the possessions and the livestock;
// the hectare totals. Rows are included from the groups' inputs, edited in
// place in the lists (Enter posts the row) and deleted after a question.

#include <functional>

#include "members/holdings.h"
#include "ui/memberpage.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

class HoldingsTab : public qv::ui::MemberPage {
    Q_OBJECT
public:
    HoldingsTab(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    void reload() override;
    // The property under the cursor; 0 when the member has none.
    int currentProperty() const;

private:
    QWidget* buildProperties(QWidget* parent);
    QWidget* buildCrops(QWidget* parent);
    QWidget* buildPossessions(QWidget* parent);
    QWidget* buildLivestock(QWidget* parent);

    // Each group's reset: inputs back to their defaults.
    void resetPropertyInputs();
    void resetPossessionInputs();
    void resetLivestockInputs();
    // Lists read again, the cursor on `id` (else on the row it was on).
    void showProperties(int id);
    void showCrops(int id);
    void showPossessions(int id);
    void showLivestock(int id);
    // totalizaCulturas: the four totals for the member and the property
    // under the cursor.
    void totaliza();

    void incluirPropriedade();
    void incluirCultura();
    void incluirPosse();
    void incluirCriacao();
    // A cell edited in a list: the row posted, or put back when refused.
    void cellEdited(QTableWidgetItem* item);
    // One write with its token: the id written, 0 when refused (said) or
    // not done.
    int write(const std::function<qv::members::HoldingOutcome(const qv::WriteToken&)>& op);
    // One deletion with its question asked once: true when the list is to
    // be read again.
    bool erase(const std::function<qv::members::HoldingOutcome(qv::Dialogs&, const qv::WriteToken&)>& op);

    QList<qv::members::Property> properties_;
    QList<qv::members::Crop> crops_;
    QList<qv::members::Possession> possessions_;
    QList<qv::members::Livestock> livestock_;

    QLineEdit* itr_;
    QLineEdit* incra_;
    QLineEdit* matricula_;
    QLineEdit* area_;
    QButtonGroup* tenure_;
    QTableWidget* gridProperties_;
    QLabel* totalHa_;

    QComboBox* cropType_;
    QLineEdit* cropArea_;
    QButtonGroup* harvest_;
    QTableWidget* gridCrops_;
    QLabel* totalCultivado_;
    QLabel* totalSafra_;
    QLabel* totalSafrinha_;

    QComboBox* possessionType_;
    QLineEdit* possessionDescription_;
    QSpinBox* possessionQuantity_;
    QTableWidget* gridPossessions_;

    QComboBox* livestockType_;
    QSpinBox* livestockQuantity_;
    QTableWidget* gridLivestock_;
};
