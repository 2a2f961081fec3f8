/*
 * Builds the accounts-payable bill editor beside the history of saved bills, and passes each user
 * action to the notas cashbook calls. A bill is written item by item: incluir and excluirItem send
 * the current idNota_ to n::incluirItem or n::excluirItem, adopt the id the outcome returns, and
 * re-read the items through showItems. cadastrar then sends the header with n::salvar, refreshes
 * the history and starts an empty bill through nova. The history is a DocumentosModel in a
 * QTableView that this form filters, searches and deletes from. busy_ is shared by cadastrar and
 * excluir so that neither runs again while either is under way. ContasPagar puts this form and a
 * QuitacaoPage on two tabs and forwards their till signals.
 */
#include "ui/notaform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/chart.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "ui/datefield.h"
#include "ui/documentosmodel.h"
#include "ui/fieldrules.h"
#include "ui/picklist.h"
#include "ui/quitacaopage.h"

namespace n = qv::notas;
using qv::Money;

namespace {

// True when the operation was done; otherwise its refusal is shown
// (nothing for a question answered No or a link given up).
bool done(qv::Dialogs& dialogs, const qv::cashbook::Outcome& out)
{
    // A failure that has an empty message shows nothing, just as a cancel does. In both cases the
    // caller gets false and stops.
    if (!out.ok && !out.cancelled && !out.message.isEmpty())
        dialogs.message(out.message);
    return out.ok;
}

}  // namespace

// The form and the history sit in one splitter, stretched 3 to 2 and starting at 800 and 500
// pixels. Neither pane can be collapsed, so dragging the handle can never hide the history.
NotaForm::NotaForm(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("formNotas"));
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(buildForm());
    split->addWidget(buildHistory());
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    split->setSizes({800, 500});
    box->addWidget(split);
    // The form opens on an empty bill, and the account and cheque fields are enabled to match the
    // default Dinheiro payment.
    nova();
}

