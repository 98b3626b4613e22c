/*
 * Checks how CUnzipper reads archives and what it leaves on disk. Each test that unpacks builds an
 * archive with TestZip in a scratch folder, opens it through the constructor and either unpacks it
 * whole or moves to an entry and unpacks that one. The GotoFirstFile, GotoNextFile and GotoFile
 * calls select the current entry, which GetFileInfo and UnzipTo then work on, so a move must
 * succeed first. After a refusal, GetFailureReason gives the text that the tests compare word for
 * word, and the folder listings show what was kept.
 */
#include "setup/engine/Unzipper.h"

#include "support/Sandbox.h"
#include "Files.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <ctime>

#include <sys/stat.h>

namespace fs = std::filesystem;
using TestFiles::ModeOf;
using TestFiles::Listing;
using TestFiles::ReadText;
using TestFiles::WriteText;

namespace {


std::time_t MTimeOf(const fs::path& file)
{
    struct stat status;
    // lstat reads a link itself rather than its target, and a missing file gives 0, which cannot
    // match the expected time.
    return lstat(file.c_str(), &status) == 0 ? status.st_mtime : 0;
}

}  // namespace

TEST(UnzipperTest, ExtractsFilesFoldersModesAndTimes)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("unzip");
    const fs::path archive = scratch / "bundle.zip";
    // The entries cover a script with its execute bits, a backslash as separator together with a
    // setuid bit, an entry without Unix mode, a private file and a folder of its own.
    TestZip::Write(archive, {TestZip::File("run", "#!/bin/sh\n", 0755),
                             TestZip::File("sub\\setuid", "s", 04755),
                             TestZip::File("plain.txt", "plain"),
                             TestZip::File("private", "p", 0600),
                             TestZip::Entry{"docs/", "", S_IFDIR | 0755}});
    CUnzipper unzipper(archive.c_str());
    ASSERT_TRUE(unzipper.IsOpen());
    // The default output folder is the archive's path without its extension.
    EXPECT_EQ(unzipper.GetOutputFolder(), (scratch / "bundle").string());
    EXPECT_EQ(unzipper.GetFileCount(), 5);
    // The script has 10 bytes, the others 1, 5 and 1, and the folder entry adds nothing: 17 in
    // all.
    EXPECT_EQ(unzipper.GetTotalSize(), 10u + 1 + 5 + 1);
    ASSERT_TRUE(unzipper.Unzip(false));

    const fs::path out = scratch / "bundle";
    // The folder sub has no entry of its own; it is created because a file needs it.
    EXPECT_EQ(Listing(out), "docs;plain.txt;private;run;sub;sub/setuid;");
    EXPECT_EQ(ReadText(out / "run"), "#!/bin/sh\n");
    EXPECT_EQ(ModeOf(out / "run"), 0755u);
    EXPECT_EQ(ModeOf(out / "sub/setuid"), 0755u) << "setuid, setgid and sticky never survive";
    // This entry carries no Unix mode, so the file gets the ordinary 0644.
    EXPECT_EQ(ModeOf(out / "plain.txt"), 0644u);
    EXPECT_EQ(ModeOf(out / "private"), 0600u);
    EXPECT_EQ(ModeOf(out / "sub"), 0755u);
    EXPECT_TRUE(fs::is_directory(out / "docs"));

    std::tm expected{};
    // Years count from 1900, so 121 is 2021, and the month left at 0 is January. This is the fixed
    // date of the zip writer, whose seconds field of 15 counts steps of two and so means 30.
    expected.tm_year = 121;
    expected.tm_mday = 1;
    expected.tm_hour = 10;
    expected.tm_min = 20;
    expected.tm_sec = 30;
    // A DOS time carries no zone and is read as local time; -1 leaves it to mktime to decide about
    // daylight saving.
    expected.tm_isdst = -1;
    EXPECT_EQ(MTimeOf(out / "plain.txt"), std::mktime(&expected));
}

