/*
 * Tests file names as text and then against the file system. The first part runs tables of names
 * through normalising, joining, splitting, changing the extension and making relative. The second
 * part works in scratch folders and the private temporary folder, checking the current folder kept
 * for a thread, creating, copying and deleting, unique names and free space. Several tables pin
 * down where Util::FileName and WinUtil::CFileName differ, or which spellings count as the same,
 * so a change in normalising can show up in many tests.
 */
#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(FileName, NormaliseFoldsPartsAndUsesForwardSlashes)
{
    // A ".." cancels the part before it; with none left it stays in a relative name and is dropped
    // at the root. So "a/../../b" becomes "../b", while "/../a" becomes "/a".
    const TextCase cases[] = {
        {"file:///home/a/b", "/home/a/b"},
        {"ovl\\x.ovl", "ovl/x.ovl"},
        {"C:\\dir\\", "C:/dir"},
        {"/dir/", "/dir"},
        {"/", "/"},
        {"a/./b", "a/b"},
        {"a\\b\\..\\c", "a/c"},
        {"a/../../b", "../b"},
        {"../../x", "../../x"},
        {"/../a", "/a"},
        {"\\..\\a", "/a"},
        {"\\\\server\\share\\x", "/server/share/x"},
        {"a//b", "a/b"},
        {".", ""},
        {"a/..", ""},
        {"", ""},
        // Names normalised already, and names that differ from one only a little.
        {"/home/a/b.ovl", "/home/a/b.ovl"},
        {"a/b", "a/b"},
        {"..", ".."},
        {".a/b../...", ".a/b../..."},
        {"//a", "/a"},
        {"/a/.", "/a"},
        {"/a/b/..", "/a"},
        {"./a", "a"},
        {"file:///", "/"},
    };
    for (const TextCase& c : cases) {
        Util::FileName name(c.input);
        // The name is changed in place, so every case starts from a fresh object.
        name.Normalise();
        EXPECT_EQ(name, c.expected) << c.input;
    }
}

TEST(FileName, JoinsFolderAndName)
{
    struct JoinCase {
        const char* folder;
        const char* name;
        const char* plain;    // Util::FileName
        const char* windows;  // WinUtil::CFileName
    };
    // The classes part ways when the second name is absolute: FileName lets it replace the folder,
    // while CFileName puts it below the folder. A drive letter does not make a name absolute in
    // either.
    const JoinCase cases[] = {
        {"/a", "b", "/a/b", "/a/b"},
        {"/a/", "b\\c", "/a/b/c", "/a/b/c"},
        {"/a", "/b", "/b", "/a/b"},
        {"/a", "..\\b", "/b", "/b"},
        {"", "b", "b", "b"},
        {"ovl", "C:\\x.ovl", "ovl/C:/x.ovl", "ovl/C:/x.ovl"},
        {"/a", "file:///b/c", "/b/c", "/a/b/c"},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(Util::FileName(c.folder, c.name), c.plain) << c.folder << " + " << c.name;
        EXPECT_EQ(WinUtil::CFileName(c.folder, c.name), c.windows) << c.folder << " + " << c.name;
    }
}

TEST(FileName, SplitsIntoFolderNameAndExtension)
{
    struct SplitCase {
        const char* name;
        const char* directory;
        const char* fileName;
        const char* extension;
        const char* baseName;
    };
    // The cut is made at the last separator, and the extension is looked for after it, so the dot
    // in "dir.x" does not count. A name directly below the root keeps "/" as its folder.
    const SplitCase cases[] = {
        {"/home/u/doc.ovl", "/home/u", "doc.ovl", "ovl", "doc"},
        {"dir.x\\file", "dir.x", "file", "", "file"},
        {"a.b.c", "", "a.b.c", "c", "a.b"},
        {"/top", "/", "top", "", "top"},
        {"report.HTML", "", "report.HTML", "HTML", "report"},
    };
    for (const SplitCase& c : cases) {
        Util::FileName name(c.name);
        EXPECT_EQ(name.GetDirectory(), c.directory) << c.name;
        EXPECT_EQ(name.GetFileName(), c.fileName) << c.name;
        EXPECT_EQ(name.GetExtension(), c.extension) << c.name;
        EXPECT_EQ(name.GetBaseName(), c.baseName) << c.name;
    }
    EXPECT_TRUE(Util::FileName("/a").IsAbsolute());
    EXPECT_TRUE(Util::FileName("\\a").IsAbsolute());
    EXPECT_FALSE(Util::FileName("C:\\a").IsAbsolute()) << "a drive letter is an ordinary name here";
    EXPECT_FALSE(Util::FileName("").IsAbsolute());
    // Slashes and backslashes both count: one leading slash, one backslash and one more slash.
    EXPECT_EQ(Util::FileName("/a\\b/c").CountSeparators(), 3);
}

