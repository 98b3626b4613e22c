/*
 * Carries a program from start to exit: the constructor prepares Qt, the settings, the instance
 * mark and accessibility, and Run then initialises, turns the event loop and saves the settings on
 * the way out. Events pass through notify, which offers them to PreTranslateMessage before Qt and
 * turns exceptions into reports. The command line is shared through two pointers that the
 * constructor sets; FindSwitch removes what it finds, so later lookups see only the rest. The
 * instance mark lives from the constructor to ExitInstance and connects this program with others
 * of its kind.
 */
#include "uiframework/app/AppBase.h"

#include "platform/Registry.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Settings.h"
#include "uiframework/app/FrameworkSettings.h"
#include "uiframework/controls/ButtonAccessible.h"
#include "uiframework/controls/ComboBoxAccessible.h"
#include "uiframework/controls/EditAccessible.h"
#include "uiframework/controls/LabelAccessible.h"
#include "uiframework/controls/MessageBoxAccessible.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/controls/TabBarAccessible.h"
#include "uiframework/controls/WidgetAccessible.h"
#include "foundation/UserMessage.h"
#include "foundation/WinUtil.h"
#include "foundation/Stream.h"
#include "platform/Process.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/lists/ListViewAccessible.h"
#include "uiframework/dialogs/ChooseCheckForUpdates.h"
#include "uiframework/core/Framework.h"
#include "uiframework/dialogs/MessageBoxErrorStream.h"
#include "uiframework/app/DeviceWatcher.h"
#include "uiframework/app/SingleInstance.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/core/Text.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/WndHelper.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <deque>
#include <clocale>
#include <cxxabi.h>
#include <typeinfo>
#include <utility>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace MFCUtil {

// Rows other than Sysloom (0) and setup (10) name the maker's other programs
// that share this library.
const CAppBase::AppInfo CAppBase::s_appInfo[ROW_COUNT] = {
    {"Sysloom.exe", "Configuration Program", 0x12349321},
    {"SysloomLite.exe", "Configuration Program Lite", 0x12349322},
    {"Remote.exe", "Remote Control Editor", 0x12349323},
    {"Preset.exe", "Preset Editor", 0x12349324},
    {"Palquin.exe", "Firmware Updater", 0x12349325},
    {"Monitor.exe", "Bus Monitor", 0x12349326},
    {"Vorrim.exe", "Command Console", 0x12349327},
    {"Loader.exe", "Boot Loader", 0x12349328},
    {"Tester.exe", "Production Tester", 0x12349329},
    {"Calibrate.exe", "Calibration Program", 0x1234932A},
    {"Setup.exe", "Installation Program", 0x1234932B},
    {"Uninstall.exe", "Removal Program", 0x1234932C},
    {"Catalog.exe", "Catalogue Editor", 0x1234932D},
    {"Speaker.exe", "Loudspeaker Designer", 0x1234932E},
    {"Layout.exe", "Room Layout Program", 0x1234932F},
    {"Keypad.exe", "Keypad Designer", 0x12349330},
    {"Logger.exe", "Event Logger", 0x12349331},
    {"Service.exe", "Service Program", 0x12349332},
    {"Translate.exe", "Translation Tool", 0x12349333},
    {"Builder.exe", "Definition Builder", 0x12349334},
    {"Demo.exe", "Demonstration Program", 0x12349335},
};

// While this is false, notify lets exceptions pass through instead of reporting them.
bool CAppBase::handleExceptions = true;

namespace {

CAppBase* g_app = nullptr;
// Counts the ReportFatal calls under way. It can exceed 1 because a message box handles events,
// and one of those may fail in turn.
int g_fatalNesting = 0;
// These point at the caller's own argc and argv, not at copies, so both must live as long as
// switches are looked up.
int* g_argc = nullptr;
char** g_argv = nullptr;

const char* const kSupportPage = "https://www.orvane.com/support";
const char* const kSupportMail = "support@orvane.com";
// The one row of the table whose fatal text names no website.
const int kRowWithoutWebsite = 20;
// What a program ended by a fatal error exits with.
constexpr int kFatalExitCode = 42;

[[noreturn]] void ExitProcess(int code)
{
    // _exit runs no destructors and no atexit handlers, which a program in an unknown state might
    // not survive; the stdio buffers are therefore flushed by hand first.
    std::fflush(nullptr);
    ::_exit(code);
}

// "-name", or "/name" when no further "/" follows: "/usr/pkgs" is a path.
bool IsSwitch(const char* argument)
{
    return argument[0] == '-' || (argument[0] == '/' && !std::strchr(argument + 1, '/'));
}

}  // namespace

