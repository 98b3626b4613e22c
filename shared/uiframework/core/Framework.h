#pragma once

// Objects the whole window framework shares: the program's main window, the
// modal dialog that is open, the context-menu flag, the system icons and the
// fonts that printing borrows.

class QFont;
class QWidget;

namespace MFCUtil {

class CIcon;

// The program's main window (CAppBase::SetMainWnd); null when none is set or it
// has been destroyed.
QWidget* GetMainWnd();
void SetMainWindow(QWidget* window);

// The window of the modal dialog that is open, null when none.
QWidget* GetCurrentDialog();
void SetCurrentDialog(QWidget* dialog);

// True while CWndHelper::ShowContextMenu tracks a menu.
bool IsContextMenuOpen();
void SetContextMenuOpen(bool open);

// Whether menus are drawn by the framework with their icons: only on the
// newer Windows versions (WinUtil::GetWindowsVersion above 5), so not here.
bool UseOwnerDrawnMenus();

// Whether the system's common controls are version 6 or later (the list
// header's sort arrows need them); that library does not exist here.
bool HasCommonControls6();

enum class SystemIcon { Application, Hand, Question, Exclamation, Asterisk };

// The shared system icons (never destroyed).
const CIcon& GetSystemIcon(SystemIcon which);

// The two fonts the printing view creates for each print job (index 0 or 1).
QFont& GetSharedFont(int index);

}  // namespace MFCUtil