QWidget* NotaForm::buildForm()
{
    auto* form = new QWidget(this);
    auto* g = new QGridLayout(form);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(5);
    int row = 0;

    g->addWidget(new QLabel(QStringLiteral("Empresa:"), form), row, 0);
    empresa_ = new qv::ui::CounterpartList(QStringLiteral("cbEmpresaNota"), dm_, form);
    empresa_->setKind(qv::people::Kind::Empresa);
    g->addWidget(empresa_, row, 1, 1, 3);
    apelido_ = new QCheckBox(QStringLiteral("Consultar pela Abreviatura/Fantasia"), form);
    apelido_->setObjectName(QStringLiteral("chkApelidoNota"));
    g->addWidget(apelido_, row, 4, 1, 2);
    // Only the company list's search mode changes. No state is kept here, and the chosen company
    // is not cleared.
    connect(apelido_, &QCheckBox::toggled, empresa_, &qv::ui::CounterpartList::setByAbbreviation);
    ++row;

    g->addWidget(new QLabel(QStringLiteral("Data da Nota:"), form), row, 0);
    data_ = new qv::ui::DateField(QStringLiteral("dtNota"), dialogs_, form);
    g->addWidget(data_, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Nº do Documento:"), form), row, 2);
    nDoc_ = new QLineEdit(form);
    nDoc_->setObjectName(QStringLiteral("edtNDoc"));
    qv::ui::limitChars(nDoc_, n::kDocMax);
    g->addWidget(nDoc_, row, 3);
    ++row;

    auto* tipo = new QGroupBox(QStringLiteral("Tipo da Nota"), form);
    auto* t = new QHBoxLayout(tipo);
    t->setContentsMargins(6, 2, 6, 2);
    tipoNota_ = new QButtonGroup(tipo);
    // Each button's id is the int value of its TipoNota, so cadastrar can cast checkedId straight
    // back to the kind.
    for (n::TipoNota k : {n::TipoNota::NotaFiscal, n::TipoNota::CupomFiscal, n::TipoNota::DocBancario}) {
        auto* b = new QRadioButton(n::tipoNotaTexto(k), tipo);
        b->setObjectName(QStringLiteral("rbTipoNota%1").arg(int(k)));
        tipoNota_->addButton(b, int(k));
        t->addWidget(b);
    }
    tipoNota_->button(0)->setChecked(true);
    t->addStretch();
    g->addWidget(tipo, row, 0, 1, 6);
    ++row;

    auto* pay = new QGroupBox(QStringLiteral("Tipo do Pagamento"), form);
    auto* p = new QGridLayout(pay);
    p->setContentsMargins(6, 4, 6, 4);
    formas_ = new QButtonGroup(pay);
    // Each entry holds a caption, an object name and a Forma. The button ids are int(Forma), which
    // forma() relies on when it casts checkedId back.
    const std::tuple<const char*, const char*, n::Forma> choices[] = {
        {"Dinheiro", "rbNotaDinheiro", n::Forma::Dinheiro},
        {"Pix", "rbNotaPix", n::Forma::Pix},
        {"Cheque", "rbNotaCheque", n::Forma::Cheque},
        {"Depósito/Transf.", "rbNotaDeposito", n::Forma::Transferencia},
        {"Acumula", "rbNotaAcumula", n::Forma::Acumula}};
    int col = 0;
    for (const auto& [caption, name, f] : choices) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), pay);
        b->setObjectName(QString::fromLatin1(name));
        formas_->addButton(b, int(f));
        p->addWidget(b, 0, col++);
    }
    // Dinheiro is checked by default, and nova's call to formaChanged enables the fields to match
    // it.
    formas_->button(int(n::Forma::Dinheiro))->setChecked(true);
    p->addWidget(new QLabel(QStringLiteral("Conta:"), pay), 1, 0);
    conta_ = qv::ui::PickList::bankAccounts(QStringLiteral("cbContaNota"), dm_, pay);
    p->addWidget(conta_, 1, 1, 1, 2);
    p->addWidget(new QLabel(QStringLiteral("Nº do Cheque:"), pay), 1, 3);
    cheque_ = new QLineEdit(pay);
    cheque_->setObjectName(QStringLiteral("edtChequeNota"));
    // Digits only: the number is stored and bound as a number.
    cheque_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(qv::recibos::kChequeDigitsMax)), cheque_));
    p->addWidget(cheque_, 1, 4);
    g->addWidget(pay, row, 0, 1, 6);
    // idClicked fires only on user clicks, not on setChecked, so nova and the constructor bring
    // the fields in line by calling formaChanged themselves.
    connect(formas_, &QButtonGroup::idClicked, this, &NotaForm::formaChanged);
    ++row;

    g->addWidget(new QLabel(QStringLiteral("Obs.:"), form), row, 0, Qt::AlignTop);
    obs_ = new QPlainTextEdit(form);
    obs_->setObjectName(QStringLiteral("memoObs"));
    obs_->setTabChangesFocus(true);
    obs_->setMaximumHeight(48);
    g->addWidget(obs_, row, 1, 1, 5);
    ++row;

    // The item line.
    g->addWidget(new QLabel(QStringLiteral("Rubrica:"), form), row, 0);
    // Items are classed only against the expense (Saida) side of the chart.
    rubrica_ = qv::ui::PickList::chart(QStringLiteral("cbRubricaNota"), dm_, qv::chart::Chart::Saida, form);
    g->addWidget(rubrica_, row, 1, 1, 5);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Quantidade:"), form), row, 0);
    quantidade_ = new QSpinBox(form);
    quantidade_->setObjectName(QStringLiteral("spQuantidadeNota"));
    // The minimum of 1 means an item can never be sent with a zero quantity from this field.
    quantidade_->setRange(1, 99999);
    quantidade_->setMaximumWidth(90);
    g->addWidget(quantidade_, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Valor Unitário:"), form), row, 2);
    valor_ = new QLineEdit(form);
    valor_->setObjectName(QStringLiteral("edtValorUnitarioNota"));
    valor_->setAlignment(Qt::AlignRight);
    qv::ui::zeroWhenEmpty(valor_);
    // Enter, Return or keypad plus in this field adds the item; see eventFilter.
    valor_->installEventFilter(this);
    g->addWidget(valor_, row, 3);
    auto* incluirBtn = new QPushButton(QStringLiteral("Incluir"), form);
    incluirBtn->setObjectName(QStringLiteral("btnIncluirNota"));
    g->addWidget(incluirBtn, row, 4);
    auto* excluirBtn = new QPushButton(QStringLiteral("Excluir item selecionado"), form);
    excluirBtn->setObjectName(QStringLiteral("btnExcluirItemNota"));
    g->addWidget(excluirBtn, row, 5);
    connect(incluirBtn, &QPushButton::clicked, this, &NotaForm::incluir);
    connect(excluirBtn, &QPushButton::clicked, this, &NotaForm::excluirItem);
    ++row;

    // Read-only: an item changed in place would no longer match the total.
    grid_ = new QTableWidget(0, 3, form);
    grid_->setObjectName(QStringLiteral("gridItensNota"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Qtd"), QStringLiteral("Descrição"), QStringLiteral("Valor")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 50);
    grid_->setColumnWidth(1, 300);
    grid_->horizontalHeader()->setStretchLastSection(true);
    g->addWidget(grid_, row, 0, 1, 6);
    g->setRowStretch(row, 1);
    ++row;

    g->addWidget(new QLabel(QStringLiteral("Valor Total:"), form), row, 0);
    total_ = new QLineEdit(form);
    total_->setObjectName(QStringLiteral("edtValorTotalNota"));
    // Only showItems writes this field, always with the total of the items it has just read.
    total_->setReadOnly(true);
    total_->setAlignment(Qt::AlignRight);
    QFont bold = total_->font();
    bold.setBold(true);
    total_->setFont(bold);
    g->addWidget(total_, row, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* novaBtn = new QPushButton(QStringLiteral("Nova Nota"), form);
    novaBtn->setObjectName(QStringLiteral("btnNovaNota"));
    auto* cadastrarBtn = new QPushButton(QStringLiteral("Cadastrar Nota"), form);
    cadastrarBtn->setObjectName(QStringLiteral("btnCadastrarNota"));
    cadastrarBtn->setMinimumHeight(30);
    actions->addWidget(novaBtn);
    actions->addWidget(cadastrarBtn);
    g->addLayout(actions, row, 2, 1, 4);
    connect(novaBtn, &QPushButton::clicked, this, &NotaForm::nova);
    connect(cadastrarBtn, &QPushButton::clicked, this, &NotaForm::cadastrar);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    return form;
}

QWidget* NotaForm::buildHistory()
{
    // The history lists saved bills from the NotasHistorico source. Above the list is a search by
    // number, and below it are a field filter and the delete button.
    auto* hist = new QGroupBox(QStringLiteral("Histórico de Notas"), this);
    // Company, number, date and value in view at once.
    hist->setMinimumWidth(460);
    auto* h = new QVBoxLayout(hist);
    h->setContentsMargins(4, 4, 4, 4);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("Localizar Nota Nº:"), hist));
    localizar_ = new QLineEdit(hist);
    localizar_->setObjectName(QStringLiteral("edtLocalizarNota"));
    find->addWidget(localizar_, 1);
    h->addLayout(find);
    // textEdited fires only on typing, so a programmatic setText on this field never moves the
    // selection.
    connect(localizar_, &QLineEdit::textEdited, this, &NotaForm::localizar);

    history_ = new DocumentosModel(dm_, dialogs_, qv::cashbook::ListaDocumentos::Fonte::NotasHistorico, this);
    historyGrid_ = new QTableView(hist);
    historyGrid_->setObjectName(QStringLiteral("gridHistoricoNotas"));
    historyGrid_->setModel(history_);
    historyGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    historyGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    historyGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyGrid_->verticalHeader()->hide();
    historyGrid_->setWordWrap(false);
    historyGrid_->setColumnWidth(0, 190);
    historyGrid_->setColumnWidth(1, 90);
    historyGrid_->setColumnWidth(2, 85);
    historyGrid_->horizontalHeader()->setStretchLastSection(true);
    h->addWidget(historyGrid_, 1);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filtrar por..."), hist));
    filtroCampo_ = new QComboBox(hist);
    filtroCampo_->setObjectName(QStringLiteral("cbFiltroNota"));
    // In the order of the filter's fields: name (the company), value, date.
    filtroCampo_->addItems({QStringLiteral("Empresa"), QStringLiteral("Valor"), QStringLiteral("Data")});
    filter->addWidget(filtroCampo_);
    filtroTexto_ = new QLineEdit(hist);
    filtroTexto_->setObjectName(QStringLiteral("edtFiltroNota"));
    filter->addWidget(filtroTexto_, 1);
    auto* filtrarBtn = new QPushButton(QStringLiteral("Filtrar"), hist);
    filtrarBtn->setObjectName(QStringLiteral("btnFiltrarNota"));
    filter->addWidget(filtrarBtn);
    h->addLayout(filter);
    connect(filtrarBtn, &QPushButton::clicked, this, &NotaForm::filtrar);
    // Pressing Enter in the filter text applies the filter, the same as the button.
    connect(filtroTexto_, &QLineEdit::returnPressed, this, &NotaForm::filtrar);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* excluirBtn = new QPushButton(QStringLiteral("Excluir selecionado"), hist);
    excluirBtn->setObjectName(QStringLiteral("btnExcluirNota"));
    actions->addWidget(excluirBtn);
    h->addLayout(actions);
    connect(excluirBtn, &QPushButton::clicked, this, &NotaForm::excluir);
    return hist;
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Only shows caused by the program, such as entering this tab, reload the history. The
// list is therefore fresh on each entry, without a database read on every restore.
void NotaForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        reloadHistory();
}

n::Forma NotaForm::forma() const
{
    // The group is exclusive and is built with Dinheiro checked, so the id returned is always one
    // of the registered int(Forma) values.
    return static_cast<n::Forma>(formas_->checkedId());
}

void NotaForm::formaChanged()
{
    // A disabled field keeps its text, and cadastrar still reads the account and the cheque number
    // whatever the payment type. The rules for which type uses which field live in
    // n::formaUsaConta and n::formaUsaCheque.
    conta_->setEnabled(n::formaUsaConta(forma()));
    cheque_->setEnabled(n::formaUsaCheque(forma()));
}

// itens_ is cleared first. With idNota_ at 0 or a failed read, the grid then shows no rows and the
// total of an empty list.
void NotaForm::showItems()
{
    itens_.clear();
    if (idNota_ > 0) {
        try {
            // A DbError is reported in a message. itens_ then stays as it was cleared, so the grid
            // and the total show no items rather than stale ones.
            dm_.run([&] { itens_ = n::itens(dm_.db(), dm_.session, idNota_); });
        } catch (const qv::db::DbError& e) {
            dialogs_.message(qv::failureMessage(e));
        }
    }
    // The row count is set to the new item count, and every cell is then replaced with a fresh
    // item.
    grid_->setRowCount(int(itens_.size()));
    for (int r = 0; r < itens_.size(); ++r) {
        const n::ItemNota& i = itens_[r];
        auto* qtd = new QTableWidgetItem(QString::number(i.quantidade));
        qtd->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* valor = new QTableWidgetItem(i.valor.toScreen());
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, 0, qtd);
        grid_->setItem(r, 1, new QTableWidgetItem(i.descricao));
        grid_->setItem(r, 2, valor);
    }
    total_->setText(n::total(itens_).toScreen());
    // The last row is selected, which also makes it current. After an inclusion the new item is
    // therefore what excluirItem removes by default.
    if (!itens_.isEmpty())
        grid_->selectRow(int(itens_.size()) - 1);
}

