#pragma once

// What the dynamic-type rules read of the system for one item: its folder,
// its product, its loudspeaker, the tuner region and waveband, and the
// controller.

#include "foundation/String.h"

class CItem;
class CProduct;
class CSpeaker;

struct DynamicTypeItem {
    explicit DynamicTypeItem(CItem* item);

    CItem* item;
    CItem* folder = nullptr;   // the item's parent folder
    CProduct* product = nullptr;  // the product that owns the item

    // The item at a path in the item's folder; null without one.
    CItem* InFolder(const char* path) const;
    // The value of an item in the folder; false when it is missing.
    bool FolderValue(const char* path, int& value) const;
    // The bool item at a path under the item's grandparent is on.
    bool GrandparentFlag(const Util::String& path) const;
    // The loudspeaker whose controller output folder is the item's folder:
    // main loudspeakers first, then subwoofers, the last match winning.
    CSpeaker* Speaker() const;
    // The product's "Tuner region" value; false without the item.
    bool Region(int& region) const;
    // The "Waveband" value in the item's folder; false without the item.
    bool Waveband(int& waveband) const { return FolderValue("Waveband", waveband); }
    bool HasDabTuner() const;
    bool ProductIsController() const;
};

// A DSP loudspeaker by its catalogue type, or, when the type is not known, one
// with a digital speaker-link connection.
bool IsDigitalSpeaker(const CSpeaker& speaker);
bool HasHeightSpeaker();
