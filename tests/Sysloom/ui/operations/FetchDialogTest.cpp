/*
 * Drives the fetch dialog from start to end against a fake link, serial line, clock, prompt and
 * shell, then checks the status lines, the questions asked and the document left behind. Tests
 * first script what the product and the user will answer, then run the dialog, because the run
 * consumes those answers as it goes. A successful fetch replaces the document's system; for a
 * failed or cancelled one the tests compare the saved bytes or the product list with the state
 * before. Two tests use nested event loops and a worker still waiting on the window, to fix what
 * closing or stopping does then. The properties list is checked on its own at the end.
 */
#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/FetchPropertiesList.h"
#include "foundation/Exception.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uicheck/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MFCUtil;

class FetchDialogTest : public OperationTest {
protected:
    // Each test starts with the use-types setting on, whatever an earlier one left in the shared
    // static; tests that want the current settings turn it off before they create the dialog.
    void SetUp() override
    {
        OperationTest::SetUp();
        UseTypes() = true;
    }
    // Returns a reference, so assigning to the result changes the stored setting itself; false is
    // the default given for it.
    static bool& UseTypes() { return WinUtil::_CStatic<bool>::Get("FetchStore", "Advanced", false); }

    // Counts the reads of each memory area and offset.
    void CountReads()
    {
        // The map creates a missing entry as 0, so the first read counts as 1 and an area and
        // offset that was never read compares equal to 0. This takes the link's single beforeRead
        // hook, so a test cannot also inject a fault through it.
        operationLink.beforeRead = [this](int area, int offset) { ++reads[{area, offset}]; };
    }
    // A controller that holds cards reports them after its fetch; this one
    // reports none.
    void ExpectCardDetection()
    {
        // The replies are scripted in the order the detection sends its commands: the test mode
        // first, then the card list, whose empty answer stands for no cards.
        serial.Expect("%%\r", "TEST MODE\r");
        serial.Expect("%C\r", "");
    }
    // User types are numbered from 6 and lie one after another, so type 6 is at the base address
    // and type 8 at the base plus two type sizes. The size comes from the document's first
    // product, so call this only once there is one.
    static int TypeAddress(int type)
    {
        CTypeable layout(GetFirstProduct());
        return CTypeable::GetUserTypesAddress() + (type - 6) * layout.GetTypeSize();
    }
    // Runs a modal fetch: the dialog answers first, then whatever the fetch asks.
    int RunModal(CFetchDialog& fetch, const std::function<void()>& answers = {})
    {
        // The callback runs while the dialog is open, and the status lines are copied there so
        // that they can be checked after DoModal has returned. IDCANCEL is the result for a run
        // that leaves the dialog open, as the refused source shows; a fetch that succeeds returns
        // IDOK.
        CResponder::Instance().ScriptDialog(IDCANCEL, [this, &fetch](QWidget*) {
            RunToEnd(fetch);
            lines = StatusLines(fetch);
        });
        // Scripted after the fetch dialog's own entry because answers are used in the order the
        // windows appear. A default-constructed function is empty and tests false, so a fetch that
        // asks nothing needs no argument.
        if (answers)
            answers();
        return fetch.DoModal();
    }
    std::vector<std::string> Captions() const
    {
        // Captions come in the order asked. The fetch dialog goes through the same responder and
        // has no caption, so a modal run's list begins with an empty string.
        std::vector<std::string> captions;
        for (const Question& question : CResponder::Instance().Asked())
            captions.push_back(question.caption.toStdString());
        return captions;
    }

    std::map<std::pair<int, int>, int> reads;
    std::vector<std::string> lines;
};

