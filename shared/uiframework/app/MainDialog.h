#pragma once

// CMainDialog turns a dialog or property sheet into a program's main window:
// it gives the window its own system menu (built from what the window allows:
// restore, move, size, minimize, maximize, close), keeps the menu's items in
// step with the window's state and remembers the window's placement between
// runs ("Placement" in the program's profile section).
//
// The window manager draws the caption and never passes its clicks on, so the
// menu opens on a right click anywhere in the window that no control answers
// with a menu of its own (never on a control the user types into) and on
// Alt+Space when the window manager passes that key on. A chosen command
// is sent to the window as WM_SYSCOMMAND (system commands up to 0xF1800) and
// then as WM_COMMAND; the mixin carries out the SC_ commands itself.
//
// The most recently constructed one is the current main dialog until it is
// destroyed. User-interface thread only.

#include "uiframework/core/Messages.h"

#include <QObject>
#include <QPoint>

#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace MFCUtil {

class CDialogHelper;

// Window messages and styles of the main-window protocol.
enum : unsigned {
    WM_CREATE = 0x0001,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_NCRBUTTONDOWN = 0x00A4,
    WM_NCRBUTTONUP = 0x00A5,
};
enum : unsigned {
    WS_MAXIMIZEBOX = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_THICKFRAME = 0x00040000,
};
enum : unsigned { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// The screen point of a mouse message's lParam, and back.
LPARAM PackPoint(const QPoint& point);
QPoint UnpackPoint(LPARAM lParam);
// The window's minimize box, maximize box and sizing border as WS_ bits.
unsigned WindowStyleOf(const QWidget* window);

class CMainDialog {
public:
    // The menu's images (16-pixel bitmap resources).
    enum { IDB_MENU_CLOSE = 20051, IDB_MENU_MINIMIZE = 20055, IDB_MENU_MAXIMIZE = 20056, IDB_MENU_RESTORE = 20057 };

    explicit CMainDialog(CDialogHelper& dialog);
    virtual ~CMainDialog();
    CMainDialog(const CMainDialog&) = delete;
    CMainDialog& operator=(const CMainDialog&) = delete;

    // The current main dialog; null when there is none.
    static CMainDialog* GetCurrent();

    // The protocol by message: WM_CREATE (lParam the WS_ style bits) builds the
    // menu, WM_MOVE saves the placement once restored, WM_SIZE (wParam a SIZE_
    // type) updates the items, WM_NCRBUTTONDOWN is swallowed and
    // WM_NCRBUTTONUP (lParam the packed screen point) runs the menu. True when
    // consumed. The window's events reach it by themselves.
    virtual bool OnMessage(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Null until the menu is built; the owner may append its own items.
    QMenu* GetSystemMenu() const { return systemMenu.get(); }
    // Greys every item while an operation runs; afterwards the items follow
    // the window's state again.
    void EnableSystemMenu(bool enable);
    bool IsPlacementRestored() const { return placementRestored; }
    // Runs the menu at the screen point ((-1, -1): the window's top-left).
    void RunSystemMenu(const QPoint& point);

protected:
    void RestorePlacement();
    void SavePlacement();

private:
    class WindowWatcher;

    void BuildMenu(unsigned style);
    void UpdateItems(unsigned sizeType);
    void CarryOut(unsigned command);
    QAction* FindItem(unsigned command) const;
    QWidget* Window() const;

    std::unique_ptr<QMenu> systemMenu;
    CDialogHelper& dialog;
    bool placementRestored = false;
    bool menuEnabled = true;
    std::unique_ptr<WindowWatcher> watcher;
};

}  // namespace MFCUtil
