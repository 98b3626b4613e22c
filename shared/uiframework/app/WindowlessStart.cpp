/*
 * Settles, around the making of the application object, whether a program can show windows, and
 * turns a failure there into one line on standard error and status 1. The guard's constructor puts
 * in a message handler that ends the process on a fatal message and queues the others; its
 * destructor puts the earlier handler back and replays the queue in order. Both work on file-level
 * state, so two guards must not overlap.
 */
#include "uiframework/app/WindowlessStart.h"

#include "uiframework/core/Responder.h"

#include <QtGlobal>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace MFCUtil {
namespace {

bool Named(const char* variable)
{
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as not named.
    return value && *value;
}

void SayNothingWasDone(const char* program, const std::string& why)
{
    std::fprintf(stderr, "%s: no display to show a window on (%s); nothing was done.\n", program, why.c_str());
}

// The guard's state: one application object is made at a time.
const char* guardedProgram = nullptr;
QtMessageHandler handlerBefore = nullptr;
struct HeldMessage {
    QtMsgType type;
    QString file, function, category, text;
    int line;
};
std::vector<HeldMessage>& HeldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

void HoldOrRefuse(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // The platform could not be set up: the display named does not answer.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* x11 = std::getenv("DISPLAY");
        // An empty variable is passed over: with WAYLAND_DISPLAY empty and DISPLAY set to ":7",
        // the line says "DISPLAY :7 does not answer".
        const std::string display = wayland && *wayland ? std::string("WAYLAND_DISPLAY ") + wayland
                                    : x11 && *x11       ? std::string("DISPLAY ") + x11
                                                        : std::string("the platform chosen");
        SayNothingWasDone(guardedProgram, display + " does not answer");
        // _Exit runs no destructors or exit handlers and need not flush streams, so buffered
        // output is written out first.
        std::fflush(stdout);
        std::_Exit(1);
    }
    // The context's pointers may not outlive this call, so their texts are copied; a null one
    // becomes an empty string.
    HeldMessages().push_back({type, QString::fromUtf8(context.file), QString::fromUtf8(context.function),
                              QString::fromUtf8(context.category), text, context.line});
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
    SayNothingWasDone(program, "DISPLAY is not set");
    return 1;
}

UnansweredDisplayGuard::UnansweredDisplayGuard(const char* program)
{
    // Only the pointer is kept: the name must stay valid until the guard goes.
    guardedProgram = program;
    handlerBefore = qInstallMessageHandler(HoldOrRefuse);
}

UnansweredDisplayGuard::~UnansweredDisplayGuard()
{
    // This comes first, or the replay below would land in the held list again.
    qInstallMessageHandler(handlerBefore);
    std::vector<HeldMessage> held;
    held.swap(HeldMessages());
    for (const HeldMessage& message : held) {
        // The context keeps bare pointers, so these arrays must live until the message is output.
        const QByteArray file = message.file.toUtf8(), function = message.function.toUtf8(),
                         category = message.category.toUtf8();
        const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), message.line,
                                         function.isEmpty() ? nullptr : function.constData(),
                                         category.isEmpty() ? nullptr : category.constData());
        qt_message_output(message.type, context, message.text);
    }
    guardedProgram = nullptr;
}

int RunWhereFoldersCanBeMade(const char* program, const std::function<void()>& make, const std::function<int()>& run)
{
    // Only std::system_error, which includes std::filesystem::filesystem_error, is caught here and
    // below; other exceptions reach the caller.
    try {
        make();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "%s: the folders for its settings and files cannot be made (%s); nothing was done.\n",
                     program, error.what());
        return 1;
    }
    // Once it runs, the program may have done part of its work.
    try {
        return run();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "%s: stopped by a failure of the system (%s); what it did before stays done.\n",
                     program, error.what());
        return 1;
    }
}

void TellUnattendedMessagesOnStandardError()
{
    // Other kinds of question pass without a line.
    CResponder::Instance().SetUnattendedListener([](const Question& question) {
        if (question.kind == Question::Kind::MessageBox)
            std::fprintf(stderr, "%s\n", question.text.toLocal8Bit().constData());
    });
}

}  // namespace MFCUtil
