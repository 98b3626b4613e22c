/*
 * Runs the store dialog, the store page and the automatic store, and the fetch where a test needs
 * it, against the fixture's simulated product. Answers are queued in CResponder before the run, in
 * the order the questions come: the loudspeakers first, then where to store. The outcome is read
 * from both sides, as status lines and run counts from the dialog and as directory and settings
 * bytes from the product. A test that stores first needs a connected product and a controller with
 * a source.
 */
#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "ui/operations/AutoStoreDialog.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/StoreDialog.h"
#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Settings.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "support/Sandbox.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/MessageBoxKey.h"
#include "uicheck/WaitUntil.h"

#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace MFCUtil;

class StoreDialogTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        // SetUseTypes leaves the static setting on after a test, so it is turned off before each
        // one.
        WinUtil::_CStatic<bool>::Get("FetchStore", "Advanced", false) = false;
    }
    static void SetUseTypes(bool on) { WinUtil::_CStatic<bool>::Get("FetchStore", "Advanced", false) = on; }

    // Covers the questions asked since the responder was last reset, in order. A test that asks in
    // several steps resets it between them.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const Question& question : CResponder::Instance().Asked())
            captions.push_back(question.caption.toStdString());
        return captions;
    }
    // The type directory the product holds now.
    CTypeable& Directory()
    {
        // Each call drops the object of the call before, and with it any reference returned
        // earlier.
        stored = std::make_unique<CTypeable>(nullptr);
        // The read takes no link as an argument, so the fixture's link is installed first.
        SetProductLink(&operationLink);
        stored->ReadTypeDirectory(nullptr, nullptr);
        return *stored;
    }
    // A controller with an enabled source, which a store accepts.
    CProduct* StorableController(const CProductType* type)
    {
        CProduct* controller = Make(type);
        CProduct* tuner = Make(ProductRoles::FmTuner());
        // A key that uses the tuner counts as an enabled source; without it Start refuses.
        UseKey(0, "Radio", tuner);
        return controller;
    }

    std::unique_ptr<CTypeable> stored;
};

TEST_F(StoreDialogTest, TheChecksBeforeAStore)
{
    // No source: refused, unless the controller is of the Grelt family.
    CProduct* controller = Make(ProductRoles::Mirta());
    {
        auto store = std::make_unique<CStoreDialog>(controller, nullptr);
        Show(*store);
        // False means that no run began, so there is no worker to wait for.
        EXPECT_FALSE(store->Start(0));
        EXPECT_EQ(Captions(), std::vector<std::string>{"No Sources Enabled"});
        EXPECT_EQ(CResponder::Instance().Asked()[0].text.toStdString(),
                  "You must enable at least one source.\nPlease add a source from the sources tab.");
        store->DestroyWindow();
    }
    // The first controller goes and the questions are cleared, so that the next captions belong to
    // the Grelt controller alone.
    CProduct::Destroy(controller);
    CResponder::Instance().Reset();
    CProduct* grelt = Make(ProductRoles::Grelt());
    ASSERT_TRUE(grelt->IsController());
    {
        // Past the source check, the modal dialog asks about the loudspeakers; No keeps it idle.
        auto store = std::make_unique<CStoreDialog>(grelt, nullptr);
        Show(*store);
        // The No ends the start after the question has been seen, so this part needs no connected
        // product.
        CResponder::Instance().ScriptResult(IDNO);
        EXPECT_FALSE(store->Start(0));
        EXPECT_EQ(Captions(), std::vector<std::string>{"No Front Speakers"});
        store->DestroyWindow();
    }
    CResponder::Instance().Reset();
    {
        // The Store page does not ask about loudspeakers.
        QWidget mainWindow;
        // The page is a child of the window but is deleted by hand below, while the window still
        // exists.
        auto* page = new CStoreCtrl(grelt, &mainWindow);
        ASSERT_TRUE(page->CreateEmbedded());
        // Makes the run end at the connection, which is enough here: a question about loudspeakers
        // would have come before it.
        doc->connectError = "No product was detected.";
        // The start succeeds although the connection will fail, because connecting is part of the
        // run.
        EXPECT_TRUE(page->Start(0));
        // Both conditions matter: the page is deleted next, and its worker must be gone by then.
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return !page->IsRunning() && !page->HasWorker(); }, 60000));
        EXPECT_TRUE(Captions().empty());
        delete page;
    }
}

