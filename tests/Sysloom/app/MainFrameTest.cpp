// The main window: its page list, the toolbar that follows the page, the top
// bar's trail and information texts, the start page's links and its look.

#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/HtmlPages.h"
#include "app/MainFrame.h"
#include "app/TopBar.h"
#include "catalogues/Catalogues.h"
#include "document/ConfigDoc.h"
#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "model/items/DefinitionFiles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "uiframework/app/Commands.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/WndHelper.h"
#include "uiframework/core/Messages.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"
#include "uicheck/WindowCheck.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using AppTest::TestPage;

// Gives each test a frame of its own with no document behind it. The application object and the
// responder are shared by the whole process, so a test that changes either of them has to put it
// back or rely on the resets here.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::App();
        // The responder is a single shared object: whatever hook or answer an earlier test left in
        // it is cleared before the frame can ask anything.
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        // The callback hands the frame its document. It returns null here, so a test that needs a
        // document replaces the frame with one built on another callback.
        frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
    }
    void TearDown() override
    {
        // The frame goes first, so that anything it asks while it is being destroyed still meets
        // the unattended responder.
        frame.reset();
        MFCUtil::CResponder::Instance().Reset();
    }

    // Adds a page the frame then owns.
    TestPage* Add(std::string title, int sortOrder = 0)
    {
        auto* page = new TestPage(std::move(title), sortOrder);
        frame->AddPage(page);
        return page;
    }

    // Copies the titles in the frame's own order, so that one comparison checks both which pages
    // exist and how they are sorted.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const CPropertyPageInfo* page : frame->GetPages())
            titles.emplace_back(page->GetTitle().c_str());
        return titles;
    }

    // The command ids of the toolbar between "Options" and context help.
    std::vector<int> PageButtons() const
    {
        std::vector<int> ids;
        bool between = false;
        // Nothing is collected until Options has been passed, and the walk ends at context help,
        // so only the part of the toolbar that changes with the page is returned. Separators are
        // left out, but the order of the buttons is kept.
        for (QAction* action : frame->GetToolBar()->actions()) {
            const int id = action->data().toInt();
            if (id == AppCommand::Options) {
                between = true;
                continue;
            }
            if (id == AppCommand::ContextHelp)
                break;
            if (between && !action->isSeparator())
                ids.push_back(id);
        }
        return ids;
    }

    // A test may replace or destroy the frame itself; the reset in TearDown does nothing if it is
    // already gone.
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, StartsOnTheStartPageWithTheProductsAndFinishPagesAfterIt)
{
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Start", "Products", "Finish"}));
    EXPECT_EQ(frame->GetCurrentPage(), frame->GetStartPage());
    EXPECT_TRUE(frame->GetStartPage()->IsDone());
    // Page ids count up from FirstPageId in the order the pages were added, and the start page
    // comes first. Sorting does not renumber them, which the trail's test relies on.
    EXPECT_EQ(MFCUtil::GetControlId(frame->GetStartPage()), AppCommand::FirstPageId);
    EXPECT_EQ(PageButtons(), (std::vector<int>{AppCommand::BrowserBack, AppCommand::BrowserForward,
                                               AppCommand::BrowserRefresh, AppCommand::BrowserStop}));
    // The window title is brought up to date by the idle pass, which is called by hand because no
    // event loop runs here.
    frame->OnIdleUpdate();
    EXPECT_EQ(frame->windowTitle().toStdString(), "Orvane Configuration Program -  [Start]");
}

