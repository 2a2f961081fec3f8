/*
 * Shows the receipts of one side in two tabbed grids, active and deleted, each backed by a
 * ReciboHistoryModel that pages through an r::Historico kPage rows at a time. Every model read
 * copies list_, does the database work on the copy through dm_.run, and only then swaps the copy
 * in between Qt's begin/end reset or insert calls, so a failed read leaves the shown rows as they
 * were. ReciboHistory connects the search box, the filter, the detail pane and the reprint and
 * delete buttons to those models. The detail pane is refreshed by showDetails, which quiet_
 * silences while a batch of resets and selections runs. After a deletion the active list reopens
 * where the deleted receipt was, and changed() is emitted.
 */
#include "ui/recibohistory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "printing/receiptnumbers.h"
#include "ui/receiptprinter.h"

namespace r = qv::recibos;
using qv::printing::ReceiptSide;

namespace {

// Rows read at a time; a screen shows about twenty.
constexpr int kPage = 100;

// After rows came or went the grid lays itself out later; scrolling before
// that would be measured against the rows of before (and, clamped to their
// end, ask for the next page).
void scrollTo(QTableView* v, const QModelIndex& index, QAbstractItemView::ScrollHint hint)
{
    v->doItemsLayout();
    v->scrollTo(index, hint);
}

}  // namespace

// The list starts empty for this side and page. No rows are read until reload, reopenAt or locate
// is called.
ReciboHistoryModel::ReciboHistoryModel(qv::TDM& dm, qv::Dialogs& dialogs, ReceiptSide lado, r::Pagina pagina,
                                       QObject* parent)
    : QAbstractTableModel(parent), dm_(dm), dialogs_(dialogs), list_(lado, pagina, kPage)
{
}

// Runs work on `into` inside dm_.run and returns what dm_.run returns. A DbError is shown as a
// message and gives false; other exceptions pass through. Callers pass a copy of list_, so a
// failure never touches the shown list.
template <class F>
bool ReciboHistoryModel::read(F&& work, r::Historico& into)
{
    try {
        return dm_.run([&] { work(into); });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    return false;
}

// The read happens before beginResetModel, so views never see a half-read list. The return value
// tells whether the database answered.
bool ReciboHistoryModel::reload()
{
    r::Historico fresh = list_;
    const bool ok = read([&](r::Historico& h) { h.open(dm_.db(), dm_.session); }, fresh);
    beginResetModel();
    if (!ok) {
        // Nothing shown is better than rows that may be gone.
        fresh = r::Historico(list_.lado(), list_.pagina(), kPage);
        // The filter is kept, so the next successful reload still applies it.
        fresh.setFiltro(list_.filtro());
    }
    list_ = fresh;
    endResetModel();
    return ok;
}

// Returns the row that openAt gives for `at`. If that read fails, it falls back to a full reload
// and returns 0 when rows came back, else -1. For example, a failed reopen followed by a reload of
// 12 rows returns 0.
int ReciboHistoryModel::reopenAt(r::Posicao at, bool inclusive)
{
    r::Historico fresh = list_;
    int row = -1;
    if (!read([&](r::Historico& h) { row = h.openAt(dm_.db(), dm_.session, at, inclusive); }, fresh))
        return reload() && rowCount() > 0 ? 0 : -1;
    beginResetModel();
    list_ = fresh;
    endResetModel();
    return row;
}

// Returns -1 when the read fails or the text is not found. The model is reset only when locate
// changed the copy's generation. Otherwise the copy is dropped, and the row indexes the rows
// already shown.
int ReciboHistoryModel::locate(const QString& text)
{
    r::Historico moved = list_;
    int row = -1;
    if (!read([&](r::Historico& h) { row = h.locate(dm_.db(), dm_.session, text); }, moved) || row < 0)
        return -1;
    if (moved.generation() != list_.generation()) {
        beginResetModel();
        list_ = moved;
        endResetModel();
    }
    return row;
}

// Only the top level has rows. A view calls this as it nears the bottom of the loaded rows.
bool ReciboHistoryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && list_.canFetchMore();
}

void ReciboHistoryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !list_.canFetchMore())
        return;
    r::Historico more = list_;
    int added = 0;
    if (!read([&](r::Historico& h) { added = h.fetchMore(dm_.db(), dm_.session); }, more))
        return;
    // New rows go after the old ones. With 100 rows loaded and 37 added, rows 100 to 136 are
    // announced. When nothing was added, list_ is still replaced, but no signal is sent.
    if (added > 0)
        beginInsertRows({}, list_.size(), list_.size() + added - 1);
    list_ = more;
    if (added > 0)
        endInsertRows();
}

// Prepends rows at 0 to added-1 and returns how many came, so the caller can keep the same rows on
// screen.
int ReciboHistoryModel::fetchAbove()
{
    if (!list_.canFetchAbove())
        return 0;
    r::Historico more = list_;
    int added = 0;
    if (!read([&](r::Historico& h) { added = h.fetchAbove(dm_.db(), dm_.session); }, more))
        return 0;
    if (added > 0)
        beginInsertRows({}, 0, added - 1);
    list_ = more;
    if (added > 0)
        endInsertRows();
    return added;
}

int ReciboHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list_.size();
}

int ReciboHistoryModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Ativos has four columns and Excluídos five, matching the header lists below.
    return list_.pagina() == r::Pagina::Ativos ? 4 : 5;
}

QVariant ReciboHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return {};
    const bool ativos = list_.pagina() == r::Pagina::Ativos;
    // "Nº Recibo", "Nome", "Data", "Valor" / "Recibo", "Exclusão", "Motivo exclusão", "Valor", "Nome"
    constexpr int valor = 3;
    if (role == Qt::TextAlignmentRole)
        return index.column() == valor ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // A null line, for a row the list cannot give, shows as empty.
    const r::LinhaHistorico* l = list_.at(index.row());
    if (!l)
        return {};
    if (ativos) {
        switch (index.column()) {
        case 0: return qv::printing::seisDigitos(l->numero);
        case 1: return l->extenso;
        case 2: return qv::dates::toScreen(l->data);
        case 3: return l->valor.toScreen();
        }
        return {};
    }
    switch (index.column()) {
    case 0: return qv::printing::seisDigitos(l->numero);
    case 1: return l->exclusao.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case 2: return l->motivo;
    // A line with id 0 shows no value; showDetails also treats id 0 as no receipt.
    case 3: return l->id ? l->valor.toScreen() : QString();
    case 4: return l->extenso;
    }
    return {};
}

QVariant ReciboHistoryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList ativos{QStringLiteral("Nº Recibo"), QStringLiteral("Nome"), QStringLiteral("Data"),
                                    QStringLiteral("Valor")};
    static const QStringList excluidos{QStringLiteral("Recibo"), QStringLiteral("Exclusão"),
                                       QStringLiteral("Motivo exclusão"), QStringLiteral("Valor"),
                                       QStringLiteral("Nome")};
    // value() gives an empty string for a section past the list's end.
    return (list_.pagina() == r::Pagina::Ativos ? ativos : excluidos).value(section);
}

