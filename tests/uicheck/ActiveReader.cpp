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

}  // namespace

ActiveReader::ActiveReader()
{
    QPlatformAccessibility* platform = Platform();
    if (!platform)
        return;
    platform->setActive(true);
    active = QAccessible::isActive();
    MFCUtil::ListenToReader([this](QAccessibleEvent& event) {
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
        focus.push_back({object, HoldsTheKeys(object), what});
    });
}

ActiveReader::~ActiveReader()
{
    MFCUtil::ListenToReader({});
    if (QPlatformAccessibility* platform = Platform())
        platform->setActive(false);
}

std::vector<std::string> ActiveReader::HiddenFocus() const
{
    std::vector<std::string> hidden;
    for (const Focus& heard : focus)
        if (!heard.holdsTheKeys)
            hidden.push_back(heard.what);
    return hidden;
}

}  // namespace UiCheck
