/*
 * Shows a list of members in a three-column grid and moves its cursor as the user types, picks a
 * search key or walks the list. MemberListModel is a read-only view of a shared, immutable
 * MemberList, with its rows put in the chosen key's order through listRow and gridRow. SearchBlock
 * owns the key buttons, the search text and the grid, and registers itself in a process-wide list
 * so that reloadAll can read the members once and hand the same list to every block. MemberPicker
 * is a combo box over the list its source block holds, refreshed on the block's reloaded signal,
 * and it moves that block's cursor when a member is picked.
 */
#include "ui/searchblock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "ui/fieldrules.h"

using qv::members::MemberList;
using qv::members::SearchKey;

namespace {

// Every SearchBlock alive: the constructor appends itself and the destructor removes itself, so
// reloadAll never reaches a destroyed block.
QList<SearchBlock*>& liveBlocks()
{
    static QList<SearchBlock*> blocks;
    return blocks;
}

// One empty list shared by every model and block, so list_ is never null and rowCount, data and
// the lookups need no null check, even before the first load.
const std::shared_ptr<const MemberList>& emptyList()
{
    static const auto empty = std::make_shared<const MemberList>();
    return empty;
}

}  // namespace

MemberListModel::MemberListModel(QObject* parent) : QAbstractTableModel(parent), list_(emptyList()) {}

// A null list falls back to the shared empty one. The reset tells the views that every row may
// have changed.
void MemberListModel::setList(std::shared_ptr<const MemberList> list)
{
    beginResetModel();
    list_ = list ? std::move(list) : emptyList();
    endResetModel();
}

// Changing the key changes the order of the rows, so the whole model is reset, not only a range of
// rows.
void MemberListModel::setKey(SearchKey key)
{
    beginResetModel();
    key_ = key;
    endResetModel();
}

int MemberListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : list_->size();
}

int MemberListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

// The grid column picks the key of the text, and listRow turns the grid row into the list row
// under the current key's order. A tooltip gets the same text as the cell.
QVariant MemberListModel::data(const QModelIndex& index, int role) const
{
    // A name cut short by the column's width reads whole in its tip.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid())
        return QVariant();
    static const SearchKey columns[] = {SearchKey::Matricula, SearchKey::Nome, SearchKey::Cpf};
    return list_->text(listRow(index.row()), columns[index.column()]);
}

QVariant MemberListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return QStringLiteral("Matrícula");
    case 1: return QStringLiteral("Nome");
    case 2: return QStringLiteral("CPF");
    default: return QVariant();
    }
}

// `triggers` is a mask of Trigger values that decides which of Click, Enter and the navigation
// keys emit memberChosen.
SearchBlock::SearchBlock(qv::TDM& dm, const QString& dataset, int triggers, QWidget* parent)
    : QWidget(parent), dm_(dm), dataset_(dataset), triggers_(triggers), list_(emptyList())
{
    liveBlocks().append(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);

    auto* choice = new QGroupBox(QStringLiteral("Buscar por..."), this);
    choice->setObjectName(QStringLiteral("rgBuscaPor"));
    auto* c = new QHBoxLayout(choice);
    c->setContentsMargins(8, 2, 8, 4);
    keys_ = new QButtonGroup(this);
    const std::pair<const char*, QString> options[] = {{"rbNome", QStringLiteral("Nome")},
                                                        {"rbCPF", QStringLiteral("CPF")},
                                                        {"rbMatricula", QStringLiteral("Matrícula")}};
    // Each button's id is the number keyChosen casts to SearchKey, so the order of options has to
    // follow that enum's values.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(options[i].second, choice);
        b->setObjectName(QLatin1String(options[i].first));
        keys_->addButton(b, i);
        c->addWidget(b);
    }
    c->addStretch();
    // Nome is checked to match the model's default key and the prompt set just below.
    keys_->button(0)->setChecked(true);
    box->addWidget(choice);

    prompt_ = new QLabel(qv::members::searchPrompt(SearchKey::Nome), this);
    prompt_->setObjectName(QStringLiteral("lblPrompt"));
    box->addWidget(prompt_);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("edtBusca"));
    qv::ui::upperCase(text_);
    box->addWidget(text_);

    model_ = new MemberListModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdBusca"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->setWordWrap(false);
    // Tab leaves the list for the next control; the arrows walk it.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    // Fixed row heights keep a list of tens of thousands of members quick.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    QHeaderView* h = grid_->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setHighlightSections(false);
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Filters on the grid (keys, focus), on its viewport (resizes, to refit the columns) and on
    // the text box (focus), all handled in eventFilter.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    text_->installEventFilter(this);
    // Sizes the columns from their minimums, because no list has been measured yet and
    // contentWidth_ is still all zeros.
    fitColumns();
    box->addWidget(grid_, 1);

    connect(keys_, &QButtonGroup::idClicked, this, &SearchBlock::keyChosen);
    connect(text_, &QLineEdit::textChanged, this, &SearchBlock::textChanged);
    connect(text_, &QLineEdit::returnPressed, this, [this] { choose(Enter); });
    connect(grid_, &QTableView::clicked, this, [this] { choose(Click); });
}