// The prompt names the cable and the port, unless the product is simulated:
// then there is neither.
TEST_F(FetchDialogTest, ThePromptTalksOfACableOnlyForARealProduct)
{
    // One dialog serves both halves of the test: the prompt is worked out at each call, so
    // changing the link's simulating flag in between is enough to change the text.
    auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "COM4");
    const std::string real = fetch->GetPrompt();
    EXPECT_NE(real.find("serial cable"), std::string::npos) << real;
    operationLink.simulating = true;
    const std::string simulated = fetch->GetPrompt();
    operationLink.simulating = false;
    EXPECT_EQ(simulated.find("serial cable"), std::string::npos) << simulated;
    EXPECT_EQ(simulated.find("COM"), std::string::npos) << simulated;
    EXPECT_NE(simulated.find("is simulated"), std::string::npos) << simulated;
}

TEST_F(FetchDialogTest, AControllerWithUserTypesIsFetchedIntoAnEmptyDocument)
{
    // The three names become types 6, 7 and 8, and 7 is the one in use, which is why the chooser
    // later opens on "Music".
    Connect(ProductRoles::Mirta(), {"Film", "Music", "Party"}, 7);
    ExpectCardDetection();
    operationLink.identity.SetProperty("Serial number", "SN123456");
    CountReads();
    // This question goes through the prompt and not the responder, so it does not appear among the
    // captions checked below.
    operationPrompt.Expect("No IR Controller", IDNO);
    const std::int64_t start = operationClock.NowMicroseconds();
    auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "");
    EXPECT_TRUE(fetch->IsFirstProductFetch());
    EXPECT_EQ(RunModal(*fetch,
                       [] {
                           // The chooser must open on the type in use. Index 2 is then picked,
                           // which is type 6 + 2 = 8, so the test can tell the chosen type from
                           // the preselected one. The ASSERT only leaves this lambda, not the
                           // test.
                           CResponder::Instance().ScriptDialog(IDOK, [](QWidget* chooser) {
                               auto* list = qobject_cast<QComboBox*>(GetDlgItem(chooser, 2249));
                               ASSERT_EQ(list->currentText(), "Music [in use]");
                               list->setCurrentIndex(2);
                           });
                           CResponder::Instance().ScriptResult(IDYES);  // "Connect Speakers"
                       }),
              IDOK)
        << ::testing::PrintToString(lines);

    CProduct* controller = GetFirstProduct();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetProductType(), ProductRoles::Mirta());
    EXPECT_EQ(controller->GetIdentity().GetProperty("Serial number"), "SN123456");
    EXPECT_TRUE(controller->IsFetched());
    // The clock counts microseconds, so the bound is ten seconds of its time between creating the
    // dialog and the end of the fetch.
    EXPECT_GE(operationClock.NowMicroseconds() - start, 10'000'000) << "the product settles before its cards are listed";
    EXPECT_EQ(fetch->GetChosenType(), 8);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ((reads[{0, TypeAddress(8)}]), 1) << "the chosen type is read once";
    EXPECT_EQ((reads[{2, 0}]), 0) << "the current settings are not read";
    EXPECT_EQ(Captions(), (std::vector<std::string>{"", "Choose Type", "Connect Speakers"}));
    EXPECT_EQ(operationShell.speakerDialogs, std::vector<int>{7});
    EXPECT_EQ(operationShell.arranged, 1);
    EXPECT_EQ(doc->GetPathName(), "");
}

TEST_F(FetchDialogTest, WithoutTheUseTypesBoxTheCurrentSettingsAreFetched)
{
    // Turned off before the dialog is created, so that the fetch reads the settings area and asks
    // for no type.
    UseTypes() = false;
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
    ExpectCardDetection();
    CountReads();
    // With automatic positioning off, the arranged count must stay at 0, where the fetch with it
    // left as the fixture has it arranges once.
    operationShell.autoAutoPosition = false;
    operationPrompt.Expect("No IR Controller", IDNO);
    auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "COM3");
    // The port reaches the document as the dialog is constructed, before any run.
    EXPECT_EQ(doc->port, "COM3");
    EXPECT_EQ(RunModal(*fetch, [] { CResponder::Instance().ScriptResult(IDNO); }), IDOK)
        << ::testing::PrintToString(lines);
    // -1 means that no type was chosen. The read counts confirm it: the settings are read once and
    // type 6, though in use, is not read from its own address.
    EXPECT_EQ(fetch->GetChosenType(), -1);
    EXPECT_EQ((reads[{2, 0}]), 1);
    EXPECT_EQ((reads[{0, TypeAddress(6)}]), 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"", "Connect Speakers"}));
    EXPECT_TRUE(operationShell.speakerDialogs.empty());
    EXPECT_EQ(operationShell.arranged, 0);
}

