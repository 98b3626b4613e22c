// The options sheet: which pages it has, and what the serial-port, colour and
// developer pages load, check and store, driven by clicks and typing.

#include "OptionsTestApp.h"

#include "catalogues/Roles.h"
#include "foundation/CommFile.h"
#include "foundation/Serial.h"
#include "foundation/Settings.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/ProgramSettings.h"
#include "model/system/Speaker.h"
#include "platform/SerialPortNames.h"
#include "support/PseudoTerminal.h"
#include "ui/options/ColorBox.h"
#include "ui/options/ColorPage.h"
#include "ui/options/ColourTable.h"
#include "ui/options/CommPortSettingsPage.h"
#include "ui/options/GeneralOptionsPage.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/OptionsHost.h"
#include "ui/options/OrvaneOptionsPage.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/controls/SerialPortCombo.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabBar>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MFCUtil;

// Puts a sheet on top of the model fixture: a test sets the stored values, opens the sheet on one
// page, works it with mouse and keys, and then reads the settings, the document's port or the
// applied counter. The settings are process-wide, so a test sets the ones it depends on before it
// opens the page.
class OptionsSheetTest : public ModelTest {
protected:
    void SetUp() override
    {
        OptionsTest::App();
        ModelTest::SetUp();
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        // The probe answers with the reason a port cannot be opened, or with an empty text when it
        // can. Here COM9 is refused for lack of permission and any other port passes, without a
        // device being touched.
        CCommPortSettingsPage::SetPortProbe([](const Util::String& port) {
            return port == "COM9" ? WinUtil::CCommFile::FailureText(EACCES, 0, port) : Util::String();
        });
        // The first callback counts how often the simulation is applied, the second says which
        // models it knows, and the third, which decides on the room correction page, stays empty.
        // With no such page the developer page has index 3.
        SetOptionsHost({[this] { ++applied; }, [](int model) { return model == 30 || model == 20; }, {}});
        document.port = "COM2";
    }
    void TearDown() override
    {
        // The sheet goes first, while the host, the probe and the model its pages work with are
        // still in place. The host must be replaced before the fixture ends because its first
        // callback holds this object.
        sheet.reset();
        SetOptionsHost({});
        CCommPortSettingsPage::SetPortProbe(nullptr);
        OptionsTest::App().developerMode = false;
        CResponder::Instance().Reset();
        ModelTest::TearDown();
    }

    // The sheet shown on the page, as View > Options opens it.
    template <class Page>
    Page* Open(int index)
    {
        // The previous sheet, if any, is destroyed by the assignment, so page and control pointers
        // taken from it must be fetched again after each Open.
        sheet = std::make_unique<COptionsDialog>(index, nullptr);
        sheet->show();
        // The cast gives null when another kind of page is active. The check below cannot be a
        // fatal one because those need a function returning void, so callers get the null back.
        // CPropertyPageBase as the argument accepts whichever page is shown.
        auto* page = dynamic_cast<Page*>(sheet->GetActivePage());
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Looks on the page active at the moment of the call, so an id of another page is not found
    // until its tab is shown.
    QWidget* Control(int id) const { return GetDlgItem(sheet->GetActivePage(), id); }
    void Click(int id) const
    {
        // On a check box's or radio button's mark, the middle of anything else.
        QWidget* control = Control(id);
        // A check box stretched wider than its text ignores a click beyond the text, so its middle
        // may miss. The mark sits at the left edge, where 6 pixels in hits it.
        const bool marked = qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control);
        const QPoint at = marked ? QPoint(6, control->height() / 2) : control->rect().center();
        QTest::mouseClick(control, Qt::LeftButton, {}, at);
    }
    void Type(int id, const char* text) const
    {
        auto* edit = qobject_cast<QLineEdit*>(Control(id));
        // With the old text selected, the first key typed replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        // An empty text sends no keys at all, so the selected text has to be removed with Delete.
        if (!*text)
            QTest::keyClick(edit, Qt::Key_Delete);
    }
    // OK as the user presses it: the pages' settings are stored unless the
    // page shown refuses, which it says.
    bool Ok() const
    {
        // A refusal shows up as a new entry in the responder's record. If 2 questions were
        // recorded before and 3 after, the page objected and the result is false; an unchanged
        // count means that OK went through.
        const std::size_t asked = CResponder::Instance().Asked().size();
        sheet->OnCommand(IDOK);
        return CResponder::Instance().Asked().size() == asked;
    }
    // The captions of the message boxes asked since the last look.
    std::vector<std::string> Messages()
    {
        // Questions of other kinds are skipped. The record is emptied afterwards, so a second call
        // returns just what was asked in between, and some tests call this purely to start
        // counting from zero.
        std::vector<std::string> captions;
        for (const Question& question : CResponder::Instance().Asked())
            if (question.kind == Question::Kind::MessageBox)
                captions.push_back(question.caption.toStdString());
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        return captions;
    }

    std::unique_ptr<COptionsDialog> sheet;
    // Raised by the host callback each time a page has the simulation applied.
    int applied = 0;
};

