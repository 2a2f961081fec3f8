#include "ui/look.h"

#include <QApplication>
#include <QStyleFactory>

namespace qv::ui {

void applyBaseLook()
{
    // Fusion draws alike on every platform, so what the staff see matches
    // the manuals and the pictures the federation sends out.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
}

}  // namespace qv::ui