Util::String CAppBase::AppInfo::GetMutexName() const
{
    // The number is printed in decimal, so row 0's 0x12349321 ends the name as 305435425. The lock
    // and socket paths are both made from this name, so changing the format would keep programs
    // with the old and new names from finding each other.
    return Util::String::Format("Orvane %d", static_cast<int>(instanceNumber));
}

std::unique_ptr<CRunningInstance> CAppBase::AppInfo::FindRunningInstance() const
{
    // flock treats two opens of one file as strangers even within a process, so a mark held by
    // this program would look like another instance below; that case is ruled out first.
    if (IsMarkHeldHere(GetMutexName()))
        return nullptr;
    const std::filesystem::path lockPath = InstanceLockPath(GetMutexName());
    const int lock = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0)
        return nullptr;
    // A shared lock is refused only while someone holds the exclusive one, and LOCK_NB makes the
    // call return at once instead of waiting. If the lock is granted, nobody is running, and
    // closing the file gives it up again.
    const bool running = flock(lock, LOCK_SH | LOCK_NB) != 0;
    ::close(lock);
    if (!running)
        return nullptr;
    const std::filesystem::path socketPath = InstanceSocketPath(GetMutexName());
    // A held lock alone is not enough: the other side must also answer on its socket with the
    // expected instance number before it counts as running.
    if (CRunningInstance::Request(socketPath, QStringLiteral("PROBE")) != QString::number(instanceNumber))
        return nullptr;
    return std::make_unique<CRunningInstance>(socketPath);
}

// The program name must be known before the first setting is registered.
static int& RegisterAutoCheck(const char* programName)
{
    WinUtil::CStaticObject::SetProgramName(programName);
    return FrameworkSettings::UpdateChecks();
}

// Qt's own event loop instead of GLib's: GLib's wakes the loop with a system
// call for every event posted to it (each widget made posts one, each one
// shown another), which made opening a large diagram about a tenth slower; Qt's
// wakes it once until it runs. The choice is read as the application is made
// and is taken back afterwards, so programs this one starts choose their own.
static bool glibLoopSwitchedOff = false;

static int& WithQtsOwnEventLoop(int& argc)
{
    // A value the user has set is left alone, and the flag records that, so the constructor
    // removes the variable only when it was set here.
    glibLoopSwitchedOff = !qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (glibLoopSwitchedOff)
        qputenv("QT_NO_GLIB", "1");
    return argc;
}

// The base class is built first, so WithQtsOwnEventLoop has changed the environment by the time
// QApplication reads it. RegisterAutoCheck then names the program and gives autoCheck, a reference
// into the registered settings, so assigning to autoCheck changes the setting itself.
CAppBase::CAppBase(int& argc, char** argv, int row)
    : QApplication(WithQtsOwnEventLoop(argc), argv), row(row), autoCheck(RegisterAutoCheck(s_appInfo[row].displayName))
{
    if (std::exchange(glibLoopSwitchedOff, false))
        qunsetenv("QT_NO_GLIB");
    // Numbers are formatted and parsed the same way whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // A paint at 2x takes buffers of a few hundred KB (clip spans, the
    // rasterizer's cells) and frees them at its end; by default the allocator
    // hands them back to the system every time, and the next paint pays page
    // faults for them again. Freed memory is kept up to 32 MB instead.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    // Both values are in bytes: blocks under 16 MB come from the heap instead of their own
    // mapping, and free memory at the heap's top goes back to the system once it exceeds 32 MB.
    // Setting either also stops glibc from adjusting the thresholds by itself.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    // Qt has removed the switches it knows from argc and argv by now, so the program's own lookups
    // do not meet them.
    SetProgramArguments(&argc, argv);
    Util::KeepProgressOffTheConsole();
    g_app = this;
    setApplicationName(QString::fromLatin1(GetAppInfo().displayName));
    setOrganizationName(QStringLiteral("Orvane"));
    // Kept from the start, so LocateFile still searches this folder after the current directory
    // has changed.
    startDirectory = std::filesystem::current_path();
    CreateSingleInstanceMark();
    // This box comes before the settings are loaded, and holds the program there until it is
    // dismissed. The match is by prefix, so an argument that merely begins with this name counts
    // too.
    if (FindSwitch("qqq", nullptr, true))
        ShowMessageBox(QStringLiteral("Dismiss this message box when you are ready to continue."), QString(), MB_OK);
    WinUtil::CStaticObject::LoadAll();
    TellOnlyWhatHoldsTheKeys();
    // Whatever a reader does to a control (an action, the focus, a text, a
    // value) acts only while the control is shown (WidgetAccessible.h).
    InstallButtonAccessibility();
    InstallComboBoxAccessibility();
    InstallEditAccessibility();
    InstallLabelAccessibility();
    InstallListViewAccessibility();
    InstallMessageBoxAccessibility();
    InstallTabBarAccessibility();
    InstallWidgetAccessibility();
    // Foundation code that shows a message box reaches the user (and the
    // tests' responder) through the framework.
    WinUtil::SetMessageBoxFunction([](const Util::String& text, const Util::String& caption, unsigned type) {
        return ShowMessageBox(ShownText(text), ToQString(caption), type);
    });
}

