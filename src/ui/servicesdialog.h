#pragma once
// "Controle de Gestão do Sócio": the services rendered to one member,
// registered, listed by date, deleted and printed.

#include <QDialog>
#include <QList>

#include "members/services.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimeEdit;

namespace qv {
class TDM;
}
namespace qv::ui {
class DateField;
}

class ServicesDialog : public QDialog {
    Q_OBJECT
public:
    ServicesDialog(qv::TDM& dm, int idSocio, const QString& nome, const QString& matricula,
                   QWidget* parent = nullptr);

    // The catalogue and the member's services; false when they could not
    // be read (the user was told why). Call before exec().
    bool load();
    // "Relatório de Serviços Prestados" of the services listed, as PDF;
    // empty when the union's header could not be read.
    QByteArray reportPdf();
    const QList<qv::members::Service>& services() const { return services_; }

private:
    void cadastrar();
    void filtrar();
    void excluir();
    void imprimir();
    // The list again with the filter in force.
    bool refresh();

    qv::TDM& dm_;
    int idSocio_;
    QString nome_;
    QString matricula_;
    qv::members::ServiceFilter filter_;  // as last applied
    QList<qv::members::Service> services_;

    QComboBox* servico_;
    qv::ui::DateField* data_;
    QTimeEdit* hora_;
    QLineEdit* obs_;
    qv::ui::DateField* de_;
    qv::ui::DateField* ate_;
    QTableWidget* grid_;
};