ReciboHistory::ReciboHistory(qv::TDM& dm, qv::Dialogs& dialogs, ReceiptSide lado, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs), lado_(lado)
{
    // The side's name is added to every object name, so the Saída and Entrada screens keep
    // distinct names.
    const QString side = lado == ReceiptSide::Saida ? QStringLiteral("Saida") : QStringLiteral("Entrada");
    setObjectName(QStringLiteral("historico") + side);
    ativos_ = new ReciboHistoryModel(dm, dialogs, lado, r::Pagina::Ativos, this);
    excluidos_ = new ReciboHistoryModel(dm, dialogs, lado, r::Pagina::Excluidos, this);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("Localizar Recibo Nº:"), this));
    localizar_ = new QLineEdit(this);
    localizar_->setObjectName(QStringLiteral("edtLocalizar") + side);
    localizar_->setMaxLength(10);
    find->addWidget(localizar_, 1);
    box->addLayout(find);
    // A number is looked for once the clerk pauses, not at every key: each
    // look-up crosses the link.
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    pause->setInterval(300);
    // Each edit restarts the 300 ms timer, so typing "1234" quickly leads to a single look-up, 300
    // ms after the last key.
    connect(localizar_, &QLineEdit::textEdited, pause, qOverload<>(&QTimer::start));
    connect(pause, &QTimer::timeout, this, [this] { localizar(localizar_->text()); });
    connect(localizar_, &QLineEdit::returnPressed, this, [this, pause] {
        // Enter stops the pending timer, so the same text is not looked up a second time.
        pause->stop();
        localizar(localizar_->text());
    });

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcHistorico") + side);
    gridAtivos_ = grid(ativos_, QStringLiteral("gridAtivos") + side);
    gridExcluidos_ = grid(excluidos_, QStringLiteral("gridExcluidos") + side);
    pages_->addTab(gridAtivos_, QStringLiteral("Ativos"));
    pages_->addTab(gridExcluidos_, QStringLiteral("Excluídos"));
    box->addWidget(pages_, 3);
    connect(pages_, &QTabWidget::currentChanged, this, &ReciboHistory::pageChanged);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filtrar por..."), this));
    filtroCampo_ = new QComboBox(this);
    filtroCampo_->setObjectName(QStringLiteral("cbFiltro") + side);
    filtroCampo_->addItems({QStringLiteral("Nome"), QStringLiteral("Valor"), QStringLiteral("Data")});
    filter->addWidget(filtroCampo_);
    filtroTexto_ = new QLineEdit(this);
    filtroTexto_->setObjectName(QStringLiteral("edtFiltro") + side);
    filter->addWidget(filtroTexto_, 1);
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar"), this);
    filtrar->setObjectName(QStringLiteral("btnFiltrar") + side);
    filter->addWidget(filtrar);
    box->addLayout(filter);
    connect(filtrar, &QPushButton::clicked, this, &ReciboHistory::filtrar);
    // Enter in the filter text does the same as the "Filtrar" button.
    connect(filtroTexto_, &QLineEdit::returnPressed, this, &ReciboHistory::filtrar);

    itens_ = new QPlainTextEdit(this);
    itens_->setObjectName(QStringLiteral("memoItens") + side);
    itens_->setReadOnly(true);
    itens_->setMaximumHeight(80);
    box->addWidget(itens_, 1);
    forma_ = new QLabel(this);
    forma_->setObjectName(QStringLiteral("lblForma") + side);
    // Plain text, so the payment text is never read as markup.
    forma_->setTextFormat(Qt::PlainText);
    box->addWidget(forma_);

    auto* actions = new QHBoxLayout;
    reimprimir_ = new QPushButton(QStringLiteral("Reimprimir"), this);
    reimprimir_->setObjectName(QStringLiteral("btnReimprimir") + side);
    excluir_ = new QPushButton(QStringLiteral("Excluir"), this);
    excluir_->setObjectName(QStringLiteral("btnExcluirRecibo") + side);
    actions->addStretch();
    actions->addWidget(reimprimir_);
    actions->addWidget(excluir_);
    box->addLayout(actions);
    connect(reimprimir_, &QPushButton::clicked, this, &ReciboHistory::reimprimir);
    connect(excluir_, &QPushButton::clicked, this, &ReciboHistory::excluir);
}

