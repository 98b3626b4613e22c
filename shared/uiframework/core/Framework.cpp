/*
 * Holds the process-wide window pointers and menu flag behind plain getters and setters, and
 * builds the shared icons on first request.
 */
#include "uiframework/core/Framework.h"

#include "uiframework/resources/Icon.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <array>

namespace MFCUtil {

namespace {

// QPointer turns null by itself when its widget is destroyed, so the getters do not return a
// dangling pointer.
QPointer<QWidget> g_mainWindow;
QPointer<QWidget> g_currentDialog;
bool g_contextMenuOpen = false;

}  // namespace

QWidget* GetMainWnd()
{
    return g_mainWindow;
}

void SetMainWindow(QWidget* window)
{
    g_mainWindow = window;
}

QWidget* GetCurrentDialog()
{
    return g_currentDialog;
}

void SetCurrentDialog(QWidget* dialog)
{
    g_currentDialog = dialog;
}

bool IsContextMenuOpen()
{
    return g_contextMenuOpen;
}

void SetContextMenuOpen(bool open)
{
    g_contextMenuOpen = open;
}

const CIcon& GetSystemIcon(SystemIcon which)
{
    static const std::array<CIcon, 5> icons = [] {
        std::array<CIcon, 5> loaded;
        // The order must match the enumerators of SystemIcon, whose values index this array.
        const char* const names[] = {"system/application", "system/hand", "system/question",
                                     "system/exclamation", "system/asterisk"};
        for (size_t i = 0; i < loaded.size(); ++i)
            loaded[i].LoadShared(QString::fromLatin1(names[i]));
        return loaded;
    }();
    return icons[static_cast<size_t>(which)];
}

QFont& GetSharedFont(int index)
{
    static std::array<QFont, 2> fonts;
    // at() throws std::out_of_range for an index other than 0 or 1; a negative one becomes huge in
    // the cast.
    return fonts.at(static_cast<size_t>(index));
}

}  // namespace MFCUtil
