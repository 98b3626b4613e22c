// Room correction's windows: a measurement's plot window in each view (the
// waterfall alone, the low-frequency response of the room beside the corrected
// one, the impulse responses stacked with the range panel) and the
// edit-filters dialog on its graph and on its list, and its choice of the
// channels a new filter goes to; the measurement and profile lists; the page
// on each tab and while it measures; the choice
// of the measurement set a build uses, and of the layout a new profile serves
// once the music and movie layouts differ; the microphone's options page of a
// Tavin with two cards that take a microphone.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "catalogues/Roles.h"
#include "model/FakeDocument.h"
#include "model/FakeLink.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/ModeIdentification.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/RoomCorrection.h"
#include "model/system/CardContainer.h"
#include "ui/roomcorrection/ChooseLayoutDialogs.h"
#include "ui/roomcorrection/DialogPreferences.h"
#include "ui/roomcorrection/DialogSelectChannels.h"
#include "ui/roomcorrection/EditFiltersDialog.h"
#include "ui/roomcorrection/FilterGraphEditor.h"
#include "ui/roomcorrection/FilterListCtrl.h"
#include "ui/roomcorrection/MeasurementsListCtrl.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "ui/roomcorrection/PlotMeasurementGraph.h"
#include "ui/roomcorrection/PlotMeasurementWindow.h"
#include "ui/roomcorrection/ProfilesListCtrl.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>

#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <thread>

namespace Gallery {

namespace {

struct RoomMode {
    double hertz, rt60, amplitude;
};
// Used twice: FillRoom puts these modes into the measurements and CorrectionProfile designs a
// filter for them, so a changed row alters the plots and the filters together.
constexpr RoomMode roomModes[] = {{42, 1.4, 0.4}, {63, 0.7, 0.2}, {85, 0.9, 0.3}, {160, 0.25, 0.2}};

// A made-up room's impulse response: decaying modes over a faint noise floor.
void FillRoom(Tulme::CMeasurement& measurement, int channel, unsigned seed)
{
    // 16384 samples at 3000 per second last about 5.5 seconds, well beyond the longest decay of
    // 1.4 seconds, and the rate is far above twice the highest mode of 160 Hz.
    constexpr int n = 16384;
    constexpr double Fs = 3000.0;
    double* samples = measurement.SetChannel(0, channel, n, Fs, 40, 20);
    // Without a sample buffer the channel is left unfilled.
    if (!samples)
        return;
    // A fixed seed repeats the same noise on every run, so the pictures can be compared. The
    // caller passes another seed for each channel.
    std::mt19937 generator(seed);
    // A deviation of 0.001 lies about 52 dB below the strongest mode's amplitude of 0.4.
    std::normal_distribution<double> noise(0.0, 0.001);
    for (int i = 0; i < n; ++i) {
        double value = noise(generator);
        for (const RoomMode& mode : roomModes) {
            // Turns the time to fall by 60 dB into an exponential time constant. After rt60
            // seconds the factor is exp(-3 ln 10) = 0.001, which is -60 dB. For 1.4 seconds, tau
            // is 1.4 / 6.908, or about 0.203 seconds.
            const double tau = mode.rt60 / (3.0 * std::log(10.0));
            value += mode.amplitude * std::exp(-i / Fs / tau) * std::cos(2.0 * std::numbers::pi * mode.hertz * i / Fs);
        }
        samples[i] = value;
    }
}

// Builds the profile for layout 0 with one filter for each mode that can be designed. Layout 0
// must exist, which ShowRoomCorrection checks before calling.
Tulme::CProfile* CorrectionProfile()
{
    Tulme::CProfile* profile = Tulme::CProfile::Create(0, "Lounge");
    std::uint32_t channels = 0;
    // Bit k of the mask stands for channel k of the layout.
    for (int k = 0; k < Tulme::CLayout::channelCount; ++k)
        if (Tulme::CLayout::At(0).HasChannel(k))
            channels |= 1u << k;
    for (const RoomMode& mode : roomModes) {
        Tulme::ModeFilter values;
        // A mode whose design fails is skipped before AddBiquad, so the profile never gets an
        // entry without values.
        if (!Tulme::DesignModeFilter(mode.rt60, 0.3, values))
            continue;
        Tulme::CBiquad& filter = *profile->GetBiquad(profile->AddBiquad());
        filter.Fc = int(mode.hertz);
        // Of the modes in the table, just the one at 42 Hz goes to every channel. The others leave
        // out channel 0 by clearing its bit: a mask of binary 111 becomes 110. The graph and the
        // list thus have filters with differing channels to show.
        filter.channels = mode.hertz < 60 ? channels : channels & ~1u;
        filter.RT60 = values.rt60;
        filter.TRT60 = values.trt60;
        filter.Fr = values.Fr;
        filter.Fe = values.Fe;
        filter.G = values.G;
        filter.Fp = values.Fp;
    }
    return profile;
}

// Does nothing if the control is absent or is not a button. The click goes through the button's
// own signal, so the window reacts as it does to a user.
void Press(QWidget& window, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&window, id)))
        button->click();
}

