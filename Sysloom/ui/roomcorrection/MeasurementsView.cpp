/*
 * Runs the room-correction page: its commands gather answers in dialogs on the window thread,
 * leave them in members such as buildMeasurement, buildProfile, selection and targetDecay, and
 * start a worker. RunOperation does the work there by the operation code, and OnFinished, after
 * it, refreshes the lists, asks about rebuilding or starts a clean-up for a stopped or failed run.
 * Changes to the document's profiles are handed back to the window thread. Those members must be
 * set before StartOperation, and the filter budget in CLayout::s_maxFilters is lowered only for a
 * rebuild and put back when it ends.
 */
#include "ui/roomcorrection/MeasurementsView.h"

#include "comms/OrletFile.h"
#include "document/ConfigDoc.h"
#include "document/ReportCollector.h"
#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SoftKeyCells.h"
#include "model/products/Typeable.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/ProfileStore.h"
#include "ui/roomcorrection/ChooseLayoutDialogs.h"
#include "ui/roomcorrection/EditFiltersDialog.h"
#include "ui/roomcorrection/FilterListCtrl.h"
#include "ui/roomcorrection/MeasurementsListCtrl.h"
#include "ui/roomcorrection/OperationProgress.h"
#include "ui/roomcorrection/PlotMeasurementWindow.h"
#include "ui/roomcorrection/ProfilesListCtrl.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/status/ScrollableStatic.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Serial.h"
#include "foundation/SerialLog.h"
#include "foundation/Settings.h"
#include "foundation/Stream.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace Tulme {

using namespace MFCUtil;

namespace {

// OnFinished puts this back into CLayout::s_maxFilters after each operation.
constexpr int defaultFilterBudget = CLayout::defaultMaxFilters;
constexpr int buildWindow = 2;
// The progress points the store of the product's settings before a
// measurement takes.
constexpr int openingStoreShare = 10;

// The (layout, channel) pairs measured once: a channel an earlier layout
// shares is measured only there.
int CountMeasuredPairs(const ChannelSelection* selection)
{
    // The selection is flat with three slots a channel: channel 2 in layout 1 is slot 3 * 2 + 1 =
    // 7. A null selection counts every pair, which is what the automatic operation measures.
    int count = 0;
    for (int layout = 0; layout < CLayout::GetCount(); ++layout)
        for (int channel = 0; channel < CLayout::channelCount; ++channel)
            if (CLayout::At(layout).HasChannel(channel) && !CLayout::IsSharedChannel(layout, channel) &&
                (!selection || (*selection)[std::size_t(3 * channel + layout)]))
                ++count;
    return count;
}

int Ask(const Util::String& text, const char* caption, unsigned type)
{
    return MessageBoxNoRemind(text.c_str(), caption, type);
}

// The link is closed at the end of an operation that opened it. One that
// fails leaves it open when the clean-up follows, which needs it to bring the
// product back (and closes it itself).
class CloseLinkOnExit {
public:
    // The number of exceptions in flight is kept so that the destructor can tell a scope left by a
    // new exception from one left normally. The flag is held by reference because it may be set
    // after this object is made.
    CloseLinkOnExit(bool active, bool keepOnFailure, const std::atomic<bool>& untouched)
        : active(active), keepOnFailure(keepOnFailure), untouched(untouched), exceptions(std::uncaught_exceptions())
    {
    }
    ~CloseLinkOnExit()
    {
        // With a clean-up to follow, an exception leaves the link open, unless the operation
        // marked itself as untouched. A normal end closes it in either case.
        if (active && !(keepOnFailure && !untouched && std::uncaught_exceptions() > exceptions))
            GetProductLink().CloseLink(false);
    }
    CloseLinkOnExit(const CloseLinkOnExit&) = delete;
    CloseLinkOnExit& operator=(const CloseLinkOnExit&) = delete;

private:
    bool active;
    bool keepOnFailure;
    const std::atomic<bool>& untouched;  // the operation failed before it said anything to the product
    int exceptions;
};

// Runs the work on the user-interface thread from the operation's worker.
void OnUiThread(const std::function<void()>& work)
{
    // A false return means the work was not handed over, so it runs here on the calling thread.
    if (!CAsyncOpDialog::HandOverFromWorker(work))
        work();
}

// The over-budget checks of a store and of the automatic operation; empty
// when every profile keeps within its layout's budget and 20 filters a channel.
enum class ProfileFault { None, Budget, Channel };

ProfileFault CheckProfiles(const std::vector<CProfile*>& list)
{
    // The first fault in list order decides, and a profile's total is tested before its channels.
    // A count equal to its limit passes: 20 filters on a channel are accepted, 21 are not.
    for (const CProfile* profile : list) {
        const CLayout& layout = CLayout::At(profile->GetLayout());
        if (profile->GetTotalFilterCount() > layout.GetMaxFilters())
            return ProfileFault::Budget;
        for (int channel = 0; channel < CLayout::channelCount; ++channel)
            if (layout.HasChannel(channel) && profile->GetChannelFilterCount(channel) > CLayout::maxFiltersPerChannel)
                return ProfileFault::Channel;
    }
    return ProfileFault::None;
}

std::vector<CProfile*> AllProfiles()
{
    std::vector<CProfile*> list;
    for (int i = 0; i < CProfile::GetCount(); ++i)
        list.push_back(CProfile::GetAt(i));
    return list;
}

// Whether the record is still the document's: the document's reset deletes
// every measurement and profile, a run's own included.
template <class Record>
bool IsListed(const Record* record)
{
    // Only addresses are compared and the record is never read, so a pointer whose record has been
    // deleted may be passed.
    for (int i = 0; i < Record::GetCount(); ++i)
        if (Record::GetAt(i) == record)
            return true;
    return false;
}

void ClosePlotWindows()
{
    // Qt returns the list of top-level widgets by value, so closing a window does not disturb the
    // loop.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* plot = dynamic_cast<CPlotMeasurementWindow*>(window))
            plot->Close();
}

}  // namespace