// Builds a read-only grid on `model` that selects one whole row at a time. It ties the current row
// to the detail pane, the scroll bar's top to fetchAbove, and each reset to new column widths.
QTableView* ReciboHistory::grid(ReciboHistoryModel* model, const QString& name)
{
    auto* v = new QTableView(this);
    v->setObjectName(name);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setAlternatingRowColors(true);
    v->setWordWrap(false);
    // Fixed row heights: the grid never asks about rows it does not show.
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 8);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(false);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ReciboHistory::showDetails);
    // Queued: the bar also moves while the model is being reset.
    connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, v, model] { fetchAbove(v, model); },
            Qt::QueuedConnection);
    // Column widths are set again after every reset, and they differ by page because the column
    // order does.
    connect(model, &QAbstractItemModel::modelReset, this, [this, v, model] {
        const bool ativos = model == ativos_;
        v->setColumnWidth(0, 70);
        v->setColumnWidth(1, ativos ? 200 : 115);
        v->setColumnWidth(2, ativos ? 85 : 150);
        v->setColumnWidth(3, 90);
        if (!ativos)
            v->setColumnWidth(4, 180);
        showDetails();
    });
    return v;
}

// Acts only when the bar is at its minimum and the model has rows above. It notes the top visible
// row, inserts the new rows, then scrolls so that row stays at the top. For example, top row 0
// with 100 added scrolls to row 100.
void ReciboHistory::fetchAbove(QTableView* v, ReciboHistoryModel* model)
{
    QScrollBar* bar = v->verticalScrollBar();
    if (bar->value() != bar->minimum() || !model->canFetchAbove())
        return;
    const int top = v->rowAt(0);
    const int added = model->fetchAbove();
    if (added > 0 && top >= 0)
        scrollTo(v, model->index(top + added, 0), QAbstractItemView::PositionAtTop);
}

// Both grids get their first row selected, so each page has a current row when it is shown.
void ReciboHistory::reload()
{
    {
        // Resets and selections below each ask for the details; they are
        // read once, at the end, for the row on show.
        const QScopedValueRollback quiet(quiet_, true);
        ativos_->reload();
        // The deleted page is read when it is opened.
        if (pages_->currentIndex() != 0)
            excluidos_->reload();
        if (ativos_->rowCount() > 0)
            gridAtivos_->selectRow(0);
        if (excluidos_->rowCount() > 0)
            gridExcluidos_->selectRow(0);
    }
    showDetails();
}

void ReciboHistory::selectId(qint64 id)
{
    // Does nothing when the id is not among the loaded active rows. Otherwise it switches to the
    // Ativos tab and brings the row into view.
    const int row = ativos_->list().rowOfId(id);
    if (row < 0)
        return;
    pages_->setCurrentIndex(0);
    gridAtivos_->selectRow(row);
    gridAtivos_->scrollTo(ativos_->index(row, 0));
}

// Returns 0 while the deleted page is on show or no row is current. reimprimir and excluir treat 0
// as nothing selected.
qint64 ReciboHistory::selectedId() const
{
    if (pages_->currentIndex() != 0)
        return 0;
    const QModelIndex i = gridAtivos_->currentIndex();
    const r::LinhaHistorico* l = i.isValid() ? ativos_->line(i.row()) : nullptr;
    return l ? l->id : 0;
}

// Reads the item lines of the current row's receipt for the page on show, and shows its form of
// payment.
void ReciboHistory::showDetails()
{
    if (quiet_)
        return;
    const bool ativos = pages_->currentIndex() == 0;
    QTableView* v = ativos ? gridAtivos_ : gridExcluidos_;
    ReciboHistoryModel* m = ativos ? ativos_ : excluidos_;
    const QModelIndex i = v->currentIndex();
    const r::LinhaHistorico* l = i.isValid() ? m->line(i.row()) : nullptr;
    if (!l || l->id == 0) {
        itens_->clear();
        forma_->clear();
        return;
    }
    QStringList lines;
    try {
        // If the read fails, `lines` stays empty, so the items pane is cleared while the form of
        // payment is still shown.
        dm_.run([&] { lines = r::detalheItens(dm_.db(), dm_.session.codStr, l->id); });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    itens_->setPlainText(lines.join(QLatin1Char('\n')));
    forma_->setText(r::formaTexto(l->pagamento));
}

void ReciboHistory::pageChanged()
{
    // The deleted page only shows: nothing there is reprinted or deleted again.
    const bool ativos = pages_->currentIndex() == 0;
    reimprimir_->setEnabled(ativos);
    excluir_->setEnabled(ativos);
    // The deleted page is read again each time it is opened, so recent deletions appear.
    if (!ativos)
        excluidos_->reload();
    showDetails();
}

void ReciboHistory::reimprimir()
{
    const qint64 id = selectedId();
    if (id == 0 || busy_)
        return;
    // busy_ stays set until the scope guard clears it on every exit, so a second reprint or
    // deletion asked for before this one returns does nothing.
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });
    QString message;
    std::optional<qv::printing::CashReceipt> rec;
    try {
        // A nullopt comes with the reason in `message`. A database failure puts its text there
        // too, and an empty message shows nothing.
        rec = r::reimprimir(dm_, lado_, id, &message);
    } catch (const qv::db::DbError& e) {
        message = qv::failureMessage(e);
    }
    if (!rec) {
        if (!message.isEmpty())
            dialogs_.message(message);
        return;
    }
    qv::ui::printCashReceipt(dm_, dialogs_, window(), *rec);
}

