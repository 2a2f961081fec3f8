#include "ui/fieldrules.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QValidator>

#include "db/dates.h"

namespace qv::ui {

namespace {

// Changes the text in place while it is validated, so the letters the
// operator sees are the ones stored.
class CaseValidator : public QValidator {
public:
    CaseValidator(bool upper, QObject* parent) : QValidator(parent), upper_(upper) {}
    State validate(QString& input, int&) const override
    {
        input = upper_ ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    bool upper_;
};

// The calendar of an empty date opens on today's month, not on 1899.
class TodayPage : public QObject {
public:
    TodayPage(QDateEdit* edit) : QObject(edit), edit_(edit) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && edit_->date() == dates::kEmpty) {
            const QDate today = QDate::currentDate();
            static_cast<QCalendarWidget*>(watched)->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

private:
    QDateEdit* edit_;
};

}  // namespace

void upperCase(QLineEdit* edit)
{
    edit->setValidator(new CaseValidator(true, edit));
}

void lowerCase(QLineEdit* edit)
{
    edit->setValidator(new CaseValidator(false, edit));
}

QDateEdit* datePicker(const QString& objectName, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(objectName);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setMinimumDate(dates::kEmpty);
    d->setDate(dates::kEmpty);
    d->calendarWidget()->installEventFilter(new TodayPage(d));
    return d;
}

void setPickerDate(QDateEdit* edit, const QDate& date)
{
    edit->setDate(date.isValid() ? date : dates::kEmpty);
}

QDate pickerDate(const QDateEdit* edit)
{
    const QDate d = edit->date();
    return d == dates::kEmpty ? QDate() : d;
}

}  // namespace qv::ui
