#pragma once

// The key grid of the soft-keys page: one row of five cells per soft-key row
// of the product (at most six), headed "Button1" to "Button5", and "Reset".
// The grid edits its own cells: functions are dropped in from the available
// keys or moved between cells (Ctrl inserts, free grid space removes), with
// undo and redo; the cells are read from the product's soft keys when loaded
// (the page entered) and written back at every change, so that the product
// always holds what the grid shows.

#include "ui/properties/Undo.h"
#include "uiframework/dialogs/DialogBase.h"

#include <QPointer>

#include <vector>

class CAvailableTab;
class CButtonCell;
class CButtonInfo;
class CSoftButtons;
class CWndSoftButtons;

class CButtonCtrl : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 444,
        IDC_FIRST_HEADING = 2057,
        IDC_FIRST_ROW_LABEL = 2064,
        IDC_RESET = 2241,
        ID_UNDO = 32467,
        ID_REDO = 32468,
        MAX_ROWS = 6,
    };
    // What a drop at a point would do; the main window shows the cursor.
    enum class DropEffect { None, Drop, Insert, Remove };

    class CCellUndo : public CUndo {
    public:
        explicit CCellUndo(CButtonCtrl& grid) : grid(grid) {}

    protected:
        std::size_t GetStateSize() const override;
        void RestoreState(const void* state) override;
        void SaveState(void* state) override;

    private:
        CButtonCtrl& grid;
    };

    CButtonCtrl(CAvailableTab* available, QWidget* parent, CSoftButtons& keys);
    ~CButtonCtrl() override;

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    // Loading: each cell shows its key's function (nothing for a source not
    // in use); saving: every cell's function becomes the product's key.
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    void LoadCells();
    void WriteCells();

    CButtonCell* GetCell(int column, int row) const;
    CButtonCell* CellFromPoint(int x, int y) const;
    int GetRowCount() const { return static_cast<int>(cells.size()) / 5; }
    CCellUndo& GetHistory() { return history; }
    void PushUndo() { history.Push(); }
    void Undo();
    void Redo();
    // "Reset" after the user's Yes: the product's recommended keys.
    void OnReset();
    // Repaints the page the grid lies in.
    void RepaintPage();

    // The drag of a key over the grid: source the window dragged from, point
    // in the grid's client coordinates, insert whether Ctrl is held.
    DropEffect GetDropEffect(QWidget* source, const QPoint& point, bool insert) const;
    void Drop(QWidget* source, const QPoint& point, bool insert);
    // The function the keys put into a cell: chosen in the available pane
    // (its window, as a drag starts from it), then placed on a cell as a
    // drop there would place it.
    void ChooseFunction(CWndSoftButtons* source);
    CWndSoftButtons* GetChosenFunction() const { return chosen; }
    void PlaceChosenFunction(CButtonCell& cell, bool insert);
    // After every change of the cells: the product takes them at once.
    void CellsChanged();

    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;

private:
    // The grid's cells as a drop leaves them; false when the drop changed
    // nothing.
    bool DropOnCells(QWidget* source, const QPoint& point, bool insert);

    CAvailableTab* available;
    CSoftButtons& keys;
    std::vector<CButtonCell*> cells;
    CCellUndo history;
    QPointer<CWndSoftButtons> chosen;
    bool loaded = false;
    bool initialising = false;
};
