// The room corrected with the controller: the microphone's card chosen in the
// options the room-correction page opens, Start measuring every loudspeaker of
// a made-up room, building a profile per measurement layout and storing it,
// the plot window comparing the room with and without the profile, a filter
// edited by hand, and the profiles stored again from the profiles' menu.

#include "RoadSteps.h"

#include "products/RoomProduct.h"

#include "comms/MaintenanceData.h"
#include "document/ConfigDoc.h"
#include "document/MeasurementCards.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "ui/options/OptionsDialog.h"
#include "ui/roomcorrection/DialogPreferences.h"
#include "ui/roomcorrection/EditFiltersDialog.h"
#include "ui/roomcorrection/MeasurementsListCtrl.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "ui/roomcorrection/MeasuringDialogs.h"
#include "ui/roomcorrection/PlotGraph.h"
#include "ui/roomcorrection/PlotMeasurementGraph.h"
#include "ui/roomcorrection/PlotMeasurementWindow.h"
#include "ui/roomcorrection/ProfilesListCtrl.h"
#include "uiframework/controls/DoubleEdit.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/WaitUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>

namespace Road {

using namespace Tulme;

namespace {

// The room the road measures: two long low modes and a short one.
const std::vector<TestSupport::Mode> kRoomModes{{42.0, 1.4, 0.4}, {85.0, 0.9, 0.3}, {160.0, 0.25, 0.2}};
// Counted from the start of the area BlockArea names. The comparison of memory and the search for
// the write command both use it, so they look for the block in the same place.
constexpr int kBlockOffset = 0x18000;

// Waits for the page's operation, and any clean-up after it, to end.
std::vector<std::string> WaitForTheOperation(CMeasurementsView& page)
{
    // Both conditions are needed: an operation that no longer runs may still have its worker. A
    // timeout is recorded without stopping, so the status lines still reach the caller, which
    // prints them when its own check fails.
    EXPECT_TRUE(UiCheck::WaitUntil([&] { return !page.IsRunning() && !page.HasWorker(); }, 180000));
    QApplication::processEvents();
    return StatusLines(page);
}

// The memory area the controller keeps its room-correction block in.
int BlockArea(const CProduct& controller)
{
    // The result serves twice: to read the loader's memory, and to match the area in the first two
    // argument bytes of a write command.
    return Maintenance::FindArea(controller.IsHovanFamily() ? 10 : 5)->code;
}

// The profiles' block as the program makes it, against the controller's memory.
void ExpectTheBlockIn(TestSupport::BootLoader& loader, const CProduct& controller)
{
    // The expected bytes are made from the profiles as they stand at the call, so the same check
    // serves after the first store and again after a filter has been edited.
    Util::Buffer block;
    ASSERT_TRUE(CProfile::MakeBlock(block));
    const std::vector<unsigned char> stored = loader.Memory(BlockArea(controller));
    // This has to be fatal: std::equal is given no end for the stored bytes and would read past
    // them if the area were shorter than offset plus block.
    ASSERT_GE(stored.size(), kBlockOffset + block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), stored.begin() + kBlockOffset));
}

// The spectrum level (dB) nearest the frequency.
double LevelAt(const std::vector<double>& spectrum, int fftSize, double Fs, double hertz)
{
    // The bin is the frequency over the bin width Fs / fftSize, rounded. With Fs 3000 and an
    // fftSize of 4096, 42 Hz gives 57.3 and so bin 57. A frequency beyond the spectrum makes at()
    // throw instead of reading stray memory.
    return spectrum.at(std::size_t(std::lround(hertz * fftSize / Fs)));
}

// The cell's rectangle is used in the viewport's coordinates, so the click goes to the viewport
// and not to the list. Pending events are handled before returning, because callers look for the
// opened window straight away.
void DoubleClickCell(MFCUtil::CListCtrlBase& list, int row, int column)
{
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.GetCellRect(row, column).center());
    QApplication::processEvents();
}

