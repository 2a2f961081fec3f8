#pragma once
// "Fluxo de Caixa" on the page "Relatórios e Consultas": the day with its
// back and forward buttons, or a month and year, the fiscal council's
// signatures, and "Imprimir Fluxo", which rebuilds the report, stores the
// till balance of the period and shows the report's preview (print and
// PDF export from there).

#include <QDate>
#include <QGroupBox>

class QCheckBox;
class QSpinBox;

namespace qv {
class TDM;
namespace ui {
class DateField;
}
}  // namespace qv

class FluxoGroup : public QGroupBox {
    Q_OBJECT
public:
    FluxoGroup(qv::TDM& dm, QWidget* parent = nullptr);

    // "Imprimir Fluxo": the PDF shown, empty when nothing was shown.
    QByteArray imprimir();

signals:
    // The report stored the till balance of this day.
    void balanceStored(const QDate& day);

private:
    qv::TDM& dm_;
    qv::ui::DateField* dia_;
    QCheckBox* mensal_;
    QSpinBox* mes_;
    QSpinBox* ano_;
    QCheckBox* conselho_;
};
