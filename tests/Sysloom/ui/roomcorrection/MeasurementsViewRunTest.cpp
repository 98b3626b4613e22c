// The room correction page as the program has it: its own measurement run and
// dialogs, over the program's serial link to a controller on a pseudo-terminal
// that measures a made-up room. Start measures every channel, builds a profile
// and stores it (into developer mode's simulated product too); a channel
// measured on its own; a Stop and a cut line in the middle of a run, and what
// the clean-up leaves behind.

#include "products/RoomCorrectionImage.h"
#include "products/RoomProduct.h"
#include "RoomWindowsFixture.h"

#include "comms/MaintenanceData.h"
#include "comms/OrletFile.h"
#include "document/ConfigDoc.h"
#include "document/MeasurementCards.h"
#include "foundation/CancelToken.h"
#include "foundation/SerialLog.h"
#include "platform/Clock.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/ProfileStore.h"
#include "roomcorrection/RoomCorrectionSeam.h"
#include "roomcorrection/SimulatedMeasuring.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"
#include "model/products/TypeFlags.h"
#include "support/StopMoment.h"
#include "support/TestFiles.h"
#include "ui/roomcorrection/MeasurementsListCtrl.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "ui/roomcorrection/MeasuringDialogs.h"
#include "ui/roomcorrection/ProfilesListCtrl.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"
#include "uicheck/ActiveReader.h"
#include "uicheck/WaitUntil.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace Tulme;
using MFCUtil::CResponder;
using TestSupport::RoomProduct;
using TestSupport::StopMoment;

namespace {

constexpr const char* lineIdentity = "KLV-30\rS/N 12345";

// The program's document as far as the page needs it: its measurement card is
// the controller's own, and connecting opens the program's link on the
// product's terminal.
class LinkedDocument : public CConfigDoc {
public:
    LinkedDocument(MFCUtil::COrletFile& link, std::string path) : link(link), path(std::move(path))
    {
        SetMeasurementCard(MeasurementCardRows().back().cardType, 0);
    }
    void ConnectToProduct(CProduct*, const Util::String&, bool identify) override
    {
        link.Open(path.c_str(), !identify, true);
    }

private:
    MFCUtil::COrletFile& link;
    std::string path;
};

// The controller at the far end of the program's link.
struct RoomLine {
    static RoomProduct::Room Room()
    {
        RoomProduct::Room room;
        room.modes = FixtureRoom();
        return room;
    }

    // Its erases blank the 64 KiB segments they name, as flash does.
    static Simulation::BootLoader::Options LoaderOptions()
    {
        Simulation::BootLoader::Options options;
        options.segmentBytes = 0x10000;
        return options;
    }

    TestSupport::SimulatedProduct simulated{lineIdentity};
    Platform::ScopedClock clock{simulated.Clock()};
    TestSupport::BootLoader loader{simulated, LoaderOptions()};
    RoomProduct product{simulated, loader, true, Room()};
    MFCUtil::COrletFile link;
};

// Holds the run at the count-th command line the product takes that begins
// with the command.
void HoldAtLine(RoomProduct& product, StopMoment& moment, const std::string& command, int count)
{
    auto seen = std::make_shared<int>(0);  // under the product's lock
    product.OnLine([&moment, command, count, seen](const std::string& text) {
        if (text.rfind(command, 0) == 0 && ++*seen == count)
            moment.Hold();
    });
}

// Holds the run at the count-th block of a store the boot loader takes.
void HoldAtStoredBlock(TestSupport::BootLoader& loader, StopMoment& moment, int count)
{
    loader.OnStoredBlock([&moment, count](int stored) {
        if (stored == count)
            moment.Hold();
    });
}

// Makes the first profile the run makes (its filters are built next) the
// moment, once it is there.
bool ReachFirstProfile(StopMoment& moment, const NoticeLog& made)
{
    return UiCheck::WaitUntil(
        [&] { return moment.reached = std::count(made.codes.begin(), made.codes.end(), ProfileAdded) > 0; }, 60000);
}

class MeasurementsViewRunTest : public RoomWindowsTest {
protected:
    void SetUp() override
    {
        RoomWindowsTest::SetUp();
        // An image other than the placeholder is in place: the product takes
        // the profiles.
        TestSupport::WriteFile(dataFolder / "RoomCorrection.img", TestSupport::RoomCorrectionImage());
        line = std::make_unique<RoomLine>();
        SetProductLink(&line->link);
        configDoc = std::make_unique<LinkedDocument>(line->link, line->simulated.SlavePath());
        retries = CConfigDoc::GetRetries();
        CConfigDoc::GetRetries() = 1;
        CMeasurementsView::Steps() = {};
        RegisterMeasurementSteps();
    }
    void TearDown() override
    {
        page.reset();
        CMeasurementsView::Steps() = {};
        CConfigDoc::GetRetries() = retries;
        configDoc.reset();
        SetModelDocument(&document);
        SetProductLink(&link);
        line->link.Close(true);
        line.reset();
        RoomWindowsTest::TearDown();
    }
    CMeasurementsView& Page() { return ShownPage(page, controller); }
    std::vector<std::string> StatusLines()
    {
        std::vector<std::string> lines;
        const MFCUtil::CStatusListBox& list = Page().GetStatusPane()->GetStatusList();
        for (int index = 0; index < list.GetLineCount(); ++index)
            lines.push_back(list.GetLine(index).text);
        return lines;
    }
    bool HasLine(const std::string& text)
    {
        const std::vector<std::string> lines = StatusLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // Waits until the page is idle with the line shown (the last line of an
    // operation, or of the clean-up that followed it).
    void WaitForLine(const std::string& text)
    {
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return !Page().IsRunning() && !Page().HasWorker() && HasLine(text); },
                                    120000))
            << "running " << Page().IsRunning() << ", worker " << Page().HasWorker() << ", every line:\n"
            << EveryLine();
    }
    // Every line shown, one a line (a printed list stops at its 32nd).
    std::string EveryLine()
    {
        std::string text;
        for (const std::string& shown : StatusLines())
            text += shown + "\n";
        return text;
    }
    void ClickStart() { QTest::mouseClick(Page().GetStartButton(), Qt::LeftButton); }
    std::vector<int> LayoutChannelList()
    {
        std::vector<int> channels;
        for (int channel = 0; channel < CLayout::channelCount; ++channel)
            if (CLayout::At(0).HasChannel(channel))
                channels.push_back(channel);
        return channels;
    }
    bool ProductBackToNormal()
    {
        const RoomProduct::State state = line->product.GetState();
        return !state.roomMode && !state.hv && state.volume == 65;
    }
    std::vector<unsigned char> StoredBlockArea() { return line->loader.Memory(Maintenance::FindArea(10)->code); }

    std::unique_ptr<RoomLine> line;
    std::unique_ptr<LinkedDocument> configDoc;
    std::unique_ptr<CMeasurementsView> page;
    int retries = 3;
};

