// Start-up: splash, settings, data module, windows, login, main window.

#include <QApplication>
#include <QMessageBox>
#include <QSplashScreen>

#include "app/datamodule.h"
#include "db/settings.h"
#include "ui/artwork.h"
#include "ui/look.h"
#include "ui/qtdialogs.h"
#include "ui/tflogin.h"
#include "ui/tfprincipal.h"

namespace {

int fail(QSplashScreen& splash, const QString& text)
{
    splash.close();
    // The text may hold a file name or the server's words: never markup.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvo"));
    qv::ui::applyBaseLook();
    qv::ui::loadPortuguese();

    QSplashScreen splash(qv::ui::splashPixmap());
    splash.show();
    app.processEvents();

    qv::InstallationSettings install;
    QString why;
    if (!qv::InstallationSettings::load(install, &why))
        return fail(splash, why);

    // The first contact with the server can take seconds on a rural link.
    splash.showMessage(QStringLiteral("Conectando ao servidor..."), Qt::AlignBottom | Qt::AlignHCenter, Qt::white);
    app.processEvents();
    qv::QtDialogs dialogs;
    qv::TDM dm(install, dialogs);
    // The hourglass while an operation talks to the server.
    QObject::connect(&dm, &qv::TDM::busyChanged, &app, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    try {
        dm.start();
    } catch (const qv::db::DbError& e) {
        return fail(splash, qv::failureMessage(e));
    }

    // The main window's creation comes before the login's preparation.
    TfPrincipal principal(dm, dialogs);
    TfLogin login(dm, dialogs);
    splash.clearMessage();
    if (login.exec() != QDialog::Accepted) {
        splash.close();
        return 0;
    }
    principal.show();
    splash.finish(&principal);
    return app.exec();
}