TEST(FileName, SetExtensionReplacesOnlyTheLastOne)
{
    // A null and an empty extension both remove the old one, together with its dot. An empty name
    // stays empty and does not become ".txt".
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"a.b.c", "txt", "a.b.txt"}, {"dir.x/file", "txt", "dir.x/file.txt"}, {"doc.ovl", nullptr, "doc"},
        {"doc.ovl", "", "doc"},      {"", "txt", ""},
    };
    for (const auto& c : cases) {
        Util::FileName name(c.name);
        name.SetExtension(c.extension);
        EXPECT_EQ(name, c.expected) << c.name;
    }
}

TEST(FileName, FileTypeFollowsTheExtensionWithoutCase)
{
    // An extension that is not recognised, or none at all, gives 0.
    const struct {
        const char* name;
        int type;
    } cases[] = {{"a.xml", 1}, {"a.OVL", 1}, {"a.ovt", 1}, {"a.html", 2}, {"a.Htm", 2},
                 {"a.csv", 4}, {"a.txt", 5}, {"a.pcm", 0}, {"noextension", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Util::FileName(c.name).GetFileType(), c.type) << c.name;
}

TEST(FileName, MakeRelativeWalksUpFromTheBase)
{
    // Whole parts are compared, with case, not leading characters: "/c/ab" seen from "/c/a" is
    // "../ab". A name equal to its base gives an empty result, and a parent gives "../" with its
    // slash.
    const struct {
        const char* name;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/c/a/b", "/c/a", "b"},      {"/c/a/b", "/c/a/c", "../b"}, {"/c/a/b", "/c/a/b", ""},
        {"/c/a", "/c/a/b", "../"},    {"/x", "/", "x"},             {"/c/ab", "/c/a", "../ab"},
        {"/c/A/b", "/c/a", "../A/b"}, {"/c\\a\\b", "/c/a", "b"},    {"", "/c", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::FileName(c.name).MakeRelative(c.base), c.expected) << c.name << " from " << c.base;
}

TEST(FileName, RelativeNamesResolveAgainstTheThreadsCurrentFolder)
{
    auto folder = TestSupport::MakeScratchFolder("pushdir");
    std::filesystem::create_directories(folder / "sub");
    TestSupport::WriteFile(folder / "sub" / "f.txt", "x");
    // Taken before the push, this is what the other thread must still see and what must be back
    // after the block.
    Util::FileName before = Util::FileName::GetCurrentDirectory();
    {
        // The destructor at the end of the block restores the saved folder.
        Util::PushDir push(folder.c_str());
        EXPECT_TRUE(push.changed);
        EXPECT_EQ(push.saved, before);
        EXPECT_EQ(Util::FileName::GetCurrentDirectory(), folder.string());
        EXPECT_EQ(Util::FileName("sub/f.txt").GetFullPath(), (folder / "sub" / "f.txt").string());
        EXPECT_TRUE(Util::FileName("sub\\f.txt").IsFile());
        EXPECT_EQ(Util::FileName("sub/f.txt").MakeRelative(), "sub/f.txt");
        EXPECT_EQ(Util::FileName("x").MakeRelative("sub/f.txt"), "../x") << "a base file stands for its folder";

        // The push applies to the calling thread alone, so a new thread still starts from the old
        // folder.
        std::thread other([&] { EXPECT_EQ(Util::FileName::GetCurrentDirectory(), before); });
        other.join();
        EXPECT_EQ(std::filesystem::current_path().string(), before) << "the process never changes its folder";
    }
    EXPECT_EQ(Util::FileName::GetCurrentDirectory(), before);

    // A push to a missing folder reports failure and leaves the current folder as it was.
    Util::PushDir missing("/no/such/folder");
    EXPECT_FALSE(missing.changed);
    EXPECT_EQ(Util::FileName::GetCurrentDirectory(), before);
}

TEST(FileName, ExaminesAndChangesTheFileSystem)
{
    auto folder = TestSupport::MakeScratchFolder("filesystem");
    Util::FileName deep(folder.c_str(), "a/b/c");
    EXPECT_FALSE(deep.Exists());
    // This makes a, a/b and a/b/c but not the last part, file.txt, which is written further down.
    EXPECT_TRUE(Util::FileName(deep, "file.txt").CreateParentDirectories());
    EXPECT_TRUE(deep.IsDirectory());
    EXPECT_FALSE(deep.IsFile());
    // The size of a folder depends on the file system, so the test asks just for a value other
    // than the -1 of a missing name.
    EXPECT_GE(deep.GetSize(), 0);

    Util::FileName file(deep, "file.txt");
    TestSupport::WriteFile(file.c_str(), "0123456789");
    EXPECT_TRUE(file.IsFile());
    EXPECT_EQ(file.GetSize(), 10);
    // The second argument says whether an existing target makes the copy fail, so the same call
    // with true is refused below.
    EXPECT_TRUE(file.CopyTo(Util::FileName(deep, "copy.txt"), false));
    EXPECT_EQ(Util::FileName(deep, "copy.txt").GetSize(), 10);
    EXPECT_FALSE(file.CopyTo(Util::FileName(deep, "copy.txt"), true)) << "refuses to overwrite";

    // Both files have to go before the folder can be deleted, which sets the order of the next
    // steps.
    EXPECT_FALSE(deep.Delete()) << "a folder that is not empty stays";
    EXPECT_TRUE(file.Delete());
    EXPECT_TRUE(Util::FileName(deep, "copy.txt").Delete());
    EXPECT_TRUE(deep.Delete());
    EXPECT_FALSE(deep.Exists());
    EXPECT_EQ(deep.GetSize(), -1);

    EXPECT_FALSE(Util::FileName(".").Exists()) << "\".\" normalises to the empty name";
    EXPECT_TRUE(Util::FileName(".").IsDirectory());
}

TEST(FileName, TemporaryFilesAreCreatedPrivatelyInThePrivateFolder)
{
    Util::FileName temp = Util::FileName::GetTempDirectory();
    // The temporary folder is given with a closing slash, while GetDirectory leaves it off; this
    // is why the test adds one before comparing.
    EXPECT_EQ(temp, Platform::TempFolder().string() + "/");

    Util::FileName first = Util::FileName::MakeTemporary("xml", "PR");
    Util::FileName second = Util::FileName::MakeTemporary();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.GetDirectory() + "/", temp);
    EXPECT_EQ(first.GetExtension(), "xml");
    // The name begins with "M", and the second argument ends up right before the extension, as in
    // "-PR.xml".
    EXPECT_EQ(first.GetFileName().rfind("M", 0), 0u);
    EXPECT_NE(first.find("-PR."), std::string::npos);
    for (const Util::FileName& name : {first, second}) {
        // Unlike stat, lstat does not follow a symbolic link, so a link in place of the file would
        // fail the check for a regular file.
        struct stat info {};
        ASSERT_EQ(lstat(name.c_str(), &info), 0) << name << " must exist";
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // Octal 0600 lets the owner alone read and write.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 0);
    }
}

TEST(CFileName, CreateUniqueTakesTheFirstFreeNumber)
{
    auto folder = TestSupport::MakeScratchFolder("unique");
    std::string prefix = folder.string() + "/";
    // Without an extension a folder is created, with one an empty place is taken by a file. The
    // result exists on return, so the second call finds number 1 taken and moves on to 2.
    EXPECT_EQ(WinUtil::CFileName::CreateUnique(prefix.c_str(), ""), prefix + "Orvane1");
    EXPECT_EQ(WinUtil::CFileName::CreateUnique(prefix.c_str(), ""), prefix + "Orvane2");
    // Counting starts again for the full name: "Orvane1" is taken, but "Orvane1.dat" is free.
    EXPECT_EQ(WinUtil::CFileName::CreateUnique(prefix.c_str(), "dat"), prefix + "Orvane1.dat");

    struct stat info {};
    ASSERT_EQ(lstat((prefix + "Orvane1").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // A folder also needs the execute bit to be entered, hence 0700 here and 0600 for the file.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat((prefix + "Orvane1.dat").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // When nothing can be created, the empty name is the sign of failure.
    EXPECT_TRUE(WinUtil::CFileName::CreateUnique("/no/such/folder/", "").empty());
}

TEST(CFileName, TemporaryDirectoryNeedsRoomOrTheUsersRetry)
{
    WinUtil::CFileName work = WinUtil::CFileName::GetTemporaryDirectory(10000, "ovl");
    // Despite the method's name the result is a file, lying directly in the temporary folder.
    EXPECT_TRUE(work.IsFile());
    EXPECT_EQ(work.GetDirectory() + "/", Util::FileName::GetTempDirectory());

    // No file system has this much room; the console answers the Retry/Cancel
    // question with OK, which is no retry.
    Util::PushCurrentStream quiet(Util::GetNullStream());
    // The request is one below the largest 64-bit value, which GetFreeSpace returns for an empty
    // name.
    EXPECT_TRUE(WinUtil::CFileName::GetTemporaryDirectory(~std::uint64_t(0) - 1, "").empty());
}

TEST(CFileName, RootAndFreeSpaceOfTheFileSystemHoldingAName)
{
    auto folder = TestSupport::MakeScratchFolder("root");
    // Neither "not" nor "yet" exists, so the root has to be worked out from the part of the path
    // that does.
    WinUtil::CFileName name((folder / "not" / "yet").c_str());
    WinUtil::CFileName root = name.GetRoot();
    EXPECT_FALSE(root.empty());
    // The added slash makes the root match whole parts, so "/mnt" would not pass for "/mnt2"; for
    // "/" itself it would double the slash and is left out.
    EXPECT_EQ(folder.string().rfind(root == "/" ? std::string("/") : root + "/", 0), 0u) << root;
    EXPECT_NE(name.GetFreeSpace(), ~std::uint64_t(0));
    EXPECT_EQ(WinUtil::CFileName().GetFreeSpace(), ~std::uint64_t(0));
    EXPECT_EQ(WinUtil::CFileName::GetPersonalFolder(), Platform::DocumentsFolder().string());

    std::int64_t drives[26];
    WinUtil::GetDriveFreeSpaces(drives);
    // There are no drive letters here, so all 26 entries report -1.
    for (std::int64_t space : drives)
        EXPECT_EQ(space, -1);
}

}  // namespace