SearchBlock::~SearchBlock()
{
    liveBlocks().removeAll(this);
}

namespace {
// One read of the union's members serves every search block.
const QString kSharedList = QStringLiteral("qryConsultaSocios");
}  // namespace

void SearchBlock::reload(int positionOnId)
{
    // Reads the members into a list of this block's own, which no other block shares until follow
    // hands it on.
    adopt(std::make_shared<const MemberList>(MemberList::load(dm_.db(), kSharedList, dm_.session.codStr)),
          positionOnId);
}

// The member under the cursor is taken before the list is replaced, so that it can be found again
// in the new list.
void SearchBlock::adopt(std::shared_ptr<const MemberList> list, int positionOnId)
{
    const int keep = currentId();
    list_ = std::move(list);
    model_->setList(list_);
    // The widest value of each column, measured once per list: only the
    // longest texts can be the widest.
    const QFontMetrics fm = grid_->fontMetrics();
    static const SearchKey columns[] = {SearchKey::Matricula, SearchKey::Nome, SearchKey::Cpf};
    // Counts characters first, then measures in pixels only texts at most four characters shorter
    // than the longest. With a longest name of 30 characters, only names of 26 or more are
    // measured, which saves measuring every row of a large list.
    for (int c = 0; c < 3; ++c) {
        int longest = 0;
        for (int r = 0; r < list_->size(); ++r)
            longest = std::max(longest, int(list_->text(r, columns[c]).size()));
        int widest = fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 16;
        for (int r = 0; r < list_->size(); ++r) {
            const QString t = list_->text(r, columns[c]);
            if (t.size() + 4 >= longest)
                widest = std::max(widest, fm.horizontalAdvance(t) + 14);
        }
        contentWidth_[std::size_t(c)] = widest;
    }
    fitColumns();
    // `positionOnId` wins when the new list has it; otherwise the member that was current, and
    // failing both, the first grid row of a list that isn't empty.
    const int target = list_->rowOfId(positionOnId) >= 0 ? positionOnId : keep;
    if (!setCurrentId(target) && !list_->isEmpty())
        moveTo(0);
    emit reloaded();
}

void SearchBlock::reloadAll()
{
    // Iterates over a copy, so a slot reached through reloaded that creates or destroys a block
    // cannot disturb the loop.
    const QList<SearchBlock*> blocks = liveBlocks();
    if (blocks.isEmpty())
        return;
    // One read of the server for all blocks, made through the first block's data module. Every
    // block then adopts the same shared list.
    qv::TDM& dm = blocks.front()->dm_;
    auto list = std::make_shared<const MemberList>(MemberList::load(dm.db(), kSharedList, dm.session.codStr));
    for (SearchBlock* b : blocks)
        b->adopt(list, 0);
}

SearchKey SearchBlock::key() const
{
    return model_->key();
}

int SearchBlock::currentId() const
{
    const QModelIndex at = grid_->currentIndex();
    // The grid row is mapped back to the list row before the id is read, because the grid shows
    // the list in the key's order.
    return at.isValid() ? list_->id(model_->listRow(at.row())) : 0;
}

void SearchBlock::fitColumns()
{
    // The registration and CPF columns get their measured width, or at least the width of their
    // sample text. The name column takes what is left of the viewport. With a 600 px viewport, 80
    // for Matrícula and 110 for CPF, it gets 410, or its own content width when that is larger, in
    // which case the grid scrolls sideways.
    const QFontMetrics fm = grid_->fontMetrics();
    // Before any list: room for a registration number and a CPF.
    const int matricula = std::max(contentWidth_[0], fm.horizontalAdvance(QStringLiteral("Matrícula")) + 16);
    const int cpf = std::max(contentWidth_[2], fm.horizontalAdvance(QStringLiteral("000.000.000-00")) + 14);
    const int room = grid_->viewport()->width() - matricula - cpf;
    grid_->setColumnWidth(0, matricula);
    grid_->setColumnWidth(1, std::max(contentWidth_[1], room));
    grid_->setColumnWidth(2, cpf);
}

void SearchBlock::showMember(int id)
{
    shownId_ = id;
    // Clearing the selection leaves the grid pointing at no member when the one on the screen
    // isn't listed.
    if (id == 0 || !setCurrentId(id))
        grid_->selectionModel()->clearSelection();
}

