/*
 * Runs the salary page. The payroll grid lists people with two salary amounts and supports adding
 * or removing one person. The payment form pays every row selected on that grid. The history grid
 * lists salary payments and lets one be deleted. Both grids are reread on each non-spontaneous
 * show event. Every action goes through a folha function that returns an Outcome. A cancelled
 * outcome shows nothing; otherwise a failure shows its message. tillChanged is emitted when a
 * payment or a deletion may have moved the till.
 */
#include "ui/salariospage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/chart.h"
#include "db/dates.h"
#include "cashbook/recibos.h"
#include "people/payroll.h"
#include "ui/datefield.h"
#include "ui/formfields.h"
#include "ui/picklist.h"

namespace f = qv::folha;
namespace u = qv::ui;
using qv::Money;

namespace {

const QString kListaPessoas = QStringLiteral("LISTA DE DIRETORES E FUNCIONÁRIOS");

QString amountText(const std::optional<Money>& m)
{
    // No amount gives an empty cell, not a zero.
    return m ? m->toScreen() : QString();
}

QLineEdit* amountField(const char* name, QWidget* parent)
{
    // The field starts with a zero amount in plain form, the same text incluir puts back after a
    // successful inclusion.
    auto* e = new QLineEdit(Money().toPlain(), parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    return e;
}

QRadioButton* radio(QButtonGroup* group, int id, const char* name, const QString& caption, QWidget* parent)
{
    // The id given here is what checkedId returns, so callers pass the enum value or index they
    // read back later.
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    group->addButton(b, id);
    return b;
}

}  // namespace

SalariosPage::SalariosPage(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("pageSalarios"));
    // The payroll over the history on the left, the payment beside them.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    // The left column gets three parts of the width to the payment box's two (see the stretch
    // where the box is added).
    outer->addLayout(left, 3);

    // The payroll: who is paid and how much.
    auto* folhaBox = new QGroupBox(QStringLiteral("Folha de Pagamento"), this);
    folhaBox->setObjectName(QStringLiteral("grpFolha"));
    auto* fl = new QVBoxLayout(folhaBox);
    auto* inc = new QHBoxLayout;
    pessoa_ = u::PickList::directors(QStringLiteral("cbPessoaFolha"), dm_, folhaBox);
    pessoa_->lineEdit()->setPlaceholderText(kListaPessoas);
    pessoa_->setMinimumContentsLength(28);
    inc->addWidget(pessoa_, 1);
    inc->addWidget(u::caption(QStringLiteral("Salário1:"), folhaBox));
    salario1_ = amountField("edtSalario1", folhaBox);
    inc->addWidget(salario1_);
    inc->addWidget(u::caption(QStringLiteral("Salário2:"), folhaBox));
    salario2_ = amountField("edtSalario2", folhaBox);
    inc->addWidget(salario2_);
    auto* incluirBtn = u::button("btnIncluirFolha", QStringLiteral("Incluir na Folha"), folhaBox);
    inc->addWidget(incluirBtn);
    fl->addLayout(inc);
    folha_ = u::grid("grdFolha", {QStringLiteral("Nome"), QStringLiteral("Salario1"), QStringLiteral("Salario2")},
                     folhaBox);
    // Several people are paid at once: a click adds a row to the selection.
    folha_->setSelectionMode(QAbstractItemView::MultiSelection);
    fl->addWidget(folha_, 1);
    auto* fb = new QHBoxLayout;
    fb->addStretch();
    auto* excluirPessoaBtn = u::button("btnExcluirPessoaFolha", QStringLiteral("Excluir Pessoa Selecionada"), folhaBox);
    fb->addWidget(excluirPessoaBtn);
    fl->addLayout(fb);
    left->addWidget(folhaBox, 1);

