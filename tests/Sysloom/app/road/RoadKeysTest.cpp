// The road without a mouse: the main window's keys for the pages, the menus
// opened and walked with the keyboard, and each dialog on the way answered
// with its keys (Tab and the arrows, Enter for the default button, Escape
// to close) as far as a stored system; and the README's first walk, from
// developer mode to the system printed, done the same way.

#include "RoadFixture.h"

#include "support/TestFiles.h"

#include "app/ConfigApp.h"
#include "app/HelpViewer.h"
#include "app/MainFrame.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/SpeakerType.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/OrvaneOptionsPage.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/WndProduct.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/properties/ProductRenameDialog.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/AboutDialog.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/printing/PrintPreview.h"
#include "uiframework/printing/PrintView.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"
#include "uicheck/AccessibleActions.h"
#include "uicheck/ActiveReader.h"
#include "uicheck/CellStates.h"
#include "uicheck/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace Road {
namespace {

// The key goes where the user's keys go: an open menu, else the focus
// widget of the active window. When the last dialog or menu has closed and
// left no shown window active, the desktop activates the one that is left
// (the offscreen platform leaves that to the test).
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QWidget* active = QApplication::activeWindow();
    if ((!active || !active->isVisible()) && !QApplication::activePopupWidget()) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto shown = std::find_if(windows.begin(), windows.end(), [](QWidget* window) {
            return window->isVisible() && window->windowType() == Qt::Window;
        });
        ASSERT_NE(shown, windows.end()) << "a window is left";
        QApplication::setActiveWindow(*shown);
    }
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// A dialog as it comes up: the desktop makes it the active window (the
// offscreen platform leaves that to the test) and its focus goes where the
// dialog puts it.
void Activate(QWidget& dialog)
{
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
}

// Chooses the combo box's entry with the arrow keys.
void ChooseWithArrows(QComboBox& combo, const QString& entry)
{
    ASSERT_TRUE(combo.hasFocus()) << "the list has the focus";
    QTest::keyClick(&combo, Qt::Key_Home);
    for (int step = 0; step < combo.count() && combo.currentText() != entry; ++step)
        QTest::keyClick(&combo, Qt::Key_Down);
    ASSERT_EQ(combo.currentText(), entry);
}

// Checks the radio button with the keys: Tab into its group, then the
// arrows.
void CheckWithKeys(QAbstractButton& radio)
{
    for (int step = 0; step < 30 && !qobject_cast<QRadioButton*>(QApplication::focusWidget()); ++step)
        Press(Qt::Key_Tab);
    ASSERT_TRUE(qobject_cast<QRadioButton*>(QApplication::focusWidget())) << "Tab reaches the places";
    for (int step = 0; step < 20 && !radio.isChecked(); ++step)
        Press(Qt::Key_Down);
    for (int step = 0; step < 20 && !radio.isChecked(); ++step)
        Press(Qt::Key_Up);
    ASSERT_TRUE(radio.isChecked()) << radio.text().toStdString();
}