CAppBase::~CAppBase()
{
    // The pointer is cleared only while it still names this object, so a newer application object
    // stays registered.
    if (g_app == this)
        g_app = nullptr;
}

CAppBase* CAppBase::GetApp()
{
    return g_app;
}

Util::String CAppBase::GetAppName()
{
    return g_app ? Util::String(g_app->GetAppInfo().displayName) : Util::String("<NULL>");
}

void CAppBase::CreateSingleInstanceMark()
{
    auto* mark = new CInstanceMark(GetAppInfo().GetMutexName(), this);
    // Another start of the program brings the existing main window forward; the signal with its
    // arguments goes out even when there is no window yet.
    connect(mark, &CInstanceMark::Activated, this, [this](const QStringList& arguments) {
        if (QWidget* main = GetMainWnd()) {
            main->show();
            main->raise();
            main->activateWindow();
        }
        emit InstanceActivated(arguments);
    });
    connect(mark, &CInstanceMark::CommandReceived, this, &CAppBase::InstanceCommand);
    instanceMark = mark;
}

bool CAppBase::InitInstance()
{
    InitResources();
    new CDeviceWatcher(this);
    // Looked up before the condition below, not within it, so the switch leaves the command line
    // even when no check would be made.
    const bool noCheck = FindSwitch("nocheck", nullptr, false);
    if (updateChecks && !noCheck && !WinUtil::FindAppPath(SETUP_PROGRAM).empty())
        CheckForUpdates();
    return true;
}

void CAppBase::CheckForUpdates()
{
    // The setting is -1 until the user has chosen, then 1 for automatic checks or 0 for none.
    // Cancelling the question leaves -1, so it is asked again at the next start. A wish to check
    // now starts the setup program whichever of the two was chosen.
    if (autoCheck == -1) {
        bool automatic = false;
        bool checkNow = false;
        if (!ChooseUpdateChecks(automatic, checkNow))
            return;
        autoCheck = automatic ? 1 : 0;
        if (checkNow)
            RunProgram(SETUP_PROGRAM, {"-c"}, RP_APP_PATHS);
    } else if (autoCheck == 1) {
        if (IsInternetConnected(nullptr, 0))
            RunProgram(SETUP_PROGRAM, {"-h"}, RP_APP_PATHS);
    }
}

bool CAppBase::ChooseUpdateChecks(bool& automatic, bool& checkNow)
{
    CChooseCheckForUpdates chooser(nullptr);
    if (chooser.DoModal() != IDOK)
        return false;
    automatic = chooser.automatic;
    checkNow = chooser.checkNow;
    return true;
}

bool CAppBase::AnotherInstanceHeldTheMark() const
{
    return instanceMark && !instanceMark->IsFirst();
}

