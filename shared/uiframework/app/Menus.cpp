/*
 * Builds menus whose items carry a command id as their action data. Triggering an item presses its
 * command in the registry, unless a context menu is being run for its answer. Menus made by
 * NewMenu call UpdateMenu just before they show, so their items take the state the command
 * handlers give at that moment; a menu created elsewhere keeps the state its owner sets.
 */
#include "uiframework/app/Menus.h"

#include "uiframework/app/Commands.h"
#include "uiframework/core/Framework.h"
#include "uiframework/resources/BitmapResource.h"

#include <QAction>

#include <array>

namespace MFCUtil {

namespace {

QMenu* Prepared(QMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { UpdateMenu(menu); });
    return menu;
}

QAction* MakeItem(QMenu* menu, unsigned flags, int commandId, const QString& text, int iconId = 0)
{
    auto* item = new QAction(text, menu);
    if (flags & MF_SEPARATOR) {
        item->setSeparator(true);
        return item;
    }
    if (iconId != 0) {
        if (const QPixmap image = LoadBitmapResource(iconId); !image.isNull())
            item->setIcon(QIcon(image));
    }
    item->setData(commandId);
    item->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    if (flags & MF_CHECKED) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    QObject::connect(item, &QAction::triggered, item, [commandId, item] {
        if (!IsContextMenuOpen())
            CCommands::Instance().Press(commandId, CCommands::ShownIn(item));
    });
    return item;
}

char Lowered(QChar c)
{
    return static_cast<char>(c.toLower().toLatin1());
}

bool IsAsciiAlnum(QChar c)
{
    // Limited to ASCII so that a chosen letter always has a Latin-1 code of its own to mark in the
    // table of used mnemonics.
    return c.unicode() < 128 && c.isLetterOrNumber();
}

}  // namespace

QMenu* NewMenu()
{
    return Prepared(new QMenu);
}

QMenu* NewPopupMenu()
{
    return NewMenu();
}

QAction* AppendMenuItem(QMenu* menu, unsigned flags, int commandId, const QString& text, int iconId)
{
    QAction* item = MakeItem(menu, flags, commandId, text, iconId);
    menu->addAction(item);
    return item;
}

QAction* InsertMenuItem(QMenu* menu, int position, unsigned flags, int commandId, const QString& text, int iconId)
{
    QAction* item = MakeItem(menu, flags, commandId, text, iconId);
    const QList<QAction*> items = menu->actions();
    // A null position makes insertAction append, so a negative position or one past the last item
    // puts the new item at the end.
    menu->insertAction(position >= 0 && position < items.size() ? items[position] : nullptr, item);
    return item;
}

QAction* AppendMenuSeparator(QMenu* menu)
{
    return AppendMenuItem(menu, MF_SEPARATOR, 0, QString());
}

void AssignMenuMnemonics(QMenu* menu, const QString& prefix)
{
    std::array<bool, 256> used{};
    const QList<QAction*> items = menu->actions();
    for (const QAction* item : items) {
        const QString text = item->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp < text.size() - 1)
            used[static_cast<unsigned char>(Lowered(text[amp + 1]))] = true;
    }
    for (QAction* item : items) {
        QString text = item->text();
        if (text.contains(QLatin1Char('&')))
            continue;
        // With the prefix "COM" and no mnemonics yet, "COM1" becomes "COM&1". "COM10" then finds 1
        // taken and becomes "COM1&0".
        const qsizetype start = !prefix.isEmpty() && text.startsWith(prefix) ? prefix.size() : 0;
        qsizetype chosen = -1;
        qsizetype firstCandidate = -1;
        for (qsizetype i = start; i < text.size(); ++i) {
            if (!IsAsciiAlnum(text[i]))
                continue;
            if (firstCandidate < 0)
                firstCandidate = i;
            if (!used[static_cast<unsigned char>(Lowered(text[i]))]) {
                chosen = i;
                break;
            }
        }
        // When every candidate is taken, the first one is shared: a following "COM11" becomes
        // "COM&11". A text with no ASCII letter or digit after the prefix stays without a
        // mnemonic.
        if (chosen < 0)
            chosen = firstCandidate;
        if (chosen < 0)
            continue;
        used[static_cast<unsigned char>(Lowered(text[chosen]))] = true;
        text.insert(chosen, QLatin1Char('&'));
        item->setText(text);
    }
}

void UpdateMenu(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        const int id = item->data().toInt();
        if (item->isSeparator() || item->menu() || id == 0)
            continue;
        CCmdUI state(id);
        // Without an answer from an update handler, the item is enabled exactly when something
        // handles its command.
        if (!CCommands::Instance().Update(state))
            state.Enable(CCommands::Instance().HasHandler(id));
        state.ApplyTo(item);
    }
}

}  // namespace MFCUtil