// Takes the first visible top-level window of the type and passes over hidden ones, such as a
// window closed but not yet deleted. Gives nullptr when there is none, which callers must check.
template <class Window>
Window* OpenWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<Window*>(window); found && found->isVisible())
            return found;
    return nullptr;
}

}  // namespace

// Puts the measurements and profiles into text, one line for each measured channel and one for
// each profile, in index order. Two states can then be compared as lists of strings, and a
// difference names the measurement or profile it is in.
std::vector<std::string> RoomCorrectionLines()
{
    std::vector<std::string> lines;
    for (int index = 0; index < CMeasurement::GetCount(); ++index) {
        const CMeasurement& measurement = *CMeasurement::GetAt(index);
        for (int layout = 0; layout < CLayout::GetCount(); ++layout)
            for (int channel = 0; channel < CLayout::channelCount; ++channel) {
                const CChannelRecord& record = measurement.GetChannelRecord(layout, channel);
                if (!record.IsMeasured())
                    continue;
                // The samples by their sum of squares and a checksum of their 24-bit values.
                double energy = 0;
                // Unsigned on purpose: the sum is meant to wrap around, which is well defined only
                // for unsigned types.
                std::uint64_t sum = 0;
                for (double sample : record.samples) {
                    energy += sample * sample;
                    // The factor is 2 to the 24th, so 0.5 counts as 8388608. Multiplying by 31
                    // makes the order matter: the values 1, 2 give 33 and 2, 1 give 63, though
                    // their energy is the same.
                    sum = sum * 31 + std::uint64_t(std::llround(sample * 16777216.0));
                }
                std::ostringstream line;
                // The stream prints floating-point values with its default six significant digits,
                // so a tiny change in a sample may leave the energy's text alone and show only in
                // the sum.
                line << "measurement " << measurement.GetName().c_str() << " layout " << layout << " channel "
                     << channel << " Fs " << record.Fs << " power " << record.power << " SNR " << record.SNR << " n "
                     << record.samples.size() << " energy " << energy << " sum " << sum;
                lines.push_back(line.str());
            }
    }
    for (int index = 0; index < CProfile::GetCount(); ++index) {
        const CProfile& profile = *CProfile::GetAt(index);
        std::ostringstream line;
        line << "profile " << profile.GetName().c_str() << " layout " << profile.GetLayout();
        for (int k = 0; k < profile.GetBiquadCount(); ++k) {
            const CBiquad& filter = *profile.GetBiquad(k);
            line << " [" << filter.Fc << " Hz " << filter.G << " dB Fp " << filter.Fp << " on " << filter.channels
                 << "]";
        }
        lines.push_back(line.str());
    }
    return lines;
}

// Leaves the choice alone when the page does not show the card list. The assertion ends only this
// helper, not its caller, which finds out about the card by looking it up in the document
// afterwards.
void ChooseTheFirstMicrophoneCard(CDialogPreferences& preferences)
{
    if (!preferences.GetCards()->isVisible())
        return;
    QComboBox& cards = *preferences.GetCards();
    cards.setFocus();
    // A key press takes the path of a user's choice: Home goes to the first entry that is enabled,
    // and the box signals the choice as the user's, which setting the index in code would not do.
    QTest::keyClick(&cards, Qt::Key_Home);
    ASSERT_GE(cards.currentIndex(), 0) << "no card takes the microphone";
}

