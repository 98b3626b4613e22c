#pragma once

// A part of a widget that a screen reader reads as an element of its own (a
// link of a text, a tab of a bar): no object and no children of its own, its
// widget as its parent, and one action, a press.

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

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
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QPointer<QWidget> owner;
};

// The leaves a widget's interface gives as its children. The accessibility
// framework holds each leaf by its id from registration until it is deleted:
// the leaves are made again when what they stand for changes, and go with the
// interface that keeps them.
class CLeafChildren {
public:
    CLeafChildren() = default;
    CLeafChildren(const CLeafChildren&) = delete;
    CLeafChildren& operator=(const CLeafChildren&) = delete;
    ~CLeafChildren() { Clear(); }

    // Replaces the leaves with count new ones, make(index) each.
    template <class Make>
    void Remake(int count, Make make)
    {
        Clear();
        for (int index = 0; index < count; ++index)
            ids.push_back(QAccessible::registerAccessibleInterface(make(index)));
    }
    void Clear()
    {
        for (QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
        ids.clear();
    }

    int Count() const { return static_cast<int>(ids.size()); }
    // The leaf at the index; null out of range.
    QAccessibleInterface* At(int index) const
    {
        return index >= 0 && index < Count() ? QAccessible::accessibleInterface(ids[static_cast<std::size_t>(index)])
                                             : nullptr;
    }
    // The leaf's index; -1 when it is none of these.
    int IndexOf(const QAccessibleInterface* leaf) const
    {
        for (int index = 0; index < Count(); ++index)
            if (At(index) == leaf)
                return index;
        return -1;
    }

private:
    std::vector<QAccessible::Id> ids;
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

// Gives the widget the interface the factory makes for it: one the toolkit
// made for it before (while it was being built, before the factory was
// there), goes.
template <class Interface>
void InstallInterface(QWidget& widget, QAccessible::InterfaceFactory factory)
{
    // A factory already installed is not added twice.
    QAccessible::installFactory(factory);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    if (made && !dynamic_cast<Interface*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Gives the widget its class's own interface (as it is made).
template <class Widget, class Interface>
void InstallOwnInterface(Widget& widget)
{
    InstallInterface<Interface>(widget, OwnInterfaceFactory<Widget, Interface>);
}

}  // namespace MFCUtil
