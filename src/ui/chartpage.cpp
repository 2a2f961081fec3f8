/*
 * Shows one chart (entry or exit) as a tree of accounts beside a form for the selected account's
 * name and accounting reference. reload reads the chart into rows_ and rebuilds the tree. While it
 * does, loading_ keeps the tree's current-item signal from reaching showSelected; afterwards
 * showSelected fills the form and sets editing_. Edits are saved on editingFinished through save.
 * The event filter turns "+" on the tree into addChild and refuses typing into locked accounts
 * with the chart's message. Each change goes back through reload with the id to select.
 * PlanoDeContas holds one page per chart in two tabs.
 */
#include "ui/chartpage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/operation.h"
#include "ui/formfields.h"

namespace c = qv::chart;

namespace {

// The item data role that holds the account id. An item without it reads as 0 in selectedId.
constexpr int kIdRole = Qt::UserRole + 1;

QString suffix(c::Chart chart)
{
    // Any chart other than Entrada gets "S".
    return chart == c::Chart::Entrada ? QStringLiteral("E") : QStringLiteral("S");
}

// The name base plus suffix is held as Latin-1 bytes in keep, for example "pgPlano" on Entrada
// gives "pgPlanoE". The pointer stays valid only until keep changes, so each result must be used
// before the next call.
const char* named(const QString& base, c::Chart chart, QByteArray& keep)
{
    keep = (base + suffix(chart)).toLatin1();
    return keep.constData();
}

// Keys that change a field's text (typing, erasing, pasting, cutting).
bool edits(const QKeyEvent* k)
{
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Undo)
        || k->matches(QKeySequence::Redo))
        return true;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
        return true;
    // A key counts as an edit when its text starts with a printable character. Letters, digits and
    // space count; Tab and the arrow keys do not.
    return !k->text().isEmpty() && k->text().at(0).isPrint();
}

}  // namespace

ChartPage::ChartPage(qv::TDM& dm, c::Chart chart, QWidget* parent) : QWidget(parent), dm_(dm), chart_(chart)
{
    QByteArray n;
    setObjectName(QLatin1String(named(QStringLiteral("pgPlano"), chart, n)));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QLatin1String(named(QStringLiteral("tvRubricas"), chart, n)));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setUniformRowHeights(true);
    // The filter catches "+" on the tree.
    tree_->installEventFilter(this);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { showSelected(); });

    auto* side = new QGroupBox(QStringLiteral("Rubrica"), this);
    auto* form = new QGridLayout(side);
    nome_ = qv::ui::textField(named(QStringLiteral("edtRubrica"), chart, n), c::kNameMax, side);
    contabil_ = qv::ui::textField(named(QStringLiteral("edtContabil"), chart, n), c::kReferenceMax, side);
    // The field is as wide as 14 zero digits.
    contabil_->setMaximumWidth(contabil_->fontMetrics().horizontalAdvance(QString(14, QLatin1Char('0'))));
    form->addWidget(new QLabel(QStringLiteral("Rubrica Selecionada:"), side), 0, 0, 1, 2);
    form->addWidget(nome_, 1, 0, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Referência Contábil:"), side), 2, 0, 1, 2);
    form->addWidget(contabil_, 3, 0);
    for (QLineEdit* e : {nome_, contabil_}) {
        e->installEventFilter(this);
        // editingFinished fires on Enter and when the field loses focus. The lambda tells which
        // field sent it by comparing e with nome_.
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { save(e == nome_ ? c::Field::Nome : c::Field::Referencia); });
    }

    incluir_ = qv::ui::button(named(QStringLiteral("btnIncluirRubrica"), chart, n), QStringLiteral("+ Sub-rubrica"),
                              side);
    incluir_->setToolTip(QStringLiteral("Inclui uma rubrica abaixo da selecionada (tecla +)"));
    // The entry page's caption carries a trailing blank, as the offices know it.
    excluir_ = qv::ui::button(named(QStringLiteral("btnExcluir"), chart, n),
                              chart == c::Chart::Entrada ? QStringLiteral("Excluir ") : QStringLiteral("Excluir"),
                              side);
    connect(incluir_, &QPushButton::clicked, this, &ChartPage::addChild);
    connect(excluir_, &QPushButton::clicked, this, &ChartPage::deleteSelected);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(incluir_);
    buttons->addWidget(excluir_);
    buttons->addStretch();
    form->addLayout(buttons, 4, 0, 1, 2);
    auto* hint = new QLabel(QStringLiteral("Selecione uma rubrica e pressione + para incluir uma sub-rubrica "
                                           "(até 3 níveis). O nome e a referência são gravados ao sair do campo "
                                           "ou com Enter.\nAs rubricas em cinza são padrão da federação: recebem "
                                           "sub-rubricas do sindicato, mas não podem ser alteradas nem excluídas."),
                            side);
    hint->setWordWrap(true);
    hint->setObjectName(QLatin1String(named(QStringLiteral("lblDicaPlano"), chart, n)));
    form->addWidget(hint, 5, 0, 1, 2);
    form->setRowStretch(6, 1);
    form->setColumnStretch(1, 1);

    auto* row = new QHBoxLayout(this);
    row->addWidget(tree_, 3);
    row->addWidget(side, 2);
    // The first call runs on an empty tree: both fields are locked and both buttons disabled.
    showSelected();
}

