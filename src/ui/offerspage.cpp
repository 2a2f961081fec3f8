/*
 * Manages offers ("Convênios"): a sortable table model, a form to register a new offer, and a box
 * with the usage figures of the selected offer. OffersModel keeps a vector loaded by reload
 * through qv::cashbook::read, and it reapplies the chosen sort each time. Every reset of the model
 * emits listChanged. offersGrid connects header clicks to sortBy and listChanged to a first-row
 * selection. OffersPage refreshes its info box when the list changes or the current row moves.
 * enter reloads the species list and then the offers, and cadastrar and excluir reload the model
 * after a successful write.
 */
#include "ui/offerspage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/operation.h"
#include "db/text.h"
#include "ui/datefield.h"
#include "ui/formfields.h"
#include "ui/formparts.h"

namespace o = qv::orders;

namespace {

// The headers are indexed by section, in the order of OfferColumn. A section beyond the list gets
// an empty header through value().
const QStringList kHeaders = {QStringLiteral("Descrição"), QStringLiteral("Vencimento"), QStringLiteral("Especie"),
                              QStringLiteral("Tipo"),      QStringLiteral("Valor"),      QStringLiteral("Qtde"),
                              QStringLiteral("Medida")};

}  // namespace

OffersModel::OffersModel(qv::TDM& dm, QObject* parent) : QAbstractTableModel(parent), dm_(dm) {}

// When the read fails, false is returned and the model, its rows and any view selection are left
// untouched.
bool OffersModel::reload()
{
    QVector<o::Offer> list;
    if (!qv::cashbook::read(dm_, [&] { list = o::loadOffers(dm_.db(), dm_.session.codStr); }))
        return false;
    // The column stays negative until a header has been clicked, and the database order is kept
    // until then.
    if (sort_.column >= 0)
        o::sortOffers(list, o::OfferColumn(sort_.column), sort_.descending);
    beginResetModel();
    offers_ = list;
    endResetModel();
    emit listChanged();
    return true;
}

// Out-of-range columns are ignored. sort_ records the click, and the rows are re-sorted in the
// direction sort_ now holds. The header change moves the bold font to the sorted column.
void OffersModel::sortBy(int column)
{
    if (column < 0 || column >= o::kOfferColumns)
        return;
    sort_.click(column);
    beginResetModel();
    o::sortOffers(offers_, o::OfferColumn(column), sort_.descending);
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, o::kOfferColumns - 1);
    emit listChanged();
}

const o::Offer* OffersModel::offerAt(int row) const
{
    // A null result, for example for row -1 from an invalid current index, tells callers there is
    // no offer.
    return row >= 0 && row < offers_.size() ? &offers_[row] : nullptr;
}

int OffersModel::rowOf(int id) const
{
    // This is a linear search by id. It returns -1 when the offer is absent, for example when a
    // list with a filter leaves it out.
    for (int i = 0; i < offers_.size(); ++i)
        if (offers_[i].id == id)
            return i;
    return -1;
}

int OffersModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so child indexes have neither rows nor columns.
    return parent.isValid() ? 0 : int(offers_.size());
}

int OffersModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : o::kOfferColumns;
}

QVariant OffersModel::data(const QModelIndex& index, int role) const
{
    const o::Offer* r = offerAt(index.row());
    if (!r)
        return {};
    const auto column = o::OfferColumn(index.column());
    // Valor and Qtde are right-aligned. Apart from that, only the display role gives any text.
    if (role == Qt::TextAlignmentRole && (column == o::OfferColumn::Valor || column == o::OfferColumn::Qtde))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case o::OfferColumn::Descricao: return r->descricao;
    case o::OfferColumn::Vencimento: return r->vencimento;
    case o::OfferColumn::Especie: return r->especie;
    case o::OfferColumn::Tipo: return r->tipo;
    case o::OfferColumn::Valor: return r->valor.toScreen();
    case o::OfferColumn::Qtde: return r->qtde.toPlain();
    case o::OfferColumn::Medida: return r->medida;
    }
    return {};
}

QVariant OffersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return kHeaders.value(section);
    if (role == Qt::FontRole) {
        QFont f;
        // The bold font marks the sorted column. Before any sort the column is negative and no
        // header is bold.
        f.setBold(section == sort_.column);
        return f;
    }
    return {};
}

// This builds the read-only, single-row offer grid used by the page, with its header clicks wired
// to the model's sort.
QTableView* offersGrid(const char* name, OffersModel* model, QWidget* parent)
{
    auto* v = new QTableView(parent);
    v->setObjectName(QLatin1String(name));
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setSectionsClickable(true);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    v->horizontalHeader()->setMinimumSectionSize(60);
    QObject::connect(v->horizontalHeader(), &QHeaderView::sectionClicked, model, &OffersModel::sortBy);
    // A new or re-sorted list starts on its first row.
    QObject::connect(model, &OffersModel::listChanged, v, [v, model] {
        if (model->rowCount() > 0)
            v->selectRow(0);
        // After the fit to contents, the Descrição column is set to stretch again so that it takes
        // the spare width.
        v->resizeColumnsToContents();
        v->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    });
    return v;
}

