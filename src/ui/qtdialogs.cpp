#include "ui/qtdialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace qv {

namespace {
// A box may open while an operation holds the wait cursor: the user is
// being asked, so the pointer says the program waits for him, not for the
// server, until the box is closed.
struct ArrowWhileAsking {
    ArrowWhileAsking() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowWhileAsking() { QApplication::restoreOverrideCursor(); }
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;
};
}  // namespace

QWidget* QtDialogs::owner()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// Texts carry names and values typed by people: a member called "<b>" is
// shown as typed, never read as markup.
void QtDialogs::message(const QString& text)
{
    // An empty box tells the user nothing; whatever failed says so elsewhere.
    if (text.trimmed().isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);
    const ArrowWhileAsking arrow;
    box.exec();
}

bool QtDialogs::question(const QString& title, const QString& text, bool yesByDefault)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, owner());
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    box.setDefaultButton(yesByDefault ? yes : no);
    box.setEscapeButton(no);
    const ArrowWhileAsking arrow;
    box.exec();
    return box.clickedButton() == yes;
}

bool QtDialogs::ask(const QString& title, const QString& text)
{
    return question(title, text, true);
}

bool QtDialogs::askDestructive(const QString& title, const QString& text)
{
    return question(title, text, false);
}

std::optional<QString> QtDialogs::input(const QString& title, const QString& label, bool secret)
{
    QInputDialog dlg(owner());
    dlg.setWindowTitle(title);
    dlg.setLabelText(label);
    for (QLabel* l : dlg.findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancelar"));
    const ArrowWhileAsking arrow;
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

void QtDialogs::openUrl(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}

}  // namespace qv
