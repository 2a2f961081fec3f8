/*
 * Builds the widgets the register screens use, each parented to the given widget and named for
 * lookup. Text fields get their rules from fieldrules. Grids keep each row's id under kIdRole on
 * every cell: fillGrid writes the ids, and selectedId, selectId and selectedIds read them from
 * column 0. Two event filters, each owned by its widget, add behaviour. LeaveWatcher runs a
 * callback when focus leaves for a real reason, and EnterMovesDown turns Return and Enter into a
 * step down the grid.
 */
#include "ui/formfields.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include "app/dialogs.h"
#include "ui/fieldrules.h"

namespace qv::ui {

namespace {

// Item role holding a row's id, clear of Qt::UserRole itself.
constexpr int kIdRole = Qt::UserRole + 1;

class LeaveWatcher : public QObject {
public:
    // Parented to the field, so it dies with it; the filter returns false and never swallows the
    // event.
    LeaveWatcher(QWidget* field, std::function<void()> f) : QObject(field), f_(std::move(f))
    {
        field->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to another window, a popup or the menu bar is ignored, so a message box
            // or a combo's list does not trigger f.
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && r != Qt::MenuBarFocusReason)
                f_();
        }
        return false;
    }

private:
    std::function<void()> f_;
};

class EnterMovesDown : public QObject {
public:
    explicit EnterMovesDown(QTableWidget* grid) : QObject(grid), grid_(grid) { grid->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // On the last row Enter is still consumed but the selection stays put.
        const int next = grid_->currentRow() + 1;
        if (next < grid_->rowCount())
            grid_->selectRow(next);
        return true;
    }

private:
    QTableWidget* grid_;
};

}  // namespace

QLineEdit* textField(const char* name, int maxChars, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    limitChars(e, maxChars);
    return e;
}

QLineEdit* moneyField(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    // Starts at zero in the comma-decimal form; zeroWhenEmpty clears it on entry.
    e->setText(QStringLiteral("0,00"));
    // Sized for the widest amount shown plus an 18 px margin.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("R$ 9.999.999,99")) + 18);
    zeroWhenEmpty(e);
    return e;
}

std::optional<qv::Money> typedAmount(qv::Dialogs& dialogs, QLineEdit* field, qv::Money max)
{
    // Empty text reads as zero; text that cannot be read, or an amount over max, yields a message
    // instead of a value.
    const qv::TypedAmount a = qv::readAmount(field->text(), max, qv::EmptyAmount::Zero);
    if (!a.ok()) {
        dialogs.message(a.message);
        field->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return a.value;
}

QLineEdit* upperField(const char* name, int maxChars, QWidget* parent)
{
    // textField already set a limit validator; upperCase deletes it and installs an upper-case one
    // with the same limit.
    QLineEdit* e = textField(name, maxChars, parent);
    upperCase(e, maxChars);
    return e;
}

QLineEdit* digitsField(const char* name, int maxDigits, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // With maxDigits 5 the pattern is [0-9]{0,5}: "" to "12345" are accepted, a sixth digit or any
    // letter is refused.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), e));
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(maxDigits + 2, QLatin1Char('0'))) + 14);
    return e;
}

QLineEdit* maskedField(const char* name, const QString& mask, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setInputMask(mask);
    // Wide enough for the mask and no wider: the masks never grow.
    QString sample = mask;
    // Mask digits are measured as '0': kCpfMask is measured as "000.000.000-00".
    sample.replace(QLatin1Char('9'), QLatin1Char('0'));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(sample) + 18);
    return e;
}

QString maskedText(const QLineEdit* e)
{
    // Unlike text(), displayText keeps the mask's blanks and separators.
    return e->displayText();
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

void onLeave(QWidget* field, std::function<void()> f)
{
    new LeaveWatcher(field, std::move(f));
}

QTableWidget* grid(const char* name, const QStringList& headers, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
    g->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the grid instead of walking its cells.
    g->setTabKeyNavigation(false);
    new EnterMovesDown(g);
    return g;
}

void fillGrid(QTableWidget* g, const QVector<QStringList>& rows, const QVector<int>& ids)
{
    // Read before clearContents deletes the items that hold the ids.
    const int keep = selectedId(g);
    g->clearContents();
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < g->columnCount(); ++c) {
            // A short row gets empty cells, and a row without an id gets 0.
            auto* cell = new QTableWidgetItem(rows[r].value(c));
            cell->setData(kIdRole, ids.value(r));
            g->setItem(r, c, cell);
        }
    }
    g->resizeColumnsToContents();
    // 0 means nothing was selected, so no reselection is tried; an id no longer present is not
    // selected.
    if (keep > 0)
        selectId(g, keep);
}

int selectedId(const QTableWidget* g)
{
    const int row = g->currentRow();
    // A current row alone is not enough: with nothing selected the answer is 0.
    if (row < 0 || row >= g->rowCount() || !g->item(row, 0) || g->selectedItems().isEmpty())
        return 0;
    return g->item(row, 0)->data(kIdRole).toInt();
}

void selectId(QTableWidget* g, int id)
{
    // Linear scan; the first row with the id is selected, and no match leaves the selection as it
    // was.
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->item(r, 0) && g->item(r, 0)->data(kIdRole).toInt() == id) {
            g->selectRow(r);
            return;
        }
    }
}

QList<int> selectedIds(const QTableWidget* g)
{
    QList<int> ids;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0) && g->item(r, 0)->isSelected())
            ids << g->item(r, 0)->data(kIdRole).toInt();
    return ids;
}

}  // namespace qv::ui
