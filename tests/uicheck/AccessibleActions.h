#pragma once

// Every way a screen reader acts on parts of the accessible tree (an
// action, the focus, a value, a text, a selection), taken one after the
// other as the desktop's bridge takes them, and what the tree reads before
// and after.
//
//     UiCheck::TakeEveryRoute(roots, {}, [&](const std::string& taken) { ... });

#include <QAccessible>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace UiCheck {

// A node that offers actions (or other routes), with the key that finds it
// again once the tree is made anew: its name, role and class, and its place
// among its namesakes.
struct ActionNode {
    QAccessibleInterface* node = nullptr;
    std::string key;
};

// Which nodes a walk goes into (with what lies under them); all when empty.
using WalkInto = std::function<bool(QAccessibleInterface& node)>;
// The routes of a node that a walk takes, by name.
using Routes = std::function<QStringList(QAccessibleInterface& node)>;

// The actions of a node that a reader takes: every one but the focus, which
// a reader moves with the keys.
QStringList ActionsTaken(QAccessibleInterface& node);

// Every way a reader acts on the node through the desktop's bridge: each
// action it offers, the focus where it offers that, a value set, its text
// replaced, added to and cut, a text set as its value (the bridge's way for
// a node without an editable text), a stretch of its text selected and the
// caret moved, a row and a column of a table selected and a row unselected.
// Actions go by their own names, the rest by names with spaces.
QStringList ReaderRoutes(QAccessibleInterface& node);
// Takes one of the node's routes as the bridge takes it.
void TakeRoute(QAccessibleInterface& node, const QString& route);

// The nodes under the roots that offer a route (by default an action a
// reader takes), in the order of the walk; an item that only opens a menu is
// passed over (its menu is walked).
std::vector<ActionNode> ActionNodes(const std::vector<QAccessibleInterface*>& roots, const WalkInto& into = {},
                                    const Routes& routes = ActionsTaken);

// Takes every route of every node the roots give, each once: the nodes are
// found anew after each (one may make other rows), and a tab's go last (the
// rows it puts away are taken first). After each route the events waiting
// are handled, the popups it opened closed, and after(what) is called with
// the node's key and the route's name. Answers how many were taken.
int TakeEveryRoute(const std::function<std::vector<QAccessibleInterface*>()>& roots, const WalkInto& into,
                   const std::function<void(const std::string& what)>& after, const Routes& routes = ReaderRoutes);

// What the nodes under the roots read, a line each: role, name, value and
// the states a user sees (ticked, chosen, open).
std::vector<std::string> TreeReading(const std::vector<QAccessibleInterface*>& roots, const WalkInto& into = {});

}  // namespace UiCheck
