#pragma once

// CConfigApp: Sysloom's one application object. It owns the product link
// every operation uses and the current port, the user settings, the
// command-line flags, the document and the main window, implements the seams
// through which the model, the document and the dialogs reach the program,
// and runs the start-up port scan.

#include "app/AppSettings.h"
#include "app/StartOptions.h"
#include "comms/OrletFile.h"
#include "comms/SerialLineAdapter.h"
#include "foundation/String.h"
#include "uiframework/app/AppBase.h"

#include <memory>
#include <mutex>

class CAppDocument;
class CAppItemServices;
class CConfigDocManager;
class CAppPrompt;
class CConversionShell;
class CInstancePeers;
class CMainFrame;
class CMainFrameShell;
class CPortScan;
class CProduct;
namespace WinUtil {
class CSerial;
}

class CConfigApp : public MFCUtil::CAppBase {
    Q_OBJECT
public:
    CConfigApp(int& argc, char** argv, const StartOptions& options);
    ~CConfigApp() override;

    static CConfigApp* Get();

    bool InitInstance() override;
    int ExitInstance() override;
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;

    // The current port ("COMn" or "USBn"); the scan thread may set it.
    Util::String GetCommPort() const;
    void SetCommPort(const Util::String& name);
    // An operation's first step, on its worker: opens the link on the port
    // (empty: the current one) with the user's transfer settings and, with
    // identify, checks that a known product (of the given product's type)
    // answers. Throws Util::Exception with the message for the user.
    void ConnectToProduct(CProduct* product, const Util::String& port, bool identify);
    MFCUtil::COrletFile& GetLink() { return link; }
    // Developer mode's simulated product, from the settings.
    void ApplySimulatedProduct();

    const StartOptions& GetOptions() const { return options; }
    AppSettings& GetSettings() { return settings; }
    CMainFrame* GetMainFrame() const { return mainFrame.get(); }
    CAppDocument* GetDocument() const { return document.get(); }
    CPortScan& GetPortScan() { return *portScan; }
    // The command-line action waiting for the opened document; None when
    // none. Taking it clears it.
    DocumentAction TakeDocumentAction();
    // Ends the event loop once control returns to it; the program then ends
    // with the status.
    void PostExit(int status);
    // Set when the program should end with this status after start-up.
    int GetExitStatus() const { return exitStatus; }
    // The status the program ends with, whenever it ends.
    void SetExitStatus(int status) { exitStatus = status; }

private:
    bool StartMainWindow();
    bool RunConversion();
    void RegisterSeams();
    void UnregisterSeams();

    StartOptions options;
    AppSettings settings;
    mutable std::mutex portMutex;
    Util::String commPort;
    MFCUtil::COrletFile link;
    CSerialLineAdapter serialLine;
    std::unique_ptr<WinUtil::CSerial> monitorLine;
    std::unique_ptr<CInstancePeers> peers;
    std::unique_ptr<CAppPrompt> prompt;
    std::unique_ptr<CConversionShell> conversionShell;
    std::unique_ptr<CAppItemServices> itemServices;
    std::unique_ptr<CPortScan> portScan;
    std::unique_ptr<CAppDocument> document;
    std::unique_ptr<CMainFrame> mainFrame;
    std::unique_ptr<CMainFrameShell> shell;
    std::unique_ptr<CConfigDocManager> docManager;
    DocumentAction documentAction = DocumentAction::None;
    int exitStatus = 0;
    bool exiting = false;
};
