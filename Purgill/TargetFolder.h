#pragma once

#include "FileDescriptor.h"

#include <string>

// The folder named on the command line, found the way the user meant it: every
// link above its last part is followed, the last part itself never is, so a
// link named as the folder is the link. Its parent stays open, so that what is
// checked here is what is removed later.
struct TargetFolder {
    FileDescriptor parent;
    std::string name;  // its name within `parent`
    std::string path;  // absolute, every link above its last part resolved
};

enum class TargetCheck {
    Found,       // `target` is filled in
    Refused,     // a protected folder
    NamedByDots, // a name ending in "." or ".." that leads to an ordinary folder
    Unreachable  // its parent cannot be opened; errno tells why
};

TargetCheck FindTargetFolder(const std::string& folder, TargetFolder& target);

// Removes the folder when it is empty. A link named as the folder goes with
// the folder it leads to, once that is empty, and with every link between
// them; a link to anything else stays.
bool RemoveEmptyFolder(const TargetFolder& target);
