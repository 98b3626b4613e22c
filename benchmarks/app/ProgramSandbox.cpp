#include "ProgramSandbox.h"

#include "foundation/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>

namespace Bench {

std::filesystem::path MakeProgramSandbox(const char* program)
{
    std::string folder = (std::filesystem::temp_directory_path() / (std::string(program) + "-XXXXXX")).string();
    if (!mkdtemp(folder.data())) {
        std::perror(program);
        return {};
    }
    setenv("ORVANE_SANDBOX", folder.c_str(), 1);
    WinUtil::CStaticObject::SetProgramName("Configuration Program");
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    WinUtil::CStaticObject::SaveAll();
    return folder;
}

}  // namespace Bench
