#include "uiframework/app/Commands.h"

#include "uiframework/app/StringTable.h"
#include "uiframework/asyncop/OperationGate.h"
#include "uiframework/core/Text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace MFCUtil {

void CCmdUI::ApplyTo(QAction* action) const
{
    if (enabled)
        action->setEnabled(*enabled);
    if (checked) {
        action->setCheckable(true);
        action->setChecked(*checked);
    }
    if (text)
        action->setText(*text);
}

void CCmdUI::ApplyTo(QWidget* control) const
{
    if (enabled)
        control->setEnabled(*enabled);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (checked && button->isCheckable())
            button->setChecked(*checked);
        if (text)
            button->setText(*text);
    }
}

CCommands& CCommands::Instance()
{
    static CCommands commands;
    return commands;
}

QAction* CCommands::Action(int id)
{
    QPointer<QAction>& action = actions[id];
    if (!action) {
        // Owned by the application: a shortcut is registered with the
        // application that exists when it is set, so an action must not
        // outlive it into a later one.
        action = new QAction(QCoreApplication::instance());
        action->setData(id);
        QObject::connect(action, &QAction::triggered, action, [this, id, action = action.data()] {
            Press(id, ShownIn(action));
        });
    }
    // Taken from the string table until it has an entry: an action may be
    // made before its prompt is registered.
    if (action->statusTip().isEmpty()) {
        const QString prompt = ToQString(LoadString(id));
        action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
        action->setToolTip(prompt.section(QLatin1Char('\n'), 1));
        // A tool button shows only the icon; its text is the name a screen
        // reader gives it.
        action->setIconText(action->toolTip());
    }
    return action;
}

void CCommands::SetHandler(int id, QObject* context, Handler handler, WhileOperationsRun whileOperationsRun)
{
    handlers[id].push_back({context, context != nullptr, std::move(handler), whileOperationsRun});
}

void CCommands::SetUpdateHandler(int id, QObject* context, UpdateHandler handler)
{
    updateHandlers[id].push_back({context, context != nullptr, std::move(handler)});
}

template <class Function>
const CCommands::Entry<Function>* CCommands::Resolve(std::vector<Entry<Function>>& entries, QWidget* from) const
{
    std::erase_if(entries, [](const Entry<Function>& entry) { return entry.hasContext && !entry.context; });
    from = Origin(from);
    const auto nearest = [&entries](QWidget* start) -> const Entry<Function>* {
        for (QWidget* widget = start; widget; widget = widget->parentWidget()) {
            for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
                if (entry->context == widget)
                    return &*entry;
            }
        }
        return nullptr;
    };
    if (const Entry<Function>* found = nearest(from))
        return found;
    if (QWidget* view = activeView ? activeView() : nullptr) {
        if (const Entry<Function>* found = nearest(view))
            return found;
        // A part of the view (an editor below the view's splitter) answers
        // for the view wherever the focus is.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (entry->context && entry->context->isWidgetType() &&
                view->isAncestorOf(static_cast<QWidget*>(entry->context.data())))
                return &*entry;
        }
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->context || !entry->context->isWidgetType())
            return &*entry;
    }
    return nullptr;
}

QWidget* CCommands::ShownIn(const QAction* action)
{
    if (!action)
        return nullptr;
    for (QObject* shown : action->associatedObjects()) {
        // A menu is a window of its own, without a parent: it is where its
        // own item (in a menu bar, a toolbar or another menu) is shown.
        if (auto* menu = qobject_cast<QMenu*>(shown)) {
            if (QWidget* holder = ShownIn(menu->menuAction()))
                return holder;
            if (menu->parentWidget())
                return menu;
        } else if (auto* widget = qobject_cast<QWidget*>(shown)) {
            return widget;
        }
    }
    return nullptr;
}

QWidget* CCommands::Origin(QWidget* from)
{
    if (from)
        return from;
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

bool CCommands::Press(int id, QWidget* pressedIn, QWidget* from)
{
    return Run(id, from, pressedIn ? pressedIn : Origin(from));
}

bool CCommands::Execute(int id, QWidget* from)
{
    return Run(id, from, Origin(from));
}

bool CCommands::ExecuteOwn(int id, QWidget* from)
{
    return Run(id, from, nullptr);
}

bool CCommands::Run(int id, QWidget* from, QWidget* pressedIn)
{
    const Entry<Handler>* entry = Resolve(handlers[id], from);
    if (!entry)
        return false;
    if (pressedIn && RefuseBehindModalWindow(pressedIn))
        return true;
    // Copied: the gate and the handler may register or remove handlers.
    const Handler call = entry->function;
    QObject* const context = entry->context;
    if (gate && entry->whileOperationsRun == WhileOperationsRun::Wait) {
        const Gate ask = gate;
        if (ask(context))
            return true;
    }
    call();
    return true;
}

bool CCommands::HasHandler(int id, QWidget* from)
{
    return Resolve(handlers[id], from) != nullptr;
}

bool CCommands::Update(CCmdUI& state, QWidget* from)
{
    const Entry<UpdateHandler>* entry = Resolve(updateHandlers[state.id], from);
    if (!entry)
        return false;
    const UpdateHandler call = entry->function;
    call(state);
    return true;
}

void CCommands::UpdateActions()
{
    for (auto& [id, action] : actions) {
        if (!action)
            continue;
        CCmdUI state(id);
        if (!Update(state))
            state.Enable(HasHandler(id));
        state.ApplyTo(action);
    }
}

}  // namespace MFCUtil