// Opens the menu with Alt and its letter, and takes the entry with its
// underlined letter: pressed again while another entry shares it, then Enter.
void ChooseFromMenu(int menuLetter, const QString& entry)
{
    Press(menuLetter, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the menu opens";
    const qsizetype at = entry.indexOf(QLatin1Char('&'));
    ASSERT_GE(at, 0);
    const int letter = Qt::Key_A + (entry[at + 1].toUpper().unicode() - 'A');
    int shared = 0;
    for (QAction* action : menu->actions())
        shared += action->text().section(QLatin1Char('\t'), 0, 0).toUpper().contains(QStringLiteral("&") + entry[at + 1].toUpper());
    ASSERT_GE(shared, 1) << entry.toStdString();
    for (int press = 0; press < shared && QApplication::activePopupWidget() == menu; ++press) {
        Press(letter);
        if (menu->activeAction() && menu->activeAction()->text().section(QLatin1Char('\t'), 0, 0) == entry)
            break;
    }
    if (QApplication::activePopupWidget() == menu) {
        ASSERT_TRUE(menu->activeAction() && menu->activeAction()->text().section(QLatin1Char('\t'), 0, 0) == entry)
            << entry.toStdString();
        Press(Qt::Key_Return);
    }
}

// Chooses the product type, listed by its long name, with the arrows.
void ChooseTypeWithArrows(QComboBox& combo, const char* code)
{
    const CProductType* type = CProductType::Find(code);
    ASSERT_NE(type, nullptr) << code;
    ChooseWithArrows(combo, QString::fromUtf8(type->GetLongName().c_str()));
}

// Runs the operation's dialog from the keys: Enter starts it, Escape closes
// it once it has run. Its outcome and the lines it listed come back.
struct RunByKeys {
    int completedRuns = -1;
    std::vector<std::string> status;
};
void RunWithKeys(QWidget& dialog, RunByKeys& outcome)
{
    Activate(dialog);
    auto& operation = dynamic_cast<COrletDialog&>(dialog);
    Press(Qt::Key_Return);
    EXPECT_TRUE(UiCheck::WaitUntil([&] { return !operation.IsRunning() && !operation.HasWorker(); }, 120000));
    outcome.completedRuns = operation.GetCompletedRuns();
    if (const MFCUtil::CScrollableStatic* pane = operation.GetStatusPane())
        for (int index = 0; index < pane->GetStatusList().GetLineCount(); ++index)
            outcome.status.push_back(pane->GetStatusList().GetLine(index).text.c_str());
    if (dialog.isVisible())
        Press(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

class RoadKeys : public RoadTest {
protected:
    // Insert > Controller...: the 9TV40 chosen with the arrows, Enter; the
    // Tavin's own dialog takes its proposed cards with Enter.
    void InsertTheTavinByKeys()
    {
        OnDialog<CInsertControllerDialog>([](CInsertControllerDialog& dialog) {
            Activate(dialog);
            ChooseWithArrows(*dialog.GetTypeCombo(), "9TV40");
            Press(Qt::Key_Return);
        }, true);
        OnDialog<CInsertTavinDialog>([](QWidget& dialog) {
            Activate(dialog);
            Press(Qt::Key_Return);
        }, true);
        ChooseFromMenu(Qt::Key_I, "&Controller...");
        Idle();
    }
    // Insert > Orvane Source...: the CDP10 chosen with the arrows, Enter;
    // Enter in the Connection Wizard finishes it (or the keys given).
    void InsertTheCDP10ByKeys(std::function<void(QWidget& wizard)> wizardKeys = {})
    {
        OnDialog<CInsertOrvaneSourceDialog>([](CInsertOrvaneSourceDialog& dialog) {
            Activate(dialog);
            ChooseTypeWithArrows(*dialog.GetTypeCombo(), "CDP10");
            Press(Qt::Key_Return);
        }, true);
        OnDialog<CConnectSheet>([wizardKeys](QWidget& dialog) {
            Activate(dialog);
            if (wizardKeys) {
                wizardKeys(dialog);
                return;
            }
            Press(Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible()) << "Enter finishes the wizard";
        }, true);
        ChooseFromMenu(Qt::Key_I, "&Orvane Source...");
        Idle();
    }
    // The README's system, its first page shown and the window active.
    void StartOnTheFirstPageOfTheReadmesSystem()
    {
        StartWithTheReadmesSystem();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Frame().ShowPage(Frame().GetPages().front(), true));
        Idle();
        Activate(Frame());
    }
    // Alt+Right (forward) or Alt+Left from page to page as far as the keys
    // go: before() just before each key, arrived(page) on each page reached
    // (once the desktop has activated the window that a question on the way
    // left). Answers how many pages were reached.
    int StepThroughThePages(bool forward, const std::function<void()>& before,
                            const std::function<void(CPropertyPageInfo& page)>& arrived)
    {
        int reached = 0;
        for (int step = 0; step < 40; ++step) {
            CPropertyPageInfo* from = Frame().GetCurrentPage();
            if (before)
                before();
            Press(forward ? Qt::Key_Right : Qt::Key_Left, Qt::AltModifier);
            Idle();
            if (!QApplication::activeWindow()) {
                Activate(Frame());
                Idle();
            }
            CPropertyPageInfo* to = Frame().GetCurrentPage();
            if (to == from)
                break;
            ++reached;
            arrived(*to);
        }
        return reached;
    }
    // Once the dialogs have closed the keys work in the main window again: a
    // control of the page has the focus (not the window itself, which takes
    // no keys), so the Menu key and the arrows act there.
    void ExpectKeysWorkInTheWindow(const char* when)
    {
        EXPECT_EQ(QApplication::activeWindow(), &Frame()) << when;
        ExpectFocusOnANamedControl(when);
    }
    // Alt+I K: generic passive loudspeakers with the arrows, the front
    // pair's place with Tab and the arrows, Enter; the amplifier offered for
    // them with Enter.
    void InsertFrontPairWithKeys()
    {
        OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) {
            Activate(dialog);
            ChooseWithArrows(*qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_TYPE)),
                             "Analogue [passive]");
            auto* frontPair = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, 2190));
            ASSERT_NE(frontPair, nullptr);
            CheckWithKeys(*frontPair);
            Press(Qt::Key_Return);
        }, true);
        OnDialog<CInsertAmplifierDialog>([](QWidget& dialog) {
            Activate(dialog);
            Press(Qt::Key_Return);
        }, true);
        ChooseFromMenu(Qt::Key_I, "Spea&ker...");
        Idle();
        EXPECT_EQ(SystemProducts().size(), 3u) << "the amplifier joins" << ::testing::PrintToString(TakeAsked());
        EXPECT_TRUE(SpeakerTable()[CSpeakerType::FrontLeft][0] && SpeakerTable()[CSpeakerType::FrontRight][0]);
    }
};

