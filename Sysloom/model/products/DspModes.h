#pragma once

// The controller's DSP modes: the 56-record mode table, the modes of the twenty
// built-in presets, preset numbers as the preset mapping uses them, and the
// choice lists built from them. Every reader goes through GetDspModeRecord, so a
// mode number from a damaged image or document reads the zero record.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <cstdint>

inline constexpr int kDspModeCount = 56;
inline constexpr int kBuiltInPresetCount = 20;

// The input stream types a DSP mode may serve, in the order of its flags.
enum class PresetStream { Music2 = 0, Music6 = 1, Movie2 = 2, Movie6 = 3 };

// The speaker layouts a DSP mode plays through.
enum DspSpeakerLayout : std::int32_t { LayoutMusic = 0, LayoutLogic = 1, LayoutMovie = 2 };

struct DspModeRecord {
    std::int32_t surroundCount;  // surround loudspeakers the mode needs
    std::uint8_t streams[4];     // indexed by PresetStream: 1 when the mode serves it
    std::int32_t layout;         // DspSpeakerLayout
};

// Indexed by DSP mode number; only the modes of the built-in presets carry values.
extern const DspModeRecord DspModeTable[kDspModeCount];
// The DSP mode of each built-in preset, by its position among the preset folders.
extern const int PresetDspModes[kBuiltInPresetCount];

// The table's record for mode; the zero record (never offered, Music layout)
// for a number outside 0..55.
const DspModeRecord& GetDspModeRecord(int mode);

// The position 0..19 of mode among the built-in presets; 0 ("Direct") when none
// carries it.
int GetDspModeIndex(int mode);

// The display name of mode; empty for a mode no built-in preset carries. The
// Pro Logic modes have their own names with four surround loudspeakers.
Util::String GetDspModeName(int mode, bool fourSurrounds);

// True when mode plays through the Music layout and serves only multichannel
// streams.
bool IsMultichannelMusicMode(int mode);

// Whether mode is offered for stream with surroundCount surround loudspeakers.
bool IsDspModeOffered(int mode, PresetStream stream, int surroundCount);

// Preset numbers skip 7, 8, 22 and 23: positions 0-6 are 0-6, 7-19 are 9-21 and
// the user presets from position 20 are 24 on.
int PresetPositionToNumber(int position);
// The position of a preset number; -1 for a number no position has.
int PresetNumberToPosition(int number);

struct PresetChoice {
    Util::String name;
    int value;
};

// The "2+2+2" choices: "Off" and "5.1" always, "Sides" and "7.1" with side
// loudspeakers, "High" with a height loudspeaker.
Util::Vector<PresetChoice> GetTwoTwoTwoChoices(bool sides, bool height);

// One preset folder as the mapping lists see it, in folder order.
struct PresetSummary {
    bool visible = true;
    int dspMode = 0;          // the folder's "DSP mode" value
    Util::String folderName;  // names a user preset's choice
};

// The choices of one preset-mapping list ("Music2 preset" ... "Movie6 preset"):
// the visible presets whose mode serves stream and needs no more than
// surroundCount surround loudspeakers, valued by preset number. Built-in presets
// are named by their mode, user presets by their folder.
Util::Vector<PresetChoice> GetPresetMappingChoices(PresetStream stream, const Util::Vector<PresetSummary>& presets,
                                                   int surroundCount, bool fourSurrounds);
