/*
 * Builds one settlement page, for pending receipts or for pending notes as `lista` picks, with the
 * pending grid on the left and the payment panel on the right. Selecting rows fills the total with
 * their sum. The chosen form of payment enables the account, cheque and split fields, and
 * updateRestante keeps the split's remainder shown. quitar gathers the selected ids and the typed
 * amounts into a q::Entrada and hands it to q::quitar; excluir asks q::excluirPendente to drop the
 * current document. Both share the busy_ flag, so only one write runs at a time, and both reload
 * the grid when the list may have changed.
 */
#include "ui/quitacaopage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "cashbook/recibos.h"
#include "ui/datefield.h"
#include "ui/documentosmodel.h"
#include "ui/fieldrules.h"
#include "ui/picklist.h"

namespace q = qv::quitacao;
using qv::Money;
using qv::cashbook::ListaDocumentos;

namespace {

// An amount field that starts with the default Money's plain text, aligned right like the figures
// in the grid.
QLineEdit* moneyField(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(Money().toPlain(), parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    qv::ui::zeroWhenEmpty(e);
    return e;
}

}  // namespace

QuitacaoPage::QuitacaoPage(qv::TDM& dm, qv::Dialogs& dialogs, q::Lista lista, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs), lista_(lista)
{
    // `side` suffixes every object name, so the receipts page and the notes page, built from the
    // same code, never share a name.
    const bool recibos = lista == q::Lista::Recibos;
    const QString side = recibos ? QStringLiteral("Recibos") : QStringLiteral("Notas");
    setObjectName(QStringLiteral("frmQuitacao") + side);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);

