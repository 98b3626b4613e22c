/*
 * Drives a user interface through its accessibility tree as a screen reader could, and reads that
 * tree back as text. A depth-first walk finds the nodes, and each node with something to do gets a
 * key made of its name, role, class and a number. The main loop walks the tree again before each
 * step, picks the first route whose key is not yet taken, takes it, lets pending clicks finish,
 * closes popups and then calls the caller's check. Only the keys last from step to step, since a
 * route may destroy or rebuild nodes.
 */
#include "uicheck/AccessibleActions.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTableInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <set>

namespace UiCheck {

namespace {

// Roots are at depth 0, so a node 40 levels below one is still visited and its children are not.
constexpr int kDeepest = 40;

// The routes that are not actions, by the names a walk reports.
const QString kSetValue = QStringLiteral("set value");
const QString kReplaceText = QStringLiteral("replace text");
const QString kInsertText = QStringLiteral("insert text");
const QString kDeleteText = QStringLiteral("delete text");
const QString kSetValueText = QStringLiteral("set text as value");
const QString kSelectText = QStringLiteral("select text");
const QString kMoveCaret = QStringLiteral("move caret");
const QString kSelectRow = QStringLiteral("select row");
const QString kSelectColumn = QStringLiteral("select column");
const QString kUnselectRow = QStringLiteral("unselect row");
// What a reader types: digits, which every edit of numbers takes too.
const QString kReaderText = QStringLiteral("97");

// Visits a node before its children. The order of the tests matters: a node that is too deep is
// not marked as seen, so a shorter path can still reach it, while one that `into` refuses is
// marked, is not asked about again, and takes its subtree with it unless another path leads there.
void Walk(QAccessibleInterface* node, const WalkInto& into, std::set<QAccessibleInterface*>& seen,
          const std::function<void(QAccessibleInterface&)>& visit, int depth = 0)
{
    if (!node || !node->isValid() || depth > kDeepest || !seen.insert(node).second || (into && !into(*node)))
        return;
    visit(*node);
    // The count is asked again at each step, as a visit may change the children.
    for (int at = 0; at < node->childCount(); ++at)
        Walk(node->child(at), into, seen, visit, depth + 1);
}

void WalkAll(const std::vector<QAccessibleInterface*>& roots, const WalkInto& into,
             const std::function<void(QAccessibleInterface&)>& visit)
{
    std::set<QAccessibleInterface*> seen;
    for (QAccessibleInterface* root : roots)
        Walk(root, into, seen, visit);
}

// A node without an object of its own takes the class of its nearest ancestor that has one, marked
// " part"; "?" means that no ancestor has one.
std::string ClassOf(QAccessibleInterface& node)
{
    for (QAccessibleInterface* holder = &node; holder; holder = holder->parent())
        if (const QObject* object = holder->object())
            return std::string(object->metaObject()->className()) + (holder == &node ? "" : " part");
    return "?";
}

// A button a reader pressed is drawn down until its click comes.
void WaitForClicks()
{
    QElapsedTimer waited;
    waited.start();
    const auto down = [] {
        for (QWidget* widget : QApplication::allWidgets())
            if (const auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isDown())
                return true;
        return false;
    };
    // Events run at least once before the first look at the buttons. A button still down after two
    // seconds no longer holds up the walk, and the last call handles what the click itself posted.
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (down() && waited.elapsed() < 2000);
    QApplication::processEvents();
}

}  // namespace

std::vector<ActionNode> ActionNodes(const std::vector<QAccessibleInterface*>& roots, const WalkInto& into,
                                    const Routes& routes)
{
    std::vector<ActionNode> found;
    std::map<std::string, int> namesakes;
    WalkAll(roots, into, [&](QAccessibleInterface& node) {
        // A menu item with children is left out, but the walk still goes on to the items under it.
        const bool opensMenu = node.role() == QAccessible::MenuItem && node.childCount() > 0;
        if (opensMenu || routes(node).isEmpty())
            return;
        const std::string name = node.text(QAccessible::Name).simplified().toStdString() + " (" +
                                 std::to_string(node.role()) + " " + ClassOf(node) + ")";
        // Namesakes are numbered in walk order from 0, so two "OK" buttons of one class end in
        // "#0" and "#1". Nodes without routes use up no number.
        found.push_back({&node, name + " #" + std::to_string(namesakes[name]++)});
    });
    return found;
}

QStringList ActionsTaken(QAccessibleInterface& node)
{
    QStringList taken = node.actionInterface() ? node.actionInterface()->actionNames() : QStringList();
    // Focus is left out here; ReaderRoutes adds it back as a route of its own.
    taken.removeAll(QAccessibleActionInterface::setFocusAction());
    return taken;
}

QStringList ReaderRoutes(QAccessibleInterface& node)
{
    QStringList routes = ActionsTaken(node);
    if (node.actionInterface() &&
        node.actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()))
        routes << QAccessibleActionInterface::setFocusAction();
    if (node.valueInterface())
        routes << kSetValue;
    if (node.editableTextInterface())
        routes << kReplaceText << kInsertText << kDeleteText;
    // Offered more widely than the interfaces alone would suggest: an edit or spin box role is
    // enough, because setText is called on the node itself.
    if (node.textInterface() || node.valueInterface() || node.editableTextInterface() ||
        node.role() == QAccessible::EditableText || node.role() == QAccessible::SpinBox)
        routes << kSetValueText;
    if (node.textInterface())
        routes << kSelectText << kMoveCaret;
    if (node.tableInterface())
        routes << kSelectRow << kSelectColumn << kUnselectRow;
    return routes;
}