// Really tries to open the port at 9600 and returns the reason for a failure, or an empty text on
// success. Tests give it ports that are absent, so that the reason comes from the system and is
// not made up.
Util::String OpenFailure(const Util::String& port)
{
    WinUtil::CSerial link;
    return link.Open(port.c_str(), 9600, false) ? Util::String() : link.GetErrorText();
}

std::vector<std::string> TabTitles(const COptionsDialog& sheet)
{
    std::vector<std::string> titles;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        titles.emplace_back(sheet.GetPage(i)->GetTitle().c_str());
    return titles;
}

}  // namespace

TEST_F(OptionsSheetTest, PagesInOrderWithTheDeveloperPageOnlyInDeveloperMode)
{
    // Which pages a sheet has is settled when it is built, so the mode is switched between the two
    // constructions. Neither sheet needs to be shown for its titles to be read.
    COptionsDialog plain(COptionsDialog::LastShown, nullptr);
    EXPECT_EQ(TabTitles(plain), (std::vector<std::string>{"General", "Serial Port", "Colours"}));
    OptionsTest::App().developerMode = true;
    COptionsDialog developer(COptionsDialog::LastShown, nullptr);
    EXPECT_EQ(TabTitles(developer), (std::vector<std::string>{"General", "Serial Port", "Colours", "Orvane"}));
}

// Every control the keys reach on the Options pages of developer mode has a
// name a reader tells: the port box's list too, and the "..." button.
TEST_F(OptionsSheetTest, EveryControlTheKeysReachHasAName)
{
    OptionsTest::App().developerMode = true;
    COptionsDialog sheet(COptionsDialog::LastShown, nullptr);
    std::vector<std::string> unnamed;
    // DoModal does not return while the sheet is up, so the walk over the pages is handed to the
    // responder beforehand. It runs while the dialog is open, and IDCANCEL then closes the sheet.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget*) {
        unnamed = UiCheck::UnnamedFocusableOnEveryPage(sheet, [](QWidget& page) {
            // The pop-up list is a widget of its own, separate from the box, so its name is
            // checked here by itself.
            if (auto* serial = dynamic_cast<CCommPortSettingsPage*>(&page)) {
                EXPECT_EQ(QAccessible::queryAccessibleInterface(serial->GetPortChooser().view())
                              ->text(QAccessible::Name).toStdString(),
                          "Port")
                    << "the list the port box pops up";
            }
        });
    });
    sheet.DoModal();
    EXPECT_EQ(unnamed, std::vector<std::string>{});
}

// The sheet's keys step through every page from the control that has the
// focus, forward and back, round past the ends.
TEST_F(OptionsSheetTest, CtrlTabAndCtrlPageKeysStepThroughEveryPage)
{
    OptionsTest::App().developerMode = true;
    // Five steps over four pages, so each row passes an end once: forward from General the fourth
    // step is back at General, and backward the first step already wraps to Orvane.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> visited;
    } cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, {"Serial Port", "Colours", "Orvane", "General", "Serial Port"}},
        {Qt::Key_PageDown, Qt::ControlModifier, {"Serial Port", "Colours", "Orvane", "General", "Serial Port"}},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         {"Orvane", "Colours", "Serial Port", "General", "Orvane"}},
        {Qt::Key_PageUp, Qt::ControlModifier, {"Orvane", "Colours", "Serial Port", "General", "Orvane"}},
    };
    for (const auto& step : cases) {
        Open<CPropertyPageBase>(0);
        // A window must be active for one of its controls to hold the keyboard focus; without this
        // the focus widget below could be null.
        QApplication::setActiveWindow(sheet.get());
        std::vector<std::string> visited;
        for (size_t i = 0; i < step.visited.size(); ++i) {
            // Changing the page moves the focus, so the widget that receives the next key is
            // looked up again at each step.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            ASSERT_TRUE(sheet->isAncestorOf(focus));
            QTest::keyClick(focus, step.key, step.modifiers);
            visited.emplace_back(sheet->GetActivePage()->GetTitle().c_str());
        }
        EXPECT_EQ(visited, step.visited) << step.key;
    }
}

TEST_F(OptionsSheetTest, TheRoomCorrectionPageComesFourthWhileTheSystemCanUseRoomCorrection)
{
    // The host callback reads this variable by reference, so changing it affects the sheets built
    // afterwards.
    bool canUse = false;
    SetOptionsHost({{}, {}, [&canUse] { return canUse; }});
    // The page comes from a registered factory, and registering alone adds no tab: the first check
    // below still finds four pages.
    RegisterRoomCorrectionPreferences(
        [](CPropertySheetBase* owner) { return new CPropertyPageBase(owner, 0, "Room Correction"); });
    OptionsTest::App().developerMode = true;
    EXPECT_EQ(TabTitles(COptionsDialog(COptionsDialog::LastShown, nullptr)),
              (std::vector<std::string>{"General", "Serial Port", "Colours", "Orvane"}));
    // The new page goes in before Orvane, which moves from index 3 to index 4.
    canUse = true;
    EXPECT_EQ(TabTitles(COptionsDialog(COptionsDialog::LastShown, nullptr)),
              (std::vector<std::string>{"General", "Serial Port", "Colours", "Room Correction", "Orvane"}));
    COptionsDialog opened(COptionsDialog::RoomCorrection, nullptr);
    opened.show();
    EXPECT_EQ(opened.GetActivePage()->GetTitle(), "Room Correction");
    // The factory is kept outside the sheet, so it is taken out again for the tests that follow.
    RegisterRoomCorrectionPreferences(nullptr);
}