TEST(UnzipperTest, MovesOverEntries)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("unzip");
    TestZip::Write(scratch / "nopoint", {TestZip::File("sub/a.txt", "a"), TestZip::File("inner.zip", "z"),
                                         TestZip::Entry{"docs/", ""}});
    CUnzipper unzipper((scratch / "nopoint").c_str());
    // With no extension to remove, the output folder has the same path as the archive.
    EXPECT_EQ(unzipper.GetOutputFolder(), (scratch / "nopoint").string());

    // The extension filter ignores case and skips sub/a.txt, the first entry. No later entry
    // matches, so the next move with the filter fails.
    ASSERT_TRUE(unzipper.GotoFirstFile("ZIP"));
    CUnzipper::FileInfo info;
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    EXPECT_EQ(info.name, "inner.zip");
    EXPECT_FALSE(unzipper.GotoNextFile("zip"));

    // With false the whole stored path must match, so the bare name is not found; with true the
    // folders are left out of the comparison. Case is ignored both ways, as the full path in
    // capitals shows.
    EXPECT_FALSE(unzipper.GotoFile("A.TXT", false));
    ASSERT_TRUE(unzipper.GotoFile("A.TXT", true));
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    // Names are reported with backslashes although the archive stores forward slashes.
    EXPECT_EQ(info.name, "sub\\a.txt");
    EXPECT_TRUE(unzipper.GotoFile("SUB\\A.TXT", false));

    // Indexes start at 0 in archive order, so 2 is the folder and the last valid one. Both 3 and
    // -1 are refused.
    ASSERT_TRUE(unzipper.GetFileInfo(2, info));
    EXPECT_EQ(info.name, "docs\\");
    EXPECT_TRUE(info.isFolder);
    EXPECT_FALSE(unzipper.GotoFile(3));
    EXPECT_FALSE(unzipper.GotoFile(-1));

    TestZip::Write(scratch / "empty.zip", {});
    CUnzipper empty((scratch / "empty.zip").c_str());
    EXPECT_EQ(empty.GetFileCount(), 0);
    // Unpacking an archive without entries counts as a failure, not as an empty success.
    EXPECT_FALSE(empty.UnzipAll((scratch / "e").c_str(), false));

    // A failed open does not throw: the object can still be asked for its count, which is 0, and
    // moves return false.
    CUnzipper none((scratch / "missing.zip").c_str());
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.GetFileCount(), 0);
    EXPECT_FALSE(none.GotoFirstFile());
}

