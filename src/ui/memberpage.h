#pragma once
// A sub-tab of the member record that shows one member's rows. Only the
// sub-tab on show reads the database: a member loaded or a screen reset
// while it is hidden is read when it comes into view, and coming back to
// it reads its rows again.

#include <QWidget>
#include <functional>

namespace qv {
class Dialogs;
class TDM;
}  // namespace qv

namespace qv::ui {

class MemberPage : public QWidget {
    Q_OBJECT
public:
    MemberPage(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // The member on the record (0: none). Read now when on show.
    void setMember(int idSocio);
    int idSocio() const { return idSocio_; }
    // Reads the member's rows again and clears the inputs.
    virtual void reload() = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Runs a database call through the lost-link handler, showing the
    // client's message when it fails. False when it did not complete.
    bool run(const std::function<void()>& work);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;

private:
    int idSocio_ = 0;
    bool stale_ = true;
};

}  // namespace qv::ui
