/*
 * Turns done-out-of-total reports into percentage lines through a per-thread receiver.
 * ReportProgress and ReportStreamProgress first ask ReporterForChange whether the percentage
 * moves, format text only then, and hand it to Report, which stores the new percentage and may
 * print a line. Threads that set no reporter use one default object, so they share its last
 * percentage too. The base reporter goes on storing percentages while its console output is
 * switched off.
 */
#include "foundation/Progress.h"

#include <cerrno>

#include "foundation/File.h"
#include "foundation/StandardOutput.h"
#include "foundation/Stream.h"

namespace Util {

namespace {

ProgressReporter defaultReporter;
thread_local ProgressReporter* currentReporter = nullptr;
thread_local ProgressReporter* rememberedReporter = nullptr;
// What the thread's innermost ConsoleCheckedOnce found: -1 while none is made.
thread_local int consoleChecked = -1;
std::atomic<bool> progressOffTheConsole{false};

// The current reporter when done out of total changes its percentage, otherwise
// null, so that callers skip formatting text for reports that would be dropped.
ProgressReporter* ReporterForChange(std::uint64_t done, std::uint64_t total)
{
    ProgressReporter& reporter = GetProgressReporter();
    return reporter.GetPercent(done, total) == reporter.GetLastPercent() ? nullptr : &reporter;
}

}  // namespace

unsigned ProgressReporter::GetPercent(std::uint64_t done, std::uint64_t total) const
{
    if (!Check(total != 0))
        return lastPercent;
    // The product is taken in 128 bits because done * 100 could overflow 64. A slight overshoot
    // still rounds down to 100 (201 of 200), while 202 of 200 gives 101 and keeps the last
    // percentage.
    const auto percent = static_cast<unsigned __int128>(done) * 100 / total;
    return percent > 100 ? lastPercent.load() : static_cast<unsigned>(percent);
}

void ProgressReporter::Report(std::uint64_t done, std::uint64_t total, const char* text)
{
    const unsigned percent = GetPercent(done, total);
    // The exchange is atomic: when two threads bring the same new percentage together, the second
    // finds it stored and stops. The starting value is 0, so a first report of 0% is dropped.
    if (lastPercent.exchange(percent) == percent || consoleChecked == 0 || progressOffTheConsole.load())
        return;
    String line;
    if (text && *text) {
        line = String::Format("[%u%%] %s", percent, text);
        // With a total of 100 the counts would only repeat the percentage; 50 of 200 gives "[25%]
        // text 50/200".
        if (total != 100)
            line += String::Format(" %s/%s", FormatThousands(static_cast<long long>(done)).c_str(),
                                   FormatThousands(static_cast<long long>(total)).c_str());
    } else {
        line = String::Format("%u%%", percent);
    }
    ShowProgressLine(line);
}

ProgressReporter& GetProgressReporter()
{
    if (!currentReporter) {
        const int savedError = errno;
        currentReporter = &defaultReporter;
        errno = savedError;
    }
    return *currentReporter;
}

ProgressReporter* SetProgressReporter(ProgressReporter* reporter)
{
    ProgressReporter* previous = &GetProgressReporter();
    // One slot is remembered, not a stack: a second call overwrites it, so nested changes must put
    // back the returned pointer instead. Null makes the next lookup fall back to the default.
    currentReporter = reporter;
    rememberedReporter = previous;
    return previous;
}

void RestoreProgressReporter()
{
    if (Check(rememberedReporter != nullptr))
        currentReporter = rememberedReporter;
}

ConsoleCheckedOnce::ConsoleCheckedOnce() : previous(consoleChecked)
{
    const int savedError = errno;
    consoleChecked = ShowsProgressLines() ? 1 : 0;
    errno = savedError;
}

ConsoleCheckedOnce::~ConsoleCheckedOnce()
{
    consoleChecked = previous;
}

void KeepProgressOffTheConsole()
{
    progressOffTheConsole = true;
}

void ReportProgress(std::uint64_t done, std::uint64_t total, const char* format, ...)
{
    ProgressReporter* reporter = ReporterForChange(done, total);
    if (!reporter)
        return;
    va_list arguments;
    va_start(arguments, format);
    EndArguments end(arguments);
    const String text = format ? String::FormatV(format, arguments) : String();
    reporter->Report(done, total, text.c_str());
}

void ReportStreamProgress(Stream& stream, const char* format, ...)
{
    const std::uint64_t done = stream.GetPosition();
    const std::uint64_t total = stream.GetByteSize();
    ProgressReporter* reporter = ReporterForChange(done, total);
    if (!reporter)
        return;
    va_list arguments;
    va_start(arguments, format);
    EndArguments end(arguments);
    String text;
    // Without a format a file is named as "Reading ..." and other streams show the bare
    // percentage.
    if (format)
        text = String::FormatV(format, arguments);
    else if (const File* file = dynamic_cast<const File*>(&stream))
        text = String::Format("Reading %s", file->GetName().GetFileName().c_str());
    reporter->Report(done, total, text.c_str());
}

}  // namespace Util