TEST(UnzipperTest, EntryNamesThatLeaveTheFolderAreRefused)
{
    // An empty result means the name is refused. Accepted names come back with forward slashes and
    // without a leading "./". A name such as "a/.." is refused too, though it only leads back to
    // the folder itself.
    struct Case {
        const char* name;
        const char* safe;
    } cases[] = {
        {"a/b.txt", "a/b.txt"}, {"a\\b.txt", "a/b.txt"}, {"./a", "a"},       {"../x", ""},       {"a/../../x", ""},
        {"a\\..\\x", ""},       {"/abs", ""},            {"\\abs", ""},      {"C:\\x", ""},      {"c:x", ""},
        {"", ""},               {"/", ""},               {"a/..", ""},       {"..", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUnzipper::SafeEntryName(c.name), c.safe) << c.name;
}

// Each hostile archive holds one bad entry that would land on a file that
// already exists (or outside): nothing is written outside the target folder and
// the existing files keep their content.
TEST(UnzipperTest, HostileArchivesWriteNothingOutsideAndKeepExistingFiles)
{
    const std::string data = "new content";
    const std::uint32_t wrongCrc = 0x12345678;
    const std::string leaves = "The name leads out of the folder it is unpacked into.";
    const std::string notAFile = "The archive holds a link, a device or a pipe here, not a file.";
    // The data has 11 bytes. A claimed size of 4 ends in a checksum mismatch, while 4000 runs out
    // of data. The last row claims 2,097,152 bytes from 100 packed ones, a ratio of about 20,971,
    // far over the limit of 1000; its bytes are not really deflated, so the refusal has to rest on
    // the claimed sizes.
    struct Case {
        const char* what;
        TestZip::Entry entry;
        std::string reason;  // what the unzipper says
    } cases[] = {
        {"climbs", TestZip::File("../outside/victim", data), leaves},
        {"climbs later", TestZip::File("in/../../outside/victim", data), leaves},
        {"absolute", TestZip::File("/outside-absolute", data), leaves},
        {"drive", TestZip::File("C:\\victim", data), leaves},
        {"link", TestZip::Entry{"victim", "../outside/victim", S_IFLNK | 0777}, notAFile},
        {"fifo", TestZip::Entry{"victim", "", S_IFIFO | 0644}, notAFile},
        {"device", TestZip::Entry{"victim", "", S_IFCHR | 0644}, notAFile},
        {"bad crc", TestZip::Entry{"victim", data, 0, wrongCrc}, "The unpacked data does not match its checksum."},
        {"size too small", TestZip::Entry{"victim", data, 0, std::nullopt, 4},
         "The unpacked data does not match its checksum."},
        {"size too large", TestZip::Entry{"victim", data, 0, std::nullopt, 4000},
         "The entry holds less data than the archive says."},
        {"bomb", TestZip::Entry{"victim", std::string(100, 'x'), 0, 0, 2u << 20, 100},
         "The entry claims to unpack to over 1000 times its packed size."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path scratch = TestSupport::MakeScratchFolder("hostile");
        const fs::path target = scratch / "target";
        WriteText(target / "victim", "old");
        WriteText(scratch / "outside/victim", "outside");
        // A good entry goes first, so the listing below also shows that files unpacked before the
        // bad entry are kept.
        TestZip::Write(scratch / "a.zip", {TestZip::File("first", "1"), c.entry});

        CUnzipper unzipper((scratch / "a.zip").c_str());
        EXPECT_FALSE(unzipper.UnzipAll(target.c_str(), false));
        EXPECT_EQ(unzipper.GetFailureReason(), c.reason);
        EXPECT_EQ(ReadText(target / "victim"), "old");
        EXPECT_EQ(ReadText(scratch / "outside/victim"), "outside");
        EXPECT_FALSE(fs::exists("/outside-absolute"));
        EXPECT_EQ(Listing(scratch), "a.zip;outside;outside/victim;target;target/first;target/victim;")
            << "no temporary file stays behind";
    }
}

TEST(UnzipperTest, LinksInTheTargetAreNeverFollowed)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("links");
    const fs::path target = scratch / "target";
    WriteText(scratch / "outside/file", "outside");
    fs::create_directories(target);
    // One link stands at the file's own name and the other at a folder on the way. The first is
    // replaced by the new file; the second makes the entry fail, because writing below it would
    // land outside.
    fs::create_symlink(scratch / "outside/file", target / "file");
    fs::create_symlink(scratch / "outside", target / "dir");
    TestZip::Write(scratch / "a.zip", {TestZip::File("file", "inside"), TestZip::File("dir/planted", "x")});

    CUnzipper unzipper((scratch / "a.zip").c_str());
    ASSERT_TRUE(unzipper.GotoFirstFile());
    EXPECT_TRUE(unzipper.UnzipTo(target.c_str(), false));
    EXPECT_FALSE(fs::is_symlink(target / "file")) << "the link is replaced, not written through";
    EXPECT_EQ(ReadText(target / "file"), "inside");
    EXPECT_EQ(ReadText(scratch / "outside/file"), "outside");

    // After a success the reason is empty.
    EXPECT_EQ(unzipper.GetFailureReason(), "");

    ASSERT_TRUE(unzipper.GotoNextFile());
    EXPECT_FALSE(unzipper.UnzipTo(target.c_str(), false));
    EXPECT_EQ(unzipper.GetFailureReason(), "A link stands where a folder belongs.");
    EXPECT_FALSE(fs::exists(scratch / "outside/planted"));
}

TEST(UnzipperTest, TotalOutputIsCapped)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("cap");
    TestZip::Write(scratch / "a.zip", {TestZip::File("one", std::string(60, 'a')), TestZip::File("two", std::string(60, 'b'))});
    CUnzipper unzipper((scratch / "a.zip").c_str());
    // The first file brings the total to 60, which fits; the second would bring it to 120 and is
    // refused, leaving only "one" behind.
    unzipper.SetTotalLimit(100);
    EXPECT_FALSE(unzipper.UnzipAll((scratch / "out").c_str(), false));
    EXPECT_EQ(unzipper.GetFailureReason(),
              "The archive unpacks to more than " + Util::FormatByteSize(100, 1) + " in all.");
    EXPECT_EQ(Listing(scratch / "out"), "one;");
}