// A page's changes wait for the sheet's OK: leaving its tab and then Cancel
// leaves every setting as the sheet found it; the same steps and OK write it.
TEST_F(OptionsSheetTest, CancelAfterATabChangeLeavesTheSettingsAndOkWritesThem)
{
    OptionsTest::App().developerMode = true;
    // Without monitoring, the port list is the fixed COM1 to COM16 and does not depend on the
    // machine's devices.
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    // A product the simulation knows, its image following the document: "Use
    // OVFs" can be ticked and the page needs no file.
    auto& simulated = ProgramSettings::SimulatedProduct();
    auto& useOvfs = ProgramSettings::UseOvfs();
    auto& followDocument = ProgramSettings::FollowDocument();
    // The settings the OK rounds write, put back for the tests after this one.
    struct Restore {
        // These initialisers take their copies when restore is declared, so the object has to
        // stand before the assignments to simulated and followDocument. Its destructor writes the
        // copies back even when a fatal assertion leaves the test early.
        int autoPosition = CGeneralOptions::AutoAutoPosition();
        int autoCheck = CGeneralOptions::AutoCheck();
        int rate = WinUtil::_CStatic<int>::Get("Options", "Transfer rate", 38400);
        int delay = WinUtil::_CStatic<int>::Get("Options", "Packet Delay", 55);
        int generic = WinUtil::_CStatic<int>::Get("Colors", "MRUGeneric", 0);
        Util::String simulated = ProgramSettings::SimulatedProduct();
        bool useOvfs = ProgramSettings::UseOvfs();
        bool followDocument = ProgramSettings::FollowDocument();
        ~Restore()
        {
            ProgramSettings::SimulatedProduct() = simulated;
            ProgramSettings::UseOvfs() = useOvfs;
            ProgramSettings::FollowDocument() = followDocument;
            CGeneralOptions::AutoAutoPosition() = autoPosition;
            CGeneralOptions::AutoCheck() = autoCheck;
            WinUtil::_CStatic<int>::Get("Options", "Transfer rate", 38400) = rate;
            WinUtil::_CStatic<int>::Get("Options", "Packet Delay", 55) = delay;
            // This one is not saved: it goes back to the false that was set at the top of this
            // test.
            WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
            WinUtil::_CStatic<int>::Get("Colors", "MRUGeneric", 0) = generic;
        }
    } restore;
    simulated = "FALVO20";
    followDocument = true;
    // One press of Down moves a focused drop-down list to its next entry, as a user without a
    // mouse would change it.
    const auto down = [this](int id) {
        Control(id)->setFocus();
        QTest::keyClick(Control(id), Qt::Key_Down);
    };
    // Pairs one change on a page with a way to read the setting it affects. Every setting is
    // reduced to an int so that a single loop can compare it before and after.
    struct Case {
        const char* what;
        int page;
        std::function<void()> change;
        std::function<int()> setting;
    };
    // The last row joins two effects in one number: 1 when the typed product is stored, plus 2 for
    // each time the simulation was applied. From 0 with nothing applied, an OK that stores TAV30
    // and applies it once gives 1 + 2 = 3, while Cancel leaves 0.
    const Case cases[] = {
        {"General: reposition windows", COptionsDialog::General,
         [&] { Click(CGeneralOptionsPage::IDC_AUTO_POSITION); }, [] { return CGeneralOptions::AutoAutoPosition(); }},
        {"General: update check", COptionsDialog::General, [&] { Click(CGeneralOptionsPage::IDC_AUTO_CHECK); },
         [] { return CGeneralOptions::AutoCheck(); }},
        {"Serial Port: transfer rate", COptionsDialog::SerialPort,
         [&] { down(CCommPortSettingsPage::IDC_TRANSFER_RATE); },
         [] { return WinUtil::_CStatic<int>::Get("Options", "Transfer rate", 38400); }},
        {"Serial Port: interval", COptionsDialog::SerialPort, [&] { Type(CCommPortSettingsPage::IDC_INTERVAL, "71"); },
         [] { return WinUtil::_CStatic<int>::Get("Options", "Packet Delay", 55); }},
        {"Serial Port: monitoring", COptionsDialog::SerialPort, [&] { Click(CCommPortSettingsPage::IDC_CHECK_PORT); },
         [] { return int(WinUtil::_CStatic<bool>::Get("Options", "Check Port", true)); }},
        {"Colours: the list's choice", COptionsDialog::Colours, [&] { down(CColorPage::IDC_GENERIC_LIST); },
         [] { return WinUtil::_CStatic<int>::Get("Colors", "MRUGeneric", 0); }},
        {"Orvane: use OVFs", 3, [&] { Click(COrvaneOptionsPage::IDC_USE_OVFS); }, [&] { return int(useOvfs); }},
        {"Orvane: the simulated product", 3, [&] { Type(COrvaneOptionsPage::IDC_SIMULATED_PRODUCT, "TAV30"); },
         [&] { return int(simulated == "TAV30") + 2 * applied; }},
    };
    // Cancel is tried for all cases first, while the settings still have their starting values.
    // The OK round then builds on what its earlier cases wrote, which is why each case takes its
    // own value from before.
    for (const bool ok : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (ok ? ", OK" : ", Cancel"));
            const int before = c.setting();
            Open<CPropertyPageBase>(c.page);
            c.change();
            // Another tab, clicked, and back: the change is still shown.
            auto* bar = sheet->findChild<QTabBar*>();
            ASSERT_NE(bar, nullptr);
            // Picks a different tab among the first three: 0 goes to 1, 1 to 2, 2 to 0, and the
            // developer page at 3 goes to 1.
            const int other = (c.page + 1) % 3;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
            ASSERT_EQ(sheet->GetActiveIndex(), other);
            EXPECT_EQ(c.setting(), before) << "leaving the tab writes nothing";
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(c.page).center());
            ASSERT_EQ(sheet->GetActiveIndex(), c.page);
            // OK and Cancel belong to the sheet and not to a page, so they are looked up there and
            // not through Control.
            auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(sheet.get(), ok ? IDOK : IDCANCEL));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            if (ok)
                EXPECT_NE(c.setting(), before) << "OK writes it";
            else
                EXPECT_EQ(c.setting(), before) << "Cancel leaves it";
            sheet.reset();
        }
    }
}

