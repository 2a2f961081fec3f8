#pragma once
// The "Gráficos" page of the reports tab: the union's active members by
// sex, age band or main activity, as a pie or as bars, printed in
// landscape through the preview.
//
// The chart library draws flat: "Em 3D" gives the drawing depth of its
// own, the pie as a thick disc (darker layers under it) and the bars
// shaded round like cylinders.

#include <QByteArray>
#include <QList>
#include <QWidget>

#include "members/membercharts.h"

class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QSpinBox;

namespace qv {
class TDM;
}

class MemberChartsTab : public QWidget {
    Q_OBJECT
public:
    explicit MemberChartsTab(qv::TDM& dm, QWidget* parent = nullptr);

    // Reads the counts for the options on screen and draws them.
    void redraw();
    // Draws the counts last read again with the appearance options.
    void restyle();
    // The chart on an A4 landscape page, as PDF.
    QByteArray chartPdf();

    QChartView* view() const { return view_; }
    const QList<qv::members::ChartPoint>& points() const { return points_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLegend();
    void imprimir();

    qv::TDM& dm_;
    QButtonGroup* opcao_;
    QButtonGroup* tipo_;
    QCheckBox* adimplentes_;
    QCheckBox* em3d_;
    QCheckBox* legenda_;
    QSpinBox* zoom_;
    QSpinBox* posLegenda_;
    QChartView* view_;
    QList<qv::members::ChartPoint> points_;
    bool drawn_ = false;
};
