// The room correction page: its tabs and lists, the profile and measurement
// commands, the operations it runs on its worker (build, store, the automatic
// one with a stand-in for the measurement run) and its printout.

#include "RoomWindowsFixture.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/RoomCorrection.h"
#include "ui/roomcorrection/MeasurementsListCtrl.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "ui/roomcorrection/ProfilesListCtrl.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"

#include "foundation/Settings.h"
#include "model/products/Typeable.h"
#include "foundation/CancelToken.h"
#include "platform/Clock.h"
#include "support/Sandbox.h"
#include "uicheck/WaitUntil.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTabBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <semaphore>
#include <thread>

using namespace Tulme;
using MFCUtil::CResponder;

namespace {

class MeasurementsViewTest : public RoomWindowsTest {
protected:
    void SetUp() override
    {
        RoomWindowsTest::SetUp();
        // The build's pause after each channel, which lets a user read the
        // status line, then takes no real time.
        clock.emplace(manualClock);
        CMeasurementsView::Steps() = {};
        for (int area : {0, 2, 5, 10})
            link.areas[area] = Util::Buffer(std::size_t(0x80000));
    }
    void TearDown() override
    {
        page.reset();
        CMeasurementsView::Steps() = {};
        CLayout::s_maxFilters = CLayout::defaultMaxFilters;
        clock.reset();
        RoomWindowsTest::TearDown();
    }
    CMeasurementsView& Page() { return ShownPage(page, controller); }
    void Command(int id) { Page().OnCommand(id); }
    // Lets the page's operations (and one that follows on from another) end.
    void WaitForOperations()
    {
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return !Page().IsRunning() && !Page().HasWorker(); }, 60000));
    }
    std::vector<std::string> StatusLines()
    {
        std::vector<std::string> lines;
        const MFCUtil::CStatusListBox& list = Page().GetStatusPane()->GetStatusList();
        for (int index = 0; index < list.GetLineCount(); ++index)
            lines.push_back(list.GetLine(index).text);
        return lines;
    }
    bool AnyLineHas(const std::string& text)
    {
        for (const std::string& line : StatusLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    void SelectRow(MFCUtil::CListCtrlBase& list, const void* object)
    {
        for (int row = 0; row < list.GetRowCount(); ++row)
            if (list.GetItemObject(row) == object)
                list.SelectRow(row);
    }
    // The questions asked since the last look, by caption.
    std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (const MFCUtil::Question& question : CResponder::Instance().Asked())
            captions.push_back(question.caption.toStdString());
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        return captions;
    }
    // A measurement run that measures the fixture room on every selected
    // channel, as the controller would.
    void MeasureWithTheFixtureRoom()
    {
        MeasurementSteps& steps = CMeasurementsView::Steps();
        steps.chooseChannels = [this](QWidget*, CMeasurement&, ChannelSelection& selection, bool) {
            selection.fill(0);
            for (int channel : chosenChannels)
                selection[std::size_t(3 * channel)] = 1;
            return true;
        };
        steps.beginMeasurement = [](QWidget*, int countdown, int) { return countdown == 20; };
        steps.runSession = [this](CMeasurementsView&, CMeasurement& measurement, const ChannelSelection& selection,
                                  int share) {
            ++sessions;
            shares.push_back(share);
            for (int channel = 0; channel < CLayout::channelCount; ++channel) {
                if (!CLayout::At(0).HasChannel(channel) || !selection[std::size_t(3 * channel)])
                    continue;
                const auto samples =
                    TestSupport::SyntheticResponse(FixtureRoom(), 3000.0, 16384, 60.0, unsigned(channel + 1));
                double* to = measurement.SetChannel(0, channel, int(samples.size()), 3000.0, 40, 20);
                std::copy(samples.begin(), samples.end(), to);
            }
        };
        steps.cleanup = [this](CMeasurementsView&) { ++cleanups; };
    }

    // A profile of the room "Lounge", built from the Profiles tab with a
    // target decay of 250 ms chosen.
    CProfile& BuildLoungeProfile()
    {
        MeasureRoom("Lounge");
        CProfile& profile = *CProfile::Create(0, "Lounge");
        CMeasurementsView::Steps().chooseTargetDecay = [](QWidget*, CProfile&, CMeasurement&) {
            return std::optional<int>(250);
        };
        Page().ShowTab(CMeasurementsView::PROFILES_TAB);
        Page().GetProfilesList().SelectRow(0);
        Command(CProfilesListCtrl::ID_BUILD);
        WaitForOperations();
        return profile;
    }

    // A room of twenty long modes on every channel of the layout: the filter
    // design fills every channel.
    static void MeasureEchoes(CMeasurement& measurement)
    {
        std::vector<TestSupport::Mode> modes;
        for (int k = 0; k < 20; ++k)
            modes.push_back({33.0 + 9.0 * k, 1.2, 0.4});
        for (int channel = 0; channel < CLayout::channelCount; ++channel) {
            if (!CLayout::At(0).HasChannel(channel))
                continue;
            const auto samples = TestSupport::SyntheticResponse(modes, 3000.0, 16384, 60.0, unsigned(channel + 1));
            std::copy(samples.begin(), samples.end(),
                      measurement.SetChannel(0, channel, int(samples.size()), 3000.0, 40, 20));
        }
    }

    Platform::ManualClock manualClock;
    std::optional<Platform::ScopedClock> clock;
    std::unique_ptr<CMeasurementsView> page;
    std::vector<int> chosenChannels;
    int sessions = 0;
    int cleanups = 0;
    std::vector<int> shares;
};

