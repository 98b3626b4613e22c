/*
 * Tests the file name operations that compare, rename or examine real files, along with suffixes,
 * usable names, shortened paths and icons. Tests that touch the disk make a scratch folder, write
 * small files there and then check both the returned value and what is left on the disk. The path
 * shortening test swaps in its own text measuring function and has to put the former one back.
 */
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/TimeStamp.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <utime.h>

namespace {

namespace fs = std::filesystem;
using Util::FileName;

// The old suffix is matched with case against the name without its extension. A mismatch leaves
// the name as it is, and an empty old suffix matches, so the new one is simply added.
TEST(FileNameSuffix, TestsAndReplacesTheEndOfTheBaseName)
{
    const struct {
        const char* name;
        const char* oldSuffix;
        const char* newSuffix;
        const char* result;
    } cases[] = {
        {"/data/reportA.txt", "A", "B", "/data/reportB.txt"},
        {"/data/reportA.txt", "a", "B", "/data/reportA.txt"},
        {"/data/reportA.txt", "", "_old", "/data/reportA_old.txt"},
        {"reportA.txt", "A", "B", "reportB.txt"},
        {"/data/reportA", "A", "", "/data/report"},
        {"/reportA.txt", "reportA", "x", "/x.txt"},
        {"/data/A.txt", "longerA", "B", "/data/A.txt"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(FileName(entry.name).ReplaceSuffix(entry.oldSuffix, entry.newSuffix), entry.result) << entry.name;
    EXPECT_TRUE(FileName("a/b.c/nameX.tar").EndsWithSuffix("X"));
    // The extension is not part of the base name, so "tar" is no suffix of "nameX.tar".
    EXPECT_FALSE(FileName("a/b.c/nameX.tar").EndsWithSuffix("tar"));
}

TEST(FileNameCompare, SameFileByTextOrByInodeNeverByCase)
{
    const auto folder = TestSupport::MakeScratchFolder("same-file");
    TestSupport::WriteFile(folder / "x.txt", "x");
    fs::create_symlink(folder / "x.txt", folder / "link");
    // Relative names such as "x.txt" resolve in this folder for as long as the object lives, here
    // to the end of the test.
    Util::PushDir inFolder(folder.c_str());
    EXPECT_TRUE(FileName("x.txt").IsSameFile(FileName((folder / "x.txt").string())));
    // The texts differ, but the symbolic link leads to the same file on disk.
    EXPECT_TRUE(FileName("sub/../x.txt").IsSameFile(FileName("link")));
    // With no file to look up, equal text alone has to decide.
    EXPECT_TRUE(FileName("no such").IsSameFile(FileName("no such")));
    EXPECT_FALSE(FileName("x.txt").IsSameFile(FileName("X.TXT")));
    EXPECT_FALSE(FileName("no such").IsSameFile(FileName("other")));
}

TEST(FileNameCompare, ContentsDifferingInTheLastByteOfTheSecondBlock)
{
    const auto folder = TestSupport::MakeScratchFolder("content");
    // Both files get the same length, so their sizes cannot settle the comparison and the contents
    // have to be read to the last byte.
    std::string bytes(150000, 'z');
    TestSupport::WriteFile(folder / "a", bytes);
    bytes.back() = 'y';
    TestSupport::WriteFile(folder / "b", bytes);
    TestSupport::WriteFile(folder / "c", bytes);
    std::ofstream(folder / "short", std::ios::binary) << "z";

    const FileName a((folder / "a").string()), b((folder / "b").string()), c((folder / "c").string());
    EXPECT_TRUE(a.HasSameContent(a));
    EXPECT_FALSE(a.HasSameContent(b));
    EXPECT_TRUE(b.HasSameContent(c));
    EXPECT_FALSE(a.HasSameContent(FileName((folder / "short").string())));
    EXPECT_FALSE(a.HasSameContent(FileName((folder / "missing").string())));
    // One missing file merely counts as different content, as above, while two missing files raise
    // an exception instead of passing as equal.
    EXPECT_THROW(FileName((folder / "missing").string()).HasSameContent(FileName((folder / "gone").string())),
                 Util::Exception);
}

TEST(FileNameCompare, RenameReplacesOnlyWhenAskedAndKeepsItsText)
{
    const auto folder = TestSupport::MakeScratchFolder("rename");
    TestSupport::WriteFile(folder / "one", "1");
    TestSupport::WriteFile(folder / "two", "2");
    FileName one((folder / "one").string());
    // The refused rename must leave both files in place, so the target still holds its own "2".
    EXPECT_FALSE(one.Rename((folder / "two").c_str(), false));
    EXPECT_TRUE(fs::exists(folder / "one"));
    EXPECT_EQ(fs::file_size(folder / "two"), 1u);
    std::ifstream two(folder / "two");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(two), {}), "2");

    EXPECT_TRUE(one.Rename((folder / "two").c_str(), true));
    // The object keeps the old name after the move and so refers to a file that is gone; the next
    // rename therefore starts from "two".
    EXPECT_EQ(one, (folder / "one").string());
    EXPECT_FALSE(fs::exists(folder / "one"));
    // Nothing exists at the target, so the rename works without leave to replace.
    EXPECT_TRUE(FileName((folder / "two").string()).Rename((folder / "three").c_str(), false));
}

TEST(FileNameCompare, WritabilityTestsLeaveNothingBehindAndExistingFilesUntouched)
{
    const auto folder = TestSupport::MakeScratchFolder("writable");
    EXPECT_FALSE(FileName((folder / "missing" / "x").string()).IsWritable());
    EXPECT_FALSE(fs::exists(folder / "missing"));
    // The file does not exist yet, and the test for writing must not leave one behind.
    EXPECT_TRUE(FileName((folder / "new.txt").string()).IsWritable());
    EXPECT_FALSE(fs::exists(folder / "new.txt"));

    const std::string page = "<html>\n    <body>\n        <p>x</p>\n    </body>\n</html>\n";
    TestSupport::WriteFile(folder / "page.html", page);
    EXPECT_TRUE(FileName((folder / "page.html").string()).IsWritable());
    std::ifstream in(folder / "page.html");
    // Comparing the whole content shows that the test neither truncated the file nor added to it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), page);
}

TEST(FileNameCompare, ModificationTimeAndRoot)
{
    const auto folder = TestSupport::MakeScratchFolder("mtime");
    TestSupport::WriteFile(folder / "f", "");
    // The access time comes first and the modification time second; they differ so that taking the
    // wrong one would show.
    utimbuf times{1000000000, 1234567890};
    ASSERT_EQ(utime((folder / "f").c_str(), &times), 0);
    const Util::TimeStamp stamp = FileName((folder / "f").string()).GetModificationTime();
    EXPECT_TRUE(stamp.IsValid());
    EXPECT_EQ(stamp.GetSeconds(), 1234567890);
    EXPECT_EQ(stamp.GetMicroseconds(), 0);
    // A missing file gives a time of zero seconds and no exception.
    EXPECT_EQ(FileName((folder / "none").string()).GetModificationTime().GetSeconds(), 0);
    EXPECT_EQ(FileName((folder / "f").string()).GetRoot(), WinUtil::CFileName(folder.c_str()).GetRoot());
}

TEST(CFileNameShell, NamesThatCanBeUsed)
{
    // These come close to reserved names but are longer, such as "CONSOLE" or "COM10". The
    // wildcards pass too, as does "..." although "." and ".." do not.
    for (const char* good : {"Setup", "COMX", "CONSOLE", "COM10", "abc1.txt", "a*b", "a?b", "LPT0x", "...", "x.."})
        EXPECT_TRUE(WinUtil::CFileName(good).IsValidName()) << good;
    // Device names are refused whatever their case and extension, as "con.txt" and "lpt9.log"
    // show; so are separators, quotes, control characters, bytes beyond ASCII and the empty name.
    for (const char* bad : {"CON", "con.txt", "NUL", "CLOCK$", "COM", "COM1", "lpt9.log", "aux.", "a:b", "a\\b",
                            "a/b", "caf\xE9", "tab\there", "\"q\"", "a|b", "<", "", ".", ".."})
        EXPECT_FALSE(WinUtil::CFileName(bad).IsValidName()) << bad;
}

// Ten units per byte make the widths below easy to check: a limit of 210 holds 21 characters.
int CharacterWidth(const Util::String& text)
{
    return static_cast<int>(text.size()) * 10;
}

TEST(CFileNameShell, CompactPathsIconsAndShortPaths)
{
    const auto previous = WinUtil::SetTextWidthFunction(CharacterWidth);
    const WinUtil::CFileName path("/home/user/very/long/file.txt");
    EXPECT_EQ(path.GetCompactPath(1000), path);
    // The shortened path has exactly 21 characters. With less room the folders shrink first, then
    // the leading slash goes, and at 80 the file name itself loses its beginning.
    EXPECT_EQ(path.GetCompactPath(210), "/home/use.../file.txt");
    EXPECT_EQ(path.GetCompactPath(130), "/.../file.txt");
    EXPECT_EQ(path.GetCompactPath(120), ".../file.txt");
    EXPECT_EQ(path.GetCompactPath(80), "...e.txt");
    // The function is shared by later callers, so the former one is restored before the test goes
    // on.
    WinUtil::SetTextWidthFunction(previous);

    const auto folder = TestSupport::MakeScratchFolder("icons");
    TestSupport::WriteFile(folder / "page.HTML", "");
    TestSupport::WriteFile(folder / "tool", "");
    // The file has no extension, so the execute permission is what makes it a program here.
    fs::permissions(folder / "tool", fs::perms::owner_all);
    EXPECT_EQ(WinUtil::CFileName(folder.c_str()).GetIcon(), "folder");
    // The upper-case extension shows that the type is found without regard to case.
    EXPECT_EQ(WinUtil::CFileName((folder / "page.HTML").c_str()).GetIcon(), "text-html");
    EXPECT_EQ(WinUtil::CFileName((folder / "tool").c_str()).GetIcon(), "application-x-executable");
    EXPECT_EQ(WinUtil::CFileName((folder / "none").c_str()).GetIcon(), "");

    EXPECT_EQ(WinUtil::CFileName((folder / "tool").c_str()).GetShortPath(), (folder / "tool").string());
    EXPECT_TRUE(WinUtil::CFileName((folder / "none").c_str()).GetShortPath().empty());
    EXPECT_EQ(WinUtil::CFileName().GetPathOrNull(), nullptr);
}

}  // namespace