// ExitInstance runs even when InitInstance refuses, so the settings and the mark are always dealt
// with. A nonzero code from the event loop wins over ExitInstance's, which is how the code notify
// sets after a failure reaches the caller.
int CAppBase::Run()
{
    int code = 0;
    if (InitInstance())
        code = exec();
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

void CAppBase::InitResources()
{
    uiThreadId = static_cast<unsigned long>(pthread_self());
    Util::SetCurrentStream(&GetMessageBoxErrorStream());

    // The drag cursors, drawn at 1x and 2x: the 2x picture on a dense screen.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // On a screen with a ratio of 2, cursor 20006 comes from the picture named "20006@2x"; if that
    // is missing, the plain one is used and keeps its own ratio of 1. With neither, the arrow
    // stands in, so a missing picture never leaves an invisible cursor. The hot spot is the top
    // left corner.
    const auto ownCursor = [ratio](int id) {
        QPixmap image(CIcon::ResourcePath(QString::number(id) + (ratio > 1.25 ? QStringLiteral("@2x") : QString())));
        if (image.isNull())
            image = QPixmap(CIcon::ResourcePath(QString::number(id)));
        else if (ratio > 1.25)
            image.setDevicePixelRatio(2.0);
        return image.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(image, 0, 0);
    };
    cursors = {ownCursor(20006),          ownCursor(20008),          ownCursor(20005), ownCursor(20007),
                 QCursor(Qt::WhatsThisCursor), QCursor(Qt::ArrowCursor), QCursor(Qt::PointingHandCursor)};

    const QColor grey(128, 128, 128);
    // A width of 0 makes a cosmetic pen in Qt: one pixel wide at every zoom.
    pens[PEN_DASHED] = QPen(grey, 0, Qt::DashLine);
    pens[PEN_DOTTED] = QPen(grey, 0, Qt::DotLine);
    pens[PEN_SOLID] = QPen(grey, 0, Qt::SolidLine);
    pens[PEN_ALTERNATE] = QPen(QBrush(grey), 1, Qt::CustomDashLine);
    // Dash lengths are counted in pen widths, so {1, 1} at width 1 is one pixel on and one off.
    // The pen has a real width, so it must be made cosmetic explicitly, or a scaled painter would
    // stretch the pattern.
    pens[PEN_ALTERNATE].setDashPattern({1, 1});
    pens[PEN_ALTERNATE].setCosmetic(true);

    standardIcons[ICON_INFORMATION] = GetSystemIcon(SystemIcon::Asterisk);
    standardIcons[ICON_WARNING] = GetSystemIcon(SystemIcon::Exclamation);
    standardIcons[ICON_ERROR] = GetSystemIcon(SystemIcon::Hand);

    const QFont normal = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Each variant starts as a copy of the system font, so family and size follow the desktop's
    // choice.
    const auto variant = [&normal](bool underline, int weight, bool italic) {
        QFont font = normal;
        font.setUnderline(underline);
        font.setWeight(static_cast<QFont::Weight>(weight));
        font.setItalic(italic);
        return font;
    };
    fonts[FONT_NORMAL] = normal;
    fonts[FONT_UNDERLINED] = variant(true, QFont::Normal, false);
    fonts[FONT_HEAVY] = variant(false, QFont::Black, false);
    fonts[FONT_HEAVY_UNDERLINED] = variant(true, QFont::Black, false);
    fonts[FONT_ITALIC] = variant(false, QFont::Normal, true);
    fonts[FONT_SMALL] = QFont(QString(), 6);
    fonts[FONT_SMALL_HEAVY] = fonts[FONT_SMALL];
    fonts[FONT_SMALL_HEAVY].setWeight(QFont::Black);

    if (WinUtil::GetModuleDirectory().empty())
        ShowMessageBox(QStringLiteral("Cannot determine the location of the executable. On some versions of Windows, "
                                      "this may occur when running the program from a network location. Install the "
                                      "program locally and retry the operation."),
                       QString(), MB_OK | MB_ICONERROR);
}

int CAppBase::ExitInstance()
{
    CTooltipBase::Instance().Hide();
    {
        // Saved, and saved again as each is deleted: the hive's file is read
        // once and written once for both.
        const Platform::RegistryChangesInOne together(Platform::RegistryHive::CurrentUser);
        if (saveSettingsOnExit) {
            WinUtil::CStaticObject::SaveAll();
        } else {
            // Each setting saves itself when deleted, unless no program name
            // gives it a key: a program whose settings are gone writes none back.
            WinUtil::CStaticObject::SetProgramName("");
        }
        WinUtil::CStaticObject::DeleteAll();
    }
    // The mark goes only after the settings are written and deleted. Setting the pointer to null
    // matters because SetMainWnd, SetLinkState and AnotherInstanceHeldTheMark test it and may
    // still be called.
    delete instanceMark;
    instanceMark = nullptr;
    return 0;
}

bool CAppBase::SaveAllModified()
{
    // False means that not everything was saved: an open print preview refuses outright, before
    // the document manager is asked. A program without a document manager has nothing to save and
    // answers true.
    if (isPrintPreview && isPrintPreview())
        return false;
    return docManager ? docManager->SaveAllModified() : true;
}

// Finds the first free name beside the document and creates nothing: "plan.dat" gives "plan
// (recovered).dat" and, if that exists, "plan (recovered 2).dat". A failed existence test counts
// as a free name, so a folder that cannot be read does not keep the loop going.
Util::String RecoveryCopyName(const Util::String& document)
{
    const std::filesystem::path path(document.c_str());
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int number = 1;; ++number) {
        const std::string suffix = number == 1 ? " (recovered)" : " (recovered " + std::to_string(number) + ")";
        const std::filesystem::path copy = path.parent_path() / (stem + suffix + extension);
        std::error_code ignored;
        if (!std::filesystem::exists(copy, ignored))
            return copy.string();
    }
}

