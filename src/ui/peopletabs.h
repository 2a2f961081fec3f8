#pragma once
// "Cadastros", tabs "Pessoas" and "Empresas": the union's people (its
// directors and employees among them) and companies.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace qv {
class TDM;
namespace ui {
class DateField;
}
}  // namespace qv

class PeopleTab : public QWidget {
    Q_OBJECT
public:
    PeopleTab(qv::TDM& dm, QWidget* parent = nullptr);
    void reload();
    // "Incluir" and "Excluir Pessoa Selecionada".
    void include();
    void deleteSelected();

signals:
    // A person was added or deleted: the lists of directors and employees
    // and the counterpart lists read again.
    void peopleChanged();

protected:
    // Read again whenever the operator comes to it.
    void showEvent(QShowEvent* event) override;

private:
    void clearInputs();

    qv::TDM& dm_;
    QLineEdit* nome_;
    QLineEdit* abrev_;
    QLineEdit* cpf_;
    qv::ui::DateField* nascimento_;
    QLineEdit* fone_;
    QCheckBox* sindicato_;
    QTableWidget* grid_;
};

class CompaniesTab : public QWidget {
    Q_OBJECT
public:
    CompaniesTab(qv::TDM& dm, QWidget* parent = nullptr);
    void reload();
    void include();
    void deleteSelected();

signals:
    void companiesChanged();

protected:
    // Read again whenever the operator comes to it.
    void showEvent(QShowEvent* event) override;

private:
    void clearInputs();

    qv::TDM& dm_;
    QLineEdit* nome_;
    QLineEdit* abrev_;
    QLineEdit* cnpj_;
    QLineEdit* fone_;
    QTableWidget* grid_;
};
