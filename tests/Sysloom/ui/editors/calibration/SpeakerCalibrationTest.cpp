// The speaker calibration page over a controller on a pseudo-terminal: whole
// runs for a Tavin, a Hovan and a Falvo (commands in order, the display line,
// the status lines, the results fetched back), keys from the buttons and the
// PC keyboard while display lines stream in, Exit, Stop, a line cut mid-run,
// and the list of loudspeakers edited offline.

#include "products/CalibratingController.h"
#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "comms/SerialLineAdapter.h"
#include "document/ConfigDoc.h"
#include "foundation/Serial.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "ui/editors/SpeakerCalibrationList.h"
#include "ui/editors/SpeakerCalibrationStoreCtrl.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/properties/ItemEditors.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/lists/ListCtrlBase.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uicheck/WaitUntil.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using SP = CSpeakerType::SpeakerPosition;
using Page = CSpeakerCalibrationStoreCtrl;
using MFCUtil::CResponder;

class SpeakerCalibrationTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        mainWindow = std::make_unique<QWidget>();
        RegisterItemEditors();
        controllerClock = std::make_unique<Platform::ScopedClock>(controller.Product().Clock());
        ASSERT_TRUE(port.Open(controller.Product().SlavePath().c_str(), 9600, false));
        SetSerialLine(&line);
    }
    void TearDown() override
    {
        page.reset();
        mainWindow.reset();
        SetSerialLine(&serial);
        port.Close();
        controllerClock.reset();
        GetSystemState().bass = {};
        OperationTest::TearDown();
    }
    CProduct* MakeSystem(const CProductType* type)
    {
        Connect(type);
        // The room profiles that a fetch of the current type resets.
        operationLink.areas[12] = Util::Buffer(64);
        CProduct* made = Make(type);
        EXPECT_NE(made, nullptr);
        for (SP position : {SP::FrontLeft, SP::FrontRight, SP::FrontCentre})
            CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
        return made;
    }
    Page& ShowPage(CProduct* product)
    {
        page = std::make_unique<Page>(product, mainWindow.get());
        EXPECT_TRUE(page->CreateEmbedded());
        mainWindow->resize(800, 600);
        page->resize(780, 560);
        mainWindow->show();
        page->OnEnter(1);
        return *page;
    }
    bool WaitFor(const std::function<bool()>& done) { return UiCheck::WaitUntil(done, 20000); }
    bool KeysShown() const { return page->GetExitButton()->isVisible() && page->GetKey(Page::IDC_MENU_UP)->isEnabled(); }
    bool RunOver() const { return !page->IsRunning() && !page->HasWorker(); }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const auto& question : CResponder::Instance().Asked())
            captions.push_back(question.caption.toStdString());
        return captions;
    }
    bool Has(const std::vector<std::string>& lines, const std::string& wanted) const
    {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    }
    // The calibration's own commands: keys, Exit and the Tavin's "!C".
    std::vector<std::string> CalibrationCommands()
    {
        std::vector<std::string> commands;
        for (const std::string& command : controller.Commands())
            if (command != "ID" && command.rfind("TY", 0) != 0)
                commands.push_back(command);
        return commands;
    }

    CalibratingController controller;
    std::unique_ptr<Platform::ScopedClock> controllerClock;
    WinUtil::CSerial port;
    CSerialLineAdapter line{port};
    // Made once the suite's application exists.
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<Page> page;
};

}  // namespace

