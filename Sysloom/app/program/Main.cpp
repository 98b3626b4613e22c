// Sysloom: the command line is read first, then the application runs with
// only the program name and the document as its arguments.

#include "app/ConfigApp.h"
#include "app/StartOptions.h"
#include "uiframework/app/WindowlessStart.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The exit status of a command line that names a switch the program does not
// take (the usage is printed).
constexpr int kUsageShown = 2;

}  // namespace

int main(int argc, char** argv)
{
    const StartOptions options = ParseStartOptions(argc, argv);
    if (options.helpAsked) {
        std::fputs(kStartUsage, stdout);
        return 0;
    }
    if (options.badSwitch) {
        std::fprintf(stderr, "%s\n%s", options.error.c_str(), kStartUsage);
        return kUsageShown;
    }
    std::vector<Util::String> kept = RewrittenArguments(argv[0], options);
    if (!MFCUtil::DisplayNamed(argc, argv)) {
        // Saving again and writing the parameters need no window: they run
        // without one, as a run no one attends.
        const DocumentAction action = DocumentActionOf(options);
        if (action != DocumentAction::WriteParameters && action != DocumentAction::SaveAndExit)
            return MFCUtil::RefuseWithoutDisplay("Sysloom");
        kept.insert(kept.end(), std::begin(MFCUtil::offscreenSwitch), std::end(MFCUtil::offscreenSwitch));
    }
    MFCUtil::TellUnattendedMessagesOnStandardError();
    std::vector<char*> arguments;
    for (Util::String& argument : kept)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    int count = static_cast<int>(kept.size());
    std::unique_ptr<CConfigApp> app;
    return MFCUtil::RunWhereFoldersCanBeMade(
        "Sysloom",
        [&] {
            std::optional<MFCUtil::UnansweredDisplayGuard> displayAnswers(std::in_place, "Sysloom");
            app = std::make_unique<CConfigApp>(count, arguments.data(), options);
        },
        [&] { return app->Run(); });
}
