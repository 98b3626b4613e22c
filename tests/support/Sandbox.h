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

}  // namespace TestSupport
