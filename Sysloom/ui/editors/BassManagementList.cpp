/*
 * Builds a table with one row per placed speaker, then one per placed subwoofer, then two closing
 * rows for the crossover and the LFE filter. Refresh collects the speaker pointers and announces
 * the rows. GetCellText works each text out from the model when asked, so it relies on the
 * pointers of the last Refresh. Column 0 holds the row's caption, and column n belongs to layout n
 * - 1.
 */
#include "ui/editors/BassManagementList.h"

#include "model/items/Item.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"

CBassManagementList::CBassManagementList(QWidget* parent) : CListCtrlBase(parent)
{
    setWindowTitle(QStringLiteral("Bass Management"));
    InsertColumn(0, "");
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        InsertColumn(layout + 1, CBassConfig::GetLayoutName(layout));
}

void CBassManagementList::Refresh()
{
    speakers.clear();
    for (const bool subwoofer : {false, true})
        for (int position = 0; position < kPositionCount; ++position)
            if (CSpeaker* speaker = subwoofer ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position))
                speakers.push_back(speaker);
    // A row is known by its index plus one, so that the first row is not a null pointer. Six
    // speakers give eight rows, keyed 1 to 8.
    std::vector<void*> rows;
    for (std::size_t row = 0; row < speakers.size() + 2; ++row)
        rows.push_back(reinterpret_cast<void*>(row + 1));
    ReplaceRows(rows);
}

Util::String CBassManagementList::GetCellText(int row, int column)
{
    const int layout = column - 1;
    const auto count = static_cast<int>(speakers.size());
    // The two closing rows are answered first because they have no entry in speakers. With six
    // speakers, row 6 is the crossover and row 7 the filter.
    if (row == count) {
        if (column == 0)
            return "Crossover";
        CItem* item = crossoverItems[layout];
        return item && AnySpeakerSmallForOutput(layout) ? item->GetText() : Util::String("n/a");
    }
    if (row == count + 1) {
        if (column == 0)
            return "LFE low pass filter";
        CItem* item = lfeItems[layout];
        return item ? item->GetText() : Util::String("n/a");
    }
    if (row < 0 || row > count)
        return {};
    const CSpeaker* speaker = speakers[static_cast<std::size_t>(row)];
    const int position = speaker->GetPosition();
    if (column == 0)
        return Util::String::Format("%s [%s]", speaker->GetTypeName().c_str(), SpeakerPositionCodes[position]);
    if (!speaker->IsEnabledForOutput(layout))
        return "(disabled)";
    if (!speaker->IsSubwoofer())
        return speaker->IsSmallForOutput(layout) ? "Small" : "Large";
    // For a subwoofer the position decides which feed is named.
    switch (position) {
    case CSpeakerType::FrontCentre:
        return CBassConfig::Get(layout).GetFeedName();
    case CSpeakerType::SideLeft:
    case CSpeakerType::SideRight:
        return "Stereo";
    case CSpeakerType::RearCentre:
        return "Surround";
    default:
        return {};
    }
}

#include "moc_BassManagementList.cpp"
