// The document while an operation works on it: the room measured from the
// main window, and at three moments of the run (a loudspeaker being measured,
// the filters being built, the closing store) the user reaches for another
// document with Ctrl+N, Ctrl+O and the recent file's entry (pressed as a
// screen reader presses it, past the greyed menu bar). Each is refused with
// a word and the run goes on. A Stop asked about at the closing store is left
// unanswered: the run's end closes the question, wherever it stands. The
// product is back to normal afterwards and the document is the one measured.

#include "RoadSteps.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "products/RoomProduct.h"

#include "app/AppCommands.h"
#include "app/MainFrame.h"
#include "comms/OrletFile.h"
#include "document/ConfigDoc.h"
#include "document/MeasurementCards.h"
#include "model/products/Product.h"
#include "model/products/ModelDocument.h"
#include "model/products/ProductLink.h"
#include "model/products/SystemState.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/options/CommPortSettingsPage.h"
#include "ui/options/OptionsDialog.h"
#include "ui/productspage/ProductView.h"
#include "ui/roomcorrection/DialogPreferences.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "ui/roomcorrection/MeasuringDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/printing/PrintPreview.h"
#include "support/StopMoment.h"
#include "uicheck/WaitUntil.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

#include <string>
#include <vector>

namespace Road {
namespace {

using namespace Tulme;

using TestSupport::StopMoment;

class RoadOperations : public RoadSteps {
protected:
    void PressInTheWindow(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QApplication::setActiveWindow(&Frame());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &Frame(), key, modifiers);
        QApplication::processEvents();
    }
    // The first entry of File > Recent Files, pressed as a screen reader
    // presses a menu item.
    void PressTheRecentFile()
    {
        auto* recent = Frame().findChild<QMenu*>(QStringLiteral("RecentFilesMenu"));
        ASSERT_NE(recent, nullptr);
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(recent);
        ASSERT_NE(menu, nullptr);
        ASSERT_GT(menu->childCount(), 0);
        Press(menu->child(0));
    }
    // The menu's entry, pressed as a screen reader presses it (past a modal
    // window and the greyed menu bar).
    void PressMenuEntry(const char* menuName, const QString& entry)
    {
        auto* found = Frame().findChild<QMenu*>(QString::fromLatin1(menuName));
        ASSERT_NE(found, nullptr) << menuName;
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(found);
        ASSERT_NE(menu, nullptr);
        QAccessibleInterface* item = nullptr;
        for (int at = 0; at < menu->childCount() && !item; ++at) {
            QAccessibleInterface* child = menu->child(at);
            if (child && child->text(QAccessible::Name).section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == entry)
                item = child;
        }
        ASSERT_NE(item, nullptr) << entry.toStdString();
        Press(item);
    }
    void Press(QAccessibleInterface* entry)
    {
        ASSERT_TRUE(entry && entry->actionInterface());
        ASSERT_FALSE(entry->state().disabled) << entry->text(QAccessible::Name).toStdString();
        entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QApplication::processEvents();
    }
    // File > Store started from the toolbar and held at its first block, the
    // store dialog modal: during runs there, then the store goes on to its
    // end and the dialog closes.
    void WhileTheStoreWrites(const std::function<void()>& during)
    {
        StopMoment storing;
        controller->Loader().OnStoredBlock([&](int count) {
            if (count == 1)
                storing.Hold();
        });
        bool ran = false;
        OnDialog<CStoreDialog>([&](CStoreDialog& dialog) {
            ClickId(dialog, MFCUtil::CAsyncOpDialog::IDC_START);
            ASSERT_TRUE(storing.Reach());
            during();
            storing.Release();
            ASSERT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsInProgress(); }, 120000));
            ran = true;
            if (dialog.isVisible())
                QTest::keyClick(&dialog, Qt::Key_Escape);
        }, true);
        OnMessage("Store to Product", MFCUtil::IDNO);
        ClickTool(AppCommand::Store);
        EXPECT_TRUE(ran);
        storing.Release();
        controller->Loader().OnStoredBlock(nullptr);
    }
    // File > Print Preview open, modal: during runs there, then it closes.
    void UnderThePrintPreview(const std::function<void()>& during)
    {
        bool ran = false;
        OnDialog<MFCUtil::CPrintPreviewDialog>([&](MFCUtil::CPrintPreviewDialog&) {
            during();
            ran = true;
        }, true, MFCUtil::IDCANCEL);
        ClickMenu("FileMenu", "Print Pre&view");
        EXPECT_TRUE(ran);
    }
    // Whether the program refused what was asked since the last look, saying
    // that the operation named is in progress.
    bool Refused(const std::string& operation = "measurement")
    {
        bool refused = false;
        for (const std::string& question : TakeAsked())
            refused = refused || question.find("The " + operation +
                                               " is in progress.\nWait until it has ended, or stop it, "
                                               "and try again.") != std::string::npos;
        return refused;
    }
    // Whether the program refused what was asked since the last look,
    // saying that a window in front waits for the user.
    bool ToldTheWindowWaits()
    {
        bool told = false;
        for (const std::string& question : TakeAsked())
            told = told || question.find(" window is open and waits for you.\nFinish with it first, and try "
                                         "again.") != std::string::npos;
        return told;
    }
};