// A controller beside which no loudspeaker can stand is not asked for its
// loudspeakers: the dialog would have none to offer and fail the fetch.
TEST_F(FetchDialogTest, AControllerThatFeedsNoLoudspeakerIsNotAskedForThem)
{
    UseTypes() = false;
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
    ExpectCardDetection();
    operationShell.speakersOffered = false;
    operationPrompt.Expect("No IR Controller", IDNO);
    auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "COM3");
    // No answer is scripted for a loudspeaker question, and the captions must show the fetch
    // dialog alone.
    EXPECT_EQ(RunModal(*fetch, [] {}), IDOK) << ::testing::PrintToString(lines);
    EXPECT_EQ(Captions(), std::vector<std::string>{""});
    EXPECT_TRUE(operationShell.speakerDialogs.empty());
    EXPECT_EQ(fetch->GetCompletedRuns(), 1);
}

TEST_F(FetchDialogTest, ASourceCannotStartASystem)
{
    Connect(ProductRoles::FmTuner());
    auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "");
    EXPECT_EQ(RunModal(*fetch), IDCANCEL);
    const std::string name = CProductType::GetName(ProductRoles::FmTuner());
    // Stops the test before size() - 2 is computed on a shorter list, where the unsigned
    // subtraction would wrap. The refusal is the line before last.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "You cannot insert an Orvane " + name +
                                           " as a controller. First insert a controller and then fetch from the " +
                                           name + ".");
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_EQ(operationShell.displayMode, 0);
}

