/*
 * Checks how CSerialPortCombo fills its list of ports, marks those that cannot be opened and keeps
 * the selection through changes. Most tests drive it through Chooser: they edit its port list or
 * failures, then provoke a fill or check by showing the window, sending WM_DEVICECHANGE, opening
 * the popup or calling CheckAvailability. Such an edit shows only after the next of these events,
 * and the number of open attempts tells whether a check ran at all. One test opens a simulated
 * product's port for real, and the last two look at what the box displays.
 */
#include "shared/uiframework/UiTestApp.h"

#include "foundation/Serial.h"
#include "platform/SerialPortNames.h"
#include "support/serial/SimulatedProduct.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/controls/SerialPortCombo.h"
#include "uiframework/core/Messages.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <map>

namespace UiTest {
namespace {

using namespace MFCUtil;

// A chooser over a port list and open results the test sets, counting tries.
struct Chooser {
    Chooser()
    {
        // Both callbacks capture this, so the combo keeps calling into this very object, which
        // must stay where it was built. The list is returned by value: later edits of ports reach
        // the combo only when it asks again.
        combo.SetPortSource([this] { return ports; },
                            [this](const Util::String& name) {
                                ++tries[name];
                                // An empty text says the port opened, and any other text is the
                                // reason it did not. Testing with count first keeps a mere query
                                // from adding names to failures.
                                return failures.count(name) ? failures[name] : Util::String();
                            });
    }
    std::vector<Util::String> Names() const
    {
        std::vector<Util::String> names;
        for (const auto& entry : combo.GetEntries())
            names.push_back(entry.portName);
        return names;
    }
    // Adds up the attempts over all names, so that one number shows whether any port was tried:
    // three ports tried once each give 3.
    int Tries() const
    {
        int total = 0;
        for (const auto& [name, count] : tries)
            total += count;
        return total;
    }

