/*
 * Holds the list twice: as entries, newest first, and as pointers to the settings strings behind
 * it. The constructor loads the entries from those strings, and a change to the entries is written
 * back at once by Store.
 */
#include "app/RecentFiles.h"

#include "model/products/ProgramSettings.h"

#include <algorithm>

CRecentFileList::CRecentFileList()
{
    for (int index = 0; index < kSize; ++index) {
        Util::String& setting = ProgramSettings::RecentFiles(Util::String::Format("File%d", index + 1));
        settings.push_back(&setting);
        if (!setting.empty() && std::find(entries.begin(), entries.end(), setting) == entries.end())
            entries.push_back(setting);
    }
}

void CRecentFileList::Add(const Util::String& path)
{
    if (path.empty())
        return;
    std::erase(entries, path);
    entries.insert(entries.begin(), path);
    if (entries.size() > static_cast<size_t>(kSize))
        entries.resize(kSize);
    Store();
}

void CRecentFileList::Remove(const Util::String& path)
{
    if (std::erase(entries, path))
        Store();
}

void CRecentFileList::Store()
{
    // Slots beyond the last entry are blanked, so a removed path does not return at the next load.
    for (size_t index = 0; index < settings.size(); ++index)
        *settings[index] = index < entries.size() ? entries[index] : Util::String();
}
