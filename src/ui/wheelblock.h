#pragma once
// The mouse wheel changes nothing anywhere in the program: no grid
// scrolls, no list, combo box, number or date moves by the wheel.

class QObject;

namespace qv::ui {

// Installs the filter on the application once; later calls do nothing.
void installWheelBlock();
// True when a wheel turned over `target` would be swallowed.
bool wheelBlockedFor(QObject* target);

}  // namespace qv::ui
