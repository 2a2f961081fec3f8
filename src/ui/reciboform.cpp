/*
 * Builds a receipt form for one side, entry or exit, with the receipt history beside it in a
 * splitter. Items are collected in ReciboItemsModel, which keeps the running total and reports it
 * through totalChanged. imprimir packs the form into an r::ReceiptInput, saves it with r::salvar,
 * then reloads the history, prints the receipt and calls novo to start a blank one. tillChanged
 * and countersStale let the surrounding screens refresh. An event filter on the unit value and on
 * the total handles zero-clearing, Enter to add an item, and the read-only total.
 */
#include "ui/reciboform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/chart.h"
#include "db/text.h"
#include "people/people.h"
#include "ui/datefield.h"
#include "ui/fieldrules.h"
#include "ui/picklist.h"
#include "ui/receiptprinter.h"
#include "ui/recibohistory.h"

namespace r = qv::recibos;
using qv::Money;
using qv::printing::ReceiptSide;

namespace {

// Column indices of the items grid; Columns equals the column count.
enum Column { Qtd, Descricao, Adicional, Unitario, Valor, Columns };

}  // namespace

ReciboItemsModel::ReciboItemsModel(qv::Dialogs& dialogs, QObject* parent)
    : QAbstractTableModel(parent), dialogs_(dialogs)
{
}

std::optional<QString> ReciboItemsModel::incluir(const r::Item& item)
{
    // The item is first tried on a copy, so a refusal leaves the model and the view untouched.
    r::ItemList with = items_;
    if (auto refused = with.incluir(item))
        return refused;
    // The old count is announced as the new row, the position after the last one.
    const int row = items_.size();
    beginInsertRows({}, row, row);
    items_ = with;
    endInsertRows();
    emit totalChanged(items_.total());
    return std::nullopt;
}

void ReciboItemsModel::excluir(int row)
{
    // Out-of-range rows, including -1 when nothing is current, are ignored.
    if (row < 0 || row >= items_.size())
        return;
    beginRemoveRows({}, row, row);
    items_.excluir(row);
    endRemoveRows();
    emit totalChanged(items_.total());
}

void ReciboItemsModel::limpar()
{
    beginResetModel();
    items_.limpar();
    endResetModel();
    emit totalChanged(items_.total());
}

int ReciboItemsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : items_.size();
}

int ReciboItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant ReciboItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= items_.size())
        return {};
    const r::Item& it = items_.itens()[index.row()];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Qtd || index.column() >= Unitario ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                  : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Qtd: return it.quantidade;
    case Descricao: return it.descricao;
    case Adicional: return it.adicional;
    case Unitario: return it.valor.toScreen();
    case Valor: return it.total().toScreen();
    }
    return {};
}

QVariant ReciboItemsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList names{QStringLiteral("Qtd"), QStringLiteral("Rubrica"),
                                   QStringLiteral("Informação Adicional"), QStringLiteral("Valor Unit."),
                                   QStringLiteral("Valor")};
    // value() yields an empty string for a section outside the five names.
    return names.value(section);
}

Qt::ItemFlags ReciboItemsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the additional information can be edited in the grid; the other columns come from the
    // item line.
    if (index.column() == Adicional)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ReciboItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != Adicional || index.row() >= items_.size())
        return false;
    const QString text = value.toString();
    // Text over kAdicionalMax is refused with a message and the edit is dropped, keeping the
    // item's old text.
    if (auto bad = qv::text::checkLength(text, r::kAdicionalMax, QStringLiteral("Informação Adicional"))) {
        dialogs_.message(*bad);
        return false;
    }
    items_.setAdicional(index.row(), text);
    emit dataChanged(index, index);
    return true;
}