// The route must be one that ReaderRoutes gives for this same node, since the interfaces behind
// the named routes are used without a null check.
void TakeRoute(QAccessibleInterface& node, const QString& route)
{
    const int length = node.textInterface() ? node.textInterface()->characterCount()
                                            : static_cast<int>(node.text(QAccessible::Value).size());
    if (route == kSetValue) {
        QAccessibleValueInterface& value = *node.valueInterface();
        // Going to the far end makes the value change whenever the range has more than one value:
        // in 0 to 100, 30 becomes 100 and 100 becomes 0.
        const bool atMost = value.currentValue().toDouble() >= value.maximumValue().toDouble();
        value.setCurrentValue(atMost ? value.minimumValue() : value.maximumValue());
    } else if (route == kReplaceText) {
        node.editableTextInterface()->replaceText(0, length, kReaderText);
    } else if (route == kInsertText) {
        node.editableTextInterface()->insertText(0, kReaderText);
    } else if (route == kDeleteText) {
        // Deletes the first character, or the empty range 0 to 0 when there is no text.
        node.editableTextInterface()->deleteText(0, std::min(length, 1));
    } else if (route == kSetValueText) {
        node.setText(QAccessible::Value, kReaderText);
    } else if (route == kSelectText) {
        node.textInterface()->addSelection(0, length);
    } else if (route == kMoveCaret) {
        node.textInterface()->setCursorPosition(length);
    } else if (route == kSelectRow) {
        node.tableInterface()->selectRow(0);
    } else if (route == kSelectColumn) {
        node.tableInterface()->selectColumn(0);
    } else if (route == kUnselectRow) {
        node.tableInterface()->unselectRow(0);
    } else if (node.actionInterface()) {
        node.actionInterface()->doAction(route);
    }
}

// Returns the number of distinct keys recorded. The roots are asked for anew at each step, so
// windows that a route opens or closes are taken into account.
int TakeEveryRoute(const std::function<std::vector<QAccessibleInterface*>()>& roots, const WalkInto& into,
                   const std::function<void(const std::string& what)>& after, const Routes& routes)
{
    std::set<std::string> taken;
    for (;;) {
        QAccessibleInterface* next = nullptr;
        QString action;
        std::string what;
        // Page tabs come second: the routes on the open page are used up before a tab changes what
        // the walk finds. After a tab, the search starts again with the other nodes.
        for (const bool tabs : {false, true}) {
            for (const ActionNode& found : ActionNodes(roots(), into, routes)) {
                if ((found.node->role() == QAccessible::PageTab) != tabs)
                    continue;
                // A key reads like "OK (43 QPushButton) #0 Press". A node whose name changes gets
                // a new key, so its routes are taken again.
                for (const QString& name : routes(*found.node))
                    if (const std::string key = found.key + " " + name.toStdString(); !taken.count(key)) {
                        next = found.node;
                        action = name;
                        what = key;
                        break;
                    }
                if (next)
                    break;
            }
            if (next)
                break;
        }
        if (!next)
            return static_cast<int>(taken.size());
        // Recorded before it is taken, so a route without effect is not tried again.
        taken.insert(what);
        // Bounds an interface that keeps producing new keys. The 5001st is counted but not taken,
        // so a result above 5000 means the walk was cut short.
        if (taken.size() > 5000)
            return static_cast<int>(taken.size());
        TakeRoute(*next, action);
        WaitForClicks();
        // Closing one popup may bring another forward, so this repeats until none is active; the
        // check then sees the windows without an open menu.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        after(what);
    }
}

// Gives one line per node in walk order, so two readings can be compared line by line. Simplifying
// the texts turns line breaks into spaces. A ticked box reads like: 44 QCheckBox "Log" = ""
// ticked.
std::vector<std::string> TreeReading(const std::vector<QAccessibleInterface*>& roots, const WalkInto& into)
{
    std::vector<std::string> lines;
    WalkAll(roots, into, [&](QAccessibleInterface& node) {
        const QAccessible::State state = node.state();
        lines.push_back(std::to_string(node.role()) + " " + ClassOf(node) + " \"" +
                        node.text(QAccessible::Name).simplified().toStdString() + "\" = \"" +
                        node.text(QAccessible::Value).simplified().toStdString() + "\"" +
                        (state.checked ? " ticked" : "") + (state.checkStateMixed ? " partly" : "") +
                        (state.expanded ? " open" : ""));
    });
    return lines;
}

}  // namespace UiCheck
