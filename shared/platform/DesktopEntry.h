#pragma once

// Shortcuts as freedesktop desktop entries (".desktop" files): a program to
// start, with its arguments and working folder. Documents and folders are
// entries too, whose program is the desktop's opener (xdg-open): link entries
// (Type=Link) are left out of most menus.
//
// Every value is written as a freedesktop desktop-entry string value, so
// no text (a description with a line break, say) can add a line or a key.
// Exec arguments are quoted the way desktop environments split them, and
// "%" is doubled so that no field code is ever expanded; a program whose path
// holds "%" is started through env, since the desktop's loader looks for the
// program before it reads "%%" as "%".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct DesktopEntry {
    std::string name;
    std::string comment;
    // The program and its arguments, and the folder it starts in (may be empty).
    std::vector<std::string> command;
    std::string workingFolder;
    std::string icon;                     // an icon name; may be empty
    std::vector<std::string> categories;  // menu categories
    // The document types the program opens: the file to open is passed as
    // one more argument ("%f").
    std::vector<std::string> mimeTypes;
};

// The desktop's opener for documents and folders.
inline constexpr const char* desktopOpener = "xdg-open";
// An entry that opens a document or shows a folder through the opener.
DesktopEntry OpenerEntry(const std::string& name, const std::string& comment, const std::string& path,
                         bool isFolder);

// The string type's escapes: "\\", "\n", "\t", "\r", and "\s" for a leading blank.
std::string EscapeDesktopString(std::string_view text);
// One Exec argument: as it is when it holds no reserved character, otherwise in
// double quotes with '"', '`', '$' and '\' preceded by '\'. "%" is doubled.
std::string QuoteExecArgument(std::string_view argument);

// The file name of the entry shown as `name`: its blanks become "-" (a desktop
// file id holds none), with ".desktop" appended unless it ends so already.
std::string DesktopEntryFileName(std::string_view name);

// The whole file text.
std::string FormatDesktopEntry(const DesktopEntry& entry);

// Writes the entry through an AtomicFile with mode 0644, replacing an existing
// file in one step; creates the folders above it. Throws std::system_error.
void WriteDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry);

}  // namespace Platform