// A window that outlived the product it was opened for (the document was
// replaced behind it): Start says so in the window, asks nothing, reads
// nothing of the product and connects to nothing. The store's checks before
// its start would otherwise ask about the deleted controller's sources.
TEST_F(StoreDialogTest, AWindowWhoseProductWasDeletedRefusesAtStartWithoutReadingIt)
{
    for (const bool store : {true, false}) {
        SCOPED_TRACE(store ? "store" : "fetch");
        CResponder::Instance().Reset();
        CProduct* controller = Make(ProductRoles::Mirta());
        std::unique_ptr<COrletDialog> dialog;
        if (store)
            dialog = std::make_unique<CStoreDialog>(controller, nullptr);
        else
            dialog = std::make_unique<CFetchDialog>(controller, nullptr, "");
        Show(*dialog);
        // Destroyed only after the window is open, so the dialog was built with a live product and
        // has to notice the loss itself.
        CProduct::Destroy(controller);
        const int connections = doc->connections;
        // The dialog gives null for a deleted product instead of the old pointer, and Start can
        // tell from that.
        EXPECT_EQ(dialog->GetProduct(), nullptr);
        EXPECT_FALSE(dialog->Start(0));
        EXPECT_TRUE(Captions().empty()) << ::testing::PrintToString(Captions());
        EXPECT_EQ(doc->connections, connections);
        const std::vector<std::string> lines = StatusLines(*dialog);
        // Looks for a part of the line only, so the rest of the wording may change.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("no longer in the system") != std::string::npos;
        })) << ::testing::PrintToString(lines);
        dialog->DestroyWindow();
    }
}

TEST_F(StoreDialogTest, AUsedKeyWhoseControllerInputIsSetCountsAsASource)
{
    CProduct* controller = nullptr;
    CItem* input = nullptr;
    // Not every controller has a source input under this name, so the candidates are tried in turn
    // until one does.
    for (const CProductType* type : {ProductRoles::Mirta(), ProductRoles::LurvoModel1(), ProductRoles::Falvo(),
                                     ProductRoles::TavinV6(), ProductRoles::Hovan()}) {
        // Each candidate starts from an empty system, or the key and its product would be left
        // over from the one before.
        DestroySystem();
        controller = Make(type);
        UseKey(0, "CD");
        // A type that gives no controller or no source folder leaves the input null, and the loop
        // goes on.
        CItem* folder = controller ? controller->GetSourceFolder(0) : nullptr;
        input = folder ? folder->Find((controller->GetInputName(0xFDC83F, 1) + " input").c_str()) : nullptr;
        if (input)
            break;
    }
    ASSERT_NE(input, nullptr) << "no controller with source inputs";
    // The key "CD" has no product behind it, so this text is the only thing that can make it a
    // source.
    input->SetText("Analogue 1");
    auto store = std::make_unique<CStoreDialog>(controller, nullptr);
    Show(*store);
    CResponder::Instance().ScriptResult(IDNO);
    // Start returns false in either case, because the loudspeaker question is answered No. Only
    // the first caption tells whether the source check was passed.
    EXPECT_FALSE(store->Start(0));
    ASSERT_FALSE(Captions().empty());
    EXPECT_NE(Captions()[0], "No Sources Enabled");
    store->DestroyWindow();
}

TEST_F(StoreDialogTest, WithoutUserTypesAnUntitledDocumentStoresAsUserTypeOne)
{
    Connect(ProductRoles::Mirta(), {"Film"}, 3);
    CProduct* controller = StorableController(ProductRoles::Mirta());
    // The type in use is 3, yet the store goes to type 6: without user types the type in use does
    // not choose the place.
    controller->GetImage()[CTypeable::typeInUseOffset] = 3;
    auto store = std::make_unique<CStoreDialog>(controller, nullptr);
    // The first script serves the modal dialog and runs the store inside it; the second answers
    // the question that the store then asks. They are used up in this order.
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) { RunToEnd(*store); });
    CResponder::Instance().ScriptResult(IDYES);  // "No Front Speakers"
    EXPECT_EQ(store->DoModal(), IDOK) << ::testing::PrintToString(StatusLines(*store));
    EXPECT_EQ(store->GetChosenType(), 6);
    EXPECT_EQ(store->GetStoreLabel(), "User type 1");
    CTypeable& directory = Directory();
    // The new type took the place of "Film", so there is still one.
    EXPECT_EQ(directory.GetStoredCount(), 1);
    EXPECT_EQ(directory.GetTypeName(6), "User type 1");
}