TEST_F(RoadKeys, ThePagesTheMenusAndTheDialogsAnswerTheKeys)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    CPropertyPageInfo* start = Frame().GetCurrentPage();
    ASSERT_EQ(start->GetTitle(), "Start");

    // Alt+Right goes to the Products page, Alt+Left back, and again.
    Press(Qt::Key_Right, Qt::AltModifier);
    Idle();
    EXPECT_EQ(Frame().GetCurrentPage(), &ProductsPart().GetPage());
    Press(Qt::Key_Left, Qt::AltModifier);
    Idle();
    EXPECT_EQ(Frame().GetCurrentPage(), start);
    Press(Qt::Key_Right, Qt::AltModifier);
    Idle();
    ASSERT_EQ(Frame().GetCurrentPage(), &ProductsPart().GetPage());

    InsertTheTavinByKeys();
    ASSERT_EQ(SystemProducts().size(), 1u) << ::testing::PrintToString(TakeAsked());
    EXPECT_EQ(SystemProducts().front()->GetProductType(), CProductType::Find("9TV40"));
    ExpectKeysWorkInTheWindow("after Insert > Controller");

    // Insert > Speaker..., then Escape: nothing is inserted.
    OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Escape);
    }, true);
    ChooseFromMenu(Qt::Key_I, "Spea&ker...");
    Idle();
    EXPECT_EQ(SystemProducts().size(), 1u);

    // Insert > Other Source...: the first template, Enter; the connection
    // wizard closed with Escape takes the source out again.
    const auto chooseTemplate = [](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
    };
    OnDialog<CInsertSourceDialog>(chooseTemplate, true);
    OnDialog<CConnectSheet>([](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }, true);
    ChooseFromMenu(Qt::Key_I, "O&ther Source...");
    Idle();
    ASSERT_EQ(SystemProducts().size(), 1u) << ::testing::PrintToString(TakeAsked());
    // Again, the wizard gone through with Enter to its end.
    OnDialog<CInsertSourceDialog>(chooseTemplate, true);
    OnMessage("No Connections Made", MFCUtil::IDYES);
    OnDialog<CConnectSheet>([](QWidget& dialog) {
        Activate(dialog);
        for (int page = 0; page < 4 && dialog.isVisible(); ++page)
            Press(Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible()) << "Enter goes on to Finish";
    }, true);
    ChooseFromMenu(Qt::Key_I, "O&ther Source...");
    Idle();
    ASSERT_EQ(SystemProducts().size(), 2u) << ::testing::PrintToString(TakeAsked());
    TakeAsked();

    // Insert > Speaker... again: generic passive loudspeakers with the
    // arrows, the front pair's place with Tab and the arrows, Enter; the amplifier
    // offered for them with Enter.
    InsertFrontPairWithKeys();

    // File > Store...: Enter starts the store, Escape closes the window once
    // it has run.
    RunByKeys store;
    OnDialog<CStoreDialog>([&store](QWidget& dialog) { RunWithKeys(dialog, store); }, true);
    ChooseFromMenu(Qt::Key_F, "S&tore...");
    Idle();
    EXPECT_EQ(store.completedRuns, 1) << ::testing::PrintToString(TakeAsked());
}

