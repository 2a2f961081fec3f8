/*
 * Builds and drives the two bank widgets of the cash book: BankAccountsTab keeps the register of
 * bank accounts, and MovementsPage keeps transfers between accounts and till entries (withdrawal,
 * cheque, deposit). Each action reads its form, hands it to a qv::bank operation that returns an
 * Outcome, reports a refusal through done(), then reloads the affected grid through
 * qv::cashbook::read. Grids are filled with a row id beside each row's cells, so selection and
 * deletion work by id rather than by row text. Both widgets reload on every show event that is not
 * spontaneous, and emit accountsChanged or tillChanged after a change so other views can read
 * again.
 */
#include "ui/banktabs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/bank.h"
#include "db/dates.h"
#include "ui/datefield.h"
#include "ui/formfields.h"
#include "ui/picklist.h"

namespace b = qv::bank;
namespace u = qv::ui;

namespace {

// False when refused (the operator was told) or cancelled.
bool done(qv::TDM& dm, const b::Outcome& o)
{
    // A cancelled outcome shows nothing and only a refusal shows its message, yet both return
    // false, so the caller stops without reloading or clearing its fields.
    if (!o.ok && !o.cancelled)
        dm.dialogs().message(o.message);
    return o.ok;
}

QLineEdit* amountField(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    // Sizes the field to the widest amount expected on screen plus 18 pixels of frame, so amounts
    // up to millions show whole without the field stretching across the form.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("R$ 9.999.999,99")) + 18);
    return e;
}

// The typed amount, parsed by the one rule of every amount field; an empty
// field is zero (refused by the operation as below 1,00).
std::optional<qv::Money> typedAmount(qv::TDM& dm, QLineEdit* field)
{
    // Every amount field goes through readAmount with b::kValorMax as its ceiling;
    // EmptyAmount::Zero turns blank text into 0 instead of an error, so the bank operation is the
    // one that refuses it.
    const qv::TypedAmount a = qv::readAmount(field->text(), b::kValorMax, qv::EmptyAmount::Zero);
    if (!a.ok()) {
        dm.dialogs().message(a.message);
        // Focus returns to the offending field so the operator can correct it at once.
        field->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return a.value;
}

}  // namespace

BankAccountsTab::BankAccountsTab(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("tabContasBancarias"));
    auto* group = new QGroupBox(QStringLiteral("Cadastro de Contas Bancárias"), this);
    group->setObjectName(QStringLiteral("grpContasBancarias"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    auto* box = new QVBoxLayout(group);
    auto* form = new QGridLayout;
    // Each field caps its length with the bank module's limit; the reference field accepts only
    // digits, up to b::kReferenceDigits.
    conta_ = u::textField("edtNumeroConta", b::kContaMax, group);
    agencia_ = u::textField("edtAgencia", b::kAgenciaMax, group);
    banco_ = u::upperField("edtBanco", b::kBancoMax, group);
    rubrica_ = u::digitsField("edtRefContabilConta", b::kReferenceDigits, group);
    // Short codes keep short fields.
    for (auto [field, chars] : {std::pair{conta_, b::kContaMax}, {agencia_, b::kAgenciaMax}})
        field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QString(chars + 4, QLatin1Char('0'))) + 14);
    form->addWidget(u::caption(QStringLiteral("Número da Conta:"), group), 0, 0);
    form->addWidget(conta_, 0, 1);
    form->addWidget(u::caption(QStringLiteral("Agência:"), group), 0, 2);
    form->addWidget(agencia_, 0, 3);
    form->addWidget(u::caption(QStringLiteral("Banco:"), group), 1, 0);
    form->addWidget(banco_, 1, 1);
    form->addWidget(u::caption(QStringLiteral("Referência Contábil:"), group), 1, 2);
    form->addWidget(rubrica_, 1, 3);
    // Only the empty fifth column stretches, so the four fields keep their sizes and extra width
    // goes to the right.
    form->setColumnStretch(4, 1);
    box->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* incluir = u::button("btnIncluirConta", QStringLiteral("Incluir"), group);
    auto* excluir = u::button("btnExcluirConta", QStringLiteral("Excluir Conta Selecionada"), group);
    buttons->addWidget(incluir);
    buttons->addStretch();
    buttons->addWidget(excluir);
    box->addLayout(buttons);
    grid_ = u::grid("grdContas", {QStringLiteral("Conta"), QStringLiteral("Agência"), QStringLiteral("Banco"),
                                  QStringLiteral("Ref. Contábil")},
                    group);
    // Stretch factor 1 lets the grid take all the vertical space left under the form and buttons.
    box->addWidget(grid_, 1);
    connect(incluir, &QPushButton::clicked, this, &BankAccountsTab::include);
    connect(excluir, &QPushButton::clicked, this, &BankAccountsTab::deleteSelected);
}