TEST_F(MeasurementsViewTest, BothTabsShowTheirListsAndThePageLooksRight)
{
    MeasureRoom("Lounge");
    CorrectionProfile("Cuts");
    CMeasurementsView& view = Page();
    EXPECT_EQ(view.GetTitle(), "Room correction");
    EXPECT_NE(view.GetInfoText().find("<a cmdid=\"32250\">next page</a>"), std::string::npos);
    EXPECT_FALSE(view.GetStatusPane()->isVisible());
    EXPECT_TRUE(view.GetMeasurementsList().isVisible());
    EXPECT_EQ(view.GetMeasurementsList().GetRowCount(), 1);
    EXPECT_EQ(view.GetMeasurementsList().GetColumnCount(), 1 + CLayout::GetCount());
    EXPECT_TRUE(UiCheck::LooksRight(view));

    QTest::mouseClick(&view.GetTabs(), Qt::LeftButton, Qt::NoModifier,
                      view.GetTabs().tabRect(CMeasurementsView::PROFILES_TAB).center());
    EXPECT_TRUE(view.GetProfilesList().isVisible());
    EXPECT_FALSE(view.GetMeasurementsList().isVisible());
    ASSERT_EQ(view.GetProfilesList().GetRowCount(), 1);
    EXPECT_EQ(view.GetProfilesList().GetCellText(0, 0), "Cuts");
    EXPECT_TRUE(UiCheck::LooksRight(view));

    // Leaving closes the windows the page opened.
    view.GetProfilesList().SelectRow(0);
    Command(CProfilesListCtrl::ID_EDIT);
    ASSERT_NE(CProfile::GetAt(0)->GetEditor(), nullptr);
    EXPECT_TRUE(view.OnLeave(1));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CProfile::GetAt(0)->GetEditor(), nullptr);
}

// A new speaker layout makes the document drop every measurement and profile,
// possibly while the page shows them: its rows go with the records.
TEST_F(MeasurementsViewTest, RecordsTheDocumentDropsLeaveTheListsAtOnce)
{
    MeasureRoom();
    CorrectionProfile();
    CMeasurementsView& view = Page();
    view.ShowTab(CMeasurementsView::PROFILES_TAB);
    ASSERT_EQ(view.GetProfilesList().GetRowCount(), 1);
    ASSERT_EQ(view.GetMeasurementsList().GetRowCount(), 1);
    Tulme::ResetRoomCorrection();
    EXPECT_EQ(view.GetProfilesList().GetRowCount(), 0);
    EXPECT_EQ(view.GetMeasurementsList().GetRowCount(), 0);
    Render(view, 1.0);
}

