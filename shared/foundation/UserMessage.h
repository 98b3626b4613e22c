#pragma once

// How foundation code shows a message box although it knows no windows: the
// window framework installs a function that shows it (and tests install one
// that records it). Without one the message goes to stderr.

#include "foundation/MessageBoxTypes.h"
#include "foundation/String.h"

#include <functional>

namespace WinUtil {

// Shows text with caption; type (MB_...) holds the buttons and the icon.
// Answers the button chosen (IDOK, ...).
using MessageBoxFunction = std::function<int(const Util::String& text, const Util::String& caption, unsigned type)>;

// Installs the function and answers the one it replaces.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);

int ShowMessageBox(const Util::String& text, const Util::String& caption, unsigned type);

}  // namespace WinUtil
