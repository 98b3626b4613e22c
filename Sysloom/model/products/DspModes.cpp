/*
 * Answers which DSP modes exist, what each is called and which presets may be offered for an input
 * stream. The constant tables here hold the facts, and lookups of a mode's record go through
 * GetDspModeRecord, so the offer and layout tests need no range check of the mode. Two mutually
 * inverse functions turn folder positions into preset numbers and back. GetPresetMappingChoices
 * joins these parts: it filters the presets, names them and values them by preset number. Nothing
 * here keeps changing state.
 */
#include "model/products/DspModes.h"

namespace {

// Doubles as the answer for mode numbers outside the table. With its four stream flags at 0,
// IsDspModeOffered refuses it for each stream, whatever the surround count.
constexpr DspModeRecord kNoMode{0, {0, 0, 0, 0}, LayoutMusic};
constexpr DspModeRecord kTwoChannel{0, {1, 0, 1, 0}, LayoutMusic};
constexpr DspModeRecord kTwoChannelLogic{0, {1, 0, 1, 0}, LayoutLogic};
constexpr DspModeRecord kMultichannelMusic{0, {0, 1, 0, 1}, LayoutMusic};
constexpr DspModeRecord kMultichannelMovie{0, {0, 1, 0, 1}, LayoutMovie};
// Differs from kMultichannelMusic just in the surround count: IsDspModeOffered refuses it below
// four surround loudspeakers.
constexpr DspModeRecord kMultichannelMusic4{4, {0, 1, 0, 1}, LayoutMusic};
constexpr DspModeRecord kMultichannelMovie4{4, {0, 1, 0, 1}, LayoutMovie};

struct ModeName {
    int mode;
    const char* name;
    const char* fourSurroundName;  // null when the name does not change
};

// In the order of the built-in presets.
constexpr ModeName kModeNames[kBuiltInPresetCount] = {
    {10, "Direct", nullptr},         {0, "Music", nullptr},
    {2, "Pallomar", nullptr},        {6, "Ambisonics", nullptr},
    {7, "Super", nullptr},           {30, "Stereo", nullptr},
    {18, "Harmelon", nullptr},       {5, "Mono", nullptr},
    {15, "Solmira", nullptr},        {51, "PLII Music", "PLIIx Mus"},
    {53, "PLII Movie", "PLIIx Mov"}, {55, "PLII THX", "PLIIx THX"},
    {44, "Discrete", nullptr},       {45, "Cinema", nullptr},
    {34, "PLIIx Mus6", nullptr},     {33, "PLIIx Mov6", nullptr},
    {35, "THX", nullptr},            {37, "THX EX", nullptr},
    {39, "THX Ultra2", nullptr},     {40, "THX Music", nullptr},
};

// Position 20, the first after the built-in presets, gets this number, so 22 and 23 stay unused.
constexpr int kFirstUserPresetNumber = 24;

}  // namespace

// clang-format off
const DspModeRecord DspModeTable[kDspModeCount] = {
    /*  0 Music      */ kTwoChannel,
    /*  1            */ kNoMode,
    /*  2 Pallomar   */ kTwoChannel,
    /*  3            */ kNoMode,
    /*  4            */ kNoMode,
    /*  5 Mono       */ kTwoChannelLogic,
    /*  6 Ambisonics */ {2, {1, 1, 1, 0}, LayoutMusic},
    /*  7 Super      */ {2, {1, 0, 1, 0}, LayoutMusic},
    /*  8            */ kNoMode,
    /*  9            */ kNoMode,
    /* 10 Direct     */ kTwoChannel,
    /* 11            */ kNoMode, kNoMode, kNoMode, kNoMode,
    /* 15 Solmira    */ kTwoChannelLogic,
    /* 16            */ kNoMode, kNoMode,
    /* 18 Harmelon   */ kTwoChannel,
    /* 19            */ kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode,
    /* 30 Stereo     */ kTwoChannel,
    /* 31            */ kNoMode, kNoMode,
    /* 33 PLIIx Mov6 */ kMultichannelMovie4,
    /* 34 PLIIx Mus6 */ kMultichannelMusic4,
    /* 35 THX        */ kMultichannelMovie,
    /* 36            */ kNoMode,
    /* 37 THX EX     */ kMultichannelMovie4,
    /* 38            */ kNoMode,
    /* 39 THX Ultra2 */ kMultichannelMovie4,
    /* 40 THX Music  */ kMultichannelMusic4,
    /* 41            */ kNoMode, kNoMode, kNoMode,
    /* 44 Discrete   */ kMultichannelMusic,
    /* 45 Cinema     */ kMultichannelMovie,
    /* 46            */ kNoMode, kNoMode, kNoMode, kNoMode, kNoMode,
    /* 51 PLII Music */ kTwoChannel,
    /* 52            */ kNoMode,
    /* 53 PLII Movie */ kTwoChannelLogic,
    /* 54            */ kNoMode,
    /* 55 PLII THX   */ kTwoChannelLogic,
};
// clang-format on

