#pragma once

// CAppBase is the base of the application object of Sysloom and of setup (the
// QApplication of the process). It gives a program its identity in the program
// table, the single-instance mark, the shared cursors, pens, fonts and standard
// icons every window draws with, the update check at start-up, the fatal-error
// report that ends the event loop in order, the launcher of other programs,
// command-line switch lookup and data-file location.

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "uiframework/resources/Icon.h"
#include "uiframework/core/Messages.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QPen>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MFCUtil {

class CInstanceMark;
class CRunningInstance;

// What the application base needs of the program's documents.
class CDocumentManager {
public:
    virtual ~CDocumentManager() = default;
    // Offers to save every changed document; false when the user cancelled.
    // While the fatal-error report runs (CAppBase::IsReportingFatal) a changed
    // document is written to its recovery copy (RecoveryCopyName), never over
    // the document itself.
    virtual bool SaveAllModified() = 0;
};

// The name of a recovery copy of the document: beside it, "<name> (recovered)"
// with the document's extension, numbered from 2 when that name is taken.
Util::String RecoveryCopyName(const Util::String& document);

class CAppBase : public QApplication {
    Q_OBJECT
public:
    struct AppInfo {
        const char* exeName;
        const char* displayName;
        unsigned instanceNumber;

        // "Orvane %d" with the instance number: the name of the single-instance mark.
        Util::String GetMutexName() const;
        // The running instance of this program (one that has set its main
        // window), or null.
        std::unique_ptr<CRunningInstance> FindRunningInstance() const;
    };
    static constexpr int ROW_COUNT = 21;
    // The setup program's name in its App Paths registration.
    static constexpr const char* SETUP_PROGRAM = "OrvaneSetup.exe";
    static const AppInfo s_appInfo[ROW_COUNT];
    enum : int { ROW_SYSLOOM = 0, ROW_FIRMWARE_TOOL = 4, ROW_CONSOLE_TOOL = 6, ROW_SETUP = 10 };

    CAppBase(int& argc, char** argv, int row);
    ~CAppBase() override;

    static CAppBase* GetApp();
    // The display name of this program's row; "<NULL>" without application object.
    static Util::String GetAppName();

    virtual bool InitInstance();
    virtual int ExitInstance();
    // InitInstance, the event loop, ExitInstance; answers the exit code.
    int Run();
    // True when another instance held the program's single-instance mark as
    // this one started: one that is still starting, with no window to bring
    // forward yet, holds it too.
    bool AnotherInstanceHeldTheMark() const;
    // False while a print preview runs; otherwise the document manager's
    // answer (true without one).
    virtual bool SaveAllModified();
    // The fatal-error report; returns only when the user chose not to exit.
    void ReportFatal(const Util::String& text);
    void SetDocumentManager(CDocumentManager* manager) { docManager = manager; }
    // Tells SaveAllModified whether the printing view shows a print preview.
    void SetPrintPreviewQuery(std::function<bool()> isPreviewing) { isPrintPreview = std::move(isPreviewing); }
    void InitResources();
    void SetMainWnd(QWidget* window);
    // What the single-instance socket tells other programs about the link.
    void SetLinkState(std::function<int()> heldPort, std::function<bool()> busy);
    // The full name of a data file beside the program or in the start folder;
    // the name unchanged when neither exists.
    WinUtil::CFileName LocateFile(const Util::String& name) const;
    // Non-zero when the machine is connected to the Internet. The system library
    // that answered this on Windows does not exist here, so the answer is 0.
    virtual int IsInternetConnected(unsigned* flags, unsigned reserved) const;
    // There is no separate console window here: the flag alone follows.
    void ShowConsole(bool on);
    bool IsConsoleOpen() const { return consoleOpen; }

    const CIcon& GetStandardIcon(int index) const { return standardIcons.at(static_cast<size_t>(index)); }
    const QFont& GetFont(int index) const { return fonts.at(static_cast<size_t>(index)); }
    const QPen& GetPen(int index) const { return pens.at(static_cast<size_t>(index)); }
    const QCursor& GetCursor(int index) const { return cursors.at(static_cast<size_t>(index)); }
    int GetRow() const { return row; }
    const AppInfo& GetAppInfo() const { return s_appInfo[row]; }
    bool IsReportingFatal() const;