TEST_F(MeasurementsViewRunTest, StartMeasuresEveryChannelBuildsAProfileAndStoresIt)
{
    CMeasurementsView& view = Page();
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [](QWidget* shown) {
        EXPECT_NE(dynamic_cast<CDialogBeginMeasurement*>(shown), nullptr);
    });
    prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
    ClickStart();
    WaitForLine("Measurement completed successfully.");
    prompt.ExpectScriptDone();

    // Every loudspeaker measured: the samples are the product's, bit for bit.
    ASSERT_EQ(CMeasurement::GetCount(), 1);
    const CMeasurement& automatic = *CMeasurement::GetAt(0);
    EXPECT_EQ(automatic.GetName(), "Auto");
    const std::vector<int> channels = LayoutChannelList();
    ASSERT_EQ(channels.size(), 3u);
    for (int channel : channels) {
        SCOPED_TRACE(channel);
        const CChannelRecord& record = automatic.GetChannelRecord(0, channel);
        EXPECT_EQ(record.samples, line->product.Samples(channel));
        EXPECT_EQ(record.Fs, 3000.0);
        EXPECT_EQ(record.power, RoomProduct::PowerOf(channel));
        EXPECT_EQ(record.SNR, RoomProduct::SNROf(channel));
        EXPECT_EQ(line->product.GetState().measured.at(channel), 1);
    }
    EXPECT_EQ(view.GetMeasurementsList().GetCellText(0, 1), "L,R,C");
    EXPECT_TRUE(ProductBackToNormal());
    EXPECT_FALSE(line->link.IsOpen());

    // One profile, with cuts at the room's two long modes, stored in the product.
    ASSERT_EQ(CProfile::GetCount(), 1);
    const CProfile& built = *CProfile::GetAt(0);
    bool low = false;
    bool high = false;
    for (int k = 0; k < built.GetBiquadCount(); ++k) {
        low = low || std::abs(built.GetBiquad(k)->Fc - fixtureModeLow) <= 2;
        high = high || std::abs(built.GetBiquad(k)->Fc - fixtureModeHigh) <= 2;
    }
    EXPECT_TRUE(low && high);
    Util::Buffer block;
    ASSERT_TRUE(CProfile::MakeBlock(block));
    const std::vector<unsigned char> stored = StoredBlockArea();
    ASSERT_GE(stored.size(), 0x18000 + block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), stored.begin() + 0x18000));
    EXPECT_TRUE(HasLine("Storing room correction profile data..."));
}

// A run started by the keys keeps them on Stop to its end, and a reader hears
// no focus anywhere else, nor anything of what is not shown: the "Auto"
// measurement's row, remade as each loudspeaker is measured, tells it
// nothing.
TEST_F(MeasurementsViewRunTest, DuringARunTheKeysStayOnStopAndAReaderHearsNoOtherFocus)
{
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    CMeasurementsView& view = Page();
    QPushButton* stop = view.GetStartButton();
    QApplication::setActiveWindow(stop->window());
    stop->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), stop);
    // What the Begin dialog's own controls tell is its own; the run's begins as it closes.
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget*) {
        reader.focus.clear();
        reader.heard.clear();
    });
    prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
    // The run's span: from its start to the first move of the keys after its end.
    bool started = false;
    std::size_t heardDuringRun = reader.focus.size();
    bool runOver = false;
    QObject span;
    QObject::connect(qApp, &QApplication::focusChanged, &span, [&](QWidget*, QWidget*) {
        if (started && !view.IsRunning())
            runOver = true;
        if (!runOver)
            heardDuringRun = reader.focus.size();
    });
    QTest::keyClick(stop, Qt::Key_Space);
    std::vector<std::string> keysElsewhere;
    ASSERT_TRUE(UiCheck::WaitUntil(
        [&] {
            started = started || view.IsRunning();
            // While the Begin dialog's window gives the activation back no widget holds the keys.
            if (view.IsRunning() && QApplication::activeWindow() == stop->window() &&
                QApplication::focusWidget() != stop)
                keysElsewhere.push_back(QApplication::focusWidget()
                                            ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
            if (!runOver)
                heardDuringRun = reader.focus.size();
            return !view.IsRunning() && !view.HasWorker() && HasLine("Measurement completed successfully.");
        },
        120000))
        << EveryLine();
    prompt.ExpectScriptDone();
    EXPECT_TRUE(started);
    EXPECT_EQ(keysElsewhere, std::vector<std::string>{});
    std::vector<std::string> heardElsewhere;
    for (std::size_t at = 0; at < heardDuringRun && at < reader.focus.size(); ++at)
        if (reader.focus[at].object != stop)
            heardElsewhere.push_back(reader.focus[at].what);
    EXPECT_EQ(heardElsewhere, std::vector<std::string>{});
    std::vector<std::string> notShown;
    for (const UiCheck::ActiveReader::Event& event : reader.heard)
        if (UiCheck::ActiveReader::Spoken(event.type) && !event.shown)
            notShown.push_back(event.what);
    EXPECT_EQ(notShown, std::vector<std::string>{});
}

// Developer mode: the product is simulated, and the program's own simulated
// controller (on the test's clock) stands in for it.
class DeveloperMode {
public:
    explicit DeveloperMode(const char* identity = "KLV-30", bool hovan = true)
    {
        MFCUtil::COrletFile::SetSimulation(identity, 0, 0);
        auto made = std::make_unique<Simulation::MeasuringController>(identity, hovan, false);
        controller = made.get();
        controller->Product().SendRepliesWhole(true);
        clock.emplace(controller->Product().Clock());
        Simulation::ReplaceSimulatedMeasuringController(std::move(made));
    }
    ~DeveloperMode()
    {
        clock.reset();
        Simulation::ReplaceSimulatedMeasuringController(nullptr);
        MFCUtil::COrletFile::SetSimulation({}, 0, 0);
    }
    DeveloperMode(const DeveloperMode&) = delete;
    DeveloperMode& operator=(const DeveloperMode&) = delete;

    Simulation::MeasuringController* controller = nullptr;

private:
    std::optional<Platform::ScopedClock> clock;
};

TEST_F(MeasurementsViewRunTest, InDeveloperModeStartMeasuresTheSimulatedRoomAndStoresTheProfile)
{
    DeveloperMode developer;
    Simulation::RoomProduct& room = developer.controller->Room();
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [](QWidget* shown) {
        EXPECT_NE(dynamic_cast<CDialogBeginMeasurement*>(shown), nullptr);
    });
    prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
    ClickStart();
    // The simulated product warns that it is one ("Simulating IO to ...").
    WaitForLine("Measurement completed with warnings.");
    EXPECT_FALSE(HasLine("Measurement failed."));
    prompt.ExpectScriptDone();

    ASSERT_EQ(CMeasurement::GetCount(), 1);
    const CMeasurement& automatic = *CMeasurement::GetAt(0);
    for (int channel : LayoutChannelList()) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(automatic.GetChannelRecord(0, channel).samples, room.Samples(channel));
        EXPECT_EQ(room.GetState().measured.at(channel), 1);
    }
    const Simulation::RoomProduct::State after = room.GetState();
    EXPECT_TRUE(!after.roomMode && !after.hv && after.volume == 65);
    EXPECT_TRUE(line->simulated.Received().empty());
    EXPECT_FALSE(line->link.IsOpen());

    // The profile, with its cuts, went into the simulated product's memory files.
    ASSERT_EQ(CProfile::GetCount(), 1);
    EXPECT_GT(CProfile::GetAt(0)->GetBiquadCount(), 0);
    Util::Buffer block;
    ASSERT_TRUE(CProfile::MakeBlock(block));
    MFCUtil::COrletFile files;
    files.Open("", true, false);
    std::vector<unsigned char> stored(block.size());
    files.Read(10, 0x18000, stored.data(), int(stored.size()), nullptr);
    files.Close(true);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), stored.begin()));

    // The made-up room's responses are saved as they were measured.
    ReportLog saved;
    WriteTulmeText();
    EXPECT_TRUE(saved.At(1).empty()) << ::testing::PrintToString(saved.At(1));
}