TEST_F(SpeakerCalibrationTest, ATavinIsCalibratedWithKeysFromThePageAndTheKeyboardAndFetchedBack)
{
    CProduct* tavin = MakeSystem(ProductRoles::TavinV6());
    Page& shown = ShowPage(tavin);
    EXPECT_EQ(shown.GetTitle(), "Speaker calibration");
    EXPECT_TRUE(shown.IsAvailable());
    EXPECT_TRUE(UiCheck::LooksRight(shown));
    EXPECT_EQ(shown.GetList().GetRowCount(), 3);
    EXPECT_TRUE(shown.GetList().isVisible());
    EXPECT_FALSE(shown.GetExitButton()->isVisible());
    // The PC's arrows do nothing while the keys are hidden.
    QTest::keyClick(&shown, Qt::Key_Up);
    EXPECT_TRUE(CalibrationCommands().empty());

    QTest::mouseClick(shown.GetStartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return KeysShown(); })) << ::testing::PrintToString(StatusLines(shown));
    EXPECT_EQ(shown.GetState(), Page::Calibrating);
    EXPECT_FALSE(shown.GetList().isVisible());
    const std::string name = tavin->GetDefaultName();
    ASSERT_TRUE(WaitFor([&] { return Has(StatusLines(shown), "The Orvane " + name + " is now in calibration mode."); }))
        << ::testing::PrintToString(StatusLines(shown));
    const std::vector<std::string> lines = StatusLines(shown);
    EXPECT_TRUE(Has(lines, "Storing...")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "Entering calibration mode..."));
    EXPECT_TRUE(UiCheck::LooksRight(shown));

    QTest::mouseClick(shown.GetKey(Page::IDC_MENU_DOWN), Qt::LeftButton);
    QTest::keyClick(&shown, Qt::Key_Right);
    QTest::keyClick(&shown, Qt::Key_Right);
    QTest::keyClick(&shown, Qt::Key_Backspace);
    QTest::keyClick(&shown, Qt::Key_Return);
    const std::string expected = CalibratingController::DisplayAfter({"MM", "MR", "MR", "RT", "EN"});
    ASSERT_TRUE(WaitFor([&] { return shown.GetDisplayLine()->text().toStdString() == expected; }))
        << shown.GetDisplayLine()->text().toStdString();

    QTest::mouseClick(shown.GetExitButton(), Qt::LeftButton);
    // The controller may have answered already.
    EXPECT_TRUE(shown.GetState() == Page::Exiting || shown.GetState() == Page::Finished) << shown.GetState();
    EXPECT_TRUE(Has(StatusLines(shown), "Please wait for the Orvane " + name + " to reset..."));
    ASSERT_TRUE(WaitFor([&] { return RunOver(); }));
    EXPECT_EQ(CalibrationCommands(), (std::vector<std::string>{"!C", "MM", "MR", "MR", "RT", "EN", "SB"}));
    EXPECT_EQ(shown.GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(shown));
    EXPECT_EQ(shown.GetState(), Page::Idle);
    EXPECT_TRUE(shown.GetList().isVisible());
    EXPECT_FALSE(shown.GetExitButton()->isVisible());
    EXPECT_EQ(operationLink.maintenanceLeaves, std::vector<int>{20000}) << "the store's maintenance mode is left";
    EXPECT_TRUE(operationLink.commandModeWaits.empty());
    EXPECT_FALSE(Has(Captions(), "Fetch Failed"));
    // The list shows the loudspeakers of the document read back.
    EXPECT_EQ(shown.GetList().GetRowCount(), CountSpeakers());
    EXPECT_GE(CountSpeakers(), 2);
}

TEST_F(SpeakerCalibrationTest, TheProductsTakenOutComeBackWithTheirSettings)
{
    CProduct* tavin = MakeSystem(ProductRoles::TavinV6());
    CProduct* tuner = Make(ProductRoles::LurvoModel1());
    ASSERT_NE(tuner, nullptr);
    CItem* legend = tuner->GetRootItem()->Find("Tuner\\1\\Legend");
    ASSERT_NE(legend, nullptr);
    legend->SetText("JAZZ");
    // The facts of the system in its "Internal" items, as its insertion
    // writes them (and the run's update again).
    CConfigDoc::GetCurrent()->UpdateSystemFlags();
    const Util::Buffer image = tuner->GetImage();

    Page& shown = ShowPage(tavin);
    QTest::mouseClick(shown.GetStartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return KeysShown(); })) << ::testing::PrintToString(StatusLines(shown));
    QTest::mouseClick(shown.GetExitButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return RunOver(); }));
    EXPECT_EQ(shown.GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(shown));

    // The stored copy brought the tuner back; it holds no settings, the
    // tuner takes back its own.
    const auto back = std::find_if(SystemProducts().begin(), SystemProducts().end(), [](CProduct* product) {
        return product->GetProductType() == ProductRoles::LurvoModel1();
    });
    ASSERT_NE(back, SystemProducts().end());
    CItem* legendBack = (*back)->GetRootItem()->Find("Tuner\\1\\Legend");
    ASSERT_NE(legendBack, nullptr);
    EXPECT_EQ(legendBack->GetText(), "JAZZ");
    EXPECT_TRUE((*back)->GetImage() == image);
}

