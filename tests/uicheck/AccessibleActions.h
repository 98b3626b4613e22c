#pragma once

// Every action a screen reader can take in parts of the accessible tree,
// taken one after the other as a reader takes them (through the node's
// action interface), and what the tree reads before and after.
//
//     UiCheck::TakeEveryAction(roots, {}, [&](const std::string& taken) { ... });

#include <QAccessible>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace UiCheck {

// A node that offers actions, with the key that finds it again once the tree
// is made anew: its name, role and class, and its place among its namesakes.
struct ActionNode {
    QAccessibleInterface* node = nullptr;
    std::string key;
};

// Which nodes a walk goes into (with what lies under them); all when empty.
using WalkInto = std::function<bool(QAccessibleInterface& node)>;

// The nodes under the roots that offer an action a reader takes, in the
// order of the walk; an item that only opens a menu is passed over (its menu
// is walked).
std::vector<ActionNode> ActionNodes(const std::vector<QAccessibleInterface*>& roots, const WalkInto& into = {});

// The actions of a node that a reader takes: every one but the focus, which
// a reader moves with the keys.
QStringList ActionsTaken(QAccessibleInterface& node);

// Takes every action of every node the roots give, each once: the nodes are
// found anew after each action (one may make other rows), and a tab's goes
// last (the rows it puts away are taken first). After each action the events
// waiting are handled, the popups it opened closed, and after(what) is called
// with the node's key and the action's name. Answers how many were taken.
int TakeEveryAction(const std::function<std::vector<QAccessibleInterface*>()>& roots, const WalkInto& into,
                    const std::function<void(const std::string& what)>& after,
                    const std::function<QStringList(QAccessibleInterface&)>& actions = ActionsTaken);

// What the nodes under the roots read, a line each: role, name, value and
// the states a user sees (ticked, chosen, open).
std::vector<std::string> TreeReading(const std::vector<QAccessibleInterface*>& roots, const WalkInto& into = {});

}  // namespace UiCheck