TEST_F(MeasurementsViewTest, ProfileCommandsActOnTheRowsProfile)
{
    CProfile& empty = *CProfile::Create(0, "Empty");
    CProfile& cuts = CorrectionProfile("Cuts");
    CMeasurementsView& view = Page();
    view.ShowTab(CMeasurementsView::PROFILES_TAB);
    CProfilesListCtrl& list = view.GetProfilesList();
    list.OnColumnClick(0);  // by name: the reverse of their order
    ASSERT_EQ(list.GetItemObject(0), &cuts);

    SelectRow(list, &cuts);
    Command(CProfilesListCtrl::ID_COPY);
    ASSERT_EQ(CProfile::GetCount(), 3);
    CProfile* copy = CProfile::GetAt(2);
    EXPECT_EQ(list.GetItemObject(list.GetSelectedRow()), copy);
    EXPECT_EQ(copy->GetName(), "Cuts 2");
    EXPECT_EQ(copy->GetBiquadCount(), cuts.GetBiquadCount());
    EXPECT_TRUE(document.modified);

    // A profile with filters is deleted only when the user agrees; an empty one at once.
    SelectRow(list, &cuts);
    CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    Command(CProfilesListCtrl::ID_DELETE);
    EXPECT_EQ(CProfile::GetCount(), 3);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Confirm profile delete"});
    CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    Command(CProfilesListCtrl::ID_DELETE);
    EXPECT_EQ(CProfile::GetCount(), 2);
    Captions();
    SelectRow(list, &empty);
    Command(CProfilesListCtrl::ID_DELETE);
    EXPECT_TRUE(Captions().empty());
    ASSERT_EQ(CProfile::GetCount(), 1);
    EXPECT_EQ(CProfile::GetAt(0), copy);

    // New: with one measurement layout the layout is not asked for.
    Command(CProfilesListCtrl::ID_NEW);
    ASSERT_EQ(CProfile::GetCount(), 2);
    EXPECT_EQ(CProfile::GetAt(1)->GetName(), "Profile");
    EXPECT_EQ(list.GetItemObject(list.GetSelectedRow()), CProfile::GetAt(1));
    EXPECT_EQ(list.GetRowCount(), 2);

    // F2 renames the selected row's profile in place, at most ten characters.
    Command(CProfilesListCtrl::ID_RENAME);
    EXPECT_TRUE(MFCUtil::CListCtrlBase::IsCellEditActive());
    EXPECT_EQ(list.GetEditRow(), list.GetSelectedRow());
}

TEST_F(MeasurementsViewTest, DeletingAMeasurementAsksWhenProfilesCanHaveBeenBuiltFromIt)
{
    CMeasurement& empty = *CMeasurement::Create("Basement");
    CMeasurement& measured = MeasureRoom("Attic");
    CMeasurementsView& view = Page();
    CMeasurementsListCtrl& list = view.GetMeasurementsList();
    list.OnColumnClick(0);  // by name: the reverse of their order
    ASSERT_EQ(list.GetItemObject(0), &measured);
    SelectRow(list, &measured);
    CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    QTest::keyClick(list.viewport(), Qt::Key_Delete);
    EXPECT_EQ(CMeasurement::GetCount(), 2);
    const std::vector<MFCUtil::Question> asked = CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption.toStdString(), "Confirm Measurement Delete");
    EXPECT_EQ(asked[0].text.toStdString(), "Are you sure you want to delete 'Attic'?");
    Captions();
    SelectRow(list, &empty);
    QTest::keyClick(list.viewport(), Qt::Key_Delete);
    EXPECT_TRUE(Captions().empty());
    ASSERT_EQ(CMeasurement::GetCount(), 1);
    EXPECT_EQ(CMeasurement::GetAt(0), &measured);
    EXPECT_EQ(list.GetRowCount(), 1);
}

