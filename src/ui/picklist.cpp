#include "ui/picklist.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStandardItemModel>

#include "app/datamodule.h"
#include "cashbook/bank.h"
#include "cashbook/operation.h"
#include "ui/fieldrules.h"

namespace qv::ui {

PickList::PickList(const QString& objectName, TDM& dm, Loader loader, QWidget* parent)
    : QComboBox(parent), dm_(dm), loader_(std::move(loader))
{
    setObjectName(objectName);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(14);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Account texts begin with their code and names with the first name:
    // any part of the text finds the entry.
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this] { emit idChosen(currentId()); });
}

PickList* PickList::chart(const QString& objectName, TDM& dm, chart::Chart c, QWidget* parent)
{
    return new PickList(objectName, dm, [c](TDM& d) { return chart::pickItems(d.db(), d.session, c); }, parent);
}

PickList* PickList::bankAccounts(const QString& objectName, TDM& dm, QWidget* parent, Area area)
{
    return new PickList(objectName, dm, [area](TDM& d) { return bank::pickItems(d.db(), d.session, area); }, parent);
}

PickList* PickList::directors(const QString& objectName, TDM& dm, QWidget* parent)
{
    return new PickList(objectName, dm, [](TDM& d) { return people::directors(d.db(), d.session); }, parent);
}

int PickList::currentId() const
{
    const QString typed = currentText();
    if (typed.trimmed().isEmpty())
        return 0;
    int at = currentIndex();
    if (at < 0 || itemText(at) != typed)
        at = findText(typed, Qt::MatchFixedString);
    return at >= 0 ? itemData(at).toInt() : 0;
}

bool PickList::setCurrentId(int id)
{
    int at = id > 0 ? findData(id) : -1;
    if (at < 0 && id > 0 && refill())
        at = findData(id);
    setCurrentIndex(at);
    if (at < 0)
        setEditText(QString());
    return at >= 0;
}

void PickList::clearChoice()
{
    setCurrentIndex(-1);
    setEditText(QString());
}

bool PickList::refill()
{
    pick::Items items;
    if (!cashbook::read(dm_, [&] { items = loader_(dm_); }))
        return false;
    const int chosen = currentId();
    const QString typed = currentText();
    const QSignalBlocker quiet(this);
    clear();
    // All rows in one insertion: added one by one, a list of twenty
    // thousand members keeps the clerk waiting on the model's signals.
    // (The combo box's own model: a pick list never gets another.)
    QList<QStandardItem*> rows;
    rows.reserve(items.size());
    for (const pick::Item& i : items) {
        auto* row = new QStandardItem(i.text);
        row->setData(i.id, Qt::UserRole);
        rows << row;
    }
    qobject_cast<QStandardItemModel*>(model())->invisibleRootItem()->appendRows(rows);
    const int at = chosen > 0 ? findData(chosen) : -1;
    setCurrentIndex(at);
    // A text that named nothing stays as typed: the operation says so.
    if (at < 0)
        setEditText(chosen > 0 ? QString() : typed);
    return true;
}

void PickList::setLoader(Loader loader)
{
    loader_ = std::move(loader);
    fresh_ = false;
}

void PickList::focusInEvent(QFocusEvent* event)
{
    // Entered by the operator; focus coming back from a message box or
    // from the list's own popup is not a new entry (and a failed read
    // would otherwise ask again and again).
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason && !fresh_)
        fresh_ = refill();
    QComboBox::focusInEvent(event);
}

void PickList::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        fresh_ = false;
    QComboBox::focusOutEvent(event);
}

void PickList::showPopup()
{
    if (!fresh_)
        fresh_ = refill();
    QComboBox::showPopup();
}

CounterpartList::CounterpartList(const QString& objectName, TDM& dm, QWidget* parent)
    : PickList(objectName, dm, {}, parent)
{
    upperCase(lineEdit(), people::kNomeMax);
    rebind();
}

void CounterpartList::setKind(people::Kind kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    rebind();
}

void CounterpartList::setByAbbreviation(bool on)
{
    if (on == byAbbreviation_)
        return;
    byAbbreviation_ = on;
    rebind();
}

void CounterpartList::rebind()
{
    const people::Kind k = kind_;
    const bool abbrev = byAbbreviation_;
    setLoader([k, abbrev](TDM& d) { return people::counterparts(d.db(), d.session, k, abbrev); });
    const QSignalBlocker quiet(this);
    clear();
    clearChoice();
}

}  // namespace qv::ui