TEST_F(MeasurementsViewRunTest, InDeveloperModeA9TV60StoresItsProfilesWhereItsFetchFindsThem)
{
    page.reset();
    UseController(ProductRoles::TavinV8());
    ASSERT_FALSE(controller->IsHovanFamily());
    PlaceThreeFronts();
    DeveloperMode developer("9TV60", false);
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
    prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
    ClickStart();
    WaitForLine("Measurement completed with warnings.");
    EXPECT_FALSE(HasLine("Measurement failed."));
    ASSERT_EQ(CProfile::GetCount(), 1);
    const Util::Buffer directory = CProfile::MakeDirectory();
    for (const std::string& text : StatusLines())
        EXPECT_EQ(text.find("not written"), std::string::npos) << text;

    // A later Fetch reads the directory back from the simulated product.
    std::fill(Controller().GetProfileBlock().begin(), Controller().GetProfileBlock().end(), 0);
    line->link.Open("", true, false);
    Controller().ReadTypeDirectoryKeepingImage(nullptr, nullptr);
    line->link.Close(true);
    EXPECT_TRUE(std::equal(directory.begin(), directory.end(), Controller().GetProfileBlock().begin()));
}

TEST_F(MeasurementsViewRunTest, ANewMeasurementMeasuresTheChosenLoudspeakerOnly)
{
    const int chosen = LayoutChannelList().at(1);
    Page();
    // Speakers to Measure: only the second loudspeaker stays ticked.
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget* shown) {
        auto* speakers = dynamic_cast<CDialogSelectMeasurementChannels*>(shown);
        ASSERT_NE(speakers, nullptr);
        MFCUtil::CListCtrlBase& list = *speakers->GetList();
        for (int row = 0; row < list.GetRowCount(); ++row)
            list.SetItemCheck(row, row == 1);
        speakers->OnKickIdle();
    });
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
    Page().OnCommand(CMeasurementsListCtrl::ID_NEW);
    WaitForLine("Measurement completed successfully.");

    ASSERT_EQ(CMeasurement::GetCount(), 1);
    const CMeasurement& measurement = *CMeasurement::GetAt(0);
    for (int channel : LayoutChannelList())
        EXPECT_EQ(measurement.GetSamples(0, channel) != nullptr, channel == chosen) << channel;
    EXPECT_EQ(line->product.GetState().measured, (std::map<int, int>{{chosen, 1}}));
    EXPECT_TRUE(ProductBackToNormal());
    EXPECT_FALSE(line->link.IsOpen());
    EXPECT_EQ(CProfile::GetCount(), 0);
}

// The serial log from its last "*** Aborted" on; empty without one.
std::string LogFromTheAbort()
{
    const std::string log = TestSupport::ReadFile(WinUtil::CSerial::LogStream::GetPath().c_str());
    const std::size_t aborted = log.rfind("*** Aborted");
    return aborted == std::string::npos ? std::string() : log.substr(aborted);
}

TEST_F(MeasurementsViewRunTest, AStopOrACutLineKeepsWhatWasMeasuredAndTheCleanUpFollows)
{
    struct Case {
        const char* name;
        bool stop;                 // Stop when the second loudspeaker is chosen; else its transfer is cut
        bool inTransfer;           // Stop while the second loudspeaker's response is read
        std::string finalLine;     // the clean-up's last line
        const char* cleanupLine;   // what the clean-up said
        bool productRestored;
    };
    const Case cases[] = {
        {"stop", true, false, "Cleanup completed successfully.", "Attempting to reset product state...", true},
        {"stop in the transfer", true, true, "Cleanup completed successfully.",
         "Attempting to reset product state...", true},
        // The failure line says what the run's store wrote first.
        {"cut line", false, false, std::string("Measurement failed. ") + storeWrittenBeforeStopText,
         "Cleanup failed. Please turn the power to the product off and then on again.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::vector<int> channels = LayoutChannelList();
        const int second = channels.at(1);
        // The product holds on to the second loudspeaker's selection until the
        // Stop has gone out, so that the run ends right after it.
        StopMoment moment;
        const std::string selectSecond = Util::String::Format("%%900%02X", 1u << second).c_str();
        bool secondChosen = false;  // under the product's lock
        if (c.stop && c.inTransfer) {
            line->product.OnLine([&, selectSecond](const std::string& text) {
                secondChosen = secondChosen || text == selectSecond;
            });
            // Some forty blocks into the second loudspeaker's response.
            line->product.OnAcknowledge([&](int count) {
                if (secondChosen && count == 40)
                    moment.Hold();
            });
        } else if (c.stop) {
            line->product.OnLine([&, selectSecond](const std::string& text) {
                if (text == selectSecond)
                    moment.Hold();
            });
        } else {
            line->product.SetFault(second, RoomProduct::Fault::CutLine);
        }
        CMeasurementsView& view = Page();
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
        ClickStart();
        if (c.stop)
            moment.Stop(view);
        WaitForLine(c.finalLine);
        if (c.stop) {
            // Start stored the settings first, whole: the lines say so, not
            // that the run was simply aborted.
            EXPECT_TRUE(HasLine(storeWrittenBeforeStopText)) << ::testing::PrintToString(StatusLines());
            EXPECT_FALSE(HasLine("Successfully aborted measurement.")) << ::testing::PrintToString(StatusLines());
        }
        EXPECT_TRUE(HasLine(c.cleanupLine)) << ::testing::PrintToString(StatusLines());
        EXPECT_EQ(view.GetOperation(), CMeasurementsView::OP_CLEANUP);

        // The first loudspeaker's response stays in the set; nothing after it
        // was measured, built or stored.
        ASSERT_EQ(CMeasurement::GetCount(), 1);
        const CMeasurement& automatic = *CMeasurement::GetAt(0);
        EXPECT_EQ(automatic.GetChannelRecord(0, channels[0]).samples, line->product.Samples(channels[0]));
        EXPECT_EQ(automatic.GetSamples(0, second), nullptr);
        EXPECT_EQ(line->product.GetState().measured.count(second), c.stop && !c.inTransfer ? 0u : 1u);
        EXPECT_EQ(line->product.GetState().measured.count(channels[2]), 0u);
        EXPECT_EQ(automatic.GetSamples(0, channels[2]), nullptr);
        EXPECT_EQ(CProfile::GetCount(), 0);
        const std::vector<unsigned char> stored = StoredBlockArea();
        EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](unsigned char b) { return b == 0; }));
        EXPECT_EQ(ProductBackToNormal(), c.productRestored);
        EXPECT_FALSE(line->link.IsOpen());
        if (c.stop) {
            // The log goes on past the abort with the clean-up and the link's close.
            const std::string afterAbort = LogFromTheAbort();
            for (const char* told : {"Cleanup...", "End cleanup", "Closing "})
                EXPECT_NE(afterAbort.find(told), std::string::npos) << told << " in:\n" << afterAbort;
        }
    }
}

