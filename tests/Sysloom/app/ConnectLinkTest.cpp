// An operation's first step over the real link: the product's boot loader on
// a pseudo-terminal, with every way the connection can fail and its texts.

#include "platform/SerialPortNames.h"
#include "BootLoader.h"
#include "app/ProductConnection.h"
#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "foundation/CommFile.h"
#include "foundation/Exception.h"
#include "foundation/PortPermission.h"
#include "foundation/Stream.h"
#include "foundation/SystemErrorException.h"
#include "model/ModelTest.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// What the connection reported, by level, and what it printed.
class Reports : public Util::Stream {
public:
    Reports() : Stream(unsigned{CREATE} | FORMAT_TEXT), push(*this) {}
    void Report(const char* text, int level) override { lines.push_back({level, text}); }
    void WriteAt(std::uint64_t, const void* bytes, std::size_t count) override
    {
        printed.append(static_cast<const char*>(bytes), count);
    }

    struct Line {
        int level;
        std::string text;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines;
    std::string printed;

private:
    Util::PushCurrentStream push;
};

// A link whose port refuses this user, as a device of another group does. The
// error travels in the exception: errno is gone by the time it is caught.
class RefusingLink : public MFCUtil::COrletFile {
public:
    void Open(const char* portName, bool, bool) override
    {
        Util::SystemErrorException refusal(
            (Util::String::Format("Could not open %s.\n", portName) + WinUtil::CCommFile::FailureText(EACCES, 0, portName))
                .c_str(),
            EACCES);
        errno = 0;
        throw refusal;
    }
};

class ConnectLinkTest : public ModelTest {
protected:
    // Connects to a product answering "ID" with identity; the message of the
    // exception, or "connected".
    std::string Connect(const std::string& identity, CProduct* product, bool answers = true)
    {
        TestSupport::SimulatedProduct simulated(identity);
        Platform::ScopedClock clock{simulated.Clock()};
        TestSupport::BootLoader::Options options;
        options.idAnswer = identity.substr(0, identity.find('\r'));
        TestSupport::BootLoader loader(simulated, options);
        if (!answers)
            loader.GetFaults()->silent = true;
        port = simulated.SlavePath();
        MFCUtil::COrletFile link;
        std::string outcome = "connected";
        try {
            ConnectLink(link, LinkSettings{19200, 40}, product, port.c_str(), true, [] { ++noProductCalls; });
        } catch (const Util::Exception& exception) {
            outcome = exception.GetMessage();
        }
        link.Close(true);
        return outcome;
    }

    Reports reports;
    std::string port;
    static inline int noProductCalls = 0;
};

const char* const kAdvice =
    " Please ensure an Orvane %s is connected to your computer, check the RS232 connection, turn the power to the "
    "product off and on again and then retry. Please note that this version of the Configuration Program cannot "
    "be used with Kalvo series version 3 or Dalmor series products.";

TEST_F(ConnectLinkTest, TheRightProductIsConnectedWithTwoReports)
{
    CProduct* mirta = Make(ProductRoles::Mirta());
    EXPECT_EQ(Connect("9MR10\rS/N AB123456", mirta), "connected");
    EXPECT_EQ(reports.printed.substr(0, reports.printed.find_first_of("\r\n")),
              "Establishing contact with the product using " + port + "...");
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0].level, 0);
    EXPECT_EQ(reports.lines[0].text, "The product connected to " + port + " is an Orvane 9MR10");
}

TEST_F(ConnectLinkTest, NoProductUnknownProductAndWrongProductSayWhatIsWrong)
{
    noProductCalls = 0;
    CProduct* mirta = Make(ProductRoles::Mirta());
    const std::string name = mirta->GetDefaultName().c_str();

    EXPECT_EQ(Connect("", mirta, false), "No product was detected." + std::string(Util::String::Format(kAdvice, name.c_str()).c_str()));
    EXPECT_EQ(Connect("ZZQ77\rS/N 1", nullptr),
              "The product connected to your computer is unrecognized." +
                  std::string(Util::String::Format(kAdvice, "product").c_str()));
    EXPECT_EQ(noProductCalls, 2);
    EXPECT_EQ(Connect("9KL30\rS/N 2", mirta),
              "The product connected to your computer is an Orvane " +
                  std::string(CProductType::GetName(FindProductTypeByIdentity(Util::ProductID("9KL30"))).c_str()) +
                  ". Please connect an Orvane " + name + " to your computer and retry.");
}

TEST_F(ConnectLinkTest, APortWithoutPermissionTellsHowToGetAccessInsteadOfTheCable)
{
    RefusingLink link;
    std::string outcome;
    try {
        ConnectLink(link, LinkSettings{}, nullptr, "COM3", true);
    } catch (const Util::Exception& exception) {
        outcome = exception.GetMessage();
    }
    EXPECT_EQ(outcome, "");
    ASSERT_EQ(reports.lines.size(), 1u) << reports.lines.back().text;
    EXPECT_EQ(reports.lines[0].level, 2);
    EXPECT_EQ(reports.lines[0].text, WinUtil::PortPermissionText("COM3").c_str());
    EXPECT_NE(reports.lines[0].text.find("You are not allowed to use COM3 (" + Platform::CurrentSerialRoots().dev +
                                         "/ttyS2)."),
              std::string::npos)
        << "the message names the port's device";
    EXPECT_NE(reports.lines[0].text.find("adduser"), std::string::npos);
}