TEST_F(StoreDialogTest, AnotherUserTypeRenamesTheDocumentWhichMustBeSaved)
{
    SetUseTypes(true);
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
    CProduct* controller = StorableController(ProductRoles::Mirta());
    controller->GetImage()[CTypeable::typeInUseOffset] = 6;
    doc->SetTitle("Untitled");
    // Has to be queued after the answer about the loudspeakers, because the chooser comes second.
    const auto chooseMusic = [] {
        CResponder::Instance().ScriptDialog(IDOK, [](QWidget* chooser) {
            // The list starts at type 6, so index 1 is type 7, "Music".
            qobject_cast<QComboBox*>(GetDlgItem(chooser, 2249))->setCurrentIndex(1);
        });
    };

    // The save refused: nothing is stored and the title stays.
    {
        auto store = std::make_unique<CStoreDialog>(controller, nullptr);
        Show(*store);
        CResponder::Instance().ScriptResult(IDYES);  // "No Front Speakers"
        chooseMusic();
        // The fixture's prompt has been given no file name yet, which stands for a refused save.
        RunToEnd(*store);
        EXPECT_EQ(store->GetCompletedRuns(), 0);
        EXPECT_EQ(doc->GetTitle(), "Untitled");
        EXPECT_EQ(operationPrompt.saveAsPrompts, 1);
        EXPECT_EQ(Directory().GetTypeName(7), "Music");
        store->DestroyWindow();
    }
    // Saved: the document is named after the type, which is stored under its name.
    operationPrompt.saveAsName = (TestSupport::MakeScratchFolder("store") / "Music.ovl").string();
    // A second dialog, so that its count of completed runs starts at zero.
    auto store = std::make_unique<CStoreDialog>(controller, nullptr);
    Show(*store);
    CResponder::Instance().ScriptResult(IDYES);
    chooseMusic();
    RunToEnd(*store);
    EXPECT_EQ(store->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*store));
    EXPECT_EQ(store->GetChosenType(), 7);
    EXPECT_EQ(store->GetStoreLabel(), "Music");
    EXPECT_EQ(doc->GetPathName(), operationPrompt.saveAsName);
    // The store also makes the chosen type the one in use on the product, in its settings area.
    EXPECT_EQ(operationLink.areas[2][CTypeable::typeInUseOffset], 7);
    store->DestroyWindow();
}

// Cancelling where to store, or the save that a new user type asks for,
// stops the store before it writes anything. The status ends with the one
// cancel line, not "Cancelled." and then "Store failed.", and the run counts
// as not completed.
TEST_F(StoreDialogTest, ADeclinedStoreLocationOrSaveEndsWithTheCancelLineAlone)
{
    SetUseTypes(true);
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
    CProduct* controller = StorableController(ProductRoles::Mirta());
    controller->GetImage()[CTypeable::typeInUseOffset] = 6;
    doc->SetTitle("Untitled");
    // One copy serves both cases, since neither may change a byte of the settings.
    const std::vector<unsigned char> before(operationLink.areas[2].begin(), operationLink.areas[2].end());
    const struct {
        const char* declined;
        std::function<void()> answer;
    } cases[] = {
        {"the location", [] { CResponder::Instance().ScriptResult(IDCANCEL); }},
        // Another user type, whose save is refused.
        {"the save",
         [] {
             // Type 7 instead of the type 6 in use brings up the save, and the prompt has no file
             // name to give.
             CResponder::Instance().ScriptDialog(IDOK, [](QWidget* chooser) {
                 qobject_cast<QComboBox*>(GetDlgItem(chooser, 2249))->setCurrentIndex(1);
             });
         }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.declined);
        CResponder::Instance().Reset();
        const std::string waiting = "Waiting for product to reset...";
        // The link reports this line when it closes. Finding it above a last line of "Cancelled"
        // shows that the run's end is told after the close.
        operationLink.closeReport = waiting;
        auto store = std::make_unique<CStoreDialog>(controller, nullptr);
        Show(*store);
        CResponder::Instance().ScriptResult(IDYES);  // "No Front Speakers"
        entry.answer();
        RunToEnd(*store);
        const std::vector<std::string> lines = StatusLines(*store);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Cancelled") << ::testing::PrintToString(lines);
        // The last line alone would not reveal a second cancel line further up.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Cancelled"), 1) << ::testing::PrintToString(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), waiting), lines.end())
            << "the link's close is told before the run's end";
        // Whole lines are compared, so "Cancelled." with its full stop is a different line from
        // the expected "Cancelled".
        for (const char* untrue : {"Cancelled.", "Store failed.", "Store completed successfully."})
            EXPECT_EQ(std::find(lines.begin(), lines.end(), untrue), lines.end()) << untrue;
        EXPECT_EQ(store->GetCompletedRuns(), 0);
        // A cancelled run must not look clean to code that goes by the worst level.
        EXPECT_EQ(store->GetWorstReportLevel(), 2) << "the store did not complete";
        EXPECT_TRUE(std::equal(before.begin(), before.end(), operationLink.areas[2].begin()))
            << "the product's settings were written";
        store->DestroyWindow();
    }
}

