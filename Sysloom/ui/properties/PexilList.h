#pragma once

// The keys of the system remote, one row per key with its legend: a physical
// source shows its product's picture, a phantom (logical) source a check box
// that switches it on and off where the product lets its sources be switched.
// Selecting a row shows the key's source in the sources grid; a key in use
// can be given a new legend (in place with F2, or in the rename dialog by a
// double click or from the menu);
// the product behind a physical source can be deleted from the menu.

#include "uiframework/lists/ListCtrlBase.h"

class CProduct;
class CSourcePropertyList;
class QTimer;

class CPexilList : public MFCUtil::CListCtrlBase {
    Q_OBJECT

public:
    // The row menu's commands.
    enum : int { ID_RENAME = 1, ID_DELETE = 2 };

    // grid: the sources grid the selection drives, or none.
    CPexilList(CProduct& product, CSourcePropertyList* grid, QWidget* parent = nullptr);

    // The fixed name of a key (0 to 11): "CD", "Radio", ...
    static Util::String GetKeyName(int key);

    // The key of a row, and the row of a key (-1 when none shows it).
    int GetKey(int row) const;
    int FindRow(int key) const;

    // Physical sources whose products have fixed connectors first, then the
    // other physical sources, then the logical ones, each in key order.
    void Refresh() override;
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;
    // Renames the key through the dialog.
    void OnDoubleClickRow(int row) override;
    Util::String GetCellText(int row, int column) override;
    // Switches a logical source on or off.
    void SetItemCheck(int row, bool checked) override;
    QIcon GetItemIcon(int row) override;
    void OnSelectRow(int row) override;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    // Legends change only through the label edit below.
    bool CanEditCell(int row, int column) override;
    void EditCell(int row, int column) override;
    bool ValidateCellText(int row, int column, const Util::String& text) override;
    void SetCellText(int row, int column, const Util::String& text) override;

    // Starts editing the row's legend in place; false for a key not in use.
    bool EditLegend(int row);
    // The dialog's rename of the row's key; true when a new legend was stored.
    bool RenameKey(int row);
    // Deletes the product behind the row's key after the user's Yes.
    void DeleteKeyProduct(int row);

protected:
    // F2, or a second click on the selected row's legend that is not part of
    // a double click, edits the legend.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A slow second click still waiting is forgotten once the list loses the
    // focus or is hidden: the user has gone on elsewhere.
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The product the page's own product is or holds.
    bool IsPagesOwnUnit(const CProduct* keyProduct) const;

    CProduct& product;
    CSourcePropertyList* grid;
    bool refilling = false;
    // The row whose legend edit is being started.
    int legendRow = -1;
    // The slow second click: waits out the double-click time.
    QTimer* slowClick;
    int slowClickRow = -1;
};