    // Qt's event delivery: input goes through the windows' PreTranslateMessage
    // first; exceptions that reach the event loop end in the fatal-error report.
    bool notify(QObject* receiver, QEvent* event) override;
    virtual bool PreTranslateMessage(QObject* receiver, QEvent* event);
    // A failure that is not one of the system's own exceptions, thrown while a
    // window handled an event: reported with its type and the event, after which
    // the program goes on.
    virtual LRESULT ProcessWndProcException(const std::exception& exception, QObject* receiver, QEvent* event);

    // The update check at start-up: decides by the "AutoCheck" setting whether
    // to ask (through the update-check chooser) or to start the setup program.
    // It never waits for setup: setup refuses to replace the files of a
    // program that is still running, and this one would be waiting for it.
    void CheckForUpdates();
    // Shows the update-check chooser; true when it ended with OK, with the
    // user's choices.
    virtual bool ChooseUpdateChecks(bool& automatic, bool& checkNow);

    // Font indexes.
    enum : int {
        FONT_NORMAL, FONT_UNDERLINED, FONT_HEAVY, FONT_HEAVY_UNDERLINED, FONT_ITALIC, FONT_SMALL, FONT_SMALL_HEAVY,
    };
    // Pen indexes (all grey).
    enum : int { PEN_DASHED, PEN_DOTTED, PEN_SOLID, PEN_ALTERNATE };
    // Cursor indexes.
    enum : int {
        CURSOR_20006, CURSOR_20008, CURSOR_20005, CURSOR_20007, CURSOR_HELP, CURSOR_ARROW, CURSOR_HAND,
    };

    int row;
    int& autoCheck;  // "Updates"/"AutoCheck": -1 never asked, 1 automatic, 0 on request
    bool developerMode = false;
    // Read once, by InitInstance: set before it, the program checks at start-up.
    bool updateChecks = false;
    bool conversionMode = false;
    // ExitInstance saves the settings; a start that failed leaves them as
    // they were.
    bool saveSettingsOnExit = true;
    // The look of the system's theme library: it does not exist here.
    bool themed = false;
    std::filesystem::path startDirectory;
    unsigned long uiThreadId = 0;

    // Whether exceptions that reach the event loop are reported (true) or let
    // through.
    static bool handleExceptions;

signals:
    // A second instance of the program asked this one to come forward.
    void InstanceActivated(const QStringList& arguments);
    // Another program of the maker sent the program a command (the
    // single-instance mark's "COMMAND").
    void InstanceCommand(int command);

private:
    void CreateSingleInstanceMark();

    std::array<QCursor, 7> cursors;
    std::array<QFont, 7> fonts;
    std::array<QPen, 4> pens;
    std::array<CIcon, 3> standardIcons;
    CInstanceMark* instanceMark = nullptr;
    CDocumentManager* docManager = nullptr;
    std::function<bool()> isPrintPreview;
    bool consoleOpen = false;
};

// RunProgram flags.
enum : unsigned {
    RP_WAIT = 1,           // wait for the program and answer its exit code
    RP_HIDE_MAIN = 2,      // with RP_WAIT: hide the main window meanwhile
    RP_APP_PATHS = 4,      // find the program through its App Paths registration
};

// Starts the program with the arguments (handed over exactly, no shell). Answers
// its exit code with RP_WAIT, else 0; -1 (reported as an error) when it could
// not be started.
int RunProgram(const Util::String& program, const std::vector<Util::String>& arguments, unsigned flags);

// Finds the switch "-name" or "/name" (ignoring case) among the program's
// arguments and removes it (with its value). With prefix, an argument that
// begins with the name matches and the rest is the value; otherwise a value, when
// wanted, is the next argument unless that is a switch itself.
bool FindSwitch(const char* name, Util::String* value, bool prefix);
// After a switch that takes a path, a word of one "/" is that path, never a
// switch of its own: each switch of those names standing alone ("-l", "/W")
// is joined to the argument after it when that begins with "/" ("-l" "/srv"
// becomes "-l/srv"), so that a prefix lookup takes it as the value and no
// other lookup takes it for a switch. Made before the lookups.
void JoinPathSwitches(const std::vector<std::string>& names);
// The same joining on a list of arguments.
std::vector<std::string> JoinedPathSwitches(const std::vector<std::string>& arguments,
                                            const std::vector<std::string>& names);
// The argument list FindSwitch works on (argv from index 1); CAppBase gives it
// its command line. Removed arguments leave argc and argv.
void SetProgramArguments(int* argc, char** argv);
// The arguments that no FindSwitch has removed (without the program's name).
std::vector<std::string> RemainingArguments();

}  // namespace MFCUtil