bool SearchBlock::setCurrentId(int id)
{
    const int row = list_->rowOfId(id);
    if (row < 0)
        return false;
    // List row to grid row under the current key; returns false without moving when the id isn't
    // listed.
    moveTo(model_->gridRow(row));
    return true;
}

QVariant SearchBlock::currentValue(const QString& column) const
{
    const QModelIndex at = grid_->currentIndex();
    return at.isValid() ? list_->value(model_->listRow(at.row()), column) : QVariant();
}

void SearchBlock::keyChosen(int key)
{
    // The member is taken before the key changes so the cursor can follow him to his row in the
    // new order.
    const int id = currentId();
    prompt_->setText(qv::members::searchPrompt(SearchKey(key)));
    model_->setKey(SearchKey(key));
    setCurrentId(id);
}

void SearchBlock::textChanged(const QString& text)
{
    // locate returns a grid row under the current key, or a negative value when no member matches,
    // and then the cursor stays where it is.
    const int at = list_->locate(key(), text);
    if (at >= 0)
        moveTo(at);
}

void SearchBlock::moveTo(int gridRow)
{
    // Keeps the column the user is in; with no current cell it starts on the name column.
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 1;
    const QModelIndex at = model_->index(gridRow, column);
    grid_->setCurrentIndex(at);
    // Scrolled to by its first column: the list never slides sideways
    // to show a long name and hide the registration number.
    grid_->scrollTo(model_->index(gridRow, 0), QAbstractItemView::EnsureVisible);
}

void SearchBlock::choose(Trigger t)
{
    // Triggers not in the mask given to the constructor are ignored. An empty list (id 0) emits
    // nothing.
    if (!(triggers_ & t))
        return;
    if (const int id = currentId()) {
        // shownId_ is set here, so a later focus-out does not pull the highlight back to the
        // previous member.
        lastTrigger_ = t;
        shownId_ = id;
        emit memberChosen(id);
    }
}

bool SearchBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // Letters typed in the list go to the search text: the list's own
    // search by first letter would move the highlight off the member shown.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        // Printable text without Ctrl or Alt goes to the search box, which then locates a member
        // through textChanged. Shortcuts still reach the grid.
        auto* k = static_cast<QKeyEvent*>(event);
        const QString typed = k->text();
        if (!typed.isEmpty() && typed[0].isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            text_->setFocus(Qt::OtherFocusReason);
            text_->insert(typed);
            return true;
        }
    }
    // Leaving the search (its text or its list) for anything outside it,
    // without choosing, puts the highlight back on the member shown.
    if ((watched == text_ || watched == grid_) && event->type() == QEvent::FocusOut && shownId_ != 0) {
        // The widget that takes the focus. Moving between the text box and the grid keeps the
        // browsed row.
        QWidget* next = QApplication::focusWidget();
        if (next != grid_ && next != text_ && currentId() != shownId_)
            setCurrentId(shownId_);
    }
    if (watched == grid_ && event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // On release and not on auto-repeat: holding an arrow walks the list and hands over
            // one member, the one it stops on.
            if (!k->isAutoRepeat())
                choose(NavigationKeys);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Its own model over the source's shared list, showing the name column. The cursor is shared only
// through setCurrentId on the source.
MemberPicker::MemberPicker(SearchBlock& source, qv::Dialogs& dialogs, QWidget* parent)
    : QComboBox(parent), source_(source), dialogs_(dialogs), model_(new MemberListModel(this))
{
    model_->setList(source.sharedList());
    setModel(model_);
    setModelColumn(1);
    // After the source reloads, the picker keeps the member it showed when he is still listed,
    // else shows none (-1).
    connect(&source, &SearchBlock::reloaded, this, [this] {
        const int id = pickedId();
        model_->setList(source_.sharedList());
        const int row = model_->list().rowOfId(id);
        setCurrentIndex(row >= 0 ? model_->gridRow(row) : -1);
    });
    connect(this, &QComboBox::activated, this, &MemberPicker::picked);
}

int MemberPicker::pickedId() const
{
    // 0 when nothing is picked.
    return currentIndex() >= 0 ? model_->list().id(model_->listRow(currentIndex())) : 0;
}

void MemberPicker::picked(int index)
{
    // A negative row, such as for index -1, does nothing.
    const int row = model_->listRow(index);
    if (row < 0)
        return;
    const int id = model_->list().id(row);
    source_.setCurrentId(id);
    // The warning is shown before memberPicked is emitted, so the message comes before whatever
    // the receiver does with the member.
    if (auto warning = model_->list().arrearsWarning(row))
        dialogs_.message(*warning);
    emit memberPicked(id);
}
