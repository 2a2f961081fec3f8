/*
 * Lists the members in arrears and turns that list into a printed report, a spreadsheet or charge
 * letters. The constructor builds the filter row, the grid, the totals label and the four buttons
 * wired to list, printList, exportSheet and printLetters. list() reads the rows for the current
 * filters and keeps both the filter it used (listed_) and the rows (rows_). The print, export and
 * letter actions work from those kept values and never read the widgets again, so a listing is
 * needed first, which needRows checks. enter() reloads the locality choices and keeps the one
 * already picked when it still exists.
 */
#include "ui/arrearspage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "printing/arrearsreport.h"
#include "printing/render/pdfrender.h"
#include "printing/render/receiptprint.h"
#include "ui/desktopopen.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"

namespace d = qv::dues;
using qv::Money;

namespace {

// Every button gets an object name, so it can be looked up by name, and a minimum height of 28.
QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(28);
    return b;
}

}  // namespace

ArrearsPage::ArrearsPage(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("tabInadimplencia"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 6, 4, 4);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Devendo no mínimo:"), this));
    meses_ = new QSpinBox(this);
    meses_->setObjectName(QStringLiteral("edtInadMeses"));
    // From 1 to 600 months owed, starting at 3.
    meses_->setRange(1, 600);
    meses_->setValue(3);
    meses_->setSuffix(QStringLiteral(" mês(es)"));
    filters->addWidget(meses_);
    filters->addSpacing(10);
    filters->addWidget(new QLabel(QStringLiteral("Localidade:"), this));
    localidade_ = new QComboBox(this);
    localidade_->setObjectName(QStringLiteral("cbInadLocalidade"));
    localidade_->setMinimumContentsLength(16);
    localidade_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // "Todas" stays at index 0, and filter() treats index 0 as no locality filter.
    localidade_->addItem(QStringLiteral("Todas"));
    filters->addWidget(localidade_);
    filters->addSpacing(10);
    filters->addWidget(new QLabel(QStringLiteral("Tipo de sócio:"), this));
    tipo_ = new QComboBox(this);
    tipo_->setObjectName(QStringLiteral("cbInadTipo"));
    tipo_->addItem(QStringLiteral("Todos"), -1);
    tipo_->addItem(QStringLiteral("Balcão"), 0);
    tipo_->addItem(QStringLiteral("Convênio"), 1);
    tipo_->addItem(QStringLiteral("Assalariado"), 2);
    filters->addWidget(tipo_);
    filters->addStretch();
    auto* listar = button(QStringLiteral("Listar"), "btnInadListar", this);
    filters->addWidget(listar);
    box->addLayout(filters);

    // Seven columns, in the same order as the cells built in list(); columns 4 to 6 hold numbers.
    grid_ = new QTableWidget(0, 7, this);
    grid_->setObjectName(QStringLiteral("grdInadimplentes"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Localidade"),
                                      QStringLiteral("Fone"), QStringLiteral("Meses"), QStringLiteral("Mensalidade"),
                                      QStringLiteral("Devido")});
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected so that printLetters can print letters for just those members.
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setAlternatingRowColors(true);
    grid_->setWordWrap(false);
    // Only the name column stretches; list() sizes the others to their contents.
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    box->addWidget(grid_, 1);

    auto* note = new QLabel(QStringLiteral("* Valores pela mensalidade atual do sindicato, com o desconto de cada "
                                           "sócio. As cartas de cobrança saem para os sócios selecionados na lista "
                                           "(ou para todos, sem seleção)."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #5a665d;"));
    box->addWidget(note);

    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("lblInadTotais"));
    QFont bold = totals_->font();
    bold.setBold(true);
    totals_->setFont(bold);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(totals_, 1);
    auto* imprimir = button(QStringLiteral("Imprimir Lista"), "btnInadImprimir", this);
    auto* exportar = button(QStringLiteral("Exportar planilha"), "btnInadExportar", this);
    auto* cartas = button(QStringLiteral("Cartas de Cobrança"), "btnInadCartas", this);
    bottom->addWidget(imprimir);
    bottom->addWidget(exportar);
    bottom->addWidget(cartas);
    box->addLayout(bottom);

    connect(listar, &QPushButton::clicked, this, &ArrearsPage::list);
    connect(imprimir, &QPushButton::clicked, this, &ArrearsPage::printList);
    connect(exportar, &QPushButton::clicked, this, &ArrearsPage::exportSheet);
    connect(cartas, &QPushButton::clicked, this, &ArrearsPage::printLetters);
}

void ArrearsPage::enter()
{
    QStringList places;
    // If the read does not complete, the combo keeps its old items.
    if (!qv::ui::runReported(dm_, [&] { places = d::arrearsLocalities(dm_); }))
        return;
    // After the list is rebuilt, findText gives -1 when the kept place is gone, and std::max turns
    // that into 0, which is "Todas".
    const QString keep = localidade_->currentText();
    localidade_->clear();
    localidade_->addItem(QStringLiteral("Todas"));
    localidade_->addItems(places);
    localidade_->setCurrentIndex(std::max(0, localidade_->findText(keep)));
}

d::ArrearsFilter ArrearsPage::filter() const
{
    d::ArrearsFilter f;
    f.minMonths = meses_->value();
    // An empty locality means every locality.
    f.localidade = localidade_->currentIndex() > 0 ? localidade_->currentText() : QString();
    f.tipoSocio = tipo_->currentData().toInt();
    return f;
}

void ArrearsPage::list()
{
    const d::ArrearsFilter f = filter();
    QVector<d::ArrearsRow> rows;
    // If the read fails, the grid, rows_ and listed_ keep the previous listing.
    if (!qv::ui::runReported(dm_, [&] { rows = d::loadArrears(dm_, f); }))
        return;
    // The filter is stored only after a successful read, so the printed list describes the filters
    // that produced these rows, even if the widgets change later.
    listed_ = f;
    rows_ = rows;
    // Every cell of every row is replaced, so no text is left over from a longer earlier listing.
    grid_->setRowCount(int(rows_.size()));
    Money sum;
    for (int i = 0; i < rows_.size(); ++i) {
        const d::ArrearsRow& r = rows_[i];
        const QStringList cells{r.matricula, r.nome, r.localidade, r.fone, QString::number(r.owed),
                                r.mensal.toScreen(), r.total().toScreen()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            // Meses, Mensalidade and Devido are aligned right.
            if (c >= 4)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(i, c, it);
        }
        // The footer total is the sum of each row's total(); for example, rows owing 150,00 and
        // 90,00 give "Total devido: 240,00".
        sum += r.total();
    }
    // Column 1 is left out because it stretches.
    for (int c : {0, 2, 3, 4, 5, 6})
        grid_->resizeColumnToContents(c);
    totals_->setText(QStringLiteral("%1 sócio(s) em atraso - Total devido: %2").arg(rows_.size()).arg(sum.toScreen()));
    // The grid has already been emptied and the totals read "0 sócio(s)" when this message
    // appears.
    if (rows_.isEmpty())
        dialogs_.message(QStringLiteral("Nenhum sócio em atraso com esses filtros."));
}

// rows_ is empty both before any listing and after a listing that found no one; in either case the
// action is refused with a message.
bool ArrearsPage::needRows()
{
    if (!rows_.isEmpty())
        return true;
    dialogs_.message(QStringLiteral("Liste os sócios em atraso primeiro."));
    return false;
}

void ArrearsPage::printList()
{
    if (!needRows())
        return;
    qv::printing::UnionHeader h;
    // The union header is read each time the list is printed.
    if (!qv::ui::runReported(dm_, [&] { h = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr); }))
        return;
    // The report gets listed_, not the current widgets, and today's date.
    const QByteArray pdf = qv::report::renderPdf(qv::printing::rpInadimplencia(),
                                                 qv::printing::arrearsData(h, listed_, rows_, QDate::currentDate()));
    PdfPreview preview(pdf, QStringLiteral("Sócios em Atraso"), dialogs_, window());
    preview.exec();
}

