/*
 * Checks the main dialog mixin on a small window: which items its system menu holds or greys, how
 * chosen commands come back as messages, how the placement is restored and saved, and which window
 * counts as the current one. The tests send window messages through OnMessage or script the shared
 * responder, then read what the window recorded. The stored placement is deleted before each test,
 * as a window would otherwise take up what an earlier one saved.
 */
#include "shared/uiframework/UiTestApp.h"

#include "foundation/RegistryKey.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/MainDialog.h"
#include "uiframework/app/Menus.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/Responder.h"
#include "uiframework/dialogs/DialogBase.h"

#include "uicheck/WindowCheck.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <string>
#include <utility>
#include <vector>

using namespace MFCUtil;

namespace {

// Bases are built in the order listed, so the CDialogBase part already exists when CMainDialog is
// handed the helper reference.
class MainWindow : public CDialogBase, public CMainDialog {
public:
    explicit MainWindow(Qt::WindowFlags extra = {}, bool fixedSize = false)
        : CDialogBase(300), CMainDialog(static_cast<CDialogHelper&>(*this))
    {
        setWindowTitle("Installation");
        setWindowFlags(windowFlags() | extra);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Welcome to the installation."));
        resize(320, 200);
        if (fixedSize)
            setFixedSize(320, 200);
    }

    // Notes the command before passing it on, so it is recorded whether or not the base class
    // handles it.
    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_SYSCOMMAND || message == WM_COMMAND)
            received.emplace_back(message, static_cast<unsigned>(wParam));
        return CDialogBase::OnWndMsg(message, wParam, lParam, result);
    }

    // Gives one string per menu item: "-" for a separator, a leading "~" for a greyed item, and
    // the text with its "&" kept. A greyed "&Size" reads "~&Size". The menu must exist by then, as
    // the pointer is not checked.
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (QAction* item : GetSystemMenu()->actions())
            items.push_back(item->isSeparator() ? "-" : (item->isEnabled() ? "" : "~") + item->text().toStdString());
        return items;
    }

    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        CDialogBase::closeEvent(event);
    }

    std::vector<std::pair<unsigned, unsigned>> received;
    int closeRequests = 0;
};

class MainDialogTest : public UiTest::UiTest {
protected:
    static WinUtil::CRegistryKey Profile()
    {
        return WinUtil::CRegistryKey(HKEY_CURRENT_USER, "Software\\Orvane\\" + CAppBase::GetAppName());
    }
    void SetUp() override
    {
        UiTest::UiTest::SetUp();
        Profile().DeleteValue("Placement");
    }
};

TEST_F(MainDialogTest, MenuItemsFollowTheWindowsFrame)
{
    struct Case {
        Qt::WindowFlags flags;
        bool fixedSize;
        std::vector<std::string> items;
    };
    // A fixed size drops Size and also Maximize, even when the maximize button is asked for: the
    // last case keeps only a greyed Restore, Move and Close.
    const Case cases[] = {
        {{}, true, {"&Move", "&Close"}},
        {{}, false, {"&Move", "&Size", "&Close"}},
        {Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint,
         false,
         {"~&Restore", "&Move", "&Size", "&Minimize", "~Ma&ximize", "-", "&Close"}},
        {Qt::WindowMaximizeButtonHint, true, {"~&Restore", "&Move", "&Close"}},
    };
    for (const Case& c : cases) {
        MainWindow window(c.flags, c.fixedSize);
        window.show();
        ASSERT_NE(window.GetSystemMenu(), nullptr);
        EXPECT_EQ(window.Items(), c.items);
    }
}

