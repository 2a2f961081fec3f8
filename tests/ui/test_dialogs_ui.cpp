// The program's boxes show their texts as plain text: a name typed with
// markup in it is shown as typed.

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/qtdialogs.h"

namespace {

// The text holds a bold tag, an entity and an italic tag, so only a label in plain format shows
// exactly these characters.
const QString kMarkup = QStringLiteral("Sócio <b>NEGRITO</b> &amp; <i>x</i>");

// Looks at the box the call opens, then closes it.
QStringList labelsOfTheNextBox(const std::function<void()>& open)
{
    QStringList seen;
    // A zero-delay timer fires only once an event loop runs, and the first loop is the one the
    // modal box starts inside open(). The lambda therefore sees the box while it is up, and
    // closing the box lets open() return.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        // Each non-empty label is kept as "plain|text" or "rich|text", so one string checks both
        // the format and the exact text.
        for (QLabel* l : box->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                seen << QStringLiteral("%1|%2").arg(l->textFormat() == Qt::PlainText ? "plain" : "rich", l->text());
        // QMessageBox is tried first because it is also a QDialog; any other dialog, such as the
        // input box, is rejected instead.
        if (auto* m = qobject_cast<QMessageBox*>(box))
            m->done(QMessageBox::Ok);
        else if (auto* d = qobject_cast<QDialog*>(box))
            d->reject();
    });
    open();
    return seen;
}

TEST(DialogsUi, TextsArePlain)
{
    qv::QtDialogs dialogs;
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"message", [&] { dialogs.message(kMarkup); }},
        {"question", [&] { dialogs.ask(QStringLiteral("Pergunta!"), kMarkup); }},
        {"destructive question", [&] { dialogs.askDestructive(QStringLiteral("Pergunta!"), kMarkup); }},
        {"input", [&] { dialogs.input(QStringLiteral("Motivo"), kMarkup, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList labels = labelsOfTheNextBox(c.open);
        // A case passes only if some label shows the markup unchanged in plain format; on failure
        // every label collected is printed.
        EXPECT_TRUE(labels.contains(QStringLiteral("plain|") + kMarkup)) << labels.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
