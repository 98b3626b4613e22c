#include "uiframework/app/WindowlessStart.h"

#include "uiframework/core/Responder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace MFCUtil {
namespace {

bool Named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

bool DisplayNamed(int argc, const char* const* argv)
{
    if (Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("QT_QPA_PLATFORM"))
        return true;
    for (int index = 1; index < argc; ++index)
        if (std::strcmp(argv[index], "-platform") == 0 || std::strcmp(argv[index], "--platform") == 0)
            return true;
    return false;
}

int RefuseWithoutDisplay(const char* program)
{
    std::fprintf(stderr, "%s: no display to show a window on (DISPLAY is not set); nothing was done.\n", program);
    return 1;
}

void TellUnattendedMessagesOnStandardError()
{
    CResponder::Instance().SetUnattendedListener([](const Question& question) {
        if (question.kind == Question::Kind::MessageBox)
            std::fprintf(stderr, "%s\n", question.text.toLocal8Bit().constData());
    });
}

}  // namespace MFCUtil
