/*
 * Answers the window text messages through a control's get and set callbacks; a false answer
 * leaves the message to the caller.
 */
#include "uiframework/controls/TextMessages.h"

#include <algorithm>
#include <cstring>

namespace MFCUtil {

LRESULT CopyTextToMessageBuffer(const Util::String& text, WPARAM bufferSize, LPARAM buffer)
{
    auto* target = reinterpret_cast<char*>(buffer);
    if (!target || bufferSize == 0)
        return 0;
    // One place is kept for the terminator: "abcdef" with bufferSize 5 copies "abcd" and returns
    // 4. The zero size returned above would wrap around here.
    const size_t count = std::min<size_t>(text.size(), bufferSize - 1);
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
    return static_cast<LRESULT>(count);
}

bool AnswerTextMessage(const TextAccess& access, unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_SETTEXT:
        access.set(lParam ? reinterpret_cast<const char*>(lParam) : "");
        *result = access.setTextAnswer;
        return true;
    case WM_GETTEXT:
        *result = CopyTextToMessageBuffer(access.get(), wParam, lParam);
        return true;
    case WM_GETTEXTLENGTH:
        *result = static_cast<LRESULT>(access.get().size());
        return true;
    default:
        // *result stays untouched.
        return false;
    }
}

}  // namespace MFCUtil
