/*
 * Hands a local file to the desktop's handler for its kind, or to an installed replacement opener
 * instead.
 */
#include "ui/desktopopen.h"

#include <QDesktopServices>
#include <QUrl>

namespace qv::ui {

namespace {
std::function<bool(const QString&)>& standIn()
{
    static std::function<bool(const QString&)> f;
    return f;
}
}  // namespace

bool openWithDesktop(const QString& path)
{
    // A non-empty replacement takes every call and the desktop is skipped.
    if (standIn())
        return standIn()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void replaceDesktopOpener(std::function<bool(const QString&)> opener)
{
    standIn() = std::move(opener);
}

}  // namespace qv::ui