// The page going away in the middle of a run stops the run before it waits
// for its end: the worker, which hands its steps to the window, never waits on
// a window that waits on it.
TEST_F(MeasurementsViewRunTest, APageThatGoesAwayMidRunStopsTheRunFirst)
{
    const int second = LayoutChannelList().at(1);
    const std::string selectSecond = Util::String::Format("%%900%02X", 1u << second).c_str();
    StopMoment moment;
    line->product.OnLine([&, selectSecond](const std::string& text) {
        if (text == selectSecond)
            moment.Hold();
    });
    CMeasurementsView& view = Page();
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
    ClickStart();
    moment.Reach(view);

    // An end that waits for ever is told and ends the test program (a ceiling
    // for the failure, not a pace).
    std::promise<void> gone;
    std::thread watchdog([waited = gone.get_future()] {
        if (waited.wait_for(std::chrono::seconds(120)) == std::future_status::timeout) {
            std::fprintf(stderr, "The page that went away still waits for its run's worker.\n");
            std::abort();
        }
    });
    page.reset();
    gone.set_value();
    watchdog.join();
    // Nothing after the moment was measured.
    EXPECT_EQ(line->product.GetState().measured.count(second), 0u);
}

// Where the product holds on to the run until the Stop has gone out.
enum class Hold {
    StoredBlock,  // the boot loader took this many blocks of a store
    Erase,        // the boot loader began to erase (the count-th time)
    Line,         // the product took the command line for the count-th time
    Block,        // the boot loader took this many ACKs since the MLS began
    ProfileMade,  // the first profile was made (the filter design follows)
};

// The stored-type region of the controller's memory, which a store erases
// and writes back.
std::vector<unsigned char> TypeRegion(const TestSupport::BootLoader& loader)
{
    std::vector<unsigned char> bytes = loader.Memory(Maintenance::FindArea(0)->code);
    bytes.resize(std::max<std::size_t>(bytes.size(), 0x80000), 0);
    return {bytes.begin() + 0x70000, bytes.begin() + 0x80000};
}

// How many bytes two images of the region differ in.
std::size_t Differences(const std::vector<unsigned char>& one, const std::vector<unsigned char>& other)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::min(one.size(), other.size()); ++i)
        count += one[i] != other[i];
    return count;
}

TEST_F(MeasurementsViewRunTest, AStopInAnyPhaseLeavesTheProductAsItWasFound)
{
    enum class Begin { Start, ProfilesStore };
    struct Case {
        const char* name;
        bool storeFirst;  // the document asks for the product's settings to go in first
        Hold hold;
        std::string line;  // Line: the command line ("first" and "second": a loudspeaker's selection)
        int count;
        int volume;  // the product's volume afterwards: -1 for never changed
        Begin begin = Begin::Start;
        bool developer = false;  // the product is simulated
    };
    const Case cases[] = {
        {"the opening store, block 1", true, Hold::StoredBlock, "", 1, -1},
        {"the opening store, at its erase", true, Hold::Erase, "", 1, -1},
        {"the opening store, block 20 (after its erase)", true, Hold::StoredBlock, "", 20, -1},
        {"before the signal", false, Hold::Line, "first", 1, 65},
        {"in a status query", false, Hold::Line, "%V", 2, 65},
        {"during the transfer", false, Hold::Block, "", 40, 65},
        {"between channels", false, Hold::Line, "second", 1, 65},
        {"building", false, Hold::ProfileMade, "", 1, 65},
        {"the closing store", false, Hold::StoredBlock, "", 1, 65},
        {"the closing store, at its erase", false, Hold::Erase, "", 1, 65},
        // Stopped once written, the product is still in its boot loader: the
        // clean-up resets it.
        {"the Profiles list's Store, at its erase", false, Hold::Erase, "", 1, 65, Begin::ProfilesStore},
        {"developer mode, after the opening store", true, Hold::Line, "first", 1, 65, Begin::Start, true},
        {"developer mode, between channels", false, Hold::Line, "second", 1, 65, Begin::Start, true},
        {"developer mode, building", false, Hold::ProfileMade, "", 1, 65, Begin::Start, true},
    };
    // What a store meant the product's memory to be: the memory after the
    // same store without a Stop (the opening store's: stopped once it is
    // done, at the first loudspeaker).
    auto meantRegion = [&](const Case& c) {
        TearDown();
        SetUp();
        configDoc->SetRoomCorrectionReset(c.storeFirst);
        CMeasurementsView& view = Page();
        StopMoment firstLoudspeaker;
        const std::string selectFirst = Util::String::Format("%%900%02X", 1u << LayoutChannelList().at(0)).c_str();
        if (c.storeFirst)
            line->product.OnLine([&](const std::string& text) {
                if (text == selectFirst)
                    firstLoudspeaker.Hold();
            });
        if (c.begin == Begin::ProfilesStore) {
            CProfile::Create(0, "Stored");
            view.ShowTab(CMeasurementsView::PROFILES_TAB);
            view.OnCommand(CProfilesListCtrl::ID_STORE);
            WaitForLine("Store completed successfully.");
        } else if (c.storeFirst) {
            CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
            ClickStart();
            firstLoudspeaker.Stop(view);
            WaitForLine("Cleanup completed successfully.");
        } else {
            CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
            prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
            ClickStart();
            WaitForLine("Measurement completed successfully.");
        }
        return TypeRegion(line->loader);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store held at any of its writes goes in whole.
        const bool erasing = c.hold == Hold::Erase || c.hold == Hold::StoredBlock;
        const std::vector<unsigned char> meant = erasing ? meantRegion(c) : std::vector<unsigned char>();
        TearDown();
        SetUp();
        std::optional<DeveloperMode> developer;
        if (c.developer)
            developer.emplace();
        configDoc->SetRoomCorrectionReset(c.storeFirst);
        const std::vector<int> channels = LayoutChannelList();
        std::string command = c.line;
        if (command == "first" || command == "second")
            command = Util::String::Format("%%900%02X", 1u << channels.at(command == "first" ? 0 : 1)).c_str();
        StopMoment moment;
        int seen = 0;  // under the product's lock
        switch (c.hold) {
        case Hold::StoredBlock: HoldAtStoredBlock(line->loader, moment, c.count); break;
        case Hold::Erase:
            line->loader.OnErase([&] {
                if (++seen == c.count)
                    moment.Hold();
            });
            break;
        case Hold::Line:
            HoldAtLine(developer ? developer->controller->Room() : line->product, moment, command, c.count);
            break;
        case Hold::Block:
            line->product.OnAcknowledge([&](int count) {
                if (count == c.count)
                    moment.Hold();
            });
            break;
        case Hold::ProfileMade: break;
        }
        const std::vector<unsigned char> before = TypeRegion(line->loader);
        CMeasurementsView& view = Page();
        NoticeLog made;
        if (c.begin == Begin::ProfilesStore) {
            CProfile::Create(0, "Stored");
            view.ShowTab(CMeasurementsView::PROFILES_TAB);
            view.OnCommand(CProfilesListCtrl::ID_STORE);
        } else {
            CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
            ClickStart();
        }
        if (c.hold == Hold::ProfileMade) {
            ASSERT_TRUE(ReachFirstProfile(moment, made));
        }
        moment.Stop(view);
        WaitForLine("Cleanup completed successfully.");
        const std::vector<std::string> lines = StatusLines();
        EXPECT_EQ(lines.back(), "Cleanup completed successfully.") << ::testing::PrintToString(lines);
        EXPECT_FALSE(HasLine("Cleanup failed. Please turn the power to the product off and then on again."));
        EXPECT_FALSE(HasLine("Cleanup failed."));

        // The product's memory is as it was, or as the store meant it (but
        // for the time the store stamps its settings with), and the lines
        // say which: never erased or half written.
        const std::vector<unsigned char> after = TypeRegion(line->loader);
        const bool asItWas = after == before;
        const bool written = HasLine(CMeasurementsView::stoppingAfterWritesText);
        if (erasing) {
            EXPECT_FALSE(asItWas);
            EXPECT_LE(Differences(after, meant), 8u);
            EXPECT_TRUE(written) << ::testing::PrintToString(lines);
        } else {
            EXPECT_TRUE(asItWas);
            EXPECT_FALSE(written) << ::testing::PrintToString(lines);
        }
        for (const std::string& text : lines)
            EXPECT_EQ(text.find("only partly written"), std::string::npos) << text;
        if (developer) {
            const Simulation::RoomProduct::State state = developer->controller->Room().GetState();
            EXPECT_TRUE(!state.roomMode && !state.hv && state.volume == c.volume);
            EXPECT_TRUE(line->simulated.Received().empty());
        } else {
            // Out of room-correction mode and the boot loader, at its own
            // volume, and the link closed.
            const RoomProduct::State state = line->product.GetState();
            EXPECT_FALSE(state.roomMode);
            EXPECT_FALSE(state.hv);
            EXPECT_EQ(state.volume, c.volume);
            EXPECT_FALSE(line->link.IsOpen());
            // It answers "ID" as the text firmware does.
            line->link.Open(line->simulated.SlavePath().c_str(), false, true);
            EXPECT_TRUE(line->link.GetProductID().IsIdentified());
        }
        line->link.Close(true);
        // No empty measurement set is left behind.
        for (int i = 0; i < CMeasurement::GetCount(); ++i)
            EXPECT_GT(CMeasurement::GetAt(i)->GetTotalMeasuredCount(), 0);
        EXPECT_EQ(view.GetMeasurementsList().GetRowCount(), CMeasurement::GetCount());
        // Nor a profile the run made and never built.
        if (c.begin == Begin::Start) {
            for (int i = 0; i < CProfile::GetCount(); ++i)
                EXPECT_GT(CProfile::GetAt(i)->GetBiquadCount(), 0);
        }
        EXPECT_EQ(view.GetProfilesList().GetRowCount(), CProfile::GetCount());
    }
}

