// CWndHelper's text, file-name, clipboard and child-search services.

#include "uiframework/core/WndHelper.h"

#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>

#include <optional>

namespace MFCUtil {

namespace {

// The window's rectangle on the screen.
QRect ScreenRectangle(const QWidget* window)
{
    // Screen coordinates make rectangles from different nesting levels comparable.
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// The innermost visible descendant under the screen point: a deeper match
// always wins over its ancestors, a later sibling only inside the earlier
// match; a combo box's own parts are never searched.
QWidget* SearchChildren(QWidget* window, const QPoint& screenPoint)
{
    // The class name is tested as well because a window that is no QComboBox can name itself one.
    // This also applies to the start window.
    if (qobject_cast<QComboBox*>(window) || GetWindowClassName(window) == "ComboBox")
        return nullptr;
    QWidget* best = nullptr;
    std::optional<QRect> bestRectangle;
    for (QObject* object : window->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        const QRect rectangle = ScreenRectangle(child);
        // Of two overlapping siblings the earlier stays the match unless the later lies wholly
        // inside it. Tooltips never match, though they may lie over the point.
        if (child->isVisible() && !dynamic_cast<CTooltipBase*>(child) && rectangle.contains(screenPoint) &&
            (!bestRectangle || bestRectangle->contains(rectangle))) {
            best = child;
            bestRectangle = rectangle;
        }
        // Children are searched even when they did not match themselves, and a deeper find
        // replaces the best one without the containment test.
        if (QWidget* deeper = SearchChildren(child, screenPoint)) {
            best = deeper;
            bestRectangle = ScreenRectangle(deeper);
        }
    }
    return best;
}

}  // namespace

Util::String CWndHelper::GetDlgItemTextNoMnemonic(int id) const
{
    Util::String text = GetDlgItemText(id);
    // Doubled ampersands go too: "A&&B" becomes "AB".
    std::erase(text, '&');
    return text;
}

Util::FileName CWndHelper::GetWindowFileName(const char* defaultExtension) const
{
    Util::String text = QStringToPath(WindowText(hostWindow));
    text.Trim();
    // A quoted name is taken as it stands, without the default extension.
    bool addExtension = defaultExtension != nullptr;
    // Each end is checked separately, so a single quote at either end is enough to suppress the
    // extension. The second emptiness test covers a text that was just one quote.
    if (!text.empty() && text.back() == '"') {
        text.pop_back();
        addExtension = false;
    }
    if (!text.empty() && text.front() == '"') {
        text.erase(0, 1);
        addExtension = false;
    }
    Util::FileName name(text);
    // The dot is added here, so the default extension is passed without one: "readme" with "txt"
    // gives "readme.txt", while a quoted "readme" stays as it is. An empty text stays an empty
    // name.
    if (!text.empty() && addExtension && name.GetExtension().empty())
        name = Util::FileName(text + "." + defaultExtension);
    return name;
}

void CWndHelper::SetWindowFileName(const Util::FileName& name)
{
    // An empty name is written without quotes, leaving the window's text empty.
    const bool quoted = !name.empty() && name.GetExtension().empty();
    SetWindowText(hostWindow, PathToQString(quoted ? "\"" + name + "\"" : Util::String(name)));
}

Util::String CWndHelper::GetClipboardText() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        ShowMessageBox(QStringLiteral("Cannot open the Clipboard"), QString(), 0, hostWindow);
        return {};
    }
    const QMimeData* data = clipboard->mimeData();
    // Content without a text form, such as a bare image, is reported like a missing clipboard
    // entry.
    if (!data || !data->hasText()) {
        ShowMessageBox(QStringLiteral("Unable to get Clipboard data"), QString(), 0, hostWindow);
        return {};
    }
    return ToLatin1(clipboard->text());
}

QWidget* CWndHelper::ChildFromPoint(const QPoint& point) const
{
    // The point is converted once here, as the search compares screen rectangles at every level.
    return SearchChildren(hostWindow, hostWindow->mapToGlobal(point));
}

}  // namespace MFCUtil
