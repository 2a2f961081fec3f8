#include "ui/wheelblock.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTabBar>

namespace qv::ui {

namespace {

class WheelBlock : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && wheelBlockedFor(watched)) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool wheelBlockedFor(QObject* target)
{
    // An open drop-down list still scrolls: it changes nothing until the
    // operator clicks an item, and long lists (the unions) need it.
    if (auto* w = qobject_cast<QWidget*>(target); w && w->window()->windowType() == Qt::Popup)
        return false;
    // Wheel events reach the innermost widget (an item view's viewport, a
    // spin box's line edit), so the owner is found by walking up.
    for (QObject* o = target; o; o = o->parent()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
            || qobject_cast<QTabBar*>(w))
            return true;
        if (w->isWindow())
            return false;
    }
    return false;
}

void installWheelBlock()
{
    static WheelBlock* block = nullptr;
    if (block || !qApp)
        return;
    block = new WheelBlock(qApp);
    qApp->installEventFilter(block);
}

}  // namespace qv::ui