// A run whose profiles the presets are not given, or that is stopped while
// it builds the filters, keeps its measurement in the document all the same:
// the document counts as changed, so that closing asks to save it, and the
// file saved holds it.
TEST_F(MeasurementsViewRunTest, WhatARunKeepsWithoutThePresetsTakingItLeavesTheDocumentToSave)
{
    const struct {
        const char* name;
        bool stop;  // while the first profile's filters are built
    } cases[] = {
        {"No to Apply Room Profiles", false},
        {"a Stop during Building filters", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        page.reset();
        UseController(ProductRoles::TavinV8());
        ASSERT_TRUE(controller->HasTypeFlag(TypeFlags::RoomCorrection)) << "its document keeps the records";
        PlaceThreeFronts();
        configDoc->SaveSpeakerLayout();
        DeveloperMode developer("9TV60", false);
        // The program's room correction writes the document's records.
        Tulme::RegisterModelRoomCorrection();
        const std::shared_ptr<void> unregistered(nullptr, [](void*) { SetModelRoomCorrection(nullptr); });
        configDoc->SetModifiedFlag(false);
        CMeasurementsView& view = Page();
        ASSERT_FALSE(configDoc->IsModified());
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
        if (c.stop) {
            StopMoment moment;
            NoticeLog made;
            ClickStart();
            ASSERT_TRUE(ReachFirstProfile(moment, made));
            moment.Stop(view);
            WaitForLine("Cleanup completed successfully.");
        } else {
            prompt.Expect("Apply Room Profiles", MFCUtil::IDNO);
            ClickStart();
            WaitForLine("Measurement completed with warnings.");
            prompt.ExpectScriptDone();
        }
        ASSERT_EQ(CMeasurement::GetCount(), 1);
        EXPECT_TRUE(configDoc->IsModified()) << "closing would not ask";
        EXPECT_TRUE(configDoc->ShowsModified()) << "the title would have no mark";

        const std::filesystem::path file = dataFolder / "measured.ovl";
        ASSERT_TRUE(configDoc->OnSaveDocument(file.string()));
        const std::string text = TestSupport::ReadFile(file);
        EXPECT_NE(text.find("<measurement name=\"Auto\""), std::string::npos) << text;
        EXPECT_FALSE(configDoc->IsModified());
    }
}

// The page going away at any moment of a run (a loudspeaker being measured,
// the filters being built, the closing store) brings the product back before
// it goes: out of room-correction mode and HV mode, at its own volume, the
// link closed.
TEST_F(MeasurementsViewRunTest, APageThatGoesAwayMidRunBringsTheProductBack)
{
    struct Case {
        const char* name;
        Hold hold;
    };
    const Case cases[] = {
        {"measuring", Hold::Line},
        {"building", Hold::ProfileMade},
        {"the closing store", Hold::StoredBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        configDoc->SetRoomCorrectionReset(false);
        const std::string selectSecond = Util::String::Format("%%900%02X", 1u << LayoutChannelList().at(1)).c_str();
        StopMoment moment;
        if (c.hold == Hold::Line)
            HoldAtLine(line->product, moment, selectSecond, 1);
        if (c.hold == Hold::StoredBlock)
            HoldAtStoredBlock(line->loader, moment, 1);
        CMeasurementsView& view = Page();
        NoticeLog made;
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
        ClickStart();
        if (c.hold == Hold::ProfileMade) {
            ASSERT_TRUE(ReachFirstProfile(moment, made));
        }
        moment.Reach(view);
        page.reset();
        EXPECT_TRUE(ProductBackToNormal());
        EXPECT_FALSE(line->link.IsOpen());
        if (c.hold == Hold::Line) {
            // Stopped while measuring: the log goes on past the abort with the
            // clean-up and the link's close.
            const std::string afterAbort = LogFromTheAbort();
            for (const char* told : {"End cleanup", "Closing "})
                EXPECT_NE(afterAbort.find(told), std::string::npos) << told << " in:\n" << afterAbort;
        }
    }
}

TEST_F(MeasurementsViewRunTest, MeasuringThatCannotGoThroughIsRefusedBeforeADialogOrAByteToTheProduct)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string refusalBegins;
        bool newRefused;  // a new measurement too (it does not store)
    };
    const Case cases[] = {
        {"no measurement card, the reset flag set",
         [this] {
             configDoc->SetMeasurementCard(nullptr, 0);
             configDoc->SetRoomCorrectionReset(true);
         },
         noMeasurementCardText, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.arrange();
        CMeasurementsView& view = Page();
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        ClickStart();
        if (c.newRefused) {
            view.OnCommand(CMeasurementsListCtrl::ID_NEW);
        } else {
            // Measuring alone stores nothing: it goes on to its dialogs.
            CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [](QWidget* shown) {
                EXPECT_NE(dynamic_cast<CDialogSelectMeasurementChannels*>(shown), nullptr);
            });
            view.OnCommand(CMeasurementsListCtrl::ID_NEW);
        }
        const std::vector<MFCUtil::Question> asked = CResponder::Instance().Asked();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].kind, MFCUtil::Question::Kind::MessageBox);
        EXPECT_EQ(asked[0].text.toStdString().rfind(c.refusalBegins, 0), 0u) << asked[0].text.toStdString();
        EXPECT_EQ(asked[1].kind, c.newRefused ? MFCUtil::Question::Kind::MessageBox : MFCUtil::Question::Kind::Dialog);
        EXPECT_FALSE(view.IsRunning());
        EXPECT_EQ(CMeasurement::GetCount(), 0);
        EXPECT_TRUE(line->simulated.Received().empty());
        EXPECT_FALSE(line->link.IsOpen());
    }
}