TEST_F(MeasurementsViewTest, MeasuringWaitsForTheRunAndANewSetThatIsNotMeasuredGoes)
{
    CMeasurementsView& view = Page();
    // Without the measurement run the page says so and keeps nothing.
    Command(CMeasurementsListCtrl::ID_NEW);
    EXPECT_EQ(CMeasurement::GetCount(), 0);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Room correction"});
    Command(MFCUtil::CAsyncOpDialog::IDC_START);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Room correction"});
    EXPECT_FALSE(view.IsRunning());

    // The channels are asked for; cancelling them keeps nothing, without a question.
    MeasureWithTheFixtureRoom();
    CMeasurementsView::Steps().chooseChannels = [](QWidget*, CMeasurement&, ChannelSelection&, bool) { return false; };
    Command(CMeasurementsListCtrl::ID_NEW);
    EXPECT_EQ(CMeasurement::GetCount(), 0);
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(sessions, 0);
}

TEST_F(MeasurementsViewTest, OneChannelThenStartMeasuresBuildsAndStoresEverything)
{
    MeasureWithTheFixtureRoom();
    CMeasurementsView& view = Page();
    chosenChannels = {FirstChannel()};
    Command(CMeasurementsListCtrl::ID_NEW);
    WaitForOperations();
    ASSERT_EQ(CMeasurement::GetCount(), 1);
    CMeasurement& first = *CMeasurement::GetAt(0);
    EXPECT_EQ(first.GetName(), "Measurement");
    EXPECT_EQ(first.GetMeasuredCount(0), 1);
    EXPECT_EQ(shares, std::vector<int>{100});
    EXPECT_EQ(document.connectedProducts, std::vector<const CProduct*>{controller});
    EXPECT_TRUE(AnyLineHas("Measurement completed successfully."));

    Command(MFCUtil::CAsyncOpDialog::IDC_START);
    WaitForOperations();
    EXPECT_EQ(sessions, 2);
    ASSERT_EQ(CMeasurement::GetCount(), 2);
    CMeasurement& automatic = *CMeasurement::GetAt(1);
    EXPECT_EQ(automatic.GetName(), "Auto");
    EXPECT_EQ(automatic.GetMeasuredCount(0), CLayout::At(0).GetChannelCount());
    // One profile for the one layout, with cuts at the room's modes.
    ASSERT_EQ(CProfile::GetCount(), 1);
    const CProfile& built = *CProfile::GetAt(0);
    EXPECT_EQ(built.GetName(), "Profile");
    bool low = false;
    bool high = false;
    for (int k = 0; k < built.GetBiquadCount(); ++k) {
        low = low || std::abs(built.GetBiquad(k)->Fc - fixtureModeLow) <= 2;
        high = high || std::abs(built.GetBiquad(k)->Fc - fixtureModeHigh) <= 2;
    }
    EXPECT_TRUE(low && high);
    // Stored: the block in the Hovan's area, the directory in its type directory.
    Util::Buffer block;
    ASSERT_TRUE(CProfile::MakeBlock(block));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), link.areas[10].begin() + 0x18000));
    const Util::Buffer directory = CProfile::MakeDirectory();
    EXPECT_TRUE(std::equal(directory.begin(), directory.begin() + 182, link.areas[0].begin() + 0x70000 + 512));
    EXPECT_TRUE(AnyLineHas("Storing room correction profile data..."));
    EXPECT_TRUE(AnyLineHas("Measurement completed successfully."));
    EXPECT_EQ(cleanups, 0);
    EXPECT_EQ(view.GetMeasurementsList().GetItemObject(view.GetMeasurementsList().GetSelectedRow()), &automatic);
}

