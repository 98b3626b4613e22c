#pragma once

// The groups by which the presets page edits a controller's DSP presets: the
// root group of "Preset groups" stands for every preset, each of its four
// group folders for the presets that play through the speaker layouts of its
// "Layout mask" (and, for the Music layout alone, only the multichannel music
// presets or only the others, by its "Multichannel" item). Groups are the
// folders that are not visible; presets are.

#include "foundation/String.h"

#include <vector>

class CFolderItem;
class CItem;
class CPresetProduct;
class CProduct;

// The root group (the first folder of "Preset groups"); null when there is none.
CItem* FindRootPresetGroup(const CProduct& controller);
// A group or the root group, as opposed to a preset folder.
bool IsPresetGroup(CItem* folder);
// Whether the preset at the position belongs to the group. A group without a
// "Layout mask" (the root group) holds every layout.
bool IsInPresetGroup(const CPresetProduct& presets, int position, CItem& group);
// The presets of the group, in folder order; only the visible ones when asked.
std::vector<CFolderItem*> PresetGroupMembers(const CPresetProduct& presets, CItem& group, bool visibleOnly);
// The group's name as a question names its presets: "all presets" for the
// root group, "all music presets" for the group "Music".
Util::String PresetGroupPhrase(CItem& group);
