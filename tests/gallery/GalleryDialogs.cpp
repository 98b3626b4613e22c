// Dialogs: message boxes with and without the "do not ask again" box, the About
// box, a three-page property sheet, a wizard, a dialog with its advanced
// section hidden and shown, an operation dialog in the middle of its run, the
// update-check chooser and a main window with its own system menu.

#include "Gallery.h"

#include "app/ProgramIcon.h"

#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "uiframework/app/MainDialog.h"
#include "uiframework/app/Menus.h"
#include "uiframework/dialogs/AboutDialog.h"
#include "uiframework/dialogs/AdvancedDialog.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/dialogs/ChooseCheckForUpdates.h"
#include "uiframework/controls/DoubleEdit.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace Gallery {

namespace {

using namespace MFCUtil;

// Opens sample dialogs and windows one after another and saves pictures of them. Modal dialogs go
// through Pictures::WhileModal, which gets a function that runs the dialog, a function that works
// on the shown window, and the identifier to end it with. The operation dialog and the main window
// are shown without a modal loop, so their functions let events run themselves before taking
// pictures. The local classes fill the framework's base classes with sample controls, and
// ShowDialogs calls the helpers in a fixed order.
void MessageBoxes(Pictures& pictures)
{
    const struct {
        const char* name;
        const char* text;
        const char* caption;
        unsigned type;
        bool remind;
    } boxes[] = {
        {"message-information",
         "The settings of the Amplifier AV-700 in the living room were fetched. Three settings differ from the "
         "document; the document now holds the product's values.",
         "Fetch Settings", MB_OK | MB_ICONINFORMATION, false},
        {"message-question-remind", "The document has changed since it was last saved. Save the changes before "
                                    "the product's settings are stored?",
         "Store Settings", MB_YESNO | MB_ICONQUESTION, true},
        {"message-warning-cancel", "The serial port /dev/ttyUSB0 does not answer.\nCheck that the cable is "
                                   "plugged in and that the product is switched on.",
         "Connection", MB_RETRYCANCEL | MB_ICONWARNING, false},
        {"message-yes-to-all-remind", "The file \"Living room.ovl\" already exists. Replace it?", "Export Files",
         MB_YESNOTOALLCANCEL | MB_ICONQUESTION, true},
    };
    for (const auto& box : boxes) {
        std::unique_ptr<CMessageBox> window;
        if (box.remind)
            window = std::make_unique<CMessageBoxNoRemind>(box.text, box.caption, box.type, 0);
        else
            window = std::make_unique<CMessageBox>(box.text, box.caption, box.type);
        Pictures::WhileModal([&] { return window->DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, box.name); }, IDCANCEL);
    }
}

// One class serves all three pages of the sheet: kind 0 gives text fields, kind 1 numbers with a
// serial, and any other value the update choices.
class SettingsPage : public CPropertyPageBase {
public:
    SettingsPage(int id, const char* title, int kind) : CPropertyPageBase(nullptr, id, title)
    {
        // The layout is installed on the page, so the page becomes the parent of each widget added
        // to it and deletes them; nothing here has to be freed by hand.
        auto* form = new QFormLayout(this);
        switch (kind) {
        case 0:
            form->addRow("N&ame:", new QLineEdit("Amplifier AV-700"));
            form->addRow("&Room:", new QLineEdit("Living room"));
            {
                auto* model = new QComboBox;
                model->addItems({"AV-700", "AV-500", "A-200"});
                form->addRow("&Model:", model);
            }
            form->addRow(new QCheckBox("&Switch on with the television"));
            break;
        case 1: {
            // The value set next lies within the limits passed here, -3.5 between -20 and 20, as
            // does the distance below, 3.2 between 0 and 15.
            auto* level = new CDoubleEdit(1, -20, 20, "Level");
            level->SetValue(-3.5);
            form->addRow("&Level (dB):", level);
            auto* serial = new QLineEdit("AV7-0042-1187");
            form->addRow("&Serial:", serial);
            auto* distance = new CDoubleEdit(2, 0, 15, "Distance");
            distance->SetValue(3.2);
            form->addRow("&Distance (m):", distance);
            break;
        }
        default:
            form->addRow(new QRadioButton("Update a&utomatically"));
            form->addRow(new QRadioButton("&Ask before updating"));
            form->addRow(new QLabel("Updates are looked for when the program starts and once a week while it runs."));
            // Fetches the label just added, which has no variable of its own. With three rows in
            // the form, rowCount() - 1 is row 2, and a widget added without a field label sits
            // there in the spanning role. The unchecked cast holds only while the label is the
            // last row, so a new row belongs after this statement.
            static_cast<QLabel*>(form->itemAt(form->rowCount() - 1, QFormLayout::SpanningRole)->widget())
                ->setWordWrap(true);
            break;
        }
    }
};

