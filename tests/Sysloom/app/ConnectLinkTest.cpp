// An operation's first step over the real link: the product's boot loader on
// a pseudo-terminal, with every way the connection can fail and its texts.

#include "BootLoader.h"
#include "app/ProductConnection.h"
#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "foundation/CommFile.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/ModelTest.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cerrno>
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

// A link whose port refuses this user, as a device of another group does.
class RefusingLink : public MFCUtil::COrletFile {
public:
    void Open(const char* portName, bool, bool) override
    {
        errno = EACCES;
        throw Util::Exception(
            (Util::String::Format("Could not open %s.\n", portName) + WinUtil::CCommFile::FailureText(EACCES, 0))
                .c_str());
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
    " Please ensure a Orvane %s is connected to your computer, check the RS232 connection, turn the power to the "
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
    EXPECT_EQ(reports.lines[0].text, "The product connected to " + port + " is a Orvane 9MR10");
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
              "The product connected to your computer is a Orvane " +
                  std::string(CProductType::GetName(FindProductTypeByIdentity(Util::ProductID("9KL30"))).c_str()) +
                  ". Please connect a Orvane " + name + " to your computer and retry.");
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
    EXPECT_EQ(reports.lines[0].text, PortPermissionText("COM3").c_str());
    EXPECT_NE(reports.lines[0].text.find("You are not allowed to use COM3."), std::string::npos);
    EXPECT_NE(reports.lines[0].text.find("adduser"), std::string::npos);
}

TEST_F(ConnectLinkTest, APortThatCannotBeOpenedGivesTheReasonAndTheCableHelp)
{
    MFCUtil::COrletFile link;
    EXPECT_THROW(ConnectLink(link, LinkSettings{}, nullptr, "/nonexistent/tty", true), Util::Exception);
    ASSERT_EQ(reports.lines.size(), 2u);
    EXPECT_EQ(reports.lines[0].level, 2);
    EXPECT_EQ(reports.lines[1].level, 0);
    EXPECT_EQ(reports.lines[1].text.rfind("Please:\n1. Check that the product is connected to your computer on "
                                          "/nonexistent/tty using a serial cable of the correct type.",
                                          0),
              0u);
}

}  // namespace