TEST_F(MainFrameTest, PagesSortStablyAndStepForwardAndBack)
{
    TestPage* store = Add("Store", CPropertyPageInfo::SORT_STORE);
    TestPage* first = Add("Sources");
    TestPage* second = Add("Speakers");
    // Adding a page does not promise its place, so the list is sorted explicitly. Sources and
    // Speakers share the sort order 0, and only a stable sort keeps them as they were added.
    frame->SortPages();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Start", "Products", "Sources", "Speakers", "Store", "Finish"}));

    second->available = false;
    ASSERT_TRUE(frame->ShowPage(first));
    EXPECT_EQ(first->entered, std::vector<int>{2});
    EXPECT_EQ(frame->GetNextPage(), store);  // the unavailable page is passed over
    EXPECT_TRUE(frame->RunCommand(AppCommand::NextPage));
    EXPECT_EQ(frame->GetCurrentPage(), store);
    EXPECT_EQ(first->left, std::vector<int>{2});
    EXPECT_EQ(store->entered, std::vector<int>{2});
    EXPECT_TRUE(frame->RunCommand(AppCommand::PreviousPage));
    EXPECT_EQ(frame->GetCurrentPage(), first);

    // Showing the current page again asks nothing.
    EXPECT_TRUE(frame->ShowPage(first));
    // The two entries come from the first ShowPage and from the step back by PreviousPage; the
    // repeated ShowPage added none.
    EXPECT_EQ(first->entered.size(), 2u);

    // A page that is not ready blocks the way forward, so there is no next page although Store is
    // available.
    first->ready = false;
    EXPECT_EQ(frame->GetNextPage(), nullptr);
    // The count stops at the first available page that is not done. Sources and Store were
    // entered, but Products at index 1 lies before them, so the answer stays at the start page,
    // index 0.
    EXPECT_EQ(frame->GetLastDonePage(), 0);  // the Products page was never visited
    frame->SetPagesDone(1);
    // With Products done the run goes on through Sources at 2, passes over the unavailable
    // Speakers at 3 and ends with Store at 4.
    EXPECT_EQ(frame->GetLastDonePage(), 4);  // every available page before Finish was entered
}

TEST_F(MainFrameTest, APageThatRefusesToBeLeftStaysCurrentUnlessForced)
{
    TestPage* stubborn = Add("Sources");
    TestPage* other = Add("Speakers");
    ASSERT_TRUE(frame->ShowPage(stubborn));
    stubborn->leaves = false;
    EXPECT_FALSE(frame->ShowPage(other));
    EXPECT_EQ(frame->GetCurrentPage(), stubborn);
    // The current page is asked before the next one is entered, so a refusal leaves the other page
    // untouched.
    EXPECT_TRUE(other->entered.empty());

    EXPECT_TRUE(frame->ShowPage(other, true));
    EXPECT_EQ(frame->GetCurrentPage(), other);
    EXPECT_EQ(stubborn->left.size(), 1u);  // only the refused try

    other->enters = false;
    // Goes back to the start page by force, so that the next step fails only because the other
    // page refuses to be entered.
    frame->ShowPage(frame->GetStartPage(), true);
    EXPECT_FALSE(frame->ShowPage(other));
    // When the new page refuses, the frame must end up on the page it came from and not between
    // the two.
    EXPECT_EQ(frame->GetCurrentPage(), frame->GetStartPage());
}

TEST_F(MainFrameTest, TheToolbarFollowsThePage)
{
    TestPage* page = Add("Sources");
    ASSERT_TRUE(frame->ShowPage(page));
    EXPECT_EQ(PageButtons(), std::vector<int>{});  // the start page's buttons went when it was left
    frame->SetPageToolbar(PageToolbar::Products);
    // Setting the same toolbar a second time must not add its buttons twice.
    frame->SetPageToolbar(PageToolbar::Products);
    EXPECT_EQ(PageButtons(), (std::vector<int>{AppCommand::AudioSourceView, AppCommand::VideoView,
                                               AppCommand::SpeakerView, AppCommand::ControlBusView}));
    // A new set replaces the former one: the four view buttons have to be gone, not just followed
    // by Undo and Redo.
    frame->SetPageToolbar(PageToolbar::UndoRedo);
    EXPECT_EQ(PageButtons(), (std::vector<int>{AppCommand::Undo, AppCommand::Redo}));
    // A number that names no set of buttons clears the page's part of the toolbar.
    frame->SetPageToolbar(999);
    EXPECT_EQ(PageButtons(), std::vector<int>{});
}

TEST_F(MainFrameTest, TheToolbarsImagesAreDrawnForEachPixelRatioAndGreyedWhenDisabled)
{
    frame->SetPageToolbar(PageToolbar::Products);
    int images = 0;
    for (QAction* action : frame->GetToolBar()->actions()) {
        const QIcon icon = action->icon();
        // Separators and buttons that show only text have no image to compare.
        if (action->isSeparator() || icon.isNull())
            continue;
        SCOPED_TRACE(action->text().toStdString());
        ++images;
        // The size is given in logical pixels and multiplied by the ratio: 16 by 16 gives 16
        // pixels a side at ratio 1.0 and 32 at 2.0.
        const QImage normal = icon.pixmap(QSize(16, 16), 1.0).toImage();
        const QImage sharp = icon.pixmap(QSize(16, 16), 2.0).toImage();
        ASSERT_EQ(normal.size(), QSize(16, 16));
        // The sizes are asserted first, because images of different sizes are unequal anyway and
        // the comparisons below would then prove nothing.
        ASSERT_EQ(sharp.size(), QSize(32, 32));
        // Drawn at twice the pixels, not the small image blown up.
        EXPECT_NE(sharp.convertToFormat(QImage::Format_ARGB32),
                  normal.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32));
        // Both images are converted to the same format, so that a difference lies in the pixels
        // and not in how they are stored.
        EXPECT_NE(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32),
                  normal.convertToFormat(QImage::Format_ARGB32));
    }
    // Guards against a loop that skipped everything and so checked nothing.
    EXPECT_GE(images, 10);
}

