/*
 * Lets a device watcher poll a scratch folder in place of the real device folders and checks what
 * reaches a port chooser in a shown window. The chooser's port source counts its calls, so the
 * test sees both the new list and how often it was asked for.
 */
#include "shared/uiframework/UiTestApp.h"

#include "platform/SerialPortNames.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"
#include "uiframework/app/DeviceWatcher.h"
#include "uiframework/controls/SerialPortCombo.h"

#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

namespace UiTest {
namespace {

using namespace MFCUtil;

class DeviceWatcherTest : public UiTest {};

TEST_F(DeviceWatcherTest, APluggedOrUnpluggedPortReachesTheChoosersOfShownWindows)
{
    std::filesystem::path dev = TestSupport::MakeScratchFolder("watched-dev");
    Platform::SetSerialRoots({dev.string(), (dev / "sys").string()});
    CDeviceWatcher watcher(nullptr, 20);

    Util::Vector<Util::String> ports{"COM1"};
    int listings = 0;
    QWidget window;
    auto* combo = new CSerialPortCombo;
    // The source captures ports by reference, so assigning ports later changes what the next
    // listing returns.
    combo->SetPortSource([&] { ++listings; return ports; }, [](const Util::String&) { return Util::String(); });
    (new QVBoxLayout(&window))->addWidget(combo);
    window.show();
    int afterShow = listings;

    // The list changes before the file does, so the refill that the file sets off already finds
    // the new port.
    ports = {"COM1", "COM9"};
    TestSupport::WriteFile(dev / "ttyUSB0", "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo->count() == 2; }, 30000)) << "arrival refills the list";

    ports = {"COM1"};
    std::filesystem::remove(dev / "ttyUSB0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo->count() == 1; }, 30000)) << "removal refills it";

    TestSupport::WriteFile(dev / "unrelated", "");
    QTest::qWait(100);
    // One listing for the arrival and one for the removal.
    EXPECT_EQ(listings, afterShow + 2) << "a change that moves no port sends nothing";
    Platform::SetSerialRoots({});
}

}  // namespace
}  // namespace UiTest
