/*
 * Lists the removed members in a grid, with a name search, a button that restores the member under
 * the cursor, and a reason filter whose list is printed as a PDF. rows_ keeps the list as read, in
 * grid order, and locate searches it rather than the grid cells. The grid is read again on every
 * show event and after every restore attempt. restore emits restored only when the member is
 * active again. print builds the PDF through listPdf and shows it in a modal preview.
 */
#include "ui/removedtab.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "db/dates.h"
#include "printing/memberreports.h"
#include "printing/render/pdfrender.h"
#include "ui/fieldrules.h"
#include "ui/gridlist.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"

namespace m = qv::members;

RemovedTab::RemovedTab(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmExcluidos"));

    localizar_ = new QLineEdit(this);
    localizar_->setObjectName(QStringLiteral("edtLocalizarNome"));
    qv::ui::upperCase(localizar_, 45);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Localizar Nome:"), this));
    busca->addWidget(localizar_, 1);

    grid_ = qv::ui::gridList(QStringLiteral("grdExcluidos"),
                             {QStringLiteral("Matricula"), QStringLiteral("CPF"), QStringLiteral("Nome"),
                              QStringLiteral("Motivo"), QStringLiteral("Modificacao")},
                             this);
    // Every column fits its contents except Nome (index 2), which takes the remaining width.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    auto* restaurar = new QPushButton(QStringLiteral("Restaurar Sócio Selecionado"), this);
    restaurar->setObjectName(QStringLiteral("btnRestaurar"));

    auto* listar = new QGroupBox(QStringLiteral("Listar por motivo de exlusão"), this);
    listar->setObjectName(QStringLiteral("rgListarMotivo"));
    auto* opcoes = new QVBoxLayout(listar);
    motivo_ = new QButtonGroup(this);
    const char* const names[m::kReasonFilters] = {"rbTodos", "rbFalecimento", "rbMudanca", "rbDesligou", "rbOutros"};
    for (int i = 0; i < m::kReasonFilters; ++i) {
        auto* b = new QRadioButton(m::filterCaption(m::ReasonFilter(i)), listar);
        b->setObjectName(QLatin1String(names[i]));
        motivo_->addButton(b, i);
        opcoes->addWidget(b);
    }
    // The first filter is checked from the start, so a reason is chosen before the first Listar.
    motivo_->button(0)->setChecked(true);
    auto* imprimir = new QPushButton(QStringLiteral("Listar"), listar);
    imprimir->setObjectName(QStringLiteral("btnListar"));
    opcoes->addWidget(imprimir);

    auto* left = new QVBoxLayout;
    left->addLayout(busca);
    left->addWidget(grid_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(restaurar);
    right->addSpacing(12);
    right->addWidget(listar);
    right->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->addLayout(left, 1);
    row->addLayout(right);

    // textEdited fires only on the user's typing, not on setText, so each keystroke searches
    // again.
    connect(localizar_, &QLineEdit::textEdited, this, &RemovedTab::locate);
    connect(restaurar, &QPushButton::clicked, this, &RemovedTab::restore);
    connect(imprimir, &QPushButton::clicked, this, &RemovedTab::print);
}

void RemovedTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Removals and restores at other workstations show up here too.
    reload();
}

void RemovedTab::reload()
{
    // The id under the cursor before the read, so the cursor can be put back on the same member.
    const int keep = qv::ui::gridCurrentId(grid_);
    m::RemovedList list;
    // When the read fails, the grid and rows_ keep what they showed before.
    if (!qv::ui::runReported(dm_, [&] { list = m::loadRemoved(dm_.db(), dm_.session); }))
        return;
    rows_ = list.rows;
    // Emptying the grid first drops the old cells, so rows from the previous list cannot survive
    // into the new one.
    grid_->setRowCount(0);
    grid_->setRowCount(int(rows_.size()));
    // The cursor goes to the first row unless the kept id is found again. It is -1 when the list
    // is empty. For example, if id 17 sits at row 4, current is 4; if 17 was restored at another
    // workstation, current is 0.
    int current = rows_.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows_.size(); ++i) {
        const m::RemovedMember& r = rows_[i];
        qv::ui::setGridRow(grid_, i, r.id, {r.matricula, r.cpf, r.nome, r.motivo, qv::dates::toScreen(r.modificacao)});
        if (r.id == keep)
            current = i;
    }
    grid_->setCurrentCell(current, 0);
}

void RemovedTab::locate(const QString& text)
{
    // rows_ holds the rows in grid order, so the index found is the grid row. A negative index
    // leaves the cursor where it is.
    const int row = m::locateRemoved(rows_, text);
    if (row >= 0) {
        grid_->setCurrentCell(row, 0);
        // The match is brought to the top of the view, not just into sight.
        grid_->scrollToItem(grid_->item(row, 0), QAbstractItemView::PositionAtTop);
    }
}

void RemovedTab::restore()
{
    const int id = qv::ui::gridCurrentId(grid_);
    // Nothing is done when no member is under the cursor.
    if (id == 0)
        return;
    const qv::WriteToken token;
    m::Outcome r;
    if (!qv::ui::runReported(dm_, [&] { r = m::restoreMember(dm_.db(), dm_.session, id, token); }))
        return;
    // The list is reread even after a refusal, so the grid shows the current state. restored is
    // emitted only on success.
    if (!r.ok)
        dm_.dialogs().message(r.message);
    reload();
    if (r.ok)
        emit restored(id);
}

QByteArray RemovedTab::listPdf()
{
    // checkedId is -1 when no button is checked; qMax turns that into filter 0.
    const auto filter = m::ReasonFilter(qMax(0, motivo_->checkedId()));
    m::RemovedList list;
    qv::printing::UnionHeader header;
    // Both reads run in one runReported call, and a failure of either returns an empty PDF.
    if (!qv::ui::runReported(dm_, [&] {
            list = m::loadRemoved(dm_.db(), dm_.session, filter);
            header = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr);
        }))
        return {};
    // A read the members code refused is shown as its message, and an empty array tells print to
    // stop.
    if (!list.ok) {
        dm_.dialogs().message(list.message);
        return {};
    }
    return qv::report::renderPdf(qv::printing::rpListaExlui(),
                                 qv::printing::removedListData(header, list.rows, QDate::currentDate()));
}

void RemovedTab::print()
{
    const QByteArray pdf = listPdf();
    // An empty PDF means the user was already told why, so no preview is shown.
    if (pdf.isEmpty())
        return;
    PdfPreview preview(pdf, QStringLiteral("Lista de Sócios Excluídos"), dm_.dialogs(), window());
    preview.exec();
}
