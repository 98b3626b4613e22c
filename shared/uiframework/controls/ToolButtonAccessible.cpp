#include "uiframework/controls/ToolButtonAccessible.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QToolBar>
#include <QToolButton>

namespace MFCUtil {
namespace {

class ToolButtonAccessible : public QAccessibleWidget {
public:
    explicit ToolButtonAccessible(QToolButton* button) : QAccessibleWidget(button, QAccessible::PushButton)
    {
        addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)") : QStringLiteral("clicked()"));
    }

    QAccessible::Role role() const override
    {
        return Button()->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = Button()->isCheckable();
        state.checked = Button()->isChecked();
        state.pressed = Button()->isDown();
        state.hotTracked = Button()->autoRaise();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && Button()->accessibleName().isEmpty())
            return Button()->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (Button()->isEnabled())
            names << (Button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() && action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The reader's call returns first; the click, which runs the
        // command (and turns a checkable one on or off), follows from the
        // event loop.
        if (Button()->isEnabled())
            QMetaObject::invokeMethod(Button(), &QAbstractButton::click, Qt::QueuedConnection);
    }

private:
    QToolButton* Button() const { return static_cast<QToolButton*>(widget()); }
};

// The buttons a toolbar makes for its commands; not its extension button nor
// a button that opens a menu, which keep Qt's own.
QAccessibleInterface* ToolButtonFactory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QToolButton*>(object);
    if (!button || !qobject_cast<QToolBar*>(button->parentWidget()) || !button->defaultAction() ||
        button->menu() || button->defaultAction()->menu<QMenu*>())
        return nullptr;
    return new ToolButtonAccessible(button);
}

}  // namespace

void InstallToolButtonAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(ToolButtonFactory);
}

}  // namespace MFCUtil
