#pragma once
// "Confirmação de Exclusão": the reason and the date of a member's
// removal. OK removes him and closes the dialog accepted; Cancel closes it
// with nothing done.

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace qv {
class TDM;
}
namespace qv::ui {
class DateField;
}

class RemovalDialog : public QDialog {
    Q_OBJECT
public:
    // `nome`: the name as the member record shows it.
    RemovalDialog(qv::TDM& dm, int idSocio, const QString& nome, QWidget* parent = nullptr);

private:
    void confirm();

    qv::TDM& dm_;
    int idSocio_;
    QString nome_;
    QButtonGroup* motivo_;
    qv::ui::DateField* data_;
    QPushButton* ok_;
};