TEST_F(SpeakerCalibrationTest, AHovanAndAFalvoEnterThroughTheStoredItemAndEndFromTheFrontPanel)
{
    for (const CProductType* type : {ProductRoles::Hovan(), ProductRoles::Falvo()}) {
        SCOPED_TRACE(CProductType::GetName(type));
        DestroySystem();
        CProduct* product = MakeSystem(type);
        if (type == ProductRoles::Falvo()) {
            // Offered only while the Falvo is in surround mode.
            CItem* application = product->GetRootItem()->Find("Audio\\Application");
            ASSERT_NE(application, nullptr);
            application->SetValue(0);
            EXPECT_FALSE(ShowPage(product).IsAvailable());
            page.reset();
            application->SetValue(4);
        }
        Page& shown = ShowPage(product);
        ASSERT_TRUE(shown.IsAvailable());
        const std::size_t before = CalibrationCommands().size();
        ASSERT_TRUE(shown.Start(0));
        ASSERT_TRUE(WaitFor([&] { return KeysShown(); })) << ::testing::PrintToString(StatusLines(shown));
        EXPECT_EQ(shown.GetState(), Page::Calibrating);
        CItem* mode = product->GetItem("Calibration mode");
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->GetValue(), 0) << "the document keeps 0; the product got 1";
        if (type == ProductRoles::Falvo()) {
            EXPECT_EQ(shown.GetDisplayLine(), nullptr);
            QTest::mouseClick(shown.GetKey(Page::IDC_DIGIT_0 + 3), Qt::LeftButton);
            QTest::mouseClick(shown.GetKey(Page::IDC_ENTER), Qt::LeftButton);
        } else {
            QTest::mouseClick(shown.GetKey(Page::IDC_MENU_UP), Qt::LeftButton);
        }
        // Off on the front panel: the controller says it has reset.
        controller.SendDisplayLine("ready", 1'500'000);
        ASSERT_TRUE(WaitFor([&] { return RunOver(); }));
        std::vector<std::string> commands = CalibrationCommands();
        commands.erase(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(commands, type == ProductRoles::Falvo() ? (std::vector<std::string>{"N3", "EN"})
                                                          : (std::vector<std::string>{"MP"}));
        const std::string name = product->GetDefaultName();
        EXPECT_TRUE(Has(StatusLines(shown), "The Orvane " + name + " is now reset. Fetching..."))
            << ::testing::PrintToString(StatusLines(shown));
        EXPECT_EQ(shown.GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(shown));
        page.reset();
    }
}

// An Exit the controller never takes (its input is lost) is an error of the
// run: said in a box under the program's caption and counted, so the run
// that ends later from the front panel reports that the fetch failed.
TEST_F(SpeakerCalibrationTest, AnExitTheControllerDoesNotTakeIsAnErrorOfTheRun)
{
    CProduct* tavin = MakeSystem(ProductRoles::TavinV6());
    Page& shown = ShowPage(tavin);
    ASSERT_TRUE(shown.Start(0));
    ASSERT_TRUE(WaitFor([&] { return KeysShown(); }));
    const unsigned errors = Util::GetReportCounts().errors;
    const std::size_t asked = CResponder::Instance().Asked().size();
    controller.Product().InjectFault(TestSupport::SimulatedProduct::Fault::DroppedInput, controller.Product().Now());
    QTest::mouseClick(shown.GetExitButton(), Qt::LeftButton);
    controller.Product().ClearFaults();

    ASSERT_EQ(CResponder::Instance().Asked().size(), asked + 1) << ::testing::PrintToString(Captions());
    const MFCUtil::Question& box = CResponder::Instance().Asked().back();
    EXPECT_FALSE(MFCUtil::CAppBase::GetAppName().empty());
    EXPECT_EQ(box.caption.toStdString(), MFCUtil::CAppBase::GetAppName());
    EXPECT_TRUE(box.text.contains("\"SB\"")) << box.text.toStdString();
    EXPECT_EQ(Util::GetReportCounts().errors, errors + 1);
    EXPECT_EQ(shown.GetState(), Page::Calibrating) << "the controller is still calibrating";
    EXPECT_FALSE(Has(StatusLines(shown), "Please wait for the Orvane " + tavin->GetDefaultName() + " to reset..."));

    // Off on the front panel: the run ends, and the Exit's error counts.
    controller.SendDisplayLine("ready", 1'500'000);
    ASSERT_TRUE(WaitFor([&] { return RunOver(); }));
    EXPECT_TRUE(Has(Captions(), "Fetch Failed")) << ::testing::PrintToString(Captions());
    EXPECT_EQ(shown.GetState(), Page::Idle);
}

