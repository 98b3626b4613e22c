#pragma once

#include <string>

// Deletes the folder and everything below it. Symbolic links are removed as
// links, never followed. The first entry that cannot be deleted, or a folder
// that cannot be opened, is reported and ends the removal; answers false then.
bool RemoveTree(const std::string& folder);
