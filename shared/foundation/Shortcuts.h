#pragma once

// Shortcuts: desktop entries in an applications folder (the start menu) or on
// the desktop, starting a program or opening a folder.

#include "foundation/FileName.h"

namespace WinUtil {

// Writes the desktop entry `link` for target. A name whose extension is not
// ".desktop" (without case) gets ".desktop" appended, and the caller's name
// keeps the change. The entry's Name is the link's base name, its Comment the
// description; a program target gets Exec (the target, then the arguments split
// into words, double quotes grouping) and Path (the working folder), a folder
// target becomes a link entry. An existing entry is replaced in one step; the
// folders above it are created. False when it could not be written.
bool CreateShortcut(CFileName& link, const char* target, const char* workingFolder, const char* description,
                    const char* arguments = nullptr);

}  // namespace WinUtil
