#pragma once

#include <string>

// Deletes the entry `name` of the open folder `parentFd` and, when it is a
// folder, everything below it. A symbolic link, the named one included, is
// removed as a link and never followed. `shownPath` names the entry in
// messages.
//
// The walk holds a bounded number of descriptors however deep the tree is, and
// builds the paths it shows in one buffer. The first entry that cannot be
// deleted, or a folder that cannot be opened, is reported and ends the removal;
// answers false then.
bool RemoveTree(int parentFd, const std::string& name, const std::string& shownPath);
