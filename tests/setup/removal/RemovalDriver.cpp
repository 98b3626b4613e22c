// Removes an installation as setup's remove mode does, without windows: the
// engine's removal, then, as setup does when it ends, the file operations that
// waited for its end. Exits with 1 when something stays, as setup does. The end-to-end test runs it as a process of its own so
// that the folder remover it starts can wait for it.
//
// Arguments: the install folder, and the path that counts as setup's own
// running program (the copy the installation holds).
//
// Setup runs only with administrative rights; in the test's sandbox an ordinary
// user stands in for root.

#include "foundation/RestartOperations.h"
#include "platform/PendingFileOperations.h"
#include "platform/AdministrativeRights.h"
#include "setup/engine/SetupEngine.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <install folder> <own program>\n", argc > 0 ? argv[0] : "driver");
        return 64;
    }
    const Platform::ScopedAdministrativeRights administrator(true);
    // What setup would show as not finished makes the removal fail here: what
    // stays, and the file operations that wait for its end.
    bool unfinished = false;
    {
        CSetupEngine engine;
        engine.mode = CSetupEngine::MODE_REMOVE;
        engine.installFolder = argv[1];
        engine.ownProgram = argv[2];
        engine.Uninstall();
        for (const Util::String& name : engine.leftBehind)
            std::fprintf(stderr, "stays: %s\n", name.c_str());
        unfinished = !engine.leftBehind.empty();
    }
    const bool ran = Platform::RunPendingFileOperations([&unfinished](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        unfinished = true;
    });
    return ran && !unfinished ? 0 : 1;
}
