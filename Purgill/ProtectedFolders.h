#pragma once

#include <string>

// True for a folder that must never be removed: an empty path, the root folder
// and the user's home folder (however they are spelled).
bool IsProtectedFolder(const std::string& folder);