// The store asks where to store while its worker waits; a screen reader
// presses the dialog's Stop past the question. The question closes, the run
// ends only once the hand-over that asked has returned, and nothing is
// stored.
TEST_F(StoreDialogTest, AStopWhileTheStoreAsksClosesTheQuestionAndStoresNothing)
{
    SetUseTypes(true);
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
    CProduct* controller = StorableController(ProductRoles::Mirta());
    controller->GetImage()[CTypeable::typeInUseOffset] = 6;
    const std::vector<unsigned char> before(operationLink.areas[2].begin(), operationLink.areas[2].end());
    auto store = std::make_unique<CStoreDialog>(controller, nullptr);
    // Answers the loudspeaker question only. For any other question it returns nothing, which
    // leaves the location question open for the stop to meet.
    CResponder::Instance().SetHook([](const Question& question) -> std::optional<Answer> {
        if (question.caption == "No Front Speakers")
            return Answer{IDYES, {}, {}};
        return std::nullopt;
    });
    // The helper runs the store, presses Stop once the question with this caption is open, and
    // returns what it saw for the check below.
    const StoppedDuringQuestion met = StopDuringQuestion(*store, QStringLiteral("Choose Store Location"));
    ExpectTheStopWaitedForTheQuestion(met);
    EXPECT_EQ(store->GetCompletedRuns(), 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), operationLink.areas[2].begin()))
        << "the product's settings were written";
    // The directory is compared as well, because the settings bytes above would not show a changed
    // type name.
    EXPECT_EQ(Directory().GetTypeName(7), "Music");
}

TEST_F(StoreDialogTest, TheAutomaticStoreStoresTheDocumentAsUserTypeSixAndClosesWithOk)
{
    // The product holds no types, so the single entry found later was written by this store.
    Connect(ProductRoles::Mirta(), {}, 0);
    // The controller is not handed to the dialog, which finds it in the system.
    StorableController(ProductRoles::Mirta());
    doc->SetPathName((TestSupport::MakeScratchFolder("auto") / "Living room.ovl").string(), false);
    {
        auto store = std::make_unique<CAutoStoreDialog>(nullptr);
        CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) {
            // The dialog starts its own run, so the callback only waits for the run and its worker
            // to end.
            ASSERT_TRUE(UiCheck::WaitUntil([&] { return !store->IsRunning() && !store->HasWorker(); }, 60000));
        });
        // The scripted answer is IDCANCEL, so IDOK shows that the dialog closed itself after a
        // clean run.
        EXPECT_EQ(store->DoModal(), IDOK) << ::testing::PrintToString(StatusLines(*store));
        // The run that started the dialog ends the program once it has closed.
        EXPECT_EQ(operationShell.exits, 0);
        // Exactly one entry: the main window was hidden once and not shown again.
        EXPECT_EQ(operationShell.mainWindowShown, std::vector<bool>{false});
        CTypeable& directory = Directory();
        EXPECT_EQ(directory.GetStoredCount(), 1);
        EXPECT_EQ(directory.GetTypeName(6), "Living room");
    }
    // After an error the dialog closes by itself with Cancel, keeping the
    // run's errors for the message that ends the program; the main window
    // stays hidden.
    operationShell.mainWindowShown.clear();
    // A port that cannot be opened says why in two lines; the message reads
    // them as two sentences.
    doc->connectError = "COM1 (/dev/ttyS0) cannot be opened now: No such file or directory\nThe device is not "
                        "present: check that it is plugged in.";
    // A new dialog for the failing run; its errors have to be readable after DoModal has returned.
    auto store = std::make_unique<CAutoStoreDialog>(nullptr);
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) {
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return !store->IsRunning() && !store->HasWorker(); }, 60000));
    });
    EXPECT_EQ(store->DoModal(), IDCANCEL);
    EXPECT_EQ(operationShell.exits, 0);
    EXPECT_EQ(operationShell.mainWindowShown, std::vector<bool>{false});
    // The line break becomes a full stop and a space: "directory", break, "The device" turns into
    // "directory. The device".
    EXPECT_NE(store->GetErrors().find("cannot be opened now: No such file or directory. The device is not present: "
                                      "check that it is plugged in."),
              Util::String::npos)
        << store->GetErrors();
    // Folder and extension are dropped and the rest is cut to 16 characters, which ends it in the
    // middle of "document".
    EXPECT_EQ(CAutoStoreDialog::MakeLabel("/docs/A very long document name.ovl"), "A very long docu");
}