TEST_F(RoadKeys, TheReadmesFirstWalkIsDoneFromTheKeyboard)
{
    // 1-2: developer mode, the start page; Alt+Right to the Products page.
    Start({"-m"});
    ASSERT_EQ(Frame().GetCurrentPage()->GetTitle(), "Start");
    Press(Qt::Key_Right, Qt::AltModifier);
    Idle();
    ASSERT_EQ(Frame().GetCurrentPage(), &ProductsPart().GetPage());

    // 3: Alt+I C, the 9TV40 with the arrows; the Tavin's digital theatre
    // cards with Tab and the arrows, Enter; no fetch now.
    OnDialog<CInsertControllerDialog>([](CInsertControllerDialog& dialog) {
        Activate(dialog);
        ChooseWithArrows(*dialog.GetTypeCombo(), "9TV40");
        Press(Qt::Key_Return);
    }, true);
    OnDialog<CInsertTavinDialog>([](CInsertTavinDialog& dialog) {
        Activate(dialog);
        CheckWithKeys(*dialog.GetChoiceButton(CInsertTavinDialog::DigitalTheatre));
        Press(Qt::Key_Return);
    }, true);
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    ChooseFromMenu(Qt::Key_I, "&Controller...");
    Idle();
    ASSERT_EQ(SystemProducts().size(), 1u) << ::testing::PrintToString(TakeAsked());
    ExpectKeysWorkInTheWindow("after Insert > Controller and its fetch question");

    // 4: Alt+I O, the CDP10 with the arrows, Enter; Enter in the Connection
    // Wizard finishes: the player is linked to the controller.
    InsertTheCDP10ByKeys();
    ASSERT_EQ(SystemProducts().size(), 2u) << ::testing::PrintToString(TakeAsked());
    EXPECT_EQ(SystemProducts().back()->GetProductType(), CProductType::Find("CDP10"));
    EXPECT_FALSE(CurrentSystem(true).links.empty()) << "the wizard linked the player";

    // 5: Alt+I K, passive loudspeakers at the front pair, Enter; the
    // amplifier offered for them, Enter.
    InsertFrontPairWithKeys();
    ASSERT_FALSE(HasFailure());
    ExpectKeysWorkInTheWindow("after Insert > Speaker");

    // 6: Alt+V O, Ctrl+Tab to the Orvane page, Tab to "Simulated product:",
    // 9TV40 typed, Enter.
    OnDialog<COptionsDialog>([](QWidget& dialog) {
        Activate(dialog);
        auto* tabs = dialog.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int step = 0; step < tabs->count() && tabs->tabText(tabs->currentIndex()).remove('&') != "Orvane"; ++step)
            Press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()).remove('&'), "Orvane") << "the page of developer mode";
        auto* product = qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(&dialog, COrvaneOptionsPage::IDC_SIMULATED_PRODUCT));
        ASSERT_NE(product, nullptr);
        for (int step = 0; step < 40 && QApplication::focusWidget() != product; ++step)
            Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), product) << "Tab reaches the simulated product";
        QTest::keyClicks(product, "9TV40");
        Press(Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible()) << "Enter presses OK";
    }, true);
    ChooseFromMenu(Qt::Key_V, "&Options");
    Idle();

    // 7: Alt+F T, Enter starts the store into the simulated product, Escape
    // closes its window; the product's memory is a file of the simulation
    // folder.
    RunByKeys store;
    OnDialog<CStoreDialog>([&store](QWidget& dialog) { RunWithKeys(dialog, store); }, true);
    ChooseFromMenu(Qt::Key_F, "S&tore...");
    Idle();
    EXPECT_EQ(store.completedRuns, 1) << ::testing::PrintToString(store.status) << ::testing::PrintToString(TakeAsked());
    ASSERT_FALSE(store.status.empty());
    EXPECT_EQ(store.status.back().rfind("Store complete", 0), 0u) << ::testing::PrintToString(store.status);
    EXPECT_TRUE(SimulatedMemoryWritten());
    ExpectKeysWorkInTheWindow("after Store");
    const SystemImage stored = CurrentSystem(true);

    // 8: Alt+F A saves the document; Ctrl+N a new one; Alt+F H, Enter fetches
    // the system back from the simulated product.
    AnswerFileName(sandbox / "lounge.ovl");
    ChooseFromMenu(Qt::Key_F, "Save &As...");
    Idle();
    EXPECT_TRUE(std::filesystem::exists(sandbox / "lounge.ovl"));
    Press(Qt::Key_N, Qt::ControlModifier);
    Idle();
    ASSERT_TRUE(SystemProducts().empty()) << "Ctrl+N leaves no products";
    RunByKeys fetch;
    OnDialog<CFetchDialog>([&fetch](QWidget& dialog) { RunWithKeys(dialog, fetch); }, true);
    ChooseFromMenu(Qt::Key_F, "Fetc&h...");
    Idle();
    EXPECT_EQ(fetch.completedRuns, 1) << ::testing::PrintToString(fetch.status);
    ExpectKeysWorkInTheWindow("after Fetch");
    const SystemImage fetched = CurrentSystem(true);
    EXPECT_EQ(fetched.products, stored.products);
    EXPECT_EQ(fetched.links, stored.links);
    EXPECT_EQ(Differences(stored, fetched), std::vector<std::string>{}) << "the settings came back as stored";

    // About and Help, each closed with Escape, give the keys back to the page.
    OnDialog<MFCUtil::CAboutDialog>([](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Escape);
    }, true);
    ChooseFromMenu(Qt::Key_H, "&About the Orvane Configuration Program...");
    Idle();
    ExpectKeysWorkInTheWindow("after About");
    // The help pages are found in the start folder.
    const std::filesystem::path savedStart = App().startDirectory;
    App().startDirectory = sandbox / "start";
    std::filesystem::create_directories(sandbox / "start" / "help");
    TestSupport::WriteFile(sandbox / "start" / "help" / "index.html", "<html><body><h1>Help contents</h1></body></html>");
    ChooseFromMenu(Qt::Key_H, "Configuration Program &Help");
    Idle();
    App().startDirectory = savedStart;
    ASSERT_NE(Frame().GetHelpViewer(), nullptr);
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return Frame().GetHelpViewer()->isVisible(); }, 10000));
    Activate(*Frame().GetHelpViewer());
    Press(Qt::Key_Escape);
    Idle();
    EXPECT_FALSE(Frame().GetHelpViewer()->isVisible());
    // The desktop activates the window that is left.
    Activate(Frame());
    ExpectKeysWorkInTheWindow("after Help");

    // 9: Ctrl+P prints every page (the desktop's print dialog answered OK,
    // the printer a PDF file).
    const std::filesystem::path pdf = sandbox / "try-it.pdf";
    MFCUtil::CPrintView::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf.string()));
        return printer;
    });
    OnDialog<QPrintDialog>({}, true, MFCUtil::IDOK);
    Press(Qt::Key_P, Qt::ControlModifier);
    Idle();
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
    EXPECT_TRUE(std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0) << ::testing::PrintToString(TakeAsked());
}