TEST_F(RoadOperations, TheDocumentStaysWhileTheRoomIsMeasuredAndTheRunsEndClosesItsQuestion)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    // The analogue theatre's cards: one takes the measuring microphone.
    BuildSmallSystem(kAnalogueTheatre);
    ASSERT_FALSE(HasFatalFailure());
    // Saved, so that File > Recent Files holds it; the File menu shown once
    // fills its entries.
    const std::filesystem::path saved = sandbox / "lounge.ovl";
    AnswerFileName(saved);
    PressInTheWindow(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(saved));
    QMenuBar* bar = Frame().menuBar();
    auto* file = Frame().findChild<QMenu*>(QStringLiteral("FileMenu"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    file->hide();
    Idle();

    auto& page = GoTo<CMeasurementsView>();
    CProduct& product = *SystemProducts().front();
    const std::size_t products = SystemProducts().size();
    // The microphone on the first card that can take it.
    OnDialog<COptionsDialog>([&](COptionsDialog& sheet) {
        auto* preferences = dynamic_cast<CDialogPreferences*>(sheet.GetActivePage());
        ASSERT_NE(preferences, nullptr);
        ChooseTheFirstMicrophoneCard(*preferences);
        ClickId(sheet, MFCUtil::IDOK);
    }, true);
    Click(qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&page, CMeasurementsView::IDC_OPTIONS)));
    const std::optional<MeasurementCardRow> card =
        CConfigDoc::FindRoomCorrectionCard(CConfigDoc::GetCurrent()->GetMeasurementCard());
    ASSERT_TRUE(card.has_value());
    TestSupport::RoomProduct::Room made;
    made.modes = {{42.0, 1.4, 0.4}, {85.0, 0.9, 0.3}};
    made.Fs = card->sampleRate / 16.0;
    made.level = 0.3;
    TestSupport::RoomProduct room(controller->Simulated(), controller->Loader(), product.IsHovanFamily(), made);

    // 1: while the second loudspeaker is chosen.
    int second = -1;
    for (int channel = 0, seen = 0; channel < CLayout::channelCount && second < 0; ++channel)
        if (CLayout::At(0).HasChannel(channel) && seen++ == 1)
            second = channel;
    const std::string chooseSecond = Util::String::Format("%%900%02X", 1u << second).c_str();
    StopMoment measuring;
    room.OnLine([&](const std::string& line) {
        if (line == chooseSecond)
            measuring.Hold();
    });
    // 3, set up before the run: the first block the closing store writes,
    // once 1 is over. (Set up at 1, it would wait for the product's lock,
    // which the product holds there, to the end of the hold's ceiling.)
    StopMoment storing;
    std::atomic<bool> measured = false;
    controller->Loader().OnStoredBlock([&](int) {
        if (measured)
            storing.Hold();
    });
    OnDialog<CDialogBeginMeasurement>([](QWidget& dialog) { ClickId(dialog, MFCUtil::IDOK); }, true);
    OnMessage("Apply Room Profiles", MFCUtil::IDYES);
    Click(page.GetStartButton());
    ASSERT_TRUE(measuring.Reach());
    TakeAsked();
    PressInTheWindow(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(Refused()) << "Ctrl+N while a loudspeaker is measured";
    QTest::mouseClick(&page, Qt::BackButton);
    EXPECT_TRUE(Refused()) << "the mouse's back button while a loudspeaker is measured";
    EXPECT_EQ(Frame().GetCurrentPage(), static_cast<CPropertyPageInfo*>(&page));
    measured = true;
    measuring.Release();

    // 2: once the first profile is there, its filters being built.
    ASSERT_TRUE(UiCheck::WaitUntil([] { return CProfile::GetCount() > 0; }, 120000));
    AnswerFileName(saved);
    PressInTheWindow(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(Refused()) << "Ctrl+O while the filters are built";
    EXPECT_TRUE(page.IsRunning());

    // 3: the closing store.
    ASSERT_TRUE(storing.Reach());
    PressTheRecentFile();
    EXPECT_TRUE(Refused()) << "the recent file while the profiles are stored";

    // The Stop asked about there, shown for real and left open: the run
    // ends, and its end closes the question. A question still open once the
    // run has ended is answered No by Escape, so that the test goes on.
    MFCUtil::CResponder::Instance().SetUnattended(false);
    QString stopQuestion;
    bool leftOpen = false;
    QTimer::singleShot(0, [&] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            stopQuestion = question->text();
        storing.Release();
    });
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (question && question->isVisible() && !page.IsInProgress()) {
            leftOpen = true;
            QTest::keyClick(question, Qt::Key_Escape);
        }
    });
    look.start(10);
    QTest::mouseClick(page.GetStartButton(), Qt::LeftButton);
    look.stop();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    EXPECT_EQ(stopQuestion.toStdString(), "Are you sure you wish to cancel the measurement?");
    EXPECT_FALSE(leftOpen) << "the question outlived the run";

    ASSERT_TRUE(UiCheck::WaitUntil([&] { return !page.IsInProgress(); }, 180000));
    Idle();
    const std::vector<std::string> lines = StatusLines(page);
    EXPECT_TRUE(Has(lines, "Measurement completed successfully.")) << ::testing::PrintToString(lines);
    // The product is back to normal and the link closed; the document is the
    // one measured, with what the run made.
    const TestSupport::RoomProduct::State state = room.GetState();
    EXPECT_FALSE(state.roomMode);
    EXPECT_FALSE(state.hv);
    EXPECT_EQ(state.volume, 65);
    EXPECT_FALSE(dynamic_cast<MFCUtil::COrletFile&>(GetProductLink()).IsOpen());
    EXPECT_EQ(SystemProducts().size(), products);
    EXPECT_EQ(CConfigDoc::GetCurrent()->GetPathName(), saved.string());
    EXPECT_EQ(CMeasurement::GetCount(), 1);
    EXPECT_EQ(CProfile::GetCount(), CLayout::GetCount());
}

