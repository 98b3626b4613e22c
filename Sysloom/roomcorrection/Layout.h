#pragma once

// Measurement layouts: the speaker layouts (Music, 2-channel Movie, Multichannel
// Movie) grouped by equal bass configuration, at most three, rebuilt from the
// current configurations by BuildLayouts. The share table says which earlier
// layout's channel record serves a channel configured alike in both, so that
// it is measured once. Every index is checked: a layout index that is not a
// current layout has no channels, mask 0 and shares nothing.

#include "foundation/String.h"

class CBassConfig;
class CSpeaker;

namespace Tulme {

class CLayout {
public:
    static constexpr int maxLayouts = 3;
    static constexpr int channelCount = 8;
    static constexpr int defaultMaxFilters = 60;
    static constexpr int maxFiltersPerChannel = 20;

    CLayout() = default;
    virtual ~CLayout() = default;

    // --- the current layouts ---
    static void BuildLayouts();
    // Count 0, an empty share table and the filter budget 60.
    static void Reset();
    static int GetCount() { return s_count; }
    // The layout record at the index, or an empty one for any other index.
    static const CLayout& At(int layout);
    static bool IsLayout(int layout) { return layout >= 0 && layout < s_count; }
    // The earlier layout whose record serves the channel, or -1.
    static int GetSharingLayout(int layout, int channel);
    static bool IsSharedChannel(int layout, int channel) { return GetSharingLayout(layout, channel) != -1; }
    static bool IsSameChannelConfig(int a, int b, int channel);
    // The layout's name and those of the later layouts it serves the channel for.
    static Util::String GetSharedName(int layout, int channel);

    // --- one layout ---
    const CBassConfig* GetBassConfig() const { return config; }
    // Bit i: speaker layout i belongs to this measurement layout (0 when empty).
    int GetMask() const { return mask < 0 ? 0 : mask; }
    // The loudspeaker on the output channel when it plays in this layout.
    CSpeaker* GetSpeaker(int channel) const;
    bool HasChannel(int channel) const { return GetSpeaker(channel) != nullptr; }
    int GetChannelCount() const;
    // The filter budget of the layout: s_maxFilters, at most 20 per channel.
    int GetMaxFilters() const;
    bool IsLfeVariant() const;
    // The crossover of the layout's speaker layout in Hz, 0 when the
    // controller has no such item.
    int GetCrossover() const;
    Util::String GetName() const;
    Util::String GetChannelName(int channel) const;
    Util::String GetChannelShortName(int channel) const;

    // The filter budget of one layout for all its channels together: 60, or 52
    // to keep the lip-sync delay.
    static int s_maxFilters;

private:
    // The name and short name of the channel's loudspeaker in this layout.
    void ChannelNames(int channel, const char*& name, const char*& shortName) const;

    const CBassConfig* config = nullptr;
    int mask = -1;

    static CLayout s_layouts[maxLayouts];
    static int s_count;
    static int s_shareTable[maxLayouts][channelCount];
};

}  // namespace Tulme
