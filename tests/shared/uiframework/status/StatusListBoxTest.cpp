/*
 * Drives the status list, the pane that holds it with a progress bar, and the small status and
 * icon windows, then checks their records, their commands and what they paint. Tests of content
 * add lines and read them back through the list's getters. Tests of dialogs and menus script an
 * answer in the CResponder singleton first, since the command asks for it while it runs. Tests of
 * looks set a palette with known colours, render the widget to an image and compare single pixels,
 * or hand the shown window to UiCheck::LooksRight.
 */
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/WndStatus.h"

#include "shared/uiframework/UiAsyncTestSupport.h"
#include "shared/uiframework/UiTestApp.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include "uicheck/WindowCheck.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <vector>

namespace {

using MFCUtil::CStatusListBox;

class StatusListBoxTest : public ::UiTest::UiTest {
protected:
    // Collects the texts in index order, so that one comparison covers number, order and content;
    // an empty record stays in the result as "" and keeps its place.
    std::vector<std::string> Lines(const CStatusListBox& list)
    {
        std::vector<std::string> lines;
        for (int index = 0; index < list.GetLineCount(); ++index)
            lines.push_back(list.GetLineText(index));
        return lines;
    }
};

TEST_F(StatusListBoxTest, LinesAreAddedReplacedInsertedAndDeleted)
{
    MFCUtil::CScrollableStatic pane;
    CStatusListBox& list = pane.GetStatusList();

    // Empty and null texts make no line, neither when added nor when set at index 0 of an empty
    // list.
    list.AddStatus("", 0);
    list.AddStatus(nullptr, 0);
    list.SetStatus(0, "", 0);
    EXPECT_EQ(list.GetLineCount(), 0);

    list.SetStatus(0, "first", 0);                        // adds to an empty list
    list.AddStatus("second", 1, CStatusListBox::FLAG_FRAME);
    list.SetStatus(0, "replaced", 2, CStatusListBox::FLAG_CENTRE);
    // Two lines exist at this point, so setting index 4 creates records 2 and 3 as fillers and
    // brings the count to 5.
    list.SetStatus(4, "far", 3);                           // grows with empty records
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"replaced", "second", "", "", "far"}));
    EXPECT_EQ(list.GetLineFlags(0), CStatusListBox::FLAG_CENTRE);
    EXPECT_EQ(list.GetLineFlags(1), CStatusListBox::FLAG_FRAME);
    // A filler carries no icon, unlike a line added with level 0.
    EXPECT_EQ(list.GetLine(2).icon, nullptr);

    // Removing index 2 moves "far" from 4 to 3. Index 7 lies past the end, and deleting it must
    // change nothing.
    list.DeleteLine(2);
    list.DeleteLine(7);  // no such line
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"replaced", "second", "", "far"}));

    list.Clear();
    EXPECT_EQ(list.GetLineCount(), 0);
}

TEST_F(StatusListBoxTest, EachLevelHasItsIcon)
{
    // Levels 0 to 2 have an icon; 3, 4 and the negative level have none, so a level outside the
    // range must still be accepted as a plain line.
    const struct {
        int level;
        bool hasIcon;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {-1, false}};
    CStatusListBox list(nullptr);
    for (const auto& test : cases) {
        list.AddStatus("line", test.level);
        // The line just added is the last one, hence the count less one; the earlier cases stay in
        // the list.
        const CStatusListBox::Entry& line = list.GetLine(list.GetLineCount() - 1);
        EXPECT_EQ(line.icon, CStatusListBox::GetLevelIcon(test.level)) << test.level;
        EXPECT_EQ(line.icon != nullptr, test.hasIcon) << test.level;
    }
    EXPECT_NE(CStatusListBox::GetLevelIcon(0), CStatusListBox::GetLevelIcon(2));
}

TEST_F(StatusListBoxTest, AllTextEndsEveryLineWithCrLfAndIsSavedAsIs)
{
    CStatusListBox list(nullptr);
    list.AddStatus("a", 0);
    list.AddStatus("b", 2);
    EXPECT_EQ(list.GetAllText(), "a\r\nb\r\n");

    const auto folder = TestSupport::MakeScratchFolder("status-save");
    const auto path = folder / "status.txt";
    MFCUtil::Answer answer;
    answer.result = MFCUtil::IDOK;
    answer.fileName = QString::fromStdString(path.string());
    // The answer has to be queued before OnSave, which asks for the file name while it runs.
    MFCUtil::CResponder::Instance().Script(answer);
    list.OnSave();
    // Asked must hold an entry before back() is called on it, so this check ends the test when it
    // fails.
    ASSERT_FALSE(MFCUtil::CResponder::Instance().Asked().empty());
    EXPECT_EQ(MFCUtil::CResponder::Instance().Asked().back().kind, MFCUtil::Question::Kind::SaveFile);
    // The file must match GetAllText byte for byte; a second newline translation on writing would
    // turn "\r\n" into "\r\r\n".
    EXPECT_EQ(TestSupport::ReadFile(path), "a\r\nb\r\n");
}

