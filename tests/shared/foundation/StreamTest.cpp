/*
 * Checks how streams turn messages into reports, print lines, move and search, and how the current
 * stream is chosen. Most tests write to a MemoryStream and compare its bytes, with CountsDuring
 * measuring the reports made meanwhile. Free functions such as Util::Error write to the current
 * stream, which a PushCurrentStream guard replaces until its scope ends. The report counters are
 * shared by the process, but the current stream belongs to one thread. Line ends arrive in memory
 * streams as CR LF.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "MemoryStream.h"
#include "foundation/StandardOutput.h"
#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

using TestSupport::MemoryStream;
using Util::Stream;

namespace {

// Expected values are written in this order, so {0, 0, 1} means one error and nothing else. The
// compiler-made comparison checks the three numbers together.
struct CountDelta {
    int information;
    int warnings;
    int errors;
    bool operator==(const CountDelta&) const = default;
};

// The change of the process-wide report counters while an action runs.
template <class Action>
CountDelta CountsDuring(Action action)
{
    // The counters are never set back here, so two snapshots are subtracted and reports from
    // earlier tests do not matter. Threads started by the action must be joined inside it, or
    // their reports may miss the second snapshot.
    const Util::ReportCounts before = Util::GetReportCounts();
    action();
    const Util::ReportCounts after = Util::GetReportCounts();
    return CountDelta{static_cast<int>(after.information - before.information),
                      static_cast<int>(after.warnings - before.warnings),
                      static_cast<int>(after.errors - before.errors)};
}

TEST(ReportStreamTest, PlainTextReportsAreSentencesWithPrefixes)
{
    struct Case {
        const char* text;
        int level;
        const char* output;
        CountDelta counted;
    };
    // Text is trimmed, its first letter raised and a full stop added unless one is there: "  value
    // out of range " becomes "Value out of range.". Errors and warnings also get a prefix and an
    // empty line after them. Blank text writes nothing but still counts, while plain reports write
    // and do not count. A text of two lines is one sentence, so only its end gets the stop.
    const Case cases[] = {
        {"  value out of range ", Stream::LEVEL_ERROR, "Error:   Value out of range.\r\n\r\n", {0, 0, 1}},
        {"check the cable", Stream::LEVEL_WARNING, "Warning: Check the cable.\r\n\r\n", {0, 1, 0}},
        {"done.", Stream::LEVEL_INFO, "Done.\r\n", {1, 0, 0}},
        {"status line", Stream::LEVEL_PLAIN, "Status line.\r\n", {0, 0, 0}},
        {"", Stream::LEVEL_ERROR, "", {0, 0, 1}},
        {" \t ", Stream::LEVEL_INFO, "", {1, 0, 0}},
        {"two\nlines", Stream::LEVEL_INFO, "Two\r\nlines.\r\n", {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryStream stream;
        EXPECT_EQ(CountsDuring([&] { stream.Report(c.text, c.level); }), c.counted);
        EXPECT_EQ(stream.bytes, c.output);
    }
}

TEST(ReportStreamTest, FormattedReportsAndTheCurrentStream)
{
    MemoryStream stream;
    Util::PushCurrentStream current(stream);
    // Status and print calls leave the counters alone, which gives one information, two warnings
    // and two errors.
    const CountDelta counted = CountsDuring([] {
        Util::Error("%d failed", 3);
        Util::Warning("%s", "careful");
        Util::Info("fine");
        Util::ReportError("bad");
        Util::ReportWarning("odd");
        Util::ReportStatus("busy");
        Util::Printf("%d\n", 42);
        // Print without a line end leaves "pen" pending, and the next call completes the same line
        // to "pending". Neither call changes the text into a sentence.
        Util::Print("pen");
        Util::PrintLine("ding");
    });
    EXPECT_EQ(counted, (CountDelta{1, 2, 2}));
    EXPECT_EQ(stream.bytes,
              "Error:   3 failed.\r\n\r\nWarning: Careful.\r\n\r\nFine.\r\nError:   Bad.\r\n\r\n"
              "Warning: Odd.\r\n\r\nBusy.\r\n42\r\npending\r\n");
}

TEST(ReportStreamTest, EveryFormattedEntryPointFormatsOnceAndReportsAtItsLevel)
{
    // Members use the stream passed in and free functions the current one; the loop makes both the
    // same stream, so one comparison fits either kind. The "%d%%" row would go wrong if its result
    // "5%" were used as a format again. "%x" of 255 gives "ff", which the report raises to "Ff".
    const struct {
        const char* what;
        std::function<void(Stream&)> call;
        const char* output;
        CountDelta counted;
    } cases[] = {
        {"Stream::Printf", [](Stream& s) { s.Printf("%d%%\n", 5); }, "5%\r\n", {0, 0, 0}},
        {"Stream::Error", [](Stream& s) { s.Error("%s %u", "lost", 2u); }, "Error:   Lost 2.\r\n\r\n", {0, 0, 1}},
        {"Stream::Warning", [](Stream& s) { s.Warning("%c", 'w'); }, "Warning: W.\r\n\r\n", {0, 1, 0}},
        {"Stream::Info", [](Stream& s) { s.Info("%.1f", 2.5); }, "2.5.\r\n", {1, 0, 0}},
        {"Util::Printf", [](Stream&) { Util::Printf("%s\n", "x"); }, "x\r\n", {0, 0, 0}},
        {"Util::Error", [](Stream&) { Util::Error("%x", 255u); }, "Error:   Ff.\r\n\r\n", {0, 0, 1}},
        {"Util::Warning", [](Stream&) { Util::Warning("%05d", 42); }, "Warning: 00042.\r\n\r\n", {0, 1, 0}},
        {"Util::Info", [](Stream&) { Util::Info("%s", ""); }, "", {1, 0, 0}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        MemoryStream stream;
        Util::PushCurrentStream current(stream);
        EXPECT_EQ(CountsDuring([&] { entry.call(stream); }), entry.counted);
        EXPECT_EQ(stream.bytes, entry.output);
    }
}

// A stream whose device fails on demand, as a full disk does.
class FailingStream : public MemoryStream {
public:
    // The name passed on is what reports put before the message, as in "Failing: the disk is
    // full."
    explicit FailingStream(int format) : MemoryStream(format, "failing") {}
    void WriteAt(std::uint64_t bytePosition, const void* data, std::size_t count) override
    {
        // Throws before anything is stored, so the bytes stay as they were.
        if (failing)
            throw Util::Exception("failing: the disk is full");
        MemoryStream::WriteAt(bytePosition, data, count);
    }
    // Off at first, so that a test can prepare the stream before it lets writes fail.
    bool failing = false;
};

// Guards clean up in their destructors, which must not throw: a failure there
// is reported as an error, on the current stream or, when that is the failing
// stream itself, on the trace stream.
TEST(ReportStreamTest, GuardsThatCannotCleanUpReportItInsteadOfThrowing)
{
    const struct {
        const char* guard;
        // Takes the stream as an argument because the same failure runs twice, against different
        // current streams.
        std::function<void(FailingStream&)> failInScope;
        const char* reported;
    } cases[] = {
        {"a position guard over a stream that became shorter",
         [](FailingStream& stream) {
             stream.Write("0123456789", 10);
             // The guard remembers byte 10. After the cut to 2 bytes that position no longer
             // exists, so going back fails when the lambda ends. The message gives positions as
             // byte and bit, hence 10.0.
             Stream::PushPosition keep(stream);
             stream.SetPosition(2 * 8);
             stream.Truncate();
         },
         "Error:   Failing: error setting position to 10.0 (stream size is 2.0).\r\n\r\n"},
        {"an element whose end tag cannot be written",
         [](FailingStream& stream) {
             Util::XHTML::Element element(stream, "section");
             // Set after the element was opened, so that only the end tag, written by the
             // destructor, meets the failure.
             stream.failing = true;
         },
         "Error:   Failing: the disk is full.\r\n\r\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.guard);
        FailingStream failing(Stream::FORMAT_XML);
        MemoryStream current;
        {
            Util::PushCurrentStream reportHere(current);
            // Exactly one error is expected: the failure is neither thrown nor swallowed, nor
            // reported twice.
            EXPECT_EQ(CountsDuring([&] { EXPECT_NO_THROW(entry.failInScope(failing)); }), (CountDelta{0, 0, 1}));
        }
        EXPECT_EQ(current.bytes, entry.reported);

        // In the second round the report has no working current stream to go to, yet it must still
        // count once and not throw.
        FailingStream alone(Stream::FORMAT_XML);
        Util::PushCurrentStream reportHere(alone);
        EXPECT_EQ(CountsDuring([&] { EXPECT_NO_THROW(entry.failInScope(alone)); }), (CountDelta{0, 0, 1}))
            << "the failing stream is the current one";
        // Lets the stream write again before it and the guard are destroyed at the end of this
        // pass.
        alone.failing = false;
    }
}

TEST(ReportStreamTest, XhtmlReportsAreBoxes)
{
    MemoryStream stream(Stream::FORMAT_XHTML);
    stream.Report("first", Stream::LEVEL_INFO);
    stream.Report("careful", Stream::LEVEL_WARNING);
    stream.Report("broken", Stream::LEVEL_ERROR);
    // Taken before the plain report, so that even a single byte added by it would show.
    const std::size_t beforeStatus = stream.bytes.size();
    stream.Report("status", Stream::LEVEL_PLAIN);
    EXPECT_EQ(stream.bytes.size(), beforeStatus) << "plain reports write nothing into a page";
    const std::string& page = stream.bytes;
    // Looks for the telling pieces one by one, so the markup around them may change without
    // breaking the test.
    for (const char* fragment : {"<p>First.</p>", "<div class=\"errorwarningbox\">",
                                 "<span class=\"warningbox\">Warning:</span>",
                                 "<span class=\"warningtext\">Careful.</span>",
                                 "<span class=\"errorbox\">Error:</span>", "<span class=\"errortext\">Broken.</span>",
                                 "<br />"}) {
        EXPECT_NE(page.find(fragment), std::string::npos) << fragment << " missing from\n" << page;
    }
    // The search finds the first break on the page, so this also shows that the information
    // paragraph before the warning has none.
    EXPECT_LT(page.find("Careful."), page.find("<br />"));
    EXPECT_EQ(page.find("Status"), std::string::npos);
}

TEST(ReportStreamTest, DoubleStreamReportsToBothAndCountsOnce)
{
    MemoryStream first;
    MemoryStream second;
    Util::DoubleStream both(&first, &second);
    // The text is written twice but is one report, so the counter must rise by one and not by two.
    EXPECT_EQ(CountsDuring([&] { both.Report("careful", Stream::LEVEL_WARNING); }), (CountDelta{0, 1, 0}));
    EXPECT_EQ(first.bytes, "Warning: Careful.\r\n\r\n");
    EXPECT_EQ(second.bytes, first.bytes);

    first.Clear();
    second.Clear();
    // The last argument picks the receiver: 1 is the first stream and 0 the second.
    EXPECT_EQ(CountsDuring([&] { both.ReportTo("to first", Stream::LEVEL_ERROR, 1); }), (CountDelta{0, 0, 1}));
    EXPECT_EQ(CountsDuring([&] { both.ReportTo("to second", Stream::LEVEL_INFO, 0); }), (CountDelta{1, 0, 0}));
    EXPECT_EQ(CountsDuring([&] { both.Report("both", Stream::LEVEL_PLAIN); }), (CountDelta{0, 0, 0}));
    EXPECT_EQ(first.bytes, "Error:   To first.\r\n\r\nBoth.\r\n");
    EXPECT_EQ(second.bytes, "To second.\r\nBoth.\r\n");

    first.Clear();
    second.Clear();
    // Unlike reports, printed text goes to the first stream only, which is also the one whose
    // writer the pair hands out.
    both.PrintLine("plain");
    EXPECT_EQ(first.bytes, "plain\r\n");
    EXPECT_EQ(second.bytes, "");
    EXPECT_EQ(&both.GetWriter(), &first.GetWriter());
    // The pair answers 2 to a type for which a console question gives 6 or 7.
    EXPECT_EQ(both.Ask("Really?", nullptr, 4), 2);

    // With the first stream closed, a report meant for it goes to the second, so the message is
    // not lost.
    first.Close();
    both.ReportTo("first is closed", Stream::LEVEL_INFO, 1);
    EXPECT_EQ(second.bytes, "First is closed.\r\n");
    both.Close();
    EXPECT_FALSE(both.IsOpen());
    EXPECT_TRUE(second.IsOpen()) << "closing the pair leaves its streams alone";
}

TEST(ReportStreamTest, CountersAndCurrentStreamsAcrossThreads)
{
    constexpr int threadCount = 8;
    constexpr int reportsPerThread = 500;
    MemoryStream mainStream;
    Util::PushCurrentStream mainCurrent(mainStream);
    std::vector<std::thread> threads;
    // Atomic because the threads raise it at the same time.
    std::atomic<int> ownStreams = 0;
    const CountDelta counted = CountsDuring([&] {
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&] {
                // Asked before the thread pushes a stream of its own; the main thread has already
                // pushed one, which must not show here.
                if (&Util::GetCurrentStream() == &Util::GetStandardOutput())
                    ++ownStreams;
                // Keeps 8000 reports out of the test output while they still count. The guard acts
                // on its own thread only.
                Util::PushCurrentStream silent(Util::GetNullStream());
                for (int i = 0; i < reportsPerThread; ++i) {
                    Util::ReportWarning("w");
                    Util::Error("e%d", i);
                }
            });
        }
        // Joined within the measured action, so the second snapshot comes after the last report.
        for (std::thread& thread : threads)
            thread.join();
    });
    // 8 threads with 500 of each kind give 4000 warnings and 4000 errors; a lost update in the
    // counters would show as a smaller number.
    EXPECT_EQ(counted, (CountDelta{0, threadCount * reportsPerThread, threadCount * reportsPerThread}));
    EXPECT_EQ(ownStreams, threadCount) << "a new thread starts on standard output, not on another thread's stream";
    EXPECT_EQ(&Util::GetCurrentStream(), &mainStream);
    EXPECT_EQ(mainStream.bytes, "");
}

TEST(ReportStreamTest, CurrentStreamGuardsRestoreAndKeepTheLastError)
{
    Stream& before = Util::GetCurrentStream();
    {
        MemoryStream stream;
        Util::PushCurrentStream guard(stream);
        // Set once the guard exists, to show that asking for the current stream does not disturb
        // errno.
        errno = ENOSPC;
        EXPECT_EQ(&Util::GetCurrentStream(), &stream);
        EXPECT_EQ(errno, ENOSPC);
        // This call has no guard, so the caller must keep the returned stream and put it back, as
        // is done below.
        Stream* previous = Util::SetCurrentStream(&Util::GetNullStream());
        EXPECT_EQ(previous, &stream);
        Util::SetCurrentStream(previous);
    }
    // Leaving the block has brought back the stream that was current before it.
    EXPECT_EQ(&Util::GetCurrentStream(), &before);
    EXPECT_EQ(Util::GetStandardOutput().GetName(), "<stdout>");
    EXPECT_EQ(Util::GetTraceStream().GetName(), "<stdtrace>");
}

TEST(ReportStreamTest, LinesAndIndentation)
{
    MemoryStream stream;
    stream.Indent();
    // Ending a line through Print drops its trailing blanks and writes the indent of four. The
    // unfinished "b" stays pending and is not in the bytes yet.
    stream.Print("a  \nb");
    EXPECT_EQ(stream.bytes, "    a\r\n");
    EXPECT_EQ(stream.GetPendingLine(), "b");
    stream.Indent();  // ends the pending line first
    EXPECT_EQ(stream.bytes, "    a\r\n    b\r\n");
    // PrintLine keeps trailing blanks, and an empty line still gets its indent: two levels make
    // eight blanks.
    stream.PrintLine("c  ");
    stream.PrintLine();
    EXPECT_EQ(stream.bytes, "    a\r\n    b\r\n        c  \r\n        \r\n");
    stream.Print("longer text");
    // Shortens the pending line to its first 6 characters; lines already written are not touched.
    stream.TruncateLine(6);
    EXPECT_EQ(stream.GetPendingLine(), "longer");
    // One call more than there were indents: the level stops at 0 and does not go negative.
    stream.Unindent();
    stream.Unindent();
    stream.Unindent();
    EXPECT_EQ(stream.GetIndent(), 0);
    stream.Printf("%s|", "x");
    stream.Close();
    EXPECT_EQ(stream.bytes.substr(stream.bytes.size() - 4), "x|\r\n") << "closing ends the pending line";
}

TEST(ReportStreamTest, PositionsAndBytes)
{
    MemoryStream stream(std::string("0123456789"), Stream::FORMAT_NONE);
    EXPECT_EQ(stream.GetByteSize(), 10U);
    // Positions are in bits, so 80 is the very end of 10 bytes and still allowed. 81 is one bit
    // too far and is shown as 10.1.
    stream.SetPosition(80);
    try {
        stream.SetPosition(81);
        FAIL() << "a position beyond the size was accepted";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.GetMessage(), "memory: error setting position to 10.1 (stream size is 10.0)");
    }
    stream.SetPosition(8 * 8);
    char buffer[4] = {};
    std::size_t got = 0;
    // Two bytes remain after byte 8. With a count to fill, the short read is accepted and both the
    // result and the count say 2.
    EXPECT_EQ(stream.Read(buffer, 4, &got), 2U);
    EXPECT_EQ(got, 2U);
    EXPECT_EQ(std::string(buffer, 2), "89");
    stream.SetPosition(8 * 8);
    try {
        // The same read without a count has no way to tell the caller that bytes are missing, so
        // it throws.
        stream.Read(buffer, 4);
        FAIL() << "a short read without a count did not throw";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.GetMessage(), "memory: read error");
    }

    stream.SetPosition(2 * 8);
    // Reads from the current position to the end, then returns to byte 2; the copy below relies on
    // that and also yields 8 bytes.
    EXPECT_EQ(stream.ReadAll(), "23456789");
    EXPECT_EQ(stream.GetPosition(), 2U);
    MemoryStream copy;
    EXPECT_EQ(stream.CopyTo(copy), 8U);
    EXPECT_EQ(copy.bytes, "23456789");

    stream.SetPosition(4 * 8);
    {
        // The position is at byte 4 when the guard is made, and the move to 0 is undone when the
        // block ends.
        Stream::PushPosition keep(stream);
        stream.SetPosition(0);
    }
    EXPECT_EQ(stream.GetPosition(), 4U);
    // Cuts at the current position, leaving 4 bytes. The buffer is then written from there, which
    // makes 6.
    stream.Truncate();
    EXPECT_EQ(stream.GetByteSize(), 4U);
    stream.WriteBuffer(Util::Buffer(reinterpret_cast<const unsigned char*>("ab"), 2));
    EXPECT_EQ(stream.GetByteSize(), 6U);
    EXPECT_EQ(stream.bytes.substr(0, 6), "0123ab");
}

TEST(ReportStreamTest, ClosedStreamsRefuseReadsAndWrites)
{
    MemoryStream stream;
    stream.Close();
    char byte = 0;
    struct Case {
        std::function<void()> action;
        const char* message;
    };
    // A report to a closed stream fails like a write and is not dropped silently. These messages
    // carry no stream name in front, unlike the position and read errors of an open stream.
    const Case cases[] = {
        {[&] { stream.Write("x", 1); }, "write error: the stream is not open."},
        {[&] { stream.Read(&byte, 1); }, "read error: the stream is not open."},
        {[&] { stream.Report("late", Stream::LEVEL_ERROR); }, "write error: the stream is not open."},
    };
    for (const Case& c : cases) {
        try {
            c.action();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const Util::DerivedException<Util::Exception>& error) {
            EXPECT_STREQ(error.GetMessage(), c.message);
        }
    }
}

TEST(ReportStreamTest, FindSearchesAcrossBlockBorders)
{
    std::string content(120000, '.');
    // The match fills bytes 49998 to 50002. A search that looked at each block by itself would
    // miss it.
    content.replace(49998, 5, "NEEDL");  // across the first block border
    // Ends on the last byte of the content, which checks that the search does not stop short of
    // the end.
    content.replace(content.size() - 3, 3, "END");
    MemoryStream stream(content, Stream::FORMAT_NONE);
    struct Case {
        const char* pattern;
        bool found;
        std::uint64_t position;
    };
    const Case cases[] = {
        {"NEEDL", true, 49998},
        {"END", true, content.size() - 3},
        {"missing", false, content.size()},
    };
    for (const Case& c : cases) {
        // The search starts at the current position, and the case before has moved it.
        stream.SetPosition(0);
        EXPECT_EQ(stream.Find(c.pattern, std::strlen(c.pattern)), c.found) << c.pattern;
        // A match leaves the position on its first byte, a failed search at the end of the stream,
        // here 120000.
        EXPECT_EQ(stream.GetPosition(), c.position) << c.pattern;
    }
}

// Feeds standard input from a file for the length of a test.
void AnswerWith(const char* input)
{
    const auto file = TestSupport::MakeScratchFolder("answers") / "input.txt";
    TestSupport::WriteFile(file, input);
    // Replaces standard input for the whole process, and it stays that way until the next call. A
    // failed assertion here leaves this helper only; the calling test goes on.
    ASSERT_TRUE(std::freopen(file.c_str(), "r", stdin));
}

TEST(ReportStreamTest, AskOnTheConsole)
{
    struct Case {
        const char* input;
        unsigned type;
        int answer;
    };
    // For types 4 and 12, 6 means yes and 7 means no. The first letter decides, in either case and
    // after leading blanks: "YES please" is 6. "maybe" is no answer, so the next line is read and
    // " n " gives 7. At the end of the input the answer is 7, so silence never agrees. Types 0 and
    // 1 give 1 even with no input.
    const Case cases[] = {
        {"YES please\n", 4, 6}, {"maybe\n n \n", 4, 7}, {"y", 4, 6}, {"", 4, 7}, {"", 12, 7}, {"", 0, 1}, {"", 1, 1},
    };
    for (const Case& c : cases) {
        AnswerWith(c.input);
        MemoryStream stream;
        stream.Print("pending");
        EXPECT_EQ(stream.Ask("Go on?", nullptr, c.type), c.answer) << c.input;
        // The remainder picks out both 4 and 12, the types here that ask for yes or no.
        if (c.type % 8 == 4) {
            EXPECT_EQ(stream.bytes, "pending\r\n") << "the pending line is ended before answering";
        }
    }
}

TEST(ReportStreamTest, TraceLinesGoToTheTraceFile)
{
    const auto file = TestSupport::MakeScratchFolder("trace") / "trace.txt";
    // The block runs in a child process, so neither the environment variable nor the exit touches
    // this one. The file is complete once the child has ended.
    EXPECT_EXIT(
        {
            setenv("ORVANE_TRACE_FILE", file.c_str(), 1);
            Util::GetTraceStream().Indent();
            Util::GetTraceStream().Printf("Opened %s\n", "x");
            Util::GetTraceStream().Report("traced", Stream::LEVEL_WARNING);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The indent has no effect on the trace, and its lines end in a bare line feed, unlike those
    // of the memory streams. The warning keeps its prefix and the empty line after it.
    EXPECT_EQ(TestSupport::ReadFile(file), "Opened x\nWarning: Traced.\n\n");
}

TEST(ReportStreamTest, NullStreamDiscardsButCounts)
{
    Util::NullStream& null = Util::GetNullStream();
    EXPECT_EQ(CountsDuring([&] { null.Report("gone", Stream::LEVEL_ERROR); }), (CountDelta{0, 0, 1}));
    EXPECT_TRUE(null.IsOpen());
    char byte = 0;
    // Starts at 1 so that the 0 expected below must have been set by the read, which finds no
    // bytes and does not throw.
    std::size_t got = 1;
    null.Read(&byte, 1, &got);
    EXPECT_EQ(got, 0U);
}

}  // namespace
