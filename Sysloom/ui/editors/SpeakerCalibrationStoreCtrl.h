#pragma once

// The "Speaker calibration" page: stores the document's settings into the
// controller, puts it into calibration mode, forwards the remote's menu keys
// from the page (or the PC keyboard) and mirrors the controller's display
// line, waits until the controller has left calibration mode, and fetches the
// calibrated settings and the stored document back. While idle, the list of
// loudspeakers edits the same values offline.
//
// The worker polls the controller's display line and the user-interface
// thread sends keys; both take the link lock around each exchange, and the
// worker interprets what it read only after letting the lock go, handing
// every window change to the user-interface thread without waiting for it.
// Stop ends the polling at once and tells the controller to leave
// calibration mode before the link closes.

#include "ui/operations/OrletDialog.h"
#include "ui/pageinfo/PrintingDelegatedToList.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "foundation/Vector.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class CItem;
class CProductType;
class CSpeakerCalibrationList;
class QAbstractButton;
class QLabel;
class QPushButton;

class CSpeakerCalibrationStoreCtrl : public COrletDialog, public CPrintingDelegatedToList, public CPropertyPageInfo {
    Q_OBJECT
public:
    enum CalibrationState { Idle, EnteringCalibration, Calibrating, Exiting, Finished };
    enum : int {
        IDD_CALIBRATION = 3186,
        IDD_CALIBRATION_FALVO = 3189,
        IDC_MENU_UP = 2494,
        IDC_MENU_DOWN = 2496,
        IDC_MENU_LEFT = 2497,
        IDC_MENU_RIGHT = 2499,
        IDC_DISPLAY = 1139,
        IDC_ENTER = 1140,
        IDC_RETURN = 1141,
        IDC_EXIT = 2532,
        IDC_DIGIT_0 = 2620,
        IDC_LIST = 2238,
        ID_NEXT_PAGE = 32250,
    };

    // controller: the system's first product.
    CSpeakerCalibrationStoreCtrl(CProduct* controller, QWidget* parent = nullptr);
    ~CSpeakerCalibrationStoreCtrl() override;

    // --- the page ---
    Util::String GetInfoText() const override;
    int GetSortOrder() const override { return 0; }
    bool IsAvailable() const override;
    Util::String GetTitle() const override;
    // The page's rules for the controller, built or not.
    static Util::String InfoTextFor(const CProduct* controller);
    static bool IsAvailableFor(const CProduct* controller);
    static Util::String Title();
    bool OnEnter(int step) override;

    // --- the operation ---
    bool Start(int phase) override;
    void EnableControls(bool running, bool clearStatus) override;
    void OnFinished() override;
    bool OnCommand(int id) override;
    bool PreTranslateMessage(QEvent* event) override;

    // Sends one remote key ("MP", "N3" ...); false when the exchange failed.
    bool SendRemoteKey(const Util::String& command);
    // A line from the controller, on either thread.
    void ProcessReply(const Util::String& line);
    // The keys and the display line, or the list.
    void ShowRemoteKeys(bool show);
    void OnExit();

    int GetState() const { return state.load(); }
    CSpeakerCalibrationList& GetList() const { return *list; }
    QLabel* GetDisplayLine() const { return display; }
    QAbstractButton* GetKey(int id) const;
    QPushButton* GetExitButton() const { return exitButton; }

protected:
    bool OnInitDialog() override;
    // The worker's first step calibrates; the second fetches the results.
    void IdentifyProduct() override { RunCalibration(); }
    void UiPhase1() override { RemoveOtherProducts(); }
    void WorkerPhase2() override { FetchResults(); }
    void UiPhase2() override { LoadStoredDocument(); }

private:
    void BuildControls(bool falvo);
    void RunCalibration();
    // A Hovan or a Falvo enters calibration mode through a stored item.
    bool StoresCalibrationMode();
    void StoreWithCalibrationMode();
    // Tells a Tavin to enter calibration mode: true when it took "!C", false
    // when it said nothing (it may still say later that it is in calibration
    // mode). Its refusal fails the run.
    bool TellTavinToCalibrate();
    void FetchResults();
    void RemoveOtherProducts();
    void LoadStoredDocument();
    // The products taken out come back from the controller's stored copy,
    // which holds no settings: each takes back the settings it had.
    void GiveBackSettings();
    // One line read under the link lock.
    Util::String ReadReply(int timeoutMs);
    // Waits on the current clock; a stop ends it at once, and a key or Exit
    // waiting for the link goes first.
    void Wait(int milliseconds);
    // Holds the link lock for one exchange of the user-interface thread and
    // makes the worker's wait give way to it.
    class UserExchange;
    void ThrowIfStopped();
    // Hands a change of the windows to the user-interface thread and goes on.
    void Post(std::function<void()> change);
    Util::String ControllerName() const;

    std::mutex linkLock;
    // Keys and Exit waiting for the link lock or holding it.
    std::atomic<int> userExchanges{0};
    std::atomic<int> state{Idle};
    Util::String storedDocument;
    struct TakenOut {
        const CProductType* type;
        Util::String name;
        Util::Buffer image;
    };
    std::vector<TakenOut> takenOut;
    CSpeakerCalibrationList* list = nullptr;
    QLabel* display = nullptr;
    QPushButton* exitButton = nullptr;
    std::map<int, QAbstractButton*> keys;
    unsigned errorsAtStart = 0;
};
