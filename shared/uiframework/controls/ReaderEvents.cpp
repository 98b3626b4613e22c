#include "uiframework/controls/ReaderEvents.h"

#include "uiframework/core/Framework.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <vector>

namespace MFCUtil {

namespace {

ReaderListener& Listener()
{
    static ReaderListener listener;
    return listener;
}

// The handler installed before ours (none: the desktop's bridge is reached
// through the platform), and whether ours is installed.
QAccessible::UpdateHandler previousHandler = nullptr;
bool filtering = false;

// The innermost page change under way.
CTellFocusOnceShown* pageChange = nullptr;

// A window whose keys come back after a menu: its focus events are held
// while the menu is up and the command chosen in it runs (a dialog the
// command opened shows before it takes the keys, and the window may be
// active again before or after the dialog does), and then until the keys
// are back in it. The reader is then told once where they are.
struct KeysComingBack {
    QPointer<QWidget> window;
    QPointer<QWidget> keysBefore;
    bool commandRan = false;  // the menu closed and whatever was chosen in it has run
    bool chosen = false;      // a command was chosen
    bool held = false;        // a focus event was held meanwhile
};
std::vector<KeysComingBack> keysComingBack;

KeysComingBack* ComingBack(const QWidget& window)
{
    std::erase_if(keysComingBack, [](const KeysComingBack& waiting) { return !waiting.window; });
    const auto found = std::find_if(keysComingBack.begin(), keysComingBack.end(),
                                    [&](const KeysComingBack& waiting) { return waiting.window == &window; });
    return found == keysComingBack.end() ? nullptr : &*found;
}

// The window's focus events are held from now on until the keys are back.
KeysComingBack& HoldUntilTheKeysComeBack(QWidget& window)
{
    if (KeysComingBack* waiting = ComingBack(window)) {
        waiting->commandRan = false;
        return *waiting;
    }
    return keysComingBack.emplace_back(KeysComingBack{&window, QApplication::focusWidget()});
}

bool MenuIsUp()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

// Whether the keys are back in the window as the program sees it: the window
// active, with no menu and no other dialog over it.
bool KeysBackIn(const QWidget& window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return !QApplication::activePopupWidget() && (!modal || modal == &window) &&
           QApplication::activeWindow() == &window;
}

// Once the command chosen has run (called from the event loop after it):
// the reader is told where the keys are now, when they are back in the
// window and a command was chosen or they moved or were told of meanwhile.
// A dialog the command opened has the keys otherwise: its end gives them
// back, and the first focus event then is told.
void AfterTheCommand(const QPointer<QWidget>& window)
{
    KeysComingBack* waiting = window ? ComingBack(*window) : nullptr;
    // A menu up again (the menu bar's next one): its end comes back here.
    if (!waiting || MenuIsUp())
        return;
    waiting->commandRan = true;
    if (!KeysBackIn(*window))
        return;
    QWidget* keys = QApplication::focusWidget();
    const bool tell = waiting->chosen || waiting->held || keys != waiting->keysBefore;
    std::erase_if(keysComingBack, [&](const KeysComingBack& other) { return other.window == window; });
    if (tell && keys && keys->window() == window) {
        QAccessibleEvent focus(keys, QAccessible::Focus);
        TellReader(focus);
    }
}

void CheckAfterTheCommand(QWidget& window)
{
    QTimer::singleShot(0, &window, [window = QPointer<QWidget>(&window)] { AfterTheCommand(window); });
}

// Whether the window's focus event is held while its keys come back; the
// first one once they are back, after the command, is the reader's, and ends
// the wait.
bool HeldWhileTheKeysComeBack(const QWidget& widget)
{
    KeysComingBack* waiting = widget.window() ? ComingBack(*widget.window()) : nullptr;
    if (!waiting)
        return false;
    if (!waiting->commandRan || !KeysBackIn(*waiting->window)) {
        waiting->held = true;
        return true;
    }
    std::erase_if(keysComingBack, [&](const KeysComingBack& other) { return other.window == widget.window(); });
    return false;
}

// The menus the toolkit runs itself (the menu bar's, a tool button's, an
// edit's own): the window they came from holds its focus events while they
// are up and the command chosen runs. A context menu the framework runs
// (CWndHelper::ShowContextMenu) holds them through CTellFocusOnceShown.
class MenuWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !menu->isWindow() || IsContextMenuOpen())
            return false;
        if (event->type() == QEvent::Show)
            Shown(*menu);
        else if (window && !MenuIsUp())
            CheckAfterTheCommand(*window);
        return false;
    }

private:
    void Shown(QMenu& menu)
    {
        // The window keeps the keys' place while its menu is up.
        window = QApplication::activeWindow();
        if (!window)
            return;
        HoldUntilTheKeysComeBack(*window);
        connect(&menu, &QMenu::triggered, this, &MenuWatch::Chosen, Qt::UniqueConnection);
    }
    void Chosen()
    {
        if (KeysComingBack* waiting = window ? ComingBack(*window) : nullptr)
            waiting->chosen = true;
    }

    QPointer<QWidget> window;
};