// A screen reader on while the Connection Wizard is gone through by keys (its
// advanced way too) and while the print preview is built: the focus it is
// told of is always where the keys are, never on a widget of a page that is
// not shown.
TEST_F(RoadKeys, AReaderIsToldOfTheFocusOnlyWhereTheKeysAre)
{
    Start({"-m"});
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    Press(Qt::Key_Right, Qt::AltModifier);
    Idle();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    InsertTheTavinByKeys();
    ASSERT_EQ(SystemProducts().size(), 1u) << ::testing::PrintToString(TakeAsked());

    // The advanced way: "No (advanced)" with the arrows, then Next. On the
    // next page the reader is told of the keys once, and of nothing the page
    // does not show; Escape takes the player out again.
    std::vector<std::string> advanced;
    InsertTheCDP10ByKeys([&](QWidget& wizard) {
        // The desktop's late word that the insert dialog's window went (the
        // offscreen platform's activation of the window under it) comes
        // first, as it would on a desktop.
        QApplication::processEvents();
        Activate(wizard);
        Press(Qt::Key_Down);
        const std::size_t from = reader.heard.size();
        Press(Qt::Key_Return);
        QApplication::processEvents();
        advanced = reader.ArrivalFaults(from, reader.heard.size());
        Press(Qt::Key_Escape);
        EXPECT_FALSE(wizard.isVisible()) << "Escape closes the wizard";
    });
    EXPECT_EQ(advanced, std::vector<std::string>{}) << "the wizard's page after No (advanced)";
    ASSERT_EQ(SystemProducts().size(), 1u) << ::testing::PrintToString(TakeAsked());

    reader.focus.clear();
    InsertTheCDP10ByKeys();
    ASSERT_EQ(SystemProducts().size(), 2u) << ::testing::PrintToString(TakeAsked());
    EXPECT_FALSE(reader.focus.empty()) << "the reader follows the keys";
    EXPECT_EQ(reader.HiddenFocus(), std::vector<std::string>{}) << "through the Connection Wizard";

    reader.focus.clear();
    Activate(Frame());
    OnDialog<MFCUtil::CPrintPreviewDialog>([](QWidget& dialog) {
        Activate(dialog);
        QApplication::processEvents();
    }, true, MFCUtil::IDCANCEL);
    ChooseFromMenu(Qt::Key_F, "Print Pre&view");
    Idle();
    EXPECT_EQ(reader.HiddenFocus(), std::vector<std::string>{}) << "while the print preview was built";
}

