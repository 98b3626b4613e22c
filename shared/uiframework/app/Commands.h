#pragma once

// Commands: every menu item, toolbar button, hyperlink command, information-bar
// link and page button names a numeric command id. The registry gives each id
// one QAction (shared by menus and toolbars) and routes the command to a handler.
//
// Handlers are registered with a context object. A command goes to the handler
// whose context widget is nearest to the widget it comes from (by default the
// focus widget), climbing through the parents; when no widget on the way has a
// handler, the most recently registered handler whose context is not a widget
// (the application, a document) takes it. A handler goes away with its context.
//
// A command waits while an operation runs unless its handler declares that it
// goes on then (a view, help, closing the window): one that is not known to
// be safe is refused by default. And a modal window means wait: a command
// that comes from a window a modal window stands in front of (as a screen
// reader may press a menu item, a link or a page's button there) is refused
// with a word, whatever it is and whichever way it came.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QWidget;

namespace MFCUtil {

// The state a command's update handler gives its menu items, buttons and controls.
class CCmdUI {
public:
    explicit CCmdUI(int id) : id(id) {}

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(int check = 1) { checked = check != 0; }
    void SetText(const QString& newText) { text = newText; }

    void ApplyTo(QAction* action) const;
    void ApplyTo(QWidget* control) const;

    int id;
    std::optional<bool> enabled;
    std::optional<bool> checked;
    std::optional<QString> text;
};

class CCommands {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    static CCommands& Instance();

    // The command's action, made on first request. Its status tip and tool tip
    // come from the string table entry of the id ("prompt\ntip"); triggering it
    // executes the command.
    QAction* Action(int id);

    // Whether a command goes on while an operation runs, or waits for it.
    enum class WhileOperationsRun { Wait, GoOn };
    void SetHandler(int id, QObject* context, Handler handler,
                    WhileOperationsRun whileOperationsRun = WhileOperationsRun::Wait);
    void SetUpdateHandler(int id, QObject* context, UpdateHandler handler);

    // Runs the command's handler seen from the widget (the focus widget when
    // null), unless the widget stands behind a modal window or the gate
    // refuses it; false when no handler takes it (a refused command was
    // taken).
    bool Execute(int id, QWidget* from = nullptr);
    // The user's press of the command in a widget (a menu's item, a
    // toolbar's button, a link): refused with a word when the widget stands
    // behind a modal window, otherwise as Execute from `from`.
    bool Press(int id, QWidget* pressedIn, QWidget* from = nullptr);
    // A command the program gives itself while it carries out what the user
    // asked in a modal window of its own (a wizard shows the lines it lays):
    // as Execute, but not held back by that window.
    bool ExecuteOwn(int id, QWidget* from = nullptr);
    // The widget an action is pressed in: the menu bar, toolbar or window
    // that shows it, climbing out of its menus; null when nothing shows it.
    static QWidget* ShownIn(const QAction* action);
    bool HasHandler(int id, QWidget* from = nullptr);

    // Runs the update handler seen from the widget; false when there is none.
    bool Update(CCmdUI& state, QWidget* from = nullptr);

    // Renews every action made so far: its update handler decides; an action
    // without any handler is disabled.
    void UpdateActions();

    // The window a main window shows its work in (its active view): a command
    // whose widgets up from the focus have no handler for it is offered to
    // that window and its parents before the handlers without a widget, so
    // that the view's commands work while the focus is on the main window
    // itself, its menu or its toolbar. Null: none.
    void SetActiveView(std::function<QWidget*()> view) { activeView = std::move(view); }

    // Asked with the context of the handler that would run it, before a
    // command that waits for operations runs: true refuses the command (the
    // gate has told the user why). Null: every command runs.
    using Gate = std::function<bool(QObject* context)>;
    void SetGate(Gate newGate) { gate = std::move(newGate); }

private:
    template <class Function>
    struct Entry {
        QPointer<QObject> context;
        bool hasContext = false;
        Function function;
        WhileOperationsRun whileOperationsRun = WhileOperationsRun::Wait;
    };
    // Runs the handler seen from `from`, unless the widget it was pressed in
    // (null: none to check) stands behind a modal window or the gate refuses
    // it.
    bool Run(int id, QWidget* from, QWidget* pressedIn);
    // The widget a command comes from: `from`, else the focus widget, else
    // the active window.
    static QWidget* Origin(QWidget* from);
    template <class Function>
    const Entry<Function>* Resolve(std::vector<Entry<Function>>& entries, QWidget* from) const;

    std::map<int, std::vector<Entry<Handler>>> handlers;
    std::map<int, std::vector<Entry<UpdateHandler>>> updateHandlers;
    std::map<int, QPointer<QAction>> actions;
    std::function<QWidget*()> activeView;
    Gate gate;
};

}  // namespace MFCUtil