TEST_F(MeasurementsViewTest, ABuildUsesTheChosenTargetDecayAndItsMeasurement)
{
    CProfile& profile = BuildLoungeProfile();
    CMeasurementsView& view = Page();
    ASSERT_GT(profile.GetBiquadCount(), 0);
    EXPECT_DOUBLE_EQ(profile.GetTargetDecay(), 0.25);
    EXPECT_TRUE(AnyLineHas("Build completed successfully."));
    EXPECT_NE(view.GetProfilesList().GetCellText(0, 2), "0");

    // Building again asks before the filters go; no keeps them.
    const int filters = profile.GetBiquadCount();
    CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    Command(CProfilesListCtrl::ID_BUILD);
    EXPECT_FALSE(view.IsRunning());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Overwrite Filters"});
    EXPECT_EQ(profile.GetBiquadCount(), filters);

    // Without a measurement of the profile's layout nothing is built.
    CMeasurement::DeleteAll();
    view.OnEnter(1);
    CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    Command(CProfilesListCtrl::ID_BUILD);
    const std::vector<MFCUtil::Question> asked = CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text.toStdString(),
              "You must take some measurements for the current profile layout before you can build filters.");
    EXPECT_FALSE(view.IsRunning());
}

// A clock that holds the sleeper of the build's first pause step (after the
// first channel's cuts are found) until the test lets it go; every other
// sleep passes at once.
class HeldPauseClock : public Platform::Clock {
public:
    static constexpr std::int64_t pauseStep = 50000;
    std::int64_t NowMicroseconds() override { return now.load(); }
    void Sleep(std::int64_t microseconds) override
    {
        if (microseconds == pauseStep && !held.exchange(true)) {
            reached.release();
            go.acquire();
        }
        now += std::max<std::int64_t>(microseconds, 1);
    }
    std::atomic<std::int64_t> now{0};
    std::atomic<bool> held{false};
    std::binary_semaphore reached{0};
    std::binary_semaphore go{0};
};

TEST_F(MeasurementsViewTest, WhileABuildRunsTheProfileShowsItsEarlierFiltersUntilTheNewOnesAreHandedOver)
{
    CProfile& profile = BuildLoungeProfile();
    CMeasurementsView& view = Page();
    const int filters = profile.GetBiquadCount();
    ASSERT_GT(filters, 0);
    const std::string shown = view.GetProfilesList().GetCellText(0, 2);

    // Built again: the worker is held after the first channel's design.
    HeldPauseClock heldClock;
    {
        Platform::ScopedClock held(heldClock);
        CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // overwrite the filters
        Command(CProfilesListCtrl::ID_BUILD);
        ASSERT_TRUE(heldClock.reached.try_acquire_for(std::chrono::seconds(60)));
        // The window thread reads and paints the profile meanwhile.
        QApplication::processEvents();
        view.GetProfilesList().viewport()->repaint();
        EXPECT_EQ(profile.GetBiquadCount(), filters);
        EXPECT_EQ(view.GetProfilesList().GetCellText(0, 2), shown);
        heldClock.go.release();
        WaitForOperations();
    }
    EXPECT_TRUE(AnyLineHas("Build completed successfully."));
    EXPECT_EQ(profile.GetBiquadCount(), filters);
}

