#pragma once
// What the screen tests share: finding widgets by object name, readable Qt
// values in failures, and a whole run of the program (data module, main
// window, login) up to the main window of a user.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "support/testdb.h"
#include "ui/tflogin.h"
#include "ui/tfprincipal.h"

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace qv::test {

template <class T>
T* find(QObject* root, const char* name)
{
    T* w = root->findChild<T*>(QLatin1String(name));
    if (!w)
        throw std::runtime_error(std::string("no widget ") + name);
    return w;
}

// Runs `act` on the next modal window of type T, inside its own event loop
// (the code under test is blocked in exec() meanwhile). `act` must close it.
template <class T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            act(d);
        }
    });
    timer->start();
}

struct UiSession {
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfPrincipal> principal;
    std::unique_ptr<TfLogin> login;

    // Start-up up to the login window, as the program does it.
    void start(const InstallationSettings& install = test::install())
    {
        login.reset();
        principal.reset();
        dm.reset();  // it closes the shared connection: before the next one opens
        dialogs = ScriptedDialogs();
        dm = std::make_unique<TDM>(install, dialogs);
        dm->start();
        principal = std::make_unique<TfPrincipal>(*dm, dialogs);
        login = std::make_unique<TfLogin>(*dm, dialogs);
    }

    void fill(const QString& codStr, const QString& user, const QString& password)
    {
        auto* list = find<QComboBox>(login.get(), "listSindicatos");
        list->setCurrentIndex(codStr.isEmpty() ? -1 : list->findData(codStr));
        find<QLineEdit>(login.get(), "edtUsuario")->setText(user);
        find<QLineEdit>(login.get(), "edtSenha")->setText(password);
    }

    // "Entrar"; true when the login window accepted.
    bool enter(const QString& codStr, const QString& user, const QString& password)
    {
        fill(codStr, user, password);
        find<QPushButton>(login.get(), "btnEntrar")->click();
        return login->result() == QDialog::Accepted;
    }

    // Logs in and shows the main window active; false (with the messages
    // said) when any step fails.
    bool openMainWindow(const QString& codStr, const QString& user, const QString& password)
    {
        if (!dm)
            start();
        if (!enter(codStr, user, password))
            return false;
        principal->show();
        QApplication::setActiveWindow(principal.get());
        return QTest::qWaitForWindowActive(principal.get());
    }

    QString said() const { return dialogs.messages.join(QStringLiteral(" | ")); }
};

}  // namespace qv::test
