/*
 * Gives a dialog's window a system menu and a remembered placement. WindowWatcher filters the
 * window's events and turns them into OnMessage calls: the first show builds the menu, size
 * changes update its items, a right click runs it and moves save the placement. The stored
 * placement is read once, on the first suitable message after the dialog is initialised, and moves
 * are saved only from then on. A command chosen in the menu is sent to the window as a message,
 * which the watcher catches and passes to CarryOut.
 */
#include "uiframework/app/MainDialog.h"

#include "foundation/RegistryKey.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Menus.h"
#include "uiframework/dialogs/DialogHelper.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace MFCUtil {

namespace {

CMainDialog* g_current = nullptr;

WinUtil::CRegistryKey ProfileKey()
{
    return WinUtil::CRegistryKey(HKEY_CURRENT_USER, "Software\\Orvane\\" + CAppBase::GetAppName());
}

const char* const PLACEMENT = "Placement";

// The normal (neither minimized nor maximized) rectangle of the window.
QRect NormalRectangle(const QWidget* window)
{
    const QRect normal = window->normalGeometry();
    return normal.isValid() ? normal : window->geometry();
}

unsigned SizeTypeOf(const QWidget* window)
{
    // Tested before the maximized state because Qt can hold both flags at once, for a maximized
    // window that was then minimized.
    if (window->isMinimized())
        return SIZE_MINIMIZED;
    if (window->isMaximized())
        return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

// A control the user types into keeps its own menu (even while disabled).
bool IsEditable(const QWidget* control)
{
    // childAt answers the innermost widget, which may be the viewport inside a text edit, so the
    // parents are tried too, stopping at the window. A null control, where no child lies under the
    // mouse, counts as not editable.
    for (; control && !control->isWindow(); control = control->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
            qobject_cast<const QTextEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control))
            return true;
    }
    return false;
}

}  // namespace

LPARAM PackPoint(const QPoint& point)
{
    // x goes into the low 16 bits and y into the next 16, each cut to its low word, so coordinates
    // must lie between -32768 and 32767. The point (-10, 20) becomes 0x0014FFF6, and the signed
    // 16-bit casts in UnpackPoint turn 0xFFF6 back into -10.
    return static_cast<LPARAM>((static_cast<std::uint32_t>(point.x()) & 0xFFFF) |
                               ((static_cast<std::uint32_t>(point.y()) & 0xFFFF) << 16));
}

QPoint UnpackPoint(LPARAM lParam)
{
    return {static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

unsigned WindowStyleOf(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    unsigned style = 0;
    if (flags & Qt::WindowMinimizeButtonHint)
        style |= WS_MINIMIZEBOX;
    if (flags & Qt::WindowMaximizeButtonHint)
        style |= WS_MAXIMIZEBOX;
    // Equal minimum and maximum sizes leave nothing to resize, so such a window counts as fixed:
    // BuildMenu gives it no Size item and RestorePlacement keeps its size.
    if (window->minimumSize() != window->maximumSize() && !(flags & Qt::MSWindowsFixedSizeDialogHint))
        style |= WS_THICKFRAME;
    return style;
}

// Turns the window's events into the mixin's messages.
class CMainDialog::WindowWatcher : public QObject {
public:
    explicit WindowWatcher(CMainDialog& owner) : owner(owner)
    {
        QWidget* window = owner.Window();
        window->installEventFilter(this);
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), window);
        connect(shortcut, &QShortcut::activated, this, [this] { this->owner.RunSystemMenu(QPoint(-1, -1)); });
    }

    // Returning true keeps the event from the window. CMainDialog::OnMessage answers false for
    // moves and size changes, so the window still handles those itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* window = owner.Window();
        if (watched != window)
            return false;
        LRESULT result = 0;
        switch (event->type()) {
        case QEvent::Show:
            // The window's size came before its menu: the items take the state now.
            if (!owner.systemMenu) {
                owner.OnMessage(WM_CREATE, 0, WindowStyleOf(window), &result);
                return owner.OnMessage(WM_SIZE, SizeTypeOf(window), 0, &result);
            }
            break;
        case QEvent::Move:
            return owner.OnMessage(WM_MOVE, 0, 0, &result);
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            return owner.OnMessage(WM_SIZE, SizeTypeOf(window), 0, &result);
        case QEvent::ContextMenu: {
            // Reaches the window from wherever no control offered a menu of its own.
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            if (menuEvent->reason() != QContextMenuEvent::Mouse || IsEditable(window->childAt(menuEvent->pos())))
                break;
            owner.OnMessage(WM_NCRBUTTONDOWN, 0, 0, &result);
            return owner.OnMessage(WM_NCRBUTTONUP, 0, PackPoint(menuEvent->globalPos()), &result);
        }
        default:
            if (event->type() == CMessageEvent::EventType()) {
                auto* message = static_cast<CMessageEvent*>(event);
                if (message->message == WM_SYSCOMMAND)
                    owner.CarryOut(static_cast<unsigned>(message->wParam));
            }
            break;
        }
        // Message 0 matches no case in OnMessage but still reaches the check after its switch, so
        // other events of the window can also start restoring the placement once the dialog is
        // initialised.
        return owner.OnMessage(0, 0, 0, &result);
    }