TEST_F(SpeakerCalibrationTest, StopEndsThePollingAtOnceLeavesCalibrationModeWaitsForTheResetAndFreesTheLink)
{
    Page& shown = ShowPage(MakeSystem(ProductRoles::TavinV6()));
    ASSERT_TRUE(shown.Start(0));
    ASSERT_TRUE(WaitFor([&] { return KeysShown(); }));
    CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
    shown.OnCancelCommand();
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return RunOver(); }, 30000)) << "the polling ends at once";
    // The simulated controller reads the line on its own thread: the last
    // command may reach it just after the run is over.
    EXPECT_TRUE(UiCheck::WaitUntil([&] { return CalibrationCommands().back() == "SB"; }, 30000))
        << "told to leave calibration mode, last command " << CalibrationCommands().back();
    EXPECT_TRUE(Has(Captions(), "Fetch Failed")) << ::testing::PrintToString(Captions());
    EXPECT_EQ(shown.GetState(), Page::Idle);
    EXPECT_FALSE(shown.GetExitButton()->isVisible());
    // The run ended once the controller had reset: nothing it said on its
    // way out is left for the next operation, and a key goes through at once.
    EXPECT_EQ(GetSerialLine().ReadLine(3000), "");
    EXPECT_TRUE(shown.SendRemoteKey("MP"));
}

// The page's own lines go through the run's queue: a Stop pressed just as
// the Tavin says it is in calibration mode, before the window has shown the
// page's line about it, still finds that line before the one that ends the
// run.
TEST_F(SpeakerCalibrationTest, APagesLineFromJustBeforeAStopComesBeforeTheLineThatEndsTheRun)
{
    CProduct* tavin = MakeSystem(ProductRoles::TavinV6());
    Page& shown = ShowPage(tavin);
    // The controller takes "!C" but says it is in calibration mode only when
    // the test sends its prompt.
    controller.Product().SetHandler("!C", [](const std::string&) { return std::string("Bye"); });
    ASSERT_TRUE(shown.Start(0));
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> commands = CalibrationCommands();
        return !commands.empty() && commands.front() == "!C";
    }));
    // From here on no event is handled until the Stop has been pressed.
    controller.SendDisplayLine(".", 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown.GetState() != Page::Calibrating && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(shown.GetState(), Page::Calibrating);
    // The worker hands its line over just after the state has changed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
    QTest::mouseClick(shown.GetStartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return RunOver(); }));
    QTest::qWait(100);  // anything still on its way to the window arrives
    const std::vector<std::string> lines = StatusLines(shown);
    const auto entered =
        std::find(lines.begin(), lines.end(), "The Orvane " + tavin->GetDefaultName() + " is now in calibration mode.");
    ASSERT_NE(entered, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_LT(std::size_t(entered - lines.begin()) + 1, lines.size())
        << "the line that ends the run is not the last: " << ::testing::PrintToString(lines);
}

