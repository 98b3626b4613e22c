// The controller's profile directory: 14-byte entries (number, name padded to
// ten characters, one byte per speaker layout served), "Bypassed" first, the
// stored profiles after it and 255 after the last, kept in the controller's
// stored-type record.

#include "roomcorrection/Profile.h"

#include "roomcorrection/Layout.h"

#include "model/products/Product.h"
#include "model/products/Typeable.h"

#include "foundation/Stream.h"

#include <algorithm>
#include <cstring>

namespace Tulme {

namespace {

// Thirteen entries ("Bypassed" and twelve profiles) take 182 bytes, and the end mark after them
// makes up the 183 of directorySize.
constexpr int entrySize = 14;
constexpr int nameOffset = 1;
constexpr int nameWidth = 10;
constexpr int endMark = 255;
constexpr unsigned char layoutBytes[CLayout::maxLayouts] = {0x70, 0x80, 0x90};

CTypeable* Controller()
{
    return dynamic_cast<CTypeable*>(GetFirstProduct());
}

// Names longer than ten characters are cut. Bit i of the mask sets the byte at 11 + i, so a mask
// of 5 gives 0x70, 0, 0x90.
void PutEntry(unsigned char* entry, int number, const Util::String& name, int mask)
{
    entry[0] = static_cast<unsigned char>(number);
    StringToFixedField(entry + nameOffset, nameWidth, name.Left(nameWidth));
    for (int i = 0; i < CLayout::maxLayouts; ++i)
        entry[nameOffset + nameWidth + i] = (mask & (1 << i)) ? layoutBytes[i] : 0;
}

struct NamedEntry {
    Util::String name;
    int layout;
};

}  // namespace

Util::Buffer CProfile::MakeDirectory()
{
    Util::Buffer directory(directorySize);
    PutEntry(directory.data(), 0, "Bypassed", 0x7);
    const int stored = std::min(GetCount(), maxStoredProfiles);
    for (int j = 0; j < stored; ++j) {
        const CProfile& profile = *GetAt(j);
        PutEntry(directory.data() + entrySize * (j + 1), j + 1, profile.name, CLayout::At(profile.layout).GetMask());
    }
    // With twelve profiles the mark falls on index 182, the last byte of the directory.
    directory[std::size_t(entrySize * (stored + 1))] = endMark;
    return directory;
}

// Does nothing when the first product is not a controller, so profiles can be made and renamed
// without one.
void CProfile::BuildDirectory()
{
    CTypeable* controller = Controller();
    if (!controller)
        return;
    const Util::Buffer directory = MakeDirectory();
    std::copy(directory.begin(), directory.end(), controller->GetProfileBlock().begin());
}

void CProfile::WarnMissingData()
{
    // The layouts must be built first, because the entries are matched against them below.
    CLayout::BuildLayouts();
    const CTypeable* controller = Controller();
    if (!controller)
        return;
    // Copied first: creating a profile rebuilds the directory read here.
    Util::Vector<NamedEntry> named;
    const auto block = controller->GetProfileBlock();
    // Entry 0 is "Bypassed" and names no profile, so the search starts at 1.
    for (int e = 1; e <= maxStoredProfiles; ++e) {
        const unsigned char* entry = block.data() + entrySize * e;
        if (entry[0] == endMark)
            break;
        // The first layout that shares a byte with the entry is taken; an entry that matches no
        // layout is passed over without a warning.
        for (int i = 0; i < CLayout::GetCount(); ++i) {
            const int mask = CLayout::At(i).GetMask();
            bool serves = false;
            for (int s = 0; s < CLayout::maxLayouts; ++s)
                serves = serves || ((mask & (1 << s)) && entry[nameOffset + nameWidth + s] == layoutBytes[s]);
            if (serves) {
                named.push_back({FixedFieldToString(entry + nameOffset, nameWidth), i});
                break;
            }
        }
    }
    for (const NamedEntry& entry : named) {
        bool held = false;
        // Name and layout must both match, so a profile of the same name for another layout does
        // not count. The list is searched anew for each entry, so an entry that repeats an earlier
        // one finds the profile just created and adds no second.
        for (int j = 0; j < GetCount() && !held; ++j)
            held = GetAt(j)->name == entry.name && GetAt(j)->layout == entry.layout;
        if (held)
            continue;
        Util::Warning("Room correction data is not available for profile \"%s\". If you store back to the product "
                      "the data for this profile will be destroyed.",
                      entry.name.c_str());
        Create(entry.layout, entry.name);
    }
}

}  // namespace Tulme
