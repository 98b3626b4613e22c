/*
 * Drives open menus from a timer while the menu's own event loop runs. Each tick looks at the
 * active popup and handles at most one entry; next carries the progress from tick to tick. The
 * timer stops after the last entry or at the first fault.
 */
#include "uicheck/MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace UiCheck {

MenuKeys::MenuKeys(QStringList entries) : entries(std::move(entries))
{
    // Looks again and again until a menu shows: the menu runs its own event
    // loop, which keeps the timer going.
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &MenuKeys::Look);
    timer.start();
}

void MenuKeys::Fail(const std::string& why)
{
    fault = why;
    timer.stop();
    // Closing one popup makes the one beneath it active, so the loop takes down a chain of
    // submenus from the innermost out.
    while (QWidget* open = QApplication::activePopupWidget())
        open->close();
}

void MenuKeys::Look()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
        return;
    const QString wanted = entries[next];
    QStringList shown;
    for (QAction* entry : menu->actions()) {
        QString text = entry->text();
        shown.push_back(text);
        // remove changes text itself, after shown has taken its copy: "&Remove Card" is compared
        // as "Remove Card" but listed with its mark.
        if (text.remove(QLatin1Char('&')) != wanted)
            continue;
        if (!entry->isEnabled())
            return Fail("'" + wanted.toStdString() + "' is greyed");
        const qsizetype at = entry->text().indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= entry->text().size())
            return Fail("'" + wanted.toStdString() + "' has no access key");
        const QString key = entry->text().mid(at + 1, 1).toLower();
        // "&Remove" gives "r", and Key_A + ('r' - 'a') is Key_R; "slot &1" gives Key_0 + 1, which
        // is Key_1.
        const int code = key[0].isLetter() ? Qt::Key_A + (key[0].unicode() - 'a') : Qt::Key_0 + (key[0].unicode() - '0');
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
        QApplication::sendEvent(menu, &press);
        if (++next == entries.size())
            timer.stop();
        return;
    }
    Fail("no entry '" + wanted.toStdString() + "' in the menu: " + shown.join(", ").toStdString());
}

}  // namespace UiCheck
