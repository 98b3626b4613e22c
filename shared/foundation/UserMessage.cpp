/*
 * Keeps one message box function for the whole process behind a mutex, with stderr as the
 * fallback.
 */
#include "foundation/UserMessage.h"

#include <cstdio>
#include <mutex>

namespace WinUtil {
namespace {

std::mutex functionMutex;
MessageBoxFunction installed;

}  // namespace

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function)
{
    std::lock_guard<std::mutex> lock(functionMutex);
    std::swap(function, installed);
    return function;
}

int ShowMessageBox(const Util::String& text, const Util::String& caption, unsigned type)
{
    MessageBoxFunction function;
    {
        std::lock_guard<std::mutex> lock(functionMutex);
        // The copy is called after the lock is released, so a function that calls back into this
        // file cannot deadlock.
        function = installed;
    }
    if (function)
        return function(text, caption, type);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return 1;
}

}  // namespace WinUtil
