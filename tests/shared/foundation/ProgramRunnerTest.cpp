/*
 * Checks the frame that runs a program's body: help switches, option parsing, limits on positional
 * arguments, the exit status and environment lookup. A helper builds an argument list, runs a
 * recording body and keeps the status and the printed text for the tests to compare. Control
 * reaches the body only when the arguments are accepted; otherwise the frame prints and returns by
 * itself. Inside the body, reports and exceptions decide the status.
 */
#include "foundation/ProgramRunner.h"

#include "foundation/Stream.h"
#include "foundation/Version.h"
#include "MemoryStream.h"
#include "ReportText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using TestSupport::MemoryStream;
using TestSupport::WithoutCR;

namespace {

// Runs a program whose body records its arguments and can report or throw,
// with everything it prints collected.
struct ProgramRun {
    std::string output;
    // The starting value differs from the statuses 0, 1 and 2 expected below, so a run that never
    // stored its result would show.
    int status = -99;
    bool bodyRan = false;
    std::vector<std::string> arguments;

    // The whole run happens in the constructor, so a test reads the fields as soon as the object
    // exists. The default work does nothing.
    ProgramRun(std::vector<const char*> argv, const char* synopsis = "tool <in> [out]", bool verbose = false,
        const std::function<void()>& work = [] {})
    {
        argv.insert(argv.begin(), "tool");
        MemoryStream stream(MemoryStream::FORMAT_TEXT);
        {
            // The memory stream is current just for this block, and it is closed after the block
            // and before its bytes are copied.
            Util::PushCurrentStream current(stream);
            bool quick = false;
            Util::Options options;
            options.Add("quick", Util::BoolOption(&quick, false), "work fast");
            status = Util::RunProgram(
                [&](Util::Options&, const Util::Vector<Util::String>& positional) {
                    // The call and its arguments are recorded before work runs, so they are kept
                    // even when work throws.
                    bodyRan = true;
                    arguments.assign(positional.begin(), positional.end());
                    work();
                },
                static_cast<int>(argv.size()), argv.data(), nullptr, synopsis, options, verbose);
        }
        stream.Close();
        output = WithoutCR(stream.bytes);
    }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ProgramRunner, HelpArgumentsPrintAndEndTheRun)
{
    // The version text is asked for at run time, so the expected output follows the build under
    // test.
    const std::string version = Util::Version::GetProgramVersionText();
    for (const char* help : {"-?", "--help"}) {
        // The help switch comes after a valid positional argument, yet it ends the run without
        // calling the body.
        ProgramRun run({"a", help});
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.bodyRan);
        // The frame adds its own two switches to the listing, ahead of the option the caller put
        // in the table.
        EXPECT_EQ(run.output, "tool " + version + "\nUsage: tool <in> [out]\n" +
                                  " [-?]                            (Output usage message)\n"
                                  " [-?v]                           (Output version number and build information)\n"
                                  " [-quick]                        (Work fast)\n")
            << help;
    }

    ProgramRun versions({"-?v"});
    EXPECT_EQ(versions.status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_TRUE(versions.output.rfind("tool " + version + ":\n", 0) == 0) << versions.output;
    EXPECT_TRUE(Contains(versions.output, "\n    Compiler Version   ")) << versions.output;
    EXPECT_TRUE(Contains(versions.output, "\n    Executable         ")) << versions.output;
    EXPECT_FALSE(Contains(versions.output, "    Version ")) << versions.output;

    // This form prints the usage as XHTML, with the placeholder from the synopsis set in italics
    // and without its angle brackets.
    ProgramRun page({"-?h"});
    EXPECT_EQ(page.status, 0);
    EXPECT_TRUE(Contains(page.output, "<h2>Usage</h2>")) << page.output;
    EXPECT_TRUE(Contains(page.output, "<span>tool</span>")) << page.output;
    EXPECT_TRUE(Contains(page.output, "<span style=\"font-style:italic\">in</span>")) << page.output;
    EXPECT_TRUE(Contains(page.output, "<span style=\"font-style:italic\">argument...</span>")) << page.output;
    EXPECT_TRUE(Contains(page.output, "<h2>Optional Arguments</h2>")) << page.output;
}

TEST(ProgramRunner, ExitStatusFollowsTheReports)
{
    // The switch stands after the positional argument and is taken out, so the body sees just "a".
    ProgramRun fine({"a", "-quick"});
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.arguments, std::vector<std::string>{"a"});

