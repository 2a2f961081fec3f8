/*
 * Screen where a member orders an offer, and the order's debt-confession term is shown. The offer
 * grid uses the OffersModel shared with the offers page. A change of the current row, or a reload
 * or re-sort of the model, runs offerChosen, which copies the offer's due date and reads its
 * availability. Editing the quantity recomputes the total. solicitar checks the inputs and calls
 * placeOrder. On success it emits the signals that fit the outcome, may print the receipt, shows
 * the term through showTerm and clears the form for the next order.
 */
#include "ui/orderpage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/operation.h"
#include "orders/orders.h"
#include "printing/render/pdfrender.h"
#include "printing/term.h"
#include "ui/datefield.h"
#include "ui/formfields.h"
#include "ui/formparts.h"
#include "ui/offerspage.h"
#include "ui/pdfpreview.h"
#include "ui/picklist.h"
#include "ui/receiptprinter.h"
#include "ui/searchblock.h"

namespace o = qv::orders;

namespace qv::ui {

// Both reads run inside one cashbook::read call. When it reports false, nothing is shown. A read
// that completes but finds no term leaves t empty, and that case is told as kOrderGone.
void showTerm(qv::TDM& dm, QWidget* parent, int idPedido, bool reprint)
{
    printing::UnionHeader h;
    std::optional<o::TermData> t;
    if (!cashbook::read(dm, [&] {
            h = printing::loadUnionHeader(dm.db(), dm.session.codStr);
            t = o::loadTerm(dm.db(), dm.session, idPedido, reprint);
        }))
        return;
    if (!t) {
        dm.dialogs().message(o::kOrderGone);
        return;
    }
    // The header and term data fill the rpTermo layout. The preview keeps its own copy of these
    // bytes for viewing, printing and saving, and exec blocks until the dialog closes.
    const QByteArray pdf = report::renderPdf(printing::rpTermo(), printing::termData(h, *t));
    PdfPreview preview(pdf, QStringLiteral("Termo de Confissão de Dívida"), dm.dialogs(), parent);
    preview.exec();
}

}  // namespace qv::ui