void NotaForm::incluir()
{
    // An empty field counts as zero, and any amount above kValorItemMax is refused with a message
    // before anything is written.
    const qv::TypedAmount a = qv::readAmount(valor_->text(), qv::recibos::kValorItemMax, qv::EmptyAmount::Zero);
    if (!a.ok()) {
        dialogs_.message(a.message);
        return;
    }
    // With idNota_ still at 0, this call starts the bill. The id it returns is then kept, so later
    // items, deletions and the final save all address the same bill.
    const auto out = n::incluirItem(dm_, idNota_, {rubrica_->currentId(), quantidade_->value(), a.value});
    if (!done(dialogs_, out))
        return;
    idNota_ = out.id;
    showItems();
    // The quantity and the account stay for the next item.
    if (valor_->hasFocus())
        valor_->clear();
    else
        valor_->setText(Money().toPlain());
}

void NotaForm::excluirItem()
{
    if (itens_.isEmpty())
        return;
    // With no current row, the last item is deleted. For example, with 3 items and nothing
    // selected, row 2 is used.
    const int row = grid_->currentRow() >= 0 ? grid_->currentRow() : int(itens_.size()) - 1;
    const auto out = n::excluirItem(dm_, idNota_, itens_.value(row).id);
    if (!done(dialogs_, out))
        return;
    // The returned id is adopted, just as in incluir, before the items are read again.
    idNota_ = out.id;
    showItems();
}

