#pragma once

// The printable table of the bass management page: every placed loudspeaker
// and subwoofer by speaker layout (large, small, its subwoofer feed, or
// disabled), then the crossover and LFE low-pass rows.

#include "uiframework/lists/ListCtrlBase.h"

class CItem;
class CSpeaker;

class CBassManagementList : public MFCUtil::CListCtrlBase {
    Q_OBJECT
public:
    explicit CBassManagementList(QWidget* parent = nullptr);

    // The items of the last two rows, by layout; null where there is none.
    CItem* crossoverItems[3] = {};
    CItem* lfeItems[3] = {};

    void Refresh() override;
    Util::String GetCellText(int row, int column) override;

private:
    std::vector<CSpeaker*> speakers;
};
