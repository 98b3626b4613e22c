#pragma once

// The plan of the speaker distances page: every placed loudspeaker as a cell
// around the listening position, at its angle and at its distance times the
// scale (pixels per half foot). Dragging a cell or moving it with the keys
// writes the loudspeaker's distance (and so its delay) and angle; the rear
// pair's separation and the room's aspect follow the plan. Moves that leave a
// loudspeaker's sector, the window or its distance limits are refused. It
// prints as the plan with every angle, then a table of the loudspeakers.

#include "ui/editors/SpeakerDistanceGeometry.h"
#include "uiframework/core/WndHelper.h"
#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/printing/Printable.h"

#include <array>
#include <memory>
#include <vector>

class CItem;
class CProduct;
class CProductCtrl;
class CSpeaker;
class CSpeakerDistanceBar;
class CSpeakerDistanceCell;

class CSpeakerDistanceCtrl : public MFCUtil::CWndBase, public MFCUtil::CPrintable {
    Q_OBJECT
public:
    enum : int { IDC_ZOOM = 461, IDC_SCALE_TO_FIT = 702, IDC_TABLE = 42 };
    // The main frame's status-text query (wParam: the text to fill).
    enum : unsigned { WM_STATUS_QUERY = 0x8000 + 25 };

    struct Info {
        CSpeakerDistanceCell* cell = nullptr;
        CSpeaker* speaker = nullptr;
    };

    // The printed table: one row per loudspeaker, mains then subwoofers.
    class CSpeakerDistanceList : public MFCUtil::CTListCtrlBase<CSpeakerDistanceCtrl::Info, 0> {
    public:
        CSpeakerDistanceList(std::vector<CSpeakerDistanceCtrl::Info> rows, QWidget* parent);
        Util::String GetCellText(int row, int column) override;

    private:
        std::vector<CSpeakerDistanceCtrl::Info> rows;
    };

    CSpeakerDistanceCtrl(CProduct* controller, QWidget* parent = nullptr);
    ~CSpeakerDistanceCtrl() override;

    void SetBar(CSpeakerDistanceBar* owner) { bar = owner; }

    // --- the cells ---
    void CreateCells();
    // Writes the rear separation and the aspect, then removes every cell.
    void DestroyCells();
    // Every cell with its loudspeaker, mains of positions 0 to 9 first, then
    // subwoofers.
    std::vector<Info> GetCells() const;
    CSpeakerDistanceCell* GetCell(int position, bool subwoofer) const;
    CSpeakerDistanceCell* GetSelectedCell() const { return selected; }
    void SelectCell(CSpeakerDistanceCell* cell);
    // Page Down and Page Up: the next (previous) cell, round the plan.
    void SelectNextCell(bool forwards);

    // --- scale ---
    void ScaleToFit();
    void SetScale(double value);
    double GetScale() const { return scale; }
    // The zoom control's step: false (with a beep) when the cells would not
    // fit or the scale would be 0.75 or less.
    bool Zoom(int delta);

    // --- places ---
    SpeakerPlan::Geometry GetGeometry() const;
    void PlaceCells();
    void PlaceCell(CSpeakerDistanceCell& cell, const CSpeaker& speaker);
    void MoveCellTo(CSpeakerDistanceCell& cell, QPoint centre);
    static QPoint GetCentre(const QWidget& cell);
    QPoint GetAnchorPoint(const CSpeakerDistanceCell& cell) const;
    bool CellFits(const QWidget& cell, QPoint centre) const;
    bool AllCellsFit() const;
    bool CanPlaceCell(const CSpeakerDistanceCell& cell, QPoint centre) const;
    void OnCellMoved(CSpeakerDistanceCell& cell);
    // Both refuse with a beep; true when the cell moved.
    bool ChangeDistance(CSpeakerDistanceCell& cell, int delta);
    bool RotateCell(CSpeakerDistanceCell& cell, double delta);

    // --- the drag, in plan coordinates ---
    void BeginDrag(CSpeakerDistanceCell& cell, QPoint point);
    void DragTo(QPoint point);
    void EndDrag();
    bool IsDragging() const { return dragged != nullptr; }

    // --- the controller's items ---
    void UpdateRearSeparation();
    void UpdateAspect();
    // The status line while both rear loudspeakers have cells; false (the text
    // left alone) otherwise.
    bool GetStatusText(Util::String& text);

    // --- printing: the plan, then the table ---
    int GetPageCount() override { return 2; }
    void PrepareDC() override;
    void PrintPage() override;
    // Whether a rectangle of the plan covers a cell or one of the lines to the
    // listening position.
    bool IsAreaOccupied(const QRect& area) const;
    // The table of the second page, filled.
    std::unique_ptr<CSpeakerDistanceList> MakeTable();

    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Info* FindInfo(const CSpeakerDistanceCell& cell);
    const Info* FindInfo(const CSpeakerDistanceCell& cell) const;
    void MoveAll(int delta);
    void MoveSelected(QPoint offset);
    void DescribeSelection();
    // The cells of the registered loudspeakers, not yet placed.
    void MakeCells();
    // Removes every cell, writing nothing.
    void RemoveCells();
    // The largest scale at which every cell fits the plan.
    double FittingScale();
    void PrintPlan();
    // Lays the plan out for a sheet of the size (in screen pixels): at the
    // sheet's size when its cells then stand true to their loudspeakers, else
    // larger, a step at a time, so that it prints smaller, until they do.
    void LayOutForSheet(QSize sheet);
    // Moves each printed cell that would cover one placed before it across its
    // line to the listener, so that loudspeakers at one place print side by side.
    void SeparateCoveringCells();
    // Whether every cell lies in the plan, covers no other, and stands, with
    // the end of its line to the listener, near its loudspeaker's angle.
    bool CellsStandTrue() const;
    void PrintTable();
    // Draws the loudspeaker's angle beside its line, clear of the labels
    // placed before it; answers the label's rectangle.
    QRect DrawAngleLabel(QPainter& painter, const Info& info, const std::vector<QRect>& placed);
    CItem* OutputsItem(const char* name) const;
    // The distance between the rear left and right cells' centres, in
    // distance units; -1 when either has no cell.
    int RearSeparation() const;

    CProduct* controller;
    CSpeakerDistanceBar* bar = nullptr;
    // Lends the cells the Products page's drawing; never shown.
    CProductCtrl* canvas;
    CSpeakerDistanceCell* selected = nullptr;
    CSpeakerDistanceCell* dragged = nullptr;
    double scale = 1.0;
    QPoint lastPoint;
    std::array<std::array<Info, 2>, 10> cells{};
    // While the plan is laid out for the sheet, resizing it moves nothing.
    bool printLayout = false;
    // Cells made while the plan was not on the screen, before it took its
    // size: the plan is scaled to fit each size it takes until the user zooms.
    bool followFit = false;
};