void BankAccountsTab::reload()
{
    QVector<b::Account> rows;
    // When the read fails the function returns before fillGrid, so the grid keeps the rows it
    // already had.
    if (!qv::cashbook::read(dm_, [&] { rows = b::loadAccounts(dm_.db(), dm_.session); }))
        return;
    QVector<QStringList> cells;
    QVector<int> ids;
    for (const b::Account& a : rows) {
        cells.push_back({a.conta, a.ag, a.banco, a.rubrica});
        ids.push_back(a.id);
    }
    // Passing the ids with the cells is what lets selectedId and selectId find rows by account id
    // later.
    u::fillGrid(grid_, cells, ids);
}

void BankAccountsTab::include()
{
    // Raw field text goes to addAccount in the order conta, agência, banco, rubrica; checking it
    // is left to that operation.
    const b::Outcome o = b::addAccount(dm_, {conta_->text(), agencia_->text(), banco_->text(), rubrica_->text()});
    if (!done(dm_, o))
        return;
    reload();
    // The new row is found by the id the operation returned, and the fields are cleared only after
    // success, so a refused entry stays on screen to be corrected.
    u::selectId(grid_, o.id);
    for (QLineEdit* e : {conta_, agencia_, banco_, rubrica_})
        e->clear();
    conta_->setFocus(Qt::OtherFocusReason);
    emit accountsChanged();
}

void BankAccountsTab::deleteSelected()
{
    const int id = u::selectedId(grid_);
    // An id of zero or less means no row is selected, so nothing is attempted.
    if (id <= 0)
        return;
    const b::Outcome o = b::deleteAccount(dm_, id);
    // Besides success, an account already gone also reloads and signals, so the stale row leaves
    // the grid after done() has shown its message.
    if (done(dm_, o) || o.message == b::kAccountGone) {
        reload();
        emit accountsChanged();
    }
}