void Sheets(Pictures& pictures)
{
    // The same three pages are shown twice, first as a property sheet and then as a wizard. Sheet
    // and pages are made anew in each round, and the mode is set before the pages are added.
    for (bool wizard : {false, true}) {
        CPropertySheetBase sheet(wizard ? "New Installation" : "Amplifier Properties", nullptr, 0);
        if (wizard)
            sheet.SetWizardMode();
        sheet.AddPage(new SettingsPage(301, "General", 0));
        sheet.AddPage(new SettingsPage(302, "Levels", 1));
        sheet.AddPage(new SettingsPage(303, "Updates", 2));
        Pictures::WhileModal([&] { return sheet.DoModal(); },
                             [&](QWidget& shown) {
                                 // Gives the base name for both pictures of a round:
                                 // "property-sheet" and "property-sheet-page2", then "wizard" and
                                 // "wizard-page2".
                                 const QString name = wizard ? "wizard" : "property-sheet";
                                 pictures.Save(shown, name);
                                 // Pages count from 0, so this turns to "Levels", the second one
                                 // added. The sheet is already on the screen, and the change shows
                                 // in the same window.
                                 sheet.SetActivePage(1);
                                 pictures.Save(shown, name + "-page2");
                             },
                             IDCANCEL);
    }
}

// A tuner's settings: the station in the simple part, the reception in the
// advanced section.
class TunerDialog : public CAdvancedDialog {
public:
    // Fills the two parts the base class provides, each with a form layout of its own, so that the
    // advanced rows can be hidden without touching the simple ones.
    TunerDialog() : CAdvancedDialog(9301)
    {
        setWindowTitle("Tuner Settings");
        auto* simple = new QFormLayout(SimplePart());
        simple->addRow("&Station:", new QLineEdit("Coast FM"));
        auto* band = new QComboBox;
        band->addItems({"FM", "MW", "DAB"});
        simple->addRow("&Band:", band);
        GetToggleButton()->setText("&Reception");
        auto* advanced = new QFormLayout(AdvancedSection());
        advanced->addRow(new QCheckBox("&Mono reception for weak stations"));
        auto* threshold = new CDoubleEdit(1, 0, 40, "Threshold");
        threshold->SetValue(12.5);
        advanced->addRow("Search &threshold (dB):", threshold);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* ok = new QPushButton("OK");
        // No signal is connected here: the standard identifiers are all that ties these two
        // buttons to the dialog's base class.
        SetControlId(ok, IDOK);
        buttons->addWidget(ok);
        auto* cancel = new QPushButton("Cancel");
        SetControlId(cancel, IDCANCEL);
        buttons->addWidget(cancel);
        // The buttons go into the simple part so that they stay visible while the advanced section
        // is hidden.
        simple->addRow(buttons);
    }
};

void AdvancedDialog(Pictures& pictures)
{
    TunerDialog dialog;
    Pictures::WhileModal([&] { return dialog.DoModal(); },
                         [&](QWidget& shown) {
                             // The section may open in either state, so it is closed first to make
                             // the first picture the same in each run. If it starts open, the
                             // callback toggles three times, if closed only twice, and both ways
                             // it ends closed.
                             if (dialog.IsAdvanced())
                                 dialog.Toggle();
                             pictures.Save(shown, "advanced-dialog");
                             dialog.Toggle();
                             // Lets the dialog lay itself out and repaint with the section open
                             // before the picture is taken.
                             QApplication::processEvents();
                             pictures.Save(shown, "advanced-dialog-open");
                             // The next run opens it closed again.
                             dialog.Toggle();
                         },
                         IDCANCEL);
}