TEST_F(MainFrameTest, TheTrailLinksDonePagesMarksTheCurrentOneAndEndsAtNext)
{
    const std::vector<CPropertyPageInfo*>& pages = frame->GetPages();
    // The Next link carries 59649, the id of the Products page: the start page has 59648 and
    // Products was added right after it.
    EXPECT_EQ(CBreadcrumbTrail::BuildMarkup(pages, frame->GetCurrentPage()),
              "<ul><red>Start</red></ul> &gt; <a cmdid=\"59649\">Next</a>");

    // The Products page is not ready without a controller: the product's
    // page goes before it.
    TestPage* product = Add("Kalvo <Lounge> & \"Den\"", -1);
    // The title holds angle brackets, an ampersand and quotes to show that the trail escapes them.
    // The sort order -1 puts the page ahead of Products.
    product->SetDone(true);
    frame->SortPages();
    ASSERT_TRUE(frame->ShowPage(product));
    // After sorting, the product's page stands at index 1 but keeps the id 59651, since it was the
    // fourth page added (59648 + 3). Next therefore still points to 59649, which is Products, now
    // at index 2.
    EXPECT_EQ(CBreadcrumbTrail::BuildMarkup(frame->GetPages(), product),
              "<a cmdid=\"59648\">Start</a> &gt; "
              "<ul><red>Kalvo &lt;Lounge&gt; &amp; &quot;Den&quot;</red></ul> &gt; <a cmdid=\"59649\">Next</a>");
    frame->OnIdleUpdate();
    // The strip's plain text has the tags removed and the entities turned back into characters, so
    // the title reads as it was given.
    EXPECT_EQ(frame->GetTopBar().GetTrail().GetText(), "Start > Kalvo <Lounge> & \"Den\" > Next");

    // A page that is done but not ready ends the trail after itself.
    product->ready = false;
    // The markup depends only on the arguments: the start page is passed as the current one while
    // the frame still shows the product's page. No Next follows, because the last linked page is
    // not ready.
    EXPECT_EQ(CBreadcrumbTrail::BuildMarkup(frame->GetPages(), frame->GetStartPage()),
              "<ul><red>Start</red></ul> &gt; <a cmdid=\"59651\">Kalvo &lt;Lounge&gt; &amp; &quot;Den&quot;</a>");

    // A trail link shows its page.
    EXPECT_TRUE(frame->RunCommand(AppCommand::FirstPageId + 1));
    // FirstPageId + 1 is 59649, the id of Products, which sorting moved to index 2. A command that
    // took the id for a position would show the product's page instead.
    EXPECT_EQ(frame->GetCurrentPage(), frame->GetPages()[2]);
}

TEST_F(MainFrameTest, TheInformationBarShowsTheCurrentPagesTextAndFollowsIt)
{
    TestPage* page = Add("Sources");
    // Only the inserted name is escaped. The strong tags stay markup and vanish from the shown
    // text, while the brackets of "<CD>" have to survive as characters.
    page->info = "Connect the <strong>" + std::string(MFCUtil::CHyperlink::Escape("<CD> & Co").c_str()) + "</strong>.";
    ASSERT_TRUE(frame->ShowPage(page));
    EXPECT_EQ(frame->GetTopBar().GetInformationBar().GetText().GetText(), "Connect the <CD> & Co.");
    // The page keeps the text with its markup; only the bar's own text is plain.
    EXPECT_EQ(page->GetShownInfoText(), page->info.c_str());
    page->info = "Changed.";
    // The page does not announce the change. The idle pass compares or fetches the text again, and
    // without it the bar would keep the old one.
    frame->OnIdleUpdate();
    EXPECT_EQ(frame->GetTopBar().GetInformationBar().GetText().GetText(), "Changed.");
}