// Each fault strikes at a different stage of the fetch, and after each the saved document must
// match byte for byte what it was. A last run without a fault proves that the same setup can
// succeed, so the failures come from the faults.
TEST_F(FetchDialogTest, AFailedOrCancelledFetchLeavesTheDocumentAsItWas)
{
    CProduct* controller = Make(ProductRoles::Mirta());
    // The tuner makes a partial restore visible: a fetch that put back only the controller would
    // change the saved bytes.
    Make(ProductRoles::FmTuner());
    ASSERT_TRUE(controller->IsController());
    const std::string before = SavedBytes("before.ovl");
    Connect(ProductRoles::Mirta(), {"Film"}, 6);
    ExpectCardDetection();

    // The faults are defined before any dialog exists, so the stopping one reaches the current
    // dialog through this pointer. It is set just before the run and cleared after it, and the
    // hook does nothing while it is null.
    CFetchDialog* running = nullptr;
    const struct {
        const char* name;
        std::function<void()> fault;
    } cases[] = {
        {"no connection", [&] { doc->connectError = "No product was detected."; }},
        {"directory read", [&] { operationLink.nextFault = FakeLink::Fault::Error; }},
        {"type read",
         [&] {
             // Throws only for area 0, where the types are read, so reads of other areas still
             // succeed and the fetch gets as far as the type.
             operationLink.beforeRead = [](int area, int) {
                 if (area == 0)
                     throw Util::Exception("The product did not answer.");
             };
         }},
        {"cancelled settings read",
         [&] {
             // The stop is given from inside a read, so the cancel arrives while a transfer is
             // under way and not between two steps.
             operationLink.beforeRead = [&](int area, int) {
                 if (area != 0 || !running)
                     return;
                 StopFromTheLink(*running);
             };
         }},
        {"type choice cancelled", [&] { CResponder::Instance().ScriptResult(IDCANCEL); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears what the case before set up: scripted answers, the connection error, the read
        // hook and the pending fault. Without this a case could fail for its predecessor's reason
        // and still pass.
        CResponder::Instance().Reset();
        doc->connectError.clear();
        operationLink.beforeRead = nullptr;
        operationLink.nextFault = FakeLink::Fault::None;
        // The product is looked up afresh for each case, because a failed fetch may put back
        // another object than the one it started with; the controller pointer taken above is not
        // used again.
        auto fetch = std::make_unique<CFetchDialog>(GetFirstProduct(), nullptr, "");
        Show(*fetch);
        running = fetch.get();
        // Applied once the dialog is up and just before the run, so the fault meets the fetch and
        // not the opening of the window.
        test.fault();
        RunToEnd(*fetch);
        running = nullptr;
        EXPECT_EQ(fetch->GetCompletedRuns(), 0) << ::testing::PrintToString(StatusLines(*fetch));
        // Saved just before, it is put back unchanged.
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(SavedBytes("after.ovl"), before);
        EXPECT_EQ(fetch->GetProduct(), GetFirstProduct()) << "the dialog follows the product put back";
        fetch->DestroyWindow();
    }
    // Undisturbed, the controller's fetch brings the whole system: the tuner goes.
    CResponder::Instance().Reset();
    operationLink.beforeRead = nullptr;
    auto fetch = std::make_unique<CFetchDialog>(GetFirstProduct(), nullptr, "");
    Show(*fetch);
    CResponder::Instance().ScriptResult(IDOK);  // the type chooser
    operationPrompt.Expect("No IR Controller", IDNO);
    RunToEnd(*fetch);
    EXPECT_EQ(fetch->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*fetch));
    // The document held two products before, and the controller's fetch replaces them with the one
    // it found.
    EXPECT_EQ(SystemProducts().size(), 1u);
    fetch->DestroyWindow();
}

// A product that did not come back from its maintenance mode as the fetch
// closed the link: the user is told to switch it off and on, and the fetch
// then asks it nothing more (no wait for it to settle, no card list); its
// cards cannot be known, so the fetch fails and the product keeps the cards
// it had.
TEST_F(FetchDialogTest, AProductNotBackFromItsMaintenanceModeIsNotWaitedForItsCards)
{
    // Looks up the product at each call and keeps no pointer, since the fetch may replace it.
    // Without a product or a card container it returns an empty list, so the check that the first
    // list is not empty keeps the final comparison from passing on two empty ones.
    const auto cardNames = [] {
        std::vector<std::string> names;
        if (CCardContainer* cards = GetFirstProduct() ? GetFirstProduct()->GetCardContainer() : nullptr)
            for (const auto& info : cards->GetCards())
                names.push_back(info.card->GetName());
        return names;
    };
    const std::string name = Make(ProductRoles::Mirta())->GetDefaultName();
    const std::vector<std::string> before = cardNames();
    ASSERT_FALSE(before.empty());
    Connect(ProductRoles::Mirta(), {"Film"}, 6);
    operationLink.closeLeavesTheProductAway = true;
    auto fetch = std::make_unique<CFetchDialog>(GetFirstProduct(), nullptr, "");
    Show(*fetch);
    CResponder::Instance().ScriptResult(IDOK);  // the type chooser
    const std::int64_t start = operationClock.NowMicroseconds();
    RunToEnd(*fetch);
    const std::vector<std::string> shown = StatusLines(*fetch);
    // Two seconds is well below the ten that a fetch lets pass for the product to settle, so
    // staying under it shows that the wait was skipped.
    EXPECT_LT(operationClock.NowMicroseconds() - start, 2'000'000) << "waited on the product";
    EXPECT_EQ(serial.written, "") << "the product was asked for its cards";
    ASSERT_GE(shown.size(), 3u);
    // The last three lines are checked in order: the advice to the user, the reason the cards are
    // unknown, and the overall failure.
    EXPECT_EQ(shown[shown.size() - 3], MFCUtil::notBackInCommandModeText);
    EXPECT_EQ(shown[shown.size() - 2], "The cards in the " + name +
                                           " could not be detected: the product did not return from its "
                                           "maintenance mode.");
    EXPECT_EQ(shown.back(), "Fetch failed.");
    EXPECT_EQ(fetch->GetCompletedRuns(), 0);
    EXPECT_EQ(cardNames(), before);
    fetch->DestroyWindow();
}

// A failed fetch tells of its failure in a box while its worker waits for
// the window; the dialog's Close reaches the dialog meanwhile (a screen
// reader's action can press it past the modal box): the dialog closes at
// once, never waiting on the worker that waits on the window, the box stays
// for the user to read, and the worker ends once it is answered.
TEST_F(FetchDialogTest, CloseWhileTheFailuresBoxIsUpClosesAtOnce)
{
    Make(ProductRoles::Mirta());
    const std::string before = SavedBytes("before.ovl");
    Connect(ProductRoles::Mirta(), {"Film"}, 6);
    operationLink.beforeRead = [](int area, int) {
        if (area == 0)
            throw Util::Exception("The product did not answer.");
    };
    // The shell's display mode call stands in for the place where the failure is told: the box
    // opened here blocks until it is answered.
    operationShell.onDisplayMode = [] {
        ShowMessageBox(QStringLiteral("The fetch failed."), QStringLiteral("Fetch"), MB_OK | MB_ICONERROR);
    };
    auto fetch = std::make_unique<CFetchDialog>(GetFirstProduct(), nullptr, "");
    // The *fetch dialog and the failure's box are the real windows.
    CResponder::Instance().SetUnattended(false);
    bool started = false;
    bool closed = false;
    bool closedAtOnce = false;
    bool answered = false;
    // Plays the user from a timer, because DoModal and the message box each block in an event loop
    // of their own and only events still get through. Each tick takes at most one step: start the
    // fetch, close the dialog under the box, then answer the box. Each flag is set before its
    // click, so a tick that arrives during the click cannot repeat the step.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (!started && top == fetch.get()) {
            started = true;
            qobject_cast<QAbstractButton*>(GetDlgItem(fetch.get(), CAsyncOpDialog::IDC_START))->click();
        } else if (!closed && qobject_cast<QMessageBox*>(top)) {
            closed = true;
            // A programmatic click() is not an input event, so the modal box does not block it.
            // Visibility is read as soon as the click returns, which is what "at once" means here.
            qobject_cast<QAbstractButton*>(GetDlgItem(fetch.get(), IDOK))->click();
            closedAtOnce = !fetch->isVisible() && top->isVisible();
        } else if (closed && !answered && qobject_cast<QMessageBox*>(top)) {
            answered = true;
            QTest::keyClick(top, Qt::Key_Return);
        }
    });
    user.start();
    fetch->DoModal();
    user.stop();
    // Put back to unattended, and the hook removed, before the checks, so that no later window
    // waits for a real user.
    CResponder::Instance().SetUnattended(true);
    operationShell.onDisplayMode = nullptr;
    EXPECT_TRUE(started);
    EXPECT_TRUE(closed) << "the failure's box was shown";
    EXPECT_TRUE(closedAtOnce) << "the dialog closed while the box stayed up";
    EXPECT_TRUE(answered);
    // The worker may outlive DoModal, so it is given up to 60 seconds to end before the results
    // are compared and the dialog is destroyed.
    EXPECT_TRUE(UiCheck::WaitUntil([&] { return !fetch->HasWorker(); }, 60000)) << "the worker ends";
    EXPECT_EQ(fetch->GetCompletedRuns(), 0);
    EXPECT_EQ(SavedBytes("after.ovl"), before);
}