bool CAppBase::IsReportingFatal() const
{
    return g_fatalNesting > 0;
}

// The first call shows the full report and offers to save. A failure during that report comes back
// in here with nesting 1 and only gets the question whether to exit, and one during that question,
// with nesting 2, ends the program at once. This keeps a fault that repeats with every event from
// piling up boxes without end.
void CAppBase::ReportFatal(const Util::String& text)
{
    const int nesting = g_fatalNesting++;
    if (nesting >= 2)
        ExitProcess(kFatalExitCode);
    if (nesting == 0) {
        Util::String message;
        if (row == kRowWithoutWebsite)
            message = Util::String::Format(
                "The program has encountered a problem.\n%s\nPlease report the circumstances of this problem to %s.\n",
                text.c_str(), kSupportMail);
        else
            message = Util::String::Format(
                "The program has encountered a problem.\n%s\nPlease check on the Orvane website (%s)\nfor an updated "
                "version of the %s and, if necessary,\nreport the circumstances of this problem to %s.\n",
                text.c_str(), kSupportPage, GetAppName().c_str(), kSupportMail);
        ShowMessageBox(ShownText(message), QStringLiteral("Error"), MB_OK | MB_ICONERROR, nullptr);
        if (GetMainWnd())
            SaveAllModified();
    }
    // Any answer but No ends the program, including a box that could not be shown. Only No returns
    // to the caller, and only then is the nesting count taken back.
    if (ShowMessageBox(QStringLiteral("Exit now?"), QStringLiteral("Exit"), MB_YESNO | MB_ICONERROR, nullptr) != IDNO)
        ExitProcess(kFatalExitCode);
    --g_fatalNesting;
}

void CAppBase::SetMainWnd(QWidget* window)
{
    SetMainWindow(window);
    if (window)
        window->setProperty("orvaneInstance", GetAppInfo().instanceNumber);
    if (instanceMark)
        instanceMark->SetInstanceNumber(window ? GetAppInfo().instanceNumber : 0);
}

void CAppBase::SetLinkState(std::function<int()> heldPort, std::function<bool()> busy)
{
    if (instanceMark)
        instanceMark->SetLinkState({std::move(heldPort), std::move(busy)});
}

// Searches the program's folder, then the folder the program was started in. If neither has the
// file, the name comes back as given and unchecked, so the caller must still expect a missing
// file.
WinUtil::CFileName CAppBase::LocateFile(const Util::String& name) const
{
    const Util::FileName programFolder = WinUtil::GetModuleDirectory();
    if (!programFolder.empty()) {
        const WinUtil::CFileName beside(programFolder, name);
        if (beside.Exists())
            return beside;
    }
    const WinUtil::CFileName inStartFolder(startDirectory.string(), name);
    if (inStartFolder.Exists())
        return inStartFolder;
    return WinUtil::CFileName(name);
}

int CAppBase::IsInternetConnected(unsigned* flags, unsigned) const
{
    if (flags)
        *flags = 0;
    return 0;
}

void CAppBase::ShowConsole(bool on)
{
    consoleOpen = on;
}

