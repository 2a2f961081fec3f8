#pragma once
// Input rules shared by the screens' text fields.

#include <QDate>

class QDateEdit;
class QLineEdit;
class QWidget;

namespace qv::ui {

// What is typed or pasted turns upper-case (lower-case) as it arrives.
// With `maxChars`, typing stops at that many characters (not UTF-16
// units: an emoji counts one); a longer text set by the program stays whole.
void upperCase(QLineEdit* edit, int maxChars = 0);
void lowerCase(QLineEdit* edit, int maxChars = 0);
void limitChars(QLineEdit* edit, int maxChars);

// A date picker "dd/mm/yyyy" whose empty value is 1899-12-30, shown as
// "30/12/1899".
QDateEdit* datePicker(const QString& objectName, QWidget* parent);
void setPickerDate(QDateEdit* edit, const QDate& date);  // null: empty
QDate pickerDate(const QDateEdit* edit);                 // null when empty

}  // namespace qv::ui
