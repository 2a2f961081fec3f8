/*
 * Builds the advances page of the cash book: one form pays out an advance to a person, member or
 * company, another settles one, and a grid shows the balances still owed. A dialog lists the
 * entries behind one balance. Both forms read their widgets into an a::Entrada and pass it to
 * a::registrar or a::quitar. record then reports a failure, or on success reloads the balances,
 * prints the cash receipt and resets the advance form. Settlement takes its holder from the
 * selected grid row, whose id is a 1-based position in saldos_.
 */
#include "ui/adiantamentospage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/chart.h"
#include "db/dates.h"
#include "ui/datefield.h"
#include "ui/formfields.h"
#include "ui/look.h"
#include "ui/picklist.h"
#include "ui/receiptprinter.h"

namespace a = qv::adiantamentos;
namespace u = qv::ui;
using qv::Money;

namespace {

QRadioButton* radio(QButtonGroup* group, int id, const QString& name, const QString& caption, QWidget* parent)
{
    // The id is what checkedId returns later. forma() casts it back to a::Forma, so the ids must
    // be Forma values.
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    group->addButton(b, id);
    return b;
}

// "Tipo do Pagamento" of both groups, each with its own names.
QGroupBox* formaBox(QButtonGroup*& group, const QString& suffix, QWidget* parent)
{
    // Sets the caller's group pointer, so forma_ and formaQ_ exist once their builders have run.
    auto* box = new QGroupBox(QStringLiteral("Tipo do Pagamento"), parent);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(6, 2, 6, 2);
    group = new QButtonGroup(box);
    l->addWidget(radio(group, int(a::Forma::Dinheiro), QStringLiteral("rbDinheiro") + suffix, QStringLiteral("Dinheiro"), box));
    l->addWidget(radio(group, int(a::Forma::Cheque), QStringLiteral("rbCheque") + suffix, QStringLiteral("Cheque"), box));
    l->addWidget(radio(group, int(a::Forma::Deposito), QStringLiteral("rbDeposito") + suffix,
                       QStringLiteral("Depósito/Transferência/Pix"), box));
    // Dinheiro starts checked, which matches the account and cheque fields that each builder
    // disables.
    group->button(int(a::Forma::Dinheiro))->setChecked(true);
    return box;
}

QLineEdit* amountField(const char* name, QWidget* parent)
{
    // Starts at Money()'s plain text, the zero amount that the reset functions also put back.
    auto* e = new QLineEdit(Money().toPlain(), parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(130);
    return e;
}

}  // namespace

AdiantamentosDialog::AdiantamentosDialog(qv::TDM& dm, qv::people::Kind kind, int idNome, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfAdiantamentos"));
    setWindowTitle(QStringLiteral("Adiantamentos"));
    auto* box = new QVBoxLayout(this);
    grid_ = u::grid("grdDetalheAdiantamentos",
                    {QStringLiteral("Nome"), QStringLiteral("Nº Recibo"), QStringLiteral("Data"), QStringLiteral("Valor"),
                     QStringLiteral("Tipo")},
                    this);
    box->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    auto* excluir = u::button("btnExcluirLancamento", QStringLiteral("Excluir lançamento selecionado"), this);
    auto* fechar = u::button("btnFecharAdiantamentos", QStringLiteral("Fechar/Voltar"), this);
    buttons->addWidget(excluir);
    buttons->addStretch();
    buttons->addWidget(fechar);
    box->addLayout(buttons);
    // Only a message is shown; nothing is deleted from this dialog.
    connect(excluir, &QPushButton::clicked, this, [&dm] { dm.dialogs().message(a::kExcluirNaAbaRecibos); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    QVector<a::Lancamento> rows;
    // The result of read is not checked. When rows is not filled, the dialog opens with an empty
    // grid.
    qv::cashbook::read(dm, [&] { rows = a::detalhe(dm.db(), dm.session, kind, idNome); });
    QVector<QStringList> cells;
    QVector<int> ids;
    for (const a::Lancamento& l : rows) {
        cells.push_back({l.nome, qv::printing::seisDigitos(l.nRecibo), qv::dates::toScreen(l.data), l.valor.toScreen(),
                         l.tipo});
        ids.push_back(int(l.id));
    }
    u::fillGrid(grid_, cells, ids);
    u::fitToScreen(this, QSize(640, 380));
}

AdiantamentosPage::AdiantamentosPage(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("pageAdiantamentos"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(buildPedido());
    left->addWidget(buildQuitacao());
    left->addStretch();
    // The forms take three parts of the width and the balances grid two.
    row->addLayout(left, 3);

    auto* controle = new QGroupBox(QStringLiteral("Controle/Quitações de Adiantamentos"), this);
    controle->setObjectName(QStringLiteral("grpControleAdiantamentos"));
    auto* cl = new QVBoxLayout(controle);
    saldosGrid_ = u::grid("grdSaldosAdiantamentos", {QStringLiteral("Nome"), QStringLiteral("Total Devido")}, controle);
    cl->addWidget(saldosGrid_, 1);
    auto* hint = new QLabel(QStringLiteral("* De dois cliques para detalhar"), controle);
    hint->setObjectName(QStringLiteral("lblDetalhar"));
    cl->addWidget(hint);
    row->addWidget(controle, 2);
    // A selection change updates the settlement's name label; a double click opens the entries of
    // that balance.
    connect(saldosGrid_, &QTableWidget::itemSelectionChanged, this, &AdiantamentosPage::lineSelected);
    connect(saldosGrid_, &QTableWidget::cellDoubleClicked, this, &AdiantamentosPage::detalhar);
    resetAdiantamento();
}

QWidget* AdiantamentosPage::buildPedido()
{
    auto* box = new QGroupBox(QStringLiteral("Pedidos de Adiantamento"), this);
    box->setObjectName(QStringLiteral("grpPedidoAdiantamento"));
    auto* g = new QGridLayout(box);
    g->setVerticalSpacing(4);
    int r = 0;
    auto* para = new QHBoxLayout;
    para->addWidget(new QLabel(QStringLiteral("Adiantamento para"), box));
    para_ = new QButtonGroup(box);
    para->addWidget(radio(para_, 0, QStringLiteral("rbPessoaAdiantamento"), QStringLiteral("Pessoa"), box));
    para->addWidget(radio(para_, 1, QStringLiteral("rbSocioAdiantamento"), QStringLiteral("Sócio"), box));
    para->addWidget(radio(para_, 2, QStringLiteral("rbEmpresaAdiantamento"), QStringLiteral("Empresa"), box));
    para_->button(0)->setChecked(true);
    para->addStretch();
    apelido_ = new QCheckBox(QStringLiteral("Consultar pela Abreviatura/Apelido"), box);
    apelido_->setObjectName(QStringLiteral("chkApelidoAdiantamento"));
    para->addWidget(apelido_);
    g->addLayout(para, r++, 0, 1, 4);
    g->addWidget(u::caption(QStringLiteral("Nome:"), box), r, 0);
    nome_ = new u::CounterpartList(QStringLiteral("cbNomeAdiantamento"), dm_, box);
    g->addWidget(nome_, r++, 1, 1, 3);
    g->addWidget(u::caption(QStringLiteral("Data do Adiantamento:"), box), r, 0);
    data_ = new u::DateField(QStringLiteral("dtAdiantamento"), dm_.dialogs(), box);
    g->addWidget(data_, r, 1);
    g->addWidget(u::caption(QStringLiteral("Valor do Adiantamento:"), box), r, 2);
    valor_ = amountField("edtValorAdiantamento", box);
    g->addWidget(valor_, r++, 3);
    g->addWidget(formaBox(forma_, QStringLiteral("Adiantamento"), box), r++, 0, 1, 4);
    g->addWidget(u::caption(QStringLiteral("Conta"), box), r, 0);
    conta_ = u::PickList::bankAccounts(QStringLiteral("cbContaAdiantamento"), dm_, box);
    g->addWidget(conta_, r, 1);
    g->addWidget(u::caption(QStringLiteral("Nº do Cheque"), box), r, 2);
    cheque_ = u::digitsField("edtChequeAdiantamento", qv::recibos::kChequeDigitsMax, box);
    g->addWidget(cheque_, r++, 3);
    auto* rubricaLabel = new QLabel(QStringLiteral("Rubrica principal de Adiantamento"), box);
    rubricaLabel->setWordWrap(true);
    g->addWidget(rubricaLabel, r, 0);
    rubrica_ = u::PickList::chart(QStringLiteral("cbRubricaAdiantamento"), dm_, qv::chart::Chart::Saida, box);
    g->addWidget(rubrica_, r++, 1, 1, 3);
    auto* actions = new QHBoxLayout;
    duasVias_ = new QCheckBox(QStringLiteral("Duas Vias"), box);
    duasVias_->setObjectName(QStringLiteral("chkDuasViasAdiantamento"));
    actions->addWidget(duasVias_);
    actions->addStretch();
    auto* btn = u::button("btnReciboAdiantamento", QStringLiteral("Recibo adiantamento"), box);
    btn->setMinimumHeight(28);
    actions->addWidget(btn);
    g->addLayout(actions, r++, 0, 1, 4);
    g->setColumnStretch(1, 1);

    static const qv::people::Kind kinds[] = {qv::people::Kind::Pessoa, qv::people::Kind::Socio,
                                             qv::people::Kind::Empresa};
    // Radio ids 0, 1 and 2 map to Pessoa, Socio and Empresa; the clamp keeps any other id inside
    // the array.
    connect(para_, &QButtonGroup::idClicked, this, [this](int id) { nome_->setKind(kinds[std::clamp(id, 0, 2)]); });
    connect(apelido_, &QCheckBox::toggled, nome_, &u::CounterpartList::setByAbbreviation);
    // The account is needed for every form except cash; the cheque number is needed only for
    // Cheque.
    connect(forma_, &QButtonGroup::idClicked, this, [this](int id) {
        conta_->setEnabled(id != int(a::Forma::Dinheiro));
        cheque_->setEnabled(id == int(a::Forma::Cheque));
    });
    connect(btn, &QPushButton::clicked, this, &AdiantamentosPage::registrar);
    conta_->setEnabled(false);
    cheque_->setEnabled(false);
    return box;
}

QWidget* AdiantamentosPage::buildQuitacao()
{
    auto* box = new QGroupBox(QStringLiteral("Quitar Adiantamentos (Selecione a pessoa ao lado)"), this);
    box->setObjectName(QStringLiteral("grpQuitacaoAdiantamento"));
    auto* g = new QGridLayout(box);
    g->setVerticalSpacing(4);
    int r = 0;
    quitacaoNome_ = new QLabel(box);
    quitacaoNome_->setObjectName(QStringLiteral("lblNomeQuitacao"));
    QFont bold = quitacaoNome_->font();
    bold.setBold(true);
    quitacaoNome_->setFont(bold);
    g->addWidget(u::caption(QStringLiteral("Data da Quitação:"), box), r, 0);
    dataQ_ = new u::DateField(QStringLiteral("dtQuitacao"), dm_.dialogs(), box);
    g->addWidget(dataQ_, r, 1);
    g->addWidget(u::caption(QStringLiteral("Valor da Quitação (Total ou Parcial):"), box), r, 2);
    valorQ_ = amountField("edtValorQuitacao", box);
    g->addWidget(valorQ_, r++, 3);
    g->addWidget(formaBox(formaQ_, QStringLiteral("Quitacao"), box), r++, 0, 1, 4);
    g->addWidget(u::caption(QStringLiteral("Conta"), box), r, 0);
    contaQ_ = u::PickList::bankAccounts(QStringLiteral("cbContaQuitacao"), dm_, box);
    g->addWidget(contaQ_, r++, 1);
    auto* rubricaLabel = new QLabel(QStringLiteral("Rubrica principal de Quitação de Adiantamento"), box);
    rubricaLabel->setWordWrap(true);
    g->addWidget(rubricaLabel, r, 0);
    rubricaQ_ = u::PickList::chart(QStringLiteral("cbRubricaQuitacao"), dm_, qv::chart::Chart::Entrada, box);
    g->addWidget(rubricaQ_, r++, 1, 1, 3);
    auto* actions = new QHBoxLayout;
    duasViasQ_ = new QCheckBox(QStringLiteral("Duas Vias"), box);
    duasViasQ_->setObjectName(QStringLiteral("chkDuasViasQuitacao"));
    actions->addWidget(duasViasQ_);
    actions->addSpacing(12);
    actions->addWidget(quitacaoNome_, 1);
    auto* btn = u::button("btnReciboQuitacao", QStringLiteral("Recibo Quitação"), box);
    btn->setMinimumHeight(28);
    actions->addWidget(btn);
    g->addLayout(actions, r++, 0, 1, 4);
    g->setColumnStretch(1, 1);
    // The entry cheque names no account; the list stays open as on the
    // entry receipt screen.
    connect(formaQ_, &QButtonGroup::idClicked, this,
            [this](int id) { contaQ_->setEnabled(id != int(a::Forma::Dinheiro)); });
    contaQ_->setEnabled(false);
    connect(btn, &QPushButton::clicked, this, &AdiantamentosPage::quitar);
    return box;
}

void AdiantamentosPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // Only shows caused by the program, such as a tab switch, reload the balances.
    if (!event->spontaneous())
        reload();
}

void AdiantamentosPage::tabsSwitched()
{
    // Only an empty date is filled in, so a date typed earlier survives a tab switch.
    if (data_->isEmpty())
        data_->setDate(QDate::currentDate());
    if (dataQ_->isEmpty())
        dataQ_->setDate(QDate::currentDate());
}

void AdiantamentosPage::reload()
{
    QVector<a::Saldo> rows;
    if (!qv::cashbook::read(dm_, [&] { rows = a::saldos(dm_.db(), dm_.session); }))
        return;
    // A line is known by its kind and id; the grid carries its position.
    const int kept = u::selectedId(saldosGrid_);
    // An id out of range gives an empty Saldo with idNome 0, which never matches a row.
    const a::Saldo chosen = kept > 0 && kept <= saldos_.size() ? saldos_[kept - 1] : a::Saldo{};
    saldos_ = rows;
    QVector<QStringList> cells;
    QVector<int> ids;
    int again = 0;
    for (int i = 0; i < rows.size(); ++i) {
        cells.push_back({rows[i].nome, rows[i].total.toScreen()});
        ids.push_back(i + 1);
        // The selection follows the holder. For example, a member balance that moved from position
        // 3 to position 1 is reselected at 1.
        if (chosen.idNome > 0 && rows[i].kind == chosen.kind && rows[i].idNome == chosen.idNome)
            again = i + 1;
    }
    {
        // Signals are blocked so that fillGrid and the selection calls do not each run
        // lineSelected; it runs once below, when grid and saldos_ agree.
        const QSignalBlocker quiet(saldosGrid_);
        saldosGrid_->clearSelection();
        u::fillGrid(saldosGrid_, cells, ids);
        saldosGrid_->clearSelection();
        if (again > 0)
            u::selectId(saldosGrid_, again);
    }
    lineSelected();
}

void AdiantamentosPage::lineSelected()
{
    const int at = u::selectedId(saldosGrid_);
    // With nothing selected, or a position past saldos_, the label is cleared.
    quitacaoNome_->setText(at > 0 && at <= saldos_.size() ? saldos_[at - 1].nome : QString());
}

void AdiantamentosPage::resetAdiantamento()
{
    nome_->clearChoice();
    rubrica_->clearChoice();
    data_->setDate(QDate::currentDate());
    valor_->setText(Money().toPlain());
    cheque_->clear();
    emit countersStale();
}

a::Forma AdiantamentosPage::forma(const QButtonGroup* g) const
{
    // The groups are exclusive and start with Dinheiro checked, so checkedId is one of the Forma
    // ids.
    return static_cast<a::Forma>(g->checkedId());
}

std::optional<Money> AdiantamentosPage::valor(const QLineEdit* field)
{
    // An empty field reads as zero. An unreadable amount, or one above kValorMax, shows its
    // message and stops the caller.
    const qv::TypedAmount t = qv::readAmount(field->text(), a::kValorMax, qv::EmptyAmount::Zero);
    if (!t.ok()) {
        dm_.dialogs().message(t.message);
        return std::nullopt;
    }
    return t.value;
}

void AdiantamentosPage::record(const qv::recibos::Outcome& out, a::Forma f)
{
    if (!out.ok) {
        // A cancelled operation shows nothing; any other failure with a message shows it.
        if (!out.cancelled && !out.message.isEmpty())
            dm_.dialogs().message(out.message);
        emit countersStale();
        return;
    }
    // Only a cash payment changes the till.
    if (f == a::Forma::Dinheiro)
        emit tillChanged();
    reload();
    // The receipt is printed after the reload and before the reset of the advance form.
    u::printCashReceipt(dm_, dm_.dialogs(), window(), out.recibo);
    resetAdiantamento();
}

void AdiantamentosPage::registrar()
{
    if (busy_)
        return;
    busy_ = true;
    // The guard clears busy_ on every return, including the early return after a bad amount. A
    // call that arrives during this one, such as a click while one of its dialogs is open, is
    // turned away.
    const auto release = qScopeGuard([this] { busy_ = false; });
    emit countersStale();
    const auto v = valor(valor_);
    if (!v)
        return;
    a::Entrada in;
    in.kind = nome_->kind();
    in.idNome = nome_->currentId();
    in.porApelido = apelido_->isChecked();
    in.data = data_->date();
    in.valor = *v;
    in.forma = forma(forma_);
    in.idConta = conta_->currentId();
    in.cheque = cheque_->text();
    in.rubrica = rubrica_->currentId();
    // The description is the account name taken from the chosen chart entry's text.
    in.descricao = qv::chart::accountName(rubrica_->currentText());
    in.duasVias = duasVias_->isChecked();
    record(a::registrar(dm_, in), in.forma);
}

void AdiantamentosPage::quitar()
{
    if (busy_)
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });
    emit countersStale();
    const auto v = valor(valorQ_);
    if (!v)
        return;
    const int at = u::selectedId(saldosGrid_);
    a::Entrada in;
    // With no row selected, in keeps its default kind and idNome, and a::quitar receives them as
    // they are.
    if (at > 0 && at <= saldos_.size()) {
        in.kind = saldos_[at - 1].kind;
        in.idNome = saldos_[at - 1].idNome;
    }
    in.data = dataQ_->date();
    in.valor = *v;
    in.forma = forma(formaQ_);
    in.idConta = contaQ_->currentId();
    in.rubrica = rubricaQ_->currentId();
    in.descricao = qv::chart::accountName(rubricaQ_->currentText());
    in.duasVias = duasViasQ_->isChecked();
    const qv::recibos::Outcome out = a::quitar(dm_, in);
    // The settlement's amount goes back to 0 with the advance's inputs, so
    // a second click never settles twice.
    if (out.ok)
        valorQ_->setText(Money().toPlain());
    // record also resets the advance form; the other settlement fields keep their values.
    record(out, in.forma);
}

void AdiantamentosPage::detalhar()
{
    const int at = u::selectedId(saldosGrid_);
    // A double click with no valid selection does nothing.
    if (at <= 0 || at > saldos_.size())
        return;
    AdiantamentosDialog dlg(dm_, saldos_[at - 1].kind, saldos_[at - 1].idNome, this);
    // The dialog is modal, and the balances grid is not reloaded when it closes.
    dlg.exec();
}
