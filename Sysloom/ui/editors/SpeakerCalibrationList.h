#pragma once

// The loudspeakers of the calibration page: one row per placed loudspeaker
// with its place in the calibration order, its distance, level, phase and
// size, each cell an item of its output folder in the controller, edited in
// place offline. A column whose item a loudspeaker's folder lacks shows an
// empty cell that cannot be edited.

#include "ui/properties/PropertyList.h"

class CSpeaker;

class CSpeakerCalibrationList : public CPropertyList {
    Q_OBJECT
public:
    enum : int { IDC_LIST = 2238, IDB_SUBWOOFER = 436, IDB_LOUDSPEAKER = 433 };

    explicit CSpeakerCalibrationList(QWidget* parent = nullptr);

    // The columns, after the list base's own set-up.
    void OnCreate();
    void Refresh() override;
    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    QIcon GetItemIcon(int row) override;
    bool IsCellDisabled(int row, int column) override;
    CItem* GetCellItem(int row, int column) override;
    CItemType* GetEditType(int row, int column) override;

    CSpeaker* GetSpeaker(int row) const;
    // The 1-based place of the loudspeaker in the calibration order; 0 when
    // it is not placed.
    static int CalibrationOrder(const CSpeaker& speaker);

    int orderColumn = -1;
    int speakerColumn = -1;
    int distanceColumn = -1;
    int delayColumn = -1;  // never shown
    int levelColumn = -1;
    int phaseColumn = -1;
    int sizeColumn = -1;
};