// Builds three parts from top to bottom: the warning, the product group with the shared offers
// grid and its availability line, and the order form.
OrderPage::OrderPage(qv::TDM& dm, OffersModel* offers, SearchBlock& members, QWidget* parent)
    : QWidget(parent), dm_(dm), offers_(offers)
{
    setObjectName(QStringLiteral("OrderPage"));
    auto* box = new QVBoxLayout(this);

    auto* aviso = new QLabel(
        QStringLiteral("<b>Atenção!</b><br>Essa solicitação é de uso apenas para controle de pedidos e financeiro do "
                       "Sindicato.<br>Este cadastro <b>NÃO</b> substitui a solicitação feita no site do programa "
                       "estadual de apoio à produção rural."),
        this);
    aviso->setObjectName(QStringLiteral("lblAvisoPedidos"));
    aviso->setTextFormat(Qt::RichText);
    aviso->setStyleSheet(QStringLiteral("QLabel { color: #8a1f11; padding: 4px; }"));
    box->addWidget(aviso);

    auto* produtos = new QGroupBox(QStringLiteral("Selecione o Produto"), this);
    produtos->setObjectName(QStringLiteral("grpSelecioneProduto"));
    auto* pb = new QVBoxLayout(produtos);
    grid_ = offersGrid("gridProdutos", offers_, produtos);
    pb->addWidget(grid_);
    auto* disp = new QHBoxLayout;
    disp->addWidget(new QLabel(QStringLiteral("Quantidade Disponível:"), produtos));
    disponivel_ = new QLabel(produtos);
    disponivel_->setObjectName(QStringLiteral("lblDisponivelPedido"));
    QFont bold = disponivel_->font();
    bold.setBold(true);
    disponivel_->setFont(bold);
    disp->addWidget(disponivel_);
    disp->addStretch();
    pb->addLayout(disp);
    box->addWidget(produtos, 1);

    auto* dados = new QGroupBox(QStringLiteral("Dados do Pedido"), this);
    dados->setObjectName(QStringLiteral("grpDadosPedido"));
    auto* g = new QGridLayout(dados);
    using qv::ui::caption;
    socio_ = new MemberPicker(members, dm.dialogs(), dados);
    socio_->setObjectName(QStringLiteral("cbSocioPedido"));
    // No member is picked at the start. solicitar puts the picker back to index -1 after each
    // order.
    socio_->setCurrentIndex(-1);
    qtde_ = qv::ui::moneyField("edtQtdePedido", dados);
    total_ = qv::ui::moneyField("edtValorPedido", dados);
    entrada_ = qv::ui::moneyField("edtPagamentoAntecipado", dados);
    // The code below reads checked id 1 as Depósito and any other id as Dinheiro.
    forma_ = new QButtonGroup(this);
    QGroupBox* tipo = qv::ui::choiceGroup(QStringLiteral("Tipo do Pagamento"), QStringLiteral("grpTipoPagamentoPedido"),
                                          {QStringLiteral("Dinheiro"), QStringLiteral("Depósito")},
                                          {QStringLiteral("rbDinheiroPedido"), QStringLiteral("rbDepositoPedido")},
                                          forma_, 2, dados);
    qv::ui::choose(forma_, 0);
    conta_ = qv::ui::PickList::bankAccounts(QStringLiteral("cbContaPedido"), dm, dados, qv::Area::Agreements);
    conta_->setEnabled(false);
    data_ = new qv::ui::DateField(QStringLiteral("edtDataPedido"), dm.dialogs(), dados);
    vencimento_ = new qv::ui::DateField(QStringLiteral("edtVencimentoContrato"), dm.dialogs(), dados);
    vencimento_->setToolTip(QStringLiteral("Data máxima para o pagamento em dia."));
    vencimento_->setPlaceholderText(QStringLiteral("Data máxima para o pagamento em dia."));
    imprimir_ = new QCheckBox(QStringLiteral("Imprimir Recibo"), dados);
    imprimir_->setObjectName(QStringLiteral("chkImprimirRecibo"));
    auto* solicitar = qv::ui::button("btnSolicitar", QStringLiteral("Solicitar"), dados);

    g->addWidget(caption(QStringLiteral("Selecionar Sócio:"), dados), 0, 0);
    g->addWidget(socio_, 0, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("Quantidde total do Pedido:"), dados), 1, 0);
    g->addWidget(qtde_, 1, 1);
    g->addWidget(caption(QStringLiteral("Valor total do Pedido:"), dados), 2, 0);
    g->addWidget(total_, 2, 1);
    g->addWidget(caption(QStringLiteral("Pagamento antecipado:"), dados), 3, 0);
    g->addWidget(entrada_, 3, 1);
    g->addWidget(tipo, 1, 2, 2, 2);
    g->addWidget(caption(QStringLiteral("Conta:"), dados), 3, 2);
    g->addWidget(conta_, 3, 3);
    g->addWidget(caption(QStringLiteral("Data do Pedido:"), dados), 4, 0);
    g->addWidget(data_, 4, 1);
    g->addWidget(caption(QStringLiteral("Data de Vencimento do Contrato:"), dados), 4, 2);
    g->addWidget(vencimento_, 4, 3);
    g->addWidget(imprimir_, 5, 1);
    g->addWidget(solicitar, 5, 3, Qt::AlignRight);
    g->setColumnStretch(3, 1);
    box->addWidget(dados);

    // Two connections refresh the due date and availability. One fires when the user moves to
    // another row. The other fires when the list is read again or sorted, whether here or on the
    // offers page.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OrderPage::offerChosen);
    connect(offers_, &OffersModel::listChanged, this, &OrderPage::offerChosen);
    connect(qtde_, &QLineEdit::textEdited, this, &OrderPage::quantityChanged);
    // A positive down payment ticks Imprimir Recibo. An empty field reads as zero, and zero or
    // invalid text leaves the box alone. This handler only ever ticks the box; it never unticks
    // it.
    connect(entrada_, &QLineEdit::textEdited, this, [this] {
        const qv::TypedAmount a = qv::readAmount(entrada_->text(), o::kTotalMax, qv::EmptyAmount::Zero);
        if (a.ok() && a.value > qv::Money())
            imprimir_->setChecked(true);
    });
    connect(forma_, &QButtonGroup::idClicked, this, [this](int id) { conta_->setEnabled(id == 1); });
    connect(solicitar, &QPushButton::clicked, this, &OrderPage::solicitar);
    // Only the order date is set here; every other field keeps its constructed state.
    reset();
}

