/*
 * Runs a console program's body inside a fixed frame and turns the outcome into an exit status.
 * RunProgram splits the synopsis into words, the first being the program name; ParseAndRun takes
 * the allowed argument count from the rest, answers help arguments, parses the command line and
 * calls the body. A status of 0 or more from ParseAndRun is final; otherwise, also after an
 * escaped exception, the status comes from how the report counts changed since the start. The
 * environment list is kept for later GetEnvironmentValue calls.
 */
#include "foundation/ProgramRunner.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "foundation/TimeStamp.h"
#include "foundation/Version.h"
#include "foundation/XHTML.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>

namespace Util {
namespace {

// Only the pointer is kept, not a copy, so the list passed to RunProgram must outlive later
// lookups.
const char* const* savedEnvironment = nullptr;
std::atomic<int> exitStatus{-1};

struct PositionalLimits {
    std::size_t minimum = 0;
    std::size_t maximum = 0;
    bool unlimited = false;
};

// "convert <in> [out]" has two words after the name: the maximum is 2, and the bracket takes the
// minimum down to 1. A synopsis of just the name leaves both at 0, so any positional argument is
// refused.
PositionalLimits LimitsOf(const Vector<String>& words)
{
    PositionalLimits limits;
    if (words.size() < 2)
        return limits;
    limits.minimum = limits.maximum = words.size() - 1;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].front() == '[')
            --limits.minimum;
    }
    const char last = words.back().back();
    if (last == '*' || last == '?') {
        if (limits.minimum > 0 && words.back().front() != '[')
            --limits.minimum;
    }
    limits.unlimited = last == '*' || last == '+';
    return limits;
}

String WithoutAngles(String word)
{
    word.erase(std::remove_if(word.begin(), word.end(), [](char c) { return c == '<' || c == '>'; }), word.end());
    return word;
}

void WriteHtmlUsage(const Vector<String>& words, const Options& options)
{
    Stream& stream = GetCurrentStream();
    stream.SetFormat(Stream::FORMAT_XHTML);
    XHTML::Writer& writer = stream.GetWriter();
    writer.WriteElement("h2", "Usage");
    XHTML::Element code(writer, "code");
    for (std::size_t i = 0; i < words.size(); ++i) {
        writer.WriteElement("span", WithoutAngles(words[i]).c_str(),
                            i == 0 ? XHTML::Attributes::Empty() : XHTML::Style::Italic.GetAttributes());
    }
    writer.WriteElement("span", "argument...", XHTML::Style::Italic.GetAttributes());
    options.WriteUsage(writer);
}

void PrintBuildInformation(const String& program)
{
    Printf("%s %s:\n", program.c_str(), Version::GetProgramVersionText().c_str());
    for (const auto& [key, value] : GetBuildInfo()) {
        if (key != "Version")
            Printf("    %-18s %s\n", key.c_str(), value.c_str());
    }
}

void PrintUsageLine(const char* synopsis, const Options& options)
{
    Printf("Usage: %s\n", synopsis);
    options.PrintUsage();
}

// Answers true when a help argument was handled.
bool HandleHelp(int argc, const char* const* argv, const Vector<String>& words, const char* synopsis,
                const Options& options)
{
    // The first help argument from the left wins and other arguments are passed over unchecked, so
    // help is answered even beside options that would not parse.
    for (int i = 1; i < argc; ++i) {
        const String argument = argv[i] ? argv[i] : "";
        if (argument == "-?h") {
            WriteHtmlUsage(words, options);
            return true;
        }
        if (argument == "-?v") {
            PrintBuildInformation(words.front());
            return true;
        }
        if (argument == "-?" || argument == "--help") {
            Printf("%s %s\n", words.front().c_str(), Version::GetProgramVersionText().c_str());
            PrintUsageLine(synopsis, options);
            return true;
        }
    }
    return false;
}

int ParseAndRun(const ProgramBody& body, int argc, const char* const* argv, const char* synopsis,
                const Vector<String>& words, Options& options, bool verbose)
{
    const PositionalLimits limits = LimitsOf(words);
    // Added ahead of the help check so that the usage text can list them; HandleHelp itself
    // compares the raw arguments.
    options.Add("?", NullOption(), "output usage message");
    options.Add("?v", NullOption(), "output version number and build information");
    if (HandleHelp(argc, argv, words, synopsis, options))
        return 0;
    if (verbose) {
        Printf("%s %s %s\n", words.front().c_str(), Version::GetProgramVersionText().c_str(),
               GetBuildTime().Format("%Y-%m-%d %H:%M:%S").c_str());
    }
    Vector<String> arguments;
    try {
        options.ParseCommandLine(argc, argv, arguments, false);
    } catch (const Exception& error) {
        // A bad command line ends with 1 here, before RunProgram compares the report counts, so
        // the reported error does not make it 2.
        ReportError(error.what());
        PrintUsageLine(synopsis, options);
        return 1;
    }
    if (arguments.size() < limits.minimum || (!limits.unlimited && arguments.size() > limits.maximum)) {
        PrintUsageLine(synopsis, options);
        return 1;
    }
    body(options, arguments);
    return -1;
}

}  // namespace

int RunProgram(const ProgramBody& body, int argc, const char* const* argv, const char* const* environment,
               const char* synopsis, Options& options, bool verbose)
{
    const ReportCounts before = GetReportCounts();
    savedEnvironment = environment;
    exitStatus = -1;
    const Vector<String> words = String(synopsis).SplitWords();
    if (!Check(!words.empty()) || words.front().empty())
        return exitStatus = 2;
    int status = -1;
    try {
        status = ParseAndRun(body, argc, argv, synopsis, words, options, verbose);
    } catch (const Exception& error) {
        ReportError(error.what());
    } catch (const std::exception& error) {
        ReportError(error.what());
    } catch (...) {
        ReportError("Unexpected exception.");
    }
    if (status >= 0)
        return exitStatus = status;
    const ReportCounts after = GetReportCounts();
    // Errors outrank warnings: one new error beside three new warnings gives 2. The value also
    // picks the ending text below, so it must stay within 0 to 2.
    status = after.errors != before.errors ? 2 : after.warnings != before.warnings ? 1 : 0;
    if (verbose) {
        static const char* const endings[] = {"completed successfully", "completed with warnings", "failed"};
        Printf("%s %s.\n", words.front().c_str(), endings[status]);
    }
    return exitStatus = status;
}

String GetEnvironmentValue(const char* name)
{
    if (!savedEnvironment || !name)
        return {};
    const std::size_t length = std::strlen(name);
    for (const char* const* entry = savedEnvironment; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        // The length test keeps a name from matching a longer one: for "PATH", the '=' of
        // "PATHEXT=x" stands at 7, not 4. The first match wins.
        if (equals && static_cast<std::size_t>(equals - *entry) == length && std::strncmp(*entry, name, length) == 0)
            return equals + 1;
    }
    return {};
}

}  // namespace Util
