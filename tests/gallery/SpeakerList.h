/*
 * Fills a checkable four-column list with generated loudspeakers and formats each cell's text from
 * them on request. The constructor sets up the columns, adds one row per speaker and only then
 * ticks and disables rows, since those calls name rows by index. The rows point into the list's
 * own vector, which GetCellText reads through them.
 */
#pragma once

// The gallery's loudspeaker list: 30 rows with check boxes, a disabled row and
// right-aligned number columns.

#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/lists/TextCellEdit.h"

#include <string>
#include <vector>

namespace Gallery {

struct Speaker {
    std::string name;
    std::string type;
    int distance;  // cm
    int level;     // tenths of a dB
};

inline std::vector<Speaker> Speakers()
{
    static const char* const places[] = {"Front left", "Front right", "Centre", "Surround left", "Surround right",
                                         "Back left", "Back right", "Height front left", "Height front right",
                                         "Subwoofer"};
    static const char* const types[] = {"Bookshelf", "Floor-standing", "Centre channel", "In-wall", "Ceiling",
                                        "Subwoofer"};
    std::vector<Speaker> speakers;
    for (int index = 0; index < 30; ++index) {
        // Ten places per room keep every name unique: index 14 gives "Surround right (room 2)".
        const int room = index / 10 + 1;
        // The remainders vary the values but repeat exactly on every run. Index 12 gives 180 + 444
        // % 420 = 204 cm and -60 + 156 % 120 = -24, or -2.4 dB.
        speakers.push_back({std::string(places[index % 10]) + " (room " + std::to_string(room) + ")",
                            types[(index * 7) % 6], 180 + (index * 37) % 420, -60 + (index * 13) % 120});
    }
    return speakers;
}

class SpeakerList : public MFCUtil::CTListCtrlBase<Speaker> {
public:
    explicit SpeakerList(QWidget* parent) : CTListCtrlBase(parent)
    {
        setWindowTitle("loudspeakers");
        InsertColumn(0, "Loudspeaker", LVCFMT_LEFT);
        InsertColumn(1, "Type", LVCFMT_LEFT);
        InsertColumn(2, "Distance", LVCFMT_RIGHT);
        InsertColumn(3, "Level", LVCFMT_RIGHT);
        ShowCheckImages(true);
        // The vector must be complete before its addresses go to AddItem: growing it later could
        // move the elements and leave the rows with dangling pointers.
        speakers = Speakers();
        for (Speaker& speaker : speakers)
            AddItem(&speaker);
        for (int row = 0; row < GetRowCount(); row += 3)
            SetItemCheck(row, true);
        SetItemEnabled(4, false);
    }

    Util::String GetCellText(int row, int column) override
    {
        const Speaker* speaker = GetItemObject(row);
        switch (column) {
        case 0: return speaker->name;
        case 1: return speaker->type;
        // The zero padding makes 204 cm "2.04 m" rather than "2.4 m".
        case 2: return Util::String::Format("%d.%02d m", speaker->distance / 100, speaker->distance % 100);
        default:
            return Util::String::Format("%+.1f dB", speaker->level / 10.0);
        }
    }

    bool CanEditCell(int, int column) override { return column == 0; }
    void EditCell(int row, int column) override
    {
        BeginCellEdit(new MFCUtil::CTextCellEdit(viewport(), GetCellRect(row, column)), row, column);
    }

    std::vector<Speaker> speakers;
};

}  // namespace Gallery