// Every route into a command passes one gate: while File > Store writes into
// the controller, and under the modal Print Preview, a command the Products
// page registers itself (Insert > Amplifier...) and one of the main window's
// (File > New), pressed as a screen reader presses them, are refused with a
// word, and the system stays as it was.
TEST_F(RoadOperations, ThePagesCommandsAndTheMainWindowsWaitForTheStoreAndThePrintPreview)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    BuildSmallSystem(kAnalogueTheatre);
    ASSERT_FALSE(HasFatalFailure());
    GoTo<CProductView>();
    // The Insert menu shown once on the page sets its entries' states.
    QMenuBar* bar = Frame().menuBar();
    auto* insert = Frame().findChild<QMenu*>(QStringLiteral("InsertMenu"));
    ASSERT_NE(insert, nullptr);
    QApplication::setActiveWindow(&Frame());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(insert->menuAction()).center());
    insert->hide();
    Idle();
    const std::size_t products = SystemProducts().size();
    const struct {
        const char* menu;
        const char* entry;
    } routes[] = {
        {"InsertMenu", "Amplifier..."},
        {"FileMenu", "New"},
    };
    const auto pressEach = [&](const std::string& operation) {
        TakeAsked();
        for (const auto& route : routes) {
            PressMenuEntry(route.menu, QString::fromLatin1(route.entry));
            EXPECT_TRUE(Refused(operation)) << route.entry << " while the " << operation << " runs";
            EXPECT_EQ(SystemProducts().size(), products) << route.entry;
        }
    };

    WhileTheStoreWrites([&] { pressEach("store"); });
    UnderThePrintPreview([&] { pressEach("print preview"); });
    EXPECT_EQ(SystemProducts().size(), products);
}

// A page's own buttons are not the menus' commands, and a screen reader
// presses them past a modal window: the Measurements page's Start, pressed so
// while File > Store writes into the controller and under the Print Preview,
// is refused with a word; under the options sheet, with no operation, it is
// refused with the word that the window waits. No measurement begins either
// way.
TEST_F(RoadOperations, ThePagesStartPressedPastAModalWindowWaitsForIt)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    BuildSmallSystem(kAnalogueTheatre);
    ASSERT_FALSE(HasFatalFailure());
    auto& page = GoTo<CMeasurementsView>();
    QAbstractButton* startButton = page.GetStartButton();
    ASSERT_NE(startButton, nullptr);
    const int measurements = CMeasurement::GetCount();
    const std::size_t products = SystemProducts().size();
    // The press lands once the button has come up again.
    const auto pressStart = [&](const char* operation) {
        TakeAsked();
        Press(QAccessible::queryAccessibleInterface(startButton));
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return !startButton->isDown(); }, 10000));
        QApplication::processEvents();
        if (operation)
            EXPECT_TRUE(Refused(operation)) << "Start while the " << operation << " runs";
        else
            EXPECT_TRUE(ToldTheWindowWaits()) << "Start under the options sheet";
        EXPECT_FALSE(page.IsInProgress());
        EXPECT_EQ(CMeasurement::GetCount(), measurements);
        EXPECT_EQ(SystemProducts().size(), products);
    };

    WhileTheStoreWrites([&] { pressStart("store"); });
    UnderThePrintPreview([&] { pressStart("print preview"); });

    bool ran = false;
    OnDialog<COptionsDialog>([&](COptionsDialog&) {
        pressStart(nullptr);
        ran = true;
    }, true, MFCUtil::IDCANCEL);
    Frame().RunCommand(AppCommand::Options);
    EXPECT_TRUE(ran);
}

