#pragma once

// Waits on the user-interface thread until a condition holds, handling events
// as they come. A worker that calls over to this thread (a progress step, a
// status line) is answered at once, where a wait that sleeps between looks
// keeps it waiting for the next look.

#include <functional>

namespace UiCheck {

// True once done() holds; false when timeoutMs passed first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace UiCheck
