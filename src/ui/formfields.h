#pragma once
// Pieces the register screens are made of: typed, upper-case and masked
// fields, captions, read-only grids whose rows carry their ids, and the
// reaction to the operator leaving a field.

#include <QString>
#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

#include "db/money.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace qv {
class Dialogs;
}

namespace qv::ui {

inline const QString kCpfMask = QStringLiteral("999.999.999-99");
inline const QString kCnpjMask = QStringLiteral("99.999.999/9999-99");
inline const QString kFoneMask = QStringLiteral("(99)99999-9999");

// `maxChars`: the column's size in characters (see fieldrules.h).
QLineEdit* textField(const char* name, int maxChars, QWidget* parent);
QLineEdit* upperField(const char* name, int maxChars, QWidget* parent);
// Only digits, at most `maxDigits` of them.
QLineEdit* digitsField(const char* name, int maxDigits, QWidget* parent);
// A field typed through a mask, as wide as the mask.
QLineEdit* maskedField(const char* name, const QString& mask, QWidget* parent);
// The text as the mask shows it, blanks included ("   .   .   -  " when
// nothing was typed): the form in which masked values are stored.
QString maskedText(const QLineEdit* e);
// An amount (or a two-decimal quantity) typed by the operator: right
// aligned, as wide as its largest value, empty standing for 0.
QLineEdit* moneyField(const char* name, QWidget* parent);
// What was typed into such a field (empty is 0), bounded by `max`; a
// refusal is told and the field takes the focus.
std::optional<qv::Money> typedAmount(qv::Dialogs& dialogs, QLineEdit* field, qv::Money max);
// A caption aligned to the field on its right.
QLabel* caption(const QString& text, QWidget* parent);
QPushButton* button(const char* name, const QString& text, QWidget* parent);

// `f` runs when the operator leaves the field (Tab, a click elsewhere),
// not when a message box or a popup takes the focus for a moment.
void onLeave(QWidget* field, std::function<void()> f);

// A read-only grid of whole rows, one selected at a time; Enter moves to
// the next row.
QTableWidget* grid(const char* name, const QStringList& headers, QWidget* parent);
// Fills the grid, each row carrying its id; the row selected before stays
// selected when it is still there.
void fillGrid(QTableWidget* grid, const QVector<QStringList>& rows, const QVector<int>& ids);
// The selected row's id; 0 when the grid is empty or nothing is selected.
int selectedId(const QTableWidget* grid);
void selectId(QTableWidget* grid, int id);
// The ids of every selected row, top to bottom (grids that select several).
QList<int> selectedIds(const QTableWidget* grid);

}  // namespace qv::ui
