#include "ui/fieldrules.h"

#include <QEvent>
#include <QLineEdit>
#include <QValidator>

#include "db/money.h"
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

class ZeroWhenEmpty : public QObject {
public:
    explicit ZeroWhenEmpty(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const auto a = Money::parse(edit_->text());
            if (!a || a->isZero())
                edit_->clear();
        } else if (event->type() == QEvent::FocusOut && edit_->text().trimmed().isEmpty()) {
            edit_->setText(Money().toPlain());
        }
        return false;
    }

private:
    QLineEdit* edit_;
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

void zeroWhenEmpty(QLineEdit* edit)
{
    new ZeroWhenEmpty(edit);
}

}  // namespace qv::ui
