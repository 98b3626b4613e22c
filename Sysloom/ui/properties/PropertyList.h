#pragma once

// The two-column list ("Property", "Value") of the settings items of one
// folder of a product's item tree, and the base of every list of settings
// items. The rows hold the items; every text is asked of the item when the
// row is drawn, so a folder of thousands of items opens at once. Values change
// in place: by the editor the item's type makes over the value cell, by
// stepping integers and cycling enumerations (Space, Ctrl+Up, Ctrl+Down, or a
// press on the row's image, repeated every 200 ms while held for plain
// integers), or by reverting to the item's default from the context menu.
// Cells that cannot change are grey and their tooltips say why.

#include "uiframework/lists/ListCtrlBase.h"

#include <map>

class CItem;
class CItemType;

class CPropertyList : public MFCUtil::CTListCtrlBase<CItem, 0> {
    Q_OBJECT

public:
    // Context-menu commands.
    enum : int { ID_EDIT = 1, ID_REVERT = 2 };
    // The repeat interval of a held press on a row's image.
    enum : int { REPEAT_MS = 200 };

    // showFolders: folder children get rows too; showHidden: invisible ones too.
    CPropertyList(bool showFolders, bool showHidden, QWidget* parent = nullptr);
    ~CPropertyList() override;

    // Rebuilds the rows from the current folder, keeping the selected index.
    void Refresh() override;
    // Shows the children of the folder (none for null).
    virtual void SetFolder(CItem* folder);
    // The item of a cell; the column does not matter here.
    virtual CItem* GetCellItem(int row, int column);
    // Folders first, then numbers by value, then texts.
    virtual int CompareRows(int column, int row1, int row2);
    // The type with which the cell is edited; null when it cannot be.
    virtual CItemType* GetEditType(int row, int column);
    // The column of the items' values (1 here).
    virtual int GetValueColumn();
    // The tuner preset list puts a chosen station's name in its row; nothing here.
    virtual void OnDABStationChosen(const Util::String& stationName);

    CItem* GetFolder() const { return folder; }
    bool ShowsFolders() const { return showFolders; }
    bool ShowsHidden() const { return showHidden; }

    // Steps the row's value: up (or down) for an integer, to the next choice
    // for an enumeration.
    void StepValue(int row, bool up);
    // The repeat timer while a row image is held; 0 when none runs.
    int GetRepeatTimerId() const { return repeatTimer; }
    int GetSteppingRow() const { return steppingRow; }

    // The context menu's entries for the cell: revert and edit. A click on the
    // name of a two-column list acts on the value (column becomes 1).
    virtual void BuildItemMenu(QMenu& menu, int row, int& column);
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;
    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    // The item's picture (ItemImages.h); the check images in check-box mode.
    QIcon GetItemIcon(int row) override;
    int GetCellTextWidth(int row, int column, const QFontMetrics* metrics = nullptr) override;
    // Sizes the columns with each type's editor width worked out once.
    void AutoSizeColumns(bool stretchLast) override;
    bool CanEditCell(int row, int column) override;
    bool IsCellDisabled(int row, int column) override;
    // A source key's legend must be one the key may have: not empty, and
    // another key's only when the user agrees to share it.
    bool ValidateCellText(int row, int column, const Util::String& text) override;
    void SetCellText(int row, int column, const Util::String& text) override;
    void EditCell(int row, int column) override;
    int GetHelpText(const QPoint& point, Util::String& text) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Sorts by the column the user chose last, texts without case.
    void SortAgain();
    // Ends the stepping of a held press, as its release would.
    void StopStepping()
    {
        steppingRow = -1;
        StopRepeat();
    }
    // The cell under a tooltip's point (the list's coordinates); false while
    // an edit is active or over no cell.
    bool HelpCellAt(const QPoint& point, int& row, int& column);

private:
    void StopRepeat();
    // The width an editor of the type needs beyond the cell's text.
    int GetEditorWidth(const CItemType& type, const QFontMetrics& metrics);

    bool showFolders;
    bool showHidden;
    CItem* folder = nullptr;
    int steppingRow = -1;
    bool steppingUp = true;
    int repeatTimer = 0;
    int ticksRunning = 0;
    // While the columns are sized: the editor width of each type seen.
    std::map<const CItemType*, int>* editorWidths = nullptr;
};