// Matches the kind stored in each tab's data, not the tab's position, so the tabs may be
// reordered. A missing tab bar or an unknown kind leaves the window as it was.
void ChooseTab(Tulme::CPlotMeasurementWindow& window, int kind)
{
    auto* tabs = qobject_cast<QTabBar*>(MFCUtil::GetDlgItem(&window, Tulme::CPlotMeasurementWindow::IDC_TABS));
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->tabData(i).toInt() == kind)
            tabs->setCurrentIndex(i);
}

// The four pictures come from one window whose state carries over: each step changes what the
// previous one left, so moving or removing a step alters the later pictures too.
void ShowPlots(Pictures& pictures, Tulme::CMeasurement& measurement)
{
    Tulme::CPlotMeasurementWindow* plot = Tulme::CPlotMeasurementWindow::Open(&measurement, 0);
    if (!plot)
        return;
    plot->resize(820, 620);
    QApplication::processEvents();
    plot->OnKickIdle();
    pictures.Save(*plot, "roomcorrection-plot-waterfall");

    Press(*plot, Tulme::CPlotMeasurementWindow::IDC_SIDE_BY_SIDE);
    plot->resize(1000, 620);
    ChooseTab(*plot, Tulme::CPlotGraph::FrequencyResponse);
    // The second graph is fetched after the side-by-side button has been pressed.
    Tulme::CPlotMeasurementGraph& corrected = *plot->GetGraph(1);
    corrected.GetSelector()->setCurrentIndex(1);
    // The selector was changed in code, so the window is told explicitly that a profile has been
    // chosen.
    plot->Update(Tulme::CPlotMeasurementWindow::ProfileChosen);
    QApplication::processEvents();
    for (Tulme::CPlotMeasurementGraph* graph : {plot->GetGraph(0), &corrected})
        graph->PlotMeasurementGraph(70 + (graph->width() - 140) * 42 / 250, graph->height() / 2);
    pictures.Save(*plot, "roomcorrection-plot-low-frequency-corrected");

    Press(*plot, Tulme::CPlotMeasurementWindow::IDC_STACKED);
    Press(*plot, Tulme::CPlotMeasurementWindow::IDC_AXES);
    ChooseTab(*plot, Tulme::CPlotGraph::TimePlot);
    plot->resize(820, 760);
    QApplication::processEvents();
    pictures.Save(*plot, "roomcorrection-plot-impulse-with-ranges");

    // The stacked layout and the range panel stay on from the previous picture; pressing their
    // buttons again here could undo them.
    ChooseTab(*plot, Tulme::CPlotGraph::Waterfall);
    QApplication::processEvents();
    pictures.Save(*plot, "roomcorrection-plot-waterfalls-with-ranges");
    plot->Close();
}