MovementsPage::MovementsPage(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("pgMovimentacoes"));
    auto* row = new QHBoxLayout(this);

    // "Transferência entre contas"
    auto* t = new QGroupBox(QStringLiteral("Transferência entre contas"), this);
    t->setObjectName(QStringLiteral("grpTransferencia"));
    auto* tb = new QVBoxLayout(t);
    auto* tf = new QGridLayout;
    // Origin and destination draw from the same account list; nothing here compares them, both ids
    // go to b::registerTransfer as chosen.
    origem_ = u::PickList::bankAccounts(QStringLiteral("cbContaOrigem"), dm_, t);
    destino_ = u::PickList::bankAccounts(QStringLiteral("cbContaDestino"), dm_, t);
    valorT_ = amountField("edtValorTransferencia", t);
    dataT_ = new u::DateField(QStringLiteral("edtDataTransferencia"), dm_.dialogs(), t);
    // Today's date is set once, at construction; it is not reset after a transfer is registered.
    dataT_->setDate(QDate::currentDate());
    tf->addWidget(u::caption(QStringLiteral("Conta de Origem:"), t), 0, 0);
    tf->addWidget(origem_, 0, 1);
    tf->addWidget(u::caption(QStringLiteral("Conta de Destino:"), t), 1, 0);
    tf->addWidget(destino_, 1, 1);
    tf->addWidget(u::caption(QStringLiteral("Valor:"), t), 2, 0);
    tf->addWidget(valorT_, 2, 1, Qt::AlignLeft);
    tf->addWidget(u::caption(QStringLiteral("Data:"), t), 3, 0);
    tf->addWidget(dataT_, 3, 1, Qt::AlignLeft);
    tf->setColumnStretch(1, 1);
    tb->addLayout(tf);
    auto* tbuttons = new QHBoxLayout;
    auto* cadT = u::button("btnCadastrarTransferencia", QStringLiteral("Cadastrar Transferência"), t);
    auto* excT = u::button("btnExcluirTransferencia", QStringLiteral("Excluir Transferência Selecionada"), t);
    tbuttons->addWidget(cadT);
    tbuttons->addStretch();
    tbuttons->addWidget(excT);
    tb->addLayout(tbuttons);
    transfers_ = u::grid("grdTransferencias", {QStringLiteral("Conta Origem"), QStringLiteral("Conta Destino"),
                                               QStringLiteral("Data"), QStringLiteral("Valor")},
                         t);
    tb->addWidget(transfers_, 1);
    connect(cadT, &QPushButton::clicked, this, &MovementsPage::registerTransfer);
    connect(excT, &QPushButton::clicked, this, &MovementsPage::deleteTransfer);
    row->addWidget(t, 1);

    // "Entradas/Saídas no Caixa"
    auto* e = new QGroupBox(QStringLiteral("Entradas/Saídas no Caixa"), this);
    e->setObjectName(QStringLiteral("grpEntradasSaidas"));
    auto* eb = new QVBoxLayout(e);
    auto* tipos = new QGroupBox(QStringLiteral("Tipo"), e);
    auto* tl = new QHBoxLayout(tipos);
    tipo_ = new QButtonGroup(this);
    for (const auto& [tipo, caption, name] :
         {std::tuple{b::Tipo::Saque, QStringLiteral("Saque"), "rbSaque"},
          std::tuple{b::Tipo::Cheque, QStringLiteral("Cheque"), "rbCheque"},
          std::tuple{b::Tipo::Deposito, QStringLiteral("Depósito"), "rbDeposito"}}) {
        auto* rb = new QRadioButton(caption, tipos);
        rb->setObjectName(QLatin1String(name));
        // The button id is the b::Tipo value itself, so checkedId() and idClicked convert back to
        // b::Tipo with a plain cast.
        tipo_->addButton(rb, int(tipo));
        tl->addWidget(rb);
    }
    tl->addStretch();
    eb->addWidget(tipos);
    auto* ef = new QGridLayout;
    contaSaque_ = u::PickList::bankAccounts(QStringLiteral("cbContaSaque"), dm_, e);
    cheque_ = u::digitsField("edtNumeroCheque", b::kChequeDigits, e);
    contaDeposito_ = u::PickList::bankAccounts(QStringLiteral("cbContaDeposito"), dm_, e);
    valorE_ = amountField("edtValorTransacao", e);
    dataE_ = new u::DateField(QStringLiteral("edtDataTransacao"), dm_.dialogs(), e);
    dataE_->setDate(QDate::currentDate());
    ef->addWidget(u::caption(QStringLiteral("Conta Saque/Cheque:"), e), 0, 0);
    ef->addWidget(contaSaque_, 0, 1);
    ef->addWidget(u::caption(QStringLiteral("Nº Cheque:"), e), 1, 0);
    ef->addWidget(cheque_, 1, 1, Qt::AlignLeft);
    ef->addWidget(u::caption(QStringLiteral("Conta Depósito:"), e), 2, 0);
    ef->addWidget(contaDeposito_, 2, 1);
    ef->addWidget(u::caption(QStringLiteral("Valor da transação:"), e), 3, 0);
    ef->addWidget(valorE_, 3, 1, Qt::AlignLeft);
    ef->addWidget(u::caption(QStringLiteral("Data:"), e), 4, 0);
    ef->addWidget(dataE_, 4, 1, Qt::AlignLeft);
    ef->setColumnStretch(1, 1);
    eb->addLayout(ef);
    auto* ebuttons = new QHBoxLayout;
    auto* cadE = u::button("btnCadastrarEntrada", QStringLiteral("Cadastrar Entrada"), e);
    auto* excE = u::button("btnExcluirEntrada", QStringLiteral("Excluir Entrada Selecionada"), e);
    ebuttons->addWidget(cadE);
    ebuttons->addStretch();
    ebuttons->addWidget(excE);
    eb->addLayout(ebuttons);
    tillRows_ = u::grid("grdEntradasCaixa", {QStringLiteral("Tipo"), QStringLiteral("Conta"),
                                             QStringLiteral("Cheque Nº"), QStringLiteral("Data"),
                                             QStringLiteral("Valor")},
                        e);
    eb->addWidget(tillRows_, 1);
    connect(cadE, &QPushButton::clicked, this, &MovementsPage::registerTillMovement);
    connect(excE, &QPushButton::clicked, this, &MovementsPage::deleteTillMovement);
    connect(tipo_, &QButtonGroup::idClicked, this, &MovementsPage::tipoChosen);
    row->addWidget(e, 1);

    // Checking a button in code does not emit idClicked, so tipoChosen is called directly to set
    // the fields' initial enabled state.
    tipo_->button(int(b::Tipo::Saque))->setChecked(true);
    tipoChosen(int(b::Tipo::Saque));
}

void MovementsPage::tipoChosen(int tipo)
{
    const auto t = b::Tipo(tipo);
    // Saque and Cheque draw from the withdrawal account, Depósito uses only the deposit account,
    // and the cheque number is open only for Cheque.
    contaSaque_->setEnabled(t == b::Tipo::Saque || t == b::Tipo::Cheque);
    cheque_->setEnabled(t == b::Tipo::Cheque);
    contaDeposito_->setEnabled(t == b::Tipo::Deposito);
}

