#pragma once
// "Acesso ao Sistema": the window in front of the login logic.

#include <QDialog>
#include <QPointer>

#include "app/login.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qv {
class ServerModuleLink;
}

class TfLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNormalHeight = 202;
    static constexpr int kEnlargedHeight = 247;

    // Runs the preparation at once: the server-module check, the version
    // check and the union list. When it fails the window never accepts
    // input: exec() returns Rejected straight away.
    TfLogin(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfLogin() override;

    bool ready() const { return ready_; }
    int exec() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void prepare();
    void entrar();
    void toggleServerField();

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::Login login_;
    bool ready_ = false;
    QPointer<qv::ServerModuleLink> link_;

    QComboBox* sindicatos_ = nullptr;
    QLineEdit* usuario_ = nullptr;
    QLineEdit* senha_ = nullptr;
    QPushButton* entrar_ = nullptr;
    QLineEdit* servidor_ = nullptr;
};