MeasurementSteps& CMeasurementsView::Steps()
{
    // One table serves all views. Its steps are empty until they are registered, so callers test a
    // step before using it.
    static MeasurementSteps steps;
    return steps;
}

CMeasurementsView::CMeasurementsView(CProduct* controller, QWidget* parent)
    : CAsyncOpDialog(IDD, parent, "Measurement"), CPropertyPageInfo(this, controller)
{
    BuildControls();
    CPlotMeasurementForm::AddListener(this);
}

CMeasurementsView::~CMeasurementsView()
{
    // OnDeleting takes the same way out. The clean-up does not run twice, because cleanupOwed is
    // cleared as it begins.
    StopAndBringTheProductBack();
}

void CMeasurementsView::OnDeleting()
{
    StopAndBringTheProductBack();
}

void CMeasurementsView::StopAndBringTheProductBack()
{
    CPlotMeasurementForm::RemoveListener(this);
    // A run still going is stopped first: its worker hands steps to this
    // window, which would wait for it while it waits for the window. The
    // product is brought back before the page goes, however the run ended.
    goingAway = true;
    if (IsRunning())
        Cancel();
    // OnFinished sees goingAway and only marks the clean-up as owed instead of starting another
    // worker. So the flag is set before the cancel, and cleanupOwed is read after this wait.
    WaitForWorkers();
    if (cleanupOwed)
        CleanUpOnTheWayOut();
}

void CMeasurementsView::CleanUpOnTheWayOut()
{
    cleanupOwed = false;
    // RunOperation chooses its work by this code. It is called directly below, on this thread,
    // without the dialog's start.
    operation = OP_CLEANUP;
    // Its lines have no window left to go to; a failure among them is told
    // once the page has gone.
    ReportCollector reports;
    {
        // The collector is the current stream only within this block; its entries are read after
        // the former stream is back.
        const Util::PushCurrentStream collect(reports);
        try {
            RunOperation();
        } catch (const std::exception& error) {
            // A destructor may be the caller, so a thrown error becomes one more collected entry
            // instead of leaving this method.
            reports.Report(error.what(), Util::Stream::LEVEL_ERROR);
        }
    }
    std::vector<Util::String> failures;
    for (const ReportCollector::Entry& entry : reports.entries)
        if (entry.level == Util::Stream::LEVEL_ERROR)
            failures.push_back(entry.text);
    // The queued call belongs to the application object and holds its own copy of the texts, so it
    // still works when this page no longer exists.
    if (!failures.empty())
        QMetaObject::invokeMethod(
            qApp,
            [failures] {
                for (const Util::String& failure : failures)
                    Util::ReportError(failure.c_str());
            },
            Qt::QueuedConnection);
}

void CMeasurementsView::OnProfileChange(int code)
{
    if (code != ProfileDeleting)
        return;
    // The document deletes its measurements before its profiles.
    FillMeasurementsList();
    FillProfilesList();
}

void CMeasurementsView::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    tabs = new QTabBar(this);
    SetControlId(tabs, IDC_TABS);
    tabs->addTab(QStringLiteral("Measurements"));
    tabs->addTab(QStringLiteral("Profiles"));
    tabs->setExpanding(false);
    top->addWidget(tabs, 1, Qt::AlignBottom);
    // Neither this button nor Options is connected below; OnCommand acts on their control ids.
    auto* start = new QPushButton(QStringLiteral("Start..."), this);
    SetControlId(start, IDC_START);
    auto* options = new QPushButton(QStringLiteral("Options..."), this);
    SetControlId(options, IDC_OPTIONS);
    top->addWidget(start);
    top->addWidget(options);
    layout->addLayout(top);

    measurements = new CMeasurementsListCtrl(this);
    SetControlId(measurements, CMeasurementsListCtrl::IDC_LIST);
    profiles = new CProfilesListCtrl(this);
    SetControlId(profiles, CProfilesListCtrl::IDC_LIST);
    measurements->setAccessibleName(QStringLiteral("Measurements"));
    profiles->setAccessibleName(QStringLiteral("Room profiles"));
    lists = new QStackedLayout;
    lists->addWidget(measurements);
    lists->addWidget(profiles);
    layout->addLayout(lists, 3);

    auto* status = new QWidget(this);
    SetControlId(status, IDC_STATUS_PANE);
    status->setMinimumSize(380, 140);
    layout->addWidget(status, 2);

    // The signals are connected after the lists exist: adding the first tab already makes it
    // current, and ShowTab would then use lists not yet made.
    connect(tabs, &QTabBar::currentChanged, this, [this](int tab) { ShowTab(tab); });
    connect(measurements, &CMeasurementsListCtrl::Command, this, [this](int id) { OnCommand(id); });
    connect(measurements, &CMeasurementsListCtrl::MeasureSelected, this,
            [this](bool remeasure) { MeasureSelected(remeasure); });
    connect(profiles, &CProfilesListCtrl::Command, this, [this](int id) { OnCommand(id); });
}

bool CMeasurementsView::OnInitDialog()
{
    // The status pane stays hidden until an operation runs; EnableControls shows it then and does
    // not hide it again.
    CAsyncOpDialog::OnInitDialog();
    if (CScrollableStatic* pane = GetStatusPane())
        pane->hide();
    profiles->InsertColumns();
    InsertMeasurementColumns();
    ShowTab(tabs->currentIndex());
    FillMeasurementsList();
    FillProfilesList();
    return true;
}

// --- page interface ---

Util::String CMeasurementsView::InfoText()
{
    return Util::String::Format(
        "Click <strong>Options</strong> to verify the microphone sensitivity and the input to which it is connected. "
        "Click <strong>Start</strong> to perform measurements, build correction filters, and store profiles to the "
        "product. You can also right-click in the measurement list to view, add or change measurements. For more "
        "information see the Configuration Program Guide. If you do not wish to perform room correction at this "
        "stage, proceed to the <a cmdid=\"%d\">next page</a>.",
        int(ID_NEXT_PAGE));
}