// The bar keeps what it measured only while its texts stay: each text in
// turn sets its height, the same text the same height however it came.
TEST_F(MainFrameTest, TheTopBarsHeightFollowsTheInformationText)
{
    // The width is fixed before anything is measured, because the height of wrapped text depends
    // on it.
    frame->resize(800, 600);
    frame->show();
    TestPage* page = Add("Sources");
    ASSERT_TRUE(frame->ShowPage(page));
    const std::string shortText = "Connect.";
    std::string longText;
    for (int word = 0; word < 80; ++word)
        longText += "Connect the sources to the controller. ";
    // Short and long alternate, so that each text is measured once after the start and once after
    // the other: a height kept too long shows up in either direction.
    const std::vector<std::string> texts = {shortText, longText, shortText, longText};
    std::vector<int> heights;
    for (const std::string& text : texts) {
        page->info = text;
        frame->OnIdleUpdate();
        // Checked before the height is taken, since a bar that had not yet received the text would
        // yield the height of the previous one.
        ASSERT_EQ(frame->GetTopBar().GetInformationBar().GetText().GetText(), text);
        heights.push_back(frame->GetTopBar().height());
    }
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_EQ(heights[2], heights[0]);
    EXPECT_EQ(heights[3], heights[1]);
}

TEST_F(MainFrameTest, StartPageLinksRunOnlyTheProgramsOwnCommands)
{
    CStartConfigHtmlView& start = *frame->GetStartPage();
    TestPage* page = Add("Sources");
    int ran = 0;
    // The handler only counts, so the test sees whether a link ran the command without starting
    // the real one. The id 32229 in the links below is this command's.
    MFCUtil::CCommands::Instance().SetHandler(AppCommand::Identify, frame.get(), [&ran] { ++ran; });

    EXPECT_TRUE(start.FollowLink(QUrl(QStringLiteral("action:32229"))));
    EXPECT_EQ(ran, 1);
    // 59651 is the page added above: the frame starts with three pages, 59648 to 59650.
    EXPECT_TRUE(start.FollowLink(QUrl(QStringLiteral("action:59651"))));
    EXPECT_EQ(frame->GetCurrentPage(), page);
    // Put away behind the next page, its links (a screen reader still finds
    // them) do nothing.
    EXPECT_FALSE(start.FollowLink(QUrl(QStringLiteral("action:32229"))));
    EXPECT_FALSE(start.FollowLink(QUrl(QStringLiteral("action:59651"))));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(frame->GetCurrentPage(), page);
    // The start page has to be the current one again. Otherwise every link below would be refused
    // for being hidden, whatever it says.
    frame->ShowPage(&start);

    // Each entry fails in its own way: a number that is no command of the program, a number with a
    // letter after it, no number at all, other schemes, even one with a valid action in its path,
    // and a missing colon.
    for (const char* refused : {"action:4711", "action:57665x", "action:", "http://www.example.com/action:32229",
                                "file:///etc/passwd", "javascript:alert(1)", "ACTION32229"}) {
        EXPECT_FALSE(start.FollowLink(QUrl(QString::fromLatin1(refused)))) << refused;
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(frame->GetCurrentPage(), &start);
}

// Tab steps from link to link of the start page: a screen reader finds the
// link Tab moved to as the page's focused child. (The event that tells it is
// sent only while a reader listens, which the offscreen platform never does.)
TEST_F(MainFrameTest, AScreenReaderFindsWhichLinkOfTheStartPageHasTheFocus)
{
    CStartConfigHtmlView& start = *frame->GetStartPage();
    frame->show();
    // The test sets its own text, so that the number, order and names of the links do not depend
    // on the page's file.
    start.setHtml(QStringLiteral("<p>Begin with <a href=\"action:32229\">Identify</a> or "
                                 "<a href=\"action:59651\">the next page</a>.</p>"));
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before the page is focused.
    QApplication::setActiveWindow(frame.get());
    start.setFocus();
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(&start);
    ASSERT_NE(page, nullptr);
    // Only the links count as children, not the text around them.
    ASSERT_EQ(page->childCount(), 2);
    std::vector<std::string> focused;
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(&start, Qt::Key_Tab);
        QAccessibleInterface* link = page->focusChild();
        // An empty name is noted when no link has the focus, so the comparison below reports the
        // failure instead of a null pointer being followed.
        focused.push_back(link && link->state().focused ? link->text(QAccessible::Name).toStdString() : "");
    }
    EXPECT_EQ(focused, (std::vector<std::string>{"Identify", "the next page"}));
    EXPECT_FALSE(page->child(0)->state().focused);
}