TEST_F(SpeakerCalibrationTest, KeysGoThroughWhileDisplayLinesStreamIn)
{
    Page& shown = ShowPage(MakeSystem(ProductRoles::TavinV6()));
    ASSERT_TRUE(shown.Start(0));
    ASSERT_TRUE(WaitFor([&] { return KeysShown(); }));
    // The front panel in use: a display line sets off as each key reaches
    // the controller, 0 to 15 ms after its first byte, and the next key
    // follows a tenth of a second after the answer on the controller's
    // clock. The keys get the line between the worker's reads; one whose
    // echo meets a streamed line is lost, as a real one would be.
    int through = 0;
    for (int press = 0; press < 30; ++press) {
        controller.SendDisplayLineWithNextKey("Noise " + std::to_string(press), (press % 4) * 5'000);
        through += shown.SendRemoteKey(press % 2 ? "MR" : "ML") ? 1 : 0;
        const std::int64_t answered = controller.Product().Now();
        ASSERT_TRUE(WaitFor([&] { return controller.Product().Now() > answered + 100'000; }));
    }
    EXPECT_GT(through, 15);
    EXPECT_LT(through, 30) << "no echo met a streamed line";
    // Once the line has been quiet for longer than the worker's read and its
    // pause, what a lost key left half said has been read, and a line from
    // the panel reaches the display as it was sent.
    const std::int64_t quiet = controller.Product().Now() + 2'500'000;
    ASSERT_TRUE(WaitFor([&] { return controller.Product().Now() > quiet; }));
    controller.SendDisplayLine("Noise end", 0);
    EXPECT_TRUE(WaitFor([&] { return shown.GetDisplayLine()->text() == "Noise end"; }))
        << shown.GetDisplayLine()->text().toStdString();
    // And every key goes through.
    EXPECT_TRUE(shown.SendRemoteKey("MP"));
    EXPECT_TRUE(shown.SendRemoteKey("MM"));
    QTest::mouseClick(shown.GetExitButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return RunOver(); }));
    EXPECT_EQ(shown.GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(shown));
}

TEST_F(SpeakerCalibrationTest, ALineCutMidRunEndsItAtOnceSayingThePortWentWithTheAdviceToFetchByHand)
{
    Page& shown = ShowPage(MakeSystem(ProductRoles::TavinV6()));
    ASSERT_TRUE(shown.Start(0));
    ASSERT_TRUE(WaitFor([&] { return KeysShown(); }));
    controller.Product().InjectFault(TestSupport::SimulatedProduct::Fault::CutLine, controller.Product().Now());
    const std::size_t asked = CResponder::Instance().Asked().size();
    // A key is lost without a word.
    EXPECT_FALSE(shown.SendRemoteKey("MP"));
    EXPECT_EQ(CResponder::Instance().Asked().size(), asked);
    // The port is gone: the run ends by itself, saying so, with the advice to
    // fetch by hand once the line is back.
    ASSERT_TRUE(WaitFor([&] { return RunOver(); }));
    EXPECT_EQ(shown.GetCompletedRuns(), 0);
    EXPECT_TRUE(Has(Captions(), "Fetch Failed")) << ::testing::PrintToString(Captions());
    const std::vector<std::string> lines = StatusLines(shown);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("The connection to the product on ", 0) == 0 && line.find("serial cable") != std::string::npos;
    })) << ::testing::PrintToString(lines);
    EXPECT_EQ(shown.GetState(), Page::Idle);
    EXPECT_TRUE(shown.GetList().isVisible());
}

