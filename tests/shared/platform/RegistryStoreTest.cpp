/*
 * The user's registry hive is a text file, and the tests change it behind the registry's back,
 * then check what the registry reads, writes and refuses. The fixture starts each test with an
 * empty configuration folder and collects the registry's warnings, so a test can also check how
 * often a problem is reported. Read and Write go through one key, Options, and open it afresh on
 * each call. The tests cover when a kept parse may be used again, what a write does to links,
 * modes and leftover temporaries, and which files are refused or set aside.
 */
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Platform::RegistryHive;
using Platform::RegistryKey;
using Platform::RegistryValue;
namespace fs = std::filesystem;

void WriteAll(const fs::path& file, const std::string& text)
{
    TestSupport::WriteFile(file, text);
}

// Sets the access and modification times to a whole second, so that two files can be given exactly
// the same time. A link gets the time itself, not its target.
void SetModified(const fs::path& file, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// Follows links, so for a link this is the mode of the file it leads to. The set-user, set-group
// and sticky bits are included.
unsigned ModeOf(const fs::path& file)
{
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// The user's hive file, written by the test, read and changed through the registry.
class HiveFile : public testing::Test {
protected:
    // Files left by an earlier test would change what the registry finds, so the whole folder is
    // made anew, open to its owner only.
    void SetUp() override
    {
        fs::remove_all(Platform::UserConfigFolder());
        Platform::EnsureFolder(Platform::UserConfigFolder(), 0700);
        // The handler refers to this fixture. The previous one is kept because TearDown has to put
        // it back before the fixture is destroyed, or a later warning would call into an object
        // that is gone.
        previousHandler_ = Platform::SetRegistryWarningHandler(
            [this](const std::string& message) { warnings_.push_back(message); });
    }
    void TearDown() override { Platform::SetRegistryWarningHandler(previousHandler_); }

    // A missing key and a missing value give the same empty result, so a test that expects nothing
    // doesn't tell the two apart.
    static std::optional<RegistryValue> Read(const char* name)
    {
        auto key = RegistryKey::Root(RegistryHive::CurrentUser).Open("Options");
        return key ? key->GetValue(name) : std::nullopt;
    }
    // Creates the key if needed. False means that either the key or the value could not be
    // written, and errno is left for the caller to check.
    static bool Write(const char* name, std::uint32_t number)
    {
        auto key = RegistryKey::Root(RegistryHive::CurrentUser).Create("Options");
        return key && key->SetValue(name, RegistryValue::Dword(number));
    }

    const fs::path file_ = Platform::RegistryHiveFile(RegistryHive::CurrentUser);
    std::vector<std::string> warnings_;
    Platform::RegistryWarningHandler previousHandler_;
};

// A read keeps the parsed hive; every way another program can change the file
// must still be seen by the next read.
TEST_F(HiveFile, ReadsSeeEveryChangeOfTheFile)
{
    // This text and the next differ in a single digit and have the same length, so the size alone
    // cannot show the change from one to the other.
    const std::string one = "[HKEY_CURRENT_USER\\Options]\n\"Port\"=dword:00000001\n";
    const std::string two = "[HKEY_CURRENT_USER\\Options]\n\"Port\"=dword:00000002\n";
    const std::string longer = "[HKEY_CURRENT_USER\\Options]\n\"Port\"=dword:00000003\n\"More\"=\"x\"\n";
    // Each case starts from its own time, so that no case starts from the state the one before left.
    time_t base = 1'000'000'000;
    // The lambdas refer to base by reference and so see it after the loop has raised it. In the
    // first case the file is stamped 1,000,000,100 and then 1,000,000,101. Each row leaves some
    // signs of a change out: the third keeps both size and time, and only the file itself is
    // another one.
    const struct {
        const char* change;
        std::function<void()> apply;
        std::uint32_t expected;
    } cases[] = {
        {"same size, in place, other time", [&] { WriteAll(file_, two); SetModified(file_, base + 1); }, 2},
        {"other size, in place, same time", [&] { WriteAll(file_, longer); SetModified(file_, base); }, 3},
        {"same size and time, a new file renamed over it",
         [&] {
             fs::path replacement = file_.string() + ".new";
             WriteAll(replacement, two);
             SetModified(replacement, base);
             fs::rename(replacement, file_);
         },
         2},
        {"removed", [&] { fs::remove(file_); }, 0},
    };
    // The stamps lie far in the past, so the time counts as settled and the kept parse may be used
    // without reading the file again.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.change);
        base += 100;
        WriteAll(file_, one);
        SetModified(file_, base);
        ASSERT_EQ(Read("Port"), RegistryValue::Dword(1));
        // The second read can be answered from what the first one kept. Only then does the change
        // below test whether a kept hive is given up.
        ASSERT_EQ(Read("Port"), RegistryValue::Dword(1));
        entry.apply();
        // An expected 0 stands for no value at all, as after the file is removed.
        if (entry.expected)
            EXPECT_EQ(Read("Port"), RegistryValue::Dword(entry.expected));
        else
            EXPECT_EQ(Read("Port"), std::nullopt);
    }
    EXPECT_TRUE(warnings_.empty());
}

// A file changed a moment ago is read again by every read until its time
// stamp settles, but parsed again only when its text changed.
TEST_F(HiveFile, AFileJustChangedIsParsedAgainOnlyWhenItsTextChanged)
{
    const std::string one = "[HKEY_CURRENT_USER\\Options]\n\"Port\"=dword:00000001\n";
    const std::string two = "[HKEY_CURRENT_USER\\Options]\n\"Port\"=dword:00000002\n";
    WriteAll(file_, one);
    const auto first = Platform::RegistryStore::Read(RegistryHive::CurrentUser);
    EXPECT_EQ(Platform::RegistryStore::Read(RegistryHive::CurrentUser), first) << "the same text, the same parse";
    // The new text has the same size and may carry the same time stamp as the old one when both
    // are written within one tick of the clock, so only the content shows the difference.
    WriteAll(file_, two);
    EXPECT_EQ(Read("Port"), RegistryValue::Dword(2));
    WriteAll(file_, one);
    EXPECT_EQ(Read("Port"), RegistryValue::Dword(1));
    ASSERT_TRUE(Write("Port", 7));
    EXPECT_EQ(Read("Port"), RegistryValue::Dword(7)) << "the text written is the text remembered";
    EXPECT_EQ(Platform::RegistryStore::Read(RegistryHive::CurrentUser),
              Platform::RegistryStore::Read(RegistryHive::CurrentUser));
}

TEST_F(HiveFile, AHiveReachedThroughALinkIsWrittenAtItsTargetWithItsMode)
{
    // The target lies outside the configuration folder that SetUp clears, so the loop has to
    // remove it itself.
    const fs::path elsewhere = Platform::SandboxRoot() / "kept" / "user-hive.txt";
    Platform::EnsureFolder(elsewhere.parent_path());
    // The relative link is worked out from the folder that holds it, because that is where the
    // system starts to resolve it. The last case leads to a file that the write has to create.
    const struct {
        const char* situation;
        bool targetExists;
        fs::path link;
    } cases[] = {
        {"absolute link to an existing hive", true, elsewhere},
        {"relative link to an existing hive", true, fs::relative(elsewhere, file_.parent_path())},
        {"link to a hive not made yet", false, elsewhere},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.situation);
        // Removing a link leaves its target alone, so both are removed to give each case a fresh
        // start.
        fs::remove(file_);
        fs::remove(elsewhere);
        if (entry.targetExists) {
            WriteAll(elsewhere, "[HKEY_CURRENT_USER\\Options]\n\"Old\"=dword:00000001\n");
            // The mode 0640 differs from the 0600 of a newly made hive, so the check below shows
            // whether the old mode was kept or a new file's mode was used.
            ASSERT_EQ(chmod(elsewhere.c_str(), 0640), 0);
        }
        fs::create_symlink(entry.link, file_);

        ASSERT_TRUE(Write("Port", 7)) << strerror(errno);
        // Renaming a new file over the link's own path would put a regular file in its place and
        // leave the target with its old content.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_))) << "the link stays a link";
        EXPECT_NE(TestSupport::ReadFile(elsewhere).find("\"Port\"=dword:00000007"), std::string::npos);
        EXPECT_EQ(ModeOf(elsewhere), entry.targetExists ? 0640u : 0600u);
        EXPECT_EQ(Read("Port"), RegistryValue::Dword(7));
        // The value that was there before has to survive, since a write stores the whole hive and
        // not just the changed value.
        if (entry.targetExists) {
            EXPECT_EQ(Read("Old"), RegistryValue::Dword(1));
        }
    }
}

