/*
 * Checks how serial ports are named, listed, opened and reported when they fail. UsbTree builds a
 * scratch /dev and /sys and points the platform code at them and at a fake FTDI library, then puts
 * the defaults back when it goes out of scope. On that tree the tests list ports, drop duplicate
 * names for one device and open links, with Fake reading the library's own variables to see what
 * arrived there. The remaining tests call ParsePortName and CCommFile::FailureText directly and
 * need no tree.
 */
#include "foundation/CommFile.h"
#include "foundation/D2XXFile.h"
#include "foundation/Serial.h"
#include "foundation/SerialPorts.h"
#include "platform/Clock.h"
#include "platform/Ftdi.h"
#include "platform/SerialPortNames.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(SerialPorts, ParsePortNameGivesTheNumericForm)
{
    // COM ports give their number and USB ports 0x10000 plus theirs, so COM2 and USB2 stay
    // distinct. Zero means no usable name: a missing number, another prefix, lower case or null.
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"COM3", 3},     {"\\\\.\\COM3", 3}, {"COM12", 12}, {"USB2", 0x10002}, {"USB1", 0x10001},
        {"LPT1", 0},     {"", 0},            {"COM", 0},    {"USB", 0},        {"com3", 0},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(WinUtil::ParsePortName(entry.name), entry.number) << entry.name;
    EXPECT_EQ(WinUtil::ParsePortName(nullptr), 0);
}

// The fake libftdi1's record of what it was asked.
template <class T>
T& Fake(const char* name)
{
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so this finds the copy
    // that the tested code uses and its live variables. A tree has to have been used to reach an
    // adapter before this is called.
    void* library = dlopen(FAKE_FTDI_PATH, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr);
    auto* symbol = static_cast<T*>(dlsym(library, name));
    // Gives back just the reference taken above; the returned reference stays valid as long as the
    // platform code keeps the library loaded. T has to be the variable's real type, since dlsym
    // knows nothing of it.
    dlclose(library);
    return *symbol;
}

void Touch(const fs::path& path, const char* text = "")
{
    fs::create_directories(path.parent_path());
    TestSupport::WriteFile(path, text);
}

// A /dev and /sys tree with one COM port and three FTDI adapters, the second
// (bus 1, address 3) already served by the kernel as ttyUSB0.
struct UsbTree {
    UsbTree()
    {
        fs::path root = TestSupport::MakeScratchFolder("usb-tree");
        Touch(root / "dev/ttyUSB0");
        fs::path usbDevice = root / "sys/devices/usb1/1-1";
        Touch(usbDevice / "busnum", "1\n");
        Touch(usbDevice / "devnum", "3\n");
        // The tty's device link leads below the folder that holds busnum and devnum, which is how
        // ttyUSB0 can be matched to adapter 1:3. The names and the nesting follow the sysfs layout
        // and have to stay that way.
        fs::create_directories(usbDevice / "1-1:1.0/ttyUSB0");
        fs::create_directories(root / "sys/class/tty/ttyUSB0");
        fs::create_directory_symlink(usbDevice / "1-1:1.0/ttyUSB0", root / "sys/class/tty/ttyUSB0/device");
        Platform::SetSerialRoots({(root / "dev").string(), (root / "sys").string()});
        // The adapters are given as bus:address. With 1:3 taken by the kernel, 1:2 becomes USB1
        // and 1:4 becomes USB2.
        setenv("FAKE_FTDI_ADAPTERS", "1:2,1:3,1:4", 1);
        Platform::SetFtdiLibraryName(FAKE_FTDI_PATH);
    }
    // These settings are global to the process, so without this step later tests would go on
    // looking at the scratch tree and the fake library.
    ~UsbTree()
    {
        Platform::SetSerialRoots({});
        Platform::SetFtdiLibraryName("libftdi1.so.2");
        unsetenv("FAKE_FTDI_ADAPTERS");
    }
};

TEST(SerialPorts, UsbAdaptersFollowTheComPortsExceptThoseTheKernelServes)
{
    UsbTree tree;
    EXPECT_EQ(WinUtil::EnumerateSerialPorts(), (Util::Vector<Util::String>{"COM9", "USB1", "USB2"}));
    std::atomic<bool> running = false;
    EXPECT_EQ(WinUtil::EnumerateSerialPorts(&running), (Util::Vector<Util::String>{"USB1", "USB2"}))
        << "a cleared run flag stops the COM probing, the adapters are still listed";

    Platform::SetFtdiLibraryName("/nonexistent/libftdi1.so.2");
    EXPECT_EQ(WinUtil::EnumerateSerialPorts(), Util::Vector<Util::String>{"COM9"}) << "no library, no USB ports";
    // A missing library makes Open return false with a text to show; listing ports merely leaves
    // the USB names out.
    WinUtil::CSerial link;
    EXPECT_FALSE(link.Open("USB1", 9600, false));
    EXPECT_EQ(link.GetErrorText(), "The FTDI library (libftdi1.so.2) is not installed.");
}