bool CMeasurementsView::IsAvailableNow()
{
    // Without a document the page counts as available.
    const CConfigDoc* doc = CConfigDoc::GetCurrent();
    return !doc || doc->CanUseRoomCorrection();
}

bool CMeasurementsView::OnEnter(int /*step*/)
{
    // The step counts as done on entry, since the user may go on without correcting the room.
    SetDone(true);
    InsertMeasurementColumns();
    FillMeasurementsList();
    FillProfilesList();
    return true;
}

bool CMeasurementsView::OnLeave(int /*step*/)
{
    // A running operation keeps the user on the page; its windows are closed only once leaving is
    // allowed.
    if (IsRunning())
        return false;
    CloseWindows();
    return true;
}

void CMeasurementsView::CloseWindows()
{
    // A profile without an open editor returns null and is passed over.
    for (int i = 0; i < CProfile::GetCount(); ++i)
        if (IClosableWindow* editor = CProfile::GetAt(i)->GetEditor())
            editor->Close();
    ClosePlotWindows();
}

// --- lists and tabs ---

void CMeasurementsView::InsertMeasurementColumns()
{
    measurements->InsertColumns();
}

namespace {

// Refills the list from its records; the row of the object selected before
// stays selected while the object is there.
void Refill(CListCtrlBase& list, const void* keep)
{
    // The wanted object is looked up again after the refresh because its row number may have
    // changed. A null object, or one no longer listed, selects nothing here.
    list.Refresh();
    list.AutoSizeColumns(false);
    for (int row = 0; keep && row < list.GetRowCount(); ++row)
        if (list.GetItemObject(row) == keep)
            list.SelectRow(row);
}

}  // namespace

void CMeasurementsView::FillMeasurementsList()
{
    // The selected object is fetched as an argument, thus before Refill renews the rows.
    Refill(*measurements, GetSelectedMeasurement());
}

void CMeasurementsView::FillProfilesList()
{
    Refill(*profiles, GetSelectedProfile());
}

void CMeasurementsView::SelectMeasurementRow(CMeasurement* measurement)
{
    // Passing a record other than the selected one moves the selection, which is how a newly
    // created set gets selected.
    Refill(*measurements, measurement);
}

void CMeasurementsView::ShowTab(int tab)
{
    // The nested call finds the index already equal and does not set it again, which ends the
    // recursion.
    if (tabs->currentIndex() != tab)
        tabs->setCurrentIndex(tab);  // comes back here through the signal
    if (tab == PROFILES_TAB) {
        lists->setCurrentWidget(profiles);
        FillProfilesList();
    } else {
        lists->setCurrentWidget(measurements);
        FillMeasurementsList();
    }
}

CMeasurement* CMeasurementsView::GetSelectedMeasurement() const
{
    // The result may be null, and the commands test for that before they act.
    return measurements->GetItemObject(measurements->GetSelectedRow());
}

CProfile* CMeasurementsView::GetSelectedProfile() const
{
    return profiles->GetItemObject(profiles->GetSelectedRow());
}

void CMeasurementsView::SelectProfileRow(CProfile* profile)
{
    Refill(*profiles, profile);
}

// --- commands ---

bool CMeasurementsView::OnCommand(int id)
{
    // The page's commands start operations and change what another one may
    // be working on: while one is in progress they wait for it. (A start
    // among them is asked again where it begins.)
    if (!IsRunning() && WaitsForAnotherOperation())
        return true;
    switch (id) {
    case CMeasurementsListCtrl::ID_NEW: NewMeasurement(); return true;
    case CMeasurementsListCtrl::ID_DELETE: DeleteMeasurement(); return true;
    case CMeasurementsListCtrl::ID_RENAME:
    case CProfilesListCtrl::ID_RENAME: Rename(); return true;
    case CProfilesListCtrl::ID_NEW: NewProfile(); return true;
    case CProfilesListCtrl::ID_BUILD: Build(); return true;
    case CProfilesListCtrl::ID_COPY: CopyProfile(); return true;
    case CProfilesListCtrl::ID_DELETE: DeleteProfile(); return true;
    case CProfilesListCtrl::ID_EDIT: EditFilters(); return true;
    case CProfilesListCtrl::ID_STORE: Store(); return true;
    case IDC_OPTIONS: ShowOptions(); return true;
    case IDC_START:
        // While an operation runs, the same id goes to the base class instead of starting another
        // one.
        if (!IsRunning()) {
            StartAutomatic();
            return true;
        }
        break;
    default: break;
    }
    return CAsyncOpDialog::OnCommand(id);
}

