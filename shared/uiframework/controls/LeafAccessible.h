#pragma once

// A part of a widget that a screen reader reads as an element of its own (a
// link of a text, a tab of a bar): no object and no children of its own, its
// widget as its parent, and one action, a press.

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

}  // namespace MFCUtil
