#pragma once

// The document's measurement sets as a list: the name, then per measurement
// layout the channels measured. A row carries its measurement, so sorting
// never changes what a command acts on. Commands for the room-correction page
// (new, delete, rename, measure) leave through Command and MeasureSelected;
// a double click or "View Plot" opens the measurement's plot window.

#include "uiframework/lists/ListCtrlBase.h"

namespace Tulme {

class CMeasurement;

class CMeasurementsListCtrl : public MFCUtil::CTListCtrlBase<CMeasurement> {
    Q_OBJECT
public:
    enum : int {
        IDC_LIST = 3258,
        ID_NEW = 3192,
        ID_DELETE = 3194,
        ID_RENAME = 3198,
        ID_MEASURE = 3355,
        ID_REMEASURE = 3353,
        ID_VIEW_PLOT = 3356,
    };
    // The page keeps at most this many measurements.
    static constexpr int maxRows = 12;

    explicit CMeasurementsListCtrl(QWidget* parent = nullptr);

    // "Measurement Set", then one column per measurement layout.
    void InsertColumns();
    // One row per measurement of the document, in its order.
    void Refresh() override;
    // Starts editing the name of the row's measurement.
    void BeginRename(int row);
    // Opens the plot of the measurement for the layout, when it holds samples there.
    static void OpenPlot(CMeasurement* measurement, int layout);

    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    bool CanEditCell(int row, int column) override;
    void SetCellText(int row, int column, const Util::String& text) override;
    void EditCell(int row, int column) override;
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;

signals:
    // A command for the page, about the selected row's measurement.
    void Command(int id);
    // Measure (or re-measure) the selected row's measurement.
    void MeasureSelected(bool remeasure);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace Tulme