private:
    CMainDialog& owner;
};

CMainDialog::CMainDialog(CDialogHelper& dialog) : dialog(dialog)
{
    g_current = this;
    if (dialog.GetWindow())
        watcher = std::make_unique<WindowWatcher>(*this);
}

CMainDialog::~CMainDialog()
{
    // An older instance destroyed later leaves the newer one current. When the current one goes,
    // no earlier instance takes its place.
    if (g_current == this)
        g_current = nullptr;
}

CMainDialog* CMainDialog::GetCurrent()
{
    return g_current;
}

QWidget* CMainDialog::Window() const
{
    return dialog.GetWindow();
}

bool CMainDialog::OnMessage(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT*)
{
    switch (message) {
    case WM_CREATE:
        BuildMenu(static_cast<unsigned>(lParam));
        break;
    case WM_MOVE:
        // Moves made while the window is first being placed must not overwrite the stored
        // placement before it has been read.
        if (placementRestored)
            SavePlacement();
        break;
    case WM_SIZE:
        UpdateItems(static_cast<unsigned>(wParam));
        break;
    case WM_NCRBUTTONDOWN:
        return true;
    case WM_NCRBUTTONUP:
        RunSystemMenu(UnpackPoint(lParam));
        return true;
    default:
        break;
    }
    if (dialog.initialised && !placementRestored)
        RestorePlacement();
    return false;
}

