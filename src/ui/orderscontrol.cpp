/*
 * Lists the orders of one status, open or closed, and deletes, pays or reprints the term of the
 * selected one. The rows are kept in orders_ next to the grid. fillGrid stores each row's order
 * id, and current() maps the selected id back to an Order. After a successful payment or deletion,
 * reload reads the list again and changed is emitted. Reprinting works only in the open view; the
 * agreement text only in the closed one.
 */
#include "ui/orderscontrol.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/operation.h"
#include "db/dates.h"
#include "ui/datefield.h"
#include "ui/formfields.h"
#include "ui/formparts.h"
#include "ui/orderpage.h"
#include "ui/picklist.h"
#include "ui/receiptprinter.h"

namespace o = qv::orders;

OrdersControlPage::OrdersControlPage(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("OrdersControlPage"));
    auto* row = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    mostrar_ = new QButtonGroup(this);
    QGroupBox* mostrar = qv::ui::choiceGroup(QStringLiteral("Mostrar Pedidos"), QStringLiteral("grpMostrarPedidos"),
                                             {QStringLiteral("Pedidos em aberto"), QStringLiteral("Pedidos fechados")},
                                             {QStringLiteral("rbPedidosAbertos"), QStringLiteral("rbPedidosFechados")},
                                             mostrar_, 2, this);
    // Open orders show first. reload reads checked id 1 as closed and any other id as open.
    qv::ui::choose(mostrar_, 0);
    left->addWidget(mostrar);
    grid_ = qv::ui::grid("gridPedidos",
                         {QStringLiteral("Nome"), QStringLiteral("Data"), QStringLiteral("Qtde"),
                          QStringLiteral("Valor Pedido"), QStringLiteral("Valor Pago")},
                         this);
    // The name column takes the spare width; the others keep their sizes.
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    left->addWidget(grid_, 1);
    auto* nome = new QHBoxLayout;
    nome->addWidget(qv::ui::caption(QStringLiteral("Nome do Produto:"), this));
    produto_ = new QLineEdit(this);
    produto_->setObjectName(QStringLiteral("edtNomeProduto"));
    // Shows the selected order's product description, filled by rowChanged.
    produto_->setReadOnly(true);
    nome->addWidget(produto_, 1);
    left->addLayout(nome);
    auto* botoes = new QHBoxLayout;
    auto* excluir = qv::ui::button("btnExcluirPedido", QStringLiteral("Excluir Pedido"), this);
    reimprimir_ = qv::ui::button("btnReimprimirTermo", QStringLiteral("Reimprimir Termo"), this);
    botoes->addWidget(excluir);
    botoes->addWidget(reimprimir_);
    botoes->addStretch();
    left->addLayout(botoes);
    row->addLayout(left, 3);

    auto* quitar = new QGroupBox(QStringLiteral("Quitar Débitos"), this);
    quitar->setObjectName(QStringLiteral("grpQuitarDebitos"));
    auto* g = new QGridLayout(quitar);
    valor_ = qv::ui::moneyField("edtPagamentoPedido", quitar);
    forma_ = new QButtonGroup(this);
    QGroupBox* tipo = qv::ui::choiceGroup(
        QStringLiteral("Tipo do Pagamento"), QStringLiteral("grpTipoPagamentoQuitar"),
        {QStringLiteral("Dinheiro"), QStringLiteral("Depósito"), QStringLiteral("Acordo")},
        {QStringLiteral("rbDinheiroQuitar"), QStringLiteral("rbDepositoQuitar"), QStringLiteral("rbAcordoQuitar")},
        forma_, 1, quitar);
    qv::ui::choose(forma_, 0);
    conta_ = qv::ui::PickList::bankAccounts(QStringLiteral("cbContaQuitar"), dm, quitar, qv::Area::Agreements);
    conta_->setEnabled(false);
    data_ = new qv::ui::DateField(QStringLiteral("edtDataPagamentoPedido"), dm.dialogs(), quitar);
    auto* pagar = qv::ui::button("btnRealizarPagamento", QStringLiteral("Realizar pagamento"), quitar);
    g->addWidget(qv::ui::caption(QStringLiteral("Pagamento:"), quitar), 0, 0);
    g->addWidget(valor_, 0, 1);
    g->addWidget(tipo, 1, 0, 1, 2);
    g->addWidget(qv::ui::caption(QStringLiteral("Conta:"), quitar), 2, 0);
    g->addWidget(conta_, 2, 1);
    g->addWidget(qv::ui::caption(QStringLiteral("Data Pagamento:"), quitar), 3, 0);
    g->addWidget(data_, 3, 1);
    g->addWidget(pagar, 4, 1);
    g->setRowStretch(5, 1);
    row->addWidget(quitar, 1);

    // Switching between open and closed reads the list again for the new status.
    connect(mostrar_, &QButtonGroup::idClicked, this, [this] { reload(); });
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &OrdersControlPage::rowChanged);
    // A double click on a row shows the order's agreement text (see showAgreement).
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &OrdersControlPage::showAgreement);
    connect(forma_, &QButtonGroup::idClicked, this, [this](int id) { conta_->setEnabled(id != 0); });
    connect(excluir, &QPushButton::clicked, this, &OrdersControlPage::excluir);
    connect(reimprimir_, &QPushButton::clicked, this, &OrdersControlPage::reimprimir);
    connect(pagar, &QPushButton::clicked, this, &OrdersControlPage::pagar);
    reset();
}