ReciboForm::ReciboForm(qv::TDM& dm, qv::Dialogs& dialogs, ReceiptSide lado, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs), lado_(lado)
{
    setObjectName(lado == ReceiptSide::Saida ? QStringLiteral("formReciboSaida") : QStringLiteral("formReciboEntrada"));
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(buildForm());
    auto* hist = new QGroupBox(QStringLiteral("Histórico de Recibos"), split);
    auto* h = new QVBoxLayout(hist);
    h->setContentsMargins(2, 2, 2, 2);
    history_ = new ReciboHistory(dm, dialogs, lado, hist);
    h->addWidget(history_);
    split->addWidget(hist);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The history needs room for its four columns beside the form.
    split->setSizes({720, 540});
    split->setChildrenCollapsible(false);
    box->addWidget(split);
    // A change made through the history can move the till and the counters, so both are reported.
    connect(history_, &ReciboHistory::changed, this, [this] {
        emit tillChanged();
        emit countersStale();
    });
    // Puts the new form into its blank state, with today's date and the enabled fields matching
    // Dinheiro.
    novo();
}

QWidget* ReciboForm::buildForm()
{
    const bool saida = lado_ == ReceiptSide::Saida;
    const QString side = saida ? QStringLiteral("Saida") : QStringLiteral("Entrada");
    auto* form = new QWidget(this);
    auto* g = new QGridLayout(form);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(5);
    int row = 0;

    // Date and kind of counterpart.
    g->addWidget(new QLabel(QStringLiteral("Data:"), form), row, 0);
    data_ = new qv::ui::DateField(QStringLiteral("dtRecibo") + side, dialogs_, form);
    g->addWidget(data_, row, 1);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(new QLabel(QStringLiteral("Tipo do Recibo:"), form));
    tipo_ = new QButtonGroup(form);
    const std::pair<const char*, QString> kindButtons[] = {
        {"Pessoa", QStringLiteral("rbPessoa")}, {"Sócio", QStringLiteral("rbSocio")}, {"Empresa", QStringLiteral("rbEmpresa")}};
    int id = 0;
    for (const auto& [caption, name] : kindButtons) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), form);
        b->setObjectName(name + side);
        // Ids 0, 1 and 2 follow the order of kindChanged's table: Pessoa, Sócio, Empresa.
        tipo_->addButton(b, id++);
        kinds->addWidget(b);
    }
    tipo_->button(0)->setChecked(true);
    kinds->addStretch();
    g->addLayout(kinds, row, 2, 1, 4);
    connect(tipo_, &QButtonGroup::idClicked, this, &ReciboForm::kindChanged);
    ++row;

    g->addWidget(new QLabel(QStringLiteral("Nome:"), form), row, 0);
    nome_ = new qv::ui::CounterpartList(QStringLiteral("cbNome") + side, dm_, form);
    g->addWidget(nome_, row, 1, 1, 3);
    apelido_ = new QCheckBox(QStringLiteral("Consultar pela Abreviatura/Apelido"), form);
    apelido_->setObjectName(QStringLiteral("chkApelido") + side);
    g->addWidget(apelido_, row, 4, 1, 2);
    connect(apelido_, &QCheckBox::toggled, nome_, &qv::ui::CounterpartList::setByAbbreviation);
    ++row;

    // Form of payment and what each one enables.
    auto* pay = new QGroupBox(QStringLiteral("Tipo do Pagamento"), form);
    auto* p = new QGridLayout(pay);
    p->setContentsMargins(6, 4, 6, 4);
    formas_ = new QButtonGroup(pay);
    struct Choice {
        const char* caption;
        const char* name;
        r::Forma forma;
    };
    const Choice saidas[] = {{"Dinheiro", "rbDinheiro", r::Forma::Dinheiro},
                             {"Pix", "rbPix", r::Forma::Pix},
                             {"Cheque", "rbCheque", r::Forma::Cheque},
                             {"Depósito/Transf.", "rbDeposito", r::Forma::Transferencia},
                             {"Acumula", "rbAcumula", r::Forma::Acumula}};
    const Choice entradas[] = {{"Dinheiro", "rbDinheiro", r::Forma::Dinheiro},
                               {"Pix", "rbPix", r::Forma::Pix},
                               {"Cheque", "rbCheque", r::Forma::Cheque},
                               {"Depósito/Transf.", "rbDeposito", r::Forma::Transferencia},
                               {"Boleto", "rbBoleto", r::Forma::Boleto}};
    int col = 0;
    // Exit receipts offer Acumula and entry receipts offer Boleto; the other four choices are
    // shared.
    for (const Choice& c : saida ? saidas : entradas) {
        auto* b = new QRadioButton(QString::fromUtf8(c.caption), pay);
        b->setObjectName(QString::fromLatin1(c.name) + side);
        // The id is the int of the r::Forma, so forma() casts checkedId straight back.
        formas_->addButton(b, int(c.forma));
        p->addWidget(b, 0, col++);
    }
    formas_->button(int(r::Forma::Dinheiro))->setChecked(true);
    p->addWidget(new QLabel(saida ? QStringLiteral("Conta:") : QStringLiteral("Conta destino:"), pay), 1, 0);
    conta_ = qv::ui::PickList::bankAccounts(QStringLiteral("cbConta") + side, dm_, pay);
    p->addWidget(conta_, 1, 1, 1, 2);
    // The cheque number field exists only on the exit side; on entries cheque_ stays unbuilt and
    // the other methods test it before use.
    if (saida) {
        p->addWidget(new QLabel(QStringLiteral("Nº do Cheque:"), pay), 1, 3);
        cheque_ = new QLineEdit(pay);
        cheque_->setObjectName(QStringLiteral("edtCheque") + side);
        // Digits only: the number is stored and bound as a number.
        cheque_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,18}")), cheque_));
        p->addWidget(cheque_, 1, 4);
    }
    duasVias_ = new QCheckBox(QStringLiteral("Duas Vias"), pay);
    duasVias_->setObjectName(QStringLiteral("chkDuasVias") + side);
    // `col` is past the last radio button, so Duas Vias sits at the end of the same row.
    p->addWidget(duasVias_, 0, col);
    g->addWidget(pay, row, 0, 1, 6);
    connect(formas_, &QButtonGroup::idClicked, this, &ReciboForm::formaChanged);
    ++row;

    // The item line.
    g->addWidget(new QLabel(QStringLiteral("Rubrica:"), form), row, 0);
    rubrica_ = qv::ui::PickList::chart(QStringLiteral("cbRubrica") + side, dm_,
                                       saida ? qv::chart::Chart::Saida : qv::chart::Chart::Entrada, form);
    g->addWidget(rubrica_, row, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Quantidade:"), form), row, 4);
    quantidade_ = new QSpinBox(form);
    quantidade_->setObjectName(QStringLiteral("spQuantidade") + side);
    // At least one unit per item.
    quantidade_->setRange(1, 99999);
    g->addWidget(quantidade_, row, 5);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Vincular Empresa:"), form), row, 0);
    empresa_ = new qv::ui::CounterpartList(QStringLiteral("cbEmpresa") + side, dm_, form);
    empresa_->setKind(qv::people::Kind::Empresa);
    empresa_->setToolTip(QStringLiteral("Informação requerida para contabilidade (Não obrigatória)"));
    g->addWidget(empresa_, row, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Valor Unitário:"), form), row, 4);
    valor_ = new QLineEdit(form);
    valor_->setObjectName(QStringLiteral("edtValorUnitario") + side);
    valor_->setAlignment(Qt::AlignRight);
    // The filter clears a zero on entry, restores it on exit and turns Enter or keypad plus into
    // Incluir.
    valor_->installEventFilter(this);
    g->addWidget(valor_, row, 5);
    ++row;
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addStretch();
    auto* incluir = new QPushButton(QStringLiteral("Incluir"), form);
    incluir->setObjectName(QStringLiteral("btnIncluir") + side);
    itemButtons->addWidget(incluir);
    auto* excluir = new QPushButton(QStringLiteral("Excluir item selecionado"), form);
    excluir->setObjectName(QStringLiteral("btnExcluirItem") + side);
    itemButtons->addWidget(excluir);
    g->addLayout(itemButtons, row, 0, 1, 6);
    connect(incluir, &QPushButton::clicked, this, &ReciboForm::incluir);
    connect(excluir, &QPushButton::clicked, this, &ReciboForm::excluirItem);
    ++row;

    items_ = new ReciboItemsModel(dialogs_, this);
    grid_ = new QTableView(form);
    grid_->setObjectName(QStringLiteral("gridItens") + side);
    grid_->setModel(items_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setSectionResizeMode(Descricao, QHeaderView::Stretch);
    grid_->setColumnWidth(Qtd, 40);
    grid_->setColumnWidth(Adicional, 170);
    grid_->setColumnWidth(Unitario, 95);
    grid_->setColumnWidth(Valor, 95);
    g->addWidget(grid_, row, 0, 1, 6);
    g->setRowStretch(row, 1);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ReciboForm::itemSelected);
    ++row;

    g->addWidget(new QLabel(QStringLiteral("Obs. Contábil:"), form), row, 0);
    contabil_ = new QLineEdit(form);
    contabil_->setObjectName(QStringLiteral("edtObsContabil") + side);
    qv::ui::limitChars(contabil_, r::kAdicionalMax);
    g->addWidget(contabil_, row, 1, 1, 5);
    // textEdited, not textChanged, so itemSelected's setText never writes the shown text back into
    // an item.
    connect(contabil_, &QLineEdit::textEdited, this, [this](const QString& text) {
        items_->items().setContabil(grid_->currentIndex().row(), text);
    });
    ++row;

    g->addWidget(new QLabel(QStringLiteral("Valor Total:"), form), row, 0);
    total_ = new QLineEdit(form);
    total_->setObjectName(QStringLiteral("edtValorTotal") + side);
    total_->setReadOnly(true);
    total_->setAlignment(Qt::AlignRight);
    QFont bold = total_->font();
    bold.setBold(true);
    total_->setFont(bold);
    // Clicks on the read-only total are caught by the filter and answered with a message.
    total_->installEventFilter(this);
    g->addWidget(total_, row, 1);
    connect(items_, &ReciboItemsModel::totalChanged, this, [this](Money t) { total_->setText(t.toScreen()); });
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* novoBtn = new QPushButton(QStringLiteral("Novo Recibo"), form);
    novoBtn->setObjectName(QStringLiteral("btnNovoRecibo") + side);
    auto* imprimirBtn = new QPushButton(QStringLiteral("Imprimir Recibo"), form);
    imprimirBtn->setObjectName(QStringLiteral("btnImprimirRecibo") + side);
    imprimirBtn->setDefault(false);
    imprimirBtn->setMinimumHeight(30);
    actions->addWidget(novoBtn);
    actions->addWidget(imprimirBtn);
    g->addLayout(actions, row, 2, 1, 4);
    connect(novoBtn, &QPushButton::clicked, this, &ReciboForm::novo);
    connect(imprimirBtn, &QPushButton::clicked, this, &ReciboForm::imprimir);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    return form;
}

void ReciboForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Receipts written on other workstations (or by other screens:
    // advances, order payments) show when the page is entered.
    if (!event->spontaneous())
        history_->reload();
}

r::Forma ReciboForm::forma() const
{
    return static_cast<r::Forma>(formas_->checkedId());
}

void ReciboForm::formaChanged()
{
    const r::Forma f = forma();
    // The entry cheque enables the list, which the save does not read.
    conta_->setEnabled(r::formaUsaConta(lado_, f) || f == r::Forma::Cheque);
    if (cheque_)
        cheque_->setEnabled(r::formaUsaCheque(lado_, f));
}

void ReciboForm::kindChanged()
{
    static const qv::people::Kind kinds[] = {qv::people::Kind::Pessoa, qv::people::Kind::Socio,
                                             qv::people::Kind::Empresa};
    // The clamp maps a missing choice (-1) to Pessoa.
    nome_->setKind(kinds[std::clamp(tipo_->checkedId(), 0, 2)]);
}

void ReciboForm::itemSelected()
{
    const int row = grid_->currentIndex().row();
    const auto& itens = items_->items().itens();
    // With no current row, or one past the list, the accounting note is cleared.
    contabil_->setText(row >= 0 && row < itens.size() ? itens[row].dContabil : QString());
}

std::optional<Money> ReciboForm::valorUnitario()
{
    // Each unit value is limited to kValorItemMax; an empty field is read under EmptyAmount::Zero.
    const qv::TypedAmount a = qv::readAmount(valor_->text(), r::kValorItemMax, qv::EmptyAmount::Zero);
    if (!a.ok()) {
        dialogs_.message(a.message);
        return std::nullopt;
    }
    return a.value;
}

void ReciboForm::incluir()
{
    const auto valor = valorUnitario();
    if (!valor)
        return;
    r::Item item;
    item.quantidade = quantidade_->value();
    item.valor = *valor;
    item.idRubrica = rubrica_->currentId();
    // The description comes from the chosen account's shown text, passed through accountName.
    item.descricao = qv::chart::accountName(rubrica_->currentText());
    item.idEmpresa = empresa_->currentId();
    if (auto refused = items_->incluir(item)) {
        dialogs_.message(*refused);
        return;
    }
    // The quantity and the account stay for the next item of the same kind.
    if (valor_->hasFocus())
        valor_->clear();
    else
        valor_->setText(Money().toPlain());
    empresa_->clearChoice();
    // Making the new item current refreshes the accounting note through itemSelected.
    grid_->selectRow(items_->rowCount() - 1);
}

void ReciboForm::excluirItem()
{
    if (items_->rowCount() == 0)
        return;
    // With no current row the last item is removed.
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : items_->rowCount() - 1;
    items_->excluir(row);
    // After removal the current row may point at another item, so its note is shown again.
    itemSelected();
}

void ReciboForm::novo()
{
    nome_->clearChoice();
    conta_->clearChoice();
    if (cheque_)
        cheque_->clear();
    data_->setDate(QDate::currentDate());
    quantidade_->setValue(1);
    if (valor_->hasFocus())
        valor_->clear();
    else
        valor_->setText(Money().toPlain());
    contabil_->clear();
    items_->limpar();
    // Re-applies the enabled fields for the form of payment, which novo keeps along with the
    // receipt kind and Duas Vias.
    formaChanged();
    emit countersStale();
}

void ReciboForm::imprimir()
{
    // A second click while the save runs is ignored; the flag goes down
    // on every way out.
    if (busy_)
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });
    // Signalled before the save, whatever its outcome.
    emit countersStale();

    r::ReceiptInput in;
    in.lado = lado_;
    in.data = data_->date();
    in.contraparte = nome_->kind();
    in.idNome = nome_->currentId();
    in.porApelido = apelido_->isChecked();
    in.forma = forma();
    in.idConta = conta_->currentId();
    in.cheque = cheque_ ? cheque_->text() : QString();
    in.itens = items_->items().itens();
    in.duasVias = duasVias_->isChecked();
    if (panel_)
        in.numeroPainel = panel_->text().section(QLatin1Char(' '), -1);

    r::Outcome out;
    try {
        out = r::salvar(dm_, in);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return;
    }
    if (!out.ok) {
        if (!out.cancelled && !out.message.isEmpty())
            dialogs_.message(out.message);
        return;
    }
    // Only cash moves the till, so other forms of payment leave it alone.
    if (in.forma == r::Forma::Dinheiro)
        emit tillChanged();
    history_->reload();
    // The saved receipt is selected in the refreshed history before printing.
    history_->selectId(out.saved.id);
    qv::ui::printCashReceipt(dm_, dialogs_, window(), out.recibo);
    // The form is cleared only after the receipt has been handed to the printer.
    novo();
}

bool ReciboForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == total_ && event->type() == QEvent::MouseButtonPress) {
        dialogs_.message(r::kTotalCalculado);
        // The event is consumed, so the read-only total never takes the click.
        return true;
    }
    if (watched == valor_) {
        switch (event->type()) {
        case QEvent::FocusIn: {
            // Entered holding 0: empty, ready for the amount.
            const auto a = qv::Money::parse(valor_->text());
            // Text that does not parse is cleared as well.
            if (!a || a->isZero())
                valor_->clear();
            break;
        }
        case QEvent::FocusOut:
            // Leaving the field empty puts zero back, so it never stays blank.
            if (valor_->text().trimmed().isEmpty())
                valor_->setText(Money().toPlain());
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            const bool plus = k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier);
            if (enter || plus) {
                incluir();
                // Consumed, so the keypad plus never reaches the text and Enter does not also
                // trigger a default button.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