// Needs a current document and the controller as the system's first product. The steps build on
// each other: the card fixes the room's sampling rate, the measurement gives the profiles, and the
// plot and filter checks use the first of those. It leaves roomStoredAt for
// ExpectTheProfilesStored.
void RoadSteps::CorrectTheRoom()
{
    CProduct& product = *SystemProducts().front();
    CConfigDoc& document = *CConfigDoc::GetCurrent();
    auto& page = GoTo<CMeasurementsView>();

    // Options: the microphone on the first card that can take it, at the
    // next sensitivity.
    int sensitivity = -1;
    // The handler is set before the click that opens the options. Its assertions leave only the
    // lambda, so the sensitivity staying at -1 is how the code after the click learns that the
    // choice was not made.
    OnDialog<COptionsDialog>([&](COptionsDialog& sheet) {
        EXPECT_EQ(sheet.GetActiveIndex(), COptionsDialog::RoomCorrection);
        auto* preferences = dynamic_cast<CDialogPreferences*>(sheet.GetActivePage());
        ASSERT_NE(preferences, nullptr);
        ChooseTheFirstMicrophoneCard(*preferences);
        QComboBox& sensitivities = *preferences->GetSensitivities();
        sensitivities.setFocus();
        // Home first makes the outcome independent of the earlier selection; Down then moves on
        // from the first entry.
        QTest::keyClick(&sensitivities, Qt::Key_Home);
        QTest::keyClick(&sensitivities, Qt::Key_Down);
        sensitivity = sensitivities.currentData().toInt();
        ClickId(sheet, MFCUtil::IDOK);
    }, true);
    Click(qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&page, CMeasurementsView::IDC_OPTIONS)));
    ASSERT_GE(sensitivity, 0) << "the options did not open";
    EXPECT_EQ(document.GetMicrophoneSensitivity(), sensitivity);
    const std::optional<MeasurementCardRow> card = CConfigDoc::FindRoomCorrectionCard(document.GetMeasurementCard());
    ASSERT_TRUE(card.has_value());

    // The controller measures a room sampled at its card's rate.
    TestSupport::RoomProduct::Room room;
    room.modes = kRoomModes;
    // A card at 48000, for example, gives a room sampled at 3000. The same rate is later expected
    // in every record and used to turn frequencies into spectrum bins.
    room.Fs = card->sampleRate / 16.0;
    room.level = 0.3;
    // Made only now because the room needs the chosen card's rate, and before Start so that it is
    // there to answer the measurement. It must outlive the checks below, which ask it for its
    // samples and state.
    TestSupport::RoomProduct measuring(controller->Simulated(), controller->Loader(), product.IsHovanFamily(), room);

    // Start: the countdown is cut short, every loudspeaker is measured, a
    // profile is built for each measurement layout, stored, and applied to
    // the presets.
    OnDialog<Tulme::CDialogBeginMeasurement>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
    // Both answers are in place before Start is clicked, since the questions come up while the
    // operation runs.
    OnMessage("Apply Room Profiles", MFCUtil::IDYES);
    Click(page.GetStartButton());
    std::vector<std::string> lines = WaitForTheOperation(page);
    ASSERT_TRUE(Has(lines, "Measurement completed successfully.")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "Storing room correction profile data...")) << ::testing::PrintToString(lines);

    // Each loudspeaker of each measurement layout that does not share it
    // with an earlier one, once: the samples are the product's, bit for bit.
    ASSERT_EQ(CMeasurement::GetCount(), 1);
    CMeasurement& measured = *CMeasurement::GetAt(0);
    std::map<int, int> timesMeasured;
    for (int layout = 0; layout < CLayout::GetCount(); ++layout)
        for (int channel = 0; channel < CLayout::channelCount; ++channel)
            if (CLayout::At(layout).HasChannel(channel) && !CLayout::IsSharedChannel(layout, channel)) {
                SCOPED_TRACE(channel);
                // A loudspeaker present in two layouts but shared in the second is counted once.
                // The product's own count must equal this map, so a loudspeaker measured twice or
                // left out fails the comparison.
                ++timesMeasured[channel];
                const CChannelRecord& record = measured.GetChannelRecord(layout, channel);
                EXPECT_EQ(record.samples, measuring.Samples(channel));
                EXPECT_EQ(record.Fs, room.Fs);
            }
    EXPECT_EQ(timesMeasured.size(), 3u);
    const TestSupport::RoomProduct::State after = measuring.GetState();
    EXPECT_EQ(after.measured, timesMeasured);
    EXPECT_FALSE(after.roomMode);
    EXPECT_EQ(after.sensitivity, std::to_string(sensitivity));
    ASSERT_EQ(CProfile::GetCount(), CLayout::GetCount());
    CProfile& profile = *CProfile::GetAt(0);
    // Only the two long modes must be cut; nothing is asked of the short one at 160 Hz. For 42 Hz,
    // a filter centred from 40 to 44 Hz with a negative gain will do.
    for (double mode : {kRoomModes[0].frequency, kRoomModes[1].frequency}) {
        bool cut = false;
        for (int k = 0; k < profile.GetBiquadCount(); ++k)
            cut = cut || (std::abs(profile.GetBiquad(k)->Fc - mode) <= 2 && profile.GetBiquad(k)->G < 0);
        EXPECT_TRUE(cut) << "no cut at " << mode << " Hz";
    }
    ExpectTheBlockIn(controller->Loader(), product);
    int presetsWithAProfile = 0;
    // A preset counts when its value holds at least one '1': "0100" counts, "0000" does not.
    for (const auto& [path, bits] : CurrentSystem(true).settings)
        if (path.find("\\RC profile") != std::string::npos && bits.find('1') != std::string::npos)
            ++presetsWithAProfile;
    EXPECT_GT(presetsWithAProfile, 0) << "no preset was given a profile";

    // The plot window: the room as measured beside the room under the profile.
    CMeasurementsListCtrl& measurements = page.GetMeasurementsList();
    DoubleClickCell(measurements, 0, 1);
    // The QPointer turns null if the window is deleted, so it never dangles.
    QPointer<CPlotMeasurementWindow> plot = OpenWindow<CPlotMeasurementWindow>();
    ASSERT_FALSE(plot.isNull()) << "no plot window";
    Click(qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(plot, CPlotMeasurementWindow::IDC_SIDE_BY_SIDE)));
    CPlotMeasurementGraph& bypassed = *plot->GetGraph(0);
    CPlotMeasurementGraph& corrected = *plot->GetGraph(1);
    ASSERT_TRUE(corrected.isVisible());
    QComboBox& chooser = *corrected.GetSelector();
    chooser.setFocus();
    // Only the second graph gets a profile. The first stays without one and is the baseline for
    // the level comparisons below.
    QTest::keyClick(&chooser, Qt::Key_Down);
    ASSERT_EQ(corrected.GetProfile(), &profile);
    EXPECT_EQ(bypassed.GetProfile(), nullptr);
    auto* kinds = qobject_cast<QTabBar*>(MFCUtil::GetDlgItem(plot, CPlotMeasurementWindow::IDC_TABS));
    ASSERT_NE(kinds, nullptr);
    // The tab is found by the kind it carries, not by its position, so reordering the tabs does
    // not break the step.
    for (int tab = 0; tab < kinds->count(); ++tab)
        if (kinds->tabData(tab).toInt() == CPlotGraph::FrequencyResponse)
            QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->tabRect(tab).center());
    ASSERT_EQ(plot->GetKind(), CPlotGraph::FrequencyResponse);
    const int fftSize = plot->GetFftSize();
    // Reads the graph's spectrum anew at each call, so the same lambda gives the level before and
    // after the filter is edited.
    const auto level = [&](CPlotMeasurementGraph& graph, double hertz) {
        return LevelAt(graph.Spectrum(), fftSize, room.Fs, hertz);
    };
    for (const TestSupport::Mode& mode : {kRoomModes[0], kRoomModes[1]})
        EXPECT_LT(level(corrected, mode.frequency), level(bypassed, mode.frequency) - 3.0) << mode.frequency;

    // A filter edited by hand: the cut the edit-filters window shows first
    // made 3 dB shallower, which the plot follows.
    page.GetTabs().setCurrentIndex(CMeasurementsView::PROFILES_TAB);
    QTest::mouseClick(&page.GetTabs(), Qt::LeftButton, {},
                      page.GetTabs().tabRect(CMeasurementsView::PROFILES_TAB).center());
    CProfilesListCtrl& profiles = page.GetProfilesList();
    ASSERT_TRUE(profiles.isVisible());
    DoubleClickCell(profiles, 0, 0);
    QPointer<CEditFiltersDialog> editor = OpenWindow<CEditFiltersDialog>();
    ASSERT_FALSE(editor.isNull()) << "no edit-filters window";
    ASSERT_EQ(editor->GetProfile(), &profile);
    CBiquad* shown = editor->GetSelectedFilter();
    ASSERT_NE(shown, nullptr);
    // The channels are a bit mask: channel 2 is tested with 4. If the filter did not act on the
    // plotted channel, editing it could not move the curve checked below.
    ASSERT_NE(shown->channels & (1u << plot->GetChannel()), 0u);
    Click(qobject_cast<QRadioButton*>(MFCUtil::GetDlgItem(editor, CEditFiltersDialog::IDC_NUMERIC)));
    // A gain of -7.4 rounds to -7 and becomes -4. Whole numbers survive being typed with one
    // decimal, so the exact comparison below holds. The filter must stay a cut: -3.2 would end at
    // 0 and stop the test here.
    const double shallower = std::round(shown->G) + 3.0;
    ASSERT_LT(shallower, 0.0);
    // Taken before typing, because the gain reaches the filter with the keystrokes and no
    // confirmation follows.
    const double cutBefore = level(corrected, shown->Fc);
    MFCUtil::CDoubleEdit& gain = *editor->GetField(CEditFiltersDialog::Gain);
    gain.setFocus();
    gain.selectAll();
    QTest::keyClicks(&gain, QString::number(shallower, 'f', 1));
    EXPECT_DOUBLE_EQ(shown->G, shallower);
    QApplication::processEvents();
    // Rounding makes the real change in gain between 2.5 and 3.5 dB; asking for more than 1 dB
    // leaves room for the nearest bin lying off the filter's centre.
    EXPECT_GT(level(corrected, shown->Fc), cutBefore + 1.0);
    EXPECT_LT(level(corrected, shown->Fc), level(bypassed, shown->Fc));
    QTest::keyClick(editor, Qt::Key_Escape);
    plot->Close();
    QApplication::processEvents();

    // The profiles stored again from the list's menu: the edited filter
    // reaches the controller.
    ChooseFromMenu(*profiles.viewport(), profiles.GetCellRect(0, 0).center(), QStringLiteral("&Store"));
    lines = WaitForTheOperation(page);
    EXPECT_TRUE(Has(lines, "Store completed successfully.")) << ::testing::PrintToString(lines);
    ExpectTheBlockIn(controller->Loader(), product);
    // Marks the end of the commands sent so far, so the stores made in this step cannot pass for a
    // later one.
    roomStoredAt = controller->Loader().Commands().size();
}