TEST_F(StatusListBoxTest, SaveFailureIsReportedWithTheFileName)
{
    ::UiTest::CapturedReports reports;
    CStatusListBox list(nullptr);
    list.AddStatus("a", 0);
    const auto folder = TestSupport::MakeScratchFolder("status-save-failure");
    // The folder "missing" is not created here, so the file cannot be created inside it.
    const std::string path = (folder / "missing" / "status.txt").string();
    list.SaveToFile(path);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0].level, 2);
    // rfind with start 0 can only match at the beginning, which makes this a prefix test: the text
    // after the first newline is left open and printed on failure.
    EXPECT_EQ(reports.lines[0].text.rfind("Cannot create " + path + ".\n", 0), 0u) << reports.lines[0].text;
}

TEST_F(StatusListBoxTest, ContextCommandsNeedLinesAndNoRunningOperation)
{
    MFCUtil::CScrollableStatic pane;
    CStatusListBox& list = pane.GetStatusList();
    EXPECT_FALSE(list.CanEditLines());
    list.AddStatus("a", 0);
    EXPECT_TRUE(list.CanEditLines());
    // A visible progress bar is what marks an operation as running; the line itself stays in the
    // list, so hiding the bar is enough to allow the commands again.
    pane.ShowProgress(true);
    EXPECT_FALSE(list.CanEditLines());
    pane.ShowProgress(false);
    EXPECT_TRUE(list.CanEditLines());
}

TEST_F(StatusListBoxTest, ContextMenuCopiesAndClearsUnlessAnOperationRuns)
{
    const struct {
        bool running;
        int command;
        int linesAfter;
        const char* clipboard;
    } cases[] = {
        {false, MFCUtil::ID_EDIT_COPY, 2, "a\r\nb\r\n"},
        {false, CStatusListBox::ID_EDIT_CLEAR, 0, ""},
        {true, CStatusListBox::ID_EDIT_CLEAR, 2, ""},
        {false, 0, 2, ""},  // no choice
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.command);
        // The clipboard outlives each case, so without this the text copied by the first case
        // would still be there when the later ones expect "".
        QGuiApplication::clipboard()->clear();
        MFCUtil::CScrollableStatic pane;
        CStatusListBox& list = pane.GetStatusList();
        list.AddStatus("a", 0);
        list.AddStatus("b", 1);
        pane.ShowProgress(test.running);
        // Shown and active, as when a user right-clicks it: the items ask the focus window.
        pane.show();
        pane.activateWindow();
        QApplication::setActiveWindow(&pane);
        // The menu's answer is scripted before the event is sent, because sendEvent returns only
        // after the handler has run.
        MFCUtil::CResponder::Instance().ScriptResult(test.command);
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
        QCoreApplication::sendEvent(list.viewport(), &request);
        EXPECT_EQ(list.GetLineCount(), test.linesAfter);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), test.clipboard);
    }
}

TEST_F(StatusListBoxTest, LongLinesWrapAndGrowUpToTheLimit)
{
    CStatusListBox list(nullptr);
    // The width is fixed because wrapping, and so each height compared below, depends on it.
    list.resize(200, 300);
    list.show();
    list.AddStatus("short", 0);
    std::string longer;
    for (int word = 0; word < 20; ++word)
        longer += "wrapping words ";
    list.AddStatus(longer.c_str(), 0);
    // The rows grow step by step: 5 characters, then 20 * 15 = 300, then 50 blanks plus four times
    // 300 = 1250. The last one, 400 * 11 = 4400 characters, is long enough to reach the height
    // limit.
    list.AddStatus(std::string(50, ' ').append(longer).append(longer).append(longer).append(longer).c_str(), 3);
    std::string huge;
    for (int word = 0; word < 400; ++word)
        huge += "many words ";
    list.AddStatus(huge.c_str(), 3);

    auto height = [&](int row) { return list.sizeHintForIndex(list.model()->index(row, 0)).height(); };
    EXPECT_GE(height(0), 16 + 4);  // an icon line is at least the icon high
    EXPECT_GT(height(1), height(0));
    EXPECT_GT(height(2), height(1));
    EXPECT_EQ(height(3), CStatusListBox::MAXIMUM_LINE_HEIGHT);
}