TEST_F(StoreDialogTest, TheStorePageAsksBeforeItIsLeftUnstoredOrAfterAFailedStore)
{
    CProduct* controller = StorableController(ProductRoles::Mirta());
    QWidget mainWindow;
    auto* page = new CStoreCtrl(controller, &mainWindow);
    ASSERT_TRUE(page->CreateEmbedded());
    EXPECT_EQ(page->GetSortOrder(), 999);
    EXPECT_EQ(page->GetTitle(), "Store " + controller->GetDefaultName() + " settings");

    CResponder::Instance().ScriptResult(IDNO);
    EXPECT_FALSE(page->OnLeave(1));
    // A positive step means going on and a negative one going back; only going on is questioned,
    // so one caption is recorded for the two calls.
    EXPECT_TRUE(page->OnLeave(-1)) << "going back asks nothing";
    EXPECT_EQ(Captions(), std::vector<std::string>{"Proceed without Storing?"});
    // The real box: Escape answers No, as Enter does with its default button.
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        CResponder::Instance().Reset();
        // Turns the scripted answers off so that a real message box opens.
        CResponder::Instance().SetUnattended(false);
        // Must exist before OnLeave, which does not return until the box is closed.
        UiCheck::MessageBoxKey closer(key);
        EXPECT_FALSE(page->OnLeave(1)) << key;
        // Set back at once, so that later questions are answered from the script again.
        CResponder::Instance().SetUnattended(true);
        EXPECT_TRUE(closer.Pressed()) << key;
        EXPECT_FALSE(closer.LeftOpen()) << key;
    }
    CResponder::Instance().Reset();

    doc->connectError = "No product was detected.";
    ASSERT_TRUE(page->Start(0));
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return !page->IsRunning() && !page->HasWorker(); }, 60000));
    // True although the connection failed: it tells that a store was tried, and OnLeave then asks
    // the other question.
    EXPECT_TRUE(page->HasStored());
    CResponder::Instance().Reset();
    CResponder::Instance().ScriptResult(IDNO);
    EXPECT_FALSE(page->OnLeave(1));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Proceed after Failed Store?"});

    // While its store runs the page stays, whatever the user answers.
    Connect(ProductRoles::Mirta(), {}, 0);
    // The earlier failure has to be cleared, or this run would end before its first read.
    doc->connectError.clear();
    CResponder::Instance().Reset();
    // Yes to everything, including the question on leaving, so a refusal can only come from the
    // running store.
    CResponder::Instance().SetHook([](const Question&) {
        MFCUtil::Answer yes;
        yes.result = IDYES;
        return std::optional<MFCUtil::Answer>(yes);
    });
    // -1 is not yet tried, 0 stayed and 1 left. It is atomic because the page's thread writes it
    // while the reading thread waits for it.
    std::atomic<int> leaveWhileRunning = -1;
    operationLink.beforeRead = [&](int, int) {
        // Only the first read tries to leave; the later ones pass straight through.
        if (leaveWhileRunning != -1)
            return;
        // Queued to the page's thread, where the wait below handles it. The read is held until the
        // answer is in, so the store is certainly still running when OnLeave is called. This hook
        // must not run on the page's own thread, or the loop would never end.
        QMetaObject::invokeMethod(page, [&] { leaveWhileRunning = page->OnLeave(1) ? 1 : 0; }, Qt::QueuedConnection);
        while (leaveWhileRunning == -1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(page->Start(0));
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return !page->IsRunning() && !page->HasWorker(); }, 60000));
    EXPECT_EQ(leaveWhileRunning, 0);
    // The hook refers to local variables of this test and has to go before they do.
    operationLink.beforeRead = nullptr;
    delete page;
}

}  // namespace

