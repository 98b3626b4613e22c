/*
 * Checks the serial log from the formatting of single lines up to the file on disk. The first two
 * tests call the static formatters directly. The others run a log through Start, Append or
 * DataLine, and Close, then read the file at GetPath. That path is shared by the tests and a new
 * run appends to what is there, so the content left by one run is visible to the next. A manual
 * clock makes the time stamps predictable where they are compared.
 */
#include "foundation/SerialLog.h"
#include "support/Regex.h"
#include "support/TestFiles.h"
#include "platform/Clock.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using Log = WinUtil::CSerial::LogStream;
namespace fs = std::filesystem;

// Takes ints because values such as 0x80 would be a narrowing error in a list of signed chars, and
// keeps zero bytes that a C string would end at.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// The mask drops the file type bits. The struct starts zeroed, so a path that stat cannot find
// gives 0 and fails a comparison with 0600.
unsigned ModeOf(const fs::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(SerialLog, RendersDataLines)
{
    // A line is an arrow, the bytes in hex and then a readable text. Control bytes get names when
    // the data is otherwise plain, become dots when bytes above 0x7f are mixed in, and the text is
    // left out if nothing in it is readable. Twenty characters are already cut to 17 plus three
    // dots. Above 80 bytes only the count is given, and empty data gives an empty line.
    const struct {
        bool sent;
        std::string bytes;
        const char* line;
    } cases[] = {
        {true, "I", "-> 49 I"},
        {true, "\r", "-> 0d <CR>"},
        {false, Bytes({6}), "<- 06 <ACK>"},
        {false, "OK\r", "<- 4f4b0d OK<CR>"},
        {false, Bytes({0, 1, 4, 10, 15, 20, 21, 24, 32}), "<- 0001040a0f14151820 <0><SOH><EOT><LF><SI><DC4><NAK><CAN><SP>"},
        {false, Bytes({0x80, 0x9f, 0xff}), "<- 809fff"},
        {false, Bytes({'A', 0x80, 2, '\t', 'B'}), "<- 4180020942 A...B"},
        {true, "abcdefghijklmnopqrst",
         "-> 6162636465666768696a6b6c6d6e6f7071727374 abcdefghijklmnopq..."},
        {false, std::string(81, 'x'), "<- [81 bytes]"},
        {true, "", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Log::FormatDataLine(entry.sent, entry.bytes.data(), entry.bytes.size()), entry.line)
            << entry.line;
    std::string eighty(80, 'y');
    std::string line = Log::FormatDataLine(false, eighty.data(), eighty.size());
    std::string dump;
    for (int i = 0; i < 80; ++i)
        dump += "79";
    EXPECT_EQ(line, "<- " + dump + " yyyyyyyyyyyyyyyyy...") << "eighty bytes are dumped";
}

TEST(SerialLog, TimeStampsCountSecondsWithinTheHour)
{
    // Microseconds are cut down to milliseconds, so 999 gives 000.000. Whole hours are dropped:
    // 3725.5 s less 3600 s is 125.500. The seconds have at least three digits and grow to four
    // from 1000 on.
    const struct {
        std::int64_t microseconds;
        const char* stamp;
    } cases[] = {
        {0, "000.000 "},           {999, "000.000 "},          {1'500'000, "001.500 "},
        {3'599'999'000, "3599.999 "}, {3'600'000'000, "000.000 "}, {3'725'500'000, "125.500 "},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Log::FormatTimeStamp(entry.microseconds), entry.stamp) << entry.microseconds;
}

TEST(SerialLog, WritesBannersAndStampedLinesToAPrivateFile)
{
    Platform::ManualClock clock(0);
    Platform::ScopedClock installed(clock);
    Log log;
    log.Start();
    ASSERT_TRUE(log.IsOpen());
    clock.Advance(3'725'500'000);
    // A stamp is put only at the start of a line: this unfinished piece and the COM3 that follows
    // share one. DataLine likewise continues the open "Discarded: " line and ends it, and each
    // newline reaches the file as CR LF.
    log.Append("Opened ");
    log.Append("COM3\nSetting baud rate to 9600\n");
    log.Append("Discarded: ");
    log.DataLine(false, "OK\r", 3);
    log.Close();
    std::string text = TestSupport::ReadFile(Log::GetPath().c_str());
    EXPECT_TRUE(TestSupport::RegexSearch(text, "^\r\n000\\.000 \\*\\*\\* Logging started \\d{4}-\\d\\d-\\d\\d "
                                               "\\d\\d:\\d\\d:\\d\\d\r\n000\\.000 \\*\\*\\* v[0-9.]+\r\n"))
        << text;
    EXPECT_NE(text.find("125.500 Opened COM3\r\n125.500 Setting baud rate to 9600\r\n"
                        "125.500 Discarded: <- 4f4b0d OK<CR>\r\n\r\n125.500 *** Logging ended "),
              std::string::npos)
        << text;
    EXPECT_EQ(ModeOf(Log::GetPath().c_str()), 0600u);

    log.Append("while closed\n");
    log.Start();
    log.Close();
    std::string again = TestSupport::ReadFile(Log::GetPath().c_str());
    EXPECT_EQ(again.rfind(text, 0), 0u) << "a second run appends";
    EXPECT_EQ(again.find("while closed"), std::string::npos);
}

TEST(SerialLog, MovesALogAboveAMillionBytesAsideWhenItStarts)
{
    fs::path path = Log::GetPath().c_str();
    fs::create_directories(path.parent_path());
    // The two sizes straddle the limit: exactly 1,000,000 bytes stays in place and grows by the
    // banners, one byte more is moved to ".old" and leaves a new file with just the banners. Both
    // files are removed first so that no earlier ".old" can pass for a moved one.
    for (std::size_t size : {std::size_t(1'000'000), std::size_t(1'000'001)}) {
        fs::remove(path);
        fs::remove(path.string() + ".old");
        TestSupport::WriteFile(path, std::string(size, 'o'));
        chmod(path.c_str(), 0644);
        Log log;
        log.Start();
        log.Close();
        bool moved = size > 1'000'000;
        EXPECT_EQ(fs::exists(path.string() + ".old"), moved) << size;
        EXPECT_EQ(fs::file_size(path) > size, !moved) << size;
        if (moved) {
            EXPECT_EQ(fs::file_size(path.string() + ".old"), size);
            EXPECT_EQ(ModeOf(path.string() + ".old"), 0600u);
        }
        EXPECT_EQ(ModeOf(path), 0600u) << "an older log is made private too";
    }
}

TEST(SerialLog, LinesOfTwoThreadsNeverMix)
{
    Log log;
    log.Start();
    // Each line is built by three separate calls, so the other thread can get in between them; the
    // log has to keep the unfinished pieces of each thread apart.
    auto writer = [&log](const char* mark) {
        for (int i = 0; i < 500; ++i) {
            log.Append(mark);
            log.Append(" part ");
            log.DataLine(false, "OK\r", 3);
        }
    };
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    first.join();
    second.join();
    log.Close();
    std::istringstream lines(TestSupport::ReadFile(Log::GetPath().c_str()));
    // The trailing CR is part of the pattern because getline takes off only the newline.
    const std::string whole("\\d{3,4}\\.\\d{3} ((first|second) part <- 4f4b0d OK<CR>|\\*\\*\\* .*|)\r");
    int dataLines = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(TestSupport::RegexMatch(line, whole) || line == "\r") << line;
        dataLines += line.find(" part ") != std::string::npos;
    }
    // Two threads with 500 lines each. The count runs over the whole file, so it relies on no such
    // lines being there from an earlier run.
    EXPECT_EQ(dataLines, 1000);
}

}  // namespace