void CMeasurementsView::NewMeasurement()
{
    if (measurements->GetRowCount() > maxMeasurements - 1) {
        Ask("No more measurements can be added.", "Room correction", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The record is made first because measuring works on the selected row. If a dialog is
    // cancelled or the start is refused, MeasureSelected returns false and the new set is removed
    // again.
    CMeasurement* created = CMeasurement::Create(CMeasurement::MakeUniqueName("Measurement"));
    ShowTab(MEASUREMENTS_TAB);
    SelectMeasurementRow(created);
    measurements->setFocus();
    measurements->BeginRename(measurements->GetSelectedRow());
    operation = OP_NEW_MEASUREMENT;
    if (!MeasureSelected(false))
        DeleteMeasurement();  // empty, so without a question
}

bool CMeasurementsView::MeasureSelected(bool remeasure)
{
    // Whatever can refuse is asked before the dialogs open, and false means that no operation was
    // started. NewMeasurement relies on this to know whether its new set is still needed.
    CMeasurement* measurement = GetSelectedMeasurement();
    if (!measurement)
        return false;
    const MeasurementSteps& steps = Steps();
    if (!steps.runSession || !steps.chooseChannels || !steps.beginMeasurement) {
        Ask("Measuring the room is not available in this version of the Configuration Program.", "Room correction",
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (RefusedToMeasure())
        return false;
    if (!steps.chooseChannels(this, *measurement, selection, remeasure))
        return false;
    // RunOperation later divides the remaining progress by this count, so it has to match the
    // selection just made.
    selectedChannelCount = CountMeasuredPairs(&selection);
    if (!steps.beginMeasurement(this, countdownSeconds, EstimateDuration(selectedChannelCount)))
        return false;
    ClosePlotWindows();
    // The worker finds the record to fill through this member, so it is set before the start.
    buildMeasurement = measurement;
    return StartOperation(remeasure ? OP_REMEASURE : OP_MEASURE, "Measurement");
}

void CMeasurementsView::DeleteMeasurement()
{
    const int row = measurements->GetSelectedRow();
    CMeasurement* measurement = measurements->GetItemObject(row);
    if (!measurement)
        return;
    // Profiles are built from measured channels: a set that holds some is
    // asked about.
    if (measurement->GetTotalMeasuredCount() > 0 &&
        Ask(Util::String::Format("Are you sure you want to delete '%s'?", measurement->GetName().c_str()),
            "Confirm Measurement Delete", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // The row goes before the record, as it holds a pointer to it. buildMeasurement is cleared for
    // the same reason: later steps would otherwise use a deleted set.
    measurements->DeleteRow(row);
    if (buildMeasurement == measurement)
        buildMeasurement = nullptr;
    delete measurement;
}

void CMeasurementsView::Rename()
{
    // Both lists send their rename command here, so the list in view decides which name is edited.
    if (lists->currentWidget() == profiles) {
        profiles->setFocus();
        profiles->BeginRename(profiles->GetSelectedRow());
    } else {
        measurements->setFocus();
        measurements->BeginRename(measurements->GetSelectedRow());
    }
}

void CMeasurementsView::NewProfile()
{
    // A full list ends the command without a message.
    if (profiles->GetRowCount() >= maxProfiles)
        return;
    CChooseLayout choose(this);
    if (choose.DoModal() == IDOK) {
        CProfile* created = CProfile::Create(choose.GetLayout(), CProfile::MakeUniqueName("Profile"));
        SelectProfileRow(created);
        return;
    }
    FillProfilesList();
}

void CMeasurementsView::CopyProfile()
{
    CProfile* profile = GetSelectedProfile();
    if (profiles->GetRowCount() > maxProfiles - 1 || !profile)
        return;
    // The copy takes the source's layout and filters; its name is derived from the source's and
    // made unique.
    CProfile* copy = CProfile::CreateCopy(profile->GetLayout(), CProfile::MakeUniqueName(profile->GetName()), *profile);
    SelectProfileRow(copy);
}

void CMeasurementsView::DeleteProfile()
{
    const int row = profiles->GetSelectedRow();
    CProfile* profile = profiles->GetItemObject(row);
    if (!profile)
        return;
    if (profile->GetBiquadCount() > 0 &&
        Ask(Util::String::Format("Are you sure you want to delete '%s'?", profile->GetName().c_str()),
            "Confirm profile delete", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // As with measurements, the row and the member that point to the profile are dropped before it
    // is deleted.
    profiles->DeleteRow(row);
    if (buildProfile == profile)
        buildProfile = nullptr;
    delete profile;
}

void CMeasurementsView::EditFilters()
{
    if (CProfile* profile = GetSelectedProfile())
        CEditFiltersDialog::Open(profile);
}

void CMeasurementsView::Build()
{
    CProfile* profile = GetSelectedProfile();
    if (!profile)
        return;
    // A yes deletes nothing yet. The old filters are replaced when BuildProfile hands over the new
    // ones, so cancelling a later dialog leaves the profile as it was.
    if (profile->GetBiquadCount() > 0 &&
        Ask("The existing filters in this profile will be deleted. Continue?", "Overwrite Filters", MB_YESNO) != IDYES)
        return;
    // Only sets with samples for the profile's own layout can be used. One such set is taken
    // without asking, several lead to the dialog, and none ends the command.
    std::vector<CMeasurement*> candidates;
    for (int i = 0; i < CMeasurement::GetCount(); ++i)
        if (CMeasurement::GetAt(i)->GetMeasuredCount(profile->GetLayout()) > 0)
            candidates.push_back(CMeasurement::GetAt(i));
    CMeasurement* measurement = nullptr;
    if (candidates.empty()) {
        Ask("You must take some measurements for the current profile layout before you can build filters.",
            "Room correction", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (candidates.size() == 1) {
        measurement = candidates.front();
    } else {
        CDialogSelectMeasurementBuild choose(candidates, this);
        if (choose.DoModal() != IDOK || !choose.GetMeasurement())
            return;
        measurement = choose.GetMeasurement();
    }
    // -1 stands for no chosen target decay and stays when the step is not set.
    int decay = -1;
    if (const auto& chooseTargetDecay = Steps().chooseTargetDecay) {
        const std::optional<int> chosen = chooseTargetDecay(this, *profile, *measurement);
        if (!chosen)
            return;
        decay = *chosen;
    }
    // The members are written after the last dialog, so a cancelled build leaves the earlier
    // values alone. FinishBuild may start the same build again from them.
    buildProfile = profile;
    buildMeasurement = measurement;
    targetDecay = decay;
    StartOperation(OP_BUILD, "Build");
}

void CMeasurementsView::Store()
{
    const char* caption = "Profile store aborted: Invalid profile detected";
    // The limits are checked before the worker starts, so an invalid profile is refused without
    // any contact with the product.
    switch (CheckProfiles(AllProfiles())) {
    case ProfileFault::Budget:
        Ask("Too many filters have been applied to one or more profiles.\nThe file may have been modified outside of "
            "Tulme.\n\nPlease remove all invalid profiles before storing.",
            caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    case ProfileFault::Channel:
        Ask(Util::String::Format("Too many filters have been applied to one or more channels within a profile.\n"
                                 "The file may have been modified outside of Tulme.\n\n"
                                 "Please reduce the number of filters per channel within the current profile to "
                                 "%d.\nAlternatively, remove all invalid profiles before storing.",
                                 CLayout::maxFiltersPerChannel),
            caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    case ProfileFault::None: break;
    }
    StartOperation(OP_STORE, "Store");
}

void CMeasurementsView::ShowOptions()
{
    if (const auto& showOptions = Steps().showOptions)
        showOptions(this);
}

void CMeasurementsView::StartAutomatic()
{
    if (CMeasurement::GetCount() >= maxMeasurements) {
        Ask("No more measurements can be added.\nDelete one or more measurements on the next page and retry.",
            "Maximum Measurement Count Reached", MB_OK | MB_ICONSTOP);
        return;
    }
    // The operation adds one profile per layout, so all must fit beforehand: with 10 profiles and
    // 3 layouts, 13 must not exceed maxProfiles.
    if (CProfile::GetCount() + CLayout::GetCount() > maxProfiles) {
        Ask("No more profiles can be added.\nDelete one or more profiles on the profiles page and retry.",
            "Maximum Profile Count Reached", MB_OK | MB_ICONSTOP);
        return;
    }
    const MeasurementSteps& steps = Steps();
    if (!steps.runSession || !steps.beginMeasurement) {
        Ask("Measuring the room is not available in this version of the Configuration Program.", "Room correction",
            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (RefusedToMeasure())
        return;
    // A null selection counts all pairs, since the automatic operation lets the user choose no
    // channels.
    if (!steps.beginMeasurement(this, countdownSeconds, EstimateDuration(CountMeasuredPairs(nullptr))))
        return;
    ShowTab(MEASUREMENTS_TAB);
    // Created after the last refusal and the countdown dialog, so a cancelled start leaves no
    // empty set behind.
    CMeasurement* created = CMeasurement::Create(CMeasurement::MakeUniqueName("Auto"));
    SelectMeasurementRow(created);
    buildMeasurement = created;
    StartOperation(OP_AUTOMATIC, "Measurement");
}

bool CMeasurementsView::RefusedToMeasure()
{
    const auto& refusal = Steps().refusal;
    // A refusal step that is not set counts as no objection.
    const Util::String reason = refusal ? refusal() : Util::String();
    if (reason.empty())
        return false;
    Ask(reason, "Room correction", MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// --- the operations ---

bool CMeasurementsView::StartOperation(int code, const char* name)
{
    // The code is stored before the start because EnableControls and the worker read it. A
    // clean-up starts as a continuation of the operation before it.
    operation = code;
    SetOperationName(name);
    return Start(code == OP_CLEANUP ? CONTINUATION_PHASE : 0);
}

bool CMeasurementsView::Start(int phase)
{
    if (RefusedByAnotherOperation())
        return false;
    // A pending reset has the document update its products here, before the worker connects.
    if (CConfigDoc* doc = CConfigDoc::GetCurrent(); doc && doc->IsRoomCorrectionReset())
        doc->UpdateProducts(true, true);
    return CAsyncOpDialog::Start(phase);
}

void CMeasurementsView::EnableControls(bool running, bool clearStatus)
{
    // The clean-up's lines follow those of the operation that failed.
    CAsyncOpDialog::EnableControls(running, clearStatus && operation != OP_CLEANUP);
    if (running)
        if (CScrollableStatic* pane = GetStatusPane())
            pane->show();
}

void CMeasurementsView::StoreProfiles(int progressShare)
{
    // The qualified name is needed: without it the method would find itself and call itself
    // without end.
    Tulme::StoreProfiles(progressShare);
}

void CMeasurementsView::RunStore(const std::function<void()>& store)
{
    // The store step wraps the writing; without one the work is run as it is.
    if (const auto& steps = Steps(); steps.store)
        steps.store(*this, store);
    else
        store();
}

void CMeasurementsView::StoreProfilesStep(int progressShare, bool unlessRefused, bool settingsWritten)
{
    // With unlessRefused the product's refusal does not fail the operation; the plain store is for
    // the user's own Store command. settingsWritten matters only to the first form.
    RunStore([=] {
        unlessRefused ? StoreProfilesUnlessRefused(progressShare, settingsWritten) : StoreProfiles(progressShare);
    });
}

int CMeasurementsView::EstimateDuration(int channels)
{
    return CMeasurementRun::EstimateDuration(channels);
}

bool CMeasurementsView::BuildProfile(CProfile& profile, int layout, double targetSeconds)
{
    // Stands in when there is no token, since the filter design takes a reference. The shared
    // pointer below keeps a real token alive for the whole build.
    static const Util::CancelToken never;
    const std::shared_ptr<Util::CancelToken> token = GetCancelToken();
    // The design fills a profile of its own; the window thread, which shows
    // the profiles, takes its filters over.
    const std::unique_ptr<CProfile> built = CProfile::CreateDetached(layout);
    // Without a measurement nothing is designed and the result is false.
    const bool complete =
        buildMeasurement &&
        buildMeasurement->BuildFilters(*built, layout, buildWindow, token ? *token : never, targetSeconds);
    // The filters are taken over even if the design did not complete; the result lets the caller
    // drop the profile. The lambda holds references to locals, so the hand-over has to wait until
    // the work is done.
    OnUiThread([&profile, &built] { profile.CopyFiltersFrom(*built); });
    return complete;
}

std::vector<CProfile*> CMeasurementsView::AutomaticProfiles() const
{
    std::vector<CProfile*> made;
    // New profiles are added at the end, so the last ones, one per layout, are taken: with 7
    // profiles and 2 layouts those at 5 and 6. With fewer profiles than layouts the start is held
    // at 0.
    const int count = CProfile::GetCount();
    for (int i = std::max(0, count - CLayout::GetCount()); i < count; ++i)
        made.push_back(CProfile::GetAt(i));
    return made;
}

void CMeasurementsView::RunOperation()
{
    // Reports go to the serial log as well as to the stream that was current; both replacements
    // end with this method.
    Util::DoubleStream both(&WinUtil::CSerial::GetLog(), &Util::GetCurrentStream());
    Util::PushCurrentStream reports(both);
    RisingProgress rising(Util::GetProgressReporter());
    Util::PushProgressReporter risingOnly(rising);
    operationProgress = &rising;
    // A shared pointer made with a deleter calls it even for null, so the member is cleared on
    // every way out, exceptions included. Being declared after the progress object, it does so
    // before that object is gone.
    const std::shared_ptr<void> progressEnds(nullptr, [this](void*) { operationProgress = nullptr; });
    const MeasurementSteps& steps = Steps();
    // A build needs no product, and the clean-up closes the link itself.
    const bool usesLink = operation != OP_CLEANUP && operation != OP_BUILD;
    // Cleared for each run, so that an earlier refusal does not make OnFinished skip a clean-up
    // that is due.
    refusedUntouched = false;
    CloseLinkOnExit closeLink(usesLink, bool(steps.cleanup), refusedUntouched);
    CProduct* product = GetOwner();
    CConfigDoc* doc = CConfigDoc::GetCurrent();
    // This is true only with a document, so resetProduct, called only under this condition, can
    // use doc without testing it.
    const bool reset = doc && doc->IsRoomCorrectionReset();
    auto resetProduct = [&] {
        Util::ReportStep("Resetting product...");
        // Closing leaves maintenance mode with its long wait.
        GetProductLink().CloseLink(false);
        GetModelDocument().ConnectToProduct(product, "", true);
        OnUiThread([doc] { doc->SetRoomCorrectionReset(false); });
    };
    // The product's settings go in before it is measured, within the first
    // points of the progress.
    auto storeFirst = [&](const std::function<void()>& store) {
        {
            // The inner block ends the span before the next report, which is meant on the full
            // scale.
            ProgressSpan span(0, openingStoreShare);
            RunStore(store);
        }
        Util::ReportProgress(openingStoreShare, 100);
    };

    switch (operation) {
    case OP_NEW_MEASUREMENT:
    case OP_MEASURE:
    case OP_REMEASURE:
        GetModelDocument().ConnectToProduct(product, "", true);
        // The settings are stored only when a reset is pending and there is a product; otherwise
        // measuring begins right after connecting.
        if (reset && product)
            storeFirst([&] {
                Util::ReportStep("Storing...");
                product->Store(100);
                resetProduct();
            });
        // The rest of the progress is split evenly: at 10 percent with 4 channels each gets 90 / 4
        // = 22 points. The lower bound of 1 keeps a count of 0 from dividing by zero.
        if (steps.runSession && buildMeasurement)
            steps.runSession(*this, *buildMeasurement, selection,
                             int(100 - rising.GetLastPercent()) / std::max(1, selectedChannelCount));
        break;
    case OP_AUTOMATIC: {
        // One more than the pairs, so that measuring does not use up its 80 points: 7 pairs give
        // 80 / 8 = 10 points each, 70 in all, and the rest is left for building.
        const int count = 1 + CountMeasuredPairs(nullptr);
        GetModelDocument().ConnectToProduct(product, "", true);
        if (reset && product)
            storeFirst([&] {
                // The item values are put into the image on the window thread, and before the type
                // is written below.
                OnUiThread([product] { WriteItemValuesToImage(*product); });
                Util::ReportStep("Storing...");
                if (auto* types = dynamic_cast<CTypeable*>(product)) {
                    types->ReadTypeDirectory(nullptr, nullptr);
                    types->WriteUserType(-1, types->GetTypeName(types->GetStoredCount()), 10);
                }
                resetProduct();
            });
        // Reported here too because storeFirst is skipped without a pending reset; measuring then
        // still starts at 10.
        Util::ReportProgress(openingStoreShare, 100);
        // Selects every slot, in agreement with the null selection used for the count.
        selection.fill(1);
        if (steps.runSession && buildMeasurement)
            steps.runSession(*this, *buildMeasurement, selection, 80 / count);
        for (int layout = 0; layout < CLayout::GetCount(); ++layout) {
            CProfile* profile = nullptr;
            // The document's profiles are created on the window thread. The profile is noted as
            // unfinished in the same step, so that OnFinished can delete it if the run is stopped
            // during the build.
            OnUiThread([&] {
                profile = CProfile::Create(layout, CProfile::MakeUniqueName("Profile"));
                unfinishedProfile = profile;
            });
            Util::ReportStep("Building filters...");
            // The build runs without a target decay. If it does not complete, the note is cleared
            // before the profile is deleted, so OnFinished does not find a pointer to a deleted
            // record.
            if (!BuildProfile(*profile, layout, -1.0))
                OnUiThread([this, profile] {
                    unfinishedProfile = nullptr;
                    delete profile;
                });
            // From here the profile is kept, even if a later layout fails.
            unfinishedProfile = nullptr;
        }
        // Every profile of the document is checked, not just the new ones, because the store takes
        // them all. The exception fails the operation, and what was measured and built stays in
        // the document.
        switch (CheckProfiles(AllProfiles())) {
        case ProfileFault::Budget:
            throw Util::Exception("Automatic room optimization failed. Too many filters have been applied to one or "
                                  "more profiles. The file may have been modified outside of Tulme. Remove any "
                                  "invalid profiles before storing.");
        case ProfileFault::Channel:
            throw Util::Exception("Automatic room optimization failed.\n\nToo many filters on one or more channels "
                                  "within a profile.\nThe file may have been modified outside of Tulme.\nRemove any "
                                  "invalid profiles before storing.");
        case ProfileFault::None: break;
        }
        // The last 10 points belong to the store.
        Util::ReportProgress(90, 100);
        // What was measured and built is worth keeping when the product cannot
        // take the profiles: the refusal is a warning.
        StoreProfilesStep(10, true, reset && product);
        break;
    }
    case OP_REBUILD: {
        // The list is taken once before the loop. A deletion changes the profile count, and a new
        // call would then pick other profiles.
        const std::vector<CProfile*> made = AutomaticProfiles();
        for (std::size_t layout = 0; layout < made.size(); ++layout) {
            Util::ReportStep("Re-building filters...");
            // The position in the list serves as the layout, following the order in which the
            // automatic operation creates its profiles.
            if (!BuildProfile(*made[layout], int(layout), -1.0))
                OnUiThread([profile = made[layout]] { delete profile; });
        }
        // The rebuilt profiles take the place of those the automatic
        // operation stored.
        GetModelDocument().ConnectToProduct(product, "", true);
        Util::ReportProgress(90, 100);
        StoreProfilesStep(10, true);
        break;
    }
    case OP_BUILD:
        // The chosen decay is divided by 1000: 300 becomes 0.3 and 0 stays 0, while a negative
        // value is passed on as -1.0 for no target.
        if (buildProfile)
            BuildProfile(*buildProfile, buildProfile->GetLayout(), targetDecay >= 0 ? targetDecay / 1000.0 : -1.0);
        break;
    case OP_STORE:
        GetModelDocument().ConnectToProduct(product, "", true);
        // Refused before a byte is written: there is nothing to bring back.
        if (const Util::String refusal = ProfileStoreRefusal(); !refusal.empty()) {
            // Set before the throw, because the link guard reads it while the exception leaves
            // this method and then closes the link. OnFinished reads it too and starts no
            // clean-up.
            refusedUntouched = true;
            throw Util::Exception(refusal.c_str());
        }
        // The store has the whole progress to itself, and a refusal from here on fails the
        // operation.
        StoreProfilesStep(100, false);
        break;
    case OP_CLEANUP:
        if (steps.cleanup)
            steps.cleanup(*this);
        break;
    default: break;
    }
}

bool CMeasurementsView::ConfirmCancel()
{
    if (!CAsyncOpDialog::ConfirmCancel())
        return false;
    // The Stop goes out before the link is asked whether a store holds it
    // off: a store that begins its writes after this refuses to, so the line
    // below is never missing while the product's memory is written.
    const std::shared_ptr<Util::CancelToken> token = IsRunning() ? GetCancelToken() : nullptr;
    if (token) {
        token->Cancel();
        if (GetProductLink().AreStopsHeld())
            if (CScrollableStatic* pane = GetStatusPane()) {
                pane->AddStatus(stoppingAfterWritesText, 3);
                // Painted at once instead of when the event loop next gets to it, so the line is
                // on screen before the wait.
                pane->repaint();
            }
    }
    return true;
}

void CMeasurementsView::OnFinished()
{
    CAsyncOpDialog::OnFinished();
    // The budget may have been lowered for a rebuild. It is restored before the branches below,
    // since FinishAutomatic and FinishBuild may lower it again for the run they start.
    CLayout::s_maxFilters = defaultFilterBudget;
    // The member changes when a follow-up operation starts, so the finished code is kept apart.
    const int finished = operation;
    const bool stopped = IsCancelling();
    // A clean-up that fails or is stopped does not enter here, so it never leads to another
    // clean-up.
    if (finished != OP_CLEANUP && (stopped || GetWorstReportLevel() == 2)) {
        // The hand-over that drops it does not run once the run is stopped.
        if (CProfile* unfinished = unfinishedProfile.exchange(nullptr); unfinished && IsListed(unfinished))
            delete unfinished;
        if (finished == OP_AUTOMATIC || finished == OP_NEW_MEASUREMENT || finished == OP_MEASURE)
            DropEmptyBuildMeasurement();
        FillMeasurementsList();
        FillProfilesList();
        // Without the measurement run, or before it said anything to the
        // product, there is nothing to bring back.
        if (!Steps().cleanup || (!stopped && refusedUntouched)) {
            operation = OP_NONE;
        } else if (goingAway) {
            // The page goes: the clean-up runs on the way out.
            operation = OP_CLEANUP;
            cleanupOwed = true;
        } else if (stopped) {
            // Judged by what it does itself: what the stopped operation
            // reported while it ended was not shown.
            operation = OP_CLEANUP;
            // Started through the base class: this page's own Start, with its check for other
            // operations and its product update, is passed over.
            SetOperationName("Cleanup");
            CAsyncOpDialog::Start(0);
        } else {
            // Started as a continuation, so the clean-up belongs to the failed operation and keeps
            // its name.
            StartOperation(OP_CLEANUP, GetOperationName().c_str());
        }
        return;
    }
    switch (finished) {
    case OP_AUTOMATIC: FinishAutomatic(); break;
    case OP_NEW_MEASUREMENT:
    case OP_MEASURE: DropEmptyBuildMeasurement(); break;
    case OP_BUILD: FinishBuild(); break;
    case OP_REBUILD:
        // The presets take the rebuilt profiles, as they take the automatic ones.
        if (CConfigDoc* doc = CConfigDoc::GetCurrent())
            doc->ApplyRoomProfiles();
        break;
    default: break;
    }
    FillMeasurementsList();
    FillProfilesList();
}

void CMeasurementsView::FinishAutomatic()
{
    CMeasurement* measurement = buildMeasurement;
    if (measurement && measurement->GetTotalMeasuredCount() > 0 && CProfile::GetCount() > 0) {
        for (CProfile* profile : AutomaticProfiles()) {
            // Only a profile with more than lipSyncFilters filters raises the question, and it is
            // asked at most once: a no leaves the loop and keeps all the profiles.
            if (profile->GetTotalFilterCount() <= lipSyncFilters)
                continue;
            if (Steps().chooseRebuild && Steps().chooseRebuild(this, *profile)) {
                // The lower budget has to be in place before the worker designs again. The return
                // skips ApplyRoomProfiles, which OnFinished calls when the rebuild ends.
                CLayout::s_maxFilters = lipSyncFilters;
                StartOperation(OP_REBUILD, GetOperationName().c_str());
                return;
            }
            break;
        }
        if (CConfigDoc* doc = CConfigDoc::GetCurrent())
            doc->ApplyRoomProfiles();
    }
    DropEmptyBuildMeasurement();
}

void CMeasurementsView::DropEmptyBuildMeasurement()
{
    CMeasurement* measurement = buildMeasurement;
    // The membership test comes before the first read of the record, which may have been deleted
    // with the document's contents.
    if (!measurement || !IsListed(measurement) || measurement->GetTotalMeasuredCount() > 0)
        return;
    // The row is found by its record, since the set need not be the selected one, and it goes
    // before the record is deleted.
    for (int row = 0; row < measurements->GetRowCount(); ++row)
        if (measurements->GetItemObject(row) == measurement)
            measurements->DeleteRow(row);
    delete measurement;
    buildMeasurement = nullptr;
}

void CMeasurementsView::FinishBuild()
{
    CProfile* profile = buildProfile;
    if (!profile || profile->GetTotalFilterCount() <= lipSyncFilters)
        return;
    // The rebuild keeps to the smaller of the lip-sync budget and the layout's own.
    const int kept = CLayout::s_maxFilters;
    // The budget is shared by all layouts, so it is lowered just long enough to read the limit for
    // the message; the rebuild sets it again below.
    CLayout::s_maxFilters = lipSyncFilters;
    const int budget = CLayout::At(profile->GetLayout()).GetMaxFilters();
    CLayout::s_maxFilters = kept;
    const Util::String text = Util::String::Format(
        "Profile \"%s\" contains %d biquads.\nIf you continue, the maximum lip sync delay will be reduced by 28ms.\n"
        "If you decide to cancel, the profile will be rebuilt with a maximum of %d filters.",
        profile->GetName().c_str(), profile->GetTotalFilterCount(), budget);
    // Only Cancel leads to the rebuild; any other answer keeps the larger profile.
    if (Ask(text, "Maximum Number of Filters Reached", MB_OKCANCEL) != IDCANCEL)
        return;
    // The build uses the same profile, measurement and decay as before. If its result keeps to
    // lipSyncFilters, this method returns early next time and the question is not repeated.
    CLayout::s_maxFilters = lipSyncFilters;
    StartOperation(OP_BUILD, "Build");
}

// --- the measurement run's host ---

MFCUtil::COrletFile& CMeasurementsView::GetLink()
{
    // A product link of another kind cannot carry a measurement; the exception ends the run with
    // this text.
    auto* link = dynamic_cast<MFCUtil::COrletFile*>(&GetProductLink());
    if (!link)
        throw Util::Exception("The room cannot be measured: the program has no serial link to the controller.");
    return *link;
}

void CMeasurementsView::ConnectToProduct()
{
    GetModelDocument().ConnectToProduct(GetOwner(), "", true);
}

void CMeasurementsView::AdvanceProgress(int points)
{
    // Null unless RunOperation is active, so points that arrive outside it are dropped.
    if (operationProgress)
        operationProgress->Advance(points);
}

void CMeasurementsView::OnWindowThread(const std::function<void()>& work)
{
    OnUiThread(work);
}

void CMeasurementsView::OnChannelMeasured()
{
    // The worker waits while the list shows the new channel.
    OnUiThread([this] { FillMeasurementsList(); });
}

// --- printing ---

bool CMeasurementsView::CanPrint()
{
    // Measurements alone are not enough to print, though they are printed along with the profiles.
    return CProfile::GetCount() > 0;
}

bool CMeasurementsView::OnPrintCommand(int id, int code, void* extra, void* handlerInfo)
{
    return CPrintable::OnPrintCommand(id, code, extra, handlerInfo);
}

std::vector<CMeasurementsView::PrintedList> CMeasurementsView::LayOutPrintout()
{
    std::vector<PrintedList> placed;
    CPrintInfo& info = GetPrintContext();
    // Without a painter nothing can be measured; GetPageCount then reports one page.
    if (!info.painter)
        return placed;
    // The filter lists are kept between calls, as the layout is worked out for the page count and
    // again for each page. They are made anew when the number of profiles differs.
    if (printedFilters.size() != std::size_t(CProfile::GetCount())) {
        printedFilters.clear();
        for (int i = 0; i < CProfile::GetCount(); ++i) {
            auto list = std::make_unique<CFilterListCtrl>(CProfile::GetAt(i), nullptr);
            list->InsertColumns();
            list->SetProfile(CProfile::GetAt(i));
            printedFilters.push_back(std::move(list));
        }
    }
    std::vector<std::pair<CListCtrlBase*, Util::String>> flow;
    if (measurements->GetRowCount() > 0)
        flow.emplace_back(measurements, "Channels Measured");
    for (const auto& list : printedFilters)
        flow.emplace_back(list.get(),
                          Util::String::Format("Profile \"%s\"", list->GetProfile()->GetName().c_str()));

    const QRect area = info.drawRect;
    const int first = PrintContentTop();
    int page = 1;
    int top = first;
    for (auto& [list, title] : flow) {
        const int height = list->GetPrintHeight(area.width());
        // A list that does not fit moves whole to a new page: from 700 with height 400 it would
        // reach 1100, past a bottom of 1000. One already at the top of a page stays there even if
        // it is too tall, which avoids an empty page before it.
        if (top > first && top + height > area.bottom()) {
            ++page;
            top = first;
        }
        placed.push_back({list, title, page, top});
        top += height + 2 * list->GetPrintGap();
    }
    return placed;
}

int CMeasurementsView::GetPageCount()
{
    const std::vector<PrintedList> placed = LayOutPrintout();
    // Page numbers only rise along the list, so the last entry has the highest; an empty printout
    // still counts as one page.
    return placed.empty() ? 1 : placed.back().page;
}

void CMeasurementsView::PrintPage()
{
    CPrintInfo& info = GetPrintContext();
    if (!info.painter)
        return;
    PrintHeader("Room Correction Data");
    // The whole layout is worked out again and filtered by page; the same lists and area give the
    // same breaks as in the page count.
    for (const PrintedList& item : LayOutPrintout())
        if (item.page == info.currentPage)
            item.list->PrintList(*info.painter, info.drawRect.left(), item.top, info.drawRect.right(),
                                 info.drawRect.bottom(), &item.title);
}

void CMeasurementsView::EndPrinting()
{
    // The lists refer to profiles that may be deleted later, and a changed count alone would not
    // reveal every replacement, so they are not kept beyond the print.
    printedFilters.clear();
}

}  // namespace Tulme

#include "moc_MeasurementsView.cpp"
