#pragma once
// The eight looks a user chooses under "Alerar a aparência": the
// platform's own, and seven colour schemes over the program's base style.
// A look follows the user: it is applied at every login.

#include <QPalette>
#include <QStringList>

namespace qv::ui {

// "Original", "Ametista", ... in the order of their index (Usa.aparencia).
const QStringList& lookCaptions();

// The palette of a look; index 0 ("Original") gives the platform style's own.
QPalette lookPalette(int index);

// Applies a look to the whole program at once. An index outside 0..7 (a
// value stored by hand) gives "Original".
void applyLook(int index);

}  // namespace qv::ui
