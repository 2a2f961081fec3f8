/*
 * Runs the holdings page of a member record: properties, the crops of the property under the
 * cursor, possessions and livestock. Each is a group of inputs over a list that can be edited in
 * place. Each list is backed by a member list (properties_, crops_, possessions_, livestock_)
 * whose order matches the table rows, so cellEdited can find the record of an edited row by its
 * index. Inserts and edits go through write() and deletions through erase(). After a change the
 * affected list is read again and filled with fillList, and totaliza refreshes the four area
 * totals. reload() resets everything for the member given by idSocio().
 */
#include "ui/holdingstab.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <limits>

#include "app/datamodule.h"
#include "members/dependents.h"
#include "ui/fieldrules.h"
#include "ui/formfields.h"
#include "ui/formparts.h"
#include "ui/gridlist.h"

namespace m = qv::members;
using namespace qv::ui;

namespace {

// What a list's cell takes when edited in place.
struct CellRule {
    int maxChars = 0;       // text: the column's size; 0 for a number
    QStringList choices;    // a fixed choice instead of text
};

// Editors of the lists' cells: upper-case texts cut to their columns, a
// drop-down for a fixed choice, and numbers typed freely (a number out of
// its column's range is refused with a message when it is posted).
class CellEditors : public QStyledItemDelegate {
public:
    CellEditors(QVector<CellRule> rules, QObject* parent) : QStyledItemDelegate(parent), rules_(std::move(rules)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A column without a rule gets the default CellRule (no choices, maxChars 0), so it is
        // edited as a right-aligned number.
        const CellRule rule = rules_.value(index.column());
        if (!rule.choices.isEmpty()) {
            // A plain, non-editable combo; the standard delegate moves the cell's text in and out
            // of it.
            auto* c = new QComboBox(parent);
            c->addItems(rule.choices);
            return c;
        }
        // The base editor for a text cell is a QLineEdit. The cast leaves any other editor
        // unchanged, and a null result skips both branches.
        auto* e = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (e && rule.maxChars > 0)
            upperCase(e, rule.maxChars);
        else if (e)
            e->setAlignment(Qt::AlignRight);
        return e;
    }

private:
    QVector<CellRule> rules_;
};

QTableWidget* editableList(const QString& name, const QStringList& captions, QVector<CellRule> rules,
                           QWidget* parent)
{
    QTableWidget* g = gridList(name, captions, parent);
    // Editing starts only on a double-click or F2, so a single click still just moves the cursor.
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    g->setItemDelegate(new CellEditors(std::move(rules), g));
    g->setToolTip(QStringLiteral("Dois cliques ou F2 para alterar; Enter grava, Esc cancela."));
    // All columns share the width equally.
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Room for the header and a row at the least; more when there is.
    g->setMinimumHeight(g->horizontalHeader()->sizeHint().height() + g->verticalHeader()->defaultSectionSize()
                        + 2 * g->frameWidth());
    return g;
}

QComboBox* typeChoice(const QString& name, const QStringList& items, int maxChars, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    // A type not in the list may be typed, but the suggestions are never extended by it.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    upperCase(c->lineEdit(), maxChars);
    // Starts blank rather than on the first suggestion, which addItems would otherwise make
    // current.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    c->setMinimumContentsLength(8);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QLineEdit* areaField(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    // Seven digits wide; the hectare text itself is produced and read by hectaresText and
    // readHectares.
    e->setFixedWidth(fieldWidth(e, 7));
    return e;
}

QSpinBox* quantityField(const QString& name, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    // Any whole number is typed; the write says which ones fit.
    s->setRange(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max());
    s->setFixedWidth(fieldWidth(s, 6));
    return s;
}

QLabel* totalDisplay(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // At least eight digits wide, and it may grow for longer totals.
    l->setMinimumWidth(fieldWidth(l, 8));
    return l;
}

QGroupBox* group(const QString& title, const QString& name, QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

// Radio buttons on one line after their caption; ids are the codes.
QWidget* choiceRow(const QString& title, const QStringList& options, const QStringList& names, QButtonGroup* group,
                   QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new QLabel(title, w));
    for (int i = 0; i < options.size(); ++i) {
        auto* b = new QRadioButton(options[i], w);
        b->setObjectName(names.value(i));
        // Button i gets id i, so checkedId() indexes the lists the options came from.
        group->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch();
    return w;
}

// A group's inputs at the left, its two buttons stacked at the right,
// the list under them taking the room left, and an optional bottom line.
void arrange(QGroupBox* g, QGridLayout* inputs, QPushButton* incluir, QPushButton* excluir, QTableWidget* list,
             QLayout* bottom = nullptr, QWidget* choices = nullptr)
{
    inputs->setHorizontalSpacing(4);
    inputs->setVerticalSpacing(3);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(incluir);
    buttons->addWidget(excluir);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(buttons);
    auto* box = new QVBoxLayout(g);
    box->setContentsMargins(6, 2, 6, 4);
    box->setSpacing(3);
    box->addLayout(top);
    // A line of choices runs under the buttons too: the group stays narrow.
    if (choices)
        box->addWidget(choices);
    // Stretch 1 gives the list all the spare height in the group.
    box->addWidget(list, 1);
    if (bottom)
        box->addLayout(bottom);
}

// "Caption: [value]" pairs on one line, flush right.
QHBoxLayout* totalsLine(std::initializer_list<std::pair<const char*, QLabel*>> totals, QWidget* parent)
{
    auto* line = new QHBoxLayout;
    line->addStretch();
    for (const auto& [text, display] : totals) {
        // Captions come as UTF-8 literals, so their accented text needs fromUtf8.
        line->addWidget(caption(QString::fromUtf8(text), parent));
        line->addWidget(display);
    }
    return line;
}

QString optionalHectares(const std::optional<m::Hectares>& ha)
{
    // A total without a value shows as an empty label, not as zero.
    return ha ? m::hectaresText(*ha) : QString();
}

QStringList cells(const m::Property& p)
{
    // Cells in the column order of gridPropriedades; cellEdited reads the columns back by the same
    // positions.
    return {p.itr, p.incra, p.tipo, m::hectaresText(p.ha), p.matricula};
}

QStringList cells(const m::Crop& c)
{
    // Type, area, then harvest name, matching gridCulturas and cellEdited's columns 0 to 2.
    return {c.tipo, m::hectaresText(c.ha), m::harvestText(c.safra)};
}

QStringList cells(const m::Possession& p)
{
    return {p.tipo, p.descricao, QString::number(p.quantidade)};
}

QStringList cells(const m::Livestock& l)
{
    return {l.tipo, QString::number(l.quantidade)};
}

// Fills the list and puts the cursor on `id` (the first row when absent),
// without the cursor's own reaction: the caller does what follows.
template <class Row>
void fillList(QTableWidget* grid, const QList<Row>& rows, int id)
{
    // Signals are blocked so that neither itemChanged, which would post each filled cell as an
    // edit, nor currentCellChanged fires while rows are replaced.
    const QSignalBlocker quiet(grid);
    grid->setRowCount(0);
    for (int r = 0; r < rows.size(); ++r)
        setGridRow(grid, r, rows[r].id, cells(rows[r]));
    // An id not found, including 0, puts the cursor on row 0. An empty list gets no current cell.
    if (!rows.isEmpty()) {
        const int row = gridRowOf(grid, id);
        grid->setCurrentCell(row < 0 ? 0 : row, 0);
    }
}

// The row to show after the current one goes: the next, else the one before.
int neighbour(const QTableWidget* grid)
{
    // Taken before the delete, while the current row still exists. Deleting row 2 of 4 gives row
    // 3's id, the last row gives the one before it, and a single row gives 0, which fillList
    // treats as the first row.
    const int row = grid->currentRow();
    const int next = gridId(grid, row + 1);
    return next ? next : gridId(grid, row - 1);
}

QString cell(const QTableWidget* grid, int row, int column)
{
    // Empty text for a cell without an item.
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

HoldingsTab::HoldingsTab(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent) : MemberPage(dm, dialogs, parent)
{
    setObjectName(QStringLiteral("tabPossesCulturas"));
    // The four groups scroll on a screen too small for them rather than
    // making the whole window taller than the offices' screens.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollPossesCulturas"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    grid->addWidget(buildProperties(page), 0, 0);
    grid->addWidget(buildCrops(page), 0, 1);
    grid->addWidget(buildPossessions(page), 1, 0);
    grid->addWidget(buildLivestock(page), 1, 1);
    // The left column gets 3 parts of the width to 2, and the top row 3 parts of the height to 2.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 2);

    // Edited cells of all four lists go to cellEdited, which tells them apart by the item's table.
    for (QTableWidget* g : {gridProperties_, gridCrops_, gridPossessions_, gridLivestock_})
        connect(g, &QTableWidget::itemChanged, this, &HoldingsTab::cellEdited);
    // The crops and the harvest totals follow the property under the cursor.
    connect(gridProperties_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Only a move to another row reloads; moving across the columns of the same row does
        // nothing. The crop cursor goes to its first row.
        if (row != previous) {
            showCrops(0);
            totaliza();
        }
    });
    // Inputs start cleared with tenure 0 checked; harvest_ starts with no button checked.
    resetPropertyInputs();
    resetPossessionInputs();
    resetLivestockInputs();
}

QWidget* HoldingsTab::buildProperties(QWidget* parent)
{
    QGroupBox* g = group(QStringLiteral("Propriedade(s)"), QStringLiteral("grpPropriedades"), parent);
    itr_ = upperField("edtITR", 9, g);
    itr_->setFixedWidth(fieldWidth(itr_, 10));
    incra_ = upperField("edtIncra", 14, g);
    matricula_ = upperField("edtMatriculaPropriedade", 14, g);
    matricula_->setFixedWidth(fieldWidth(matricula_, 11));
    area_ = areaField(QStringLiteral("edtHectares"), g);
    tenure_ = new QButtonGroup(g);
    // tenureNames supplies the captions and tenureValues the stored texts. Both are indexed by the
    // same button id, as incluirPropriedade relies on.
    QWidget* tenure = choiceRow(QStringLiteral("Tipo da Propriedade:"), m::tenureNames(),
                                {QStringLiteral("rbPropria"), QStringLiteral("rbArrendada"), QStringLiteral("rbComodato")},
                                tenure_, g);
    QPushButton* incluir = button("btnIncluirPropriedade", QStringLiteral("Incluir"), g);
    QPushButton* excluir = button("btnExcluirPropriedade", QStringLiteral("Excluir Selecionado"), g);
    gridProperties_ = editableList(
        QStringLiteral("gridPropriedades"),
        {QStringLiteral("ITR"), QStringLiteral("INCRA"), QStringLiteral("Propriedade"), QStringLiteral("Hectares"),
         QStringLiteral("Matrícula")},
        {{10, {}}, {15, {}}, {0, m::tenureValues()}, {0, {}}, {15, {}}}, g);
    totalHa_ = totalDisplay(QStringLiteral("lblTotalHectares"), g);
    totalCultivado_ = totalDisplay(QStringLiteral("lblTotalCultivado"), g);

    auto* inputs = new QGridLayout;
    inputs->addWidget(caption(QStringLiteral("Inscr. ITR:"), g), 0, 0);
    inputs->addWidget(itr_, 0, 1);
    inputs->addWidget(caption(QStringLiteral("Inscr. Incra:"), g), 0, 2);
    inputs->addWidget(incra_, 0, 3);
    inputs->addWidget(caption(QStringLiteral("Matrícula:"), g), 1, 0);
    inputs->addWidget(matricula_, 1, 1);
    inputs->addWidget(caption(QStringLiteral("Total (ha):"), g), 1, 2);
    inputs->addWidget(area_, 1, 3, Qt::AlignLeft);
    inputs->setColumnStretch(3, 1);
    // Both totals of the member as a whole under the list of properties.
    arrange(g, inputs, incluir, excluir, gridProperties_,
            totalsLine({{"Total (ha):", totalHa_}, {"Total Geral Cultivado(ha):", totalCultivado_}}, g), tenure);

    connect(incluir, &QPushButton::clicked, this, &HoldingsTab::incluirPropriedade);
    connect(excluir, &QPushButton::clicked, this, [this] {
        // Nothing under the cursor (id 0) means nothing to delete.
        const int id = currentProperty();
        if (id == 0)
            return;
        // The neighbour is found before the row goes, so the list can reopen on it.
        const int next = neighbour(gridProperties_);
        if (erase([&](qv::Dialogs& d, const qv::WriteToken& t) {
                return m::deleteProperty(dm_.db(), dm_.session, d, id, t);
            }))
            showProperties(next);
        else
            totaliza();  // whatever the answer
    });
    return g;
}

QWidget* HoldingsTab::buildCrops(QWidget* parent)
{
    QGroupBox* g = group(QStringLiteral("Ocupação da área"), QStringLiteral("grpOcupacao"), parent);
    cropType_ = typeChoice(QStringLiteral("cbTipoCultura"), m::cropTypes(), 20, g);
    cropArea_ = areaField(QStringLiteral("edtAreaCultura"), g);
    harvest_ = new QButtonGroup(g);
    QWidget* harvest = choiceRow(QStringLiteral("Tipo da Safra:"), m::harvestNames(),
                                 {QStringLiteral("rbSafra"), QStringLiteral("rbSafrinha")}, harvest_, g);
    QPushButton* incluir = button("btnIncluirCultura", QStringLiteral("Incluir"), g);
    QPushButton* excluir = button("btnExcluirCultura", QStringLiteral("Excluir"), g);
    gridCrops_ = editableList(QStringLiteral("gridCulturas"),
                              {QStringLiteral("Tipo"), QStringLiteral("Área (ha)"), QStringLiteral("Safra")},
                              {{20, {}}, {0, {}}, {0, QStringList{QString()} + m::harvestNames()}}, g);
    totalSafra_ = totalDisplay(QStringLiteral("lblTotalSafra"), g);
    totalSafrinha_ = totalDisplay(QStringLiteral("lblTotalSafrinha"), g);

    auto* inputs = new QGridLayout;
    inputs->addWidget(caption(QStringLiteral("Tipo:"), g), 0, 0);
    inputs->addWidget(cropType_, 0, 1);
    inputs->addWidget(caption(QStringLiteral("Área (ha):"), g), 1, 0);
    inputs->addWidget(cropArea_, 1, 1, Qt::AlignLeft);
    inputs->setColumnStretch(1, 1);
    auto* totals = new QGridLayout;
    totals->setVerticalSpacing(2);
    totals->setColumnStretch(0, 1);
    totals->addWidget(caption(QStringLiteral("Total cultivado Safra(ha):"), g), 0, 0);
    totals->addWidget(totalSafra_, 0, 1);
    totals->addWidget(caption(QStringLiteral("Total cultivado Safrinha(ha):"), g), 1, 0);
    totals->addWidget(totalSafrinha_, 1, 1);
    arrange(g, inputs, incluir, excluir, gridCrops_, totals, harvest);

    connect(incluir, &QPushButton::clicked, this, &HoldingsTab::incluirCultura);
    connect(excluir, &QPushButton::clicked, this, [this] {
        // id 0 means no crop is selected.
        const int id = gridCurrentId(gridCrops_);
        if (id == 0)
            return;
        const int next = neighbour(gridCrops_);
        if (erase([&](qv::Dialogs& d, const qv::WriteToken& t) {
                return m::deleteCrop(dm_.db(), dm_.session, d, id, t);
            })) {
            // Removing a crop changes the cultivated totals, so they are read again; the property
            // list is left alone.
            showCrops(next);
            totaliza();
        }
    });
    return g;
}

QWidget* HoldingsTab::buildPossessions(QWidget* parent)
{
    QGroupBox* g = group(QStringLiteral("Posses"), QStringLiteral("grpPosses"), parent);
    possessionType_ = typeChoice(QStringLiteral("cbTipoPosse"), m::possessionTypes(), 25, g);
    possessionDescription_ = upperField("edtDescricaoPosse", 30, g);
    possessionQuantity_ = quantityField(QStringLiteral("edtQtdePosse"), g);
    QPushButton* incluir = button("btnIncluirPosse", QStringLiteral("Incluir"), g);
    QPushButton* excluir = button("btnExcluirPosse", QStringLiteral("Excluir Selecionado"), g);
    gridPossessions_ = editableList(QStringLiteral("gridPosses"),
                                    {QStringLiteral("Tipo"), QStringLiteral("Descrição"), QStringLiteral("Qtde")},
                                    {{25, {}}, {30, {}}, {0, {}}}, g);

    auto* inputs = new QGridLayout;
    inputs->addWidget(caption(QStringLiteral("Tipo:"), g), 0, 0);
    inputs->addWidget(possessionType_, 0, 1);
    inputs->addWidget(caption(QStringLiteral("Qtde:"), g), 0, 2);
    inputs->addWidget(possessionQuantity_, 0, 3);
    inputs->addWidget(caption(QStringLiteral("Descrição:"), g), 1, 0);
    inputs->addWidget(possessionDescription_, 1, 1, 1, 3);
    inputs->setColumnStretch(1, 1);
    arrange(g, inputs, incluir, excluir, gridPossessions_);

    connect(incluir, &QPushButton::clicked, this, &HoldingsTab::incluirPosse);
    connect(excluir, &QPushButton::clicked, this, [this] {
        const int id = gridCurrentId(gridPossessions_);
        if (id == 0)
            return;
        const int next = neighbour(gridPossessions_);
        if (erase([&](qv::Dialogs& d, const qv::WriteToken& t) {
                return m::deletePossession(dm_.db(), dm_.session, d, id, t);
            }))
            showPossessions(next);
    });
    return g;
}

QWidget* HoldingsTab::buildLivestock(QWidget* parent)
{
    QGroupBox* g = group(QStringLiteral("Criações"), QStringLiteral("grpCriacoes"), parent);
    livestockType_ = typeChoice(QStringLiteral("cbTipoCriacao"), m::livestockTypes(), 25, g);
    livestockQuantity_ = quantityField(QStringLiteral("edtQtdeCriacao"), g);
    QPushButton* incluir = button("btnIncluirCriacao", QStringLiteral("Incluir"), g);
    QPushButton* excluir = button("btnExcluirCriacao", QStringLiteral("Excluir Selecionado"), g);
    gridLivestock_ = editableList(QStringLiteral("gridCriacoes"), {QStringLiteral("Tipo"), QStringLiteral("Quantidade")},
                                  {{25, {}}, {0, {}}}, g);

    auto* inputs = new QGridLayout;
    inputs->addWidget(caption(QStringLiteral("Tipo:"), g), 0, 0);
    inputs->addWidget(livestockType_, 0, 1);
    inputs->addWidget(caption(QStringLiteral("Qtde:"), g), 1, 0);
    inputs->addWidget(livestockQuantity_, 1, 1, Qt::AlignLeft);
    inputs->setColumnStretch(1, 1);
    arrange(g, inputs, incluir, excluir, gridLivestock_);

    connect(incluir, &QPushButton::clicked, this, &HoldingsTab::incluirCriacao);
    connect(excluir, &QPushButton::clicked, this, [this] {
        const int id = gridCurrentId(gridLivestock_);
        if (id == 0)
            return;
        const int next = neighbour(gridLivestock_);
        if (erase([&](qv::Dialogs& d, const qv::WriteToken& t) {
                return m::deleteLivestock(dm_.db(), dm_.session, d, id, t);
            }))
            showLivestock(next);
    });
    return g;
}

int HoldingsTab::currentProperty() const
{
    return gridCurrentId(gridProperties_);
}

void HoldingsTab::resetPropertyInputs()
{
    // Clears the four totals and the inputs of both properties and crops, and returns the tenure
    // choice to button 0.
    for (QLabel* l : {totalHa_, totalCultivado_, totalSafra_, totalSafrinha_})
        l->clear();
    for (QLineEdit* e : {itr_, incra_, matricula_})
        e->clear();
    // The area fields restart from the text hectaresText gives for an empty value.
    area_->setText(m::hectaresText({}));
    choose(tenure_, 0);
    cropType_->setCurrentIndex(-1);
    cropType_->setEditText(QString());
    cropArea_->setText(m::hectaresText({}));
}

void HoldingsTab::resetPossessionInputs()
{
    possessionType_->setCurrentIndex(-1);
    possessionType_->setEditText(QString());
    possessionDescription_->clear();
    // Quantities restart at 0.
    possessionQuantity_->setValue(0);
}

void HoldingsTab::resetLivestockInputs()
{
    livestockType_->setCurrentIndex(-1);
    livestockType_->setEditText(QString());
    livestockQuantity_->setValue(0);
}

void HoldingsTab::reload()
{
    resetPropertyInputs();
    resetPossessionInputs();
    resetLivestockInputs();
    // The harvest choice is cleared only here, so after an insert it keeps its last button.
    choose(harvest_, -1);
    m::Holdings h;
    // A failed run was already reported; a run that worked but answered !ok shows its message.
    // Either way the lists are then filled from whatever h holds.
    if (run([&] { h = m::loadHoldings(dm_.db(), dm_.session, idSocio()); }) && !h.ok)
        dialogs_.message(h.message);
    properties_ = h.properties;
    possessions_ = h.possessions;
    livestock_ = h.livestock;
    // Cursors go to the first row of each list, and showCrops then reads the crops of that
    // property.
    fillList(gridProperties_, properties_, 0);
    fillList(gridPossessions_, possessions_, 0);
    fillList(gridLivestock_, livestock_, 0);
    showCrops(0);
    totaliza();
}

void HoldingsTab::showProperties(int id)
{
    QList<m::Property> rows;
    // A failed read keeps the previous rows and shows them again.
    if (run([&] { rows = m::loadProperties(dm_.db(), dm_.session, idSocio()); }))
        properties_ = rows;
    fillList(gridProperties_, properties_, id);
    showCrops(0);
    totaliza();
}

void HoldingsTab::showCrops(int id)
{
    QList<m::Crop> rows;
    const int idProp = currentProperty();
    // With no property under the cursor no query runs and the crop list is emptied. A failed read
    // keeps the previous crops_.
    if (idProp == 0 || run([&] { rows = m::loadCrops(dm_.db(), dm_.session, idProp); }))
        crops_ = rows;
    fillList(gridCrops_, crops_, id);
}

void HoldingsTab::showPossessions(int id)
{
    QList<m::Possession> rows;
    if (run([&] { rows = m::loadPossessions(dm_.db(), dm_.session, idSocio()); }))
        possessions_ = rows;
    fillList(gridPossessions_, possessions_, id);
}

void HoldingsTab::showLivestock(int id)
{
    QList<m::Livestock> rows;
    if (run([&] { rows = m::loadLivestock(dm_.db(), dm_.session, idSocio()); }))
        livestock_ = rows;
    fillList(gridLivestock_, livestock_, id);
}

void HoldingsTab::totaliza()
{
    for (QLabel* l : {totalHa_, totalCultivado_, totalSafra_, totalSafrinha_})
        l->clear();
    // Nothing to sum without a property: no round trip for it.
    if (properties_.isEmpty())
        return;
    m::Totals t;
    const int idProp = currentProperty();
    // Totals are read for both the member and the current property; on failure the labels stay
    // cleared.
    if (!run([&] { t = m::loadTotals(dm_.db(), dm_.session, idSocio(), idProp); }))
        return;
    totalHa_->setText(optionalHectares(t.area));
    totalCultivado_->setText(optionalHectares(t.cultivated));
    totalSafra_->setText(optionalHectares(t.safra));
    totalSafrinha_->setText(optionalHectares(t.safrinha));
}

int HoldingsTab::write(const std::function<m::HoldingOutcome(const qv::WriteToken&)>& op)
{
    const qv::WriteToken token;  // one write, however often the link drops
    m::HoldingOutcome r;
    // Returns 0 for failure, either because run reported the error or because the outcome's
    // message was shown. Otherwise it returns r.id; callers test the result as a boolean, so
    // success must come with a non-zero id.
    if (!run([&] { r = op(token); }))
        return 0;
    if (!r.ok) {
        dialogs_.message(r.message);
        return 0;
    }
    return r.id;
}

bool HoldingsTab::erase(const std::function<m::HoldingOutcome(qv::Dialogs&, const qv::WriteToken&)>& op)
{
    const qv::WriteToken token;
    qv::ActionDialogs asked(dialogs_);  // the question asked once
    m::HoldingOutcome r;
    if (!run([&] { r = op(asked, token); }))
        return false;
    // Any message is shown, whether the outcome is ok or not.
    if (!r.message.isEmpty())
        dialogs_.message(r.message);
    // A row found gone is also a reason to read the list again.
    return r.ok || !r.message.isEmpty();
}

void HoldingsTab::incluirPropriedade()
{
    // A member not yet saved has id 0 and cannot own properties.
    if (idSocio() == 0) {
        dialogs_.message(m::kSaveMemberFirst);
        return;
    }
    // readHectares gives no value for text it refuses; the range message is then shown and nothing
    // is written.
    const std::optional<m::Hectares> ha = m::readHectares(area_->text());
    if (!ha) {
        dialogs_.message(m::kAreaRange);
        return;
    }
    const m::Property p{0, itr_->text(), incra_->text(), matricula_->text(), *ha,
                        m::tenureValues().value(std::max(0, tenure_->checkedId()))};
    if (const int id = write([&](const qv::WriteToken& t) {
            return m::includeProperty(dm_.db(), dm_.session, idSocio(), p, t);
        })) {
        // Clears the crop inputs too, since resetPropertyInputs covers both groups.
        resetPropertyInputs();
        showProperties(id);
    }
}

void HoldingsTab::incluirCultura()
{
    const int idProp = currentProperty();
    if (idProp == 0) {
        dialogs_.message(m::kPropertyFirst);
        return;
    }
    const std::optional<m::Hectares> ha = m::readHectares(cropArea_->text());
    if (!ha) {
        dialogs_.message(m::kAreaRange);
        return;
    }
    // checkedId() is -1 when no harvest button is chosen, and is stored as it is.
    const m::Crop c{0, idProp, cropType_->currentText(), *ha, harvest_->checkedId()};
    if (const int id = write([&](const qv::WriteToken& t) {
            return m::includeCrop(dm_.db(), dm_.session, idProp, c, t);
        })) {
        resetPropertyInputs();
        // The cursor lands on the new crop; the totals, cleared by resetPropertyInputs, are read
        // again.
        showCrops(id);
        totaliza();
    }
}

void HoldingsTab::incluirPosse()
{
    // Type and quantity go unchecked to includePossession; a refusal comes back through write() as
    // a message.
    const m::Possession p{0, possessionType_->currentText(), possessionDescription_->text(),
                          possessionQuantity_->value()};
    if (const int id = write([&](const qv::WriteToken& t) {
            return m::includePossession(dm_.db(), dm_.session, idSocio(), p, t);
        })) {
        resetPossessionInputs();
        showPossessions(id);
    }
}

void HoldingsTab::incluirCriacao()
{
    const m::Livestock l{0, livestockType_->currentText(), livestockQuantity_->value()};
    if (const int id = write([&](const qv::WriteToken& t) {
            return m::includeLivestock(dm_.db(), dm_.session, idSocio(), l, t);
        })) {
        resetLivestockInputs();
        showLivestock(id);
    }
}

void HoldingsTab::cellEdited(QTableWidgetItem* item)
{
    // The whole row is read back from the table, not just the changed cell.
    QTableWidget* grid = item->tableWidget();
    const int row = item->row();
    auto text = [&](int column) { return cell(grid, row, column); };
    // The row as the list now shows it, posted; refused, the row goes back.
    auto post = [&](auto& rows, auto edited, auto op, const QString& refusal, bool ok) {
        // A row beyond the backing list is ignored.
        if (row < 0 || row >= rows.size())
            return;
        // When the number is readable and the write succeeds, the edited record replaces the
        // stored one. When the write fails, its message is already shown and the stored record
        // stays. When the number is unreadable, the refusal is shown. In every case the row is
        // redrawn from the stored record with signals blocked, so a refused edit snaps back
        // without re-entering cellEdited.
        if (ok && write([&](const qv::WriteToken& t) { return op(dm_.db(), dm_.session, edited, t); }))
            rows[row] = edited;
        else if (!ok)
            dialogs_.message(refusal);
        const QSignalBlocker quiet(grid);
        setGridRow(grid, row, rows[row].id, cells(rows[row]));
    };
    if (grid == gridProperties_) {
        // An unreadable area keeps the stored hectares in p and makes ok false, so nothing is
        // posted.
        const std::optional<m::Hectares> ha = m::readHectares(text(3));
        m::Property p = properties_.value(row);
        p.itr = text(0);
        p.incra = text(1);
        p.tipo = text(2);
        p.ha = ha.value_or(p.ha);
        p.matricula = text(4);
        post(properties_, p, &m::updateProperty, m::kAreaRange, ha.has_value());
        // The totals are read again whatever the outcome.
        totaliza();
    } else if (grid == gridCrops_) {
        const std::optional<m::Hectares> ha = m::readHectares(text(1));
        m::Crop c = crops_.value(row);
        c.tipo = text(0);
        c.ha = ha.value_or(c.ha);
        // The harvest column holds a name; its index in harvestNames is the code, and -1 for any
        // text not among them.
        c.safra = int(m::harvestNames().indexOf(text(2)));
        post(crops_, c, &m::updateCrop, m::kAreaRange, ha.has_value());
        totaliza();
    } else if (grid == gridPossessions_) {
        // readQuantity refuses text it cannot take. The stored quantity then stays and
        // kQuantityRange is shown.
        const std::optional<int> n = m::readQuantity(text(2));
        m::Possession p = possessions_.value(row);
        p.tipo = text(0);
        p.descricao = text(1);
        p.quantidade = n.value_or(p.quantidade);
        post(possessions_, p, &m::updatePossession, m::kQuantityRange, n.has_value());
    } else if (grid == gridLivestock_) {
        const std::optional<int> n = m::readQuantity(text(1));
        m::Livestock l = livestock_.value(row);
        l.tipo = text(0);
        l.quantidade = n.value_or(l.quantidade);
        post(livestock_, l, &m::updateLivestock, m::kQuantityRange, n.has_value());
    }
}