TEST_F(MainFrameTest, ClosingWhileAnOperationRunsStopsItAndWaitsForItsWorker)
{
    // Both flags are written by the worker's thread and read by the test's, hence atomic.
    std::atomic<bool> started = false;
    std::atomic<bool> stopped = false;
    auto* operation = new AppTest::TestOperation(
        [&] {
            started = true;
            try {
                // The sleep is far longer than any test run, so it can end only by being
                // cancelled.
                Util::CancellableSleep(std::chrono::hours(24));
            } catch (const Util::CancelException&) {
                stopped = true;
                // The exception is passed on after being noted, so that the operation itself also
                // learns that its body was cancelled.
                throw;
            }
        },
        frame.get());
    operation->SetCancelTimeout(-1);
    operation->Start(0);
    // The close must meet a body that is really running. Closing before the worker got there would
    // leave nothing to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
    frame->show();
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(stopped);
    // The body refers to the test's local variables, so the worker has to be gone by the time the
    // close returns.
    EXPECT_FALSE(operation->HasWorker());
}

// The questions a close asks about a changed document come while an
// operation runs on: its status says that it goes on meanwhile.
TEST_F(MainFrameTest, ClosingWhileAnOperationRunsSaysItGoesOnWhileTheCloseAsks)
{
    BuildCatalogues();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CConfigDoc doc;
    // Empties the document and resets the data folder on every way out, also when an assertion
    // returns early. It is declared after the document and so runs while that still exists.
    struct Emptied {
        CConfigDoc& doc;
        ~Emptied()
        {
            doc.DeleteContents();
            DefinitionFiles::SetDataFolder({});
        }
    } emptied{doc};
    ASSERT_TRUE(doc.OnNewDocument());
    // A product the document was not saved with.
    ASSERT_NE(CProduct::Create(CProductType::Find("JLT11"), false, true), nullptr);
    // Replaces the fixture's frame with one that has a document, as the questions on closing
    // concern its changes. The callback holds a reference to a local variable.
    frame = std::make_unique<CMainFrame>(AppTest::App(), [&doc] { return &doc; });
    Add("First")->SetDone(true);
    Add("Second");
    std::atomic<bool> started = false;
    auto* operation = new AppTest::TestOperation(
        [&] {
            started = true;
            Util::CancellableSleep(std::chrono::hours(24));
        },
        frame.get());
    frame->show();
    operation->show();
    // Lets the pending show events through, so that the operation's status pane exists before the
    // worker starts.
    QApplication::processEvents();
    ASSERT_NE(operation->GetStatusPane(), nullptr);
    operation->SetCancelTimeout(-1);
    operation->Start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
    const std::string goesOn = "The test operation goes on while the questions about closing the window are answered.";
    // Looks for the message among the status lines and gives false while there is no pane, so the
    // hook may call it at any time.
    auto shown = [&] {
        if (!operation->GetStatusPane())
            return false;
        const MFCUtil::CStatusListBox& list = operation->GetStatusPane()->GetStatusList();
        for (int index = 0; index < list.GetLineCount(); ++index)
            if (list.GetLine(index).text == goesOn)
                return true;
        return false;
    };
    bool toldWhileAsked = false;
    // The hook runs at the moment a question is asked, the only time the state in question can be
    // seen. It answers every question with OK so that the close goes on, and takes note only at
    // the one it looks for.
    MFCUtil::CResponder::Instance().SetHook([&](const MFCUtil::Question& question) {
        if (question.caption == "Configuration Incomplete")
            toldWhileAsked = operation->IsRunning() && shown();
        return std::optional<MFCUtil::Answer>(MFCUtil::Answer{MFCUtil::IDOK, {}, {}});
    });
    EXPECT_TRUE(frame->close());
    // The hook refers to local variables and must not outlive them.
    MFCUtil::CResponder::Instance().SetHook({});
    EXPECT_TRUE(toldWhileAsked);
    EXPECT_FALSE(operation->HasWorker());
    // The frame's callback refers to the document, which ends with this function, before TearDown
    // would destroy the frame.
    frame.reset();
}