// What only tells the tree's shape: that a part was made, went or was hidden
// (a dialog that ended too), or where it went. A reader must learn that even
// of what is not shown.
bool TellsTheShape(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::ObjectCreated:
    case QAccessible::ObjectDestroyed:
    case QAccessible::ObjectHide:
    case QAccessible::ObjectReorder:
    case QAccessible::ParentChanged:
    case QAccessible::LocationChanged:
    case QAccessible::TableModelChanged:
    case QAccessible::DialogEnd:
        return true;
    default:
        return false;
    }
}

// The widget the event is about, or that holds the part it is about.
const QWidget* HolderOf(QAccessibleEvent& event)
{
    if (const auto* widget = qobject_cast<const QWidget*>(event.object()))
        return widget;
    for (QAccessibleInterface* node = event.accessibleInterface(); node; node = node->parent())
        if (const auto* widget = qobject_cast<const QWidget*>(node->object()))
            return widget;
    return nullptr;
}

bool NamesWhatIsShown(QAccessibleEvent& event, const QWidget* holder)
{
    if (holder && !holder->isVisible())
        return false;
    // A shown widget itself; a part reads whether it is shown.
    if (holder && holder == event.object() && event.child() < 0)
        return true;
    QAccessibleInterface* node = event.accessibleInterface();
    return node && node->isValid() && !node->state().invisible;
}

// Qt tells of the focus given to a widget of a page that is not shown, and an
// item view tells of its current cell whether or not it holds the keys; a
// reader speaks both as if the user had moved there. A widget tells of the
// parts inside it (a list of its cells, a diagram of its windows), and a
// popup (a menu, a combo box's list) is driven by the keys while the focus
// stays with its owner.
bool HoldsTheKeys(const QWidget& widget)
{
    if (!widget.isVisible())
        return false;
    if (widget.window()->windowType() == Qt::Popup)
        return true;
    const QWidget* keys = QApplication::focusWidget();
    return keys && (keys == &widget || keys->isAncestorOf(&widget));
}

void HearOnlyWhatHoldsTheKeys(QAccessibleEvent* event)
{
    if (!TellsTheShape(event->type())) {
        const QWidget* holder = HolderOf(*event);
        if (!NamesWhatIsShown(*event, holder))
            return;
        if (event->type() == QAccessible::Focus) {
            if (holder && pageChange && pageChange->Holds(*holder))
                return;
            if (holder && HeldWhileTheKeysComeBack(*holder))
                return;
            if (holder && !HoldsTheKeys(*holder))
                return;
        }
    }
    if (Listener())
        Listener()(*event);
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // Where Qt sends an event when no handler is installed.
    if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* bridge = platform->accessibility())
            bridge->notifyAccessibilityUpdate(event);
}

}  // namespace

void TellReader(QAccessibleEvent& event)
{
    // An active reader's events reach the listener past the filter.
    if (!(filtering && QAccessible::isActive()) && Listener())
        Listener()(event);
    QAccessible::updateAccessibility(&event);
}

bool ReaderListens()
{
    return QAccessible::isActive() || Listener();
}

void ListenToReader(ReaderListener listener)
{
    Listener() = std::move(listener);
}

void TellOnlyWhatHoldsTheKeys()
{
    // Each application's menus (an application that ends takes its filters
    // with it; a filter installed again is not added twice).
    static MenuWatch menus;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(&menus);
    if (filtering)
        return;
    previousHandler = QAccessible::installUpdateHandler(HearOnlyWhatHoldsTheKeys);
    filtering = true;
}

CTellFocusOnceShown::CTellFocusOnceShown(QWidget& window)
    : window(window.window()), keysBefore(QApplication::focusWidget()), outer(pageChange)
{
    pageChange = this;
}

CTellFocusOnceShown::~CTellFocusOnceShown()
{
    pageChange = outer;
    if (outer && outer->window == window) {
        outer->held = outer->held || held;
        outer->afterwards = outer->afterwards || afterwards;
        return;
    }
    if (!window || !filtering)
        return;
    if (afterwards) {
        // The window's focus stays held while the command runs and until
        // the keys are back in it; the reader is then told once where they
        // are, or a dialog the command opened tells its own.
        KeysComingBack& waiting = HoldUntilTheKeysComeBack(*window);
        waiting.chosen = true;
        waiting.held = waiting.held || held;
        CheckAfterTheCommand(*window);
        return;
    }
    QWidget* keys = QApplication::focusWidget();
    if (!keys || keys->window() != window || !(held || keys != keysBefore))
        return;
    QAccessibleEvent focus(keys, QAccessible::Focus);
    TellReader(focus);
}

bool CTellFocusOnceShown::Holds(const QWidget& widget)
{
    for (CTellFocusOnceShown* change = this; change; change = change->outer)
        if (widget.window() == change->window) {
            change->held = true;
            return true;
        }
    return false;
}

}  // namespace MFCUtil