TEST_F(StatusListBoxTest, PaneShowsTheBarAboveTheList)
{
    MFCUtil::CScrollableStatic pane;
    pane.resize(300, 200);
    // The list's top without the bar is the base for the checks below, so they test the shift of
    // 17 pixels and not an absolute position.
    const int fullTop = pane.GetStatusList().geometry().top();
    EXPECT_FALSE(pane.IsProgressVisible());

    pane.ShowProgress(true);
    pane.SetProgress(40);
    EXPECT_TRUE(pane.IsProgressVisible());
    EXPECT_EQ(pane.GetProgress(), 40);
    EXPECT_EQ(pane.GetStatusList().geometry().top(), fullTop + 17);

    // A resize lays the pane out again and must keep the room for the bar.
    pane.resize(400, 250);
    EXPECT_EQ(pane.GetStatusList().geometry().top(), fullTop + 17);

    pane.ShowProgress(false);
    EXPECT_EQ(pane.GetStatusList().geometry().top(), fullTop);
}

TEST_F(StatusListBoxTest, StatusWindowsPassTheWindowChecks)
{
    QWidget window;
    // The layout belongs to the window, and widgets added to it become the window's children, so
    // the window deletes them and the test must not.
    auto* layout = new QVBoxLayout(&window);
    auto* info = new MFCUtil::CWndStatus(QColor(), Qt::SolidLine);
    info->SetText("The document holds three products. Fetch their settings before you change them.");
    layout->addWidget(info);
    auto* pane = new MFCUtil::CScrollableStatic;
    pane->Create(QRect(0, 0, 360, 160), &window, 20022);  // the operation dialog's status pane id
    pane->AddStatus("Connecting to the Amplifier AV-700.", 0);
    pane->AddStatus("The Tuner T-20 did not answer; it is left out.", 1);
    // The bar is shown as well, so that the window check covers the pane with both of its parts.
    pane->ShowProgress(true);
    pane->SetProgress(65);
    layout->addWidget(pane);
    window.resize(400, 320);
    window.show();
    EXPECT_TRUE(UiCheck::LooksRight(window));
}

// After a run the list shows its last lines whole: scrolled a line at a time,
// never with its top line cut, a device path never broken across lines, and a
// scroll bar only while there is something to scroll.
TEST_F(StatusListBoxTest, ScrolledListsCutNoLineAndKeepPathsWhole)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pane = new MFCUtil::CScrollableStatic;
    pane->Create(QRect(0, 0, 360, 160), &window, 20022);
    layout->addWidget(pane);
    window.resize(400, 180);
    pane->AddStatus("One line.", 0);
    window.show();
    EXPECT_TRUE(UiCheck::LooksRight(window));
    // The width decides where the long line wraps, so several widths give different row heights
    // against the same window height.
    for (int width : {300, 331, 347, 362, 378, 400, 433}) {
        SCOPED_TRACE(width);
        window.resize(width, 180);
        // The list is not cleared between widths: it holds 13 lines after the first round and 1 +
        // 7 * 12 = 85 after the last. The levels run through 0, 1 and 2, so lines with each of the
        // three icons are checked.
        for (int line = 0; line < 12; ++line)
            pane->AddStatus("Please ensure that a serial cable is connected from /dev/serial/by-id/usb-FTDI_FT232R-if00 "
                            "on your computer to the Amplifier AV-700.",
                            line % 3);
        EXPECT_TRUE(UiCheck::LooksRight(window));
    }
}

// What a screen reader reads and a copy carries is the line as it stands:
// the paths are kept whole in the drawing alone.
TEST_F(StatusListBoxTest, ALineWithAPathReadsAsItWasWritten)
{
    CStatusListBox list(nullptr);
    const std::string text = "Storing to /dev/serial/by-id/usb-FTDI_FT232R-if00 and /home/user/Rooms/Lounge.tul.";
    list.AddStatus(text.c_str(), 0);
    // data without a role asks for the display role, and that must be free of characters put in to
    // steer the wrapping.
    EXPECT_EQ(list.model()->data(list.model()->index(0, 0)).toString().toStdString(), text);
}

TEST_F(StatusListBoxTest, StatusBoxShowsOnlyWhileItHasText)
{
    QWidget parent;
    MFCUtil::CWndStatus box(QColor(), Qt::NoPen, &parent);
    // isVisible is true only while the ancestors are visible too, so the parent must be shown
    // before the box can pass.
    parent.show();
    box.SetText("Something happened.");
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.GetText(), "Something happened.");
    box.SetText("");
    EXPECT_FALSE(box.isVisible());
}