void ArrearsPage::exportSheet()
{
    if (!needRows())
        return;
    // The spreadsheet is built from rows_, the last listing, and handed to openWithDesktop.
    qv::printing::exportSpreadsheet(dialogs_, QStringLiteral("Socios em Atraso"), qv::printing::arrearsSheet(rows_),
                                    qv::ui::openWithDesktop);
}

void ArrearsPage::printLetters()
{
    if (!needRows())
        return;
    QVector<d::ArrearsRow> chosen;
    // With no selection, every listed member gets a letter.
    const QModelIndexList picked = grid_->selectionModel()->selectedRows();
    if (picked.isEmpty()) {
        chosen = rows_;
    } else {
        QList<int> at;
        for (const QModelIndex& i : picked)
            at << i.row();
        // Sorted so the letters follow the grid's order rather than the order of the clicks; rows
        // outside rows_ are skipped.
        std::sort(at.begin(), at.end());
        for (int r : at)
            if (r >= 0 && r < rows_.size())
                chosen << rows_[r];
    }
    QVector<int> ids;
    // ids is built in the same order as chosen, so owedMonths is asked about the same members in
    // the same order.
    for (const d::ArrearsRow& r : chosen)
        ids << r.idSocio;
    qv::printing::UnionHeader h;
    // An empty optional from owedMonths is shown as kNoTabPermission; the header is read only when
    // months came back.
    std::optional<QVector<QVector<d::YearMonth>>> months;
    if (!qv::ui::runReported(dm_, [&] {
            months = d::owedMonths(dm_, ids);
            if (months)
                h = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr);
        }))
        return;
    if (!months) {
        dialogs_.message(qv::kNoTabPermission);
        return;
    }
    const QByteArray pdf = qv::printing::chargeLettersPdf(h, chosen, *months);
    PdfPreview preview(pdf, QStringLiteral("Cartas de Cobrança"), dialogs_, window());
    preview.exec();
}
