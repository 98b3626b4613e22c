#include "uicheck/ActiveReader.h"

#include "uiframework/controls/ReaderEvents.h"

#include <QApplication>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace UiCheck {

namespace {

QPlatformAccessibility* Platform()
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    return platform ? platform->accessibility() : nullptr;
}

// Judged apart from the program's own filter: shown, and the keys are in the
// widget or in what holds it (a popup's list is driven from its owner).
bool HoldsTheKeys(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return true;
    if (!widget->isVisible())
        return false;
    if (widget->window()->windowType() == Qt::Popup)
        return true;
    const QWidget* keys = QApplication::focusWidget();
    return keys && (keys == widget || keys->isAncestorOf(widget));
}

bool Shown(QAccessibleInterface* node)
{
    if (!node || !node->isValid())
        return false;
    const QAccessible::State state = node->state();
    return !state.invisible && !state.offscreen;
}

std::string Describe(QAccessibleInterface* node)
{
    if (!node || !node->isValid())
        return "(gone)";
    std::string what = std::to_string(node->role());
    for (QAccessibleInterface* holder = node; holder; holder = holder->parent())
        if (const QObject* object = holder->object()) {
            what += std::string(" ") + object->metaObject()->className() + (holder == node ? "" : " part");
            break;
        }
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
    MFCUtil::ListenToReader([this](QAccessibleEvent& event) {
        QAccessibleInterface* node = event.accessibleInterface();
        QObject* holder = nullptr;
        for (QAccessibleInterface* up = node; up && !holder; up = up->parent())
            holder = up->object();
        heard.push_back({event.type(), holder, Shown(node),
                         node && node->isValid() ? node->text(QAccessible::Name).simplified().toStdString() : "",
                         "event " + std::to_string(event.type()) + ": " + Describe(node)});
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
        focus.push_back({object, HoldsTheKeys(object), what, node ? QAccessible::uniqueId(node) : 0});
    });
}

ActiveReader::~ActiveReader()
{
    MFCUtil::ListenToReader({});
    if (QPlatformAccessibility* platform = Platform())
        platform->setActive(false);
}

bool ActiveReader::Spoken(QAccessible::Event type)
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
        return false;
    default:
        return true;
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
