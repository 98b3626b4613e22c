#pragma once

#include <filesystem>

namespace TestSupport {

// The folder that this test process's ORVANE_SANDBOX points at. Every registry
// hive, data, settings and temporary folder of the program lives under it.
std::filesystem::path SandboxPath();

// A fresh, empty folder inside the sandbox for one test's own files.
std::filesystem::path MakeScratchFolder(const char* name);

}  // namespace TestSupport
