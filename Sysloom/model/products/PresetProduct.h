#pragma once

// The DSP presets of a surround controller: the folders under its "Presets"
// item folder, twenty built-in ones (one per DSP mode, in the built-in order)
// followed by the user presets, each a copy of a built-in preset moved to its
// own part of the settings image. The controller classes carry it beside
// CProduct.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "model/products/DspModes.h"

#include <functional>

class CFolderItem;
class CItem;
class CProduct;

class CPresetProduct {
public:
    explicit CPresetProduct(CProduct* product);
    virtual ~CPresetProduct() = default;
    CPresetProduct(const CPresetProduct&) = delete;
    CPresetProduct& operator=(const CPresetProduct&) = delete;

    int GetPresetCount() const;
    // The preset folder at a position; null outside the folder.
    CFolderItem* GetPreset(int position) const;

    static int GetDspModeIndex(int mode) { return ::GetDspModeIndex(mode); }
    // With four surround loudspeakers the Pro Logic modes have their own names.
    static Util::String GetDspModeName(int mode);
    // The built-in order's mode for positions 0..19, the folder's "DSP mode"
    // beyond.
    int GetPresetDspMode(int position) const;
    Util::String GetPresetModeName(int position) const;
    int GetPresetLayout(int position) const;
    bool IsMultichannelMusic(int position) const;
    // The presets as the preset-mapping lists see them.
    Util::Vector<PresetSummary> GetPresetSummaries() const;

    // Makes the target position (20 or later) a user preset copied from the
    // preset at base: a built-in one (0..19) or another user preset in use;
    // null, with nothing changed, otherwise.
    CFolderItem* CreateUserPreset(int base, int target, bool readValues);
    void ApplyUserPresetDefaults(bool fresh);
    // A user preset set in use (its "Used" set on a page) that is no copy
    // yet, or names no built-in preset's mode, is made as the open of a
    // document makes it: a copy of the built-in preset of its mode (the
    // first one when it names none) that keeps the values the preset had
    // and takes that preset's mode. beforeReplacing runs once before the
    // first folder is replaced. True when one was.
    bool MakeUsedUserPresets(const std::function<void()>& beforeReplacing);
    void UpdateSpeakerDependentItems();
    // After a preset's "Surround option" changed: its "Centre depth", "Rear
    // delay" and "Side delay" go back to their saved defaults.
    static void ResetSurroundDelays(CItem& preset);

private:
    CFolderItem* presets = nullptr;
};
