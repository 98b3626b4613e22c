#pragma once

// The one refusal sound of the framework's own edits: a control that refuses
// input beeps here and keeps its old value. The count lets tests see a refusal.

namespace MFCUtil {

void MessageBeep(unsigned type = 0xFFFFFFFFu);
// How many times MessageBeep has sounded in this process.
int MessageBeepCount();

}  // namespace MFCUtil
