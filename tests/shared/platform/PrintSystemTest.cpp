// What the print system's refusal of a job reads like in the program's
// sentences, for the refusals a server gives and for no server at all.

#include "platform/PrintSystem.h"

#include "support/Sandbox.h"

#include <cups/cups.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(PrintSystem, ARefusalReadsAsPartOfASentence)
{
    const struct {
        int status;
        std::string reason;
        bool serviceAnswers;
        std::string described;
    } cases[] = {
        // The sentence ends with the program's own full stop.
        {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "Destination \"pdf\" is not accepting jobs.", true,
         "Destination \"pdf\" is not accepting jobs"},
        {IPP_STATUS_ERROR_NOT_FOUND, "The printer or class does not exist", true,
         "The printer or class does not exist"},
        {IPP_STATUS_ERROR_INTERNAL, "", true, "the print system refused the job"},
        {IPP_STATUS_ERROR_INTERNAL, ". ", true, "the print system refused the job"},
        // No service: the connection's error is not the reason.
        {IPP_STATUS_ERROR_INTERNAL, "No such file or directory", false,
         "the print service is not running or cannot be reached"},
        {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "Connection refused", true,
         "the print service is not running or cannot be reached"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Platform::DescribePrintRefusal(row.status, row.reason, row.serviceAnswers), row.described)
            << row.reason;
}

// A print service that does not run: the server's socket is missing.
TEST(PrintSystem, NoPrintServiceIsNamedAsSuch)
{
    const std::string socket = (TestSupport::MakeScratchFolder("cups") / "no-cupsd.sock").string();
    const char* before = std::getenv("CUPS_SERVER");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("CUPS_SERVER", socket.c_str(), 1);
    cupsSetServer(nullptr);  // reads CUPS_SERVER again
    EXPECT_EQ(cupsCreateJob(CUPS_HTTP_DEFAULT, "pdf", "job", 0, nullptr), 0);
    const int status = cupsLastError();
    const std::string refusal = Platform::LastPrintJobRefusal();
    if (kept)
        setenv("CUPS_SERVER", kept->c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    ASSERT_GT(status, IPP_STATUS_OK_EVENTS_COMPLETE);
    EXPECT_EQ(refusal, "the print service is not running or cannot be reached");
}

}  // namespace