// A clock that holds the build in the pause after the second channel's design
// (the first channel's cuts are in the profile being built by then) until the
// run is stopped; every other sleep passes at once.
class StopInSecondPauseClock : public Platform::Clock {
public:
    std::int64_t NowMicroseconds() override { return now.load(); }
    void Sleep(std::int64_t microseconds) override
    {
        constexpr int stepsOfAPause = 20;
        if (microseconds == HeldPauseClock::pauseStep && ++steps == stepsOfAPause + 1) {
            const std::shared_ptr<Util::CancelToken> token = Util::GetCurrentCancelToken();
            reached.release();
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (token && !token->IsCancelled() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        now += std::max<std::int64_t>(microseconds, 1);
    }
    std::atomic<std::int64_t> now{0};
    std::atomic<int> steps{0};
    std::binary_semaphore reached{0};
};

// Stopping a build of filters, from the Profiles tab or at the automatic
// operation's "Building filters...", by Escape or by closing the window, ends
// the build: the profile keeps the filters it had and the page works on.
TEST_F(MeasurementsViewTest, StoppingABuildOfFiltersEndsItAndThePageGoesOn)
{
    CProfile& profile = BuildLoungeProfile();
    MeasureWithTheFixtureRoom();
    CMeasurementsView& view = Page();
    const int filters = profile.GetBiquadCount();
    ASSERT_GT(filters, 0);
    const struct {
        const char* name;
        std::function<void()> start;
        std::function<void()> stop;
        const char* aborted;
    } cases[] = {
        {"Build... then Escape",
         [&] {
             CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // overwrite the filters
             Command(CProfilesListCtrl::ID_BUILD);
         },
         [&] { QTest::keyClick(&view, Qt::Key_Escape); }, "Successfully aborted build."},
        {"Build... then closing the window",
         [&] {
             CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // overwrite the filters
             Command(CProfilesListCtrl::ID_BUILD);
         },
         [&] { view.close(); }, "Successfully aborted build."},
    };
    for (const auto& stop : cases) {
        SCOPED_TRACE(stop.name);
        StopInSecondPauseClock heldClock;
        {
            Platform::ScopedClock held(heldClock);
            stop.start();
            ASSERT_TRUE(heldClock.reached.try_acquire_for(std::chrono::seconds(60)));
            CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
            stop.stop();
            WaitForOperations();
        }
        EXPECT_TRUE(AnyLineHas(stop.aborted)) << ::testing::PrintToString(StatusLines());
        EXPECT_EQ(profile.GetBiquadCount(), filters);
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        view.show();
    }
    // The page builds again.
    CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // overwrite the filters
    Page().ShowTab(CMeasurementsView::PROFILES_TAB);
    SelectRow(view.GetProfilesList(), &profile);
    Command(CProfilesListCtrl::ID_BUILD);
    WaitForOperations();
    EXPECT_TRUE(AnyLineHas("Build completed successfully."));
    EXPECT_EQ(profile.GetBiquadCount(), filters);
}

// The window thread as the program's shell has it: a step from an
// operation's worker is handed over through the operation, whose stopped run
// makes the hand-over throw (or leaves it out while the worker unwinds).
class HandingOverShell : public FakeShell {
public:
    bool IsUiThread() const override { return QThread::currentThread() == qApp->thread(); }
    void RunOnUiThread(const std::function<void()>& work) override
    {
        if (!IsUiThread() && MFCUtil::CAsyncOpDialog::HandOverFromWorker(work)) {
            ++handedOver;
            return;
        }
        work();
    }
    std::atomic<int> handedOver = 0;
};

// The Start route's build of filters ("Building filters..."), stopped by
// Escape and Yes or by closing the window, with the profiles' and filters'
// notices handed to the window thread as the program hands them: the run
// ends with the word of a stop, the product is brought back, and the page
// measures and builds again.
TEST_F(MeasurementsViewTest, StoppingTheStartWhileItBuildsFiltersEndsItThroughTheWindowThread)
{
    MeasureWithTheFixtureRoom();
    CMeasurementsView& view = Page();
    HandingOverShell handing;
    SetModelShell(&handing);
    const std::shared_ptr<void> registered(nullptr, [this](void*) { SetModelShell(&shell); });
    const struct {
        const char* name;
        std::function<void()> stop;
    } cases[] = {
        {"Escape", [&] { QTest::keyClick(&view, Qt::Key_Escape); }},
        {"closing the window", [&] { view.close(); }},
    };
    for (const auto& stop : cases) {
        SCOPED_TRACE(stop.name);
        const int profiles = CProfile::GetCount();
        const int cleanupsBefore = cleanups;
        StopInSecondPauseClock heldClock;
        {
            Platform::ScopedClock held(heldClock);
            Command(MFCUtil::CAsyncOpDialog::IDC_START);
            // The window thread takes the run's steps meanwhile.
            ASSERT_TRUE(UiCheck::WaitUntil([&] { return heldClock.reached.try_acquire(); }, 60000));
            CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
            stop.stop();
            WaitForOperations();
        }
        EXPECT_TRUE(AnyLineHas("Successfully aborted measurement.")) << ::testing::PrintToString(StatusLines());
        EXPECT_EQ(CProfile::GetCount(), profiles) << "the unfinished profile goes";
        EXPECT_EQ(cleanups, cleanupsBefore + 1);
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        view.show();
    }
    EXPECT_GT(handing.handedOver, 0);
    Command(MFCUtil::CAsyncOpDialog::IDC_START);
    WaitForOperations();
    EXPECT_TRUE(AnyLineHas("Measurement completed successfully.")) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(CProfile::GetCount(), CLayout::GetCount());
}

TEST_F(MeasurementsViewTest, AnOversizedBuildOffersARebuildWithinTheLipSyncBudget)
{
    MeasureEchoes(*CMeasurement::Create("Echoes"));
    CProfile& profile = *CProfile::Create(0, "Echoes");
    CMeasurementsView& view = Page();
    view.ShowTab(CMeasurementsView::PROFILES_TAB);
    view.GetProfilesList().SelectRow(0);
    const int budget = CLayout::At(0).GetMaxFilters();
    CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);  // rebuild within the lip-sync budget
    Command(CProfilesListCtrl::ID_BUILD);
    WaitForOperations();
    const std::vector<MFCUtil::Question> asked = CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 1u) << "one question, and none after the rebuild";
    EXPECT_EQ(asked[0].caption.toStdString(), "Maximum Number of Filters Reached");
    const std::string text = asked[0].text.toStdString();
    EXPECT_NE(text.find("Profile \"Echoes\" contains "), std::string::npos) << text;
    EXPECT_NE(text.find("rebuilt with a maximum of 52 filters."), std::string::npos) << text;
    EXPECT_LE(profile.GetTotalFilterCount(), CMeasurementsView::lipSyncFilters);
    EXPECT_GT(profile.GetTotalFilterCount(), 0);
    EXPECT_EQ(CLayout::At(0).GetMaxFilters(), budget);
}

