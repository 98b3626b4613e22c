#pragma once

// The road a user walks through the whole program: Sysloom started in this
// process as the program starts itself, its main window driven with the
// mouse and the keys, the dialogs it opens answered by clicking their own
// buttons (the responder stands in only for the file and print dialogs of the
// desktop), and the controller on a pseudo-terminal named as a serial port.

#include "ControllerOnLine.h"

#include "platform/Clock.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CConfigApp;
class CConnection;
class CConnectSheet;
class CMainFrame;
class COrletDialog;
class CProduct;
class CProductCtrl;
class CProductPalette;
class CProductType;
class CProductsPagePart;
class CResourceBar;
class QAbstractButton;
class QWidget;
struct QMetaObject;

namespace MFCUtil {
struct Question;
}

namespace TestSupport {
class StopMoment;
}

namespace Road {

using TestSupport::ControllerOnLine;

// The program as it started, with the arguments it was given.
struct Program {
    Program() = default;
    ~Program();  // where the application's class is whole
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<CConfigApp> app;
    bool started = false;
};

// What makes two runs of the program hold the same system: its products, the
// links between their connectors, and the value of every setting (each
// item's bits of its product's settings image; with userOnly, only those of
// the items the user sets, the rest being the product's own).
struct SystemImage {
    std::vector<std::string> products;
    std::vector<std::string> links;
    std::map<std::string, std::string> settings;  // by item path
    bool operator==(const SystemImage&) const = default;
};
// The settings of one product, by item path.
std::map<std::string, std::string> ProductSettings(CProduct& product, bool userOnly);
SystemImage CurrentSystem(bool userOnly);
std::string Describe(const SystemImage& image);
// The items of both images whose values differ.
std::vector<std::string> Differences(const SystemImage& left, const SystemImage& right);
// The system, the user's settings, the main window's pages and the
// room-correction data as lines of text that two processes can compare.
std::string Digest(CConfigApp& app);
// The document's room measurements and profiles, a line each.
std::vector<std::string> RoomCorrectionLines();
// The paths of the settings that differ from the document's, a line each.
std::string ChangedItems();
// The digest read back: the system, and its other lines (the pages).
SystemImage ParseDigest(const std::string& digest, std::vector<std::string>& rest);

class RoadTest : public ::testing::Test {
public:
    static void Click(QAbstractButton* button);
    static void ClickId(QWidget& dialog, int id);
    // Finish on the Connection Wizard's first page that offers it, without
    // connections where a page has none to offer ("No Connections Made" is
    // the caller's to answer).
    static void FinishWizard(CConnectSheet& sheet);

protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with the arguments (after its name), as far as its
    // event loop, with the controller's port as the current one.
    void Start(std::vector<std::string> arguments = {});
    // Closes the main window as the user does and ends the program.
    void Quit();

    CConfigApp& App() const { return *program->app; }
    CMainFrame& Frame() const;
    CProductsPagePart& ProductsPart() const;
    CProductCtrl& Canvas() const;
    CResourceBar& Bar() const;

    // The main window's idle pass and the events waiting.
    void Idle();
    // The focus is on a control of the main window's page that a screen
    // reader names (not the window or a page's container, which take no keys).
    void ExpectFocusOnANamedControl(const char* when);
    // Opens the main window's menu with the mouse and clicks the entry.
    void ClickMenu(const char* menuName, const QString& entry);
    // Clicks the toolbar button of the command.
    void ClickTool(int command);
    // Drags the palette's row onto the diagram and lets go at the point.
    void DragRow(CProductPalette& palette, int row, QPoint to);
    static int FindRow(CProductPalette& palette, const CProductType* type);
    // A front pair of generic passive loudspeakers from the Insert menu's
    // dialog, with the amplifier the program offers for them.
    void InsertFrontPair();
    // Generic passive loudspeakers at the place (the dialog's radio button),
    // with the amplifier the program offers.
    void InsertPassiveSpeakers(int place);
    // Loudspeakers of the type named at the place; an amplifier the program
    // offers for them is taken.
    void InsertSpeakers(int place, const QString& typeName);
    // A Tavin with the digital theatre's cards (or the configuration of the
    // Insert Tavin dialog given), a disc player connected by the wizard and
    // the front pair; the controller on the line is told the cards.
    void BuildSmallSystem(int tavinCards = kDigitalTheatre);
    // The controller on the line holds the cards the diagram's controller
    // shows.
    void TellControllerItsCards();
    // The program started with the controller on the line, and the README's
    // system built (BuildSmallSystem with the digital theatre's cards).
    void StartWithTheReadmesSystem();
    // Its first steps: the Tavin and the disc player dragged onto the diagram.
    void PlaceControllerAndPlayer(int tavinCards = kDigitalTheatre);
    // The controller of that code and the disc player dragged onto the
    // diagram, the wizard finished early.
    void PlaceControllerAndPlayer(const char* controllerCode);
    // The Insert Tavin dialog's configurations the road builds with.
    static const int kDigitalTheatre;
    static const int kAnalogueTheatre;
    // The Insert Speaker dialog's radio button of the front pair.
    static constexpr int kFrontPair = 2190;
    // Drags one connector onto another on the diagram.
    void DragConnector(CConnection* from, CConnection* to);
    // Every dialog a product's insertion opens, answered with what it
    // proposes (its OK).
    void AcceptInsertionDialogs();
    // The Connection Wizard finished on the first page that offers Finish,
    // with no connections where the pages offer none ("No Connections Made":
    // Yes).
    void FinishWizardsEarly();

