#include "foundation/WinUtil.h"
#include "platform/PendingFileOperations.h"
#include "setup/app/SetupApp.h"
#include "setup/engine/DesktopIntegration.h"
#include "uiframework/app/WindowlessStart.h"

#include <cstdio>
#include <cstring>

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
    if (!MFCUtil::DisplayNamed(argc, argv))
        return CSetupApp::RunWithoutDisplay(argc, argv);
    MFCUtil::TellUnattendedMessagesOnStandardError();
    CSetupApp app(argc, argv);
    return app.Run();
}
