#pragma once

// A context menu's answer taken only when the menu offered it: a command that
// is not among its items, or is greyed, counts as no choice.

#include <QAction>
#include <QMenu>

namespace Tulme {

inline int OfferedCommand(const QMenu& menu, int command)
{
    for (const QAction* item : menu.actions())
        if (!item->isSeparator() && item->isEnabled() && item->data().toInt() == command)
            return command;
    return 0;
}

}  // namespace Tulme