// A device of the sandbox with the owner, group and mode given; the group's
// name, or "" for the system's own group.
struct Device {
    Device(const char* name, gid_t group, mode_t mode) : path(std::string(std::getenv("ORVANE_SANDBOX")) + "/" + name)
    {
        std::ofstream(path).put('\0');
        EXPECT_EQ(::chown(path.c_str(), ::geteuid(), group), 0) << std::strerror(errno);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    }
    ~Device() { std::remove(path.c_str()); }
    std::string path;
};

// A group other than the system's own that this process may give a file to:
// its own primary group, or for root the serial ports' usual group.
gid_t OrdinaryGroup()
{
    if (::getegid() != 0)
        return ::getegid();
    const struct group* dialout = ::getgrnam("dialout");
    return dialout ? dialout->gr_gid : 20;
}

std::string GroupName(gid_t id)
{
    const struct group* entry = ::getgrgid(id);
    return entry ? entry->gr_name : "";
}

TEST_F(ConnectLinkTest, PermissionAdviceNamesOnlyAGroupThatMayOpenThePort)
{
    const gid_t ordinary = OrdinaryGroup();
    const std::string name = GroupName(ordinary);
    ASSERT_FALSE(name.empty());

    const Device shared("ttyShared", ordinary, 0660);
    const std::string sharedText = WinUtil::PortPermissionText(shared.path.c_str()).c_str();
    EXPECT_EQ(sharedText.rfind("You are not allowed to use " + shared.path + ".", 0), 0u) << sharedText;
    EXPECT_NE(sharedText.find("sudo adduser $USER " + name + ")"), std::string::npos) << sharedText;

    // The group may not read and write: joining it would not help.
    const Device ownerOnly("ttyOwner", ordinary, 0600);
    const std::string ownerText = WinUtil::PortPermissionText(ownerOnly.path.c_str()).c_str();
    EXPECT_EQ(ownerText.find("open to members of the \"" + name + "\" group"), std::string::npos) << ownerText;
    EXPECT_NE(ownerText.find("Only the user \"" + std::string(::getpwuid(::geteuid())->pw_name) + "\" may open it."),
              std::string::npos)
        << ownerText;
    EXPECT_NE(ownerText.find("udev rule"), std::string::npos) << ownerText;

    // A device of the system's own user and group, as /dev/ttyS0 may be: the
    // folder /root has that owner and group and no group access.
    const std::string rootText = WinUtil::PortPermissionText("/root").c_str();
    EXPECT_EQ(rootText.find("adduser $USER root"), std::string::npos) << rootText;
    EXPECT_NE(rootText.find("Only the user \"root\" may open it."), std::string::npos) << rootText;
    EXPECT_NE(rootText.find("\"dialout\" group"), std::string::npos) << rootText;

    // A device that cannot be looked at: what an administrator can do.
    const std::string unknownText = WinUtil::PortPermissionText("/nonexistent/ttyS9").c_str();
    EXPECT_NE(unknownText.find("udev rule"), std::string::npos) << unknownText;
}

TEST_F(ConnectLinkTest, ASimulatedProductIsNamedInsteadOfAPort)
{
    struct Simulation {
        Simulation() { MFCUtil::COrletFile::SetSimulation("9TV40", 0, 0); }
        ~Simulation() { MFCUtil::COrletFile::SetSimulation("", 0, 0); }
    } simulation;
    MFCUtil::COrletFile link;
    ConnectLink(link, LinkSettings{}, nullptr, "COM1", true);
    link.Close(true);
    EXPECT_EQ(reports.printed.substr(0, reports.printed.find_first_of("\r\n")),
              "Establishing contact with the simulated 9TV40...");
    ASSERT_EQ(reports.lines.size(), 2u);
    EXPECT_EQ(reports.lines[1].text, "The simulated product is an Orvane 9TV40");
    for (const Reports::Line& line : reports.lines)
        EXPECT_EQ(line.text.find("COM1"), std::string::npos) << line.text;
}

// A port whose device is absent (an adapter unplugged, kept as the user's
// port by its COM name or its path) says so, with the cable help.
TEST_F(ConnectLinkTest, APortThatCannotBeOpenedGivesTheReasonAndTheCableHelp)
{
    const std::string dev = std::string(std::getenv("ORVANE_SANDBOX")) + "/dev";
    const Platform::SerialRoots roots = Platform::CurrentSerialRoots();
    Platform::SetSerialRoots({dev, dev + "/../sys"});
    for (const std::string& port : {std::string("/nonexistent/tty"), std::string("COM10")}) {
        SCOPED_TRACE(port);
        reports.lines.clear();
        const std::string shown = port == "COM10" ? "COM10 (" + dev + "/ttyUSB1)" : port;
        MFCUtil::COrletFile link;
        EXPECT_THROW(ConnectLink(link, LinkSettings{}, nullptr, port.c_str(), true), Util::Exception);
        ASSERT_EQ(reports.lines.size(), 2u);
        EXPECT_EQ(reports.lines[0].level, 2);
        EXPECT_NE(reports.lines[0].text.find("Could not open " + shown + "."), std::string::npos)
            << reports.lines[0].text;
        EXPECT_NE(reports.lines[0].text.find("The device is not present"), std::string::npos) << reports.lines[0].text;
        EXPECT_EQ(reports.lines[1].level, 0);
        EXPECT_EQ(reports.lines[1].text.rfind("Please:\n1. Check that the product is connected to your computer on " +
                                                  shown + " using a serial cable of the correct type.",
                                              0),
                  0u)
            << reports.lines[1].text;
    }
    Platform::SetSerialRoots(roots);
}

}  // namespace
