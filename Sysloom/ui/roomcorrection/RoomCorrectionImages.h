#pragma once

// The pictures of room correction's windows, drawn at the screen's pixel
// ratio: the plot window's arrangement buttons (two panes one above the
// other, side by side, one pane), the lists' row pictures (a measurement set;
// a correction profile or filter) and the windows' graph icon. The add and
// delete pictures are the program's own (ids 20063 and 20053).

#include <QIcon>

namespace Tulme {

enum : int {
    IDB_PANES_STACKED = 2593,
    IDB_PANES_SIDE_BY_SIDE = 2594,
    IDB_ONE_PANE = 2596,
    // A measuring microphone: a measurement set, and measuring it.
    IDB_MEASUREMENT = 654,
    // A flat response with one cut: a correction profile, or one of its filters.
    IDB_CORRECTION = 32286,
    IDB_ADD = 20063,
    IDB_DELETE = 20053,
};

// Registers the drawings with the bitmap resources (once).
void RegisterRoomCorrectionImages();
// Icon 300: a small response curve on a grid.
QIcon GraphIcon();

}  // namespace Tulme