TEST(SerialPorts, StableLinksAreListedByPathAndTheScanTriesEachDeviceOnce)
{
    UsbTree tree;
    const std::string dev = Platform::CurrentSerialRoots().dev;
    fs::create_directories(dev + "/serial/by-id");
    // The target is relative to the link's own folder: two levels up from serial/by-id is dev,
    // where ttyUSB0 lies.
    fs::create_symlink("../../ttyUSB0", dev + "/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
    const Util::String link = dev + "/serial/by-id/usb-FTDI_FT232R_A1-if00-port0";
    const Util::Vector<Util::String> ports = WinUtil::EnumerateSerialPorts();
    EXPECT_EQ(ports, (Util::Vector<Util::String>{"COM9", "USB1", "USB2", link}));
    // Of several names for one device the first in the list stays. COM ports come before the
    // links, so COM9 is kept and the link dropped.
    EXPECT_EQ(WinUtil::DistinctPorts(ports), (Util::Vector<Util::String>{"COM9", "USB1", "USB2"}))
        << "the link reaches COM9's device";
    EXPECT_EQ(WinUtil::PortDisplayName("COM9"), "COM9 (" + dev + "/ttyUSB0)");
    EXPECT_EQ(WinUtil::PortDisplayName(link), link);
    EXPECT_EQ(WinUtil::PortDisplayName("USB1"), "USB1");
}

// A port whose device is no terminal (here a plain file) is said not to be a
// serial port, by the name the user knows it by: the link opens a COM port
// as "\\.\COMn", and no message shows that form.
TEST(SerialPorts, APortThatIsNoSerialDeviceOrIsRefusedIsToldByTheNameTheUserKnows)
{
    UsbTree tree;
    const std::string dev = Platform::CurrentSerialRoots().dev;
    Touch(dev + "/notes.txt", "not a port");
    const std::string plainFile = dev + "/notes.txt";
    const struct {
        std::string port;
        std::string text;
    } cases[] = {
        {"COM9", "Inappropriate ioctl for device\nCOM9 (" + dev + "/ttyUSB0) is not a serial port."},
        {plainFile, "Inappropriate ioctl for device\n" + plainFile + " is not a serial port."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.port);
        WinUtil::CSerial link;
        EXPECT_FALSE(link.Open(entry.port.c_str(), 9600, false));
        EXPECT_EQ(link.GetErrorText(), entry.text.c_str());
    }
    // Only the start of the message is compared, because the advice after it depends on the device
    // and the user.
    const std::string refused = WinUtil::CCommFile::FailureText(EACCES, 0, "\\\\.\\COM9").c_str();
    EXPECT_EQ(refused.rfind("Permission denied\nYou are not allowed to use COM9 (" + dev + "/ttyUSB0).", 0), 0u)
        << refused;
}

// A user who may not open the port's device is told so by the port's name,
// as the link that opened it reports it.
TEST(SerialPorts, ARefusedComPortIsToldByTheNameTheUserKnows)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as another user";
    UsbTree tree;
    const std::string dev = Platform::CurrentSerialRoots().dev;
    // With mode 0600 on a node owned by root, the unprivileged child is refused by the system
    // itself.
    ASSERT_EQ(chmod((dev + "/ttyUSB0").c_str(), 0600), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ends[0]);
        // The group has to change first: once the user is no longer root, the process may not
        // change its group. Exit code 100 marks a failure here, 1 an open that succeeded or a text
        // that could not be sent, and 0 the expected refusal.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        WinUtil::CSerial link;
        const bool opened = link.Open("COM9", 9600, false);
        const std::string text = link.GetErrorText().c_str();
        const bool written = ::write(ends[1], text.data(), text.size()) == ssize_t(text.size());
        // _exit skips the exit handlers and stream buffers copied from the parent by fork, which
        // would otherwise run or be written a second time.
        _exit(opened || !written ? 1 : 0);
    }
    ::close(ends[1]);
    // The parent has closed its own write end by now; otherwise read would never report the end of
    // the pipe. Reading comes before waitpid so that the child cannot stall on a full pipe while
    // the parent waits for it.
    std::string told;
    char buffer[512];
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, std::size_t(count));
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user opened the port, or could not say why not";
    EXPECT_EQ(told.rfind("Permission denied\nYou are not allowed to use COM9 (" + dev + "/ttyUSB0).", 0), 0u) << told;
}