    // An error in the arguments gives status 1 and repeats the usage, and the body is not run. An
    // exception from the body gives 2.
    ProgramRun unknown({"a", "-slow"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_FALSE(unknown.bodyRan);
    EXPECT_TRUE(Contains(unknown.output, "Error:   Unrecognized option \"slow\"")) << unknown.output;
    EXPECT_TRUE(Contains(unknown.output, "Usage: tool <in> [out]\n")) << unknown.output;

    // A warning alone raises the status to 1 although the body finished. The closing line is
    // checked here with verbose set, and the message is printed capitalized and with a full stop.
    ProgramRun warned({"a"}, "tool <in> [out]", true, [] { Util::ReportWarning("careful"); });
    EXPECT_EQ(warned.status, 1);
    EXPECT_TRUE(Contains(warned.output, "Warning: Careful.\n")) << warned.output;
    EXPECT_TRUE(Contains(warned.output, "\ntool completed with warnings.\n")) << warned.output;

    ProgramRun failed({"a"}, "tool <in> [out]", false, [] { throw Util::Exception("It broke."); });
    EXPECT_EQ(failed.status, 2);
    EXPECT_TRUE(Contains(failed.output, "Error:   It broke.")) << failed.output;

    ProgramRun standard({"a"}, "tool <in> [out]", false, [] { throw std::runtime_error("out of range"); });
    EXPECT_EQ(standard.status, 2);
    // A thrown int has no message to print, so a general text stands in for it.
    ProgramRun strange({"a"}, "tool <in> [out]", false, [] { throw 42; });
    EXPECT_EQ(strange.status, 2);
    EXPECT_TRUE(Contains(strange.output, "Unexpected exception.")) << strange.output;
}

TEST(ProgramRunner, PositionalLimitsFromTheSynopsis)
{
    // The limits come from the synopsis text: angle brackets need one argument, square brackets
    // allow one more, and *, + and ? mean any number, at least one and at most one. A synopsis
    // that names no arguments accepts none, so "tool" with one argument is refused with status 1.
    const struct {
        const char* synopsis;
        std::size_t count;
        bool accepted;
    } cases[] = {
        {"tool <in> [out]", 0, false}, {"tool <in> [out]", 1, true},  {"tool <in> [out]", 2, true},
        {"tool <in> [out]", 3, false}, {"tool <files>*", 0, true},    {"tool <files>*", 5, true},
        {"tool <files>+", 0, false},   {"tool <files>+", 3, true},    {"tool <file>?", 0, true},
        {"tool <file>?", 1, true},     {"tool <file>?", 2, false},    {"tool", 0, true},
        {"tool", 1, false},
    };
    for (const auto& c : cases) {
        // The parentheses matter: they make count copies of "x", where braces would try to list
        // the elements.
        std::vector<const char*> argv(c.count, "x");
        ProgramRun run(argv, c.synopsis);
        EXPECT_EQ(run.status, c.accepted ? 0 : 1) << c.synopsis << " with " << c.count;
        EXPECT_EQ(run.bodyRan, c.accepted) << c.synopsis << " with " << c.count;
    }
}

TEST(ProgramRunner, EnvironmentLookupComparesNamesWithCase)
{
    // Path and PATHEXT stand before PATH so that a match ignoring case or stopping at a shared
    // beginning would return the wrong value. The list ends with a null pointer, as the
    // environment of a process does.
    const char* environment[] = {"Path=/bin", "PATHEXT=b", "PATH=a", "NOEQUALS", "EMPTY=", nullptr};
    // The checks sit inside the body, so without this flag the test would pass if the body were
    // never called.
    bool ran = false;
    const char* argv[] = {"tool"};
    Util::Options options;
    MemoryStream stream(MemoryStream::FORMAT_TEXT);
    Util::PushCurrentStream current(stream);
    Util::RunProgram(
        [&](Util::Options&, const Util::Vector<Util::String>&) {
            ran = true;
            EXPECT_EQ(Util::GetEnvironmentValue("PATH"), "a");
            EXPECT_EQ(Util::GetEnvironmentValue("PATHEXT"), "b");
            EXPECT_EQ(Util::GetEnvironmentValue("Path"), "/bin");
            EXPECT_EQ(Util::GetEnvironmentValue("path"), "");
            EXPECT_EQ(Util::GetEnvironmentValue("NOEQUALS"), "");
            // An empty value and a missing name both give an empty text, so a caller cannot tell
            // them apart.
            EXPECT_EQ(Util::GetEnvironmentValue("EMPTY"), "");
        },
        1, argv, environment, "tool", options, false);
    EXPECT_TRUE(ran);
}
