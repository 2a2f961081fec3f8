#pragma once
// The one date field of every screen: "dd/mm/aaaa" typed from an empty
// field (the digits fill the day, month and year in turn), a calendar
// behind the button at its end, and an empty value shown empty. A typed
// text that is not a date between 1900 and 9999 is refused with a message
// and the field goes back to its last date.

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QMenu;

namespace qv {
class Dialogs;
}

namespace qv::ui {

class DateField : public QLineEdit {
    Q_OBJECT
public:
    // Optional digits, on only while the field has the focus: away from
    // it an empty field is empty.
    static const QString kMask;
    static const QString kInvalid;  // the refusal of a typed non-date

    DateField(const QString& objectName, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // The date held, null when the field is empty. A date still being
    // typed counts once it is whole and valid.
    QDate date() const;
    // A null date, an invalid one and the stored empty date 1899-12-30
    // all empty the field.
    void setDate(const QDate& date);
    bool isEmpty() const { return !date().isValid(); }

    // Checks what was typed: an accepted date (or an empty field) is kept,
    // anything else is refused with the message. False when refused.
    bool commit();

    // The calendar behind the button, for tests and for the popup.
    QCalendarWidget* calendar() const { return calendar_; }
    void showCalendar();

signals:
    // A new date was accepted (typed, picked or set); null when emptied.
    void dateChanged(const QDate& date);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool blank() const;  // no digit typed

    qv::Dialogs& dialogs_;
    QDate date_;
    bool checking_ = false;
    QMenu* popup_;
    QCalendarWidget* calendar_;
};

}  // namespace qv::ui
