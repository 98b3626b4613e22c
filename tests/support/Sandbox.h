#pragma once

#include <filesystem>

namespace TestSupport {

// The folder that this test process's ORVANE_SANDBOX points at. Every registry
// hive, data, settings and temporary folder of the program lives under it.
std::filesystem::path SandboxPath();

// The sandbox of the whole test process, which holds each test's own: for what
// lives as long as the process (the application object and what it makes).
std::filesystem::path ProcessSandboxPath();

// A fresh, empty folder inside the sandbox for one test's own files.
std::filesystem::path MakeScratchFolder(const char* name);

// Points the desktop's folders (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_STATE_HOME, XDG_RUNTIME_DIR) at private folders under root/xdg, for this
// process and every program it starts, so that what the program leaves to the
// desktop's conventions (Qt's own settings, caches, the runtime folder) stays
// inside the sandbox. False, with the reason on stderr, when a folder cannot
// be made (root/xdg must not exist yet).
bool MoveUserFoldersInto(const std::filesystem::path& root);

}  // namespace TestSupport