TEST_F(OptionsSheetTest, SerialPortPageLoadsAndStoresItsSettings)
{
    // These values differ from the defaults passed to Get, so a page that showed its defaults
    // instead of the stored settings would fail.
    WinUtil::_CStatic<int>::Get("Options", "Transfer rate", 38400) = 19200;
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    WinUtil::_CStatic<int>::Get("Options", "Packet Delay", 55) = 40;
    auto* page = Open<CCommPortSettingsPage>(COptionsDialog::SerialPort);
    auto* ports = &page->GetPortChooser();
    auto* rates = qobject_cast<QComboBox*>(Control(CCommPortSettingsPage::IDC_TRANSFER_RATE));
    EXPECT_FALSE(ports->IsMonitoring()) << "monitoring off lists COM1 to COM16 unchecked";
    EXPECT_EQ(ports->GetSelectedPortName(), "COM2");
    EXPECT_EQ(rates->count(), 9);
    EXPECT_EQ(rates->currentText(), "19200");
    EXPECT_EQ(qobject_cast<QLineEdit*>(Control(CCommPortSettingsPage::IDC_INTERVAL))->text(), "40");
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));

    ASSERT_TRUE(ports->SelectPort("COM5"));
    rates->setCurrentIndex(rates->findText("57600"));
    // Ticking the box refills the list with the ports found on the machine, where COM5 may be
    // missing.
    Click(CCommPortSettingsPage::IDC_CHECK_PORT);
    EXPECT_TRUE(ports->IsMonitoring()) << "the box refills the chooser in its new state";
    // Lists the ports unchecked again so that COM5 can be picked on any machine. This changes the
    // list alone: the box stays ticked, which is why true is expected to be stored below.
    ports->Refresh(false);
    ASSERT_TRUE(ports->SelectPort("COM5"));
    Type(CCommPortSettingsPage::IDC_INTERVAL, "70");
    ASSERT_TRUE(Ok());
    // A picked port goes to two places, the open document and the stored setting, and both are
    // checked.
    EXPECT_EQ(document.port, "COM5");
    EXPECT_EQ(WinUtil::_CStatic<Util::String>::Get("Options", "Comms Port", "COM1"), "COM5");
    EXPECT_EQ(WinUtil::_CStatic<int>::Get("Options", "Transfer rate", 38400), 57600);
    EXPECT_TRUE(WinUtil::_CStatic<bool>::Get("Options", "Check Port", true));
    EXPECT_EQ(WinUtil::_CStatic<int>::Get("Options", "Packet Delay", 55), 70);
}