void NotaForm::cadastrar()
{
    // A second click while the save runs is ignored; the flag goes down
    // on every way out.
    if (busy_)
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });
    // The header is taken as the fields show it. All validation and refusals come from n::salvar
    // through its outcome.
    n::NotaInput in;
    in.idNota = idNota_;
    in.idEmpresa = empresa_->currentId();
    in.data = data_->date();
    in.tipo = static_cast<n::TipoNota>(tipoNota_->checkedId());
    in.forma = forma();
    in.idConta = conta_->currentId();
    in.cheque = cheque_->text();
    // The document number is trimmed, but the notes are sent exactly as typed.
    in.nDoc = nDoc_->text().trimmed();
    in.obs = obs_->toPlainText();
    const auto out = n::salvar(dm_, in);
    if (!done(dialogs_, out))
        return;
    // A save signals the till only for cash payments. Pix, cheque, transfer and Acumula do not.
    if (in.forma == n::Forma::Dinheiro)
        emit tillChanged();
    reloadHistory();
    // reloadHistory has already selected row 0. The saved bill is selected instead when the
    // reloaded list contains it, before nova clears the form.
    if (const int row = history_->list().rowOfId(out.id); row >= 0)
        historyGrid_->selectRow(row);
    nova();
}

// The note kind, the payment type, the rubrica and the company search mode are kept for the next
// bill. Only the fields below are reset.
void NotaForm::nova()
{
    empresa_->clearChoice();
    nDoc_->clear();
    data_->setDate(QDate::currentDate());
    obs_->clear();
    conta_->clearChoice();
    cheque_->clear();
    quantidade_->setValue(1);
    valor_->setText(Money().toPlain());
    // A header already written stays behind without a company: no list
    // shows it.
    idNota_ = 0;
    showItems();
    // This re-syncs the account and cheque fields with the payment type that was kept.
    formaChanged();
}

