// quorvo-shot OUT.png [SCREEN] [UNION USER PASSWORD]
// Builds the program's real windows against the configured installation
// and saves a picture of one of them. SCREEN is "splash", "login",
// "login-servidor" (the login with the server field unlocked) or the caption of a main tab
// (default "Sócios"), optionally followed by "/" and a sub-tab caption, or
// "Sócios#TEXT": the member search of that tab finds TEXT and loads it, or
// "TAB@BUTTON": the button (or picture) of that object name is clicked and the dialog it
// opens is pictured.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "app/datamodule.h"
#include "db/settings.h"
#include "ui/artwork.h"
#include "ui/look.h"
#include "ui/tflogin.h"
#include "ui/tfprincipal.h"

namespace {

// Says every message on stderr, answers No and gives the one prepared input.
class EchoDialogs : public qv::Dialogs {
public:
    QString nextInput;
    void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool ask(const QString&, const QString& text) override
    {
        std::fprintf(stderr, "question (answered No): %s\n", qPrintable(text));
        return false;
    }
    std::optional<QString> input(const QString&, const QString&, bool) override { return nextInput; }
    void openUrl(const QString&) override {}
};

bool selectTab(QTabWidget* tabs, const QString& caption)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == caption) {
            tabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

int save(QWidget* w, const QString& out)
{
    QApplication::processEvents();
    if (!w->grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvo"));
    qv::ui::applyBaseLook();
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvo-shot OUT.png [SCREEN] [UNION USER PASSWORD]\n");
        return 2;
    }
    const QString out = args[1];
    const QString screen = args.value(2, QStringLiteral("Sócios"));
    const QString codStr = args.value(3, QStringLiteral("2151"));
    const QString user = args.value(4, QStringLiteral("MASTER"));
    const QString password = args.value(5, QStringLiteral("lavrana"));
    if (screen == QStringLiteral("splash"))
        return qv::ui::splashPixmap().save(out) ? 0 : 1;

    qv::InstallationSettings install;
    QString why;
    if (!qv::InstallationSettings::load(install, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    EchoDialogs dialogs;
    qv::TDM dm(install, dialogs);
    try {
        dm.start();
    } catch (const qv::db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    TfPrincipal principal(dm, dialogs);
    TfLogin login(dm, dialogs);
    if (!login.ready())
        return 1;
    login.show();

    if (screen.startsWith(QStringLiteral("login"))) {
        if (screen == QStringLiteral("login-servidor")) {
            dialogs.nextInput = install.accessCode;
            QWidget* banner = login.findChild<QWidget*>(QStringLiteral("imgLogin"));
            const QPointF at(10, 10);
            QMouseEvent dbl(QEvent::MouseButtonDblClick, at, banner->mapToGlobal(at), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(banner, &dbl);
        }
        return save(&login, out);
    }

    auto* sindicatos = login.findChild<QComboBox*>(QStringLiteral("listSindicatos"));
    sindicatos->setCurrentIndex(sindicatos->findData(codStr));
    login.findChild<QLineEdit*>(QStringLiteral("edtUsuario"))->setText(user);
    login.findChild<QLineEdit*>(QStringLiteral("edtSenha"))->setText(password);
    login.findChild<QPushButton*>(QStringLiteral("btnEntrar"))->click();
    if (login.result() != QDialog::Accepted) {
        std::fprintf(stderr, "login refused\n");
        return 1;
    }
    principal.show();
    const QString clicked = screen.section(QLatin1Char('@'), 1);
    const QString target = screen.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const QString search = screen.section(QLatin1Char('#'), 1);
    const QString mainTab = target.section(QLatin1Char('/'), 0, 0);
    const QString subTab = target.section(QLatin1Char('/'), 1);
    auto* pc = principal.findChild<QTabWidget*>(QStringLiteral("pcPrincipal"));
    if (!selectTab(pc, mainTab)) {
        std::fprintf(stderr, "no tab %s\n", qPrintable(mainTab));
        return 1;
    }
    if (!subTab.isEmpty()) {
        bool found = false;
        for (QTabWidget* sub : pc->currentWidget()->findChildren<QTabWidget*>())
            found = found || selectTab(sub, subTab);
        if (!found) {
            std::fprintf(stderr, "no sub-tab %s\n", qPrintable(subTab));
            return 1;
        }
    }
    if (!search.isEmpty()) {
        auto* text = pc->currentWidget()->findChild<QLineEdit*>(QStringLiteral("edtBusca"));
        if (!text) {
            std::fprintf(stderr, "no member search on %s\n", qPrintable(mainTab));
            return 1;
        }
        text->setText(search);
        QMetaObject::invokeMethod(text, "returnPressed");
    }
    if (!clicked.isEmpty()) {
        auto* b = principal.findChild<QWidget*>(clicked);
        if (!b) {
            std::fprintf(stderr, "no button %s\n", qPrintable(clicked));
            return 1;
        }
        int rc = 1;
        QTimer::singleShot(500, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                rc = save(dialog, out);
                dialog->close();
            }
        });
        if (auto* button = qobject_cast<QAbstractButton*>(b)) {
            button->click();
        } else {
            // A picture that opens a dialog when clicked, as the union's logo.
            const QPointF at(5, 5);
            QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(b, &release);
        }
        principal.close();
        return rc;
    }
    int rc = save(&principal, out);
    // Leave as the program would, so the picture run is an ordinary session.
    principal.close();
    return rc;
}
