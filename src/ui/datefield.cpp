#include "ui/datefield.h"


#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include "app/dialogs.h"
#include "db/dates.h"

namespace qv::ui {

namespace {

const QDate kFirst(1900, 1, 1);
const QDate kLast(9999, 12, 31);

// A small calendar sheet for the field's button.
QIcon calendarIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x4a, 0x55, 0x4d), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.5, 1.5);
    p.fillRect(QRectF(2, 3, 12, 3), QColor(0x3d, 0x8b, 0x4e));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x55, 0x4d));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(4 + col * 3.2, 8 + row * 3, 2, 2));
    return QIcon(pm);
}

}  // namespace

const QString DateField::kMask = QStringLiteral("99/99/9999");
const QString DateField::kInvalid = QStringLiteral("Data inválida! Digite a data no formato dd/mm/aaaa.");

DateField::DateField(const QString& objectName, qv::Dialogs& dialogs, QWidget* parent)
    : QLineEdit(parent), dialogs_(dialogs)
{
    setObjectName(objectName);
    // The mask of optional digits is on only while the field has the
    // focus: what is typed fills the day first, and an empty field away
    // from the focus reads empty.
    setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    setToolTip(QStringLiteral("dd/mm/aaaa"));

    popup_ = new QMenu(this);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(objectName + QStringLiteral("Calendario"));
    calendar_->setDateRange(kFirst, kLast);
    calendar_->setGridVisible(true);
    auto* holder = new QWidgetAction(popup_);
    holder->setDefaultWidget(calendar_);
    popup_->addAction(holder);
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& d) {
        popup_->close();
        setDate(d);
        setFocus(Qt::PopupFocusReason);
    });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) {
        popup_->close();
        setDate(d);
    });

    QAction* open = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    open->setObjectName(objectName + QStringLiteral("Abrir"));
    open->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    connect(open, &QAction::triggered, this, &DateField::showCalendar);

    // Wide enough for the date and the button, no wider.
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 44);
}

QDate DateField::date() const
{
    bool ok = false;
    const QDate typed = dates::fromScreen(displayText(), &ok);
    if (ok && (!typed.isValid() || (typed >= kFirst && typed <= kLast)))
        return typed;
    return date_;
}

void DateField::setDate(const QDate& date)
{
    const QDate d = date.isValid() && date != dates::kEmpty ? date : QDate();
    if (!hasFocus())
        setInputMask(QString());
    setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    setCursorPosition(0);
    if (d != date_) {
        date_ = d;
        emit dateChanged(date_);
    }
}

bool DateField::commit()
{
    bool ok = false;
    const QString text = displayText();
    const QDate typed = dates::fromScreen(text, &ok);
    // 30/12/1899 typed by hand is the stored form of "no date", not a date
    // the clerk can mean: refused like any other day before 1900.
    if (ok && (typed.isValid() ? typed >= kFirst && typed <= kLast : blank())) {
        setDate(typed);
        return true;
    }
    if (checking_)
        return false;
    checking_ = true;
    // The box takes the focus from the field: that loss is not a new check.
    dialogs_.message(kInvalid);
    setDate(date_);
    checking_ = false;
    return false;
}

void DateField::showCalendar()
{
    const QDate d = date();
    const QDate today = QDate::currentDate();
    calendar_->setSelectedDate(d.isValid() ? d : today);
    // An empty date opens on today's month, not on 1900.
    calendar_->setCurrentPage((d.isValid() ? d : today).year(), (d.isValid() ? d : today).month());
    popup_->popup(mapToGlobal(QPoint(0, height())));
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || checking_)
        return;
    commit();
    if (!hasFocus()) {
        const QDate d = date_;
        setInputMask(QString());
        setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    }
}

bool DateField::blank() const
{
    QString digits = displayText();
    digits.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    return digits.isEmpty();
}

void DateField::focusInEvent(QFocusEvent* event)
{
    if (inputMask().isEmpty())
        setInputMask(kMask);
    QLineEdit::focusInEvent(event);
    // Reached by Tab, the whole date is taken: what is typed replaces it
    // from the day on.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason) {
        if (blank())
            setCursorPosition(0);
        else
            selectAll();
    }
}

void DateField::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // A click anywhere in an empty field starts the date at its day.
    if (blank())
        setCursorPosition(0);
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) || event->key() == Qt::Key_F4) {
        showCalendar();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        // Enter also belongs to the form (a default button, a grid's save).
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace qv::ui