    // The pending documents, several selected at once.
    auto* left = new QVBoxLayout;
    model_ = new DocumentosModel(dm, dialogs,
                                 recibos ? ListaDocumentos::Fonte::RecibosPendentes
                                         : ListaDocumentos::Fonte::NotasPendentes,
                                 this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("gridAcumulados") + side);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows at once: the settlement pays all selected documents together, and their sum
    // becomes the proposed amount.
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 110);
    grid_->setColumnWidth(1, 260);
    grid_->setColumnWidth(2, 90);
    grid_->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(grid_, 1);
    auto* excluirBtn = new QPushButton(recibos ? QStringLiteral("Excluir recibo selecionado")
                                               : QStringLiteral("Excluir nota selecionada"),
                                       this);
    excluirBtn->setObjectName(QStringLiteral("btnExcluirAcumulado") + side);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addStretch();
    leftButtons->addWidget(excluirBtn);
    left->addLayout(leftButtons);
    box->addLayout(left, 3);
    // Every selection change recomputes the proposed total in valor_.
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &QuitacaoPage::selectionChanged);
    connect(excluirBtn, &QPushButton::clicked, this, &QuitacaoPage::excluir);

    // The payment.
    auto* pay = new QWidget(this);
    auto* g = new QGridLayout(pay);
    g->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    g->addWidget(new QLabel(recibos ? QStringLiteral("Data Recibo:") : QStringLiteral("Data Nota:"), pay), row, 0);
    data_ = new qv::ui::DateField(QStringLiteral("dtQuitacao") + side, dialogs_, pay);
    data_->setDate(QDate::currentDate());
    g->addWidget(data_, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Valor Total:"), pay), row, 0);
    valor_ = moneyField(QStringLiteral("edtValorQuitacao") + side, pay);
    g->addWidget(valor_, row++, 1);
    // textEdited fires only on the operator's typing, not on setText, so selectionChanged's own
    // update of valor_ does not trigger a second recalculation; selectionChanged calls
    // updateRestante itself.
    connect(valor_, &QLineEdit::textEdited, this, &QuitacaoPage::updateRestante);

    auto* tipo = new QGroupBox(QStringLiteral("Tipo do Pagamento"), pay);
    auto* t = new QGridLayout(tipo);
    formas_ = new QButtonGroup(tipo);
    const std::tuple<const char*, const char*, q::Forma> choices[] = {
        {"Dinheiro", "rbQDinheiro", q::Forma::Dinheiro},
        {"Cheque", "rbQCheque", q::Forma::Cheque},
        {"Depósito", "rbQDeposito", q::Forma::Deposito},
        {"Dividir Pag.", "rbQDividir", q::Forma::Dividir}};
    int col = 0;
    for (const auto& [caption, name, f] : choices) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), tipo);
        b->setObjectName(QString::fromLatin1(name) + side);
        // Each button's id is the int of its q::Forma, which lets forma() turn checkedId straight
        // back into the enum.
        formas_->addButton(b, int(f));
        t->addWidget(b, 0, col++);
    }
    // One button is always checked from the start, so forma() never sees the group's "none
    // checked" id.
    formas_->button(int(q::Forma::Dinheiro))->setChecked(true);
    t->addWidget(new QLabel(QStringLiteral("Conta:"), tipo), 1, 0);
    conta_ = qv::ui::PickList::bankAccounts(QStringLiteral("cbContaQuitacao") + side, dm_, tipo);
    t->addWidget(conta_, 1, 1, 1, 3);
    t->addWidget(new QLabel(QStringLiteral("Nº Cheque:"), tipo), 2, 0);
    cheque_ = new QLineEdit(tipo);
    cheque_->setObjectName(QStringLiteral("edtChequeQuitacao") + side);
    // Digits only: the number is stored and bound as a number.
    cheque_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(qv::recibos::kChequeDigitsMax)), cheque_));
    t->addWidget(cheque_, 2, 1, 1, 3);
    g->addWidget(tipo, row++, 0, 1, 2);
    connect(formas_, &QButtonGroup::idClicked, this, &QuitacaoPage::formaChanged);

    dividir_ = new QGroupBox(QStringLiteral("Dividir Pagamento"), pay);
    dividir_->setObjectName(QStringLiteral("grpDividir") + side);
    auto* d = new QGridLayout(dividir_);
    d->addWidget(new QLabel(QStringLiteral("Valor em Dinheiro:"), dividir_), 0, 0);
    dinheiro_ = moneyField(QStringLiteral("edtDivDinheiro") + side, dividir_);
    d->addWidget(dinheiro_, 0, 1);
    d->addWidget(new QLabel(QStringLiteral("Valor em Cheque:"), dividir_), 1, 0);
    valorCheque_ = moneyField(QStringLiteral("edtDivCheque") + side, dividir_);
    d->addWidget(valorCheque_, 1, 1);
    d->addWidget(new QLabel(QStringLiteral("Valor Depósito:"), dividir_), 2, 0);
    deposito_ = moneyField(QStringLiteral("edtDivDeposito") + side, dividir_);
    d->addWidget(deposito_, 2, 1);
    d->addWidget(new QLabel(QStringLiteral("Conta do Depósito:"), dividir_), 3, 0);
    contaDeposito_ = qv::ui::PickList::bankAccounts(QStringLiteral("cbContaDeposito") + side, dm_, dividir_);
    d->addWidget(contaDeposito_, 3, 1);
    d->addWidget(new QLabel(QStringLiteral("Total a Dividir:"), dividir_), 4, 0);
    restante_ = new QLineEdit(Money().toScreen(), dividir_);
    restante_->setObjectName(QStringLiteral("edtTotalDividir") + side);
    restante_->setReadOnly(true);
    restante_->setAlignment(Qt::AlignRight);
    QFont bold = restante_->font();
    bold.setBold(true);
    restante_->setFont(bold);
    d->addWidget(restante_, 4, 1);
    // textChanged, unlike valor_'s textEdited, also fires when quitar resets these fields to zero,
    // so the remainder follows that reset too.
    for (QLineEdit* e : {dinheiro_, valorCheque_, deposito_})
        connect(e, &QLineEdit::textChanged, this, &QuitacaoPage::updateRestante);
    g->addWidget(dividir_, row++, 0, 1, 2);

    auto* quitarBtn = new QPushButton(recibos ? QStringLiteral("Quitar Recibo(s)") : QStringLiteral("Quitar Nota(s)"), pay);
    quitarBtn->setObjectName(QStringLiteral("btnQuitar") + side);
    quitarBtn->setMinimumHeight(30);
    g->addWidget(quitarBtn, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
    connect(quitarBtn, &QPushButton::clicked, this, &QuitacaoPage::quitar);
    box->addWidget(pay, 2);
    // Applies the enabled states for the initial Dinheiro choice: account, cheque and split group
    // all start disabled.
    formaChanged();
}

void QuitacaoPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Documents saved as "Acumula" on the other pages (or on other
    // workstations) show when the page is entered.
    if (!event->spontaneous())
        reload();
}

void QuitacaoPage::reload()
{
    model_->reload();
    grid_->clearSelection();
    // Called explicitly because clearSelection signals nothing when no row was selected; this way
    // the amount returns to zero after every reload.
    selectionChanged();
}

q::Forma QuitacaoPage::forma() const
{
    return static_cast<q::Forma>(formas_->checkedId());
}

void QuitacaoPage::selectionChanged()
{
    // The proposed amount: the selected documents' sum.
    Money sum;
    // Rows the model cannot resolve (line returns null) add nothing. Example: two documents of
    // 100,00 and 50,50 selected give 150,50.
    for (const QModelIndex& i : grid_->selectionModel()->selectedRows())
        if (const auto* d = model_->line(i.row()))
            sum += d->valor;
    valor_->setText(sum.toPlain());
    updateRestante();
}

