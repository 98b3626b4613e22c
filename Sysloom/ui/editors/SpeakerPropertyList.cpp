/*
 * Builds its rows from the loudspeaker's output folder and passes edits back to the model. The
 * high-resolution setting lives in two places, the folder item and the loudspeaker, and both
 * Refresh and SetCellText work to keep them in step.
 */
#include "ui/editors/SpeakerPropertyList.h"

#include "model/items/Item.h"
#include "model/system/Speaker.h"

namespace {

constexpr const char* kHighResolution = "96kHz/24-bit capable";

}  // namespace

CSpeakerPropertyList::CSpeakerPropertyList(CSpeaker& speaker, QWidget* parent)
    : CPropertyList(false, false, parent), speaker(speaker)
{
}

void CSpeakerPropertyList::Refresh()
{
    std::vector<void*> rows;
    // With no output folder the rows stay empty, and ReplaceRows still runs to clear what was
    // listed before.
    if (CItem* folder = speaker.GetOutputItem()) {
        for (CItem* item = folder->GetFirstChild(); item; item = item->GetNextSibling()) {
            if (!item->IsVisible() || item->IsFolder())
                continue;
            const Util::String& name = item->GetName();
            if (name == "Width" && !speaker.IsSubwoofer())
                continue;
            if (name == "Size" && !speaker.NeedsCrossover())
                continue;
            if (name == kHighResolution) {
                if (!speaker.HasTypeFlag(SpeakerTypeFlags::HighResUpgradable))
                    continue;
                // Refreshing can write to the model: the item is raised to 1 here but not lowered
                // to 0.
                if (speaker.HasTypeFlag(SpeakerTypeFlags::HighResAlways) || speaker.IsHighResCapable())
                    item->SetValue(1);
            }
            rows.push_back(item);
        }
    }
    ReplaceRows(rows);
    AutoSizeColumns(false);
    SortAgain();
}

void CSpeakerPropertyList::SetCellText(int row, int column, const Util::String& text)
{
    // The loudspeaker is told before the base class stores the text and the handler runs. Any text
    // but "Yes" clears the capability.
    if (const CItem* item = GetItemObject(row); item && item->GetName() == kHighResolution)
        speaker.SetHighResCapable(text == "Yes");
    CPropertyList::SetCellText(row, column, text);
    if (onChanged)
        onChanged();
}

#include "moc_SpeakerPropertyList.cpp"
