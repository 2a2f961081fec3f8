#pragma once
// The program's base look, the same on every workstation.

namespace qv::ui {

// Call once, right after the application object exists.
void applyBaseLook();

}  // namespace qv::ui