    Util::Vector<Util::String> ports{"COM1", "COM12", "USB1"};
    std::map<Util::String, Util::String> failures;
    std::map<Util::String, int> tries;
    // Declared last and so destroyed first, while the ports, failures and tries that its callbacks
    // use still exist.
    CSerialPortCombo combo;
};

class SerialPortComboTest : public UiTest {};

TEST_F(SerialPortComboTest, WithMonitoringOffItOffersSixteenComPortsAndOpensNone)
{
    Chooser chooser;
    // Passing false turns the monitoring off. The combo then ignores the Chooser's ports and
    // offers COM1 to COM16, which is why USB1, though present in ports, cannot be selected further
    // down.
    chooser.combo.Refresh(false);
    EXPECT_TRUE(chooser.combo.GetEntries().empty()) << "filled once the window exists";
    chooser.combo.show();
    ASSERT_EQ(chooser.combo.count(), 16);
    EXPECT_EQ(chooser.Names().front(), "COM1");
    EXPECT_EQ(chooser.Names().back(), "COM16");
    EXPECT_EQ(chooser.combo.GetSelectedPortName(), "COM1");
    // With monitoring on, opening the list checks the ports and a device arrival may refill it.
    // Here both happen, and the count of attempts must still be 0.
    chooser.combo.showPopup();
    chooser.combo.hidePopup();
    SendMessage(&chooser.combo, WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    EXPECT_EQ(chooser.Tries(), 0);
    EXPECT_FALSE(chooser.combo.IsChecking());
    EXPECT_TRUE(chooser.combo.SelectPort("COM12"));
    EXPECT_FALSE(chooser.combo.SelectPort("USB1"));
    EXPECT_EQ(chooser.combo.GetSelectedPortName(), "COM12");
}

TEST_F(SerialPortComboTest, RefillsOnDeviceChangesKeepingTheSelectionAndTheMarks)
{
    Chooser chooser;
    chooser.failures["USB1"] = "Device or resource busy";
    chooser.combo.show();
    EXPECT_EQ(chooser.Names(), (std::vector<Util::String>{"COM1", "COM12", "USB1"}));
    EXPECT_EQ(chooser.Tries(), 3) << "the first fill tries every port";
    EXPECT_TRUE(chooser.combo.IsChecking());
    // The second entry is chosen on purpose: if a refill lost the selection and fell back to the
    // first port, the checks below would notice.
    ASSERT_TRUE(chooser.combo.SelectPort("COM12"));

    SendMessage(&chooser.combo, WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    EXPECT_EQ(chooser.Tries(), 3) << "an unchanged list keeps its marks untried";
    EXPECT_EQ(chooser.combo.GetEntries()[2].unavailable, "Device or resource busy");

    // COM3 goes into the middle, so COM12 moves from index 1 to 2 and USB1 from 2 to 3. The
    // selection and the mark must therefore follow the port's name and not its index.
    chooser.ports = {"COM1", "COM3", "COM12", "USB1"};
    // The port list already differs at this point, so a refill would give 4 entries. Still finding
    // 3 proves that this event starts none.
    SendMessage(&chooser.combo, WM_DEVICECHANGE, 0x0007);
    EXPECT_EQ(chooser.combo.count(), 3) << "other device events change nothing";
    SendMessage(&chooser.combo, WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    EXPECT_EQ(chooser.combo.count(), 4);
    EXPECT_EQ(chooser.combo.GetSelectedPortName(), "COM12") << "a two-digit port is selected again";
    EXPECT_EQ(chooser.combo.GetEntries()[3].unavailable, "Device or resource busy");

    ASSERT_TRUE(chooser.combo.SelectPort("USB1"));
    chooser.ports = {"COM1", "COM3", "COM12"};
    SendMessage(&chooser.combo, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(chooser.Names(), (std::vector<Util::String>{"COM1", "COM3", "COM12"}));
    EXPECT_EQ(chooser.combo.GetSelectedPortName(), "COM1") << "the unplugged selection falls back to the first";

    // With no port left there is nothing to fall back to, and the selected name becomes empty
    // instead of keeping COM1.
    chooser.ports = {};
    SendMessage(&chooser.combo, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(chooser.combo.count(), 0);
    EXPECT_EQ(chooser.combo.GetSelectedPortName(), "");
}

TEST_F(SerialPortComboTest, AnUnavailablePortIsMarkedAndTheHelpTextNamesItAndWhy)
{
    Chooser chooser;
    chooser.failures["COM12"] = "Device or resource busy";
    chooser.combo.show();
    Util::String text;
    ASSERT_TRUE(chooser.combo.SelectPort("COM12"));
    // The result tells the two texts apart: 2 when the selected port is marked unavailable, 1 when
    // it is not, as for COM1 below. The text depends on the selection, so the port is selected
    // before each call.
    EXPECT_EQ(chooser.combo.GetHelpText(QPoint(), text), 2);
    EXPECT_EQ(text, "The serial port used to communicate with products. COM12 (" +
                        Platform::CurrentSerialRoots().dev +
                        "/ttyUSB3) is not available. Device or resource busy")
        << "named with its device";
    // Row 1 is COM12 and row 0 is COM1, so only the port that failed to open carries an icon.
    EXPECT_FALSE(chooser.combo.itemIcon(1).isNull());
    EXPECT_TRUE(chooser.combo.itemIcon(0).isNull());

    ASSERT_TRUE(chooser.combo.SelectPort("COM1"));
    EXPECT_EQ(chooser.combo.GetHelpText(QPoint(), text), 1);
    EXPECT_EQ(text, "The serial port used to communicate with products. Any port marked with an exclamation "
                    "icon cannot be opened now; choose it to read why. A device that is not listed can be typed "
                    "by its path.");

    // Emptying failures does not touch the mark by itself. It goes when showPopup has the ports
    // tried again and COM12 now opens.
    chooser.failures.clear();
    chooser.combo.showPopup();
    chooser.combo.hidePopup();
    EXPECT_TRUE(chooser.combo.itemIcon(1).isNull()) << "opening the list checks again";
}

TEST_F(SerialPortComboTest, NoCheckRunsWhileDroppedDownOrDisabled)
{
    Chooser chooser;
    // A short period, so that the waits of 120 ms below would let several checks through if the
    // timer were not held back.
    chooser.combo.SetCheckPeriod(20);
    chooser.combo.show();
    // Showing the combo has already tried the ports, so later counts are compared with this number
    // and not with 0.
    int afterFill = chooser.Tries();

    chooser.combo.setEnabled(false);
    QTest::qWait(120);
    EXPECT_EQ(chooser.Tries(), afterFill) << "disabled";

    chooser.combo.setEnabled(true);
    // The wait ends as soon as one more attempt is counted. The 30 seconds are only a limit for a
    // slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.Tries() > afterFill; }, 30000))
        << "the timer checks again once enabled";

    chooser.combo.showPopup();
    ASSERT_TRUE(chooser.combo.view()->isVisible());
    // Read after showPopup, because opening the list tries the ports itself and those attempts
    // must not count as a check during the drop-down.
    int dropped = chooser.Tries();
    QTest::qWait(120);
    // Called directly as well, which shows that the check itself does nothing while the list is
    // down, and not merely that the timer is stopped.
    chooser.combo.CheckAvailability();
    EXPECT_EQ(chooser.Tries(), dropped) << "dropped down";
    chooser.combo.hidePopup();
}

TEST_F(SerialPortComboTest, APortHeldByAnotherLinkIsUnavailableUntilItIsClosed)
{
    TestSupport::SimulatedProduct product;
    CSerialPortCombo combo;
    Util::String port = product.SlavePath();
    combo.SetPortSource([port] { return Util::Vector<Util::String>{port}; },
                        [](const Util::String& name) {
                            // The probe lives only for this call, so a check that succeeds does
                            // not go on holding the port. Its error text is read before it is
                            // destroyed.
                            WinUtil::CSerial probe;
                            return probe.Open(name.c_str(), 9600, false) ? Util::String() : probe.GetErrorText();
                        });
    // Held through a pointer so that the test can give the port up halfway with reset(). It must
    // be open before show(), whose first fill is what finds the port taken.
    auto holder = std::make_unique<WinUtil::CSerial>();
    ASSERT_TRUE(holder->Open(port.c_str(), 9600, false));
    combo.show();
    EXPECT_EQ(combo.GetEntries().at(0).unavailable, "Device or resource busy\nAnother program is using the port.");
    holder.reset();
    // Closing the other link does not update the entry. A new check has to open the port
    // successfully before the reason is emptied.
    combo.CheckAvailability();
    EXPECT_EQ(combo.GetEntries().at(0).unavailable, "");
}

// A stable link's path is longer than the box: the box shows it from its
// leading "/", chosen by the program or from the list.
TEST_F(SerialPortComboTest, APathWiderThanTheBoxShowsFromItsStart)
{
    Chooser chooser;
    const Util::String link = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    chooser.ports = {"COM1", link};
    chooser.combo.setFixedWidth(160);
    chooser.combo.show();
    ASSERT_NE(chooser.combo.lineEdit(), nullptr);
    QLineEdit& edit = *chooser.combo.lineEdit();
    // A precondition of the test: if the path fitted into the box, its start would be visible
    // whatever the combo did.
    ASSERT_GT(edit.fontMetrics().horizontalAdvance(QString::fromLatin1(link.c_str())), edit.width())
        << "the path is wider than the box";
    for (const bool fromTheList : {false, true}) {
        SCOPED_TRACE(fromTheList ? "from the list" : "by the program");
        // Returns to COM1 in row 0 before each way of choosing, so that both make a real change.
        // The Down key then moves to row 1, which is the link.
        chooser.combo.setCurrentIndex(0);
        if (fromTheList) {
            chooser.combo.setFocus();
            QTest::keyClick(&chooser.combo, Qt::Key_Down);
        } else {
            ASSERT_TRUE(chooser.combo.SelectPort(link.c_str()));
        }
        EXPECT_EQ(chooser.combo.GetSelectedPortName(), link);
        // A line edit scrolls to keep its cursor in view, so a cursor at 0 means the leading "/"
        // is visible. Left at the end of the text, it would show the tail of the path.
        EXPECT_EQ(edit.cursorPosition(), 0) << "the text is shown from its start";
    }
}

TEST_F(SerialPortComboTest, LooksRightOnAPage)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QLabel("Serial port:"));
    auto* combo = new CSerialPortCombo;
    combo->SetPortSource([] { return Util::Vector<Util::String>{"COM1", "COM9", "COM12", "USB1"}; },
                         [](const Util::String& name) {
                             return name == "COM9" ? Util::String("Device or resource busy") : Util::String();
                         });
    layout->addWidget(combo);
    layout->addStretch();
    page.resize(220, 90);
    page.show();
    // Selects the port that cannot be opened, so that the page is judged with a marked entry in
    // the box.
    combo->SelectPort("COM9");
    EXPECT_TRUE(UiCheck::LooksRight(page));
    // Pictures are written only when the environment variable names a folder; other runs end with
    // the check above. The dropped-down list is a window of its own, so it needs a second grab.
    if (const char* folder = std::getenv("SERIAL_COMBO_PICTURE")) {
        page.grab().save(QString(folder) + "/serial-port-combo.png");
        combo->showPopup();
        combo->view()->window()->grab().save(QString(folder) + "/serial-port-combo-list.png");
        combo->hidePopup();
    }
}

}  // namespace
}  // namespace UiTest
