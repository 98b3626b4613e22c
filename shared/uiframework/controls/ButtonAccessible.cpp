/*
 * Gives Qt's buttons an accessible interface that is read live from the button and keeps no state
 * of its own. Qt asks the factory at the bottom for an interface by class name, and the factory
 * either wraps the button or returns null to leave it to others. Role, state, name and the list of
 * actions are worked out anew on each query. An action takes a longer path: Act only queues a call
 * on the button, and that call looks at the button again before it clicks it or opens its menu.
 */
#include "uiframework/controls/ButtonAccessible.h"

#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/core/Text.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace MFCUtil {
namespace {

class ButtonAccessible : public CWidgetAccessible {
public:
    explicit ButtonAccessible(QAbstractButton* button) : CWidgetAccessible(button)
    {
        // Chosen once, at construction: a button made checkable later goes on being told by
        // clicked().
        addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)") : QStringLiteral("clicked()"));
    }

    QAccessible::Role role() const override
    {
        // The menu is asked about before the checkable kinds, so a checkable push button with a
        // menu still reads as a menu button.
        if (PushButtonMenu())
            return QAccessible::ButtonMenu;
        // Being checkable and auto-exclusive is enough here, whatever the class: a checkable tool
        // button of an exclusive set reads as a radio button.
        if (qobject_cast<const QRadioButton*>(Button()) || (Button()->isCheckable() && Button()->autoExclusive()))
            return QAccessible::RadioButton;
        return Button()->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = CWidgetAccessible::state();
        const QAbstractButton* button = Button();
        state.checkable = button->isCheckable();
        state.checked = button->isChecked();
        // Qt counts a partly checked box as checked too, so this flag is what tells the two apart.
        if (const auto* box = qobject_cast<const QCheckBox*>(button))
            state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        state.pressed = button->isDown();
        if (const auto* push = qobject_cast<const QPushButton*>(button)) {
            state.defaultButton = push->isDefault();
            state.hasPopup = push->menu() != nullptr;
        }
        if (const auto* tool = qobject_cast<const QToolButton*>(button))
            state.hotTracked = tool->autoRaise();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text;
        if (kind == QAccessible::Name) {
            // A name set for accessibility wins over the button's label.
            text = Button()->accessibleName();
            if (text.isEmpty())
                text = WithoutMnemonics(Button()->text());
        } else if (kind == QAccessible::Accelerator) {
            // A default push button tells Enter as its key, even when its label has a mnemonic.
            if (const auto* push = qobject_cast<const QPushButton*>(Button()); push && push->isDefault())
                text = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
            else
                text = QKeySequence::mnemonic(Button()->text()).toString(QKeySequence::NativeText);
        }
        // Whatever stayed empty, and each kind not handled above, is answered by the base.
        return text.isEmpty() ? CWidgetAccessible::text(kind) : text;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // One action at most is added, by the same precedence as in role(): menu, then toggle,
        // then press. A disabled button adds none, and just the base's actions remain.
        if (Button()->isEnabled())
            names << (PushButtonMenu()            ? showMenuAction()
                      : Button()->isCheckable() ? toggleAction()
                                                : pressAction());
        return names + CWidgetAccessible::actionNames();
    }

    void Act(const QString& action) override
    {
        QAbstractButton* button = Button();
        // The three names are equal from here on. What happens depends on the button at the time
        // the queued call runs, not on which name was sent.
        if (action != pressAction() && action != toggleAction() && action != showMenuAction()) {
            CWidgetAccessible::Act(action);
            return;
        }
        // The lambda holds a guarded pointer to the button and nothing of this interface, which
        // may be gone by the time the event loop runs it. With the button as context, Qt drops the
        // call if the button dies first.
        QMetaObject::invokeMethod(
            button,
            [button = QPointer<QAbstractButton>(button)] {
                // Asked when the call runs, since the button may have been disabled between the
                // request and this moment.
                if (!button || !TakesPress(*button))
                    return;
                if (auto* push = qobject_cast<QPushButton*>(button.data()); push && push->menu())
                    push->showMenu();
                else
                    button->click();
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction() && !Button()->shortcut().isEmpty())
            return {Button()->shortcut().toString(QKeySequence::NativeText)};
        return {};
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
    // Counts push buttons alone; a tool button with a menu is turned away by ButtonFactory.
    bool PushButtonMenu() const
    {
        const auto* push = qobject_cast<const QPushButton*>(Button());
        return push && push->menu();
    }
};

// Every button, met at the first of Qt's own button classes in its class
// line (a class of the program's with an interface of its own is met
// before); not a tool button that opens a menu.
QAccessibleInterface* ButtonFactory(const QString& className, QObject* object)
{
    // Qt calls the factory with one class name after another, from the object's own class upwards.
    // A CSimpleBitmapButton gets null for its own name and is taken when the name is QPushButton.
    static const QStringList qtClasses = {QStringLiteral("QPushButton"), QStringLiteral("QCheckBox"),
                                          QStringLiteral("QRadioButton"), QStringLiteral("QToolButton"),
                                          QStringLiteral("QAbstractButton")};
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button || !qtClasses.contains(className))
        return nullptr;
    // A tool button can open a menu in three ways: a menu of its own, the menu of its default
    // action, or the instant popup mode.
    if (const auto* tool = qobject_cast<const QToolButton*>(button);
        tool && (tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu<QMenu*>()) ||
                 tool->popupMode() == QToolButton::InstantPopup))
        return nullptr;
    // Qt takes the interface over and deletes it.
    return new ButtonAccessible(button);
}

}  // namespace

// Call it once the QApplication exists: Qt asks the factory installed last first, so this one
// comes before the toolkit's own.
void InstallButtonAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(ButtonFactory);
}

}  // namespace MFCUtil
