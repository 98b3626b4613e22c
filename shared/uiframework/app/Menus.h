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

// A new menu whose items take their state before it opens; the caller owns it.
// Menus are plain: the framework never draws them itself.
QMenu* NewMenu();
// A context menu; the same as NewMenu.
QMenu* NewPopupMenu();

// Adds an item. The icon id (a bitmap resource id, 0 for none) gives the item
// its picture where the program has that image.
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
