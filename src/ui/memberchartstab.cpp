/*
 * Runs the "Gráficos" page. redraw reads the counts for the chosen grouping into points_. restyle
 * then builds a new chart from points_ and the appearance controls, and placeLegend moves the
 * legend according to the chart's current height. Changing the grouping or the paid-up filter
 * reads the counts again; the other controls only rebuild from points_, and the legend position
 * only moves the legend. Every show of the page reads again. Printing renders the chart's scene
 * into an A4 landscape PDF and opens a preview, reading the counts first if the page was never
 * drawn.
 */
#include "ui/memberchartstab.h"

#include <QBarCategoryAxis>
#include <QBuffer>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QBarSet>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

#include "app/datamodule.h"
#include "ui/formparts.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"

namespace m = qv::members;

namespace {

// One colour per group, in the order drawn.
QColor colourOf(int k)
{
    // Eight colours, repeated in a cycle when there are more groups.
    static const QColor palette[] = {QColor(0x2e, 0x7d, 0x32), QColor(0xf9, 0xa8, 0x25), QColor(0x15, 0x65, 0xc0),
                                     QColor(0xc6, 0x28, 0x28), QColor(0x6a, 0x1b, 0x9a), QColor(0x00, 0x83, 0x8f),
                                     QColor(0xef, 0x6c, 0x00), QColor(0x55, 0x8b, 0x2f)};
    // Group k takes colour k mod 8, so group 8 repeats group 0's colour.
    return palette[k % int(std::size(palette))];
}

// A spin box with a range, a start value and an object name.
QSpinBox* spin(const char* name, int from, int to, int value, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(from, to);
    s->setValue(value);
    return s;
}

// How many darker copies lie under the pie that carries the labels when "Em 3D" is ticked.
constexpr int kDepthLayers = 10;

}  // namespace

MemberChartsTab::MemberChartsTab(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmGraficos"));

    // One option per chart kind, in ChartKind order. Button ids follow that order, so checkedId
    // converts straight back to a ChartKind.
    QStringList options;
    for (int k = 0; k < m::kChartKinds; ++k)
        options << m::chartOption(m::ChartKind(k));
    opcao_ = new QButtonGroup(this);
    QGroupBox* opcoes = qv::ui::choiceGroup(QStringLiteral("Opções"), QStringLiteral("rgOpcoesGrafico"), options,
                                            {QStringLiteral("rbHomensMulheres"), QStringLiteral("rbFaixaEtaria"),
                                             QStringLiteral("rbAtividade")},
                                            opcao_, 1, this);
    // The first grouping and the pie are chosen at start.
    qv::ui::choose(opcao_, 0);
    tipo_ = new QButtonGroup(this);
    QGroupBox* tipo = qv::ui::choiceGroup(QStringLiteral("Tipo Gráfico"), QStringLiteral("rgTipoGrafico"),
                                          {QStringLiteral("Pizza"), QStringLiteral("Linhas")},
                                          {QStringLiteral("rbPizza"), QStringLiteral("rbLinhas")}, tipo_, 1, this);
    qv::ui::choose(tipo_, 0);
    // Ticked at start, so the first counts are restricted to paid-up members.
    adimplentes_ = new QCheckBox(QStringLiteral("Somente adimplentes"), this);
    adimplentes_->setObjectName(QStringLiteral("chkSomenteAdimplentes"));
    adimplentes_->setChecked(true);

    auto* aparencia = new QGroupBox(this);
    auto* al = new QVBoxLayout(aparencia);
    em3d_ = new QCheckBox(QStringLiteral("Em 3D"), aparencia);
    em3d_->setObjectName(QStringLiteral("chk3D"));
    em3d_->setChecked(true);
    legenda_ = new QCheckBox(QStringLiteral("Mostrar Legenda"), aparencia);
    legenda_->setObjectName(QStringLiteral("chkLegenda"));
    // Zoom is a percentage (50..150). The legend position starts at 5, which placeLegend reads as
    // no offset.
    zoom_ = spin("edtZoom", 50, 150, 100, aparencia);
    posLegenda_ = spin("edtPosLegenda", 5, 80, 5, aparencia);
    al->addWidget(em3d_);
    al->addWidget(legenda_);
    auto* zl = new QHBoxLayout;
    zl->addWidget(new QLabel(QStringLiteral("Zoom:"), aparencia));
    zl->addWidget(zoom_);
    al->addLayout(zl);
    auto* pl = new QHBoxLayout;
    pl->addWidget(new QLabel(QStringLiteral("Pos. Legenda:"), aparencia));
    pl->addWidget(posLegenda_);
    al->addLayout(pl);

    auto* imprimir = new QPushButton(QStringLiteral("Imprimir Gráfico"), this);
    imprimir->setObjectName(QStringLiteral("btnImprimirGrafico"));

    auto* side = new QVBoxLayout;
    side->addWidget(opcoes);
    side->addWidget(tipo);
    side->addWidget(adimplentes_);
    side->addWidget(aparencia);
    side->addWidget(imprimir);
    side->addStretch();

    // An empty chart to start with; the first restyle replaces it.
    view_ = new QChartView(new QChart, this);
    view_->setObjectName(QStringLiteral("chtGrafico"));
    view_->setRenderHint(QPainter::Antialiasing);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->addLayout(side);
    row->addWidget(view_, 1);

    // Grouping and filter change the data, so they re-read; the other controls only redraw from
    // points_.
    connect(opcao_, &QButtonGroup::idClicked, this, &MemberChartsTab::redraw);
    connect(tipo_, &QButtonGroup::idClicked, this, &MemberChartsTab::restyle);
    connect(adimplentes_, &QCheckBox::toggled, this, &MemberChartsTab::redraw);
    connect(em3d_, &QCheckBox::toggled, this, &MemberChartsTab::restyle);
    connect(legenda_, &QCheckBox::toggled, this, &MemberChartsTab::restyle);
    connect(zoom_, &QSpinBox::valueChanged, this, &MemberChartsTab::restyle);
    // The legend position only moves the legend, with no rebuild.
    connect(posLegenda_, &QSpinBox::valueChanged, this, &MemberChartsTab::placeLegend);
    connect(imprimir, &QPushButton::clicked, this, &MemberChartsTab::imprimir);
}

void MemberChartsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read when looked at, not at login; again each time, so members
    // registered meanwhile are counted.
    redraw();
}

void MemberChartsTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The offset is a share of the chart's height, so it is worked out again whenever the height
    // changes.
    placeLegend();
}

void MemberChartsTab::redraw()
{
    // With no option checked, checkedId is -1 and the first kind is used.
    const auto kind = m::ChartKind(qMax(0, opcao_->checkedId()));
    QList<m::ChartPoint> points;
    // If the read fails it has already been reported, and points_ and the chart stay as they were.
    if (!qv::ui::runReported(
            dm_, [&] { points = m::loadChart(dm_.db(), dm_.session, kind, adimplentes_->isChecked()); }))
        return;
    points_ = points;
    drawn_ = true;
    restyle();
}

void MemberChartsTab::restyle()
{
    // A new chart for every drawing: axes taken off a chart stay drawn on it.
    QChart* old = view_->chart();
    // The view releases the old chart without deleting it. The new one is installed first, so the
    // view never holds a deleted chart.
    auto* chart = new QChart;
    view_->setChart(chart);
    delete old;
    const auto kind = m::ChartKind(qMax(0, opcao_->checkedId()));
    chart->setTitle(m::chartTitle(kind));
    QFont tf = chart->titleFont();
    tf.setPointSize(14);
    tf.setBold(true);
    chart->setTitleFont(tf);

    const bool depth = em3d_->isChecked();
    const bool legend = legenda_->isChecked();
    // A zoom of 120 gives a factor of 1.2.
    const double zoom = zoom_->value() / 100.0;

    if (tipo_->checkedId() <= 0) {
        // The disc's thickness: darker copies of the pie, each a little
        // lower, under the one that carries the labels.
        const int layers = depth ? kDepthLayers : 0;
        // Zoom 100 gives 0.62 of the plot; zoom 150 gives 0.93, under the 0.95 cap; zoom 50 gives
        // 0.31.
        const double size = qMin(0.95, 0.62 * zoom);
        // The deepest layer is added first and layer 0 last, so the labelled pie is drawn on top.
        for (int layer = layers; layer >= 0; --layer) {
            auto* pie = new QPieSeries(chart);
            pie->setPieSize(size);
            // With 10 layers, layer 10 sits at 0.52 (lowest on screen) and layer 0 at 0.48.
            // Without depth only layer 0 exists, centred at 0.5.
            pie->setVerticalPosition(0.5 + (depth ? 0.004 * (layer - layers / 2.0) : 0));
            for (int k = 0; k < points_.size(); ++k) {
                QPieSlice* s = pie->append(points_[k].leg, points_[k].tot);
                QColor c = colourOf(k);
                // darker(150) gives two thirds of the brightness for every under-layer.
                if (layer > 0)
                    c = c.darker(150);
                s->setColor(c);
                // Under-layers have borders in their own colour so they merge into one solid edge;
                // only the top pie shows white seams between slices.
                s->setBorderColor(layer > 0 ? c : QColor(Qt::white));
                if (layer == 0) {
                    // With the legend the names and counts are there; without
                    // it each slice says its own.
                    s->setLabel((legend ? QStringLiteral("%1 (%2)") : QStringLiteral("%1: %2"))
                                    .arg(points_[k].leg)
                                    .arg(points_[k].tot));
                    // Slice labels show only when the legend is hidden.
                    s->setLabelVisible(!legend);
                }
            }
            chart->addSeries(pie);
            // Under-layers would otherwise add a repeated legend entry for every group and every
            // layer.
            if (layer > 0)
                for (QLegendMarker* mk : chart->legend()->markers(pie))
                    mk->setVisible(false);
        }
    } else {
        // One set per group, each holding its count in its own column: one
        // colour per bar.
        auto* bars = new QStackedBarSeries(chart);
        // Zoom 100 gives bars 0.6 of their column; zoom 150 gives 0.9.
        bars->setBarWidth(qMin(0.95, 0.6 * zoom));
        QStringList categories;
        int most = 0;
        for (int k = 0; k < points_.size(); ++k) {
            // The legend entry reads as name and count, for example "Feminino (42)".
            auto* set = new QBarSet(QStringLiteral("%1 (%2)").arg(points_[k].leg).arg(points_[k].tot));
            // With three groups, group 1's set is {0, tot, 0}. Stacking adds the zeros as nothing,
            // so each column shows one bar in its own colour.
            for (int c = 0; c < points_.size(); ++c)
                *set << (c == k ? points_[k].tot : 0);
            const QColor colour = colourOf(k);
            if (depth) {
                // ObjectMode spans the gradient across each bar's own width: dark edges and a
                // light band at 35% give the rounded look.
                QLinearGradient g(0, 0, 1, 0);
                g.setCoordinateMode(QGradient::ObjectMode);
                g.setColorAt(0, colour.darker(140));
                g.setColorAt(0.35, colour.lighter(135));
                g.setColorAt(1, colour.darker(170));
                set->setBrush(g);
            } else {
                set->setBrush(colour);
            }
            // A darker outline in the bar's own colour, so neighbouring shaded bars stay apart.
            set->setBorderColor(colour.darker(180));
            set->setLabelColor(Qt::black);
            bars->append(set);
            categories << points_[k].leg;
            most = qMax(most, points_[k].tot);
        }
        // As with the pie, the values on the bars show only when the legend is hidden.
        bars->setLabelsVisible(!legend);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
        chart->addSeries(bars);
        auto* x = new QBarCategoryAxis(chart);
        x->append(categories);
        auto* y = new QValueAxis(chart);
        // A larger zoom makes the bars taller against the same scale.
        y->setRange(0, qMax(1.0, most * 1.1 / zoom));
        // Whole members only: ticks at whole steps from 0.
        y->setLabelFormat(QStringLiteral("%d"));
        y->setTickType(QValueAxis::TicksDynamic);
        y->setTickAnchor(0);
        // Eight steps at most: a 0..44 axis gives ceil(5.5) = 6, so ticks fall at 0, 6, 12, and so
        // on. A 0..1 axis gives a step of 1.
        y->setTickInterval(qMax(1, int(std::ceil(y->max() / 8))));
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(x);
        bars->attachAxis(y);
    }
    chart->legend()->setVisible(legend);
    // The drop shadow goes with "Em 3D" for both chart types.
    chart->setDropShadowEnabled(depth);
    // The chart is new, so its legend has to be placed again.
    placeLegend();
}