    // The dialogs the road meets, by class: each fill acts on the open
    // dialog as the user does and closes it. A dialog without a fill fails
    // the test and is cancelled. A fill given once is used for the next
    // dialog of its class only.
    template <class Dialog>
    void OnDialog(std::function<void(Dialog&)> fill, bool once = false,
                  int result = MFCUtil::IDCANCEL /* unless the fill closed it */)
    {
        std::function<void(QWidget&)> onWidget;
        if (fill)
            onWidget = [fill](QWidget& dialog) { fill(static_cast<Dialog&>(dialog)); };
        OnDialog(Dialog::staticMetaObject, std::move(onWidget), once, result);
    }
    void OnDialog(const QMetaObject& dialogClass, std::function<void(QWidget&)> fill, bool once = false,
                  int result = MFCUtil::IDCANCEL);
    // How the road answers a question the program asks (the responder's
    // hook from SetUp on): a dialog by its fill, a box by its caption's
    // answer, a file dialog by the next file name; what has none is shown.
    std::optional<MFCUtil::Answer> AnswerAsScripted(const MFCUtil::Question& question);
    // The answer to the message boxes whose caption is given; others get
    // their default button.
    void OnMessage(const QString& caption, int answer);
    // The same, answered by a user who reads the box first: the answer's
    // call (which may let events pass while the box stands) gives it.
    void OnMessage(const QString& caption, std::function<int(const MFCUtil::Question&)> answer);
    // Every question asked since the last look, as "kind caption: text".
    std::vector<std::string> TakeAsked();
    // The file name the desktop's save or open dialog answers next.
    void AnswerFileName(const std::filesystem::path& name);

    // An operation's dialog as the user runs it: Start, wait for the end,
    // Close. The outcome is kept.
    struct Operation {
        int completedRuns = 0;
        std::vector<std::string> status;
    };
    Operation RunOperation(QWidget& dialog);
    // The same run stopped when it reaches the moment, with the window's
    // Stop and Yes to its question, then closed; the outcome is kept.
    Operation RunStopped(QWidget& dialog, TestSupport::StopMoment& moment);
    std::vector<Operation> operations;
    // What the user does as the operation's dialog asks, before Start.
    virtual void BeforeStart(COrletDialog&) {}

    // The device of the port the products stand on, a link to the
    // pseudo-terminal of the product its cable reaches.
    std::filesystem::path PortDevice() const;
    // Whether a simulated product's memory is a file of the sandbox's
    // simulation folder, in the product's own folder there.
    bool SimulatedMemoryWritten() const;

    std::filesystem::path sandbox;
    std::unique_ptr<ControllerOnLine> controller;
    std::unique_ptr<Platform::ScopedClock> clock;
    std::unique_ptr<Program> program;

private:
    // The run's end waited for, its outcome kept, the window closed.
    Operation Finish(QWidget& dialog);

    struct Fill {
        std::function<void(QWidget&)> fill;
        bool once;
        int result;
    };
    std::multimap<const QMetaObject*, Fill> fills;
    std::map<QString, std::function<int(const MFCUtil::Question&)>> messageAnswers;
    std::vector<QString> fileNames;
    std::vector<std::string> asked;
};

}  // namespace Road
