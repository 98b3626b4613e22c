#pragma once

// A part of a widget that a screen reader reads as an element of its own (a
// link of a text, a tab of a bar): no object and no children of its own, its
// widget as its parent, and one action, a press, that acts only while the
// widget takes presses (PressRule.h). Its widget's interface keeps it
// (AccessibleParts.h).

#include "uiframework/controls/AccessibleParts.h"
#include "uiframework/controls/PressRule.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace MFCUtil {

class CLeafAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit CLeafAccessible(QWidget* owner) : owner(owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner ? owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // A part's text is its widget's to set.
    void setText(QAccessible::Text, const QString&) final {}
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) final
    {
        if (isValid() && owner && TakesPress(*owner))
            Act(action);
    }

protected:
    // What the action does, once the press rule lets it.
    virtual void Act(const QString& action) = 0;

    QPointer<QWidget> owner;
};

// The first of the interface's children whose rectangle holds the screen point.
inline QAccessibleInterface* ChildContaining(const QAccessibleInterface& parent, int x, int y)
{
    for (int index = 0; index < parent.childCount(); ++index)
        if (QAccessibleInterface* found = parent.child(index); found && found->rect().contains(x, y))
            return found;
    return nullptr;
}

// The factory that gives every widget of the class the interface.
template <class Widget, class Interface>
QAccessibleInterface* OwnInterfaceFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<Widget*>(object);
    return widget ? new Interface(widget) : nullptr;
}

// Gives every widget of the class the interface, from its first query once
// it is built. One the toolkit made for a widget while it was being built
// stays with it (the toolkit keeps it under the class it was then): a reader
// may have been told of it, and every interface lives as long as its widget.
template <class Widget, class Interface>
void InstallOwnInterface()
{
    // A factory already installed is not added twice.
    QAccessible::installFactory(OwnInterfaceFactory<Widget, Interface>);
}

}  // namespace MFCUtil
