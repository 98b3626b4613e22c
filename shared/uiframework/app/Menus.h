#pragma once

// Menu creation. Items carry command ids: triggering one executes its command
// through the command registry (except while CWndHelper::ShowContextMenu runs a
// menu, which answers the chosen id instead). Before a menu opens, its items
// take their state from the commands' update handlers; an item whose command has
// no handler at all is disabled.

#include <QMenu>
#include <QString>

namespace MFCUtil {

enum : unsigned {
    MF_STRING = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800,
};

// A menu the framework draws with the items' icons.
class CNewMenu : public QMenu {
    Q_OBJECT
public:
    explicit CNewMenu(QWidget* parent = nullptr);
};

// A new menu (a CNewMenu when menus are drawn by the framework); the caller owns it.
QMenu* NewMenu();
// The first call of the process makes a plain menu, every later one a NewMenu.
QMenu* NewPopupMenu();

// Adds an item; the icon (a resource id, 0 for none) shows in a CNewMenu only.
QAction* AppendMenuItem(QMenu* menu, unsigned flags, int commandId, const QString& text, int iconId = 0);
QAction* InsertMenuItem(QMenu* menu, int position, unsigned flags, int commandId, const QString& text,
                        int iconId = 0);
QAction* AppendMenuSeparator(QMenu* menu);

// Gives every item of the menu (not of its submenus) without a mnemonic the
// first letter or digit not used by another item, looking after the prefix when
// the text begins with it.
void AssignMenuMnemonics(QMenu* menu, const QString& prefix);

// Renews the items' state from the command update handlers.
void UpdateMenu(QMenu* menu);

}  // namespace MFCUtil
