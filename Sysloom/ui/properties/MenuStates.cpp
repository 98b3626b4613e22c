/*
 * Takes down the enabled and checked state of a menu's plain entries when called and puts it back
 * at each aboutToShow, so the call must come after the entries are added and set.
 */
#include "ui/properties/MenuStates.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <vector>

void KeepMenuStates(QMenu& menu)
{
    struct State {
        QPointer<QAction> action;
        bool enabled;
        bool checked;
    };
    std::vector<State> states;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && !action->menu())
            states.push_back({action, action->isEnabled(), action->isChecked()});
    }
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [states] {
        for (const State& state : states) {
            // An action deleted since the call reads as null here and is skipped.
            if (state.action) {
                state.action->setEnabled(state.enabled);
                state.action->setChecked(state.checked);
            }
        }
    });
}
