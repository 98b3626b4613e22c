#pragma once

// A desktop entry (".desktop" file) read back the way desktop environments
// read it, to compare what a program wrote with what the desktop will run.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// Every "key=value" line's value with the string escapes undone ("\s", "\n",
// "\t", "\r", "\\"); the group headers are left out.
std::map<std::string, std::string> DesktopEntryKeys(const std::string& text);

// An Exec value's arguments: a quoted argument loses its quotes and the "\"
// before '"', '`', '$' and '\'; "%%" is a literal "%". Field codes ("%f")
// stay as arguments of their own.
std::vector<std::string> ExecArguments(const std::string& exec);

// The file's Exec key as arguments.
std::vector<std::string> ExecOfEntry(const std::filesystem::path& entry);

}  // namespace TestSupport
