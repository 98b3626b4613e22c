/*
 * Checks how COM names map to device nodes, on a scratch tree of plain files, and how an open port
 * behaves, on a pseudo-terminal, so no serial hardware is needed. The name tests hand over a
 * SerialRoots with folders of their own, which Touch fills step by step; later expectations of the
 * listing test build on the files made before them. The port tests open the terminal's path
 * through SerialPort and watch its effect from the master or slave descriptor.
 */
#include "platform/SerialPort.h"
#include "platform/SerialPortNames.h"
#include "support/PseudoTerminal.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(SerialPortNames, TheNameTableMapsComNumbersToDevices)
{
    // Nothing is created under these roots: a name maps to a path whether or not the device
    // exists.
    Platform::SerialRoots roots{"/d", "/s"};
    // Three ranges: COM1 to COM8 are ttyS0 to ttyS7, COM9 to COM24 are ttyUSB0 to ttyUSB15, COM25
    // to COM32 are ttyACM0 to ttyACM7. So COM24 gives 24 - 9 = 15. Letter case does not matter; a
    // number outside the table or a malformed name gives an empty path.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/d/ttyS0"},    {"COM8", "/d/ttyS7"},      {"COM9", "/d/ttyUSB0"},  {"COM24", "/d/ttyUSB15"},
        {"COM25", "/d/ttyACM0"}, {"COM32", "/d/ttyACM7"},   {"com3", "/d/ttyS2"},    {"COM33", ""},
        {"COM0", ""},            {"COM", ""},               {"COM3x", ""},           {"COM-1", ""},
        {"LPT1", ""},            {"USB1", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Platform::ComPortDevicePath(entry.name, roots), entry.path) << entry.name;
}

// Makes the parent folders first, so a deep path below sys needs one call only.
void Touch(const fs::path& path, const char* text = "")
{
    fs::create_directories(path.parent_path());
    TestSupport::WriteFile(path, text);
}