TEST_F(MeasurementsViewTest, AutomaticProfilesRebuiltWithinTheLipSyncBudgetAreTheOnesStored)
{
    MeasureWithTheFixtureRoom();
    CMeasurementsView::Steps().runSession = [](CMeasurementsView&, CMeasurement& measurement, const ChannelSelection&,
                                               int) { MeasureEchoes(measurement); };
    int offered = 0;
    CMeasurementsView::Steps().chooseRebuild = [&offered](QWidget*, CProfile& profile) {
        offered = profile.GetTotalFilterCount();
        return true;
    };
    const int budget = CLayout::At(0).GetMaxFilters();
    Page();
    Command(MFCUtil::CAsyncOpDialog::IDC_START);
    WaitForOperations();

    EXPECT_GT(offered, CMeasurementsView::lipSyncFilters);
    ASSERT_EQ(CProfile::GetCount(), 1);
    const CProfile& rebuilt = *CProfile::GetAt(0);
    EXPECT_GT(rebuilt.GetTotalFilterCount(), 0);
    EXPECT_LE(rebuilt.GetTotalFilterCount(), CMeasurementsView::lipSyncFilters);
    // The product holds the rebuilt filters, not those of the automatic run.
    Util::Buffer block;
    ASSERT_TRUE(CProfile::MakeBlock(block));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), link.areas[10].begin() + 0x18000));
    EXPECT_TRUE(AnyLineHas("Re-building filters..."));
    EXPECT_TRUE(AnyLineHas("Measurement completed successfully."));
    EXPECT_EQ(cleanups, 0);
    EXPECT_FALSE(Page().IsRunning());
    EXPECT_EQ(CLayout::At(0).GetMaxFilters(), budget);
}

