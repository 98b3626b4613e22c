#pragma once

// Shortcuts as freedesktop desktop entries (".desktop" files): a program to
// start, with its arguments and working folder, or a link to a folder.
//
// Every value is written as a freedesktop desktop-entry string value, so
// no text (a description with a line break, say) can add a line or a key.
// Exec arguments are quoted the way desktop environments split them, and
// "%" is doubled so that no field code is ever expanded.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct DesktopEntry {
    std::string name;
    std::string comment;
    // A program entry (Type=Application): the program and its arguments, and the
    // folder it starts in (may be empty).
    std::vector<std::string> command;
    std::string workingFolder;
    // A link entry (Type=Link) when not empty: the absolute path it opens.
    std::string linkTarget;
};

// The string type's escapes: "\\", "\n", "\t", "\r", and "\s" for a leading blank.
std::string EscapeDesktopString(std::string_view text);
// One Exec argument: as it is when it holds no reserved character, otherwise in
// double quotes with '"', '`', '$' and '\' preceded by '\'. "%" is doubled.
std::string QuoteExecArgument(std::string_view argument);
// A path as a file URL ("file:///a%20b").
std::string FileUrl(std::string_view path);

// The whole file text.
std::string FormatDesktopEntry(const DesktopEntry& entry);

// Writes the entry through an AtomicFile with mode 0644, replacing an existing
// file in one step; creates the folders above it. Throws std::system_error.
void WriteDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry);

}  // namespace Platform
