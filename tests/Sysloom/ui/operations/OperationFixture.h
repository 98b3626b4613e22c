#pragma once

// The fixture of the product operations' dialogs: the model's fakes, a
// document of the real kind whose link to the product is the in-memory fake,
// and the dialogs answered through the responder.

#include "comms/OrletFile.h"
#include "document/ConfigDoc.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/ModelTest.h"
#include "platform/Clock.h"
#include "uiframework/asyncop/AsyncOpDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The link of the tests: transfers can be made to fail or to cancel the run
// at a chosen read, and closing is counted.
class OperationLink : public FakeLink {
public:
    // Before each real read (area, offset); may throw.
    std::function<void(int area, int offset)> beforeRead;
    int closes = 0;
    std::vector<int> commandModeWaits;
    std::vector<int> maintenanceLeaves;

    int Read(int area, int offset, void* data, int count, TransferProgress* progress) override
    {
        if (!counting && beforeRead)
            beforeRead(area, offset);
        return FakeLink::Read(area, offset, data, count, progress);
    }
    // What the next close reports, as a product brought back from
    // maintenance does; closing again finds the port closed and says nothing.
    std::string closeReport;
    // The next close could not bring the product back to command mode: it
    // warns as the link does and answers so.
    bool closeLeavesTheProductAway = false;
    // As each close begins (on the thread that closes).
    std::function<void()> beforeClose;
    bool CloseLink(bool quiet) override
    {
        if (beforeClose)
            beforeClose();
        ++closes;
        const std::string report = std::exchange(closeReport, {});
        if (!quiet && !report.empty())
            Util::ReportInfo(report.c_str());
        if (!std::exchange(closeLeavesTheProductAway, false))
            return true;
        Util::ReportWarning(MFCUtil::notBackInCommandModeText);
        return false;
    }
    void AwaitCommandMode(int timeoutMs) override { commandModeWaits.push_back(timeoutMs); }
    void LeaveMaintenanceAndAwaitCommandMode(int timeoutMs) override { maintenanceLeaves.push_back(timeoutMs); }
    // What the end of a store throws; empty: the product answers again.
    std::string returnFailure;
    std::vector<int> commandModeReturns;
    void ReturnToCommandMode(int timeoutMs) override
    {
        commandModeReturns.push_back(timeoutMs);
        if (!returnFailure.empty())
            throw Util::Exception(returnFailure.c_str());
    }
};

// The application's side of the document seam: the current port and the
// connection, which checks that the connected product is the one expected.
class OperationDocument : public CConfigDoc {
public:
    Util::String port = "USB1";
    std::string connectError;
    int connections = 0;
    std::vector<bool> identified;

    Util::String GetCommPort() const override { return port; }
    void SetCommPort(const Util::String& newPort) override { port = newPort; }
    void ConnectToProduct(CProduct* product, const Util::String& port, bool identify) override;
};

// The main window's side of the shell seam, as far as the operations use it.
class OperationShell : public FakeShell {
public:
    int displayMode = -1;
    int pagesDone = -2;
    int lastDonePage = -1;
    bool autoAutoPosition = true;
    int arranged = 0;
    std::vector<int> speakerDialogs;
    bool speakersOffered = true;  // what the insert-loudspeaker dialog has to offer
    std::vector<bool> mainWindowShown;
    int exits = 0;
    int optionSheets = 0;

    // Runs as the display mode is set (a failed operation sets it).
    std::function<void()> onDisplayMode;

    void SetDisplayMode(int mode) override
    {
        displayMode = mode;
        if (onDisplayMode)
            onDisplayMode();
    }
    void SetPagesDone(int lastPage) override { pagesDone = lastPage; }
    int GetLastDonePage() const override { return lastDonePage; }
    bool GetAutoAutoPosition() const override { return autoAutoPosition; }
    void AutoArrange() override { ++arranged; }
    void RunInsertSpeakerDialog(int position) override { speakerDialogs.push_back(position); }
    bool OffersSpeakersAt(int /*position*/) override { return speakersOffered; }
    void ShowMainWindow(bool shown) override { mainWindowShown.push_back(shown); }
    void PostExit(int /*status*/) override { ++exits; }
    void ShowSerialPortOptions() override { ++optionSheets; }
    // As the program hands work over: run on the user-interface thread while
    // the caller waits (from an operation's worker through its dialog,
    // dropped by a Stop), and counted there.
    void RunOnUiThread(const std::function<void()>& work) override
    {
        MFCUtil::RunWorkOnUiThread([this, &work] { FakeShell::RunOnUiThread(work); });
    }
};

// Answers the Save As prompt with a name when given one.
class OperationPrompt : public ScriptedPrompt {
public:
    std::string saveAsName;
    int saveAsPrompts = 0;

    bool AskSaveAsName(Util::String& name, bool) override
    {
        ++saveAsPrompts;
        if (saveAsName.empty())
            return false;
        name = saveAsName;
        return true;
    }
};

class OperationTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A product of the type whose link identity and memory the fake link
    // answers; stored user types get the names.
    void Connect(const CProductType* type, const std::vector<const char*>& typeNames = {}, int typeInUse = 0);
    // Starts a run and lets the user-interface thread work until the run has
    // ended and its worker is gone.
    static void RunToEnd(MFCUtil::CAsyncOpDialog& dialog);
    // Shows a dialog modelessly (the dialogs run modal only through DoModal).
    // A dialog on the stack that is closed with DestroyWindow must go out of
    // scope before events are processed again.
    static void Show(MFCUtil::CAsyncOpDialog& dialog);
    // The status lines of the dialog.
    static std::vector<std::string> StatusLines(MFCUtil::CAsyncOpDialog& dialog);
    // On the worker, within a call to the link: Stop pressed in the dialog,
    // and the call ends as the link's calls end on a Stop.
    static void StopFromTheLink(MFCUtil::CAsyncOpDialog& dialog);
    // The same Stop, once the call has done its work: the call returns.
    static void StopAfterTheLink(MFCUtil::CAsyncOpDialog& dialog);
    // Saves the document and answers the file's bytes.
    std::string SavedBytes(const char* name);

    // What a user met who started a modal operation and, while a question
    // of its worker was up (a window of that caption), pressed the dialog's
    // Stop as a screen reader presses it (past the modal question), answered
    // Yes to the cancel question, and closed the dialog once it was idle.
    struct StoppedDuringQuestion {
        bool asked = false;         // the question came up
        bool stillRunning = false;  // the run went on until the question's call had returned
        bool leftOpen = false;      // a window over the dialog outlived the Stop (then closed by Escape)
        bool closed = false;        // the dialog was closed once idle
    };
    static StoppedDuringQuestion StopDuringQuestion(MFCUtil::CAsyncOpDialog& dialog, const QString& caption);
    // The question came up and closed at the Stop, the run ended only after
    // the call that asked it, and the dialog was closed then.
    static void ExpectTheStopWaitedForTheQuestion(const StoppedDuringQuestion& met);

    // The operations' waits (the product settling before its cards are
    // listed) pass at once; the clock is the process's, so the workers see it.
    Platform::ManualClock operationClock;
    Platform::ScopedClock scopedClock{operationClock};
    OperationShell operationShell;
    OperationPrompt operationPrompt;
    OperationLink operationLink;
    std::unique_ptr<OperationDocument> doc;
};