    // The payment of the selected rows.
    auto* pay = new QGroupBox(QStringLiteral("Pagamento de salários"), this);
    pay->setObjectName(QStringLiteral("grpPagamentoSalarios"));
    auto* g = new QGridLayout(pay);
    int row = 0;
    g->addWidget(u::caption(QStringLiteral("Dta Pagamento:"), pay), row, 0);
    data_ = new u::DateField(QStringLiteral("dtPagamentoSalario"), dm_.dialogs(), pay);
    g->addWidget(data_, row++, 1);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo do Pagamento"), pay);
    auto* tl = new QHBoxLayout(tipo);
    forma_ = new QButtonGroup(tipo);
    tl->addWidget(radio(forma_, int(f::Forma::Dinheiro), "rbDinheiroSalario", QStringLiteral("Dinheiro"), tipo));
    tl->addWidget(radio(forma_, int(f::Forma::Cheque), "rbChequeSalario", QStringLiteral("Cheque"), tipo));
    tl->addWidget(radio(forma_, int(f::Forma::Deposito), "rbDepositoSalario", QStringLiteral("Depósito"), tipo));
    // Cash is the default; the formaChanged call at the end of the constructor disables account
    // and cheque to match.
    forma_->button(int(f::Forma::Dinheiro))->setChecked(true);
    g->addWidget(tipo, row++, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Rubrica principal do pagamento de salário"), pay), row++, 0, 1, 2);
    rubrica_ = u::PickList::chart(QStringLiteral("cbRubricaSalario"), dm_, qv::chart::Chart::Saida, pay);
    g->addWidget(rubrica_, row++, 0, 1, 2);
    auto* comp = new QGroupBox(QStringLiteral("Competência"), pay);
    auto* cl = new QHBoxLayout(comp);
    cl->addWidget(u::caption(QStringLiteral("Mês:"), comp));
    mes_ = new QSpinBox(comp);
    mes_->setObjectName(QStringLiteral("spMesSalario"));
    // 0 means no month chosen yet; tabsSwitched replaces 0 with the current month. The year works
    // the same way, with range 0 to 9999.
    mes_->setRange(0, 12);
    cl->addWidget(mes_);
    cl->addWidget(u::caption(QStringLiteral("Ano:"), comp));
    ano_ = new QSpinBox(comp);
    ano_->setObjectName(QStringLiteral("spAnoSalario"));
    ano_->setRange(0, 9999);
    cl->addWidget(ano_);
    cl->addStretch();
    // The row is not advanced here, so "Usar salário" is placed on the same row in column 1 before
    // the row moves on.
    g->addWidget(comp, row, 0);
    auto* info = new QGroupBox(QStringLiteral("Informações do Pagamento"), pay);
    auto* il = new QGridLayout(info);
    il->addWidget(u::caption(QStringLiteral("Conta"), info), 0, 0);
    conta_ = u::PickList::bankAccounts(QStringLiteral("cbContaSalario"), dm_, info);
    il->addWidget(conta_, 0, 1);
    il->addWidget(u::caption(QStringLiteral("Nº do Cheque Inicial"), info), 0, 2);
    cheque_ = u::digitsField("edtChequeSalario", qv::recibos::kChequeDigitsMax, info);
    il->addWidget(cheque_, 0, 3);
    il->setColumnStretch(1, 1);
    auto* usar = new QGroupBox(QStringLiteral("Usar salário"), pay);
    auto* ul = new QHBoxLayout(usar);
    usar_ = new QButtonGroup(usar);
    ul->addWidget(radio(usar_, 0, "rbSalario1", QStringLiteral("Salário 1"), usar));
    ul->addWidget(radio(usar_, 1, "rbSalario2", QStringLiteral("Salário 2"), usar));
    // Salário 1 is the default; pagar sends salario2 true only when button id 1 is checked.
    usar_->button(0)->setChecked(true);
    g->addWidget(usar, row++, 1);
    g->addWidget(info, row++, 0, 1, 2);
    auto* pagarBtn = u::button("btnPagarSalarios", QStringLiteral("Pagar salários selecionados"), pay);
    pagarBtn->setMinimumHeight(30);
    g->addWidget(pagarBtn, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
    outer->addWidget(pay, 2);

    // What was paid.
    auto* hist = new QGroupBox(QStringLiteral("Histórico de pagamentos de salário"), this);
    hist->setObjectName(QStringLiteral("grpHistoricoSalarios"));
    auto* hl = new QVBoxLayout(hist);
    historico_ = u::grid("grdHistoricoSalarios",
                         {QStringLiteral("Nome"), QStringLiteral("Salário"), QStringLiteral("Competencia"),
                          QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("Forma Pag.")},
                         hist);
    hl->addWidget(historico_, 1);
    auto* hb = new QHBoxLayout;
    hb->addStretch();
    auto* excluirPagBtn = u::button("btnExcluirPagamento", QStringLiteral("Excluir Pagamento Selecionado"), hist);
    hb->addWidget(excluirPagBtn);
    hl->addLayout(hb);
    left->addWidget(hist, 1);

    connect(incluirBtn, &QPushButton::clicked, this, &SalariosPage::incluir);
    connect(excluirPessoaBtn, &QPushButton::clicked, this, &SalariosPage::excluirPessoa);
    connect(pagarBtn, &QPushButton::clicked, this, &SalariosPage::pagar);
    connect(excluirPagBtn, &QPushButton::clicked, this, &SalariosPage::excluirPagamento);
    connect(forma_, &QButtonGroup::idClicked, this, &SalariosPage::formaChanged);
    // Runs once so the enabled fields match the default payment form before any click.
    formaChanged();
}

void SalariosPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a window restored from the taskbar, keep the grids as they are.
    // Shows caused inside the application reread them.
    if (!event->spontaneous())
        reload();
}

void SalariosPage::tabsSwitched()
{
    // Only an empty or zero field is filled, so the clerk's choices survive switching tabs. For
    // example, a month of 3 stays 3, while 0 becomes the current month.
    if (data_->isEmpty())
        data_->setDate(QDate::currentDate());
    if (mes_->value() == 0)
        mes_->setValue(QDate::currentDate().month());
    if (ano_->value() == 0)
        ano_->setValue(QDate::currentDate().year());
}

void SalariosPage::reload()
{
    reloadFolha();
    reloadHistorico();
}

void SalariosPage::reloadFolha()
{
    QVector<f::Row> rows;
    // When the read fails, the grid keeps its old rows and selection.
    if (!qv::cashbook::read(dm_, [&] { rows = f::load(dm_.db(), dm_.session); }))
        return;
    QVector<QStringList> cells;
    QVector<int> ids;
    for (const f::Row& r : rows) {
        cells.push_back({r.nome, amountText(r.salario1), amountText(r.salario2)});
        ids.push_back(r.id);
    }
    // A reload forgets the selection: a payment never goes to rows the
    // clerk no longer sees chosen.
    folha_->clearSelection();
    u::fillGrid(folha_, cells, ids);
    // Cleared again after filling, so none of the new rows starts out selected.
    folha_->clearSelection();
}

void SalariosPage::reloadHistorico()
{
    QVector<f::Payment> rows;
    if (!qv::cashbook::read(dm_, [&] { rows = f::history(dm_.db(), dm_.session); }))
        return;
    QVector<QStringList> cells;
    QVector<int> ids;
    for (const f::Payment& p : rows) {
        cells.push_back({p.nome, p.salario.toScreen(), p.competencia, qv::dates::toScreen(p.data), p.descricao, p.tipo});
        ids.push_back(p.id);
    }
    u::fillGrid(historico_, cells, ids);
}

void SalariosPage::formaChanged()
{
    const auto forma = static_cast<f::Forma>(forma_->checkedId());
    conta_->setEnabled(forma != f::Forma::Dinheiro);
    cheque_->setEnabled(forma == f::Forma::Cheque);
}

void SalariosPage::incluir()
{
    f::NewRow in;
    in.pessoa = pessoa_->currentId();
    // Both fields are read in turn, with an empty field counting as zero and each limited to
    // kSalarioMax. The first bad field shows its message, and nothing is included.
    for (auto [field, target] : {std::pair{salario1_, &in.salario1}, std::pair{salario2_, &in.salario2}}) {
        const qv::TypedAmount a = qv::readAmount(field->text(), f::kSalarioMax, qv::EmptyAmount::Zero);
        if (!a.ok()) {
            dm_.dialogs().message(a.message);
            return;
        }
        *target = a.value;
    }
    const f::Outcome o = f::incluir(dm_, in);
    if (!o.ok) {
        // A cancelled inclusion returns quietly, with the form left as typed.
        if (!o.cancelled)
            dm_.dialogs().message(o.message);
        return;
    }
    // Only after success is the grid reread and the form cleared for the next person.
    reloadFolha();
    pessoa_->clearChoice();
    salario1_->setText(Money().toPlain());
    salario2_->setText(Money().toPlain());
}

void SalariosPage::excluirPessoa()
{
    // The payroll grid selects several rows for a payment: the person is
    // the one row selected, never the row last clicked (which a second
    // click may have unselected).
    const QList<int> ids = u::selectedIds(folha_);
    // Exactly one selected row with a positive id is needed. No selection or several rows does
    // nothing.
    if (ids.size() != 1 || ids.front() <= 0)
        return;
    const f::Outcome o = f::excluirPessoa(dm_, ids.front());
    if (!o.ok && !o.cancelled)
        dm_.dialogs().message(o.message);
    // The grid is reread after success or after a reported failure. Only a cancelled failure
    // leaves it untouched.
    if (o.ok || !o.cancelled)
        reloadFolha();
}

void SalariosPage::pagar()
{
    f::PayInput in;
    // Every selected row is sent. Checking the ids, date, competence and account is left to
    // f::pagar.
    in.ids = u::selectedIds(folha_);
    in.data = data_->date();
    in.forma = static_cast<f::Forma>(forma_->checkedId());
    in.rubrica = rubrica_->currentId();
    in.mes = mes_->value();
    in.ano = ano_->value();
    in.idConta = conta_->currentId();
    in.cheque = cheque_->text();
    in.salario2 = usar_->checkedId() == 1;
    const f::Outcome o = f::pagar(dm_, in);
    if (!o.ok) {
        if (!o.cancelled)
            dm_.dialogs().message(o.message);
        return;
    }
    // Only a cash payment moves the till, so cheque and deposit payments do not emit tillChanged.
    if (in.forma == f::Forma::Dinheiro)
        emit tillChanged();
    reloadHistorico();
    // The selection is cleared after payment, so the next payment starts from a fresh choice of
    // rows.
    folha_->clearSelection();
}

void SalariosPage::excluirPagamento()
{
    const int id = u::selectedId(historico_);
    // Nothing happens when no payment is selected.
    if (id <= 0)
        return;
    const f::Outcome o = f::excluirPagamento(dm_, id);
    if (!o.ok && !o.cancelled)
        dm_.dialogs().message(o.message);
    // Only a cancel skips the rest. Even a reported failure rereads the history and emits
    // tillChanged, whatever form the payment had.
    if (o.cancelled)
        return;
    reloadHistorico();
    emit tillChanged();
}