// OK stores only a port the user picked: with no port found the page shows the
// start's fallback, which must not become the user's choice; one picked is.
TEST_F(OptionsSheetTest, SerialPortPageStoresOnlyAPortTheUserPicked)
{
    // The test needs ORVANE_SANDBOX to name a directory it can write to.
    const std::filesystem::path dev = std::filesystem::path(std::getenv("ORVANE_SANDBOX")) / "dev";
    std::filesystem::create_directories(dev);
    // The search roots are shared by the whole process, so they are kept here and put back in the
    // last statement of the test.
    const Platform::SerialRoots roots = Platform::CurrentSerialRoots();
    Platform::SetSerialRoots({dev.string(), (dev.parent_path() / "sys").string()});
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = true;
    document.port = "COM1";
    auto* page = Open<CCommPortSettingsPage>(COptionsDialog::SerialPort);
    EXPECT_EQ(page->GetPortChooser().GetSelectedPortName(), "COM1");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ProgramSettings::CommsPort(), "") << "no port found stores none";
    EXPECT_FALSE(ProgramSettings::CommsPortPicked());
    EXPECT_EQ(document.port, "COM1");
    sheet.reset();

    // With monitoring off the list starts at COM1, the port shown, so one press of Down lands on
    // COM2. That counts as a pick, although the list was never opened.
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    page = Open<CCommPortSettingsPage>(COptionsDialog::SerialPort);
    CSerialPortCombo& ports = page->GetPortChooser();
    ports.setFocus();
    QTest::keyClick(&ports, Qt::Key_Down);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ProgramSettings::CommsPort(), "COM2") << "a port picked by the keys is stored";
    EXPECT_TRUE(ProgramSettings::CommsPortPicked()) << "and marked as the user's, so that a later start keeps it";
    EXPECT_EQ(document.port, "COM2");
    sheet.reset();

    // Ticking and unticking "Check port" refills the list but keeps the port
    // shown; OK then stores nothing the user did not pick.
    ProgramSettings::CommsPort() = "COM2";
    ProgramSettings::CommsPortPicked() = false;
    document.port = "COM3";
    page = Open<CCommPortSettingsPage>(COptionsDialog::SerialPort);
    CSerialPortCombo& refilled = page->GetPortChooser();
    Click(CCommPortSettingsPage::IDC_CHECK_PORT);
    ASSERT_TRUE(refilled.IsMonitoring());
    EXPECT_EQ(refilled.GetSelectedPortName(), "COM3") << "kept while no port is found";
    // The second change is made with the keyboard, so both ways of switching the box are covered.
    Control(CCommPortSettingsPage::IDC_CHECK_PORT)->setFocus();
    QTest::keyClick(Control(CCommPortSettingsPage::IDC_CHECK_PORT), Qt::Key_Space);
    ASSERT_FALSE(refilled.IsMonitoring());
    EXPECT_EQ(refilled.GetSelectedPortName(), "COM3") << "not moved to COM1";
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ProgramSettings::CommsPort(), "COM2");
    EXPECT_FALSE(ProgramSettings::CommsPortPicked());
    EXPECT_EQ(document.port, "COM3");
    Platform::SetSerialRoots(roots);
}

TEST_F(OptionsSheetTest, SerialPortPageRefusesAnIntervalOutside0To100AndGreysTheRateForUsb)
{
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    auto* page = Open<CCommPortSettingsPage>(COptionsDialog::SerialPort);

    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"101", false}, {"-1", false}, {"ten", false}, {"", false}, {"0", true}, {"100", true}};
    for (const auto& entry : cases) {
        Type(CCommPortSettingsPage::IDC_INTERVAL, entry.text);
        // Called directly, this runs the page's check without closing the sheet, so one sheet
        // serves all the entries. 100 is the last value accepted and 101 the first refused at the
        // upper end.
        EXPECT_EQ(page->OnKillActive(), entry.accepted) << entry.text;
        // Reading the messages also empties them, so each entry is judged by its own: one box
        // captioned "Error" or none.
        EXPECT_EQ(Messages(), entry.accepted ? std::vector<std::string>{} : std::vector<std::string>{"Error"})
            << entry.text;
    }

    // Only a USB adapter's link ignores the rate; every other port runs at it,
    // a device listed or typed by its path too.
    auto* rates = Control(CCommPortSettingsPage::IDC_TRANSFER_RATE);
    const Util::String byId = "/dev/serial/by-id/usb-FTDI_Cable_A1-if00-port0";
    CSerialPortCombo& ports = page->GetPortChooser();
    // Gives the chooser a fixed list and a probe that accepts every port, so the choices do not
    // depend on attached devices. The source is consulted by the checked refresh that follows.
    ports.SetPortSource([byId] { return Util::Vector<Util::String>{"COM1", "USB1", byId}; },
                        [](const Util::String&) { return Util::String(); });
    ports.Refresh(true);
    const struct {
        // For the third row this points into byId, which therefore has to outlive the table.
        const char* port;
        bool typed;
        bool rate;
    } selections[] = {
        {"USB1", false, false},
        {"COM1", false, true},
        {byId.c_str(), false, true},
        {"/dev/ttyUSB0", true, true},
        {"usb1", true, false},
    };
    for (const auto& entry : selections) {
        SCOPED_TRACE(entry.port);
        // The last two rows are typed. "usb1" greys the rate just as the listed USB1 does, so case
        // does not matter, whereas a path such as /dev/ttyUSB0 leaves the rate enabled.
        if (entry.typed) {
            ports.lineEdit()->selectAll();
            QTest::keyClicks(ports.lineEdit(), QString::fromLatin1(entry.port));
        } else {
            ASSERT_TRUE(ports.SelectPort(entry.port));
        }
        // The rate is greyed during idle processing, so an idle pass is run by hand before the
        // state is read.
        page->OnKickIdle();
        EXPECT_EQ(rates->isEnabled(), entry.rate);
    }
}