// An operation that, once stopped, cleans up after itself in a second run
// started from the event loop, as the room-correction page brings the product
// back after a Stop.
class CleaningOperation : public AppTest::TestOperation {
public:
    // One body serves both runs and picks its work by the flag when it starts. The member is named
    // through this because the constructor's parameter has the same name and is gone by then.
    CleaningOperation(std::function<void()> body, std::function<void()> cleanup, QWidget* parent)
        : TestOperation([this, body = std::move(body)] { cleaning ? this->cleanup() : body(); }, parent),
          cleanup(std::move(cleanup))
    {
    }
    // Called after each run. It starts a second one only if the first was being cancelled; after
    // the cleanup itself the flag is already set, so the operation cannot restart without end.
    void OnFinished() override
    {
        TestOperation::OnFinished();
        if (!IsCancelling() || cleaning)
            return;
        // Set before the new run is queued, so that the body finds it and takes the cleanup.
        cleaning = true;
        // Queued, so the restart happens in a later turn of the event loop. In between no work
        // runs although more is to come, and a close that waited only for the first worker would
        // miss it.
        QMetaObject::invokeMethod(this, [this] { Start(CONTINUATION_PHASE); }, Qt::QueuedConnection);
    }

private:
    std::function<void()> cleanup;
    bool cleaning = false;
};

TEST_F(MainFrameTest, ClosingWhileAnOperationRunsWaitsForTheCleanupItStartsAfterTheStop)
{
    std::atomic<bool> started = false;
    std::atomic<int> cleanupSteps = 0;
    auto* operation = new CleaningOperation(
        [&] {
            started = true;
            Util::CancellableSleep(std::chrono::hours(24));
        },
        [&] {
            // Each step waits for the window, as the cleanup's progress does.
            for (int step = 0; step < 3; ++step) {
                // Reports 30, 60 and 90 of 100. A close that blocked the window's thread while
                // waiting would hold up these steps.
                Util::ReportProgress(unsigned(step + 1) * 30, 100);
                ++cleanupSteps;
            }
        },
        frame.get());
    operation->Start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
    frame->show();
    EXPECT_TRUE(frame->close());
    // All three steps must have been taken when the close returns, which shows that it waited for
    // the second run as well.
    EXPECT_EQ(cleanupSteps.load(), 3);
    EXPECT_FALSE(operation->IsRunning());
    EXPECT_FALSE(operation->HasWorker());
}

// A window of the diagram as a drag's target sees it: every drag message, and
// its answer to "what would a drop here do".
class DragTarget : public QWidget {
public:
    explicit DragTarget(QWidget* parent) : QWidget(parent) { setGeometry(100, 100, 200, 150); }

    bool event(QEvent* event) override
    {
        // Everything but the program's own messages is handled as in a plain widget.
        if (event->type() != MFCUtil::CMessageEvent::EventType())
            return QWidget::event(event);
        auto* message = static_cast<MFCUtil::CMessageEvent*>(event);
        // Kept as offsets from WM_APP, so that the tests can compare short lists of small numbers,
        // in the order of arrival.
        received.push_back(static_cast<int>(message->message - MFCUtil::WM_APP));
        if (message->message == IMainWindowServices::WM_DRAG_OVER)
            message->result = answer;
        return true;
    }

    std::vector<int> received;
    // What the target replies to WM_DRAG_OVER: 1 takes the object, 0 turns it down.
    MFCUtil::LRESULT answer = 1;
};

TEST_F(MainFrameTest, EscapeEndsADragWithoutADrop)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    auto* source = new DragTarget(frame.get());
    auto* target = new DragTarget(frame.get());
    target->show();
    // The drag is begun through the shared services, so they must be this frame for IsDragging to
    // speak of the same drag.
    ASSERT_EQ(GetMainWindowServices(), frame.get());
    GetMainWindowServices()->BeginDrag(source, target, nullptr);
    EXPECT_TRUE(frame->IsDragging());
    QTest::mouseMove(target, QPoint(20, 20));
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_FALSE(frame->IsDragging());
    EXPECT_EQ(source->received, std::vector<int>{22});
    // Source and target both get 22 when the drag ends; the target gets no 24, the message of a
    // drop.
    EXPECT_EQ(target->received, (std::vector<int>{21, 23, 22}));
}

