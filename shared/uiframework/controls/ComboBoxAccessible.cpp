/*
 * Presents a combo box to a screen reader as a box with its list as child 0 and, when it is
 * editable, its line edit as child 1. childCount, child and indexOfChild share this numbering and
 * have to change together. Text, state and children are read from the box on each call, so a box
 * that turns editable shows its second child at the next query. The factory at the end makes the
 * interface when Qt asks for one by class name.
 */
#include "uiframework/controls/ComboBoxAccessible.h"

#include "uiframework/controls/WidgetAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace MFCUtil {
namespace {

class ComboBoxAccessible : public CWidgetAccessible {
public:
    explicit ComboBoxAccessible(QComboBox* box) : CWidgetAccessible(box, QAccessible::ComboBox) {}

    int childCount() const override { return Box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int at) const override
    {
        if (at == 0)
            return QAccessible::queryAccessibleInterface(Box()->view());
        if (at == 1 && Box()->isEditable())
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* wanted) const override
    {
        if (!wanted)
            return -1;
        if (wanted->object() == Box()->view())
            return 0;
        // Editable is asked first because lineEdit() is null otherwise, and an interface without
        // an object would then match it and be given index 1.
        return Box()->isEditable() && wanted->object() == Box()->lineEdit() ? 1 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates and the rectangle in the edit's own, so it is mapped
        // first. A point elsewhere on the box gives null, which means the box itself.
        if (Box()->isEditable() && Box()->lineEdit()->rect().contains(Box()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    // As Qt's own on this desktop: the box is named by its text, and its
    // label is told by the relation.
    QString text(QAccessible::Text kind) const override
    {
        QString text;
        // In an editable box this is the typed text, which need not be an entry of the list.
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            text = Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
        else if (kind == QAccessible::Accelerator)
            text = QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        // An empty box falls back to the base's answer, as do the kinds not handled above.
        return text.isEmpty() ? CWidgetAccessible::text(kind) : text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = CWidgetAccessible::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        // Kept the exact opposite of expanded, so a reader finds one of the two set at all times.
        state.collapsed = !state.expanded;
        state.editable = Box()->isEditable();
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void Act(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    // The name is compared exactly, yet a subclass is served too: Qt climbs its class line and
    // arrives here at QComboBox, unless an interface was found for a more derived name.
    return box && className == QLatin1String("QComboBox") ? new ComboBoxAccessible(box) : nullptr;
}

}  // namespace

void InstallComboBoxAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(ComboBoxFactory);
}

}  // namespace MFCUtil
