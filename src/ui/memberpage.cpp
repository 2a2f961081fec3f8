#include "ui/memberpage.h"

#include <QShowEvent>
#include <QTimer>

#include "app/datamodule.h"

namespace qv::ui {

MemberPage::MemberPage(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs)
{
}

void MemberPage::setMember(int idSocio)
{
    idSocio_ = idSocio;
    stale_ = true;
    if (isVisible()) {
        stale_ = false;
        reload();
    }
}

void MemberPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // After the events of the same click: coming back to the members tab
    // reloads the member (and this page with it) right after the show, and
    // the page is then read once, not twice.
    QTimer::singleShot(0, this, [this] {
        if (stale_ && isVisible()) {
            stale_ = false;
            reload();
        }
    });
}

void MemberPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        stale_ = true;
}

bool MemberPage::run(const std::function<void()>& work)
{
    try {
        return dm_.run(work);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return false;
    }
}

}  // namespace qv::ui