// Every page of the README's system reached by keys (Alt+Right to the last,
// Alt+Left back to the first) with a screen reader on: on arriving at each
// page the keys are on the page, the reader is told where they are, once, on
// a control the page shows, and from the key press on hears nothing of what
// is not shown.
TEST_F(RoadKeys, EachPageReachedByKeysTellsTheFocusOnceAndNothingNotShown)
{
    StartOnTheFirstPageOfTheReadmesSystem();
    ASSERT_FALSE(HasFatalFailure());
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    std::vector<std::string> faults;
    int arrivals = 0;
    for (const bool forward : {true, false})
        arrivals += StepThroughThePages(forward, [&] { reader.heard.clear(); }, [&](CPropertyPageInfo& to) {
            const std::string page = to.GetTitle().c_str();
            // Everything since the keys were pressed: the page coming is
            // filled while it is still hidden, and a reader must hear none
            // of that.
            for (const std::string& fault : reader.ArrivalFaults(0, reader.heard.size()))
                faults.push_back(page + ": " + fault);
            // The keys are on the page, not in the menus.
            if (!to.GetWnd()->isAncestorOf(QApplication::focusWidget()))
                faults.push_back(page + ": the keys are not on the page");
        });
    EXPECT_GT(arrivals, 10);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The first drop list F2 opens over a property's value after the program
// starts is told to a reader as every later one is: the focus event names
// the interface the drop list keeps, which a reader that asks back finds.
TEST_F(RoadKeys, TheFirstDropListAfterAStartIsToldToAReader)
{
    StartWithTheReadmesSystem();
    ASSERT_FALSE(HasFatalFailure());
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    // The first page with a property whose value is a choice.
    CPropertyList* list = nullptr;
    int row = -1;
    for (CPropertyPageInfo* page : Frame().GetPages()) {
        ASSERT_TRUE(Frame().ShowPage(page, true));
        Idle();
        for (CPropertyList* each : page->GetWnd()->findChildren<CPropertyList*>())
            for (int at = 0; !list && each->isVisible() && at < each->GetRowCount(); ++at)
                if (CItem* item = each->GetCellItem(at, each->GetValueColumn());
                    item && item->AsEnum() && each->CanEditCell(at, each->GetValueColumn())) {
                    list = each;
                    row = at;
                }
        if (list)
            break;
    }
    ASSERT_NE(list, nullptr) << "no page offers a choice";
    Activate(Frame());
    list->setFocus();
    list->SelectRow(row);
    Idle();
    reader.focus.clear();
    Press(Qt::Key_F2);
    Idle();
    MFCUtil::CCellEdit* edit = MFCUtil::GetCurrentCellEdit();
    ASSERT_NE(edit, nullptr);
    QWidget* box = qobject_cast<QComboBox*>(edit->GetEditorWindow());
    ASSERT_NE(box, nullptr) << "F2 opens a drop list";
    ASSERT_FALSE(reader.focus.empty()) << "the reader is told where the keys went";
    EXPECT_EQ(reader.focus.back().object.data(), static_cast<QObject*>(box));
    EXPECT_EQ(QAccessible::accessibleInterface(reader.focus.back().id), QAccessible::queryAccessibleInterface(box))
        << "a reader that asks back finds the drop list";
    EXPECT_EQ(reader.GoneFocus(), std::vector<std::string>{});
    edit->CancelEdit();
}

// Every list of the README's system read as a reader reads it while the
// pages are reached by keys: on arriving at each page, no cell of a page left
// behind (a status line the keys were on) reads shown or focused, and the
// rows of a drop list that is closed read as not shown either; whatever a
// reader does to those rows chooses nothing in the box or its list.
TEST_F(RoadKeys, ListsReadOnlyWhatThePageShowsAndAClosedDropListTakesNothing)
{
    StartOnTheFirstPageOfTheReadmesSystem();
    ASSERT_FALSE(HasFatalFailure());
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    std::vector<std::string> faults;
    int dropLists = 0;
    StepThroughThePages(true, {}, [&](CPropertyPageInfo& page) {
        const std::string title = page.GetTitle().c_str();
        for (const std::string& fault : UiCheck::CellStateFaults(Frame()))
            faults.push_back(title + ": " + fault);
        for (QComboBox* box : page.GetWnd()->findChildren<QComboBox*>()) {
            if (!box->isVisible() || box->view()->isVisible())
                continue;
            ++dropLists;
            const auto chosen = [box] {
                QStringList rows;
                for (const QModelIndex& row : box->view()->selectionModel()->selectedIndexes())
                    rows << row.data().toString();
                return box->currentText() + " [" + rows.join(',') + "]";
            };
            const QString before = chosen();
            UiCheck::TakeEveryRoute([box] { return std::vector{QAccessible::queryAccessibleInterface(box->view())}; },
                                    {}, [&](const std::string& what) {
                                        if (chosen() != before)
                                            faults.push_back(title + ": " + what + " chose " + chosen().toStdString());
                                    });
        }
    });
    EXPECT_GT(dropLists, 0);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// A dialog opened by keys from a context menu of the diagram (the Menu key on
// the disc player, Rename): a reader hears the keys arrive once, in the
// dialog, and not first back on the diagram the menu closed over; Escape
// gives them back to the diagram, told once.
TEST_F(RoadKeys, ADialogFromAContextMenuTellsTheFocusOnce)
{
    StartWithTheReadmesSystem();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Frame().ShowPage(&ProductsPart().GetPage(), true));
    Idle();
    Activate(Frame());
    const std::vector<CProduct*> products = SystemProducts();
    const auto player = std::find_if(products.begin(), products.end(), [](const CProduct* product) {
        return product->GetProductType() == CProductType::Find("CDP10");
    });
    ASSERT_NE(player, products.end());
    Canvas().setFocus(Qt::TabFocusReason);
    Canvas().SetKeyboardWindow(Canvas().GetProductWindow(*player));
    Idle();
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";

    std::size_t chosen = 0;
    std::vector<std::string> inTheDialog;
    std::vector<std::string> backOnTheDiagram;
    bool opened = false;
    OnDialog<CProductRenameDialog>([&](QWidget& dialog) {
        opened = true;
        Activate(dialog);
        QApplication::processEvents();
        inTheDialog = reader.ArrivalFaults(chosen, reader.heard.size());
        const std::size_t closing = reader.heard.size();
        Press(Qt::Key_Escape);
        Activate(Frame());
        QApplication::processEvents();
        backOnTheDiagram = reader.ArrivalFaults(closing, reader.heard.size());
    }, true);
    MFCUtil::CResponder::Instance().SetUnattended(false);
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the Menu key opens the window's menu";
        for (int step = 0; step < 20 && !(menu->activeAction() && menu->activeAction()->text() == "Re&name..."); ++step)
            QTest::keyClick(menu, Qt::Key_Down);
        chosen = reader.heard.size();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(&Canvas(), Qt::Key_Menu);
    MFCUtil::CResponder::Instance().SetUnattended(true);
    Idle();
    ASSERT_TRUE(opened) << "Rename opened its dialog";
    EXPECT_EQ(inTheDialog, std::vector<std::string>{});
    EXPECT_EQ(backOnTheDiagram, std::vector<std::string>{});
}

// The arrows on the diagram of the README's walk (the controller tall beside
// the disc player, the amplifier further right at the player's height) reach
// the window that stands that way in line before one that stands nearer off
// to the side: Right from the player is the controller, not the amplifier.
TEST_F(RoadKeys, TheArrowsOnTheDiagramReachTheWindowInLineFirst)
{
    Start({"-m"});
    Press(Qt::Key_Right, Qt::AltModifier);
    Idle();
    ASSERT_EQ(Frame().GetCurrentPage(), &ProductsPart().GetPage());
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    InsertTheTavinByKeys();
    InsertTheCDP10ByKeys();
    InsertFrontPairWithKeys();
    ASSERT_FALSE(HasFatalFailure());
    Activate(Frame());
    const auto window = [this](const char* code) {
        for (CProduct* product : SystemProducts())
            if (product->GetProductType() == CProductType::Find(code))
                return Canvas().GetProductWindow(product);
        return static_cast<CWndProduct*>(nullptr);
    };
    CWndProduct* player = window("CDP10");
    CWndProduct* tavin = window("9TV40");
    CWndProduct* amplifier = nullptr;
    for (CWndProduct* shown : Canvas().GetProductWindows())
        if (shown->GetProduct().IsAmplifier())
            amplifier = shown;
    ASSERT_TRUE(player && tavin && amplifier);
    ASSERT_LT(player->geometry().right(), tavin->geometry().left()) << "the controller stands right of the player";
    Canvas().setFocus(Qt::TabFocusReason);
    Canvas().SetKeyboardWindow(player);
    struct Step {
        Qt::Key key;
        CWndProduct* reached;
    };
    for (const Step step : {Step{Qt::Key_Right, tavin}, Step{Qt::Key_Right, amplifier}, Step{Qt::Key_Left, tavin},
                            Step{Qt::Key_Left, player}}) {
        Press(step.key);
        CWndProduct* reached = Canvas().GetKeyboardWindow();
        EXPECT_EQ(reached, step.reached) << step.key << " reached "
                                         << (reached ? reached->GetProduct().GetProductType()->GetCode() : "nothing");
    }
}

}  // namespace
}  // namespace Road