namespace {

TEST_F(StoreDialogTest, AStoreWhoseProductDoesNotAnswerAfterItsResetFailsWithItsMessage)
{
    Connect(ProductRoles::Mirta(), {}, 0);
    CProduct* controller = StorableController(ProductRoles::Mirta());
    // A change the store does not save.
    controller->SetName("Den");
    // Used both as what the link reports and as the line looked for, so the message has to arrive
    // unchanged.
    const std::string failure = "No response from the product after its reset: the settings may not have been stored.";
    // The good round comes first, as proof that the set-up stores at all and that only the silent
    // product makes the second round fail.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the product answers" : "the product is silent");
        operationLink.returnFailure = answers ? "" : failure;
        // The list grows with every store, so it is emptied to leave this round's single entry.
        operationLink.commandModeReturns.clear();
        auto store = std::make_unique<CStoreDialog>(controller, nullptr);
        Show(*store);
        CResponder::Instance().ScriptResult(IDYES);  // "No Front Speakers"
        RunToEnd(*store);
        const std::vector<std::string> lines = StatusLines(*store);
        // Expected in both rounds: the wait for the product takes place whether or not it answers.
        EXPECT_EQ(operationLink.commandModeReturns, std::vector<int>{20000}) << "after the product's own store";
        EXPECT_EQ(store->GetCompletedRuns(), answers ? 1 : 0) << ::testing::PrintToString(lines);
        // The failure is told exactly once, and not at all when the product answers.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), failure), answers ? 0 : 1) << ::testing::PrintToString(lines);
        // The renamed controller made the document modified, and storing to the product is not
        // saving to a file.
        EXPECT_TRUE(doc->IsModified()) << "the document is still not saved";
        store->DestroyWindow();
    }
}

TEST_F(StoreDialogTest, AStoredSystemComesBackWithTheFetchIntoAnEmptyDocument)
{
    Connect(ProductRoles::Mirta(), {}, 0);
    StorableController(ProductRoles::Mirta());
    // The store puts this page number into the product along with the system; the fetch further
    // down has to bring it back.
    operationShell.lastDonePage = 4;
    {
        auto store = std::make_unique<CStoreDialog>(GetFirstProduct(), nullptr);
        Show(*store);
        CResponder::Instance().ScriptResult(IDYES);  // "No Front Speakers"
        RunToEnd(*store);
        ASSERT_EQ(store->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*store));
        store->DestroyWindow();
    }
    ASSERT_TRUE(doc->OnNewDocument());
    // Nothing is left in the system, so the products found after the fetch came from the product.
    ASSERT_TRUE(SystemProducts().empty());
    // A value that differs from the stored 4, so that the check after the fetch cannot pass by
    // itself.
    operationShell.pagesDone = -2;

    CResponder::Instance().Reset();
    operationLink.simulating = true;  // no cards to detect
    {
        auto fetch = std::make_unique<CFetchDialog>(nullptr, nullptr, "");
        Show(*fetch);
        RunToEnd(*fetch);
        EXPECT_EQ(fetch->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*fetch));
        fetch->DestroyWindow();
    }
    // The controller and its tuner, in the order they were made before the store.
    ASSERT_EQ(SystemProducts().size(), 2u);
    EXPECT_EQ(SystemProducts()[1]->GetProductType(), ProductRoles::FmTuner());
    EXPECT_EQ(operationShell.pagesDone, 4);

    // Cancelled once the stored system was read: the temporary files go, the system stays.
    const std::string before = SavedBytes("before.ovl");
    const auto temporaryFiles = [] {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(Util::FileName::GetTempDirectory().c_str())))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted to make the two lists
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken just before the cancelled fetch, so files left by the earlier runs are in both lists.
    const std::vector<std::string> filesBefore = temporaryFiles();
    auto cancelled = std::make_unique<CFetchDialog>(GetFirstProduct(), nullptr, "");
    Show(*cancelled);
    // The stop is given from inside the read at the start of area 2, so it meets the fetch at the
    // same point each time.
    operationLink.beforeRead = [&](int area, int offset) {
        if (area != 2 || offset != 0)
            return;
        StopFromTheLink(*cancelled);
    };
    RunToEnd(*cancelled);
    // The hook refers to the dialog and must not outlive it.
    operationLink.beforeRead = nullptr;
    EXPECT_EQ(cancelled->GetCompletedRuns(), 0);
    cancelled->DestroyWindow();
    // Comparing the saved documents byte by byte covers the whole system, not only its list of
    // products.
    EXPECT_EQ(SavedBytes("after.ovl"), before);
    EXPECT_EQ(temporaryFiles(), filesBefore);
}

}  // namespace
