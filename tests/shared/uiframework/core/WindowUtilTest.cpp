/*
 * Checks the helpers that work on trees of windows, menus, controls, the clipboard and icons. Many
 * tests run a table of cases through one function, building fresh widgets where the call changes
 * them. The tree tests give each window a name and compare the order of visits, since order and
 * stopping point are what the flags decide. Strings, command handlers and scripted answers go into
 * stores shared by the program, so the tests use ids of their own for most of them.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/app/Commands.h"
#include "uiframework/resources/Icon.h"
#include "uiframework/app/Menus.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/WndHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace MFCUtil;

namespace {

class WindowUtilTest : public UiTest::UiTest {};

// A window answering one private message with a fixed value and noting who was asked.
class Answering : public CWndBase {
public:
    Answering(QWidget* parent, const char* name, LRESULT answer, std::vector<std::string>& asked)
        : CWndBase(parent), answer(answer), asked(asked)
    {
        setObjectName(name);
    }
    bool OnWndMsg(unsigned message, WPARAM, LPARAM, LRESULT* result) override
    {
        if (message != WM_APP + 4)
            return false;
        asked.push_back(objectName().toStdString());
        *result = answer;
        // True means the message was taken, even when the answer is 0. The two stopping flags of
        // SendMessageToTree differ in just this: one looks at the answer, the other at whether the
        // message was taken.
        return true;
    }

private:
    LRESULT answer;
    // All windows of a test write into the same list, so it holds one order for the whole tree.
    // The tests declare it before the windows, so it outlives them.
    std::vector<std::string>& asked;
};

TEST_F(WindowUtilTest, ForEachWindowFlagsChooseOrderAndEnd)
{
    // start ( a ( a1 a2 ) b )
    QWidget start;
    start.setObjectName("start");
    auto* a = new QWidget(&start);
    a->setObjectName("a");
    (new QWidget(a))->setObjectName("a1");
    (new QWidget(a))->setObjectName("a2");
    (new QWidget(&start))->setObjectName("b");

    // The walk's result is false as soon as one callback answered false, even if the walk goes on:
    // with no flags and false for a1, all five windows are visited and the result is false.
    // FEW_SKIP_CHILDREN leaves out the children of a window that answered false, so false for a
    // skips a1 and a2 but not b.
    struct Case {
        unsigned flags;
        const char* falseFor;  // the window whose callback answers false
        std::string visited;
        bool result;
    } cases[] = {
        {0, "", "start a a1 a2 b", true},
        {FEW_POSTORDER, "", "a1 a2 a b start", true},
        {FEW_SKIP_START | FEW_POSTORDER, "", "a1 a2 a b", true},
        {FEW_SKIP_START, "", "a a1 a2 b", true},
        {0, "a1", "start a a1 a2 b", false},
        {FEW_STOP_AT_FALSE, "a1", "start a a1", false},
        {FEW_SKIP_CHILDREN, "a", "start a b", false},
        {FEW_STOP_AT_TRUE, "", "start", true},
    };
    for (const Case& c : cases) {
        std::string visited;
        const bool result = ForEachWindow(
            &start,
            [&](QWidget* window) {
                visited += (visited.empty() ? "" : " ") + window->objectName().toStdString();
                return window->objectName() != c.falseFor;
            },
            c.flags);
        EXPECT_EQ(visited, c.visited) << c.flags;
        EXPECT_EQ(result, c.result) << c.flags;
    }
}

TEST_F(WindowUtilTest, SendMessageToTreeStopsBelowANonZeroAnswerAndSkipsHiddenWindows)
{
    std::vector<std::string> asked;
    QWidget top;
    auto* busy = new Answering(&top, "busy", 1, asked);
    new Answering(busy, "busyChild", 0, asked);
    new Answering(&top, "idle", 0, asked);
    (new Answering(&top, "hidden", 5, asked))->hide();
    // Showing the top window shows its children too, except the one that was hidden explicitly.
    // That one is what SMT_VISIBLE_ONLY has to pass over.
    top.show();

    // busy answers 1, so its child is not asked, but the walk goes on to its sibling idle. The
    // result is 0 from idle, not 1 from busy; without flags it is 5 from hidden, which is asked
    // last.
    EXPECT_EQ(SendMessageToTree(&top, WM_APP + 4, 0, 0, SMT_STOP_AT_NONZERO | SMT_VISIBLE_ONLY), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"busy", "idle"}));
    asked.clear();
    EXPECT_EQ(SendMessageToTree(&top, WM_APP + 4, 0, 0, 0), 5);
    EXPECT_EQ(asked, (std::vector<std::string>{"busy", "busyChild", "idle", "hidden"}));
}

// A window that takes the message as its own answers for the windows inside
// it: the page's status query stops at the diagram, not at each of its
// thousands of product windows.
TEST_F(WindowUtilTest, SendMessageToTreeCanStopBelowAWindowThatTakesTheMessage)
{
    std::vector<std::string> asked;
    QWidget top;
    auto* diagram = new Answering(&top, "diagram", 0, asked);
    new Answering(diagram, "product", 0, asked);
    // A plain widget does not take the message, so the walk continues below it and reaches the
    // control. The diagram does take it, and with an answer of 0 only SMT_STOP_AT_HANDLER can stop
    // there.
    auto* plain = new QWidget(&top);
    new Answering(plain, "control", 0, asked);
    top.show();

    EXPECT_EQ(SendMessageToTree(&top, WM_APP + 4, 0, 0, SMT_STOP_AT_HANDLER | SMT_VISIBLE_ONLY), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"diagram", "control"}));
    asked.clear();
    SendMessageToTree(&top, WM_APP + 4, 0, 0, SMT_VISIBLE_ONLY);
    EXPECT_EQ(asked, (std::vector<std::string>{"diagram", "product", "control"}));
}

TEST_F(WindowUtilTest, ControlHelpTextIsItsStringWithTheFirstLineWhenThatLacksAFullStop)
{
    SetString(33001, "Speaker name\nAs printed on the label.");
    SetString(33002, "Speaker name.\nAs printed on the label.");
    SetString(33003, "  One line only  ");
    SetString(1, "Accepts the changes");
    struct Case {
        QWidget* control;
        int id;
        int expected;
        const char* text;
    };
    QWidget dialog;
    // The first string has no full stop after its first line, so only that line is used, with a
    // stop added; the second has one and is used whole. A string of a single line is trimmed and
    // gets no stop. An id without a string gives 0 and an empty text. Id 1 has a string, but only
    // the button gets it: a label or group box with that id has no help.
    const Case cases[] = {
        {new QLineEdit(&dialog), 33001, 33001, "Speaker name."},
        {new QLineEdit(&dialog), 33002, 33002, "Speaker name.\nAs printed on the label."},
        {new QLineEdit(&dialog), 33003, 33003, "One line only"},
        {new QLineEdit(&dialog), 33004, 0, ""},
        {new QPushButton(&dialog), 1, 1, "Accepts the changes"},
        {new QLabel(&dialog), 1, 0, ""},
        {new QGroupBox(&dialog), 1, 0, ""},
    };
    for (const Case& c : cases) {
        SetControlId(c.control, c.id);
        Util::String text;
        EXPECT_EQ(GetControlHelpText(c.control, text), c.expected) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
}

TEST_F(WindowUtilTest, MenuMnemonicsSkipThePrefixAndAvoidUsedLetters)
{
    // The prefix is skipped because its letters would be the same in each item: with "Preset", the
    // digit gets the mark. In the second row "&Open" keeps its O, so "Options" moves on to p. An
    // item with no letter or digit, such as "---", stays as it is.
    struct Case {
        std::vector<QString> items;
        QString prefix;
        std::vector<QString> expected;
    } cases[] = {
        {{"Preset 1", "Preset 2", "Preset 3"}, "Preset", {"Preset &1", "Preset &2", "Preset &3"}},
        {{"&Open", "Options", "Close"}, "", {"&Open", "O&ptions", "&Close"}},
        {{"ab", "ab", "ab"}, "", {"&ab", "a&b", "&ab"}},  // all used: the first letter again
        {{"---", "Save"}, "", {"---", "&Save"}},
    };
    for (const Case& c : cases) {
        QMenu menu;
        for (const QString& item : c.items)
            AppendMenuItem(&menu, MF_STRING, 100, item);
        AssignMenuMnemonics(&menu, c.prefix);
        std::vector<QString> texts;
        for (const QAction* item : menu.actions())
            texts.push_back(item->text());
        EXPECT_EQ(texts, c.expected) << c.items.front().toStdString();
    }
}

TEST_F(WindowUtilTest, MenuItemsExecuteTheirCommandsAndFollowTheHandlers)
{
    QObject owner;
    int runs = 0;
    CCommands::Instance().SetHandler(33100, &owner, [&runs] { ++runs; });
    std::unique_ptr<QMenu> menu(NewMenu());
    QAction* handled = AppendMenuItem(menu.get(), MF_STRING, 33100, "Run");
    QAction* unhandled = AppendMenuItem(menu.get(), MF_STRING, 33101, "Nothing");
    AppendMenuSeparator(menu.get());
    // Inserted at index 0, so it lands before "Run". Together with the two commands and the
    // separator this makes four actions.
    QAction* first = InsertMenuItem(menu.get(), 0, MF_GRAYED | MF_CHECKED, 33102, "First");
    EXPECT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions().front(), first);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(first->isChecked());

    // Enables each item according to whether its command has a handler: 33100 has one and 33101
    // has none. Before this call both items are as they were appended.
    UpdateMenu(menu.get());
    EXPECT_TRUE(handled->isEnabled());
    EXPECT_FALSE(unhandled->isEnabled());
    handled->trigger();
    EXPECT_EQ(runs, 1);

    QWidget window;
    CWndHelper helper(&window);
    // The scripted number stands for the item the user would pick, so the menu can be tested
    // without opening it and waiting.
    CResponder::Instance().ScriptResult(33100);
    EXPECT_EQ(helper.ShowContextMenu(menu.get(), QPoint(-1, -1)), 33100);
    EXPECT_EQ(runs, 1);  // the caller decides what to do with the choice
    EXPECT_EQ(CResponder::Instance().Asked().back().kind, Question::Kind::Menu);

    // A scripted answer chooses only what the user could: no greyed item and
    // none the menu lacks, but an item of a submenu.
    AppendMenuItem(menu->addMenu("More"), MF_STRING, 33103, "Inner");
    // 33101 was disabled for want of a handler, 33102 is greyed and 33199 is not in the menu, so
    // all three give 0, the same as no choice. 33103 is found although it sits one level down.
    for (const auto& [scripted, chosen] : {std::pair{33101, 0}, {33102, 0}, {33199, 0}, {33103, 33103}}) {
        CResponder::Instance().ScriptResult(scripted);
        EXPECT_EQ(helper.ShowContextMenu(menu.get(), QPoint(-1, -1)), chosen) << scripted;
    }
}

TEST_F(WindowUtilTest, RemoveControlClosesTheGap)
{
    // A row of two controls, then one control below.
    struct Case {
        int removed;
        QPoint expectedRight;  // where the row's right control ends up, when it stays
        QPoint expectedBelow;  // where the control below ends up
    } cases[] = {
        {0, QPoint(10, 10), QPoint(10, 60)},   // right neighbour moves left
        {1, QPoint(0, 0), QPoint(10, 60)},     // something on the left: nothing moves
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(300, 300);
        QWidget* left = new QLineEdit(&window);
        left->setGeometry(10, 10, 50, 20);
        QWidget* right = new QLineEdit(&window);
        right->setGeometry(100, 10, 50, 20);
        QWidget* below = new QLineEdit(&window);
        below->setGeometry(10, 60, 50, 20);
        CWndHelper helper(&window);
        helper.RemoveControl(c.removed == 0 ? left : right);
        // In the other case the right control is the one removed, so its position must not be read
        // any more.
        if (c.removed == 0) {
            EXPECT_EQ(right->pos(), c.expectedRight);
        }
        EXPECT_EQ(below->pos(), c.expectedBelow);
        // The window is fitted to its lowest control: that one starts at 60 and is 20 high, so it
        // ends at 80, and 7 pixels are left below it. The starting height of 300 is given up.
        EXPECT_EQ(window.height(), 80 + 7);
    }
    QWidget window;
    QWidget* only = new QLineEdit(&window);
    only->setGeometry(10, 10, 50, 20);
    QWidget* below = new QLineEdit(&window);
    below->setGeometry(10, 60, 50, 20);
    CWndHelper(&window).RemoveControl(only);
    // The whole row is gone, so the control below rises by the 50 pixels between the two rows,
    // from 60 to 10. The window then ends at 10 + 20 + 7 = 37.
    EXPECT_EQ(below->pos(), QPoint(10, 10));  // last of its row, nothing left of it: the rest moves up
    EXPECT_EQ(window.height(), 30 + 7);
}

// The keys go to a control of an area; an area that shows only a text puts
// the focus on that text, which a reader reads, not on the nameless area.
TEST_F(WindowUtilTest, FocusInsideFindsAControlElseTheAreasText)
{
    QWidget window;
    auto* area = new QWidget(&window);
    // Created before the visible text, so a search that simply took the first label would pick
    // this one and fail.
    auto* hidden = new QLabel(QStringLiteral("Not shown"), area);
    hidden->hide();
    auto* text = new QLabel(QStringLiteral("No presets"), area);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() reports a widget only while its window is active, and activation
    // may take a moment, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    FocusInside(area);
    EXPECT_EQ(QApplication::focusWidget(), text);
    auto* field = new QLineEdit(area);
    // A child added to a window that is already visible stays hidden until it is shown. The field
    // comes after the label in the area, so choosing it proves that a control wins over a text
    // whatever their order.
    field->show();
    FocusInside(area);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(WindowUtilTest, ClipboardGetsWindowsLineEnds)
{
    QWidget window;
    // Covers the three kinds of line end. A lone "\n" and a lone "\r" each become "\r\n", while
    // the pair that is already there must not be doubled.
    CWndHelper(&window).CopyToClipboard("one\ntwo\r\nthree\rfour");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "one\r\ntwo\r\nthree\r\nfour");
}

TEST_F(WindowUtilTest, SmallHelpers)
{
    EXPECT_EQ(DialogUnitsToPixelsX(0), 0);
    // Four horizontal dialog units are one average character width, so the result follows the
    // application's font and is not a fixed number.
    EXPECT_EQ(DialogUnitsToPixelsX(4), QFontMetrics(QApplication::font()).averageCharWidth());

    QComboBox combo;
    combo.addItem("a", QVariant::fromValue<std::uintptr_t>(10));
    combo.addItem("b", QVariant::fromValue<std::uintptr_t>(20));
    SelectComboData(&combo, 20);
    EXPECT_EQ(GetComboSelectedData(&combo), 20u);
    EXPECT_EQ(FindComboData(&combo, 30), -1);
    // No item holds 30, so the selection goes to the first item instead of staying on "b", which
    // was selected just before.
    SelectComboData(&combo, 30);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(GetComboSelectedData(nullptr), 0u);

    const QFontMetrics metrics(QApplication::font());
    // MT_LINES breaks only at the line end and gives 2 lines. MT_WORDS puts each word on its own
    // line, "ab", "longer" and "line", which gives 3. The mode 7 further down yields a default
    // QSize, which Qt treats as invalid.
    EXPECT_EQ(MeasureText(metrics, "ab\nlonger line", MT_LINES).height(), 2 * metrics.height());
    EXPECT_EQ(MeasureText(metrics, "ab\nlonger line", MT_WORDS).height(), 3 * metrics.height());
    EXPECT_EQ(MeasureText(metrics, "ab", 7), QSize());

    QWidget window;
    CWndHelper helper(&window);
    SetControlId(new QLineEdit(&window), 1);
    SetControlId(new QLineEdit(&window), 3);
    // Ids 1 and 3 are taken, so the gap between them is used and not the number after the highest.
    EXPECT_EQ(helper.GetUnusedControlId(), 2);
    helper.SetDlgItemTextIfChanged(3, "text");
    EXPECT_EQ(helper.GetDlgItemText(3), "text");
    QRect placeholder;
    // Taking the placeholder removes the control from the window, so looking for id 3 afterwards
    // finds nothing.
    EXPECT_TRUE(helper.TakePlaceholder(3, placeholder));
    EXPECT_EQ(GetDlgItem(&window, 3), nullptr);

    // The names are those of the Windows control classes and not of the Qt types, so a QLabel
    // answers "Static". A null widget gives an empty name.
    EXPECT_EQ(GetWindowClassName(new QPushButton(&window)), "Button");
    EXPECT_EQ(GetWindowClassName(new QLabel(&window)), "Static");
    EXPECT_TRUE(IsGroupBox(new QGroupBox(&window)));
    EXPECT_EQ(GetWindowClassName(nullptr), "");
}

TEST_F(WindowUtilTest, SharedIconsAreKeptAndOwnedOnesReplaced)
{
    CIcon icon;
    EXPECT_TRUE(icon.LoadShared("system/hand"));
    EXPECT_TRUE(icon.IsShared());
    CIcon same;
    same.LoadShared("system/hand");
    // Equal cache keys mean that both icons refer to the same image data, so the second LoadShared
    // did not make a picture of its own.
    EXPECT_EQ(same.GetHandle().cacheKey(), icon.GetHandle().cacheKey());
    EXPECT_TRUE(icon.Load("system/question", 16, 16));
    EXPECT_FALSE(icon.IsShared());
    EXPECT_EQ(icon.Pixmap(16).size(), QSize(16, 16));
    // Remembered to show that a failed load keeps the icon it had. An unknown number makes both
    // Load and LoadShared return false and leaves the key as it was.
    const qint64 before = icon.GetHandle().cacheKey();
    EXPECT_FALSE(icon.Load(99999, 16, 16));
    EXPECT_FALSE(icon.LoadShared(99999));
    EXPECT_EQ(icon.GetHandle().cacheKey(), before);
}

// The message and window icons are drawn for the screen: as many pixels as
// the place has at every pixel ratio, none scaled up.
TEST_F(WindowUtilTest, SystemIconsAreSharpAtEveryPixelRatio)
{
    for (const SystemIcon which : {SystemIcon::Application, SystemIcon::Hand, SystemIcon::Question,
                                   SystemIcon::Exclamation, SystemIcon::Asterisk}) {
        for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
            // The size is given in logical pixels, so at a ratio of 1.5 the picture must have 48
            // by 48 real ones and at 3.0 it must have 96 by 96. QIcon may hand back a smaller
            // picture than asked for when it has no larger one, and the size check would catch
            // that.
            const QPixmap picture = GetSystemIcon(which).GetHandle().pixmap(QSize(32, 32), ratio);
            EXPECT_EQ(picture.size(), QSize(32, 32) * ratio) << static_cast<int>(which) << " at " << ratio;
            EXPECT_EQ(picture.devicePixelRatio(), ratio);
        }
    }
}

}  // namespace