TEST_F(MeasurementsViewRunTest, WithoutTheProductsImageARunMeasuresAndBuildsAndOnlyTheStoreIsRefused)
{
    // The program's placeholder stands in for the room correction image.
    std::filesystem::copy_file(std::filesystem::path(ORVANE_OVL_FOLDER) / "RoomCorrection.img",
                               dataFolder / "RoomCorrection.img", std::filesystem::copy_options::overwrite_existing);
    Page();
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
    prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
    ClickStart();
    WaitForLine("Measurement completed with warnings.");
    prompt.ExpectScriptDone();

    const std::vector<std::string> lines = StatusLines();
    const auto refusal = std::find_if(lines.begin(), lines.end(), [](const std::string& text) {
        return text.rfind("The room correction profiles cannot be stored", 0) == 0;
    });
    ASSERT_NE(refusal, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ(refusal->find('\\'), std::string::npos) << *refusal;
    EXPECT_EQ(refusal->find("ovl"), std::string::npos) << *refusal;
    EXPECT_FALSE(HasLine("Measurement failed."));

    // The measured responses and the built profile stay in the document.
    ASSERT_EQ(CMeasurement::GetCount(), 1);
    for (int channel : LayoutChannelList())
        EXPECT_EQ(CMeasurement::GetAt(0)->GetChannelRecord(0, channel).samples, line->product.Samples(channel));
    ASSERT_EQ(CProfile::GetCount(), 1);
    EXPECT_GT(CProfile::GetAt(0)->GetBiquadCount(), 0);
    // Nothing went into the product's profile block; the product is back.
    const std::vector<unsigned char> stored = StoredBlockArea();
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(ProductBackToNormal());
    EXPECT_FALSE(line->link.IsOpen());
}

// A Stop pressed as the run ends: the question whether to stop it, shown for
// real, closes as the run ends, and the run's own end goes on.
TEST_F(MeasurementsViewRunTest, TheRunsEndClosesTheQuestionWhetherToStopItAndItsEndGoesOn)
{
    StopMoment closingStore;
    line->loader.OnStoredBlock([&](int count) {
        if (count == 1)
            closingStore.Hold();
    });
    CMeasurementsView& view = Page();
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
    prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
    ClickStart();
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return closingStore.reached.load(); }, 60000));

    // Once the question shows, the run goes on to its end. A question still
    // open when the page has ended its run (or the run never ends) is
    // answered No by Escape, so that the test goes on to fail.
    CResponder::Instance().SetUnattended(false);
    QString asked;
    bool leftOpen = false;
    QTimer::singleShot(0, [&] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            asked = question->text();
        closingStore.Release();
    });
    QTimer look;
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (question && question->isVisible() &&
            (!view.IsRunning() || std::chrono::steady_clock::now() > ceiling)) {
            leftOpen = true;
            QTest::keyClick(question, Qt::Key_Escape);
        }
    });
    look.start(10);
    QTest::mouseClick(view.GetStartButton(), Qt::LeftButton);
    look.stop();
    CResponder::Instance().SetUnattended(true);
    EXPECT_EQ(asked.toStdString(), "Are you sure you wish to cancel the measurement?");
    EXPECT_FALSE(leftOpen);

    WaitForLine("Measurement completed successfully.");
    prompt.ExpectScriptDone();
    const std::vector<std::string> lines = StatusLines();
    EXPECT_EQ(lines.back(), "Measurement completed successfully.") << ::testing::PrintToString(lines);
    EXPECT_FALSE(HasLine("Cancelling measurement..."));
    EXPECT_EQ(view.GetOperation(), CMeasurementsView::OP_AUTOMATIC);
    // The profile went into the product, which is back to normal.
    Util::Buffer block;
    ASSERT_TRUE(CProfile::MakeBlock(block));
    const std::vector<unsigned char> stored = StoredBlockArea();
    ASSERT_GE(stored.size(), 0x18000 + block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), stored.begin() + 0x18000));
    EXPECT_TRUE(ProductBackToNormal());
    EXPECT_FALSE(line->link.IsOpen());
}

// Whether the texts appear in the lines in this order (each the beginning of a
// line), other lines between them.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& beginnings)
{
    auto next = beginnings.begin();
    for (const std::string& text : lines)
        if (next != beginnings.end() && text.rfind(*next, 0) == 0)
            ++next;
    return next == beginnings.end();
}

