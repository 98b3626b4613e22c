/*
 * Groups bass configurations that compare equal into layouts and records, per output channel,
 * which earlier layout already treats it alike. BuildLayouts fills the static list and share table
 * that the lookups read, so it must run again when the configurations change. Layouts point to the
 * configurations instead of copying them, and speakers and crossovers are looked up at each call,
 * so those answers can change without a rebuild.
 */
#include "roomcorrection/Layout.h"

#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"

#include <algorithm>
#include <cstdlib>

namespace Tulme {

int CLayout::s_maxFilters = CLayout::defaultMaxFilters;
CLayout CLayout::s_layouts[CLayout::maxLayouts];
int CLayout::s_count = 0;
// [layout][channel]: the earlier layout whose settings the channel shares, or -1 for none.
int CLayout::s_shareTable[CLayout::maxLayouts][CLayout::channelCount] = {
    {-1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1}};

namespace {


bool IsChannel(int channel)
{
    return channel >= 0 && channel < CLayout::channelCount;
}

// Lets At return a reference for an invalid index too. The object is static, so the reference
// stays valid after the call.
const CLayout& EmptyLayout()
{
    static const CLayout empty;
    return empty;
}

}  // namespace

void CLayout::Reset()
{
    s_count = 0;
    for (CLayout& layout : s_layouts)
        layout = CLayout();
    for (auto& row : s_shareTable)
        std::fill(std::begin(row), std::end(row), -1);
    s_maxFilters = defaultMaxFilters;
}

void CLayout::BuildLayouts()
{
    // Unlike Reset, this leaves the filter limit s_maxFilters as it was set.
    s_count = 0;
    for (CLayout& layout : s_layouts)
        layout = CLayout();
    for (int i = 0; i < CBassConfig::kLayoutCount; ++i) {
        bool taken = false;
        // A configuration already in an earlier group's mask must not start a second group.
        for (int r = 0; r < s_count; ++r)
            taken = taken || (s_layouts[r].mask & (1 << i)) != 0;
        if (taken)
            continue;
        int mask = 0;
        // Starting at i is enough, since an equal configuration before i would already have
        // claimed it. If 0 and 2 are equal and 1 differs, the masks are 5 and 2.
        for (int j = i; j < CBassConfig::kLayoutCount; ++j)
            if (CBassConfig::Get(j) == CBassConfig::Get(i))
                mask |= 1 << j;
        s_layouts[s_count].mask = mask;
        s_layouts[s_count].config = &CBassConfig::Get(i);
        ++s_count;
    }
    for (auto& row : s_shareTable)
        std::fill(std::begin(row), std::end(row), -1);
    // Needs the config pointers set above. The search goes upward and stops at the first match, so
    // if layouts 0, 1 and 2 agree on a channel, rows 1 and 2 both hold 0.
    for (int l = 0; l < s_count; ++l) {
        for (int k = 0; k < channelCount; ++k) {
            if (!s_layouts[l].HasChannel(k))
                continue;
            for (int m = 0; m < l; ++m) {
                if (s_layouts[m].HasChannel(k) && IsSameChannelConfig(m, l, k)) {
                    s_shareTable[l][k] = m;
                    break;
                }
            }
        }
    }
}

const CLayout& CLayout::At(int layout)
{
    return IsLayout(layout) ? s_layouts[layout] : EmptyLayout();
}

int CLayout::GetSharingLayout(int layout, int channel)
{
    return IsLayout(layout) && IsChannel(channel) ? s_shareTable[layout][channel] : -1;
}

// Compares only the settings that matter to the given channel. A channel without a speaker has
// nothing to differ in and counts as the same, even for unknown layouts; with a speaker, a layout
// without a configuration never matches.
bool CLayout::IsSameChannelConfig(int a, int b, int channel)
{
    if (!IsChannel(channel) || !FindSpeakerForOutputChannel(channel))
        return true;
    const CBassConfig* first = At(a).config;
    const CBassConfig* second = At(b).config;
    if (!first || !second)
        return false;
    const bool sameCrossover = At(a).GetCrossover() == At(b).GetCrossover();
    // Two Small modes also need equal crossovers: Small at 80 and Small at 100 differ. For other
    // pairs, equal modes suffice.
    const auto alike = [sameCrossover](int x, int y) {
        return x == CBassConfig::Small && y == CBassConfig::Small ? sameCrossover : x == y;
    };
    switch (channel) {
    case 0:
    case 1:
        return alike(first->GetFrontMode(), second->GetFrontMode());
    case 2:
        return alike(first->GetCentreMode(), second->GetCentreMode());
    case 3:
        return first->GetSubwooferFeed() == second->GetSubwooferFeed();
    case 4:
        return true;
    case 5:
    case 6:
        // The side setting is common to both layouts, so only the crossover can tell them apart,
        // and it matters only when the sides are not large. The rears below follow the same rule.
        return CBassConfig::AreSidesLarge() || sameCrossover;
    default:
        return CBassConfig::AreRearsLarge() || sameCrossover;
    }
}

// Joins the layout's name with those of later layouts whose table entry points to it. If rows 1
// and 2 hold 0 for the channel, layout 0 yields all three names, while layout 1 yields just its
// own.
Util::String CLayout::GetSharedName(int layout, int channel)
{
    Util::String name = At(layout).GetName();
    for (int later = layout + 1; IsLayout(layout) && later < s_count; ++later)
        if (GetSharingLayout(later, channel) == layout)
            name += "/" + At(later).GetName();
    return name;
}

CSpeaker* CLayout::GetSpeaker(int channel) const
{
    if (!config || !IsChannel(channel))
        return nullptr;
    CSpeaker* speaker = FindSpeakerForOutputChannel(channel);
    // A speaker that exists but is not enabled for this configuration's layout is reported as
    // null, like a missing one.
    return speaker && speaker->IsEnabledForOutput(config->GetLayout()) ? speaker : nullptr;
}

int CLayout::GetChannelCount() const
{
    int count = 0;
    for (int k = 0; k < channelCount; ++k)
        count += HasChannel(k) ? 1 : 0;
    return count;
}

int CLayout::GetMaxFilters() const
{
    // A layout with few channels may be unable to use the whole limit, because each channel has
    // its own maximum.
    return std::min(s_maxFilters, CLayout::maxFiltersPerChannel * GetChannelCount());
}

bool CLayout::IsLfeVariant() const
{
    return config && config->IsLfeVariant();
}

int CLayout::GetCrossover() const
{
    // Indexed by the configuration's layout number, so the order matters and there must be an
    // entry for each of the kLayoutCount layouts.
    static const char* const items[] = {"Crossover (Music)", "Crossover (Logic)", "Crossover (5.1)"};
    if (!config || config->GetLayout() < 0 || config->GetLayout() >= CBassConfig::kLayoutCount)
        return 0;
    const CProduct* controller = GetFirstProduct();
    CItem* root = controller ? controller->GetRootItem() : nullptr;
    CItem* outputs = root ? root->Find("Outputs") : nullptr;
    const CItem* item = outputs ? outputs->Find(items[config->GetLayout()]) : nullptr;
    // atoi reads the leading number, so "80 Hz" gives 80. Text without one gives 0, the same as a
    // missing item.
    return item ? std::atoi(item->GetText().c_str()) : 0;
}

Util::String CLayout::GetName() const
{
    Util::String name;
    for (int i = 0; i < CBassConfig::kLayoutCount; ++i) {
        // Mask 5 joins the names of layouts 0 and 2 with a slash.
        if (GetMask() & (1 << i)) {
            if (!name.empty())
                name += "/";
            name += CBassConfig::GetLayoutName(i);
        }
    }
    return name;
}

void CLayout::ChannelNames(int channel, const char*& name, const char*& shortName) const
{
    // Indexed by speaker position, so the rows must keep this order.
    static const char* const mains[][2] = {
        {"Front centre", "C"}, {"Front right", "R"}, {"Side right", "Rs"},  {"Rear right", "Rr"},
        {"Rear centre", "Cr"}, {"Rear left", "Lr"},  {"Side left", "Ls"},   {"Front left", "L"},
        {"Left height", "Lh"}, {"Right height", "Rh"},
    };
    static const char* const frontSubs[][2] = {{"", ""}, {"Mono Sub", "MSub"}, {"Centre Sub", "CSub"}, {"LFE Sub", "LFE"}};
    // Set before any return, so both names are empty strings when there is no speaker or its
    // position has no entry.
    name = shortName = "";
    const CSpeaker* speaker = IsChannel(channel) ? FindSpeakerForOutputChannel(channel) : nullptr;
    if (!speaker)
        return;
    const int position = speaker->GetPosition();
    const char* const* pair = nullptr;
    if (!speaker->IsSubwoofer()) {
        if (position >= 0 && position < 10)
            pair = mains[position];
    } else if (position == 0) {
        // A front subwoofer is named by its feed; a missing configuration or a feed outside 0 to 3
        // selects the empty first row.
        const int feed = config ? config->GetSubwooferFeed() : 0;
        pair = frontSubs[feed >= 0 && feed <= 3 ? feed : 0];
    } else if (position == 2) {
        static const char* const right[] = {"Right Sub", "RSub"};
        pair = right;
    } else if (position == 4) {
        static const char* const surround[] = {"Surround Sub", "SSub"};
        pair = surround;
    } else if (position == 6) {
        static const char* const left[] = {"Left Sub", "LSub"};
        pair = left;
    }
    if (pair) {
        name = pair[0];
        shortName = pair[1];
    }
}

Util::String CLayout::GetChannelName(int channel) const
{
    const char* name = nullptr;
    const char* shortName = nullptr;
    ChannelNames(channel, name, shortName);
    // ChannelNames has replaced the null on every path, so the string is built from a valid
    // pointer.
    return name;
}

Util::String CLayout::GetChannelShortName(int channel) const
{
    const char* name = nullptr;
    const char* shortName = nullptr;
    ChannelNames(channel, name, shortName);
    return shortName;
}

}  // namespace Tulme