const c::Account* ChartPage::selected() const
{
    const int id = selectedId();
    for (const c::Account& a : rows_)
        if (a.id == id)
            return &a;
    return nullptr;
}

int ChartPage::selectedId() const
{
    const QTreeWidgetItem* item = tree_->currentItem();
    return item ? item->data(0, kIdRole).toInt() : 0;
}

void ChartPage::reload(int id)
{
    // The current selection is read before the tree is cleared, so it can be selected again below.
    if (id <= 0)
        id = selectedId();
    QVector<c::Account> rows;
    // On a failed read the tree and rows_ stay as they were.
    if (!qv::cashbook::read(dm_, [&] { rows = c::loadChart(dm_.db(), dm_.session, chart_); }))
        return;
    // Items are rebuilt from scratch, so the expanded branches are remembered by account id and
    // restored below.
    QSet<int> expanded;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert((*it)->data(0, kIdRole).toInt());
    // An empty tree means the first build, which opens the federation's principal accounts.
    const bool first = tree_->topLevelItemCount() == 0;

    // clear and setCurrentItem both emit currentItemChanged. loading_ keeps those signals from
    // filling the form while rows_ and the tree do not match.
    loading_ = true;
    rows_ = rows;
    tree_->clear();
    QHash<int, QTreeWidgetItem*> items;
    QTreeWidgetItem* current = nullptr;
    for (const c::Account& a : rows_) {
        // An account whose parent has not been placed yet, including parent 0, goes to the top
        // level. The tree is therefore correct only when loadChart lists parents before their
        // children.
        QTreeWidgetItem* parent = items.value(a.pai);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, a.conta.trimmed());
        item->setData(0, kIdRole, a.id);
        // The federation's accounts read apart from the union's own.
        if (a.principal()) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
        } else if (a.shared()) {
            item->setForeground(0, QColor(0x5f, 0x66, 0x60));
        }
        items.insert(a.id, item);
        if (a.id == id)
            current = item;
        if (expanded.contains(a.id) || (first && a.principal()))
            item->setExpanded(true);
    }
    // When the wanted id is gone, for example after a deletion, the first top-level account is
    // selected.
    if (!current && tree_->topLevelItemCount())
        current = tree_->topLevelItem(0);
    // The ancestors of the selected account are opened so that it is visible.
    for (QTreeWidgetItem* p = current ? current->parent() : nullptr; p; p = p->parent())
        p->setExpanded(true);
    tree_->setCurrentItem(current);
    loading_ = false;
    // The signals during the build were skipped, so the form is filled once here.
    showSelected();
}

