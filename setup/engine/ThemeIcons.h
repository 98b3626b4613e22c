#pragma once

// The icons of the installed programs and of their documents, as the desktop's
// icon theme ("hicolor", the theme every other theme falls back to) holds
// them: a PNG file per size, "<n>x<n>/<context>/<name>.png". The build draws
// them into each program's component ("icons/hicolor/..." in the install
// folder); setup copies them into the theme when it installs the component and
// takes them out of it again on removal.

#include <filesystem>
#include <string>

namespace Setup {

// The fixed sizes of the theme's folders the icons come in.
inline constexpr int themeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct ThemeIcon {
    const char* name;
    // "apps" for a program, "mimetypes" for a document type.
    const char* context;
    // The program whose component carries the icon.
    const char* program;
};

inline constexpr const char* sysloomIconName = "orvane-sysloom";
inline constexpr const char* setupIconName = "orvane-setup";
inline constexpr const char* layoutIconName = "orvane-layout";

inline constexpr ThemeIcon themeIcons[] = {
    {sysloomIconName, "apps", "Sysloom"},
    {setupIconName, "apps", "setup"},
    {layoutIconName, "mimetypes", "Sysloom"},
};

// Where the icon's file of the size lies below a theme folder.
std::filesystem::path ThemeIconPath(const ThemeIcon& icon, int size);
// The folder below an install folder that holds the installed components' icons.
std::filesystem::path InstalledIconTheme(const std::filesystem::path& installFolder);
// The icon name of a program (its file name), or empty.
std::string ProgramIconName(const std::string& programName);

}  // namespace Setup
