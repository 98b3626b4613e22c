#pragma once

// The "Room correction" page of the main window, which is at once the dialog
// in which every room-correction operation on the controller runs. Two tabs
// show the document's measurement sets and correction profiles; from the
// Start button, the lists' menus and keys the user measures the room, builds
// correction filters into profiles, edits, copies and prints them and stores
// them into the controller. Each operation that talks to the controller runs
// on the dialog's worker under one operation code; one that reports an error
// is followed by the clean-up, which brings the product back.

#include "roomcorrection/Layout.h"
#include "roomcorrection/Windows.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "roomcorrection/MeasurementRun.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/printing/Printable.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;
class QTabBar;

namespace MFCUtil {
class CListCtrlBase;
}

namespace Tulme {

class CFilterListCtrl;
class CMeasurement;
class CMeasurementsListCtrl;
class CMeasurementsView;
class CProfile;
class CProfilesListCtrl;
class RisingProgress;

// Which output channels a measuring operation measures, per measurement
// layout: byte 3 * channel + layout, non-zero to measure.
using ChannelSelection = std::array<unsigned char, 3 * CLayout::channelCount>;

// What the page has done by the measurement run and the dialogs around it.
// The application sets them once at start-up (RegisterMeasurementSteps); while
// the run is not set the page refuses to measure, with a message, and builds
// aim at the automatic target decay without asking.
struct MeasurementSteps {
    // "Speakers to Measure": fills the selection for the measurement; false
    // when the user cancels.
    std::function<bool(QWidget* parent, CMeasurement& measurement, ChannelSelection& selection, bool remeasure)>
        chooseChannels;
    // The countdown before the loud test signal; false when cancelled.
    std::function<bool(QWidget* parent, int countdownSeconds, int estimatedSeconds)> beginMeasurement;
    // The target decay a build aims at, in milliseconds (negative: the
    // measurement's own); none when cancelled.
    std::function<std::optional<int>(QWidget* parent, CProfile& profile, CMeasurement& measurement)>
        chooseTargetDecay;
    // Whether an automatic profile of more than 52 filters is built again
    // within 52.
    std::function<bool(QWidget* parent, CProfile& profile)> chooseRebuild;
    // Worker thread: measures the selected channels into the measurement,
    // each channel worth the share of progress.
    std::function<void(CMeasurementsView& view, CMeasurement& measurement, const ChannelSelection& selection,
                       int channelShare)>
        runSession;
    // Worker thread: runs a store into the product (its settings before
    // measuring, the profiles), by default there and then.
    std::function<void(CMeasurementsView& view, const std::function<void()>& store)> store;
    // Worker thread: brings the product back after a failed operation.
    std::function<void(CMeasurementsView& view)> cleanup;
    // Why the room cannot be measured here, empty when it can; asked before
    // any dialog.
    std::function<Util::String()> refusal;
    // The options sheet on its room-correction page.
    std::function<void(QWidget* parent)> showOptions;
};

// Sets the page's steps to the measurement run and its dialogs.
void RegisterMeasurementSteps();

// The page is also the measurement run's host: the run works in the page's
// operation, over the program's product link.
class CMeasurementsView : public MFCUtil::CAsyncOpDialog,
                          public MFCUtil::CPrintable,
                          public CPropertyPageInfo,
                          public IMeasurementRunHost,
                          public IProfileListener {
    Q_OBJECT
public:
    enum : int { IDD = 3145, IDC_TABS = 1107, IDC_OPTIONS = 2530, ID_NEXT_PAGE = 32250 };
    enum Operation : int {
        OP_NONE = 0,
        OP_NEW_MEASUREMENT = 1,
        OP_MEASURE = 2,
        OP_REMEASURE = 3,
        OP_AUTOMATIC = 4,
        OP_REBUILD = 5,
        OP_BUILD = 6,
        OP_STORE = 7,
        OP_CLEANUP = CONTINUATION_PHASE,
    };
    enum Tab : int { MEASUREMENTS_TAB = 0, PROFILES_TAB = 1 };
    static constexpr int countdownSeconds = 20;
    // A profile of more filters than this shortens the controller's lip-sync delay.
    static constexpr int lipSyncFilters = 52;
    static constexpr int maxMeasurements = 12;
    static constexpr int maxProfiles = 12;
    // Shown at a Stop that waits for a store to write back what it erased.
    static constexpr const char* stoppingAfterWritesText = "Stopping once the product's memory is written...";

    CMeasurementsView(CProduct* controller, QWidget* parent);
    ~CMeasurementsView() override;

    static MeasurementSteps& Steps();

    // --- page interface ---
    Util::String GetInfoText() const override { return InfoText(); }
    bool IsAvailable() const override { return IsAvailableNow(); }
    Util::String GetTitle() const override { return Title(); }
    // The page's rules, built or not.
    static Util::String InfoText();
    static bool IsAvailableNow();
    static Util::String Title() { return "Room correction"; }
    bool OnEnter(int step) override;
    bool OnLeave(int step) override;

    // --- the operations ---
    Util::String GetPrompt() override { return {}; }
    void Run() override { RunOperation(); }
    void EnableControls(bool running, bool clearStatus) override;
    void OnFinished() override;
    // Sends the Stop at once, and says so when a store's writes hold it off.
    bool ConfirmCancel() override;
    // Settings that follow from the system are made valid first when the
    // document asks for it.
    bool Start(int phase) override;
    void OnDeleting() override;
    bool OnCommand(int id) override;
    void RunOperation();

    // Asks for the channels and the countdown, then measures the selected
    // measurement; false when nothing was started.
    bool MeasureSelected(bool remeasure);
    void FillMeasurementsList();
    void FillProfilesList();
    void ShowTab(int tab);
    // A profile deleted by the document (a new speaker layout drops every
    // measurement and profile) leaves the lists at once: their rows hold the
    // records themselves.
    void OnProfileChange(int code) override;
    // Seconds a measurement of so many channels takes at the transfer rate.
    static int EstimateDuration(int channels);
    // Worker thread: writes the profiles into the controller.
    static void StoreProfiles(int progressShare);
    // The same as a step of an operation (see MeasurementSteps::store);
    // unless refused: a product that may not take them is only warned about
    // (settingsWritten: after the operation stored the product's settings).
    void StoreProfilesStep(int progressShare, bool unlessRefused, bool settingsWritten = false);
    void RunStore(const std::function<void()>& store);

    // --- the measurement run's host (worker thread) ---
    MFCUtil::COrletFile& GetLink() override;
    void ConnectToProduct() override;
    std::shared_ptr<Util::CancelToken> GetCancelToken() override { return CAsyncOpDialog::GetCancelToken(); }
    void SetCancelTimeout(int milliseconds) override { CAsyncOpDialog::SetCancelTimeout(milliseconds); }
    void AdvanceProgress(int points) override;
    void OnChannelMeasured() override;
    void OnWindowThread(const std::function<void()>& work) override;
    CMeasurementRun& GetMeasurementRun() { return run; }

    int GetOperation() const { return operation; }
    CMeasurementsListCtrl& GetMeasurementsList() const { return *measurements; }
    CProfilesListCtrl& GetProfilesList() const { return *profiles; }
    QTabBar& GetTabs() const { return *tabs; }
    ChannelSelection& GetChannelSelection() { return selection; }
    CMeasurement* GetSelectedMeasurement() const;
    CProfile* GetSelectedProfile() const;
    // The measurement the last build used.
    CMeasurement* GetBuildMeasurement() const { return buildMeasurement; }

    // --- printing: the measurement sets, then every profile's filters ---
    bool PreparePrinting() override { return true; }
    void BeginPrinting() override {}
    void EndPrinting() override;
    void PrintPage() override;
    bool CanPrint() override;
    int GetPageCount() override;
    void PrepareDC() override {}
    bool OnPrintCommand(int id, int code, void* extra, void* handlerInfo) override;

protected:
    bool OnInitDialog() override;

private:
    struct PrintedList {
        MFCUtil::CListCtrlBase* list;
        Util::String title;
        int page;
        int top;
    };

    void BuildControls();
    void InsertMeasurementColumns();
    void NewMeasurement();
    void DeleteMeasurement();
    void Rename();
    void NewProfile();
    void CopyProfile();
    void DeleteProfile();
    void EditFilters();
    void Build();
    void Store();
    void ShowOptions();
    void StartAutomatic();
    bool StartOperation(int code, const char* name);
    // Shows why measuring cannot begin; false when it can.
    bool RefusedToMeasure();
    void FinishAutomatic();
    // A measurement set the operation measured nothing into goes.
    void DropEmptyBuildMeasurement();
    void FinishBuild();
    // Runs the filter design of one profile on the worker; false when cancelled.
    bool BuildProfile(CProfile& profile, int layout, double targetSeconds);
    // The profiles the automatic operation made, one per measurement layout.
    std::vector<CProfile*> AutomaticProfiles() const;
    void SelectProfileRow(CProfile* profile);
    void SelectMeasurementRow(CMeasurement* measurement);
    void CloseWindows();
    // The clean-up a run owes when the page goes away under it, run here on
    // the window's thread once the run's workers have ended.
    void CleanUpOnTheWayOut();
    // Stops a run still going, waits for it and brings the product back,
    // before anything of the page goes.
    void StopAndBringTheProductBack();
    // The page's lists laid out one after another over the printed pages.
    std::vector<PrintedList> LayOutPrintout();

    CMeasurementsListCtrl* measurements = nullptr;
    CProfilesListCtrl* profiles = nullptr;
    QTabBar* tabs = nullptr;
    QStackedLayout* lists = nullptr;
    int operation = OP_NONE;
    int selectedChannelCount = 0;
    ChannelSelection selection{};
    CMeasurement* buildMeasurement = nullptr;
    CProfile* buildProfile = nullptr;
    // The profile the automatic operation made and is building: a run that
    // ends before its filters are in drops it (on the window thread).
    std::atomic<CProfile*> unfinishedProfile = nullptr;
    // The operation was refused before it said anything to the product: no
    // clean-up follows its failure.
    std::atomic<bool> refusedUntouched = false;
    int targetDecay = -1;
    // The page is going away: a run's end owes the clean-up instead of
    // starting it (cleanupOwed).
    bool goingAway = false;
    bool cleanupOwed = false;
    std::vector<std::unique_ptr<CFilterListCtrl>> printedFilters;
    // The running operation's progress (worker thread).
    RisingProgress* operationProgress = nullptr;
    CMeasurementRun run{*this};
};

}  // namespace Tulme