// The fetch into an empty document asks whether to specify the loudspeakers
// while its worker waits on the question; a screen reader presses the
// dialog's Stop past the modal question. The question closes, the hand-over
// that asked it returns on the product it works on, and only then does the
// cancelled fetch end, putting the empty system back.
TEST_F(FetchDialogTest, AStopWhileTheFetchAsksClosesTheQuestionAndEndsTheFetchAfterIt)
{
    // Without the type choice, the loudspeaker question is the one the stop has to meet.
    UseTypes() = false;
    Connect(ProductRoles::Mirta(), {"Film"}, 6);
    ExpectCardDetection();
    operationPrompt.Expect("No IR Controller", IDNO);
    // The document must start unmodified, or the same check after the stop would say nothing about
    // the cancelled fetch.
    ASSERT_FALSE(doc->IsModified());
    auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "");
    const StoppedDuringQuestion met = StopDuringQuestion(*fetch, QStringLiteral("Connect Speakers"));
    ExpectTheStopWaitedForTheQuestion(met);
    EXPECT_EQ(fetch->GetCompletedRuns(), 0);
    EXPECT_TRUE(SystemProducts().empty()) << "the cancelled fetch leaves the document as it was";
    EXPECT_FALSE(doc->IsModified()) << "closing would ask about an empty document";
    const std::vector<std::string> shown = StatusLines(*fetch);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Cancelling fetch..."), shown.end())
        << ::testing::PrintToString(shown);
}

