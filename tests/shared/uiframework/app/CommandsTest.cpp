#include "shared/uiframework/UiTestApp.h"

#include "uiframework/app/Commands.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QToolBar>

#include <optional>

using namespace MFCUtil;

namespace {

class CommandsTest : public UiTest::UiTest {};

TEST_F(CommandsTest, CommandGoesToTheHandlerNearestToItsWidgetElseToTheApplication)
{
    const int command = 32801;
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* field = new QLineEdit(inner);
    QWidget elsewhere;
    std::vector<const char*> calls;
    QObject application;
    CCommands::Instance().SetHandler(command, &application, [&] { calls.push_back("application"); });
    CCommands::Instance().SetHandler(command, &window, [&] { calls.push_back("window"); });
    {
        QWidget temporary;
        CCommands::Instance().SetHandler(command, inner, [&] { calls.push_back("inner"); });
        CCommands::Instance().SetHandler(command, &temporary, [&] { calls.push_back("temporary"); });
    }

    EXPECT_TRUE(CCommands::Instance().Execute(command, field));
    EXPECT_TRUE(CCommands::Instance().Execute(command, &window));
    EXPECT_TRUE(CCommands::Instance().Execute(command, &elsewhere));
    EXPECT_EQ(calls, (std::vector<const char*>{"inner", "window", "application"}));
    EXPECT_FALSE(CCommands::Instance().Execute(command + 1, field));
}

// A command waits for operations unless its handler declares that it goes on
// then: the gate is asked for the ones that wait only. A modal window holds
// every command that comes from a window behind it, whichever way it comes
// (an action pressed as a screen reader presses it, a link's Execute), told
// with a word; one from within the modal window runs, and so does a command
// the program gives itself for the modal window's work.
TEST_F(CommandsTest, TheGateHoldsTheCommandsThatWaitAndAModalWindowHoldsEveryPress)
{
    const int waits = 32805;
    const int goesOn = 32806;
    QWidget window;
    auto* toolbar = new QToolBar(&window);
    std::vector<int> calls;
    CCommands::Instance().SetHandler(waits, &window, [&] { calls.push_back(waits); });
    CCommands::Instance().SetHandler(goesOn, &window, [&] { calls.push_back(goesOn); },
                                     CCommands::WhileOperationsRun::GoOn);
    int gateAsked = 0;
    CCommands::Instance().SetGate([&](QObject*) {
        ++gateAsked;
        return true;
    });
    EXPECT_TRUE(CCommands::Instance().Execute(waits, &window));
    EXPECT_TRUE(CCommands::Instance().Execute(goesOn, &window));
    CCommands::Instance().SetGate(nullptr);
    EXPECT_EQ(calls, std::vector<int>{goesOn});
    EXPECT_EQ(gateAsked, 1);

    QAction* action = CCommands::Instance().Action(goesOn);
    toolbar->addAction(action);
    window.show();
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);
    calls.clear();
    {
        // Standing on the window, as the program's dialogs do: a press from
        // within it finds the window's handlers.
        QDialog modal(&window);
        modal.setWindowTitle(QStringLiteral("Options"));
        modal.setModal(true);
        modal.show();
        QApplication::setActiveWindow(&modal);
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        action->trigger();
        EXPECT_TRUE(calls.empty()) << "a press behind the modal window";
        const std::vector<Question> asked = CResponder::Instance().Asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(ToLatin1(asked.front().text),
                  "The \"Options\" window is open and waits for you.\nFinish with it first, and try again.");
        // Pressed again while that word is up (a reader presses on behind
        // the box, or on the box's own owner): a beep, and no box stands on
        // the first to name it.
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        int beeps = -1;
        CResponder::Instance().SetHook([&](const Question&) -> std::optional<Answer> {
            if (beeps < 0) {
                beeps = MessageBeepCount();
                action->trigger();
                beeps = MessageBeepCount() - beeps;
            }
            return Answer{IDOK, {}, {}};
        });
        action->trigger();
        CResponder::Instance().SetHook(nullptr);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(CResponder::Instance().Asked().size(), 1u) << "one word at a time";
        EXPECT_EQ(beeps, 1);
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        EXPECT_TRUE(CCommands::Instance().Execute(goesOn, toolbar));
        EXPECT_TRUE(calls.empty()) << "a command from a widget behind the modal window";
        EXPECT_EQ(CResponder::Instance().Asked().size(), 1u);
        EXPECT_TRUE(CCommands::Instance().Execute(goesOn, &modal));
        EXPECT_EQ(calls, std::vector<int>{goesOn}) << "a command from within the modal window";
        EXPECT_TRUE(CCommands::Instance().ExecuteOwn(goesOn, &window));
        EXPECT_EQ(calls, (std::vector<int>{goesOn, goesOn})) << "the program's own command";
    }
    QApplication::setActiveWindow(&window);
    action->trigger();
    EXPECT_EQ(calls, (std::vector<int>{goesOn, goesOn, goesOn})) << "a press with no modal window";
    toolbar->removeAction(action);
}