void MemberChartsTab::placeLegend()
{
    QChart* chart = view_->chart();
    QLegend* l = chart->legend();
    // The legend stands at the right, one line a group; "Pos. Legenda:"
    // moves its first line down from the top, as a share of the height.
    l->setAlignment(Qt::AlignRight);
    const double height = chart->geometry().height();
    // Position 5 gives no offset. Position 30 on a 400-pixel chart pushes the first line down by
    // 100 pixels.
    l->setContentsMargins(4, height * (posLegenda_->value() - 5) / 100.0, 4, 4);
}

QByteArray MemberChartsTab::chartPdf()
{
    // A chart just redrawn lays its title, legend and axes out on the next
    // pass of the event loop: that pass first, so the page shows them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buffer);
        // At 100 dots per inch, A4 landscape less 10 mm margins (277 × 190 mm) is about 1091 × 748
        // painting pixels.
        w.setResolution(100);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                    QPageLayout::Millimeter));
        w.setTitle(view_->chart()->title());
        w.setCreator(QStringLiteral("Quorvo"));
        QPainter p(&w);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect page = w.pageLayout().paintRectPixels(w.resolution());
        // Drawn again for the page, not copied from the screen's cached
        // pictures: the texts stay texts and the lines sharp.
        QGraphicsScene* scene = view_->scene();
        for (QGraphicsItem* item : scene->items())
            item->setCacheMode(QGraphicsItem::NoCache);
        // The chart's own rectangle in the scene is scaled into the page from the painter's origin
        // without stretching; any spare room is left on one side.
        scene->render(&p, QRectF(QPointF(0, 0), page.size()), view_->chart()->geometry(), Qt::KeepAspectRatio);
    }
    return out;
}

void MemberChartsTab::imprimir()
{
    // A page never shown has read nothing yet. If this read fails, the empty chart is printed.
    if (!drawn_)
        redraw();
    const QByteArray pdf = chartPdf();
    // The preview is modal and gets the same title the PDF carries.
    PdfPreview preview(pdf, view_->chart()->title(), dm_.dialogs(), window());
    preview.exec();
}