void ChartPage::showSelected()
{
    if (loading_)
        return;
    const c::Account* a = selected();
    editing_ = a ? a->id : 0;
    // Signals from both fields are blocked while their text is replaced.
    const QSignalBlocker q1(nome_), q2(contabil_);
    nome_->setText(a ? a->descricao : QString());
    contabil_->setText(a ? a->contabil : QString());
    // With no account, or a locked one, both fields are read-only. The buttons are enabled for any
    // account, so a federation account can still take a sub-account, and a refused deletion comes
    // back as deleteAccount's message.
    const bool locked = !a || a->locked();
    nome_->setReadOnly(locked);
    contabil_->setReadOnly(locked);
    incluir_->setEnabled(a != nullptr);
    excluir_->setEnabled(a != nullptr);
}

QString ChartPage::lockedMessage(c::Field field) const
{
    const c::Account* a = selected();
    if (!a)
        return QString();
    // A principal account gets a refusal for each field, a shared one gets a single refusal, and
    // any other account gets none, meaning it can be edited.
    if (a->principal())
        return field == c::Field::Nome ? c::kPrincipalName : c::kPrincipalReference;
    return a->shared() ? c::kSharedLocked : QString();
}

void ChartPage::save(c::Field field)
{
    // save works on editing_, the account whose fields are shown, not the tree's current item.
    if (loading_ || editing_ <= 0)
        return;
    const c::Account* a = nullptr;
    for (const c::Account& r : rows_)
        if (r.id == editing_)
            a = &r;
    QLineEdit* e = field == c::Field::Nome ? nome_ : contabil_;
    // Unchanged text writes nothing. Enter saves and reloads, and the fields then hold the stored
    // text, so the editingFinished that follows when focus leaves finds no change and returns
    // here.
    if (!a || a->locked() || e->text() == (field == c::Field::Nome ? a->descricao : a->contabil))
        return;
    const int id = editing_;
    const c::Outcome o = c::editAccount(dm_, chart_, id, field, e->text());
    // A cancelled outcome ends without a message.
    if (!o.ok && !o.cancelled)
        dm_.dialogs().message(o.message);
    // The reload also runs on failure, so the field shows the stored value again.
    reload(id);
}

void ChartPage::addChild()
{
    const int parent = selectedId();
    // There is no parent without a selected account.
    if (parent <= 0)
        return;
    const c::Outcome o = c::addAccount(dm_, chart_, parent);
    if (!o.ok) {
        if (!o.cancelled)
            dm_.dialogs().message(o.message);
        return;
    }
    // The new account, identified by o.id, is selected so that it can be named.
    reload(o.id);
    // The new account is named at once.
    nome_->setFocus(Qt::OtherFocusReason);
}

void ChartPage::deleteSelected()
{
    const int id = selectedId();
    if (id <= 0)
        return;
    const c::Outcome o = c::deleteAccount(dm_, chart_, id);
    if (o.ok) {
        // The parent of the deleted account is looked up in rows_ before the reload. For a
        // top-level account it is 0, so reload falls back to the old selection, which is gone, and
        // selects the first account.
        int next = 0;
        for (const c::Account& a : rows_)
            if (a.id == id)
                next = a.pai;
        reload(next);
    } else if (!o.cancelled) {
        dm_.dialogs().message(o.message);
    }
}

bool ChartPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // "+" on the tree adds a sub-account and is consumed, so the tree does not act on it.
    if (watched == tree_ && k->key() == Qt::Key_Plus) {
        addChild();
        return true;
    }
    if (watched == nome_ || watched == contabil_) {
        const c::Field field = watched == nome_ ? c::Field::Nome : c::Field::Referencia;
        const QString refusal = lockedMessage(field);
        // Only keys that edit get the refusal; moving the cursor and copying pass through to the
        // read-only field.
        if (!refusal.isEmpty() && edits(k)) {
            dm_.dialogs().message(refusal);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimized. Only
    // shows driven by the application, such as a tab change, read the chart again.
    if (!event->spontaneous())
        reload();
}

PlanoDeContas::PlanoDeContas(qv::TDM& dm, QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("pcPlanoContas"));
    // The two pages keep their own reads and selections.
    entrada_ = new ChartPage(dm, c::Chart::Entrada, this);
    saida_ = new ChartPage(dm, c::Chart::Saida, this);
    addTab(entrada_, QStringLiteral("Entrada"));
    addTab(saida_, QStringLiteral("Saída"));
}
