/*
 * Derives icon paths and names from the themeIcons table without touching the disk.
 */
#include "setup/engine/ThemeIcons.h"

namespace Setup {

std::filesystem::path ThemeIconPath(const ThemeIcon& icon, int size)
{
    const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
    return std::filesystem::path(sizeFolder) / icon.context / (std::string(icon.name) + ".png");
}

std::filesystem::path InstalledIconTheme(const std::filesystem::path& installFolder)
{
    return installFolder / "icons" / "hicolor";
}

std::string ProgramIconName(const std::string& programName)
{
    for (const ThemeIcon& icon : themeIcons) {
        // "Sysloom" has two rows in the table; the context test keeps its document icon from being
        // taken for the program's.
        if (std::string_view(icon.context) == "apps" && programName == icon.program)
            return icon.name;
    }
    return {};
}

}  // namespace Setup
