#pragma once

// Shortcuts: desktop entries in an applications folder (the start menu) or on
// the desktop, starting a program or opening a folder.

#include "foundation/FileName.h"

#include <string>
#include <vector>

namespace WinUtil {

// Writes the desktop entry `link` for target. A name whose extension is not
// ".desktop" (without case) gets ".desktop" appended, and the caller's name
// keeps the change. The entry's Name is the link's base name, its Comment the
// description; a program target gets Exec (the target, then the arguments split
// into words, double quotes grouping), Path (the working folder) and the
// document types it opens (mimeTypes); a folder or a document (a file that is
// not executable) is opened through the desktop's opener. Every entry is filed
// under the menu categories given; icon names the program's icon (an opened
// folder or document keeps the opener's standard icon when it is empty). An existing entry is replaced in one step;
// the folders above it are created. False when it could not be written.
bool CreateShortcut(CFileName& link, const char* target, const char* workingFolder, const char* description,
                    const char* arguments = nullptr, const std::vector<std::string>& mimeTypes = {},
                    const std::vector<std::string>& categories = {}, const std::string& icon = {});

}  // namespace WinUtil