// After any reload the first row, if there is one, becomes the selection.
void NotaForm::reloadHistory()
{
    history_->reload();
    if (history_->rowCount() > 0)
        historyGrid_->selectRow(0);
}

void NotaForm::filtrar()
{
    qv::recibos::Filtro f;
    // The combo index is cast straight to Filtro::Campo, so the order of its items must match the
    // field order noted where they are added.
    f.campo = static_cast<qv::recibos::Filtro::Campo>(filtroCampo_->currentIndex());
    f.texto = filtroTexto_->text();
    // The filter is set on the model's list before the reload that applies it.
    history_->list().setFiltro(f);
    reloadHistory();
}

void NotaForm::localizar(const QString& text)
{
    // When no line matches, the result is negative and the current selection is left alone.
    const int row = history_->locate(text);
    if (row >= 0) {
        historyGrid_->selectRow(row);
        historyGrid_->scrollTo(history_->index(row, 0));
    }
}

void NotaForm::excluir()
{
    const QModelIndex current = historyGrid_->currentIndex();
    // Nothing happens when no history row is current, or while a save or deletion is under way.
    const auto* d = current.isValid() ? history_->line(current.row()) : nullptr;
    if (!d || busy_)
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });
    const n::Exclusao out = n::excluir(dm_, d->id);
    if (!done(dialogs_, out.outcome)) {
        // When the bill no longer exists, the list is out of date and is read again so that it
        // disappears.
        if (out.outcome.message == n::kNotaInexistente)
            reloadHistory();
        return;
    }
    // A warning that comes with a successful deletion is shown after it.
    if (!out.aviso.isEmpty())
        dialogs_.message(out.aviso);
    // This keeps the cursor near where it was. For example, deleting row 4 of 5 leaves 4 rows, and
    // min(4, 3) selects the new last row.
    const int row = current.row();
    history_->reload();
    if (history_->rowCount() > 0)
        historyGrid_->selectRow(std::min(row, history_->rowCount() - 1));
    // Every successful deletion signals the till, whatever the bill's payment type was.
    emit tillChanged();
}

bool NotaForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter, Return or keypad plus in the value field adds the item, and the key is consumed so
    // the line edit never sees it. All other keys and objects take the normal path.
    if (watched == valor_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool plus = k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier);
        if (enter || plus) {
            incluir();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ContasPagar::ContasPagar(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmContasPagar"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcContasPagar"));
    form_ = new NotaForm(dm, dialogs, pages_);
    // The second page lists only bills pending settlement, the Notas list of QuitacaoPage.
    pendentes_ = new QuitacaoPage(dm, dialogs, qv::quitacao::Lista::Notas, pages_);
    pages_->addTab(form_, QStringLiteral("Controle de Notas"));
    pages_->addTab(pendentes_, QStringLiteral("Notas Acumuladas"));
    box->addWidget(pages_);
    // Both pages' till changes, a save or deletion on the form and a settlement on the pending
    // page, leave through the one tillChanged of this widget.
    connect(form_, &NotaForm::tillChanged, this, &ContasPagar::tillChanged);
    // Each page reads its list when it is entered: a bill saved as "Acumula"
    // or settled shows there, with no read of a page not on show.
    connect(pendentes_, &QuitacaoPage::settled, this, &ContasPagar::tillChanged);
}