void MovementsPage::reload()
{
    reloadTransfers();
    reloadTill();
}

void MovementsPage::reloadTransfers()
{
    QVector<b::Movement> rows;
    if (!qv::cashbook::read(dm_, [&] { rows = b::loadTransfers(dm_.db(), dm_.session); }))
        return;
    QVector<QStringList> cells;
    QVector<int> ids;
    for (const b::Movement& m : rows) {
        // Dates and money are stored values converted to screen text here; the grid holds only
        // text.
        cells.push_back({m.contaO, m.contaD, qv::dates::toScreen(m.data), m.valor.toScreen()});
        ids.push_back(m.id);
    }
    u::fillGrid(transfers_, cells, ids);
}

void MovementsPage::reloadTill()
{
    QVector<b::Movement> rows;
    if (!qv::cashbook::read(dm_, [&] { rows = b::loadTillMovements(dm_.db(), dm_.session); }))
        return;
    QVector<QStringList> cells;
    QVector<int> ids;
    for (const b::Movement& m : rows) {
        // The cheque column is filled only for Cheque rows and stays blank for every other type,
        // whatever m.cheque holds.
        cells.push_back({b::tipoName(m.tipo), m.contaO, m.tipo == b::Tipo::Cheque ? QString::number(m.cheque) : QString(),
                         qv::dates::toScreen(m.data), m.valor.toScreen()});
        ids.push_back(m.id);
    }
    u::fillGrid(tillRows_, cells, ids);
}

void MovementsPage::registerTransfer()
{
    // The amount is checked before the date, so a bad amount stops the action before the date
    // field is committed.
    const auto valor = typedAmount(dm_, valorT_);
    if (!valor)
        return;
    // commit() has to succeed before date() is read; on failure the action ends there.
    if (!dataT_->commit())
        return;
    const b::Outcome o = b::registerTransfer(dm_, {origem_->currentId(), destino_->currentId(), *valor, dataT_->date()});
    if (!done(dm_, o))
        return;
    reloadTransfers();
    u::selectId(transfers_, o.id);
    // Only the amount is cleared; accounts and date stay for the next transfer.
    valorT_->clear();
}

void MovementsPage::deleteTransfer()
{
    const int id = u::selectedId(transfers_);
    if (id <= 0)
        return;
    const b::Outcome o = b::deleteTransfer(dm_, id);
    // Reloads on success or when the transfer was already gone, so a vanished row disappears
    // either way.
    if (done(dm_, o) || o.message == b::kMovementGone)
        reloadTransfers();
}

void MovementsPage::registerTillMovement()
{
    const auto valor = typedAmount(dm_, valorE_);
    if (!valor)
        return;
    if (!dataE_->commit())
        return;
    b::TillInput in;
    in.tipo = b::Tipo(tipo_->checkedId());
    // Which account is sent depends on the type: Depósito takes the deposit list, Saque and Cheque
    // take the withdrawal list.
    in.conta = in.tipo == b::Tipo::Deposito ? contaDeposito_->currentId() : contaSaque_->currentId();
    // The cheque number is sent as text and only for Cheque; other types send an empty string.
    in.cheque = in.tipo == b::Tipo::Cheque ? cheque_->text() : QString();
    in.valor = *valor;
    in.data = dataE_->date();
    const b::Outcome o = b::registerTillMovement(dm_, in);
    if (!done(dm_, o))
        return;
    // The signal goes out before this page reloads, so the balance panel reads the new till at the
    // same moment the list does.
    emit tillChanged();
    reloadTill();
    // The newest first: the row just made is at the top.
    if (tillRows_->rowCount() > 0)
        tillRows_->selectRow(0);
    valorE_->clear();
    cheque_->clear();
}

void MovementsPage::deleteTillMovement()
{
    const int id = u::selectedId(tillRows_);
    if (id <= 0)
        return;
    const b::Outcome o = b::deleteTillMovement(dm_, id);
    // tillChanged is emitted only on success, while the reload below also runs when the movement
    // was already gone.
    if (done(dm_, o))
        emit tillChanged();
    if (o.ok || o.message == b::kMovementGone)
        reloadTill();
}

void BankAccountsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring the window; only shows
    // caused inside the application, such as switching to this tab, read the database again.
    if (!event->spontaneous())
        reload();
}

void MovementsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Same rule as the accounts tab: both lists of the page are read again on every
    // non-spontaneous show.
    if (!event->spontaneous())
        reload();
}