namespace {

bool Holds(const QWidget* window, const QPoint& screenPoint)
{
    return window && window->isVisible() && QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(screenPoint);
}

// A press outside the cell editor (and its peer window and dropped list) ends
// the edit, accepting the text.
void EndCellEditOnPressOutside(QEvent* event)
{
    CCellEdit* editor = GetCurrentCellEdit();
    if (!editor || !editor->IsActive())
        return;
    // The cast holds because PreTranslateMessage passes only button presses and double clicks.
    const QPoint point = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    QWidget* window = editor->GetEditorWindow();
    if (Holds(window, point) || Holds(editor->GetPeerWindow(), point))
        return;
    // A combo box drops its list in a window of its own, outside the editor's rectangle; without
    // this test, choosing an entry would end the edit before the choice was made.
    if (auto* combo = qobject_cast<QComboBox*>(window); combo && Holds(combo->view()->window(), point))
        return;
    editor->EndEdit();
}

}  // namespace

bool CAppBase::PreTranslateMessage(QObject* receiver, QEvent* event)
{
    if (event->type() == CMessageEvent::EventType() && Util::IsDebuggerAttached()) {
        const unsigned message = static_cast<CMessageEvent*>(event)->message;
        if (message >= WM_USER + 1 && message <= WM_USER + 35) {
            const Util::String line = Util::String::Format("app msg=0x%x\n", message);
            Util::GetTraceStream().Write(line.data(), line.size());
        }
    }
    // The edit ends before the press is delivered, so the widget pressed already finds the
    // accepted text. The press itself is not used up here.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        EndCellEditOnPressOutside(event);
    return PreTranslateInput(receiver, event);
}

bool CAppBase::notify(QObject* receiver, QEvent* event)
{
    // A true from PreTranslateMessage means the event is used up; the || then keeps Qt from
    // delivering it.
    if (!handleExceptions)
        return PreTranslateMessage(receiver, event) || QApplication::notify(receiver, event);
    try {
        return PreTranslateMessage(receiver, event) || QApplication::notify(receiver, event);
    } catch (const Util::Exception& exception) {
        Util::ReportError(exception.GetMessage());
    } catch (const std::exception& exception) {
        // An exception from a widget's event is reported with its details, and if the user chooses
        // to stay, the loop goes on. All other failures leave the try block and come to the fatal
        // report below.
        if (receiver && receiver->isWidgetType()) {
            ProcessWndProcException(exception, receiver, event);
            return false;
        }
    } catch (...) {
    }
    // A failure in the event loop itself: after the report the loop ends and
    // the program closes in order, telling whoever started it that it failed.
    ReportFatal(Util::String());
    // This is QCoreApplication's exit, not the C function: it returns at once and makes exec in
    // Run come back with this code, so ExitInstance still saves the settings.
    exit(kFatalExitCode);
    return false;
}

LRESULT CAppBase::ProcessWndProcException(const std::exception& exception, QObject* receiver, QEvent* event)
{
    int status = 0;
    // The compiler's name is turned into a readable one, for example "St13runtime_error" into
    // "std::runtime_error"; if that fails, the raw name is used. The buffer comes from malloc,
    // hence the free, which also accepts null.
    char* demangled = abi::__cxa_demangle(typeid(exception).name(), nullptr, nullptr, &status);
    const Util::String type = status == 0 && demangled ? demangled : typeid(exception).name();
    std::free(demangled);
    // The report keeps the layout of a Windows message: the HWND field holds the low 32 bits of
    // the receiver's address, msg the Qt event type, and the two parameters are always 0.
    ReportFatal(Util::String::Format("Type\t%s\nHWND\t0x%04x\nmsg\t0x%04x\nwParam\t0x%08x\nlParam\t0x%08x\n",
                                     type.c_str(), static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(receiver)),
                                     static_cast<unsigned>(event->type()), 0u, 0u));
    return 0;
}

void SetProgramArguments(int* argc, char** argv)
{
    g_argc = argc;
    g_argv = argv;
}

std::vector<std::string> RemainingArguments()
{
    if (!g_argc || !g_argv)
        return {};
    // The max keeps the range valid when argc is 0: it is then empty instead of ending before it
    // begins.
    return std::vector<std::string>(g_argv + 1, g_argv + std::max(*g_argc, 1));
}