void OrderPage::reset()
{
    data_->setDate(QDate::currentDate());
}

// When offerAt gives null, for example when the grid has no current row, the due date and
// availability keep their previous values.
void OrderPage::offerChosen()
{
    const o::Offer* r = offers_->offerAt(grid_->currentIndex().row());
    if (!r)
        return;
    // An offer without a due date leaves the contract's for the user to type.
    vencimento_->setDate(r->dueDate());
    showAvailability();
}

// The label changes only when the read completes and yields a value. A failed read or an empty
// result leaves the old text.
void OrderPage::showAvailability()
{
    const o::Offer* r = offers_->offerAt(grid_->currentIndex().row());
    if (!r)
        return;
    std::optional<o::Availability> a;
    if (qv::cashbook::read(dm_, [&] { a = o::availability(dm_.db(), dm_.session.codStr, r->id); }) && a)
        disponivel_->setText(a->disponivelText());
}

// Runs on each edit. The total is computed from the typed quantity and the offer's valor; an empty
// field counts as zero. Invalid text or no offer leaves total_ as it was. solicitar later reads
// total_ back as typed, so whatever the field holds at that moment is what is sent.
void OrderPage::quantityChanged()
{
    const o::Offer* r = offers_->offerAt(grid_->currentIndex().row());
    const qv::TypedAmount q = qv::readAmount(qtde_->text(), o::kQtdeMax, qv::EmptyAmount::Zero);
    if (!r || !q.ok())
        return;
    total_->setText(o::orderTotal(q.value, r->valor).toPlain());
}

// Checks run in this order: offer, both dates, quantity, total, then down payment. Each
// typedAmount is given the dialogs and returns empty on failure. The first check that fails
// returns before placeOrder is called, so nothing is written.
void OrderPage::solicitar()
{
    const o::Offer* r = offers_->offerAt(grid_->currentIndex().row());
    if (!r)
        return;
    if (!data_->commit() || !vencimento_->commit())
        return;
    o::OrderInput in;
    in.idOferta = r->id;
    in.idSocio = socio_->pickedId();
    const auto qtde = qv::ui::typedAmount(dm_.dialogs(), qtde_, o::kQtdeMax);
    if (!qtde)
        return;
    const auto total = qv::ui::typedAmount(dm_.dialogs(), total_, o::kTotalMax);
    if (!total)
        return;
    const auto entrada = qv::ui::typedAmount(dm_.dialogs(), entrada_, o::kTotalMax);
    if (!entrada)
        return;
    in.qtde = *qtde;
    in.total = *total;
    in.entrada = *entrada;
    in.forma = forma_->checkedId() == 1 ? o::Forma::Deposito : o::Forma::Dinheiro;
    // A cash order carries account 0, whatever the disabled list shows.
    in.idConta = in.forma == o::Forma::Deposito ? conta_->currentId() : 0;
    in.data = data_->date();
    in.vencimento = vencimento_->date();
    // A cancelled outcome is not told again. Only other failures show out.message.
    const o::OrderOutcome out = o::placeOrder(dm_, in);
    if (!out.ok) {
        if (!out.cancelled)
            dm_.dialogs().message(out.message);
        return;
    }
    // Only an order that produced a receipt emits countersStale. tillChanged is emitted only for
    // cash. The receipt prints only when the box is ticked.
    if (out.recibo) {
        emit countersStale();
        if (in.forma == o::Forma::Dinheiro)
            emit tillChanged();
        if (imprimir_->isChecked())
            qv::ui::printCashReceipt(dm_, dm_.dialogs(), window(), *out.recibo);
    }
    emit ordered();
    // The term opens only for a positive order id, and only after ordered has been emitted.
    if (out.idPedido > 0)
        qv::ui::showTerm(dm_, window(), out.idPedido, false);
    // Clears the member, the three amounts (set to a zero Money) and the print box. The offer and
    // the order date stay for the next order.
    socio_->setCurrentIndex(-1);
    for (QLineEdit* e : {qtde_, total_, entrada_})
        e->setText(qv::Money().toPlain());
    imprimir_->setChecked(false);
    // Re-running offerChosen restores the offer's due date and reads the availability again, which
    // now includes this order.
    offerChosen();
}
