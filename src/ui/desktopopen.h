#pragma once
// Files handed to the desktop: a written spreadsheet or document opens in
// whatever program the user's desktop has for its kind.

#include <QString>
#include <functional>

namespace qv::ui {

// False when nothing could open it (no program for the kind, no desktop).
bool openWithDesktop(const QString& path);

// Screen tests put a stand-in here, so that no program starts and they can
// see what was opened; an empty function gives the desktop back.
void replaceDesktopOpener(std::function<bool(const QString&)> opener);

}  // namespace qv::ui
