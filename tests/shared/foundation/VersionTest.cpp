#include "foundation/TimeStamp.h"
#include "foundation/Version.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using Util::Version;

TEST(Version, TextForms)
{
    // The minor part counts hundredths: 5 shows as ".05", while 50 loses its trailing zero and
    // shows as ".5". A zero revision is left out even when a build follows, so 0, 7, 0, 3 gives
    // "0.07.3". With the first three parts zero the text is "None", whatever the build.
    const struct {
        Version version;
        const char* withBuildWord;
        const char* withPoint;
    } cases[] = {
        {{3, 5, 0, 0}, "3.05", "3.05"},
        {{3, 50, 0, 0}, "3.5", "3.5"},
        {{3, 0, 0, 0}, "3.0", "3.0"},
        {{2, 0, 0, 0}, "2.0", "2.0"},
        {{0, 0, 0, 1234}, "None", "None"},
        {{1, 5, 2, 0}, "1.05.2", "1.05.2"},
        {{1, 5, 2, 17}, "1.05.2 build 17", "1.05.2.17"},
        {{1, 50, 2, 0}, "1.5.2", "1.5.2"},
        {{0, 7, 0, 3}, "0.07 build 3", "0.07.3"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.version.ToString(true), entry.withBuildWord);
        EXPECT_EQ(entry.version.ToString(false), entry.withPoint);
    }
}

TEST(Version, ComparesPartByPartAsSignedNumbers)
{
    // The minor part decides here, 2 against 1, so the larger revision and build on the right do
    // not count.
    EXPECT_TRUE(Version(1, 2, 0, 9) > Version(1, 1, 99, 99));
    EXPECT_FALSE(Version(1, 2, 0, 9) > Version(1, 2, 0, 9));
    EXPECT_TRUE(Version(1, 2, 0, 10) > Version(1, 2, 0, 9));
    EXPECT_FALSE(Version(-1, 0, 0, 0) > Version(0, 0, 0, 0));
}

TEST(Version, TheProgramCarriesItsVersionRecordInItsFile)
{
    Version own;
    EXPECT_FALSE(own == Version(0, 0, 0, 0)) << "the build stamps a version";
    EXPECT_EQ(Version::GetProgramVersionText(), "v" + own.ToString(true));
    EXPECT_TRUE(Version(Util::String(Platform::ProgramFile().string())) == own);

    auto notAProgram = TestSupport::MakeScratchFolder("version") / "text.txt";
    // The literal is split because a hex escape takes every hex digit after it and would swallow
    // the E. The file starts with the four ELF magic bytes, so checking those alone would not
    // reject it.
    std::ofstream(notAProgram) << "\x7f" "ELF but not really";
    for (const char* file : {notAProgram.c_str(), "/no/such/file"})
        EXPECT_TRUE(Version(Util::String(file)) == Version(0, 0, 0, 0)) << file;
    EXPECT_TRUE(Version::FromLibrary("liborvane-no-such-library.so") == Version(0, 0, 0, 0));
    EXPECT_TRUE(Version::FromLibrary("libz.so.1") == Version(0, 0, 0, 0)) << "a library without a record";
}

TEST(Version, ReadsRecordsThatNameAProductAndANumber)
{
    // Lays out a record as the number bytes followed by the product name with its terminating
    // zero, which the + 1 copies.
    auto record = [](std::initializer_list<unsigned char> numbers, const char* product) {
        Util::Buffer block(numbers.begin(), numbers.size());
        block.insert(block.end(), product, product + std::strlen(product) + 1);
        return block;
    };
    const std::initializer_list<unsigned char> one = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    Version version;
    EXPECT_TRUE(version.ReadProductVersion(record(one, "Sysloom")));
    EXPECT_TRUE(version == Version(1, 2, 3, 4));
    EXPECT_FALSE(Version().ReadProductVersion(record(one, ""))) << "no product name";
    EXPECT_FALSE(Version().ReadProductVersion(record({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Sysloom")));
    EXPECT_FALSE(Version().ReadProductVersion(Util::Buffer(10)));
    EXPECT_TRUE(version.ReadProductVersion(record({0x01, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "X")));
    EXPECT_EQ(version.major, 0x01000000) << "numbers are big-endian";
}

TEST(TimeStamp, IsBuiltAndShownInLocalTimeInAnyTimeZone)
{
    // The value is copied into a string because setenv may invalidate the pointer from getenv. The
    // pointer then only tells whether TZ was set at all, so that an unset variable is unset again.
    const char* savedZone = std::getenv("TZ");
    std::string saved = savedZone ? savedZone : "";
    for (const char* zone : {"UTC0", "EST5EDT", "CET-1CEST", "NZST-12NZDT"}) {
        setenv("TZ", zone, 1);
        tzset();
        Util::TimeStamp stamp(2023, 10, 16, 14, 58, 52);
        EXPECT_TRUE(stamp.IsValid());
        EXPECT_EQ(stamp.Format("%Y-%m-%d %H:%M:%S"), "2023-10-16 14:58:52") << zone;
    }
    if (savedZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(TimeStamp, DifferencesAreInMicroseconds)
{
    Util::TimeStamp earlier(2023, 10, 16, 14, 58, 51);
    Util::TimeStamp later(2023, 10, 16, 14, 58, 52);
    EXPECT_EQ(later - earlier, 1'000'000);
    EXPECT_EQ(earlier - later, -1'000'000);
    Util::TimeStamp now = Util::TimeStamp::Now();
    EXPECT_TRUE(now.IsValid());
    EXPECT_GE(now.GetMicroseconds(), 0);
    EXPECT_LT(now.GetMicroseconds(), 1'000'000);
    EXPECT_EQ(Util::TimeStamp().Format("%Y"), "") << "a stamp that is not valid shows nothing";
}

TEST(TimeStamp, BuildTimeComesFromTheCompilersTexts)
{
    EXPECT_EQ(Util::BuildTimeFrom("Oct 16 2023", "14:58:52").Format("%Y-%m-%d %H:%M:%S"), "2023-10-16 14:58:52");
    // The compiler pads a one-digit day with a space, hence the two spaces.
    EXPECT_EQ(Util::BuildTimeFrom("Feb  3 2024", "09:05:00").Format("%Y-%m-%d %H:%M"), "2024-02-03 09:05");
    Util::TimeStamp before = Util::TimeStamp::Now();
    // Month names are matched by case, so "oct" is unknown. The earlier reading of the clock makes
    // the difference zero or more, where a parsed 2023 date would make it negative.
    EXPECT_GE(Util::BuildTimeFrom("oct 16 2023", "14:58:52") - before, 0) << "an unknown month gives the current time";
    EXPECT_LE(Util::GetBuildTime() - Util::TimeStamp::Now(), 0);
    EXPECT_GE(Util::GetBuildTime().Format("%Y"), "2024");
}

}  // namespace
