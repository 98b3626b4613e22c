/*
 * Checks how progress percentages are computed, when a report is passed on and what a console then
 * shows. Util::ReportProgress and Util::ReportStreamProgress hand a report to the calling thread's
 * reporter only if its percentage differs from the last one, so the tests feed in sequences of
 * counts and compare what comes out. RecordingReporter keeps the reports in memory, while Console
 * and RedirectedStandardOutput let the stock reporter meet a pseudo-terminal or a plain file.
 * Descriptor 1 belongs to the whole process, so the tests that redirect it do so in a thread they
 * join before looking at the result.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "MemoryStream.h"
#include "foundation/File.h"
#include "foundation/Progress.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

namespace {

// Records what reaches it, as the operation dialog's receiver does.
class RecordingReporter : public Util::ProgressReporter {
public:
    void Report(std::uint64_t done, std::uint64_t total, const char* text) override
    {
        // GetPercent falls back on lastPercent when the counts make no sense, so an override of
        // Report has to store the new percentage itself.
        lastPercent = GetPercent(done, total);
        calls.push_back(Util::String::Format("%llu/%llu %s", static_cast<unsigned long long>(done),
                                             static_cast<unsigned long long>(total), text));
    }
    std::vector<std::string> calls;
};

// Points descriptor 1 somewhere else for the length of a test.
class RedirectedStandardOutput {
public:
    // The initializer duplicates the old descriptor 1 before the body's dup2 replaces it. In the
    // other order the original output could not be restored.
    explicit RedirectedStandardOutput(int target) : saved(::dup(STDOUT_FILENO)) { ::dup2(target, STDOUT_FILENO); }
    // Puts back what the constructor found, so nested redirections must end in reverse order, as
    // locals of one scope do.
    ~RedirectedStandardOutput()
    {
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }

private:
    int saved;
};

// A pseudo-terminal whose slave side stands in for a console.
class Console {
public:
    Console()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // On failure slave stays -1, IsReady answers false and the tests skip themselves.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return;
        // The master is set not to block, because Take reads until nothing is left while the slave
        // is still open. A blocking read would wait there for more output.
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Console()
    {
        ::close(slave);
        ::close(master);
    }
    bool IsReady() const { return slave >= 0; }
    int Slave() const { return slave; }
    // Empties the terminal, so a second call returns only what was written since the first.
    std::string Take()
    {
        std::string text;
        char buffer[256];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    int master = -1;
    int slave = -1;
};

TEST(ProgressTest, PercentIsRoundedDownAndKeptWhenUndefined)
{
    Util::ProgressReporter reporter;
    struct Case {
        std::uint64_t done;
        std::uint64_t total;
        unsigned percent;
    };
    // 1500 of 20000 is 7.5 percent and becomes 7. Half of the largest 64-bit count lies just under
    // 50 percent and gives 49, where multiplying the count by 100 first would overflow.
    const Case cases[] = {
        {0, 1000, 0}, {9, 1000, 0}, {10, 1000, 1}, {1500, 20000, 7}, {1000, 1000, 100},
        {~0ULL / 2, ~0ULL, 49},  // no overflow on huge counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(reporter.GetPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;

    RecordingReporter recording;
    recording.Report(30, 100, "");
    EXPECT_EQ(recording.GetPercent(5, 0), 30U) << "a total of 0 keeps the last percentage";
    EXPECT_EQ(recording.GetPercent(101, 100), 30U) << "more than done keeps the last percentage";
}

TEST(ProgressTest, UnchangedPercentagesNeverReachTheReporter)
{
    RecordingReporter recording;
    Util::PushProgressReporter scope(recording);
    EXPECT_EQ(&Util::GetProgressReporter(), &recording);
    // The last percentage starts at 0, so 0, 5 and 9 of 1000 are dropped as unchanged. 10 gives 1
    // percent and is reported, 15 is still 1 percent, and 20 gives 2.
    for (std::uint64_t done : {0, 5, 9, 10, 15, 20})
        Util::ReportProgress(done, 1000, "Step %d", static_cast<int>(done));
    // More than the total keeps the last percentage, here 2, so this counts as unchanged and is
    // dropped.
    Util::ReportProgress(2000, 1000);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"10/1000 Step 10", "20/1000 Step 20"}));

    TestSupport::MemoryStream stream(std::string(200, 'x'), Util::Stream::FORMAT_NONE);
    // SetPosition takes bits, while the reports count bytes: this is byte 100 of 200.
    stream.SetPosition(100 * 8);
    Util::ReportStreamProgress(stream, "Copying %s", "x");
    // The position has not moved since the 50 percent report, so this call adds nothing. That
    // leaves four calls after the one at the end of the stream.
    Util::ReportStreamProgress(stream);
    stream.SetPosition(200 * 8);
    Util::ReportStreamProgress(stream);
    EXPECT_EQ(recording.calls.back(), "200/200 ");
    EXPECT_EQ(recording.calls.size(), 4U);
    EXPECT_EQ(recording.calls[2], "100/200 Copying x");

    auto folder = TestSupport::MakeScratchFolder("progress");
    Util::File file((folder / "image.bin").c_str(), Util::File::CREATE);
    file.Write(std::string(10, 'x').data(), 10);
    file.SetPosition(5 * 8);
    // Going from 100 percent back to 50 is a change too, so the report for the new stream gets
    // through.
    Util::ReportStreamProgress(file);
    EXPECT_EQ(recording.calls.back(), "5/10 Reading image.bin") << "a file names itself without its folder";
}

TEST(ProgressTest, ReportersArePerThread)
{
    RecordingReporter mine;
    Util::ProgressReporter* previous = Util::SetProgressReporter(&mine);
    Util::ProgressReporter* seenByOtherThread = nullptr;
    // The join comes before the comparison, so the pointer written by the other thread can be read
    // without a race.
    std::thread([&] { seenByOtherThread = &Util::GetProgressReporter(); }).join();
    EXPECT_NE(seenByOtherThread, &mine);
    Util::RestoreProgressReporter();
    EXPECT_EQ(&Util::GetProgressReporter(), previous);
}

TEST(ProgressTest, WithoutAConsoleNothingShowsButThePercentageAdvances)
{
    const auto file = TestSupport::MakeScratchFolder("progress") / "stdout.txt";
    const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(target, 0);
    std::thread([&] {
        RedirectedStandardOutput redirect(target);
        Util::ProgressReporter& reporter = Util::GetProgressReporter();
        reporter.Report(10, 1000, "Reading");
        // The percentage is stored even though nothing is printed, so code that polls it works
        // without a console.
        EXPECT_EQ(reporter.GetLastPercent(), 1U);
    }).join();
    ::close(target);
    EXPECT_EQ(TestSupport::ReadFile(file), "");
}

TEST(ProgressTest, ConsoleLinesOverwriteEachOther)
{
    Console console;
    if (!console.IsReady())
        GTEST_SKIP() << "no pseudo-terminal available";
    std::string shown;
    // A thread of its own, so that its standard output stream and reporter are fresh.
    std::thread([&] {
        RedirectedStandardOutput redirect(console.Slave());
        Util::ProgressReporter reporter;
        Util::PushProgressReporter scope(reporter);
        // Only the last of these four counts reaches a new percentage, so "1%" is printed once.
        for (std::uint64_t done : {0, 5, 9, 10})
            Util::ReportProgress(done, 1000);
        Util::ReportProgress(50, 100, "Copying");
        Util::ReportProgress(1500, 20000, "Reading %s", "x");
    }).join();
    shown = console.Take();
    // Each new line first blanks the one before it: a carriage return, as many spaces as it had
    // characters, and another carriage return. "1%" takes 2 spaces and "[50%] Copying" takes 13.
    EXPECT_EQ(shown, "1%\r  \r[50%] Copying\r             \r[7%] Reading x 1,500/20,000");
}

TEST(ProgressTest, ConsoleReportsCheckedOnceShowWhereStandardOutputWasWhenChecked)
{
    Console console;
    if (!console.IsReady())
        GTEST_SKIP() << "no pseudo-terminal available";
    const auto file = TestSupport::MakeScratchFolder("progress") / "stdout.txt";
    const int notConsole = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(notConsole, 0);
    struct Case {
        const char* name;
        int checkedOn;
        int reportedOn;
        const char* shown;
    };
    // The third case separates the two moments: the check finds a file, so nothing is shown
    // although descriptor 1 is a console by the time of the reports.
    const Case cases[] = {
        {"a console", console.Slave(), console.Slave(), "1%\r  \r[50%] Copying"},
        {"a file", notConsole, notConsole, ""},
        {"a file, then a console", notConsole, console.Slave(), ""},
    };
    for (const Case& c : cases) {
        unsigned lastPercent = 0;
        // A thread of its own, so that its standard output stream is fresh.
        std::thread([&] {
            // The order of these three locals is the point of the test: redirect, check, then
            // redirect again. On leaving the scope the second redirection is undone first, which
            // gives descriptor 1 back in the right order.
            RedirectedStandardOutput checkedOn(c.checkedOn);
            const Util::ConsoleCheckedOnce checked;
            RedirectedStandardOutput reportedOn(c.reportedOn);
            Util::ProgressReporter reporter;
            Util::PushProgressReporter scope(reporter);
            Util::ReportProgress(10, 1000);
            Util::ReportProgress(50, 100, "Copying");
            lastPercent = reporter.GetLastPercent();
        }).join();
        // Take also drains the terminal, so the next case starts with an empty one.
        EXPECT_EQ(console.Take(), c.shown) << c.name;
        EXPECT_EQ(lastPercent, 50U) << c.name;
    }
    ::close(notConsole);
    EXPECT_EQ(TestSupport::ReadFile(file), "");
}

}  // namespace
