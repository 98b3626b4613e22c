#pragma once

// WM_GETTEXT's answer for a composite control: copies the text into the
// caller's buffer (wParam characters, the terminator included) and answers
// the number of characters copied.

#include "foundation/String.h"
#include "uiframework/core/Messages.h"

#include <functional>

namespace MFCUtil {

LRESULT CopyTextToMessageBuffer(const Util::String& text, WPARAM bufferSize, LPARAM buffer);

// WM_SETTEXT (lParam a C string; answers setTextAnswer), WM_GETTEXT and
// WM_GETTEXTLENGTH for a control whose text is not its own window's; false for
// any other message.
struct TextAccess {
    std::function<Util::String()> get;
    std::function<void(const Util::String&)> set;
    LRESULT setTextAnswer = 1;
};
bool AnswerTextMessage(const TextAccess& access, unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace MFCUtil
