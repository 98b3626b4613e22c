/*
 * Gives a benchmark its own settings folder, builds the program object on arguments it keeps
 * alive, and pumps the window's events. The folder comes first, so that settings saved afterwards
 * and the program made later find ORVANE_SANDBOX set.
 */
#include "ProgramSandbox.h"

#include "app/MainFrame.h"
#include "app/StartOptions.h"
#include "foundation/Settings.h"
#include "model/items/DefinitionFiles.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>

namespace Bench {

std::filesystem::path MakeSandboxFolder(const char* program)
{
    // mkdtemp overwrites the six X's in place, so this string ends up holding the real folder
    // name.
    std::string folder = (std::filesystem::temp_directory_path() / (std::string(program) + "-XXXXXX")).string();
    if (!mkdtemp(folder.data())) {
        std::perror(program);
        return {};
    }
    setenv("ORVANE_SANDBOX", folder.c_str(), 1);
    return folder;
}

std::filesystem::path MakeProgramSandbox(const char* program)
{
    std::filesystem::path folder = MakeSandboxFolder(program);
    if (folder.empty())
        return {};
    WinUtil::CStaticObject::SetProgramName("Configuration Program");
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    WinUtil::CStaticObject::SaveAll();
    return folder;
}

SysloomProgram::SysloomProgram(char* name, bool noCheck)
{
    char* start[] = {name, nullptr};
    StartOptions options = ParseStartOptions(1, start);
    options.noCheck = noCheck;
    kept = RewrittenArguments(name, options);
    // Points into kept's first string, so kept must not change while app uses it. Only that one
    // argument is passed, matching count, and the null ends the list.
    arguments = {kept.front().data(), nullptr};
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    app = std::make_unique<CConfigApp>(count, arguments.data(), options);
}

void Idle(CMainFrame& frame)
{
    QApplication::processEvents();
    frame.OnIdleUpdate();
    // A second pass delivers events the idle update has posted.
    QApplication::processEvents();
}

}  // namespace Bench