TEST_F(CommandsTest, ACommandFromOutsideTheViewGoesToTheActiveViewBeforeTheApplication)
{
    const int command = 32803;
    QWidget window;
    auto* page = new QWidget(&window);
    auto* view = new QWidget(page);
    auto* toolbar = new QWidget(&window);
    std::vector<const char*> calls;
    QObject application;
    CCommands::Instance().SetHandler(command, &application, [&] { calls.push_back("application"); });
    CCommands::Instance().SetHandler(command, page, [&] { calls.push_back("page"); });
    CCommands::Instance().SetUpdateHandler(command, page, [](CCmdUI& state) { state.Enable(true); });

    QWidget* active = view;
    CCommands::Instance().SetActiveView([&active] { return active; });
    CCmdUI state(command);
    EXPECT_TRUE(CCommands::Instance().Update(state, toolbar));
    EXPECT_EQ(state.enabled, true);
    EXPECT_TRUE(CCommands::Instance().Execute(command, &window));
    active = nullptr;  // no page shown
    EXPECT_TRUE(CCommands::Instance().Execute(command, toolbar));
    CCommands::Instance().SetActiveView(nullptr);
    EXPECT_TRUE(CCommands::Instance().Execute(command, &window));
    EXPECT_EQ(calls, (std::vector<const char*>{"page", "application", "application"}));
}

// An editor below the view's splitter answers for the view wherever the
// focus is: in the view's other pane, or outside the view.
TEST_F(CommandsTest, APartOfTheActiveViewAnswersForItBeforeTheApplication)
{
    const int command = 32805;
    QWidget window;
    auto* view = new QWidget(&window);
    auto* splitter = new QWidget(view);
    auto* pane = new QLineEdit(splitter);
    auto* grid = new QWidget(splitter);
    auto* toolbar = new QWidget(&window);
    std::vector<const char*> calls;
    QObject application;
    CCommands::Instance().SetHandler(command, &application, [&] { calls.push_back("application"); });
    CCommands::Instance().SetHandler(command, grid, [&] { calls.push_back("grid"); });
    CCommands::Instance().SetUpdateHandler(command, grid, [](CCmdUI& state) { state.Enable(false); });

    QWidget* active = view;
    CCommands::Instance().SetActiveView([&active] { return active; });
    CCmdUI state(command);
    EXPECT_TRUE(CCommands::Instance().Update(state, toolbar));
    EXPECT_EQ(state.enabled, false);
    EXPECT_TRUE(CCommands::Instance().Execute(command, pane));
    EXPECT_TRUE(CCommands::Instance().Execute(command, toolbar));
    auto* otherView = new QWidget(&window);
    active = otherView;  // the grid's page no longer shown
    EXPECT_TRUE(CCommands::Instance().Execute(command, toolbar));
    CCommands::Instance().SetActiveView(nullptr);
    EXPECT_EQ(calls, (std::vector<const char*>{"grid", "grid", "application"}));
}

TEST_F(CommandsTest, ActionTakesItsTipsFromTheStringTableAndFollowsTheUpdateHandler)
{
    const int command = 32810;
    SetString(command, "Copies the selection\nCopy");
    QObject owner;
    bool enabled = false;
    int runs = 0;
    CCommands::Instance().SetHandler(command, &owner, [&] { ++runs; });
    CCommands::Instance().SetUpdateHandler(command, &owner, [&](CCmdUI& state) { state.Enable(enabled); });

    QAction* action = CCommands::Instance().Action(command);
    EXPECT_EQ(action, CCommands::Instance().Action(command));
    EXPECT_EQ(action->statusTip(), "Copies the selection");
    EXPECT_EQ(action->toolTip(), "Copy");
    CCommands::Instance().UpdateActions();
    EXPECT_FALSE(action->isEnabled());
    enabled = true;
    CCommands::Instance().UpdateActions();
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(runs, 1);
}

}  // namespace
