#include "uicheck/AccessibleActions.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <map>
#include <set>

namespace UiCheck {

namespace {

constexpr int kDeepest = 40;

void Walk(QAccessibleInterface* node, const WalkInto& into, std::set<QAccessibleInterface*>& seen,
          const std::function<void(QAccessibleInterface&)>& visit, int depth = 0)
{
    if (!node || !node->isValid() || depth > kDeepest || !seen.insert(node).second || (into && !into(*node)))
        return;
    visit(*node);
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
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (down() && waited.elapsed() < 2000);
    QApplication::processEvents();
}

}  // namespace

std::vector<ActionNode> ActionNodes(const std::vector<QAccessibleInterface*>& roots, const WalkInto& into)
{
    std::vector<ActionNode> found;
    std::map<std::string, int> namesakes;
    WalkAll(roots, into, [&](QAccessibleInterface& node) {
        const bool opensMenu = node.role() == QAccessible::MenuItem && node.childCount() > 0;
        if (opensMenu || !node.actionInterface() || node.actionInterface()->actionNames().isEmpty())
            return;
        const std::string name = node.text(QAccessible::Name).simplified().toStdString() + " (" +
                                 std::to_string(node.role()) + " " + ClassOf(node) + ")";
        found.push_back({&node, name + " #" + std::to_string(namesakes[name]++)});
    });
    return found;
}

QStringList ActionsTaken(QAccessibleInterface& node)
{
    QStringList taken = node.actionInterface() ? node.actionInterface()->actionNames() : QStringList();
    taken.removeAll(QAccessibleActionInterface::setFocusAction());
    return taken;
}

int TakeEveryAction(const std::function<std::vector<QAccessibleInterface*>()>& roots, const WalkInto& into,
                    const std::function<void(const std::string& what)>& after,
                    const std::function<QStringList(QAccessibleInterface&)>& actions)
{
    std::set<std::string> taken;
    for (;;) {
        QAccessibleInterface* next = nullptr;
        QString action;
        std::string what;
        for (const bool tabs : {false, true}) {
            for (const ActionNode& found : ActionNodes(roots(), into)) {
                if ((found.node->role() == QAccessible::PageTab) != tabs)
                    continue;
                for (const QString& name : actions(*found.node))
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
        taken.insert(what);
        if (taken.size() > 5000)
            return static_cast<int>(taken.size());
        next->actionInterface()->doAction(action);
        WaitForClicks();
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        after(what);
    }
}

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
