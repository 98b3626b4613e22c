#pragma once

// How a window answers a user typing into an edit: letters posted to the edit
// at a typing pace while its caret blinks, and a 5 ms tick in the same event
// loop whose longest gap is how long a keystroke may have waited; then as
// long again with the caret blinking and nothing else (no key, no tick), the
// main thread's processor time being the cost of a window that merely waits.

#include "Timing.h"

#include <vector>

class QLineEdit;

namespace Bench {

struct Typing {
    std::vector<double> longestGaps;  // each run's longest gap while typing, ms
    Spread typingCpuShare;            // the main thread's processor time / wall time, typing
    std::vector<double> waitingCpuShares;  // the same with the caret blinking and no key, each run
    int keys = 0;                     // keys typed in each run
};

// `repetitions` runs of typing into the edit (which takes the focus); the
// edit's text is put back after each.
Typing MeasureTyping(int repetitions, QLineEdit& edit);

}  // namespace Bench
