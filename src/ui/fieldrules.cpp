#include "ui/fieldrules.h"

#include <QLineEdit>
#include <QValidator>

#include "db/text.h"

namespace qv::ui {

namespace {

enum class Case { Keep, Upper, Lower };

// Changes the text in place while it is validated, so the letters the
// operator sees are the ones stored; and stops typing past the column's
// size, counted in characters. A longer text the program put there (a
// legacy value) is shown whole and can still be shortened: its limit is
// the save's to tell.
class TextRule : public QValidator {
public:
    TextRule(Case c, int maxChars, QLineEdit* edit) : QValidator(edit), case_(c), max_(maxChars)
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { known_ = text::length(t); });
    }
    State validate(QString& input, int&) const override
    {
        if (case_ == Case::Upper)
            input = input.toUpper();
        else if (case_ == Case::Lower)
            input = input.toLower();
        const qsizetype n = text::length(input);
        return max_ > 0 && n > max_ && n > known_ ? Invalid : Acceptable;
    }

private:
    Case case_;
    int max_;
    qsizetype known_ = 0;
};

void rule(QLineEdit* edit, Case c, int maxChars)
{
    delete edit->validator();
    edit->setValidator(new TextRule(c, maxChars, edit));
}

}  // namespace

void upperCase(QLineEdit* edit, int maxChars)
{
    rule(edit, Case::Upper, maxChars);
}

void lowerCase(QLineEdit* edit, int maxChars)
{
    rule(edit, Case::Lower, maxChars);
}

void limitChars(QLineEdit* edit, int maxChars)
{
    rule(edit, Case::Keep, maxChars);
}

}  // namespace qv::ui
