#pragma once

// Where product definition files come from: the program's data folder "ovl"
// beside the program, or a folder that a developer setting names instead.
// Names are given as the catalogue and the "xinclude" elements write them,
// relative to the program folder ("ovl\Reference.ovl"); backslashes are
// separators, and a name whose exact case is not on disk finds a file whose
// name differs only in case.

#include "foundation/String.h"

#include <filesystem>

#include <sys/stat.h>

namespace DefinitionFiles {

// The folder that holds the definition files.
std::filesystem::path GetDataFolder();
// Makes folder the data folder (the developer setting); an empty path
// restores the program's own "ovl" folder.
void SetDataFolder(const std::filesystem::path& folder);

// The file that a definition file name stands for. Throws Util::Exception
// naming the file when the name is absolute or leads out of the data folder.
// The file need not exist. When status is given it receives what stat told
// of the file found, or a zero st_mode when that is not known.
std::filesystem::path Locate(const Util::String& name, struct stat* status = nullptr);

}  // namespace DefinitionFiles