TEST_F(StatusListBoxTest, IconWindowDrawsSmallIconsInLowWindows)
{
    // The heights 31 and 32 sit on both sides of the switch from the small icon to a larger one.
    const struct {
        int height;
        bool beyondSixteen;
    } cases[] = {{20, false}, {31, false}, {32, true}, {40, true}};
    for (const auto& test : cases) {
        QWidget parent;
        MFCUtil::CWndIcon icon(MFCUtil::ICON_ERROR, &parent);
        icon.setGeometry(0, 0, 48, test.height);
        const QImage image = icon.grab().toImage();
        // The top right corner serves as the background colour; the icon must not reach it in a
        // window 48 pixels wide.
        const QRgb background = image.pixel(47, 0);
        // Finds the last column that differs from the background. An icon 16 pixels wide at the
        // left edge covers columns 0 to 15, so a result of 16 or more means a larger one, and -1
        // means nothing was drawn.
        int rightmost = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    rightmost = std::max(rightmost, x);
        EXPECT_GE(rightmost, 8) << test.height;
        EXPECT_EQ(rightmost >= 16, test.beyondSixteen) << test.height;
    }
}

// A status pane and a status box in a palette with a distinct mid-tone.
struct FramedWindows {
    FramedWindows()
    {
        // The mid-tone differs from the black and white of the other roles set here, so a frame
        // drawn in one of those cannot pass for it.
        palette.setColor(QPalette::Mid, QColor(0x80, 0x40, 0x20));
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::Base, Qt::white);
        pane.setPalette(palette);
        pane.resize(300, 200);
        parent.setPalette(palette);
        box.setGeometry(0, 0, 300, 60);
        box.SetText("Something happened.");
    }
    std::vector<QWidget*> Both() { return {&pane, &box}; }

    QPalette palette;
    MFCUtil::CScrollableStatic pane;
    QWidget parent;
    // Declared after parent because it is built with its address. It is also destroyed first and
    // so leaves the parent's children; the other way round, parent would try to delete a member.
    MFCUtil::CWndStatus box{QColor(), Qt::SolidLine, &parent};
};

// Frames take the palette's mid-tone, so they follow the desktop's colours
// instead of a hard black line.
TEST_F(StatusListBoxTest, FramesUseThePalettesMidTone)
{
    FramedWindows framed;
    const QPalette& palette = framed.palette;
    for (QWidget* window : framed.Both()) {
        const QImage image = window->grab().toImage();
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(QColor(image.pixel(0, image.height() / 2)), palette.color(QPalette::Mid));
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, 0)), palette.color(QPalette::Mid));
    }
}

TEST_F(StatusListBoxTest, RowsAlternateThePalettesBaseColours)
{
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    MFCUtil::CScrollableStatic pane;
    pane.setPalette(dark);
    pane.resize(300, 200);
    MFCUtil::CStatusListBox& list = pane.GetStatusList();
    list.AddStatus("first", 3);
    list.AddStatus("second", 3);
    // Pending layout and update events have to run before the row rectangles and the picture are
    // taken.
    QCoreApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    const int width = image.width();
    const QRect first = list.visualRect(list.model()->index(0, 0));
    const QRect second = list.visualRect(list.model()->index(1, 0));
    // The sample lies 3 pixels from the right edge, beyond the short texts, so it meets the row's
    // background and not a letter.
    EXPECT_EQ(QColor(image.pixel(width - 3, first.center().y())), dark.color(QPalette::Base));
    EXPECT_EQ(QColor(image.pixel(width - 3, second.center().y())), dark.color(QPalette::AlternateBase));
}


// The frame closes on all four sides at every scale (a line centred on the
// edge lost its left and top halves, whole sides at 150 %).
TEST_F(StatusListBoxTest, FramesCloseOnAllSidesAtEveryScale)
{
    FramedWindows framed;
    const QPalette& palette = framed.palette;
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        for (QWidget* window : framed.Both()) {
            SCOPED_TRACE(testing::Message() << window->metaObject()->className() << " at " << scale);
            // The image is sized in device pixels and the ratio set on it makes render scale up:
            // the 300 by 200 pane at 1.5 fills 450 by 300.
            QImage image(window->size() * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::white);
            window->render(&image);
            const int right = image.width() - 1;
            const int bottom = image.height() - 1;
            // One point on the outermost pixel line of each side; for that pane at 1.5 they are
            // (0,149), (449,149), (149,0) and (149,299). The colour must match exactly, so a
            // half-covered, blended edge fails too.
            for (const QPoint edge : {QPoint(0, bottom / 2), QPoint(right, bottom / 2), QPoint(right / 3, 0),
                                      QPoint(right / 3, bottom)})
                EXPECT_EQ(QColor(image.pixel(edge)), palette.color(QPalette::Mid)) << edge.x() << "," << edge.y();
        }
    }
}

}  // namespace
