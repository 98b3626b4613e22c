#pragma once

// The wizard pages that run long work: a page that embeds an operation dialog
// (status list, progress bar, Start/Stop) and ties its running state to the
// wizard's Back, Next and Cancel; and the installation page, which installs or
// removes once no program of the maker is running.

#include "foundation/String.h"
#include "setup/wizard/WizardPage.h"
#include "uiframework/asyncop/AsyncOpDialog.h"

#include <functional>
#include <memory>

class CInstallInfo;
namespace Setup {
class CDownloadSizeRequests;
}

class CProgressPage : public Setup::CWizardPage {
    Q_OBJECT
public:
    class CProgressDialog : public MFCUtil::CAsyncOpDialog {
    public:
        enum : int { IDD = 102 };
        CProgressDialog(CProgressPage& page, const char* operationName);
        Util::String GetPrompt() override;
        void Run() override;
        void EnableControls(bool running, bool clearStatus) override;
        void OnFinished() override;

    private:
        CProgressPage& page;
    };

    enum : int { IDC_PLACEHOLDER = 1123 };

    CProgressPage(MFCUtil::CPropertySheetBase* sheet, int templateId, const char* caption);

    // The page's operation, on the worker thread.
    virtual void Run() = 0;
    // After the dialog's completion line, on the user-interface thread.
    virtual void OnRunComplete();
    virtual Util::String GetPrompt();
    // Whenever the dialog changes between idle and running.
    virtual void EnableNavigation(bool running);

    void EnableCancel(bool enable);
    // False while the operation runs: the wizard may not close then.
    bool OnQueryCancel();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool IsPageApplicable() override;
    bool IsPageComplete() override { return complete; }

    CProgressDialog* GetDialog() const { return dialog; }

protected:
    // Enter that no control of the page takes starts the operation while
    // Start is offered.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The name the operation dialog gets when the page is first shown.
    virtual const char* OperationName() const { return ""; }
    void AddLine(const Util::String& text, int level);
    // Enter goes on from a page that stays after its run (Finish, else Next)
    // rather than running the operation again.
    void MakeOnwardButtonDefault();
    void SetComplete(bool done) { complete = done; }

private:
    CProgressDialog* dialog = nullptr;
    bool complete = false;
};

class CInstallProgressPage : public CProgressPage {
    Q_OBJECT
public:
    enum : int { IDD = 238 };
    explicit CInstallProgressPage(MFCUtil::CPropertySheetBase* sheet);
    ~CInstallProgressPage() override;

    void Run() override;
    void OnRunComplete() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void EnableNavigation(bool running) override;
    bool IsPageApplicable() override { return true; }

    // The lines that list record (a group or component) with an indent.
    static std::vector<Util::String> ComponentLines(const CInstallInfo& record, int indent);
    // Whether the program of a row of the program table is running; tests
    // replace it.
    static std::function<bool(int row)> isProgramRunning;
    // The real test: the row's running instance, or as root a process whose
    // program is the row's program in the install folder.
    static bool IsProgramRunning(int row);

protected:
    const char* OperationName() const override;

private:
    // The error lines of the last run, as its status list shows them.
    std::vector<Util::String> ErrorLines() const;
    // What a Start will install, with the download sizes the server has told;
    // those not yet told are asked, and the list is made again as they come
    // until the run starts.
    void ListComponents(bool waitsForStart);

    std::unique_ptr<Setup::CDownloadSizeRequests> sizes;
    bool listWaitsForStart = false;
};