TEST_F(MainFrameTest, AReleaseOverTheTargetDropsWhenItTakesTheObject)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    auto* source = new DragTarget(frame.get());
    auto* target = new DragTarget(frame.get());
    target->show();
    QTest::mouseMove(target, QPoint(1, 1));
    frame->BeginDrag(source, target, nullptr);
    // No move is sent between the start and the release, yet the target must get the full
    // sequence. The point lies inside it: the centre of 200 by 150 is (99, 74), and the offset
    // gives (139, 104).
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center() + QPoint(40, 30));
    EXPECT_FALSE(frame->IsDragging());
    EXPECT_EQ(target->received, (std::vector<int>{21, 23, 22, 24}));

    // A target that does not take the object gets no drop.
    target->received.clear();
    target->answer = 0;
    frame->BeginDrag(source, target, nullptr);
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center() + QPoint(40, 30));
    EXPECT_EQ(target->received, (std::vector<int>{21, 23, 22}));
}

TEST_F(MainFrameTest, ViewConnectionsHoldsTheDiagramsFourViewsAfterTheResourceBar)
{
    auto* view = frame->findChild<QMenu*>(QStringLiteral("ViewMenu"));
    ASSERT_NE(view, nullptr);
    const QList<QAction*> items = view->actions();
    int resourceBar = -1;
    // The item is found by its text; if it is missing the index stays -1, and the assertions below
    // stop the test before the list is read out of range.
    for (int index = 0; index < items.size(); ++index)
        if (items[index]->text() == QStringLiteral("&Resource Bar"))
            resourceBar = index;
    ASSERT_GE(resourceBar, 0);
    ASSERT_LT(resourceBar + 1, items.size());
    QMenu* connections = items[resourceBar + 1]->menu();
    ASSERT_NE(connections, nullptr);
    EXPECT_EQ(items[resourceBar + 1]->text().toStdString(), "&Connections");
    std::vector<std::pair<int, std::string>> entries;
    for (QAction* item : connections->actions())
        entries.emplace_back(item->data().toInt(), item->text().toStdString());
    EXPECT_EQ(entries, (std::vector<std::pair<int, std::string>>{{AppCommand::ControlBusView, "&Comms"},
                                                                  {AppCommand::AudioSourceView, "&Audio Source"},
                                                                  {AppCommand::VideoView, "&Video"},
                                                                  {AppCommand::SpeakerView, "&Speaker"}}));
    for (QAction* item : connections->actions())
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
}

// Alt and a letter reach exactly one item: in the menu bar, in every menu and
// in every submenu, with and without developer mode's items.
TEST_F(MainFrameTest, EveryMenusLettersAreItsOwn)
{
    // Finds the letter after the first single ampersand. A doubled one stands for the character
    // itself and is stepped over as a pair: in "A && &B" the search passes index 2, goes on at 4
    // and returns B. Upper case makes "&c" and "&C" the same key.
    const auto letter = [](const QString& text) -> QChar {
        for (qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < text.size();
             at = text.indexOf(QLatin1Char('&'), at + 2))
            if (text.at(at + 1) != QLatin1Char('&'))
                return text.at(at + 1).toUpper();
        return {};
    };
    // A std::function, because the check calls itself for submenus.
    std::function<void(const QList<QAction*>&, const std::string&)> check = [&](const QList<QAction*>& items,
                                                                               const std::string& where) {
        // One map for each menu: a letter may come again in a submenu, but not beside itself.
        std::map<QChar, std::string> taken;
        for (QAction* item : items) {
            if (item->isSeparator())
                continue;
            // Cuts off the shortcut after the tab, which is not part of the name.
            const QString text = item->text().section(QLatin1Char('\t'), 0, 0);
            const QChar key = letter(text);
            EXPECT_FALSE(key.isNull()) << where << ": " << text.toStdString() << " has no letter";
            if (!key.isNull()) {
                // An existing entry is not replaced, so on a clash the iterator still leads to the
                // item that had the letter first, and the message can name both.
                const auto [previous, added] = taken.emplace(key, text.toStdString());
                EXPECT_TRUE(added) << where << ": " << text.toStdString() << " and " << previous->second
                                   << " share " << QString(key).toStdString();
            }
            if (item->menu())
                check(item->menu()->actions(), where + " > " + text.toStdString());
        }
    };
    check(frame->menuBar()->actions(), "menu bar");
    MFCUtil::CAppBase& app = AppTest::App();
    const bool developer = app.developerMode;
    app.developerMode = true;
    frame.reset();
    frame = std::make_unique<CMainFrame>(app, [] { return nullptr; });
    // The frame builds its menus in its constructor, so the flag can be put back at once. It
    // belongs to the shared application and would otherwise reach later tests.
    app.developerMode = developer;
    check(frame->menuBar()->actions(), "developer menu bar");
}