// A modal window means wait: File > New and Open pressed as a screen reader
// presses them behind a Store, Fetch or Options window that waits for its
// Start or its answer are refused with a word, and the document stays; Start
// afterwards works on the document the window was opened for.
TEST_F(RoadOperations, CommandsPressedBehindAWaitingWindowAreRefusedAndItsStartWorksAfter)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    BuildSmallSystem(kAnalogueTheatre);
    ASSERT_FALSE(HasFatalFailure());
    const auto pressBehind = [&](const char* window) {
        const std::vector<CProduct*> products(SystemProducts().begin(), SystemProducts().end());
        // Nothing to save: no question of the program's own holds New back.
        App().GetDocument()->SetModifiedFlag(false);
        for (const char* entry : {"New", "Open..."}) {
            TakeAsked();
            PressMenuEntry("FileMenu", QString::fromLatin1(entry));
            EXPECT_TRUE(ToldTheWindowWaits()) << entry << " behind the " << window;
            EXPECT_EQ(std::vector<CProduct*>(SystemProducts().begin(), SystemProducts().end()), products)
                << entry << " behind the " << window;
        }
    };

    const struct {
        const char* window;
        int command;
    } waiting[] = {
        {"store", AppCommand::Store},
        {"fetch", AppCommand::Fetch},
    };
    for (const auto& route : waiting) {
        SCOPED_TRACE(route.window);
        Operation run;
        run.completedRuns = -1;
        const auto pressThenRun = [&](QWidget& dialog) {
            pressBehind(route.window);
            run = RunOperation(dialog);
        };
        if (route.command == AppCommand::Store)
            OnDialog<CStoreDialog>(pressThenRun, true);
        else
            OnDialog<CFetchDialog>(pressThenRun, true);
        OnMessage("Store to Product", MFCUtil::IDNO);
        ClickTool(route.command);
        EXPECT_EQ(run.completedRuns, 1) << ::testing::PrintToString(run.status);
    }

    bool ran = false;
    OnDialog<COptionsDialog>([&](COptionsDialog&) {
        pressBehind("options");
        ran = true;
    }, true, MFCUtil::IDCANCEL);
    Frame().RunCommand(AppCommand::Options);
    EXPECT_TRUE(ran);
}

// The Store page is made with the main window's pages and lives as long:
// its prompt names the port in use, also once View > Options has changed
// it.
TEST_F(RoadOperations, TheStorePageNamesThePortChosenInTheOptions)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    BuildSmallSystem(kAnalogueTheatre);
    ASSERT_FALSE(HasFatalFailure());
    // The prompt line, once the page's idle pass has shown it naming the
    // port (or after ten seconds of its idle passes).
    const auto prompt = [](CStoreCtrl& page, const std::string& port) {
        std::string line;
        UiCheck::WaitUntil(
            [&] {
                const std::vector<std::string> lines = StatusLines(page);
                line = lines.empty() ? std::string() : lines.front();
                return line.find(" from " + port + " on your computer") != std::string::npos;
            },
            10000);
        return line;
    };
    CStoreCtrl& page = GoTo<CStoreCtrl>();
    const std::string inUse = GetModelDocument().GetCommPort().c_str();
    ASSERT_NE(inUse, "COM2");
    const std::string before = prompt(page, inUse);
    EXPECT_NE(before.find(" from " + inUse + " on your computer"), std::string::npos) << before;
    OnDialog<COptionsDialog>([](COptionsDialog& sheet) {
        sheet.SetActivePage(COptionsDialog::SerialPort);
        auto* ports = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(sheet.GetActivePage(), CCommPortSettingsPage::IDC_PORT));
        ASSERT_TRUE(ports && ports->lineEdit());
        QTest::mouseClick(ports->lineEdit(), Qt::LeftButton);
        QTest::keyClick(ports->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ports->lineEdit(), QStringLiteral("COM2"));
        ClickId(sheet, MFCUtil::IDOK);
    }, true);
    ClickMenu("ViewMenu", "&Options");
    EXPECT_EQ(GetModelDocument().GetCommPort(), "COM2");
    const std::string after = prompt(page, "COM2");
    EXPECT_NE(after.find(" from COM2 on your computer"), std::string::npos) << after;
}

}  // namespace
}  // namespace Road