TEST_F(MeasurementsViewRunTest, WithoutTheProductsImageTheLinesSayWhatWasWrittenAndWhatWasNot)
{
    const std::string refusal = "The room correction profiles cannot be stored";
    const std::string nothingWritten = "nothing was written to the product";
    struct Case {
        const char* name;
        bool storeFirst;      // the product's settings go in before measuring
        bool profileBefore;   // the document holds a profile before the run
        bool profilesStore;   // the Profiles list's Store, not Start
        std::vector<std::string> inOrder;
        bool toldNothingWritten;
    };
    const Case cases[] = {
        {"Start, the settings stored first", true, false, false,
         {"Storing...", "Resetting product...", "Building filters...", refusal, "Measurement completed with warnings."},
         false},
        {"Start, the settings stored first beside a profile", true, true, false,
         {"Storing...", profilesLeftOutText, "Resetting product...", "Building filters...", refusal,
          "Measurement completed with warnings."},
         false},
        {"Start, measuring only", false, false, false,
         {"Building filters...", refusal, "Measurement completed with warnings."}, true},
        {"the Profiles list's Store", false, true, true, {refusal, "Store failed."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The product's settings store takes the profiles along, as in the program.
        RegisterModelRoomCorrection();
        const std::shared_ptr<void> seamEnds(nullptr, [](void*) { SetModelRoomCorrection(nullptr); });
        // The program's placeholder stands in for the room correction image.
        std::filesystem::copy_file(std::filesystem::path(ORVANE_OVL_FOLDER) / "RoomCorrection.img",
                                   dataFolder / "RoomCorrection.img",
                                   std::filesystem::copy_options::overwrite_existing);
        configDoc->SetRoomCorrectionReset(c.storeFirst);
        CMeasurementsView& view = Page();
        if (c.profileBefore)
            CorrectionProfile("Cuts");
        if (c.profilesStore) {
            view.ShowTab(CMeasurementsView::PROFILES_TAB);
            view.OnCommand(CProfilesListCtrl::ID_STORE);
        } else {
            CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
            prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
            ClickStart();
        }
        WaitForLine(c.inOrder.back());
        prompt.ExpectScriptDone();
        const std::vector<std::string> lines = StatusLines();
        EXPECT_EQ(lines.back(), c.inOrder.back()) << ::testing::PrintToString(lines);
        EXPECT_TRUE(InOrder(lines, c.inOrder)) << ::testing::PrintToString(lines);
        const auto told = [&](const std::string& text) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
        };
        EXPECT_EQ(told(refusal), 1) << ::testing::PrintToString(lines);
        EXPECT_EQ(told(nothingWritten), c.toldNothingWritten ? 1 : 0) << ::testing::PrintToString(lines);
        EXPECT_EQ(told(profilesLeftOutText), c.storeFirst && c.profileBefore ? 1 : 0)
            << ::testing::PrintToString(lines);
        EXPECT_LE(told("failed."), c.profilesStore ? 1 : 0) << ::testing::PrintToString(lines);
        // Nothing went into the product's profile block.
        const std::vector<unsigned char> stored = StoredBlockArea();
        EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](unsigned char b) { return b == 0; }));
        EXPECT_FALSE(line->link.IsOpen());
    }
}

TEST_F(MeasurementsViewRunTest, TheProgressOfARunOnlyRises)
{
    // The product's settings go in first, then every loudspeaker is
    // measured, the profile built and stored.
    configDoc->SetRoomCorrectionReset(true);
    CMeasurementsView& view = Page();
    QProgressBar* bar = view.GetStatusPane()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<int> shown;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (view.IsRunning())
            shown.push_back(value);
    });
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
    prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
    ClickStart();
    WaitForLine("Measurement completed successfully.");

    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << ::testing::PrintToString(shown);
    EXPECT_GE(shown.back(), 90) << ::testing::PrintToString(shown);
}

TEST_F(MeasurementsViewRunTest, ANewMeasurementsNameOpensForEditingInPlace)
{
    CMeasurementsView& view = Page();
    bool editing = false;
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget*) {
        editing = view.GetMeasurementsList().IsCellEditActive();
    });
    view.OnCommand(CMeasurementsListCtrl::ID_NEW);
    EXPECT_TRUE(editing);
}

// What a store writes into the product: its settings (area 2), the
// stored-type region and the profiles' block (area 10).
struct StoredAreas {
    std::vector<unsigned char> settings, types, block;
};

StoredAreas AreasOf(const TestSupport::BootLoader& loader)
{
    return {loader.Memory(Maintenance::FindArea(2)->code), TypeRegion(loader),
            loader.Memory(Maintenance::FindArea(10)->code)};
}

// How many bytes two pictures of the areas differ in (unwritten bytes read as 0).
std::size_t Differences(const StoredAreas& one, const StoredAreas& other)
{
    auto differ = [](std::vector<unsigned char> a, std::vector<unsigned char> b) {
        const std::size_t size = std::max(a.size(), b.size());
        a.resize(size, 0);
        b.resize(size, 0);
        return Differences(a, b);
    };
    return differ(one.settings, other.settings) + differ(one.types, other.types) + differ(one.block, other.block);
}

// A Stop, or closing the page, while a store writes the product's memory
// waits for the store's last write: the product holds all of it (but for the
// time the store stamps its documents with), and the lines say so rather than
// that the run was aborted. The stores: the product's settings that Start
// stores before it measures (with the document's profiles), the profiles
// Start stores once it built them, and the Profiles list's Store.
TEST_F(MeasurementsViewRunTest, AStopOrACloseInAStoreWaitsForItsLastWriteAndTheLinesSaySo)
{
    enum class Store { Opening, Closing, ProfilesList };
    struct Case {
        const char* name;
        Store store;
        int area;   // the area whose stored blocks are counted; -1: every block
        int block;  // the product holds the store at this block
    };
    const Case cases[] = {
        {"the opening store, its first block", Store::Opening, -1, 1},
        {"the opening store, inside the profile data", Store::Opening, 10, 2},
        {"the opening store, after its erase", Store::Opening, 0, 1},
        {"Start's closing store, its first block", Store::Closing, -1, 1},
        {"Start's closing store, inside the profile data", Store::Closing, 10, 3},
        {"Start's closing store, after its erase", Store::Closing, 0, 1},
        {"the Profiles list's Store, its first block", Store::ProfilesList, -1, 1},
        {"the Profiles list's Store, inside the profile data", Store::ProfilesList, 10, 3},
        {"the Profiles list's Store, after its erase", Store::ProfilesList, 0, 1},
    };
    const std::shared_ptr<void> seamEnds(nullptr, [](void*) { SetModelRoomCorrection(nullptr); });
    // A fresh page and product, the store about to begin.
    auto arrange = [&](Store store) {
        TearDown();
        SetUp();
        // The product's settings store takes the profiles along, as in the program.
        RegisterModelRoomCorrection();
        configDoc->SetRoomCorrectionReset(store == Store::Opening);
        Page();
        if (store != Store::Closing)
            CorrectionProfile("Cuts");
    };
    auto begin = [&](Store store) {
        CMeasurementsView& view = Page();
        if (store == Store::ProfilesList) {
            view.ShowTab(CMeasurementsView::PROFILES_TAB);
            view.OnCommand(CProfilesListCtrl::ID_STORE);
        } else {
            CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
            ClickStart();
        }
    };
    // What each store writes, seen once without a Stop (the opening store's:
    // stopped at the first loudspeaker, once it is done).
    std::map<Store, StoredAreas> meant;
    for (Store store : {Store::Opening, Store::Closing, Store::ProfilesList}) {
        arrange(store);
        StopMoment firstLoudspeaker;
        const std::string selectFirst = Util::String::Format("%%900%02X", 1u << LayoutChannelList().at(0)).c_str();
        if (store == Store::Opening)
            line->product.OnLine([&](const std::string& text) {
                if (text == selectFirst)
                    firstLoudspeaker.Hold();
            });
        if (store == Store::Closing)
            prompt.Expect("Apply Room Profiles", MFCUtil::IDYES);
        begin(store);
        if (store == Store::Opening) {
            firstLoudspeaker.Stop(Page());
            WaitForLine("Cleanup completed successfully.");
        } else {
            WaitForLine(store == Store::Closing ? "Measurement completed successfully." : "Store completed successfully.");
        }
        meant[store] = AreasOf(line->loader);
    }
    // The opening store writes the document's profiles too.
    const std::vector<unsigned char>& openingBlock = meant[Store::Opening].block;
    ASSERT_TRUE(std::any_of(openingBlock.begin(), openingBlock.end(), [](unsigned char b) { return b != 0; }));

    for (const Case& c : cases)
        for (bool close : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (close ? ", closed" : ", stopped"));
            arrange(c.store);
            const StoredAreas before = AreasOf(line->loader);
            StopMoment moment;
            line->loader.OnStoredBlock(
                [&](int count) {
                    if (count == c.block)
                        moment.Hold();
                },
                c.area < 0 ? TestSupport::BootLoader::anyArea : Maintenance::FindArea(c.area)->code);
            begin(c.store);
            CMeasurementsView& view = Page();
            if (close) {
                moment.Reach(view);
                CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
                view.close();
            } else {
                moment.Stop(view);
            }
            WaitForLine("Cleanup completed successfully.");
            const std::vector<std::string> lines = StatusLines();
            EXPECT_EQ(lines.back(), "Cleanup completed successfully.") << ::testing::PrintToString(lines);

            // Written whole, as without the Stop.
            const StoredAreas after = AreasOf(line->loader);
            EXPECT_GT(Differences(after, before), 0u);
            EXPECT_LE(Differences(after, meant[c.store]), 8u);
            // Said so, and not that the run was simply aborted.
            EXPECT_TRUE(InOrder(lines, {CMeasurementsView::stoppingAfterWritesText, storeWrittenBeforeStopText,
                                        "Cleanup completed successfully."}))
                << ::testing::PrintToString(lines);
            for (const std::string& text : lines) {
                EXPECT_EQ(text.rfind("Successfully aborted", 0), std::string::npos) << text;
                EXPECT_EQ(text.find("only partly written"), std::string::npos) << text;
            }
            // Every hold ended with its store.
            EXPECT_FALSE(line->link.AreStopsHeld());
        }
}