// The mouse's back and forward buttons step through the pages; on a web page
// without history they go to the neighbouring page.
TEST_F(MainFrameTest, TheMouseButtonsStepThePages)
{
    frame->show();
    ASSERT_EQ(frame->GetCurrentPage(), frame->GetStartPage());
    CPropertyPageInfo* products = frame->GetPages()[1];
    // The click goes to the viewport, the inner widget on which a scrolling text view receives its
    // mouse events.
    QTest::mouseClick(frame->GetStartPage()->viewport(), Qt::ForwardButton);
    EXPECT_EQ(frame->GetCurrentPage(), products);
    QTest::mouseClick(products->GetWnd(), Qt::BackButton);
    EXPECT_EQ(frame->GetCurrentPage(), frame->GetStartPage());

    ASSERT_TRUE(frame->ShowPage(frame->GetFinishPage(), true));
    // With a history of its own the page would use the button to go back within it, and the step
    // to Products would not be tested.
    ASSERT_FALSE(frame->GetFinishPage()->isBackwardAvailable());
    QTest::mouseClick(frame->GetFinishPage()->viewport(), Qt::BackButton);
    EXPECT_EQ(frame->GetCurrentPage(), products);
}

TEST_F(MainFrameTest, TheStartAndFinishPagesReadTheirFilesWhenFirstShown)
{
    CStartConfigHtmlView& start = *frame->GetStartPage();
    CFinishConfigHtmlView& finish = *frame->GetFinishPage();
    // The start page is already the current one here, but until the window is shown neither page
    // has read anything.
    EXPECT_TRUE(start.toPlainText().isEmpty());
    EXPECT_TRUE(finish.toPlainText().isEmpty());

    frame->show();
    EXPECT_TRUE(start.toPlainText().contains(QStringLiteral("Welcome.html"))) << start.toPlainText().toStdString();
    EXPECT_TRUE(finish.toPlainText().isEmpty());
    ASSERT_TRUE(frame->ShowPage(&finish, true));
    EXPECT_TRUE(finish.toPlainText().contains(QStringLiteral("Finish.html"))) << finish.toPlainText().toStdString();

}

TEST_F(MainFrameTest, AFileOpenedBeforeThePageIsFirstShownIsTheOneShown)
{
    frame->GetStartPage()->Open("/nonexistent/help/Welcome.html");
    // The first showing would read the default file; it must not replace one that was opened
    // earlier.
    frame->show();
    const QString shown = frame->GetStartPage()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("\"/nonexistent/help/Welcome.html\" could not be read")))
        << shown.toStdString();
}

TEST_F(MainFrameTest, AStartPageThatCannotBeReadSaysSo)
{
    // The window is never shown in this test, so Open has to fill the page at once and not wait
    // for the first showing.
    frame->GetStartPage()->Open("/nonexistent/help/Welcome.html");
    const std::string shown = frame->GetStartPage()->toPlainText().toStdString();
    EXPECT_NE(shown.find("\"/nonexistent/help/Welcome.html\" could not be read"), std::string::npos) << shown;
    // The message keeps a way forward, so that a missing file does not strand the user on the
    // start page.
    EXPECT_NE(shown.find("Next page"), std::string::npos) << shown;
}

// The help the context help and the hover tips find over the top bar where
// its strips have none of their own: what the information bar is.
TEST_F(MainFrameTest, TheTopBarExplainsItself)
{
    QWidget& bar = frame->GetTopBar();
    MFCUtil::CWndHelper* helper = MFCUtil::CWndHelper::FromWindow(&bar);
    ASSERT_NE(helper, nullptr);
    Util::String text;
    EXPECT_NE(helper->GetHelpText(QPoint(2, 2), text), 0);
    EXPECT_EQ(text, "The Information Bar displays context-sensitive help for the current page. You can hide it by "
                    "right-clicking or unchecking the Information Bar entry in the View menu.");
}

TEST_F(MainFrameTest, CtrlWClosesTheWindow)
{
    frame->show();
    QApplication::setActiveWindow(frame.get());
    frame->OnIdleUpdate();  // the idle pass enables the accelerator's command
    QTest::keyClick(frame.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrameTest, TheMainWindowLooksRight)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // The title, trail and button states follow the idle pass, so it runs before the window is
    // judged.
    frame->OnIdleUpdate();
    EXPECT_TRUE(UiCheck::LooksRight(*frame));
}

}  // namespace
