#include "uicheck/ActiveReader.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <string>

namespace UiCheck {

namespace {

QPlatformAccessibility* Platform()
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    return platform ? platform->accessibility() : nullptr;
}

// The reader that listens now, if any.
ActiveReader* listening = nullptr;

// Where the desktop's reader is told: past every handler the program installs
// (its own rules of what a reader hears among them), as the platform's bridge
// to the reader is. It is installed as the process starts, before any
// program's application object installs its handlers on top of it; with none,
// every event reaches it. It passes each event on to the platform as Qt does.
void AtTheDesktop(QAccessibleEvent* event)
{
    if (listening)
        listening->Hear(*event);
    if (QPlatformAccessibility* bridge = Platform())
        bridge->notifyAccessibilityUpdate(event);
}
[[maybe_unused]] const bool desktopInstalled = (QAccessible::installUpdateHandler(AtTheDesktop), true);

// The widget the event names, or that holds the part it names.
QWidget* HolderOf(QAccessibleInterface* node)
{
    for (QAccessibleInterface* up = node; up; up = up->parent())
        if (auto* widget = qobject_cast<QWidget*>(up->object()))
            return widget;
    return nullptr;
}

// The part of the widget its parents leave uncut, in its own coordinates.
QRect UncutRect(const QWidget& widget)
{
    QRect uncut = widget.rect();
    QPoint offset;
    for (const QWidget* inner = &widget; !inner->isWindow() && inner->parentWidget(); inner = inner->parentWidget()) {
        offset += inner->pos();
        uncut &= inner->parentWidget()->rect().translated(-offset);
    }
    return uncut;
}

// On the screen, judged from the widgets themselves: the widget and every
// widget around it shown, some of it inside its parents' edges, and a part's
// box within that.
bool OnTheScreen(QAccessibleInterface* node, const QWidget* holder)
{
    if (!holder || !holder->isVisible())
        return false;
    const QRect uncut = UncutRect(*holder);
    if (uncut.isEmpty())
        return false;
    if (!node || !node->isValid() || node->object() == holder)
        return true;
    const QRect part = node->rect();
    if (!part.isValid())
        return true;  // a part without a box of its own is where its widget is
    return uncut.intersects(QRect(holder->mapFromGlobal(part.topLeft()), part.size()));
}

// Where the keys are: in the widget or inside it; a popup (a menu, a combo
// box's list) is driven by the keys while they stay with its owner.
bool HoldsTheKeys(const QWidget* widget)
{
    if (!widget)
        return true;  // no widget to hold them: an interface of its own
    if (widget->window()->windowType() == Qt::Popup)
        return true;
    const QWidget* keys = QApplication::focusWidget();
    return keys && (keys == widget || keys->isAncestorOf(widget));
}

std::string Describe(QAccessibleInterface* node, const QWidget* holder)
{
    if (!node || !node->isValid())
        return "(gone)";
    std::string what = std::to_string(node->role());
    if (holder)
        what += std::string(" ") + holder->metaObject()->className() + (node->object() == holder ? "" : " part");
    return what + " \"" + node->text(QAccessible::Name).simplified().toStdString() + "\"";
}

}  // namespace

ActiveReader::ActiveReader()
{
    QPlatformAccessibility* platform = Platform();
    if (!platform)
        return;
    platform->setActive(true);
    active = QAccessible::isActive();
    listening = this;
}

ActiveReader::~ActiveReader()
{
    if (listening == this)
        listening = nullptr;
    if (QPlatformAccessibility* platform = Platform())
        platform->setActive(false);
}

void ActiveReader::Hear(QAccessibleEvent& event)
{
    QAccessibleInterface* node = event.accessibleInterface();
    QWidget* holder = HolderOf(node);
    if (!holder)
        holder = qobject_cast<QWidget*>(event.object());
    const bool valid = node && node->isValid();
    heard.push_back({event.type(), holder, OnTheScreen(node, holder),
                     valid ? node->text(QAccessible::Name).simplified().toStdString() : "",
                     "event " + std::to_string(event.type()) + ": " + Describe(node, holder)});
    if (event.type() != QAccessible::Focus)
        return;
    QObject* object = event.object();
    std::string what = object ? object->metaObject()->className() : "(an interface)";
    if (object && !object->objectName().isEmpty())
        what += " \"" + object->objectName().toStdString() + "\"";
    if (const auto* widget = qobject_cast<const QWidget*>(object); widget && !widget->accessibleName().isEmpty())
        what += " \"" + widget->accessibleName().toStdString() + "\"";
    if (event.child() >= 0)
        what += " child " + std::to_string(event.child());
    const auto* widget = qobject_cast<const QWidget*>(object);
    const bool shown = widget ? OnTheScreen(nullptr, widget) : heard.back().shown;
    focus.push_back({object, shown && HoldsTheKeys(widget), what, node ? QAccessible::uniqueId(node) : 0});
}

bool ActiveReader::Spoken(QAccessible::Event type)
{
    // What a reader voices: where the keys went, and what changed in what the
    // user is looking at (its name, value, state, selection or text), an
    // alert, a window or menu that opened. The rest only keeps the reader's
    // picture of the tree right (made, gone, hidden, moved, reordered) and is
    // never spoken.
    switch (type) {
    case QAccessible::Focus:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::ValueChanged:
    case QAccessible::StateChanged:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::SelectionWithin:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::Alert:
    case QAccessible::ObjectShow:
    case QAccessible::DialogStart:
    case QAccessible::MenuStart:
    case QAccessible::PopupMenuStart:
    case QAccessible::ActionChanged:
    case QAccessible::HelpChanged:
    case QAccessible::AcceleratorChanged:
    case QAccessible::DefaultActionChanged:
    case QAccessible::ActiveDescendantChanged:
    case QAccessible::AttributeChanged:
        return true;
    default:
        return false;
    }
}

std::vector<std::string> ActiveReader::ArrivalFaults(std::size_t from, std::size_t to) const
{
    std::vector<std::string> faults;
    int focused = 0;
    for (std::size_t at = from; at < to && at < heard.size(); ++at) {
        const Event& event = heard[at];
        if (!Spoken(event.type))
            continue;
        if (!event.shown)
            faults.push_back("heard of what is not shown, " + event.what);
        if (event.type != QAccessible::Focus)
            continue;
        ++focused;
        if (event.name.empty())
            faults.push_back("the focus told names no control shown, " + event.what);
    }
    if (focused != 1)
        faults.push_back(std::to_string(focused) + " focus events");
    return faults;
}

std::vector<std::string> ActiveReader::HiddenFocus() const
{
    std::vector<std::string> hidden;
    for (const Focus& heard : focus)
        if (!heard.holdsTheKeys)
            hidden.push_back(heard.what);
    return hidden;
}

std::vector<std::string> ActiveReader::GoneFocus() const
{
    std::vector<std::string> gone;
    for (const Focus& heard : focus)
        if (heard.object && heard.id && !QAccessible::accessibleInterface(heard.id))
            gone.push_back(heard.what);
    return gone;
}

}  // namespace UiCheck