// The page measuring: the run reports its first channel and holds until the
// picture is taken.
void ShowMeasuring(Pictures& pictures, Tulme::CMeasurementsView& page)
{
    // A document that finds the controller, over a link that answers.
    FakeDocument document;
    // The model and the link are pointed at locals of this function, so both are set back to null
    // at the end, once the run is over.
    SetModelDocument(&document);
    FakeLink link;
    SetProductLink(&link);
    Tulme::MeasurementSteps& steps = Tulme::CMeasurementsView::Steps();
    // The steps are shared by all such pages. They are copied here and put back at the end,
    // because the replacement for the session refers to locals that are gone after this function.
    const Tulme::MeasurementSteps kept = steps;
    // Two flags pass between the run and this function: the run sets reached once it has reported,
    // and this function sets taken to let it finish. They are atomic because the two sides run on
    // different threads.
    std::atomic<bool> reached = false;
    std::atomic<bool> taken = false;
    steps.chooseChannels = [](QWidget*, Tulme::CMeasurement&, Tulme::ChannelSelection& selection, bool) {
        selection.fill(0);
        // The selection has three entries for each channel, and the first of the three is marked:
        // channel 2 sets entry 6.
        for (int k = 0; k < Tulme::CLayout::channelCount; ++k)
            if (Tulme::CLayout::At(0).HasChannel(k))
                selection[static_cast<std::size_t>(3 * k)] = 1;
        return true;
    };
    // Agrees at once, so no countdown has to be waited for.
    steps.beginMeasurement = [](QWidget*, int, int) { return true; };
    steps.runSession = [&](Tulme::CMeasurementsView&, Tulme::CMeasurement&, const Tulme::ChannelSelection&,
                           int share) {
        Util::GetCurrentStream().Printf("Measuring the front left loudspeaker...\n");
        // Half of the share out of 100: a share of 80 is reported as 40.
        Util::ReportProgress(static_cast<std::uint64_t>(share) / 2, 100, "Front left");
        reached = true;
        // Holds the run in its measuring state so that the page cannot move on before the picture
        // is saved.
        while (!taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    page.ShowTab(Tulme::CMeasurementsView::MEASUREMENTS_TAB);
    page.GetMeasurementsList().SelectRow(0);
    if (page.MeasureSelected(false)) {
        // Waits at most 1200 times 50 milliseconds, one minute, while events keep being handled so
        // that the page can react to the run.
        for (int waited = 0; waited < 1200 && !reached; ++waited)
            QTest::qWait(50);
        // Leaves time for the reported text and progress to be drawn.
        QTest::qWait(300);
        pictures.Save(page, "roomcorrection-page-measuring");
    } else {
        pictures.NoteMissing("roomcorrection-page-measuring");
    }
    // Set on both paths and before any waiting; without it a started run would stay in its loop
    // and the waits below could not end well.
    taken = true;
    for (int waited = 0; waited < 1200 && page.IsRunning(); ++waited)
        QTest::qWait(50);
    // The workers must be done before the steps are restored and the flags, link and document go
    // out of scope.
    page.WaitForWorkers();
    steps = kept;
    SetProductLink(nullptr);
    SetModelDocument(nullptr);
}

// The page with both tabs filled, and measuring.
void ShowMeasurementsView(Pictures& pictures)
{
    auto page = std::make_unique<Tulme::CMeasurementsView>(GetFirstProduct(), nullptr);
    page->resize(760, 460);
    page->OnEnter(1);
    page->show();
    page->GetMeasurementsList().SelectRow(0);
    pictures.Save(*page, "roomcorrection-page-measurements");
    page->ShowTab(Tulme::CMeasurementsView::PROFILES_TAB);
    page->GetProfilesList().SelectRow(0);
    pictures.Save(*page, "roomcorrection-page-profiles");
    // Comes last because it returns to the measurements tab and starts a run.
    ShowMeasuring(pictures, *page);
}

void ShowRoomLists(Pictures& pictures)
{
    Tulme::CMeasurementsListCtrl measurements;
    measurements.InsertColumns();
    measurements.Refresh();
    // The columns are sized after Refresh so that the widths can take the rows into account.
    measurements.AutoSizeColumns(true);
    measurements.resize(560, 160);
    measurements.show();
    pictures.Save(measurements, "roomcorrection-measurements-list");
    Tulme::CProfilesListCtrl profiles;
    profiles.InsertColumns();
    profiles.Refresh();
    profiles.AutoSizeColumns(true);
    profiles.resize(560, 160);
    profiles.show();
    pictures.Save(profiles, "roomcorrection-profiles-list");

    std::vector<Tulme::CMeasurement*> sets;
    for (int i = 0; i < Tulme::CMeasurement::GetCount(); ++i)
        sets.push_back(Tulme::CMeasurement::GetAt(i));
    Tulme::CDialogSelectMeasurementBuild build(sets);
    // The first function blocks inside the dialog, the second takes the picture while it is open,
    // and the last argument is the button that ends it. Cancel is used so that no choice is made.
    Pictures::WhileModal([&] { return build.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-select-measurement-build"); },
                         MFCUtil::IDCANCEL);
}

void ShowEditFilters(Pictures& pictures, Tulme::CProfile& profile)
{
    // The source is shared by the class, not held by this dialog, so it is emptied again after the
    // dialog closes. The 3000 matches the rate FillRoom uses.
    Tulme::CDialogTabEditGrphGraph::SetRateSource([] { return 3000.0; });
    Tulme::CEditFiltersDialog* dialog = Tulme::CEditFiltersDialog::Open(&profile);
    if (!dialog)
        return;
    dialog->resize(720, 460);
    QApplication::processEvents();
    dialog->OnKickIdle();
    pictures.Save(*dialog, "roomcorrection-edit-filters-graphical");
    if (auto* numeric = qobject_cast<QRadioButton*>(
            MFCUtil::GetDlgItem(dialog, Tulme::CEditFiltersDialog::IDC_NUMERIC)))
        numeric->click();
    QApplication::processEvents();
    pictures.Save(*dialog, "roomcorrection-edit-filters-numeric");
    if (!Shows<Tulme::CFilterListCtrl>(*dialog))
        pictures.NoteMissing("roomcorrection-edit-filters-numeric");
    Tulme::CDialogSelectChannels channels(0, &profile, dialog);
    Pictures::WhileModal([&] { return channels.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-select-channels"); },
                         MFCUtil::IDCANCEL);
    dialog->Close();
    Tulme::CDialogTabEditGrphGraph::SetRateSource({});
}

// The movies' bass configuration made another than music's: two layouts to
// choose from.
void ShowChooseLayout(Pictures& pictures)
{
    CBassConfig& movies = CBassConfig::Get(1);
    // Stops at the first row that Find accepts and that leaves the movies' configuration unlike
    // the music's. An accepted row that makes the two equal would still give a single layout, so
    // the search goes on past it.
    for (const BassConfigRow& row : BassConfigTable)
        if (movies.Find(row.front, row.centre, row.subwooferOption, 0) && !(movies == CBassConfig::Get(0)))
            break;
    // The layouts have to be built again after the change before they are counted. With fewer than
    // two there is nothing to choose, and the picture is noted as missing.
    Tulme::CLayout::BuildLayouts();
    if (Tulme::CLayout::GetCount() < 2) {
        pictures.NoteMissing("roomcorrection-choose-layout");
        return;
    }
    Tulme::CChooseLayout choose;
    Pictures::WhileModal([&] { return choose.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-choose-layout"); },
                         MFCUtil::IDCANCEL);
}

// A Tavin chooses the card and input the microphone is on.
void ShowTavinPreferences(Pictures& pictures)
{
    // The earlier controller is removed first, so the page finds the Tavin as the system's
    // product.
    DestroySystem();
    CProduct* tavin = CProduct::Create(ProductRoles::TavinV4(), false, false);
    CCardContainer* cards = tavin ? tavin->GetCardContainer() : nullptr;
    // A failed product, a product without card slots or a card that cannot be added all end in the
    // same note, since the picture needs both cards.
    if (!cards || !cards->AddCard(CardRoles::Analogue4(), 0) || !cards->AddCard(CardRoles::Phono(), 0)) {
        pictures.NoteMissing("roomcorrection-preferences-tavin");
        return;
    }
    MFCUtil::CPropertySheetBase sheet("Options");
    sheet.setWindowTitle(QStringLiteral("Options"));
    sheet.AddPage(new Tulme::CDialogPreferences(&sheet));
    Pictures::WhileModal([&] { return sheet.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-preferences-tavin"); },
                         MFCUtil::IDCANCEL);
}

}  // namespace

void ShowRoomCorrection(Pictures& pictures)
{
    // An answer an earlier window left unused must not answer these.
    MFCUtil::CResponder::Instance().Reset();
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    // Starts from the default bass configuration, whatever an earlier gallery left, since the
    // layouts are built after this. It is reset again at the end because ShowChooseLayout changes
    // it.
    GetSystemState().bass = {};
    if (CProduct::Create(ProductRoles::Hovan(), false, false)) {
        for (int position : {int(CSpeakerType::FrontLeft), int(CSpeakerType::FrontRight),
                             int(CSpeakerType::FrontCentre)})
            CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), position);
        // Built after the three loudspeakers are in place, so that the layout can contain their
        // channels.
        Tulme::CLayout::BuildLayouts();
    }
    // The helpers called below use layout 0 without checking, so this test guards them all.
    if (Tulme::CLayout::GetCount() > 0) {
        Tulme::CMeasurement& measurement = *Tulme::CMeasurement::Create("Lounge");
        for (int k = 0; k < Tulme::CLayout::channelCount; ++k)
            if (Tulme::CLayout::At(0).HasChannel(k))
                FillRoom(measurement, k, unsigned(k + 1));
        Tulme::CProfile* profile = CorrectionProfile();
        // A name without samples: it gives the list a second row and the build dialog a second set
        // to choose from.
        Tulme::CMeasurement::Create("Before the sofa moved");
        Tulme::CProfile::Create(0, "Flat");
        ShowPlots(pictures, measurement);
        ShowRoomLists(pictures);
        ShowMeasurementsView(pictures);
        ShowEditFilters(pictures, *profile);
        ShowMeasuringDialogs(pictures);
        // Kept last in this group because it changes the bass configuration and rebuilds the
        // layouts, while the windows before it rely on the first ones.
        ShowChooseLayout(pictures);
    } else {
        std::printf("fault: room correction: the gallery's system has no measurement layout\n");
    }
    Tulme::ResetRoomCorrection();
    // Windows closed above may still be waiting for deletion; they are deleted now, while the
    // system they were opened on still exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShowTavinPreferences(pictures);
    // Products go before the root item and the item types, the reverse of the order in which they
    // were set up.
    DestroySystem();
    GetSystemState().bass = {};
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
