#include "foundation/WinUtil.h"
#include "platform/PendingFileOperations.h"
#include "setup/app/SetupApp.h"
#include "setup/engine/DesktopIntegration.h"
#include "uiframework/app/WindowlessStart.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

ORVANE_WINDOWED_PROGRAM();

int main(int argc, char** argv)
{
    // At boot (the system unit) there is no display: the waiting file
    // operations are carried out without the application.
    if (argc == 2 && std::strcmp(argv[1], Setup::pendingOperationsSwitch) == 0) {
        const bool run = Platform::RunPendingFileOperations(
            [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        return run ? 0 : 1;
    }
    // The command line first: "--help" and what is not understood need no
    // display; everything else needs one that answers.
    if (const int status = CSetupApp::CommandLineStatus(argc, argv); status >= 0)
        return status;
    if (!MFCUtil::DisplayNamed(argc, argv))
        return MFCUtil::RefuseWithoutDisplay("setup");
    MFCUtil::TellUnattendedMessagesOnStandardError();
    std::unique_ptr<CSetupApp> app;
    return MFCUtil::RunWhereFoldersCanBeMade(
        "setup",
        [&] {
            std::optional<MFCUtil::UnansweredDisplayGuard> displayAnswers(std::in_place, "setup");
            app = std::make_unique<CSetupApp>(argc, argv);
        },
        [&] { return app->Run(); });
}