// Run after CorrectTheRoom and a further store. Matching memory alone would prove nothing, as the
// earlier store may have left the same bytes there, so a write command sent since then is required
// as well.
void RoadSteps::ExpectTheProfilesStored()
{
    const CProduct& product = *SystemProducts().front();
    Util::Buffer block;
    ASSERT_TRUE(CProfile::MakeBlock(block));
    const std::vector<TestSupport::BootLoader::Command> commands = controller->Loader().Commands();
    bool written = false;
    for (std::size_t index = roomStoredAt; index < commands.size(); ++index) {
        const auto& a = commands[index].arguments;
        // The length test protects the reads up to a[9] below.
        if (commands[index].number != 9 || a.size() < 10)
            continue;
        // Least significant byte first: 00 80 01 00 is 0x18000. The top byte is widened before its
        // shift, because as a plain int a value of 0x80 or more would run into the sign bit.
        const std::uint32_t at = a[2] | a[3] << 8 | a[4] << 16 | std::uint32_t{a[5]} << 24;
        const std::uint32_t count = a[6] | a[7] << 8 | a[8] << 16 | std::uint32_t{a[9]} << 24;
        // Area, offset and length must all match in one command, so a write of only part of the
        // block does not count.
        written = written || ((a[0] | a[1] << 8) == BlockArea(product) && at == kBlockOffset && count == block.size());
    }
    EXPECT_TRUE(written) << "the store wrote no room-correction block";
    ExpectTheBlockIn(controller->Loader(), product);
}

}  // namespace Road
