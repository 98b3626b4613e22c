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

enum class SystemIcon { Application, Hand, Question, Exclamation, Asterisk };

// The shared system icons (never destroyed).
const CIcon& GetSystemIcon(SystemIcon which);

// The two fonts the printing view creates for each print job (index 0 or 1).
QFont& GetSharedFont(int index);

}  // namespace MFCUtil