TEST(SerialPorts, UsbnOpensItsListEntryAndReallyChangesRate)
{
    UsbTree tree;
    Platform::ManualClock clock;
    Platform::ScopedClock installed(clock);
    WinUtil::CSerial link;
    ASSERT_TRUE(link.Open("USB2", 9600, false)) << link.GetErrorText();
    EXPECT_EQ(Fake<int>("fake_ftdi_opened_address"), 4) << "USB2 is the second adapter the kernel does not serve";
    EXPECT_EQ(Fake<int>("fake_ftdi_detach_mode"), 1) << "the kernel's driver is never detached";
    EXPECT_EQ(Fake<int>("fake_ftdi_dtr"), 0);
    EXPECT_EQ(Fake<int>("fake_ftdi_rts"), 0);
    EXPECT_EQ(Fake<int>("fake_ftdi_last_rate"), 9600);
    EXPECT_TRUE(link.SetBaudRate(38400));
    EXPECT_EQ(Fake<int>("fake_ftdi_last_rate"), 38400);

    // The fake adapters are loop-back plugs: every byte comes back as its echo.
    EXPECT_EQ(link.Command("ID\r", 500), "");
    link.Close();

    // Copied into an int, not bound as a reference, so the later comparison is with the count from
    // before the two refused names.
    int contexts = Fake<int>("fake_ftdi_contexts_made");
    WinUtil::CD2XXFile adapter;
    EXPECT_FALSE(adapter.Open("USB"));
    EXPECT_FALSE(adapter.Open("USB0"));
    EXPECT_EQ(Fake<int>("fake_ftdi_contexts_made"), contexts) << "a name without a number never reaches the library";
    EXPECT_FALSE(adapter.Open("USB3")) << "only two adapters are free";
    ASSERT_TRUE(adapter.Open("USB1"));
    EXPECT_EQ(Fake<int>("fake_ftdi_opened_address"), 2);
    char byte;
    EXPECT_EQ(adapter.Read(&byte, 1, 0), 0) << "an empty queue answers at once";
    EXPECT_TRUE(adapter.SetBaudRate(28800));
    EXPECT_EQ(adapter.GetBaudRate(), 28800);
}

}  // namespace

namespace {

TEST(SerialPorts, AFailedComCallNamesTheLineErrorsThatCameWithIt)
{
    using Port = Platform::SerialPort;
    // The system's text for the code comes first and is left out for code 0, then one line for
    // each line error. Their order is fixed: break comes before parity though the flags are given
    // the other way round. A busy or absent device gets a line of advice.
    const struct {
        int code;
        unsigned errors;
        const char* text;
    } cases[] = {
        {EIO, Port::FRAME, "Input/output error\nThe hardware detected a framing error."},
        {EIO, Port::PARITY | Port::BREAK,
         "Input/output error\nThe hardware detected a break condition.\nThe hardware detected a parity error."},
        {0, Port::OVERRUN, "A character-buffer overrun has occurred. The next character is lost."},
        {EBUSY, 0, "Device or resource busy\nAnother program is using the port."},
        {ENOENT, 0, "No such file or directory\nThe device is not present: check that it is plugged in."},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(WinUtil::CCommFile::FailureText(entry.code, entry.errors, "COM3"), entry.text) << entry.text;
}

// A refusal gets the advice for the device the port opens, the same words
// that a connection reports: for a node only root may open, joining
// "dialout" is not offered as if it were enough.
TEST(SerialPorts, ARefusedPortGetsTheAdviceForItsDevice)
{
    // The error code is passed in, so nothing is opened and the test runs as any user. The advice
    // comes from the owner and mode of the path, and /root normally belongs to root with no access
    // for others.
    const std::string text = WinUtil::CCommFile::FailureText(EACCES, 0, "/root").c_str();
    EXPECT_EQ(text.rfind("Permission denied\nYou are not allowed to use /root. Only the user \"root\" may open it.", 0),
              0u)
        << text;
    EXPECT_EQ(text.find("Serial ports are open to members"), std::string::npos) << text;
}

}  // namespace