TEST_F(SpeakerCalibrationTest, TheListShowsTheCalibrationOrderAndEditsOffline)
{
    CProduct* hovan = MakeSystem(ProductRoles::Hovan());
    CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    Page& shown = ShowPage(hovan);
    CSpeakerCalibrationList& list = shown.GetList();
    ASSERT_EQ(list.GetRowCount(), 4);
    auto rowOf = [&](const CSpeaker* speaker) {
        for (int row = 0; row < list.GetRowCount(); ++row)
            if (list.GetSpeaker(row) == speaker)
                return row;
        return -1;
    };
    struct Case {
        const CSpeaker* speaker;
        const char* order;
    };
    for (const Case& c : {Case{CSpeaker::GetSpeakerAt(SP::FrontLeft), "1"},
                          Case{CSpeaker::GetSpeakerAt(SP::FrontCentre), "2"},
                          Case{CSpeaker::GetSpeakerAt(SP::FrontRight), "3"},
                          Case{CSpeaker::GetSubwooferAt(SP::FrontCentre), "4"}})
        EXPECT_EQ(list.GetCellText(rowOf(c.speaker), list.orderColumn), c.order);
    // Sorted by the calibration order.
    EXPECT_EQ(list.GetSpeaker(0), CSpeaker::GetSpeakerAt(SP::FrontLeft));
    const int centre = rowOf(CSpeaker::GetSpeakerAt(SP::FrontCentre));
    EXPECT_EQ(list.GetCellText(centre, list.speakerColumn),
              CProductType::GetName(SpeakerRoles::GenericActive()) + " [C]");
    EXPECT_TRUE(list.IsCellDisabled(centre, list.orderColumn));
    EXPECT_TRUE(list.IsCellDisabled(centre, list.speakerColumn));
    EXPECT_FALSE(list.IsCellDisabled(centre, list.levelColumn));

    // An offline edit goes into the controller's item: a click on the cell
    // opens its editor, the spin raises the value, Enter commits it.
    CItem* level = CSpeaker::GetSpeakerAt(SP::FrontCentre)->GetOutputItem()->Find("Level");
    const Util::String before = level->GetText();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.GetCellRect(centre, list.levelColumn).center());
    auto* editor = dynamic_cast<CIntegerEdit*>(MFCUtil::GetCurrentCellEdit());
    ASSERT_NE(editor, nullptr);
    for (int step = 0; step < 3; ++step)
        editor->Spin(1);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(MFCUtil::CListCtrlBase::IsCellEditActive());
    EXPECT_NE(level->GetText(), before);
    EXPECT_EQ(list.GetCellText(rowOf(CSpeaker::GetSpeakerAt(SP::FrontCentre)), list.levelColumn), level->GetText());
    // The size of a loudspeaker without a crossover cannot be set: with large
    // fronts and a small centre in every layout, only the centre and the
    // subwoofer have a size.
    ASSERT_GE(list.sizeColumn, 0);
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        ASSERT_TRUE(CBassConfig::Get(layout).Select(CBassConfig::Large, CBassConfig::Small, 0, false, false, 2));
    list.Refresh();
    struct SizeCase {
        const char* what;
        const CSpeaker* speaker;
        bool sized;
    };
    for (const SizeCase& c : {SizeCase{"front left", CSpeaker::GetSpeakerAt(SP::FrontLeft), false},
                              SizeCase{"front right", CSpeaker::GetSpeakerAt(SP::FrontRight), false},
                              SizeCase{"centre", CSpeaker::GetSpeakerAt(SP::FrontCentre), true},
                              SizeCase{"subwoofer", CSpeaker::GetSubwooferAt(SP::FrontCentre), true}}) {
        SCOPED_TRACE(c.what);
        const int row = rowOf(c.speaker);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.GetCellText(row, list.sizeColumn) == "n/a", !c.sized);
        EXPECT_EQ(list.IsCellDisabled(row, list.sizeColumn), !c.sized);
    }

    // A loudspeaker whose output folder lacks the item of a column shows an
    // empty cell that cannot be edited.
    CSpeaker* right = CSpeaker::GetSpeakerAt(SP::FrontRight);
    ASSERT_NE(right->GetOutputItem(), hovan->GetRootItem()->Find("Outputs")->GetFolder(0));
    DeleteItemTree(right->GetOutputItem()->Find("Distance"));
    list.Refresh();
    const int lacking = rowOf(right);
    EXPECT_EQ(list.GetCellText(lacking, list.distanceColumn), "");
    EXPECT_TRUE(list.IsCellDisabled(lacking, list.distanceColumn));
    EXPECT_FALSE(list.CanEditCell(lacking, list.distanceColumn));
    EXPECT_FALSE(list.GetCellText(rowOf(CSpeaker::GetSpeakerAt(SP::FrontLeft)), list.distanceColumn).empty());
}