void QuitacaoPage::formaChanged()
{
    const q::Forma f = forma();
    const bool split = f == q::Forma::Dividir;
    // Dinheiro enables nothing, Cheque enables account and cheque number, Deposito the account
    // only, and Dividir all of them plus the split group.
    conta_->setEnabled(f == q::Forma::Cheque || f == q::Forma::Deposito || split);
    cheque_->setEnabled(f == q::Forma::Cheque || split);
    dividir_->setEnabled(split);
    updateRestante();
}

void QuitacaoPage::updateRestante()
{
    // Outside a split there is nothing to divide, so the remainder shows zero.
    if (forma() != q::Forma::Dividir) {
        restante_->setText(Money().toScreen());
        return;
    }
    // A blank field reads as 0, so an untouched split part does not block the calculation.
    auto read = [](QLineEdit* e) { return Money::parse(e->text().trimmed().isEmpty() ? QStringLiteral("0") : e->text()); };
    const auto valor = read(valor_), a = read(dinheiro_), b = read(valorCheque_), c = read(deposito_);
    // If any field does not parse, the remainder is left empty instead of showing a figure built
    // from partial input.
    if (!valor || !a || !b || !c) {
        restante_->clear();
        return;
    }
    // The fourth member, which quitar fills with the deposit account, plays no part in the
    // remainder and is passed as 0.
    restante_->setText(q::restante(*valor, {*a, *b, *c, 0}).toScreen());
}

std::optional<Money> QuitacaoPage::amount(QLineEdit* edit)
{
    // Amounts are limited to caixa's kBalanceMax, and an empty field is read under
    // EmptyAmount::Zero.
    const qv::TypedAmount a = qv::readAmount(edit->text(), qv::caixa::kBalanceMax, qv::EmptyAmount::Zero);
    if (!a.ok()) {
        dialogs_.message(a.message);
        // Focus moves to the rejected field, so the operator lands where the message points.
        edit->setFocus();
        return std::nullopt;
    }
    return a.value;
}

void QuitacaoPage::quitar()
{
    // A second click while the settlement runs is ignored; the flag goes
    // down on every way out.
    if (busy_)
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });

    q::Entrada in;
    in.lista = lista_;
    // Only the ids of rows the model resolves go into the settlement.
    for (const QModelIndex& i : grid_->selectionModel()->selectedRows())
        if (const auto* d = model_->line(i.row()))
            in.ids << d->id;
    in.data = data_->date();
    in.forma = forma();
    const auto valor = amount(valor_);
    if (!valor)
        return;
    in.valor = *valor;
    in.idConta = conta_->currentId();
    in.cheque = cheque_->text();
    if (in.forma == q::Forma::Dividir) {
        const auto a = amount(dinheiro_);
        // Each part is read only after the one before it succeeded, so just the first bad field
        // reports and takes focus; a present `c` therefore means `a` and `b` are present too.
        const auto b = a ? amount(valorCheque_) : std::nullopt;
        const auto c = b ? amount(deposito_) : std::nullopt;
        if (!c)
            return;
        in.divisao = {*a, *b, *c, contaDeposito_->currentId()};
    }
    const q::Resultado r = q::quitar(dm_, in);
    // A cancelled settlement or an empty message stays silent. releia asks for the grid to be
    // refreshed even though the settlement failed.
    if (!r.outcome.ok) {
        if (!r.outcome.cancelled && !r.outcome.message.isEmpty())
            dialogs_.message(r.outcome.message);
        if (r.releia)
            reload();
        return;
    }
    // The settled documents leave the pending list; the cheque number and the split parts are
    // reset for the next settlement, while date, form and accounts keep their values.
    reload();
    cheque_->clear();
    for (QLineEdit* e : {dinheiro_, valorCheque_, deposito_})
        e->setText(Money().toPlain());
    emit settled();
}

void QuitacaoPage::excluir()
{
    // The row with the focus, not the whole selection: one document is deleted per click.
    const QModelIndex current = grid_->currentIndex();
    const auto* d = current.isValid() ? model_->line(current.row()) : nullptr;
    // Does nothing with no current row, or while a settlement or another deletion is running.
    if (!d || busy_)
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });
    const qv::cashbook::Outcome out = q::excluirPendente(dm_, lista_, d->id);
    if (!out.ok && !out.cancelled && !out.message.isEmpty())
        dialogs_.message(out.message);
    // Success or a real failure reloads, since the list may have changed either way; a cancelled
    // deletion leaves the grid and its selection untouched.
    if (out.ok || !out.cancelled)
        reload();
}
