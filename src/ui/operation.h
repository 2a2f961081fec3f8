#pragma once
// Screens run their database work through the data module's lost-link
// handler and tell the user, in plain Portuguese, when it fails.

#include <functional>

namespace qv {
class TDM;
}

namespace qv::ui {

// dm.run(work); a failed statement is told with failureMessage. False when
// the work did not complete (failed, or the link was given up).
bool runReported(qv::TDM& dm, const std::function<void()>& work);

}  // namespace qv::ui