void OrdersControlPage::reset()
{
    data_->setDate(QDate::currentDate());
}

void OrdersControlPage::reload()
{
    const int status = mostrar_->checkedId() == 1 ? 1 : 0;
    QVector<o::Order> list;
    // On a failed read, both the grid and orders_ keep the previous list, so current() still
    // matches the rows on screen.
    if (!qv::cashbook::read(dm_, [&] { list = o::loadOrders(dm_.db(), dm_.session.codStr, status); }))
        return;
    orders_ = list;
    QVector<QStringList> rows;
    QVector<int> ids;
    for (const o::Order& r : orders_) {
        rows << QStringList{r.nome, qv::dates::toScreen(r.data), r.qtde.toPlain(), r.valor.toScreen(),
                            r.pago.toScreen()};
        ids << r.idPedido;
    }
    // The ids passed to fillGrid are what selectedId later returns for the selected row.
    qv::ui::fillGrid(grid_, rows, ids);
    // Right-aligns columns 2 to 4: quantity, order value and paid value.
    for (int i = 0; i < grid_->rowCount(); ++i)
        for (int c = 2; c < 5; ++c)
            if (QTableWidgetItem* it = grid_->item(i, c))
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // When the list is not empty and fillGrid left nothing selected (selectedId gives 0), the
    // first row is selected.
    if (grid_->rowCount() > 0 && qv::ui::selectedId(grid_) == 0)
        grid_->selectRow(0);
    // Reprinting the term is offered only while open orders are listed.
    reimprimir_->setEnabled(status == 0);
    // Called directly, so the product name follows the new list even when the selection signal
    // does not fire.
    rowChanged();
}

// Searches orders_ by the selected row's id. Returns null when nothing is selected or the id is
// not in the loaded list. The pointer points into orders_, so it is valid only until the next
// reload replaces that vector.
const o::Order* OrdersControlPage::current() const
{
    const int id = qv::ui::selectedId(grid_);
    for (const o::Order& r : orders_)
        if (r.idPedido == id)
            return &r;
    return nullptr;
}

void OrdersControlPage::rowChanged()
{
    const o::Order* r = current();
    produto_->setText(r ? r->descricao : QString());
}

void OrdersControlPage::excluir()
{
    const o::Order* r = current();
    if (!r)
        return;
    // The list is read again only when the deletion succeeded. A failure that was not cancelled is
    // told.
    const o::Outcome out = o::deleteOrder(dm_, r->idPedido);
    if (!out.ok && !out.cancelled)
        dm_.dialogs().message(out.message);
    if (out.ok) {
        reload();
        emit changed();
    }
}

// The selected order, the payment date and the amount must all be valid before payOrder runs. On
// success the amount field goes back to zero, any receipt is handled, and the list is read again.
void OrdersControlPage::pagar()
{
    const o::Order* r = current();
    if (!r || !data_->commit())
        return;
    const auto valor = qv::ui::typedAmount(dm_.dialogs(), valor_, o::kTotalMax);
    if (!valor)
        return;
    o::PaymentInput in;
    in.idPedido = r->idPedido;
    in.valor = *valor;
    // Clamps the checked id (which is -1 when nothing is checked) into 0 to 2 and casts it
    // straight to Forma. The group's button ids must therefore follow the enum's order. Example:
    // -1 becomes 0.
    in.forma = o::Forma(qBound(0, forma_->checkedId(), 2));
    // Only a deposit carries the chosen account; Dinheiro and Acordo send 0.
    in.idConta = in.forma == o::Forma::Deposito ? conta_->currentId() : 0;
    in.data = data_->date();
    const o::OrderOutcome out = o::payOrder(dm_, in);
    if (!out.ok) {
        if (!out.cancelled)
            dm_.dialogs().message(out.message);
        return;
    }
    valor_->setText(qv::Money().toPlain());
    if (out.recibo) {
        emit countersStale();
        if (in.forma == o::Forma::Dinheiro)
            emit tillChanged();
        // Here a receipt is always printed, with no check box to decide.
        qv::ui::printCashReceipt(dm_, dm_.dialogs(), window(), *out.recibo);
    }
    // r is not used from here on, since reload replaces orders_, which r points into.
    reload();
    emit changed();
}

void OrdersControlPage::reimprimir()
{
    const o::Order* r = current();
    // Also refuses in the closed view, matching reimprimir_ being disabled there.
    if (!r || mostrar_->checkedId() != 0)
        return;
    qv::ui::showTerm(dm_, window(), r->idPedido, true);
}

// Runs on a double click, but only in the closed view.
void OrdersControlPage::showAgreement()
{
    const o::Order* r = current();
    if (!r || mostrar_->checkedId() != 1)
        return;
    dm_.dialogs().message(o::agreementText(*r));
}