// The port in use stays chosen whether or not it opens now, so that OK never
// puts another in its place; the page says why it cannot be used. A device the
// list does not hold is typed by its path.
TEST_F(OptionsSheetTest, SerialPortPageKeepsThePortInUseAndSaysWhyItCannotBeOpened)
{
    const std::filesystem::path dev = std::filesystem::path(std::getenv("ORVANE_SANDBOX")) / "dev";
    std::filesystem::create_directories(dev / "serial/by-id");
    std::ofstream(dev / "ttyUSB0").put('\n');
    // The target is relative to the link's own directory: two levels up from serial/by-id is dev.
    // The call throws if the link is already there, so the sandbox must not hold one from an
    // earlier run.
    std::filesystem::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-FTDI_Cable_A1-if00-port0");
    const Platform::SerialRoots roots = Platform::CurrentSerialRoots();
    Platform::SetSerialRoots({dev.string(), (dev.parent_path() / "sys").string()});
    const std::string byId = (dev / "serial/by-id/usb-FTDI_Cable_A1-if00-port0").string();
    // Neither this link nor pts/7 below is created, so opening either fails with "No such file or
    // directory".
    const std::string gone = (dev / "serial/by-id/usb-FTDI_Cable_B2-if00-port0").string();
    // A pseudo-terminal typed by its path that has since closed.
    std::filesystem::create_directories(dev / "pts");
    const std::string closed = (dev / "pts/7").string();
    // COM9 stands for the adapter at ttyUSB0, and by the same numbering COM10 is ttyUSB1, which
    // does not exist in the sandbox.
    const std::string refused = "COM9 (" + (dev / "ttyUSB0").string() + ") cannot be opened now: Permission denied";
    const struct {
        bool monitor;
        Util::String port;
        std::string shown;  // in the state line; "" when the line is hidden
    } cases[] = {
        {true, "COM9", refused},
        {false, "COM9", refused},
        {true, byId.c_str(), ""},
        {true, gone.c_str(), "cannot be opened now: No such file or directory"},
        {false, closed.c_str(), closed + " cannot be opened now: No such file or directory"},
        // The user's adapter, unplugged: kept under its COM name.
        {true, "COM10", "COM10 (" + (dev / "ttyUSB1").string() + ") cannot be opened now: No such file or directory"},
    };
    // The sandbox's nodes are plain files: the probe opens only what the case
    // makes absent, and says the rest opens or is refused.
    CCommPortSettingsPage::SetPortProbe([byId](const Util::String& port) {
        // The refusal has to be stated here, because a plain file standing in for a device would
        // not fail with a permission error.
        if (port == "COM9")
            return WinUtil::CCommFile::FailureText(EACCES, 0, port);
        return port == byId || port.Left(3) == "USB" ? Util::String() : OpenFailure(port);
    });
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.port);
        // Both values have to be in place before Open, since the page reads them as it is built.
        WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = entry.monitor;
        document.port = entry.port;
        auto* page = Open<CCommPortSettingsPage>(COptionsDialog::SerialPort);
        CSerialPortCombo& ports = page->GetPortChooser();
        EXPECT_EQ(ports.GetSelectedPortName(), entry.port);
        auto* state = sheet->findChild<QLabel*>(QStringLiteral("PortState"));
        ASSERT_NE(state, nullptr);
        // Asks whether the label would show together with the sheet, so the answer does not depend
        // on the sheet itself being on screen.
        EXPECT_EQ(state->isVisibleTo(sheet.get()), !entry.shown.empty()) << state->text().toStdString();
        // When no text is expected this search for an empty string succeeds at once, and the
        // visibility check above carries the case.
        EXPECT_NE(state->text().toStdString().find(entry.shown), std::string::npos) << state->text().toStdString();
        // A screen reader hears the reason itself.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(state)->text(QAccessible::Name), state->text());
        if (entry.port == "COM9") {
            EXPECT_NE(state->text().indexOf(QStringLiteral("You are not allowed to use COM9")), -1)
                << "a permission fault says so";
        }
        if (entry.port == "COM10") {
            EXPECT_NE(state->text().indexOf(QStringLiteral("The device is not present")), -1);
        }
        // One reason, the true one: the note on busy ports gives way to it.
        auto* note = sheet->findChild<QLabel*>(QStringLiteral("PortNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->isVisibleTo(sheet.get()), entry.shown.empty());
        // Device names are offered only by a monitored list; unmonitored, it holds the fixed COM
        // names.
        if (entry.monitor) {
            std::vector<Util::String> listed;
            for (const auto& port : ports.GetEntries())
                listed.push_back(port.portName);
            EXPECT_NE(std::find(listed.begin(), listed.end(), Util::String(byId.c_str())), listed.end())
                << "the stable name is offered";
        }
        // OK must go through even for a port that cannot be opened: the state line informs and
        // does not block.
        ASSERT_TRUE(Ok());
        EXPECT_EQ(document.port, entry.port) << "OK keeps the port in use";
        sheet.reset();
    }

    // A path typed into the box is the port OK stores: a pseudo-terminal of
    // the test's own, never one of the machine's.
    const TestSupport::PseudoTerminal terminal;
    // Refers to the terminal's own string, so terminal has to stay alive until the last
    // comparison.
    const std::string& typedPath = terminal.path;
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = true;
    // Starting from another port makes sure that the path found after OK came from the typing.
    document.port = "COM9";
    auto* page = Open<CCommPortSettingsPage>(COptionsDialog::SerialPort);
    QLineEdit* edit = page->GetPortChooser().lineEdit();
    ASSERT_NE(edit, nullptr) << "the port can be typed";
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(typedPath));
    ASSERT_TRUE(Ok());
    EXPECT_EQ(document.port, typedPath.c_str());
    EXPECT_EQ(ProgramSettings::CommsPort(), typedPath);

    // A device typed by its bare name is the device of that name, and a COM
    // name is read in any case.
    for (const auto& [typed, stored] : {std::pair<QString, std::string>{QStringLiteral("ttyUSB0"), (dev / "ttyUSB0").string()},
                                        {QStringLiteral(" com12 "), "COM12"}}) {
        // Each round opens a new sheet, so the edit field is fetched again. The spaces around "
        // com12 " are dropped and the letters raised, which gives COM12.
        page = Open<CCommPortSettingsPage>(COptionsDialog::SerialPort);
        edit = page->GetPortChooser().lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        ASSERT_TRUE(Ok());
        EXPECT_EQ(document.port, stored.c_str());
    }
    sheet.reset();
    Platform::SetSerialRoots(roots);
}