// A controller whose own store writes its settings image, of eight blocks,
// filled with one mark, into area 2.
class StoringController : public CProduct, public CTypeable {
public:
    static constexpr unsigned char mark = 0x5A;
    explicit StoringController(const CProductType* type)
        : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CTypeable(this)
    {
    }
    StoreWrites PrepareStore(int share) override
    {
        CProduct::PrepareStore(share);
        return [] {
            const std::vector<unsigned char> image(1024, mark);
            GetProductLink().Write(2, 0, image.data(), int(image.size()), nullptr);
        };
    }
};

// Measurements > New, with the settings to be stored first: a Stop at a block
// of that store waits for its last write, and the lines say that the
// product's memory was written, not that the measurement was aborted.
TEST_F(MeasurementsViewRunTest, AStopInTheStoreBeforeANewMeasurementWaitsForItsLastWrite)
{
    for (int block : {1, 3, 5}) {
        SCOPED_TRACE(block);
        TearDown();
        SetUp();
        UseController(ProductRoles::Hovan(), [](const CProductType* type) { return new StoringController(type); });
        configDoc->SetRoomCorrectionReset(true);
        StopMoment moment;
        line->loader.OnStoredBlock(
            [&](int count) {
                if (count == block)
                    moment.Hold();
            },
            Maintenance::FindArea(2)->code);
        CMeasurementsView& view = Page();
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
        view.OnCommand(CMeasurementsListCtrl::ID_NEW);
        moment.Stop(view);
        WaitForLine("Cleanup completed successfully.");
        const std::vector<std::string> lines = StatusLines();

        std::vector<unsigned char> settings = line->loader.Memory(Maintenance::FindArea(2)->code);
        settings.resize(1024, 0);
        EXPECT_EQ(std::count(settings.begin(), settings.end(), StoringController::mark), 1024) << "written whole";
        EXPECT_TRUE(HasLine(storeWrittenBeforeStopText)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(HasLine("Successfully aborted measurement.")) << ::testing::PrintToString(lines);
        EXPECT_FALSE(line->link.AreStopsHeld());
    }
}

// A Stop at the opening store's erase waits for the writes after it; when the
// product stops answering there, the lines say that the user types were only
// partly written and that they are to be stored again (no backup file that
// nothing in the program reads), and not that the run was aborted.
TEST_F(MeasurementsViewRunTest, AHeldWriteThatFailsAfterAStopSaysWhatWasLeftAndWhatToDo)
{
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "stopped");
        TearDown();
        SetUp();
        configDoc->SetRoomCorrectionReset(true);
        StopMoment moment;
        line->loader.OnErase([&] { moment.Hold(); });
        line->loader.GetFaults()->silentAfterErase = true;
        CMeasurementsView& view = Page();
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
        ClickStart();
        if (close) {
            moment.Reach(view);
            CResponder::Instance().ScriptResult(MFCUtil::IDYES);
            view.close();
        } else {
            moment.Stop(view);
        }
        WaitForLine("Cleanup failed.");
        const std::vector<std::string> lines = StatusLines();
        const std::filesystem::path backup = Controller().GetLastBackup();
        ASSERT_TRUE(std::filesystem::is_regular_file(backup)) << backup;
        const auto partial = std::find_if(lines.begin(), lines.end(), [&](const std::string& text) {
            return text.find("were only partly written, so the product may have lost some of them. Store each of its "
                             "user types again.") != std::string::npos &&
                   text.find(".typebackup") == std::string::npos;
        });
        EXPECT_NE(partial, lines.end()) << ::testing::PrintToString(lines);
        EXPECT_TRUE(HasLine(CMeasurementsView::stoppingAfterWritesText)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(HasLine("Successfully aborted measurement.")) << ::testing::PrintToString(lines);
        EXPECT_FALSE(HasLine(storeWrittenBeforeStopText));
    }
}

// With no product answering at all the run fails at its first command, and
// the clean-up after it says that the product did not answer rather than
// asking to switch off and on a product it never reached.
TEST_F(MeasurementsViewRunTest, ARunThatNoProductAnswersSaysTheProductDidNotAnswer)
{
    line->simulated.InjectFault(Platform::SimulatedProduct::Fault::DroppedInput, 0);
    Page();
    CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
    ClickStart();
    WaitForLine("Measurement failed.");
    const std::vector<std::string> lines = StatusLines();
    EXPECT_EQ(lines.back(), "Measurement failed.") << ::testing::PrintToString(lines);
    const std::string silent = Util::String::Format("The %s did not answer. Check that it is switched on and "
                                                    "connected to the computer, then try again.",
                                                    controller->GetDefaultName().c_str())
                                   .c_str();
    EXPECT_TRUE(HasLine(silent)) << ::testing::PrintToString(lines);
    for (const std::string& text : lines)
        EXPECT_EQ(text.find("Please turn the power to the product off"), std::string::npos) << text;
    EXPECT_FALSE(line->link.IsOpen());
    EXPECT_EQ(CMeasurement::GetCount(), 0);
}

}  // namespace