// The id of the current row's offer, or 0 when no row is current.
int currentOfferId(const QTableView* grid, const OffersModel* model)
{
    const o::Offer* r = model->offerAt(grid->currentIndex().row());
    return r ? r->id : 0;
}

OffersPage::OffersPage(qv::TDM& dm, OffersModel* model, QWidget* parent) : QWidget(parent), dm_(dm), model_(model)
{
    setObjectName(QStringLiteral("OffersPage"));
    auto* row = new QHBoxLayout(this);

    auto* dados = new QGroupBox(QStringLiteral("Dados do Convênio"), this);
    dados->setObjectName(QStringLiteral("grpDadosConvenio"));
    auto* g = new QGridLayout(dados);
    using qv::ui::caption;
    descricao_ = qv::ui::upperField("edtDescricaoConvenio", o::kDescricaoMax, dados);
    valor_ = qv::ui::moneyField("edtValorConvenio", dados);
    qtde_ = qv::ui::moneyField("edtQtdeEstoque", dados);
    unidade_ = new QLabel(dados);
    unidade_->setObjectName(QStringLiteral("lblMedidaEstoque"));
    vencimento_ = new qv::ui::DateField(QStringLiteral("edtVencimentoConvenio"), dm.dialogs(), dados);
    especie_ = new QComboBox(dados);
    especie_->setObjectName(QStringLiteral("cbEspecie"));
    medida_ = new QComboBox(dados);
    medida_->setObjectName(QStringLiteral("cbMedida"));
    medida_->addItems({QStringLiteral("Sacas"), QStringLiteral("Kilos"), QStringLiteral("Unidades")});
    // No unit is chosen at first, so the short unit label stays empty and a save sends -1 until a
    // unit is picked.
    medida_->setCurrentIndex(-1);
    safra_ = new QButtonGroup(this);
    QGroupBox* tipo = qv::ui::choiceGroup(QStringLiteral("Tipo"), QStringLiteral("grpTipoSafra"),
                                          {QStringLiteral("Safra"), QStringLiteral("Safrinha")},
                                          {QStringLiteral("rbSafraConvenio"), QStringLiteral("rbSafrinhaConvenio")},
                                          safra_, 2, dados);
    // Safra is checked by default.
    qv::ui::choose(safra_, 0);
    rubrica_ = qv::ui::textField("edtRubricaContabil", o::kRubricaMax, dados);
    auto* cadastrar = qv::ui::button("btnCadastrarConvenio", QStringLiteral("Cadastrar"), dados);

    int r = 0;
    g->addWidget(caption(QStringLiteral("Descrição:"), dados), r, 0);
    g->addWidget(descricao_, r++, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Valor unitário:"), dados), r, 0);
    g->addWidget(valor_, r++, 1);
    g->addWidget(caption(QStringLiteral("Quant. Estoque:"), dados), r, 0);
    g->addWidget(qtde_, r, 1);
    g->addWidget(unidade_, r++, 2);
    g->addWidget(caption(QStringLiteral("Data Vencimento:"), dados), r, 0);
    g->addWidget(vencimento_, r++, 1);
    g->addWidget(caption(QStringLiteral("Espécie:"), dados), r, 0);
    g->addWidget(especie_, r++, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Medida:"), dados), r, 0);
    g->addWidget(medida_, r++, 1);
    g->addWidget(tipo, r++, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Rubrica Contábil:"), dados), r, 0);
    g->addWidget(rubrica_, r++, 1);
    g->addWidget(cadastrar, r++, 1);
    g->setRowStretch(r, 1);
    g->setColumnStretch(2, 1);
    row->addWidget(dados, 2);

    auto* right = new QVBoxLayout;
    auto* ativos = new QGroupBox(QStringLiteral("Convênios ativos"), this);
    ativos->setObjectName(QStringLiteral("grpConveniosAtivos"));
    auto* a = new QVBoxLayout(ativos);
    grid_ = offersGrid("gridConvenios", model_, ativos);
    a->addWidget(grid_);
    auto* excluir = qv::ui::button("btnExcluirConvenio", QStringLiteral("Excluir Convênio"), ativos);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(excluir);
    a->addLayout(b);
    right->addWidget(ativos, 1);

    auto* info = new QGroupBox(QStringLiteral("Informações do Convênio Selecionado"), this);
    info->setObjectName(QStringLiteral("grpInfoConvenio"));
    auto* ig = new QGridLayout(info);
    auto value = [info](const char* name) {
        auto* l = new QLabel(info);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    usada_ = value("lblQtdeUsada");
    socios_ = value("lblSociosPedidos");
    disponivel_ = value("lblQtdeDisponivel");
    ig->addWidget(caption(QStringLiteral("Quantidade usada:"), info), 0, 0);
    ig->addWidget(usada_, 0, 1);
    ig->addWidget(caption(QStringLiteral("Número de Sócios com pedidos:"), info), 1, 0);
    ig->addWidget(socios_, 1, 1);
    ig->addWidget(caption(QStringLiteral("Quantidade disponível:"), info), 2, 0);
    ig->addWidget(disponivel_, 2, 1);
    ig->setColumnStretch(1, 1);
    right->addWidget(info);
    row->addLayout(right, 3);

    connect(cadastrar, &QPushButton::clicked, this, &OffersPage::cadastrar);
    connect(excluir, &QPushButton::clicked, this, &OffersPage::excluir);
    connect(medida_, &QComboBox::currentIndexChanged, this, &OffersPage::medidaChosen);
    // The figures follow both the cursor and each new or re-sorted list, since listChanged also
    // moves the selection to row 0.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { refreshInfo(); });
    connect(model_, &OffersModel::listChanged, this, [this] { refreshInfo(); });
}

void OffersPage::enter()
{
    QVector<o::Especie> species;
    if (qv::cashbook::read(dm_, [&] { species = o::loadSpecies(dm_.db()); })) {
        // The species chosen before the reload is found again by its id. When it is no longer in
        // the list, findData gives -1 and nothing is chosen.
        const int chosen = especie_->currentData().toInt();
        especie_->clear();
        for (const o::Especie& e : species)
            especie_->addItem(e.nome, e.id);
        especie_->setCurrentIndex(chosen > 0 ? especie_->findData(chosen) : -1);
    }
    model_->reload();
}

void OffersPage::refreshInfo()
{
    const int id = currentOfferId(grid_, model_);
    if (id <= 0)
        return;  // the box keeps its last values
    std::optional<o::Availability> a;
    // When the read fails or no figures come back, the box keeps its previous values, as it does
    // when no offer is current.
    if (!qv::cashbook::read(dm_, [&] { a = o::availability(dm_.db(), dm_.session.codStr, id); }) || !a)
        return;
    usada_->setText(a->usada.toPlain());
    socios_->setText(QString::number(a->socios));
    disponivel_->setText(a->disponivelText());
}

void OffersPage::medidaChosen(int index)
{
    // The index is passed on unchanged, so it is -1 when the combo is cleared.
    unidade_->setText(o::medidaCurta(index));
}

void OffersPage::cadastrar()
{
    // The date is committed first. Then each amount is checked in turn, and typedAmount reports a
    // refusal through the dialogs, so the save stops at the first bad field.
    if (!vencimento_->commit())
        return;
    o::OfferInput in;
    in.descricao = descricao_->text();
    const auto valor = qv::ui::typedAmount(dm_.dialogs(), valor_, o::kValorMax);
    if (!valor)
        return;
    const auto qtde = qv::ui::typedAmount(dm_.dialogs(), qtde_, o::kQtdeMax);
    if (!qtde)
        return;
    in.valor = *valor;
    in.qtde = *qtde;
    in.vencimento = vencimento_->date();
    // With no species chosen, 0 is sent.
    in.especie = especie_->currentIndex() >= 0 ? especie_->currentData().toInt() : 0;
    in.medida = medida_->currentIndex();
    // Button id 1 is sent as 1 and any other as 0, so Safra is the 0 case.
    in.safra = safra_->checkedId() == 1 ? 1 : 0;
    in.rContabil = rubrica_->text();
    const o::Outcome out = o::registerOffer(dm_, in);
    // A cancelled registration returns quietly. Any other refusal shows its message, and the form
    // stays as it is.
    if (!out.ok) {
        if (!out.cancelled)
            dm_.dialogs().message(out.message);
        return;
    }
    // The inputs stay as they were: the next offer is often alike.
    model_->reload();
    // The reload's listChanged has already selected row 0. The new offer is selected instead when
    // the reloaded list holds it.
    const int row = model_->rowOf(out.id);
    if (row >= 0)
        grid_->selectRow(row);
}

void OffersPage::excluir()
{
    const int id = currentOfferId(grid_, model_);
    if (id <= 0)
        return;
    // The model is reloaded only after a successful deletion. A cancel shows nothing, and a
    // refusal shows its message.
    const o::Outcome out = o::deleteOffer(dm_, id);
    if (!out.ok && !out.cancelled)
        dm_.dialogs().message(out.message);
    if (out.ok)
        model_->reload();
}