TEST_F(OptionsSheetTest, ColourPageChangesAKindsColourWhichTheDiagramReadsAndRemembersTheChoices)
{
    // 0x20 is bit 5 counted from zero, which matches index 5 in the connector list selected below.
    const std::uint32_t kind = 0x20;  // the sixth kind
    const int entry = ColourTable::KindEntry(kind);
    // The colour table is shared by the whole process, so the entry is copied here and written
    // back at the end of the test.
    const int saved = ColourTable::Entry(entry);
    Open<CColorPage>(COptionsDialog::Colours);
    auto* generic = qobject_cast<QComboBox*>(Control(CColorPage::IDC_GENERIC_LIST));
    auto* connectors = qobject_cast<QComboBox*>(Control(CColorPage::IDC_CONNECTOR_LIST));
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(CColorPage::IDC_ORVANE_LIST))->count(), 8);
    EXPECT_EQ(generic->count(), 5);
    EXPECT_EQ(connectors->count(), 24);
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));

    connectors->setCurrentIndex(5);
    auto* swatch = qobject_cast<CColorBox*>(Control(CColorPage::IDC_CONNECTOR_BOX));
    EXPECT_EQ(swatch->GetColor(), ColourTable::KindColour(kind)) << "the swatch follows the list";
    // The colour picker is modal, so its answer has to be prepared before the click that opens it:
    // the script chooses the colour and IDOK accepts it.
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* dialog) {
        qobject_cast<QColorDialog*>(dialog)->setCurrentColor(QColor(10, 200, 30));
    });
    Click(CColorPage::IDC_CONNECTOR_BOX);
    // The new colour is in the table before the sheet's OK, so a pick takes effect at once instead
    // of waiting like the page's list choices.
    EXPECT_EQ(ColourTable::KindColour(kind), QColor(10, 200, 30));
    EXPECT_EQ(swatch->GetColor(), QColor(10, 200, 30));
    // A screen reader says the swatch's colour.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(swatch)->text(QAccessible::Description),
              "Red 10, green 200, blue 30");

    generic->setCurrentIndex(3);
    ASSERT_TRUE(Ok());
    sheet.reset();
    // LastShown brings the sheet back on the Colours page, and both lists must return to the
    // positions they had at OK.
    Open<CColorPage>(COptionsDialog::LastShown);
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(CColorPage::IDC_GENERIC_LIST))->currentIndex(), 3);
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(CColorPage::IDC_CONNECTOR_LIST))->currentIndex(), 5);

    // Enter after a pick is the sheet's OK, not the picker again.
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget*) {});
    Click(CColorPage::IDC_CONNECTOR_BOX);
    // Opening the picker would add an entry to the record, so an unchanged count shows that Enter
    // went elsewhere.
    const size_t asked = CResponder::Instance().Asked().size();
    QTest::keyClick(Control(CColorPage::IDC_CONNECTOR_BOX), Qt::Key_Return);
    EXPECT_EQ(CResponder::Instance().Asked().size(), asked) << "the picker opened again";
    ColourTable::Entry(entry) = saved;
}