// Finds the first matching switch, whatever its case, and removes it. With prefix set, the value
// may be attached or follow: for the name "p", both "-p5" and "-p" "5" give "5". A following
// argument is taken only if the caller wants a value and it is not a switch itself; value stays
// untouched when there is none.
bool FindSwitch(const char* name, Util::String* value, bool prefix)
{
    if (!g_argc || !g_argv)
        return false;
    const size_t nameLength = std::strlen(name);
    for (int i = 1; i < *g_argc; ++i) {
        const char* argument = g_argv[i];
        if (!IsSwitch(argument))
            continue;
        const char* rest = argument + 1;
        const bool matches = prefix ? strncasecmp(rest, name, nameLength) == 0 : strcasecmp(rest, name) == 0;
        if (!matches)
            continue;
        int consumed = 1;
        if (prefix && std::strlen(rest) > nameLength) {
            if (value)
                *value = rest + nameLength;
        } else if (value && i + 1 < *g_argc && !IsSwitch(g_argv[i + 1])) {
            *value = g_argv[i + 1];
            consumed = 2;
        }
        // The <= moves the null pointer after the last argument along with the rest, so argv stays
        // terminated.
        for (int j = i; j + consumed <= *g_argc; ++j)
            g_argv[j] = g_argv[j + consumed];
        *g_argc -= consumed;
        return true;
    }
    return false;
}

namespace {

// Whether argument is one of the switches named, standing alone.
bool IsPathSwitch(const std::string& argument, const std::vector<std::string>& names)
{
    return IsSwitch(argument.c_str()) && std::any_of(names.begin(), names.end(), [&argument](const std::string& name) {
               return strcasecmp(argument.c_str() + 1, name.c_str()) == 0;
           });
}

}  // namespace

// Joins a named switch and the absolute path after it into one argument: with the name "d", "-d"
// "/tmp" becomes "-d/tmp". Standing alone, "/tmp" has no second slash and would pass for a switch,
// so FindSwitch would not take it as a value.
std::vector<std::string> JoinedPathSwitches(const std::vector<std::string>& arguments,
                                            const std::vector<std::string>& names)
{
    std::vector<std::string> joined;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        if (IsPathSwitch(arguments[at], names) && at + 1 < arguments.size() && arguments[at + 1].starts_with('/')) {
            joined.push_back(arguments[at] + arguments[at + 1]);
            // The path is part of the joined argument now, so the loop steps over it.
            ++at;
        } else {
            joined.push_back(arguments[at]);
        }
    }
    return joined;
}

void JoinPathSwitches(const std::vector<std::string>& names)
{
    if (!g_argc || !g_argv)
        return;
    // The joined arguments outlive the lookups that point at them.
    static std::deque<std::string> kept;
    for (int i = 1; i + 1 < *g_argc; ++i) {
        if (!IsPathSwitch(g_argv[i], names) || g_argv[i + 1][0] != '/')
            continue;
        // A deque does not move its elements when it grows at the end, so the pointers already
        // stored in argv stay valid; in a vector, short strings would move with their text.
        g_argv[i] = kept.emplace_back(std::string(g_argv[i]) + g_argv[i + 1]).data();
        // Closes the gap the path leaves; the last step copies the terminating null, so argc is
        // lowered only afterwards.
        for (int j = i + 1; j < *g_argc; ++j)
            g_argv[j] = g_argv[j + 1];
        --*g_argc;
    }
}

// Without RP_WAIT the result is 0 once the program has started, with it the result of waiting for
// the program; a failed start is reported to the user and gives -1.
int RunProgram(const Util::String& program, const std::vector<Util::String>& arguments, unsigned flags)
{
    const Util::String path = (flags & RP_APP_PATHS) ? Util::String(WinUtil::FindAppPath(program.c_str())) : program;
    std::vector<std::string> command{path};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto failed = [&program] {
        Util::Error("Failed to invoke %s.\n%s", program.c_str(), std::strerror(errno));
        return -1;
    };
    if (!(flags & RP_WAIT))
        return Platform::StartDetachedProcess(command) ? 0 : failed();
    const pid_t process = Platform::StartProcess(command);
    if (process < 0)
        return failed();
    // The main window is hidden only after the program has started, so a failed start never leaves
    // the user without a window.
    QWidget* main = (flags & RP_HIDE_MAIN) ? GetMainWnd() : nullptr;
    if (main)
        main->hide();
    const int code = Platform::WaitForProcess(process);
    if (main)
        main->show();
    return code;
}

}  // namespace MFCUtil

#include "moc_AppBase.cpp"