void ReciboHistory::excluir()
{
    const qint64 id = selectedId();
    if (id == 0 || busy_)
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });
    const r::Outcome out = r::excluir(dm_, lado_, id);
    if (!out.ok) {
        // A cancelled deletion shows no message.
        if (!out.cancelled && !out.message.isEmpty())
            dialogs_.message(out.message);
        // When the receipt no longer exists the list is out of date, so it is read again.
        if (out.message == r::kReciboInexistente)
            reload();
        return;
    }
    // A split that also paid other documents leaves its cash to the clerk.
    if (!out.aviso.isEmpty())
        dialogs_.message(out.aviso);
    {
        const QScopedValueRollback quiet(quiet_, true);
        // The list is read again from where the receipt was: the next one
        // is selected at the same height in the grid.
        const int row = gridAtivos_->currentIndex().row();
        // How far the selected row sits below the top visible row, never less than 0. With row 40
        // at the top and row 47 selected, height is 7.
        const int height = std::max(0, row - std::max(0, gridAtivos_->rowAt(0)));
        const r::LinhaHistorico* l = ativos_->line(row);
        const r::Posicao place = l ? r::Posicao{l->numero, l->chave} : r::Posicao{};
        // The list reopens after the deleted receipt's place, not including it. Without a line it
        // is read from the start, and the first row is used.
        const int next = l ? ativos_->reopenAt(place, false) : (ativos_->reload() && ativos_->rowCount() > 0 ? 0 : -1);
        // The receipt just deleted is on the deleted page at once.
        excluidos_->reload();
        if (next >= 0) {
            // The rows are shifted so the next receipt keeps the old height. With next 20 and
            // height 7, row 13 goes to the top, and row 20 is selected 7 rows below it.
            scrollTo(gridAtivos_, ativos_->index(std::max(0, next - height), 0), QAbstractItemView::PositionAtTop);
            gridAtivos_->selectRow(next);
        }
    }
    showDetails();
    // Emitted only after a deletion that succeeded.
    emit changed();
}

void ReciboHistory::filtrar()
{
    r::Filtro f;
    // The combo's index is cast to Filtro::Campo, so the order Nome, Valor, Data must match that
    // enum.
    f.campo = static_cast<r::Filtro::Campo>(filtroCampo_->currentIndex());
    f.texto = filtroTexto_->text();
    ativos_->list().setFiltro(f);
    excluidos_->list().setFiltro(f);
    // Both lists get the same filter; the deleted one is read at once only while its page is on
    // show.
    reload();
}

void ReciboHistory::localizar(const QString& text)
{
    const bool ativos = pages_->currentIndex() == 0;
    QTableView* v = ativos ? gridAtivos_ : gridExcluidos_;
    ReciboHistoryModel* m = ativos ? ativos_ : excluidos_;
    // Searches the page on show. When nothing is found, the selection and scroll stay as they
    // were.
    const int row = m->locate(text);
    if (row < 0)
        return;
    scrollTo(v, m->index(row, 0), QAbstractItemView::PositionAtCenter);
    v->selectRow(row);
}