TEST_F(OptionsSheetTest, DeveloperPageSwitchesTheSimulationOnAndOffAndChecksWhatItIsGiven)
{
    OptionsTest::App().developerMode = true;
    // The three references stay tied to the stored values, so the checks after OK see what the
    // page wrote without fetching it again. They are cleared first because an earlier test may
    // have left something in them.
    auto& product = WinUtil::_CStatic<Util::String>::Get("Internal", "Simulated Product", "");
    auto& useOvfs = WinUtil::_CStatic<bool>::Get("Internal", "Use OVFs", false);
    auto& file = WinUtil::_CStatic<Util::String>::Get("Internal", "OVFFile", "");
    product = "";
    useOvfs = false;
    file = "";
    auto* page = Open<COrvaneOptionsPage>(3);  // the fourth page: no room correction here
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(GetDlgItem(page, COrvaneOptionsPage::IDC_PROCESS_AFTER_LOAD)->isVisible());
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));

    // A model the simulation does not know: "Use OVFs" is cleared and greyed.
    // The controls follow the typing itself.
    Type(COrvaneOptionsPage::IDC_SIMULATED_PRODUCT, "TAV60");
    // The host in SetUp knows models 20 and 30, so TAV60 greys the box while FALVO20 enables it.
    EXPECT_FALSE(Control(COrvaneOptionsPage::IDC_USE_OVFS)->isEnabled());
    Type(COrvaneOptionsPage::IDC_SIMULATED_PRODUCT, "FALVO20");
    ASSERT_TRUE(Control(COrvaneOptionsPage::IDC_USE_OVFS)->isEnabled());
    Click(COrvaneOptionsPage::IDC_USE_OVFS);
    Click(COrvaneOptionsPage::IDC_USE_FILE);
    EXPECT_TRUE(Control(COrvaneOptionsPage::IDC_FILE)->isEnabled());
    // A known product with both boxes ticked and no file name is refused. The page is asked
    // directly, so the sheet stays open for the next steps.
    EXPECT_FALSE(page->OnKillActive()) << "a file is needed for the simulated product";
    EXPECT_EQ(Messages(), std::vector<std::string>{"Filename Required"});

    Type(COrvaneOptionsPage::IDC_FILE, "/tmp/image.ovf");
    Type(COrvaneOptionsPage::IDC_SIMULATED_PRODUCT, "nothing");
    EXPECT_FALSE(page->OnKillActive());
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    // "Illegal product." is 16 characters long, so the rest of the message is left unchecked.
    EXPECT_EQ(CResponder::Instance().Asked()[0].text.left(16), "Illegal product.");
    Messages();

    // A known product enables the box again but does not bring its tick back, so the box has to be
    // clicked once more before OK.
    Type(COrvaneOptionsPage::IDC_SIMULATED_PRODUCT, "FALVO20");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(Control(COrvaneOptionsPage::IDC_USE_OVFS))->isChecked())
        << "the unknown model typed before cleared it";
    Click(COrvaneOptionsPage::IDC_USE_OVFS);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(product, "FALVO20");
    EXPECT_TRUE(useOvfs);
    EXPECT_EQ(file, "/tmp/image.ovf");
    EXPECT_EQ(applied, 1) << "the simulation is applied at once";

    // An empty product ends the simulation; "Use OVFs" without a file is fine then.
    Open<COrvaneOptionsPage>(COptionsDialog::LastShown);
    // The file is emptied before the product. That pair would be refused for a known product, but
    // the page is not checked until OK, when the product is empty as well.
    Type(COrvaneOptionsPage::IDC_FILE, "");
    Type(COrvaneOptionsPage::IDC_SIMULATED_PRODUCT, "");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(product, "");
    EXPECT_EQ(applied, 2);
}

TEST_F(OptionsSheetTest, TwelveFeetSetsDistancesByTheControllersFamily)
{
    // Twelve feet is stored as 144 by one family and as 24 by the other, so the Distance item
    // counts in different steps for each. The second family also has its delay set to zero, while
    // the first keeps the one it had.
    struct Case {
        const CProductType* controller;
        int distance;
        bool delayCleared;
    } cases[] = {
        {ProductRoles::Falvo(), 144, false},
        {ProductRoles::TavinV4(), 24, true},
    };
    OptionsTest::App().developerMode = true;
    for (const Case& entry : cases) {
        ASSERT_NE(Make(entry.controller), nullptr);
        CSpeaker* left = CSpeaker::CreateAt(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontLeft);
        ASSERT_NE(left, nullptr);
        CItem* outputs = left->GetOutputItem();
        ASSERT_NE(outputs, nullptr) << entry.controller->GetCode();
        // A delay of 3 makes the two outcomes visible: 0 afterwards means cleared, anything else
        // means it was not.
        if (CItem* delay = outputs->Find("Delay"))
            delay->SetValue(3);
        // Serves as a marker: the button must also move the speaker, so any angle other than 1.0
        // passes.
        left->SetAngle(1.0);
        auto* page = Open<COrvaneOptionsPage>(3);  // the fourth page: no room correction here
        ASSERT_NE(page, nullptr);
        // Refreshes the enabled state of the buttons by hand, so the check below does not wait for
        // idle processing.
        page->UpdateDialogControls();
        ASSERT_TRUE(Control(COrvaneOptionsPage::IDC_SPEAKERS_12)->isEnabled());
        Click(COrvaneOptionsPage::IDC_SPEAKERS_12);
        // The button reports with a message box and changes the speaker straight away: the values
        // below are read without the sheet's OK.
        EXPECT_EQ(Messages(), std::vector<std::string>{"12' Setting"});
        EXPECT_EQ(outputs->Find("Distance")->GetValue(), entry.distance) << entry.controller->GetCode();
        CItem* delay = outputs->Find("Delay");
        ASSERT_NE(delay, nullptr) << entry.controller->GetCode();
        EXPECT_EQ(delay->GetValue() == 0, entry.delayCleared) << entry.controller->GetCode();
        EXPECT_NE(left->GetAngle(), 1.0);
        // The sheet is closed before the system it worked on is destroyed, and the next family
        // then starts with an empty system.
        sheet.reset();
        DestroySystem();
    }
}