TEST_F(MainDialogTest, ItemsFollowTheWindowState)
{
    MainWindow window(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    window.show();
    LRESULT result = 0;
    struct Case {
        unsigned sizeType;
        std::vector<std::string> items;
    };
    // The cases run in turn on one window, and the restored state must stay last: the check after
    // the operation compares with cases[2].
    const Case cases[] = {
        {SIZE_MINIMIZED, {"&Restore", "&Move", "&Size", "~&Minimize", "~Ma&ximize", "-", "&Close"}},
        {SIZE_MAXIMIZED, {"&Restore", "&Move", "&Size", "&Minimize", "~Ma&ximize", "-", "&Close"}},
        {SIZE_RESTORED, {"~&Restore", "&Move", "&Size", "&Minimize", "~Ma&ximize", "-", "&Close"}},
    };
    for (const Case& c : cases) {
        // The menu follows the size message, but false leaves that message to further handling.
        EXPECT_FALSE(window.OnMessage(WM_SIZE, c.sizeType, 0, &result));
        EXPECT_EQ(window.Items(), c.items);
    }
    // A running operation greys every item; afterwards they follow the state again.
    window.EnableSystemMenu(false);
    for (const std::string& item : window.Items())
        EXPECT_TRUE(item == "-" || item[0] == '~') << item;
    window.EnableSystemMenu(true);
    EXPECT_EQ(window.Items(), cases[2].items);
}

TEST_F(MainDialogTest, ChosenCommandsReachTheWindowBothWays)
{
    MainWindow window;
    window.show();
    AppendMenuItem(window.GetSystemMenu(), MF_STRING, 16, "&About Setup...", 20059);
    // An item past the system commands, as a program may add one.
    AppendMenuItem(window.GetSystemMenu(), MF_STRING, 0xF1801, "&Own command");
    struct Case {
        int chosen;
        std::vector<std::pair<unsigned, unsigned>> received;
    };
    // Ids 0 and 16 arrive first as WM_SYSCOMMAND and then as WM_COMMAND, while 0xF1801 arrives as
    // WM_COMMAND alone. A dismissed menu still sends id 0, so handlers must expect it.
    const Case cases[] = {
        {0, {{WM_SYSCOMMAND, 0}, {WM_COMMAND, 0}}},  // dismissed
        {16, {{WM_SYSCOMMAND, 16}, {WM_COMMAND, 16}}},
        {0xF1801, {{WM_COMMAND, 0xF1801}}},
    };
    LRESULT result = 0;
    for (const Case& c : cases) {
        window.received.clear();
        // Scripted before the mouse messages, because the choice is made while they are being
        // handled.
        CResponder::Instance().ScriptResult(c.chosen);
        EXPECT_TRUE(window.OnMessage(WM_NCRBUTTONDOWN, 0, 0, &result));
        EXPECT_TRUE(window.OnMessage(WM_NCRBUTTONUP, 0, PackPoint(QPoint(40, 12)), &result));
        EXPECT_EQ(window.received, c.received);
    }
    // The mixin closes the window itself.
    CResponder::Instance().ScriptResult(SC_CLOSE);
    window.RunSystemMenu(QPoint(-1, -1));
    EXPECT_EQ(window.closeRequests, 1);
}

TEST_F(MainDialogTest, PlacementIsRestoredOnceAndSavedOnMoves)
{
    struct Case {
        const char* stored;
        bool fixedSize;
        QRect expected;
    };
    // The stored numbers are left, top, right and bottom: 500 - 10 gives the width 490 and 400 -
    // 20 the height 380. A fixed-size window takes only the position and keeps its 320 by 200.
    const Case cases[] = {
        {"10 20 500 400", false, QRect(10, 20, 490, 380)},
        {"10 20 500 400", true, QRect(10, 20, 320, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixedSize);
        Profile().WriteString("Placement", c.stored);
        MainWindow window({}, c.fixedSize);
        window.show();
        EXPECT_TRUE(window.IsPlacementRestored());
        EXPECT_EQ(window.geometry(), c.expected);
    }

    // Three numbers: ignored, and not tried again in that window's life.
    Profile().WriteString("Placement", "10 20 500");
    MainWindow window;
    window.move(50, 60);
    window.show();
    // True although nothing was applied: the flag tells that the restore was tried, not that it
    // succeeded.
    EXPECT_TRUE(window.IsPlacementRestored());
    EXPECT_EQ(window.pos(), QPoint(50, 60));
    // A move saves the normal rectangle.
    window.move(70, 80);
    // Lets pending move events arrive before the stored value is read.
    QApplication::processEvents();
    const QRect moved = window.geometry();
    // The right and bottom edges are left plus width and top plus height, since QRect::right() and
    // bottom() are one less. A 320 by 200 window at 70, 80 is stored as "70 80 390 280".
    EXPECT_EQ(Profile().ReadString("Placement"),
              Util::String::Format("%d %d %d %d", moved.left(), moved.top(), moved.left() + moved.width(),
                                   moved.top() + moved.height()));
}

TEST_F(MainDialogTest, TheLatestIsTheCurrentMainDialogUntilItGoes)
{
    auto first = std::make_unique<MainWindow>();
    EXPECT_EQ(CMainDialog::GetCurrent(), first.get());
    {
        MainWindow second;
        EXPECT_EQ(CMainDialog::GetCurrent(), &second);
    }
    // The end of the latest window does not hand the role back to the first, though that one is
    // still alive. Callers of GetCurrent must therefore expect null even while a main dialog
    // exists.
    EXPECT_EQ(CMainDialog::GetCurrent(), nullptr);
    first.reset();
    EXPECT_EQ(CMainDialog::GetCurrent(), nullptr);
}

TEST_F(MainDialogTest, ARunningOperationGreysTheOwnMenu)
{
    struct Operation : CAsyncOpDialog {
        Operation() : CAsyncOpDialog(0, nullptr, "Installation") {}
        void Run() override {}
    };
    MainWindow window(Qt::WindowMinimizeButtonHint);
    window.show();
    // Kept from before the operation, so the last check also catches an item that was greyed when
    // idle and comes back enabled.
    const std::vector<std::string> idle = window.Items();
    Operation operation;
    // Called directly to stand for a run's start and end; no worker is started, and Run does
    // nothing.
    operation.EnableControls(true, false);
    for (const std::string& item : window.Items())
        EXPECT_TRUE(item == "-" || item[0] == '~') << item;
    operation.EnableControls(false, false);
    EXPECT_EQ(window.Items(), idle);
}

TEST_F(MainDialogTest, LooksRight)
{
    MainWindow window;
    window.show();
    EXPECT_TRUE(UiCheck::LooksRight(window));
}

}  // namespace