void CMainDialog::BuildMenu(unsigned style)
{
    // A plain menu: the items' state is the mixin's own, not that of command
    // update handlers.
    systemMenu = std::make_unique<QMenu>();
    QMenu* menu = systemMenu.get();
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        AppendMenuItem(menu, MF_STRING, SC_RESTORE, "&Restore", IDB_MENU_RESTORE);
    AppendMenuItem(menu, MF_STRING, SC_MOVE, "&Move");
    if (style & WS_THICKFRAME)
        AppendMenuItem(menu, MF_STRING, SC_SIZE, "&Size");
    if (style & WS_MINIMIZEBOX) {
        AppendMenuItem(menu, MF_STRING, SC_MINIMIZE, "&Minimize", IDB_MENU_MINIMIZE);
        AppendMenuItem(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize", IDB_MENU_MAXIMIZE);
        AppendMenuSeparator(menu);
    }
    AppendMenuItem(menu, MF_STRING, SC_CLOSE, "&Close", IDB_MENU_CLOSE);
}

QAction* CMainDialog::FindItem(unsigned command) const
{
    if (!systemMenu)
        return nullptr;
    for (QAction* item : systemMenu->actions()) {
        if (!item->isSeparator() && item->data().toUInt() == command)
            return item;
    }
    return nullptr;
}

void CMainDialog::UpdateItems(unsigned sizeType)
{
    if (!systemMenu)
        return;
    // A missing item is passed over, since the menu's contents depend on the window's style. While
    // menuEnabled is false, a size change cannot bring an item back to life.
    auto enable = [this](unsigned command, bool enabled) {
        if (QAction* item = FindItem(command))
            item->setEnabled(enabled && menuEnabled);
    };
    enable(SC_MAXIMIZE, false);
    switch (sizeType) {
    case SIZE_RESTORED:
        enable(SC_MINIMIZE, true);
        enable(SC_RESTORE, false);
        break;
    case SIZE_MINIMIZED:
        enable(SC_MINIMIZE, false);
        enable(SC_RESTORE, true);
        break;
    case SIZE_MAXIMIZED:
        enable(SC_MINIMIZE, true);
        enable(SC_RESTORE, true);
        break;
    default:
        break;
    }
}

void CMainDialog::EnableSystemMenu(bool enable)
{
    // Set first because UpdateItems reads it. On enabling, the loop below switches on every item,
    // including those the owner appended, and UpdateItems then greys the ones that do not fit the
    // window's state.
    menuEnabled = enable;
    if (!systemMenu)
        return;
    for (QAction* item : systemMenu->actions())
        item->setEnabled(enable);
    if (enable)
        UpdateItems(SizeTypeOf(Window()));
}

void CMainDialog::RunSystemMenu(const QPoint& point)
{
    if (!systemMenu)
        return;
    QWidget* window = Window();
    // While this runs the menu, a chosen item does not execute its command through the registry;
    // its id is answered here instead and sent on as messages.
    const int command = dialog.ShowContextMenu(systemMenu.get(), point);
    if (static_cast<unsigned>(command) <= 0xF1800)
        SendMessage(window, WM_SYSCOMMAND, static_cast<WPARAM>(command));
    SendMessage(window, WM_COMMAND, static_cast<WPARAM>(command));
}

void CMainDialog::CarryOut(unsigned command)
{
    QWidget* window = Window();
    switch (command) {
    case SC_RESTORE:
        window->showNormal();
        break;
    case SC_MINIMIZE:
        window->showMinimized();
        break;
    case SC_MAXIMIZE:
        window->showMaximized();
        break;
    case SC_CLOSE:
        window->close();
        break;
    case SC_MOVE:
        // The native handle is null until the window system's own window exists. The drag itself
        // is run by the window manager.
        if (QWindow* handle = window->windowHandle())
            handle->startSystemMove();
        break;
    case SC_SIZE:
        if (QWindow* handle = window->windowHandle())
            handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        break;
    default:
        break;
    }
}

void CMainDialog::RestorePlacement()
{
    // Set before setGeometry, whose move and resize events come back through the watcher into
    // OnMessage and would otherwise start restoring again. It is set even when no complete
    // placement is stored, so that later moves can save a first one.
    placementRestored = true;
    const Util::String text = ProfileKey().ReadString(PLACEMENT);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (std::sscanf(text.c_str(), "%d %d %d %d", &left, &top, &right, &bottom) < 4)
        return;
    QWidget* window = Window();
    // A window that cannot be resized keeps its size. Where the compositor
    // places windows (Wayland), only the size applies.
    QRect placed(left, top, right - left, bottom - top);
    if (!(WindowStyleOf(window) & WS_THICKFRAME))
        placed.setSize(window->size());
    window->setGeometry(placed);
    window->update();
}

void CMainDialog::SavePlacement()
{
    const QRect normal = NormalRectangle(Window());
    // Right and bottom are stored as left plus width and top plus height, because QRect::right()
    // and bottom() are one less. A window at left 100 and 800 wide stores 900, and
    // RestorePlacement gets 900 - 100 = 800 back.
    ProfileKey().WriteString(PLACEMENT, Util::String::Format("%d %d %d %d", normal.left(), normal.top(),
                                                             normal.left() + normal.width(),
                                                             normal.top() + normal.height()));
}

}  // namespace MFCUtil