TEST_F(HiveFile, AReadOnlyHiveIsReportedOnceAndNeverRewritten)
{
    const std::string text = "[HKEY_CURRENT_USER\\Options]\n\"Port\"=dword:00000001\n";
    WriteAll(file_, text);
    // The folder can still be written to, so replacing the file by a rename would succeed. The
    // refusal has to come from the file's own mode.
    ASSERT_EQ(chmod(file_.c_str(), 0400), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // errno is cleared on each round so that the second check cannot pass on the first
        // attempt's value.
        errno = 0;
        EXPECT_FALSE(Write("Port", 2));
        EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(TestSupport::ReadFile(file_), text);
    EXPECT_EQ(ModeOf(file_), 0400u);
    EXPECT_EQ(Read("Port"), RegistryValue::Dword(1)) << "it is still read";
    // Two attempts were refused, but only the first gave a warning.
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_.front().find("is read-only"), std::string::npos) << warnings_.front();
    EXPECT_TRUE(RegistryKey::Root(RegistryHive::CurrentUser).Create("Options")) << "an existing key needs no write";
}

TEST_F(HiveFile, ALockFileThatIsALinkIsRefusedAndCreatesNothing)
{
    const fs::path lock = file_.parent_path() / "HKEY_CURRENT_USER.lock";
    const fs::path missing = Platform::SandboxRoot() / "created-through-the-lock";
    // The link leads to a file that doesn't exist. An open that creates files and follows links
    // would make it there, outside the configuration folder.
    fs::create_symlink(missing, lock);
    errno = 0;
    EXPECT_FALSE(Write("Port", 1));
    // ELOOP is what open reports when it is told not to follow links and the last part of the path
    // is one.
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(fs::exists(missing));
    // Without the lock there is no write, so the hive file is not created either.
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(HiveFile, AWriterRemovesTemporariesThatKilledWritersLeftBehind)
{
    // A writer at work holds a lock on its temporary file; the others' writers are gone.
    const fs::path folder = file_.parent_path();
    // A leftover counts as the hive's own only if the whole name fits: the leading dot, this
    // hive's file name, the mark and six characters. So "a1B2c3" fits and "toolong", with seven,
    // does not. Of the names that fit, the lock alone decides, not the age.
    const struct {
        const char* name;
        bool held;
        bool stays;
    } cases[] = {
        {".HKEY_CURRENT_USER.txt.orvane-partial-a1B2c3", false, false},
        {".HKEY_CURRENT_USER.txt.orvane-partial-fresh1", false, false},   // however new
        {".HKEY_CURRENT_USER.txt.orvane-partial-Zz9Yy8", true, true},     // a writer's at work
        {".HKEY_CURRENT_USER.txt.orvane-partial-toolong", false, true},   // not a name the writers make
        {".HKEY_CURRENT_USER.txt.a1B2c3", false, true},                   // without the writers' mark
        {".HKEY_LOCAL_MACHINE.txt.orvane-partial-a1B2c3", false, true},   // another hive's
        {"HKEY_CURRENT_USER.txt.orvane-partial-a1B2c3", false, true},     // not hidden
    };
    std::vector<int> held;
    for (const auto& entry : cases) {
        WriteAll(folder / entry.name, "partial");
        if (entry.held) {
            // A flock belongs to the open file, not to the process, so a lock held here also stops
            // the registry's own attempt in this same process. A descriptor opened for reading is
            // enough to take it.
            held.push_back(::open((folder / entry.name).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
        }
    }
    const fs::path outside = Platform::SandboxRoot() / "outside";
    WriteAll(outside, "kept");
    // The name fits the pattern with its six characters "link00", so the cleanup does consider it.
    fs::create_symlink(outside, folder / ".HKEY_CURRENT_USER.txt.orvane-partial-link00");

    // The cleanup is part of a write, so one successful write is enough to set it off.
    ASSERT_TRUE(Write("Port", 1));
    for (const auto& entry : cases)
        EXPECT_EQ(fs::exists(folder / entry.name), entry.stays) << entry.name;
    EXPECT_EQ(TestSupport::ReadFile(outside), "kept") << "a link is never followed";
    // The locks are released only after the checks. Closed earlier, the held file would look like
    // one whose writer is gone.
    for (const int fd : held)
        ::close(fd);
}

TEST_F(HiveFile, WhatIsNoHiveFileIsRefusedAtOnceReportedAndLeftAsItIs)
{
    // Each row makes one kind of thing at the hive's path and gives the middle part of the warning
    // expected for it. What a link leads to is judged, not the link: a link to a device is refused
    // as a device.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* refusal;
    } cases[] = {
        {"a link to an endless device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         "is a device, not a file."},
        {"a pipe no one writes", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "is a pipe, not a file."},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "is a folder, not a file."},
        {"a link to itself", [](const fs::path& at) { fs::create_symlink(at, at); },
         "cannot be read (Too many levels of symbolic links)."},
        {"a link to the program's own memory", [](const fs::path& at) { fs::create_symlink("/proc/self/mem", at); },
         "cannot be read (Input/output error)."},
        {"a link to the terminal", [](const fs::path& at) { fs::create_symlink("/dev/tty", at); },
         "is a device, not a file."},
        {"a file larger than any hive", [](const fs::path& at) {
             // The size is 33,554,433 bytes, one more than 32 MB. Resizing an empty file sets the
             // length without writing that much data.
             WriteAll(at, "");
             fs::resize_file(at, (std::uint64_t(32) << 20) + 1);
         },
         "is larger than 32 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One case leaves a folder and others a link or a pipe, so remove_all clears whichever is
        // there. For a link it removes only the link.
        fs::remove_all(file_);
        warnings_.clear();
        c.make(file_);
        // The kind is taken from the path itself without following links, to be compared after the
        // refused write: a link has to stay a link, and a pipe a pipe.
        const fs::file_type kind = fs::symlink_status(file_).type();
        // A reader that waits on the pipe is let go after a while, to fail rather than hang.
        auto read = std::async(std::launch::async, [] { return Read("Port").has_value(); });
        // The same way out as for any blocked pipe reader: opening the write end for a moment and
        // closing it gives the reader its end of data, so read.get returns.
        if (read.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
            ADD_FAILURE() << "the read waits";
            ::close(::open(file_.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_FALSE(read.get());
        EXPECT_FALSE(Write("Port", 1)) << "nothing is written in its place";
        EXPECT_EQ(fs::symlink_status(file_).type(), kind);
        // The read and the write both met the same obstacle, yet they share one warning.
        ASSERT_EQ(warnings_.size(), 1u) << "reported once";
        EXPECT_EQ(warnings_[0], "The registry file " + file_.string() + " " + c.refusal +
                                    " Its settings are not used, and none are saved, until it is a file again.");
    }
    fs::remove_all(file_);
}

TEST_F(HiveFile, KeysDeeperThanAHiveMayHoldAreRefused)
{
    // The path starts with one level and the loop adds 511, which makes exactly the 512 that a
    // hive may hold.
    std::string path = "k";
    for (int level = 1; level < 512; ++level)
        path += "\\k";
    auto root = RegistryKey::Root(RegistryHive::CurrentUser);
    auto deepest = root.Create(path);
    ASSERT_TRUE(deepest);
    errno = 0;
    // This key would be level 513. It is refused when it is created, before a file is written that
    // could not be read back.
    EXPECT_FALSE(deepest->Create("one more"));
    EXPECT_EQ(errno, EINVAL);
    // A value adds no level, so the deepest key can still hold one.
    EXPECT_TRUE(deepest->SetValue("v", RegistryValue::Dword(1)));
    EXPECT_EQ(root.Open(path)->GetValue("v"), RegistryValue::Dword(1)) << "the file written reads back";
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(HiveFile, AHiveWithAKeyPathTooDeepIsSetAsideAndWritesGoOn)
{
    // The file is written by the test directly, since Create would refuse such a path. With 50,000
    // levels it is far beyond the limit, so code that goes one call deeper for each level could
    // run out of stack.
    std::string section = "[HKEY_CURRENT_USER";
    for (int level = 0; level < 50'000; ++level)
        section += "\\a";
    WriteAll(file_, section + "]\n");
    EXPECT_FALSE(RegistryKey::Root(RegistryHive::CurrentUser).Open("a"));
    // The damaged file doesn't block the registry: the write starts a new hive at the same path.
    ASSERT_TRUE(Write("Port", 1));
    EXPECT_EQ(Read("Port"), RegistryValue::Dword(1));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_.front().find("deeper than 512 levels"), std::string::npos) << warnings_.front();
    // The unreadable content is kept under another name rather than overwritten by the new hive.
    EXPECT_TRUE(fs::exists(file_.string() + ".damaged"));
}

}  // namespace
