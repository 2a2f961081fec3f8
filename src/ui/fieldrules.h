#pragma once
// Input rules shared by the screens' text fields.

class QLineEdit;

namespace qv::ui {

// What is typed or pasted turns upper-case (lower-case) as it arrives.
// With `maxChars`, typing stops at that many characters (not UTF-16
// units: an emoji counts one); a longer text set by the program stays whole.
void upperCase(QLineEdit* edit, int maxChars = 0);
void lowerCase(QLineEdit* edit, int maxChars = 0);
void limitChars(QLineEdit* edit, int maxChars);
// A money field: entered holding 0 it shows empty, ready for the amount;
// left empty it holds 0 again.
void zeroWhenEmpty(QLineEdit* edit);

}  // namespace qv::ui