TEST_F(MeasurementsViewTest, StoreChecksEveryProfileFirstAndAMakersProductGetsNothing)
{
    CMeasurementsView& view = Page();
    CProfile& cuts = CorrectionProfile("Cuts");
    // 21 filters on one channel: refused before the link is touched.
    for (int k = 0; k < 21; ++k)
        AddFilter(cuts, 30 + k, -3.0, 4.0, 1u << FirstChannel());
    view.ShowTab(CMeasurementsView::PROFILES_TAB);
    Command(CProfilesListCtrl::ID_STORE);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Profile store aborted: Invalid profile detected"});
    EXPECT_TRUE(document.connectedProducts.empty());
    EXPECT_FALSE(view.IsRunning());

    // A product of the maker's with the placeholder image: the store fails
    // before writing, once, and there is nothing for a clean-up to bring back.
    CProfile::DeleteAll();
    CorrectionProfile("Cuts");
    view.OnEnter(1);
    MeasureWithTheFixtureRoom();
    link.identity.NormaliseModelName("HVN-1");
    Command(CProfilesListCtrl::ID_STORE);
    WaitForOperations();
    EXPECT_TRUE(AnyLineHas("lacks the product's room correction image"));
    const std::vector<std::string> lines = StatusLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Store failed."), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), "Store failed.");
    EXPECT_EQ(cleanups, 0);
    EXPECT_TRUE(std::all_of(link.areas[10].begin(), link.areas[10].end(), [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(link.erased.empty());

    // A test product takes it.
    link.identity = Util::ProductID();
    Command(CProfilesListCtrl::ID_STORE);
    WaitForOperations();
    EXPECT_TRUE(AnyLineHas("Store completed successfully."));
    EXPECT_EQ(link.erased[0], Util::Vector<int>{7});
}

TEST_F(MeasurementsViewTest, StartKeepsToTheMeasurementAndProfileLimits)
{
    MeasureWithTheFixtureRoom();
    for (int i = 0; i < 11; ++i)
        CProfile::Create(0, Util::String::Format("P%d", i));
    CMeasurementsView::Steps().beginMeasurement = [](QWidget*, int, int) { return false; };
    Page();
    Command(MFCUtil::CAsyncOpDialog::IDC_START);  // 11 profiles and one layout: allowed, then cancelled
    EXPECT_TRUE(Captions().empty());
    CProfile::Create(0, "P11");
    Command(MFCUtil::CAsyncOpDialog::IDC_START);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Maximum Profile Count Reached"});
    for (int i = 0; i < 12; ++i)
        CMeasurement::Create(Util::String::Format("M%d", i));
    Command(MFCUtil::CAsyncOpDialog::IDC_START);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Maximum Measurement Count Reached"});
    Page().OnEnter(1);
    Command(CMeasurementsListCtrl::ID_NEW);
    const std::vector<MFCUtil::Question> asked = CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text.toStdString(), "No more measurements can be added.");
    EXPECT_EQ(CMeasurement::GetCount(), 12);
}

TEST_F(MeasurementsViewTest, DurationFollowsTheTransferRate)
{
    int& rate = WinUtil::_CStatic<int>::Get("Options", "Transfer rate", 38400);
    const int kept = rate;
    struct Case {
        int rate, channels, seconds;
    };
    // One measurement layout: 5 seconds for it and 9 more.
    for (const Case& c : {Case{38400, 10, 524}, Case{9600, 2, 208}, Case{115200, 3, 140}, Case{1234, 5, 14}}) {
        rate = c.rate;
        EXPECT_EQ(CMeasurementsView::EstimateDuration(c.channels), c.seconds) << c.rate;
    }
    rate = kept;
}

TEST_F(MeasurementsViewTest, ProfilesPrintAfterTheMeasurementSets)
{
    MeasureRoom("Lounge");
    CMeasurementsView& view = Page();
    EXPECT_FALSE(view.CanPrint()) << "no profile, nothing to print";
    CorrectionProfile("Cuts");
    CorrectionProfile("More");
    EXPECT_TRUE(view.CanPrint());
    const QString pdf = QString::fromStdString((TestSupport::MakeScratchFolder("roomcorrection") / "rc.pdf").string());
    MFCUtil::CPrintView::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    EXPECT_TRUE(view.OnPrintCommand(MFCUtil::ID_FILE_PRINT, MFCUtil::CN_COMMAND, nullptr, nullptr));
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n"), 1);
}

}  // namespace