const int PresetDspModes[kBuiltInPresetCount] = {10, 0, 2, 6, 7, 30, 18, 5, 15, 51, 53, 55, 44, 45, 34, 33, 35, 37, 39, 40};

const DspModeRecord& GetDspModeRecord(int mode)
{
    return mode >= 0 && mode < kDspModeCount ? DspModeTable[mode] : kNoMode;
}

int GetDspModeIndex(int mode)
{
    // Mode 0 is found at position 1. An unknown mode gives 0, the same answer as mode 10, so a
    // caller can't tell the two apart.
    for (int position = 0; position < kBuiltInPresetCount; ++position)
        if (PresetDspModes[position] == mode)
            return position;
    return 0;
}

Util::String GetDspModeName(int mode, bool fourSurrounds)
{
    // Mode 51 reads "PLIIx Mus" with four surrounds and "PLII Music" otherwise; mode 34 has no
    // second name and keeps its own in both cases.
    for (const ModeName& entry : kModeNames)
        if (entry.mode == mode)
            return fourSurrounds && entry.fourSurroundName ? entry.fourSurroundName : entry.name;
    return {};
}

bool IsMultichannelMusicMode(int mode)
{
    const DspModeRecord& record = GetDspModeRecord(mode);
    // The flags must be exactly 0, 1, 0, 1. Modes 34, 40 and 44 pass; mode 45 has the same flags
    // but fails on its Movie layout.
    return record.layout == LayoutMusic && !record.streams[0] && record.streams[1] && !record.streams[2] &&
           record.streams[3];
}

bool IsDspModeOffered(int mode, PresetStream stream, int surroundCount)
{
    const DspModeRecord& record = GetDspModeRecord(mode);
    return record.streams[static_cast<int>(stream)] != 0 && record.surroundCount <= surroundCount;
}

int PresetPositionToNumber(int position)
{
    if (position < 0)
        return -1;
    if (position < 7)
        return position;
    // Skips 7 and 8: position 7 becomes 9 and position 19 becomes 21.
    if (position < kBuiltInPresetCount)
        return position + 2;
    return position - kBuiltInPresetCount + kFirstUserPresetNumber;
}

int PresetNumberToPosition(int number)
{
    if (number >= 0 && number < 7)
        return number;
    if (number >= 9 && number <= 21)
        return number - 2;
    // No upper limit is applied: 25 gives position 21 whether or not such a preset folder exists,
    // so the caller must check it against its folders.
    if (number >= kFirstUserPresetNumber)
        return number - kFirstUserPresetNumber + kBuiltInPresetCount;
    return -1;
}

Util::Vector<PresetChoice> GetTwoTwoTwoChoices(bool sides, bool height)
{
    Util::Vector<PresetChoice> choices{{"Off", 0}, {"5.1", 1}};
    // Values belong to the names, not to list positions: with a height loudspeaker but no sides
    // the list holds 0, 1 and 4.
    if (sides) {
        choices.push_back({"Sides", 2});
        choices.push_back({"7.1", 3});
    }
    if (height)
        choices.push_back({"High", 4});
    return choices;
}

Util::Vector<PresetChoice> GetPresetMappingChoices(PresetStream stream, const Util::Vector<PresetSummary>& presets,
                                                   int surroundCount, bool fourSurrounds)
{
    Util::Vector<PresetChoice> choices;
    for (int position = 0; position < static_cast<int>(presets.size()); ++position) {
        const PresetSummary& preset = presets[position];
        // Skipping a preset does not renumber the later ones, because the value comes from the
        // folder position: position 7 keeps value 9 even when it is the first one listed.
        if (!preset.visible || !IsDspModeOffered(preset.dspMode, stream, surroundCount))
            continue;
        // A built-in preset is filtered by its folder's dspMode but named by the fixed mode of its
        // position.
        const Util::String name = position < kBuiltInPresetCount
                                      ? GetDspModeName(PresetDspModes[position], fourSurrounds)
                                      : preset.folderName;
        choices.push_back({name, PresetPositionToNumber(position)});
    }
    return choices;
}
