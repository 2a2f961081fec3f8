/*
 * Lists the union's card requests in a grid and exports them to a spreadsheet. The constructor
 * builds the order combo, which starts on Nome, and the six-column grid. It connects the combo to
 * reload and then calls reload once, so the grid is full before the window shows. reload keeps the
 * rows it read in rows_, and both the grid and exportar use them, so an export matches the order
 * on screen. open_ starts as openWithDesktop and can be swapped through setFileOpener.
 */
#include "ui/cardrequestswindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "ui/desktopopen.h"
#include "ui/formfields.h"
#include "ui/gridlist.h"
#include "ui/look.h"
#include "ui/operation.h"

namespace c = qv::cards;

CardRequestsWindow::CardRequestsWindow(qv::TDM& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), open_(qv::ui::openWithDesktop)
{
    setObjectName(QStringLiteral("TfRelacaoCartao"));
    setWindowTitle(QStringLiteral("Relação detalhada de solicitações de cartões"));
    setModal(true);

    auto* titulo = new QLabel(QStringLiteral("Andamento das Solicitações"), this);
    QFont bold = titulo->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    titulo->setFont(bold);
    ordem_ = new QComboBox(this);
    ordem_->setObjectName(QStringLiteral("cbOrdenar"));
    ordem_->addItems(c::requestOrderNames());
    // The index is set before the combo's signal is connected, so this does not start a read; the
    // reload at the end of the constructor does the first one.
    ordem_->setCurrentIndex(int(c::RequestOrder::Nome));
    grid_ = qv::ui::gridList(QStringLiteral("gridSolicitacoes"),
                             {QStringLiteral("Situacao"), QStringLiteral("Tipo"), QStringLiteral("Nome"),
                              QStringLiteral("Matricula"), QStringLiteral("CPF"), QStringLiteral("Data do Pedido")},
                             this);
    // Every column fits its content except Nome (column 2), which takes the spare width. The last
    // section's stretch is turned off so that "Data do Pedido" does not grow.
    grid_->horizontalHeader()->setStretchLastSection(false);
    for (int col = 0; col < grid_->columnCount(); ++col)
        grid_->horizontalHeader()->setSectionResizeMode(col, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto* exportar = qv::ui::button("btnExportar", QStringLiteral("Exportar planilha"), this);
    auto* fechar = qv::ui::button("btnFechar", QStringLiteral("Fechar"), this);
    // The buttons are not auto-default, so Enter in the window presses neither Exportar nor
    // Fechar.
    for (QPushButton* b : {exportar, fechar})
        b->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(titulo);
    topo->addStretch();
    topo->addWidget(new QLabel(QStringLiteral("Ordenar por..."), this));
    topo->addWidget(ordem_);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(exportar);
    baixo->addStretch();
    baixo->addWidget(fechar);
    auto* box = new QVBoxLayout(this);
    box->addLayout(topo);
    box->addWidget(grid_, 1);
    box->addLayout(baixo);
    qv::ui::fitToScreen(this, QSize(900, 560));

    connect(ordem_, &QComboBox::currentIndexChanged, this, &CardRequestsWindow::reload);
    connect(exportar, &QPushButton::clicked, this, &CardRequestsWindow::exportar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    reload();
}

void CardRequestsWindow::reload()
{
    // currentIndex is -1 on an empty combo; qMax maps it to the first order.
    const auto order = c::RequestOrder(qMax(0, ordem_->currentIndex()));
    QList<c::CardRequestRow> rows;
    // On a failed read the rows are cleared, so the grid and a later export show nothing rather
    // than the previous list.
    if (!qv::ui::runReported(dm_, [&] { rows = c::cardRequests(dm_.db(), dm_.session, order); }))
        rows.clear();
    rows_ = rows;
    grid_->setRowCount(0);
    const QList<QStringList> cells = c::cardRequestCells(rows_);
    for (int r = 0; r < cells.size(); ++r) {
        QStringList row = cells[r];
        // The grid's columns: Situacao, Tipo, Nome, Matricula, CPF, Data do Pedido.
        qv::ui::setGridRow(grid_, r, r + 1, {row[0], row[1], row[3], row[4], row[5], row[2]});
    }
}

void CardRequestsWindow::exportar()
{
    // The list as shown, in the order chosen; the window closes once the
    // file is written and the user was told where it is.
    if (!qv::printing::exportSpreadsheet(dm_.dialogs(), QStringLiteral("Solicitacoes de Cartoes"),
                                         c::cardRequestSheet(rows_), open_)
             .isEmpty())
        accept();
}