// The expected entries are worked out from the document's own products, filtered by the same flag
// and sorted by description, so the test does not depend on the order in which they were made.
TEST_F(FetchDialogTest, TheChooserListsCommsProductsByDescriptionFirstSelected)
{
    Make(ProductRoles::Mirta());
    Make(ProductRoles::FmTuner());
    Make(ProductRoles::Cindro());
    auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "");
    Show(*fetch);
    auto* chooser = qobject_cast<QComboBox*>(GetDlgItem(fetch.get(), COrletDialog::IDC_CHOOSER));
    ASSERT_NE(chooser, nullptr);
    QStringList entries;
    std::vector<std::string> expected;
    for (const CProduct* product : SystemProducts())
        if (product->HasTypeFlag(0x1000))
            expected.push_back(product->GetDescription());
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> listed;
    for (int index = 0; index < chooser->count(); ++index)
        listed.push_back(chooser->itemText(index).toStdString());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(chooser->currentIndex(), 0);
    ASSERT_NE(fetch->GetProduct(), nullptr);
    // The dialog's product must agree with the selected entry from the start, without the user
    // touching the chooser.
    EXPECT_EQ(fetch->GetProduct()->GetDescription(), expected.front());
    EXPECT_EQ(GetDlgItem(fetch.get(), COrletDialog::IDC_CHOOSER_LABEL)->property("text").toString(), "&Fetch from:");
    fetch->DestroyWindow();
}

}  // namespace

namespace {

TEST_F(FetchDialogTest, ThePropertiesListShowsTheIdentityInKeyOrderAndHidesWhenEmpty)
{
    CProduct* product = Make(ProductRoles::Mirta());
    QWidget window;
    // Declared after its parent window and so destroyed before it; a Qt parent deletes the
    // children it still has, which must not happen to one on the stack.
    CFetchPropertiesList list(product, &window);
    // Qt reports a child as visible only when its parent is shown too, so without this the hidden
    // check would pass for the wrong reason.
    window.show();
    list.Refresh();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.GetRowCount(), 0);

    Util::ProductID identity("9MR10");
    // Set in reverse key order, so that finding "Serial number" in the first row shows that the
    // list sorts by key.
    identity.SetProperty("Version", "2.1");
    identity.SetProperty("Serial number", "SN42");
    product->SetIdentity(identity);
    list.Refresh();
    list.Refresh();  // refreshed twice, it still has its two columns
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.GetColumnCount(), 2);
    ASSERT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(list.GetCellText(0, 0), "Serial number");
    EXPECT_EQ(list.GetCellText(0, 1), "SN42");
    EXPECT_EQ(list.GetCellText(1, 0), "Version");
    // Row 2 is past the last of the two rows, and asking for it gives an empty text.
    EXPECT_EQ(list.GetCellText(2, 0), "");
}

}  // namespace
