#pragma once

// Definition files made up for the loader benchmark: groups of one item of
// every kind, either written out item by item or instantiated from a template.

#include <filesystem>

namespace GeneratedDefinitions {

constexpr int kGroups = 500;
constexpr int kItemsPerGroup = 10;
// The bytes of the settings image one group takes.
constexpr int kGroupBytes = 16;
constexpr int kImageBytes = kGroups * kGroupBytes;

// Every group written out, each item with its own absolute addresses.
void WriteFlatFile(const std::filesystem::path& path);
// One template, instantiated once per group at the group's base byte.
void WriteTemplatedFile(const std::filesystem::path& path);

}  // namespace GeneratedDefinitions
