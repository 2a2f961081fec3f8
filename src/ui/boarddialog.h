#pragma once
// "Cadastro de Diretoria e Conselho Fiscal": the eight names of the union's
// board and fiscal council.

#include <QDialog>
#include <array>

class QLineEdit;

namespace qv {
class Dialogs;
class TDM;
}

class BoardDialog : public QDialog {
    Q_OBJECT
public:
    BoardDialog(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // Fills the fields from the union's row (empty when it has none);
    // false when the read failed or the link was given up.
    bool load();

private:
    void save();

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    std::array<QLineEdit*, 8> fields_{};
};