// An operation that reports a few lines and stops at 40 % until released.
class FetchOperation : public CAsyncOpDialog {
public:
    // Builds the controls the base class works with; they are marked by identifiers, and no
    // signals are connected here.
    FetchOperation() : CAsyncOpDialog(0, nullptr, "Fetch settings")
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Fetches the settings of every product of the document."));
        // An empty widget that keeps a place in the layout between the label and the check box,
        // known only by its identifier.
        auto* placeholder = new QWidget;
        SetControlId(placeholder, IDC_STATUS_PANE);
        layout->addWidget(placeholder);
        auto* remember = new QCheckBox("&Close when the operation has completed");
        layout->addWidget(remember);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* start = new QPushButton("&Start");
        SetControlId(start, IDC_START);
        buttons->addWidget(start);
        auto* close = new QPushButton("Close");
        SetControlId(close, IDCANCEL);
        buttons->addWidget(close);
        layout->addLayout(buttons);
    }

    // Runs on a worker thread while Operation waits on the GUI thread. The order matters: the
    // messages and the 40 of 100 are reported before reached is set, so whoever sees the flag
    // knows the reports have been made.
    void Run() override
    {
        Util::Info("connecting to the Amplifier AV-700 on %s", "/dev/ttyUSB0");
        Util::Info("reading %d settings", 412);
        Util::Warning("the Tuner T-20 did not answer; it is left out");
        Util::ReportProgress(40, 100, "Reading settings");
        reached = true;
        // Holds the operation in the middle of its run until Operation has its picture. The pause
        // of 5 ms keeps the loop from using a whole processor core.
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Both flags are written by one thread and read by the other, hence atomic: the worker sets
    // reached, the GUI thread sets released.
    std::atomic<bool> reached = false;
    std::atomic<bool> released = false;
};

// Takes one picture while the worker is held at 40 % and one after it has ended.
void Operation(Pictures& pictures)
{
    auto operation = std::make_unique<FetchOperation>();
    operation->show();
    QApplication::processEvents();
    operation->Start(0);
    // qWaitFor handles events while it waits, for at most 60 seconds, so the window can keep
    // drawing while the worker gets to its stopping point.
    if (!QTest::qWaitFor([&] { return operation->reached.load(); }, 60000))
        return;
    QTest::qWait(600);  // the bar glides to its value
    pictures.Save(*operation, "operation-running");
    // Only now may Run leave its loop; set any earlier, the operation could be finished before the
    // first picture.
    operation->released = true;
    // Waits for the end of the run and for the worker to be gone, so that the last picture shows
    // the final state and no thread still uses the flags when the dialog is destroyed.
    if (!QTest::qWaitFor([&] { return !operation->IsRunning() && !operation->HasWorker(); }, 60000))
        return;
    QApplication::processEvents();
    pictures.Save(*operation, "operation-finished");
}

// Base classes are constructed in the order they are listed, so the dialog exists by the time
// CMainDialog is handed the CDialogHelper part of the same object.
class InstallerWindow : public CDialogBase, public CMainDialog {
public:
    InstallerWindow() : CDialogBase(0), CMainDialog(static_cast<CDialogHelper&>(*this))
    {
        setWindowTitle("Installation Program");
        // Adds the minimize button to the flags already set instead of replacing them. Qt hides a
        // visible window when its flags change, so this belongs in the constructor, before show().
        setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Welcome to the installation of the control programs."));
        resize(380, 160);
    }
};

void MainWindow(Pictures& pictures)
{
    InstallerWindow window;
    window.show();
    AppendMenuSeparator(window.GetSystemMenu());
    AppendMenuItem(window.GetSystemMenu(), MF_STRING, 16, "&About Setup...", 20059);
    pictures.Save(window, "main-window");
    QMenu* menu = window.GetSystemMenu();
    // popup() returns at once, where exec() would wait for a choice and the picture could not be
    // taken. It expects screen coordinates, so the point 10, 10 of the window is converted first.
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    pictures.Save(*menu, "main-window-menu");
    menu->hide();
}

}  // namespace

void ShowDialogs(Pictures& pictures)
{
    MainWindow(pictures);
    MessageBoxes(pictures);
    {
        // With the icon the program gives its windows.
        const QIcon previous = QApplication::windowIcon();
        // The icon is set for the whole application and before the About box is constructed. The
        // previous one is put back afterwards so that the later pictures do not depend on this
        // one.
        QApplication::setWindowIcon(ProgramIcon());
        CAboutDialog about(nullptr);
        // Ended with IDOK, where the other modal dialogs here end with IDCANCEL.
        Pictures::WhileModal([&] { return about.DoModal(); }, [&](QWidget& shown) { pictures.Save(shown, "about"); },
                             IDOK);
        QApplication::setWindowIcon(previous);
    }
    Sheets(pictures);
    AdvancedDialog(pictures);
    Operation(pictures);
    {
        CChooseCheckForUpdates chooser(nullptr);
        Pictures::WhileModal([&] { return chooser.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "update-check"); }, IDCANCEL);
    }
}

}  // namespace Gallery