TEST(SerialPortNames, ListsOnlyPortsWithADeviceAndBuiltInUartsOnlyWithAChipBehind)
{
    fs::path root = TestSupport::MakeScratchFolder("serial-tree");
    Platform::SerialRoots roots{(root / "dev").string(), (root / "sys").string()};
    for (const char* device : {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyUSB0", "ttyUSB3", "ttyACM1", "ttyXYZ0"})
        Touch(root / "dev" / device);
    // ttyS0 has a 16550A, ttyS1 a node without a chip, ttyS2 no device at all,
    // ttyS3 is held by someone else.
    Touch(root / "sys/class/tty/ttyS0/device/uevent");
    Touch(root / "sys/class/tty/ttyS0/type", "4\n");
    Touch(root / "sys/class/tty/ttyS1/device/uevent");
    Touch(root / "sys/class/tty/ttyS1/type", "0\n");
    Touch(root / "sys/class/tty/ttyS3/device/uevent");
    Touch(root / "sys/class/tty/ttyS3/type", "4\n");
    int held = open((root / "dev/ttyS3").c_str(), O_RDONLY | O_CLOEXEC);
    // The lock belongs to this open file description, so it conflicts with another open of the
    // node even within this process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    // COM2 (ttyS1) and COM3 (ttyS2) drop out for want of a chip or device, while the locked ttyS3
    // is still listed as COM4. ttyUSB3 is COM12 (9 + 3), ttyACM1 is COM26 (25 + 1).
    EXPECT_EQ(Platform::ListComPorts(roots), (std::vector<std::string>{"COM1", "COM4", "COM9", "COM12", "COM26"}));

    std::atomic<bool> running = false;
    EXPECT_EQ(Platform::ListComPorts(roots, &running), std::vector<std::string>{"COM1"})
        << "a cleared run flag stops after the port being probed";
    close(held);

    // Past the table: nodes it cannot name and the stable by-id links, by path.
    for (const char* device : {"ttyS9", "ttyS10", "ttyUSB16", "ttyUSB23", "ttyACM8", "ttyAMA0", "ttySx1"})
        Touch(root / "dev" / device);
    Touch(root / "sys/class/tty/ttyS10/device/uevent");
    Touch(root / "sys/class/tty/ttyS10/type", "4\n");
    fs::create_directories(root / "dev/serial/by-id");
    // The target is relative to the by-id folder, so it resolves to ttyUSB0 in dev. That device
    // has a COM name already, yet its link is listed too.
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
    fs::create_symlink("../../ttyACM1", root / "dev/serial/by-id/usb-Maker_CDC_7-if00");
    const std::string dev = roots.dev + "/";
    // Nodes come first in name order, then the links. ttyUSB16 and ttyACM8 are the first of their
    // kinds past the table's ranges.
    EXPECT_EQ(Platform::ListOtherSerialDevices(roots),
              (std::vector<std::string>{dev + "ttyACM8", dev + "ttyS10", dev + "ttyUSB16", dev + "ttyUSB23",
                                        dev + "serial/by-id/usb-FTDI_FT232R_A1-if00-port0",
                                        dev + "serial/by-id/usb-Maker_CDC_7-if00"}))
        << "ttyS9 has no chip behind it; ttyAMA0 and ttySx1 are no serial ports of the table's kinds";
    EXPECT_EQ(Platform::PortDevicePath("COM26", roots), dev + "ttyACM1");
    // An absolute path passes through as it is, without the roots; what is neither a path nor a
    // known COM name gives an empty string.
    EXPECT_EQ(Platform::PortDevicePath("/dev/pts/4", roots), "/dev/pts/4");
    EXPECT_EQ(Platform::PortDevicePath("USB1", roots), "");
}

using TestSupport::PseudoTerminal;

TEST(SerialPort, OpensExclusivelyAndTakesRatesWithoutATermiosConstant)
{
    PseudoTerminal terminal;
    Platform::SerialPort port;
    ASSERT_EQ(port.Open(terminal.path), 0);
    EXPECT_EQ(port.GetBaudRate(), 9600);
    Platform::SerialPort second;
    EXPECT_EQ(second.Open(terminal.path), EBUSY) << "held even against root";
    // termios has no constant for 14400 and 28800 but has one for 38400 and 115200, so the loop
    // also covers the change from one kind to the other.
    for (int rate : {14400, 28800, 38400, 115200}) {
        EXPECT_EQ(port.SetBaudRate(rate), 0) << rate;
        EXPECT_EQ(port.GetBaudRate(), rate);
    }
    port.Close();
    // The same object whose Open failed above: a refused open leaves it usable.
    EXPECT_EQ(second.Open(terminal.path), 0) << "closing releases the port";
    EXPECT_EQ(Platform::SerialPort().Open("/nonexistent/ttyS0"), ENOENT);
}

// A terminal opened as a port (a wrong path typed, a test's slip) gets its
// echo, line editing and signals back when the port closes.
TEST(SerialPort, GivesADeviceBackWithTheSettingsItHadBeforeTheOpen)
{
    PseudoTerminal terminal;
    // Settings belong to the terminal, not to a descriptor, so the slave descriptor shows what the
    // port does to them.
    termios before {};
    ASSERT_EQ(tcgetattr(terminal.slave, &before), 0);
    ASSERT_NE(before.c_lflag & (ECHO | ICANON | ISIG), 0u) << "a new pseudo-terminal is a cooked terminal";
    const auto same = [&] {
        termios now {};
        EXPECT_EQ(tcgetattr(terminal.slave, &now), 0);
        EXPECT_EQ(now.c_lflag, before.c_lflag);
        EXPECT_EQ(now.c_iflag, before.c_iflag);
        EXPECT_EQ(now.c_oflag, before.c_oflag);
        EXPECT_EQ(now.c_cflag, before.c_cflag);
        EXPECT_EQ(std::memcmp(now.c_cc, before.c_cc, sizeof now.c_cc), 0);
    };
    {
        // The block gives the device back twice: first through Close, then, after a second Open,
        // through the destructor.
        Platform::SerialPort port;
        ASSERT_EQ(port.Open(terminal.path), 0);
        termios raw {};
        ASSERT_EQ(tcgetattr(terminal.slave, &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u) << "the port itself runs raw";
        ASSERT_EQ(port.SetBaudRate(115200), 0);
        port.Close();
        same();
        ASSERT_EQ(port.Open(terminal.path), 0);
    }
    same();
}

TEST(SerialPort, ReadsWhatCameAndEndsAWaitOnItsWakeDescriptor)
{
    PseudoTerminal terminal;
    Platform::SerialPort port;
    ASSERT_EQ(port.Open(terminal.path), 0);
    ASSERT_EQ(write(terminal.master, "abc", 3), 3);
    char buffer[8] = {};
    // A pseudo-terminal hands bytes over on a kernel worker: wait for them.
    Platform::SerialPort::Result got = port.Read(buffer, 3, 2000, -1);
    EXPECT_EQ(got.count, 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    // The counter starts at 1, so the descriptor is readable at once. "abc" has been read already,
    // so only the wake can end the following read, which has no time limit.
    int wake = eventfd(1, EFD_CLOEXEC);
    got = port.Read(buffer, 1, -1, wake);
    EXPECT_TRUE(got.woken);
    EXPECT_EQ(got.count, 0);
    close(wake);

    EXPECT_EQ(port.Write("xy", 2).count, 2);
    char echoed[2];
    pollfd ready{terminal.master, POLLIN, 0};
    // Gives the bytes time to cross to the master before they are read.
    poll(&ready, 1, 2000);
    EXPECT_EQ(read(terminal.master, echoed, 2), 2);
}

}  // namespace
