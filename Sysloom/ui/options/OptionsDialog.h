#pragma once

// "Options": the program's user settings on property pages: General, Serial
// Port, Colours, the room-correction preferences when the system can use room
// correction, and in developer mode the maker's own page. The pages change the
// settings in memory; the program writes them to the registry when it ends.

#include "uiframework/dialogs/PropertySheet.h"

class COptionsDialog : public MFCUtil::CPropertySheetBase {
    Q_OBJECT
public:
    enum Page : int { LastShown = -1, General = 0, SerialPort = 1, Colours = 2, RoomCorrection = 3 };

    COptionsDialog(int page, QWidget* parent);

    // Closed with OK: every window is drawn again in the colours now set.
    int DoModal() override;
};
