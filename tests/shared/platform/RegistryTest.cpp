/*
 * Exercises the registry end to end: keys are opened or created from a hive's root, values go
 * through those handles, and the results are read back through the handles or straight from the
 * hive's text file on disk. The fixture empties both configuration folders before a test and
 * collects the warnings it causes. Some tests bring in a second thread, a forked process, a held
 * file lock or a damaged file, to check what other users of the same hive see. Calls that must
 * fail are checked through errno as well, which is why it is set to 0 just before them.
 */
#include "platform/Registry.h"
#include "support/TestFiles.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Platform::RegistryHive;
using Platform::RegistryKey;
using Platform::RegistryValue;

// Gives a test empty hives and a list of the warnings raised while it runs. The handler captures
// this, so it must not stay installed longer than the fixture lives.
class Registry : public testing::Test {
protected:
    // Clears the folders before a test rather than after it, so files left by an earlier test or
    // by a run that broke off cannot change the outcome.
    void SetUp() override
    {
        std::filesystem::remove_all(Platform::UserConfigFolder());
        std::filesystem::remove_all(Platform::MachineConfigFolder());
        previousHandler_ = Platform::SetRegistryWarningHandler(
            [this](const std::string& message) { warnings_.push_back(message); });
    }
    // Puts the earlier handler back while the fixture still exists; a warning raised later would
    // otherwise write to a destroyed vector.
    void TearDown() override { Platform::SetRegistryWarningHandler(previousHandler_); }

    // Creates the path below the current user's root and returns its handle. A failure is recorded
    // and the root returned instead, so a caller never dereferences an empty optional and the test
    // runs on to its own checks.
    static RegistryKey User(const char* path)
    {
        auto key = RegistryKey::Root(RegistryHive::CurrentUser).Create(path);
        EXPECT_TRUE(key.has_value()) << path;
        return key.value_or(RegistryKey::Root(RegistryHive::CurrentUser));
    }

    // Messages in the order they came, so back() is the latest and the size tells how often a
    // warning was given.
    std::vector<std::string> warnings_;
    Platform::RegistryWarningHandler previousHandler_;
};

TEST_F(Registry, ValuesKeepTheirTypeAndTextThroughTheFile)
{
    // Each entry puts one part of the text format at risk: the empty name, quotes and backslashes,
    // line ends, bytes outside ASCII, and a string of digits that must not come back as a number.
    // The control text needs its length of 6 because it holds a zero byte, and its literal is
    // split so that the b is not read as a further hex digit of \x7f.
    const struct {
        const char* name;
        RegistryValue value;
    } cases[] = {
        {"Check Port", RegistryValue::Dword(1)},
        {"Largest", RegistryValue::Dword(0xffffffff)},
        {"Last Port", RegistryValue::String("COM1")},
        {"", RegistryValue::String("the default value")},
        {"Empty", RegistryValue::String("")},
        {"Quote \"and\" back\\slash", RegistryValue::String("C:\\Program Files\\\"x\"")},
        {"Lines", RegistryValue::String("first\nsecond\r\n\tthird")},
        {"Control", RegistryValue::String(std::string("a\x01\x7f" "b\0c", 6))},
        {"Latin-1 \xe9", RegistryValue::String("caf\xe9 [x] = ; #")},
        {"Digits", RegistryValue::String("12")},
    };
    RegistryKey key = User("Software\\Orvane\\Configuration Program\\Options");
    // The values are all written before the first is read back, so a write that spoils an earlier
    // value shows up too.
    for (const auto& entry : cases)
        ASSERT_TRUE(key.SetValue(entry.name, entry.value)) << entry.name;
    for (const auto& entry : cases)
        EXPECT_EQ(key.GetValue(entry.name), entry.value) << entry.name;

    // The file's form is fixed as well as the round trip: numbers take eight hex digits, so 1
    // becomes 00000001, and the value with the empty name is written as @.
    std::string file = TestSupport::ReadFile(Platform::RegistryHiveFile(RegistryHive::CurrentUser));
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Orvane\\Configuration Program\\Options]\n"
                        "\"Check Port\"=dword:00000001\n\"Largest\"=dword:ffffffff\n\"Last Port\"=\"COM1\"\n"
                        "@=\"the default value\"\n"),
              std::string::npos)
        << file;
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheCaseTheyWereCreatedWith)
{
    User("Software\\Orvane")
        .SetValue("Path", RegistryValue::String("/opt/orvane"));
    auto key = RegistryKey::Root(RegistryHive::CurrentUser).Open("SOFTWARE\\orvane");
    ASSERT_TRUE(key.has_value());
    // Found under PATH although stored as Path. The write to path below then replaces the text
    // with the number 3 in the same entry, so index 0 still says Path and index 1 is empty.
    EXPECT_EQ(key->GetValue("PATH"), RegistryValue::String("/opt/orvane"));
    EXPECT_TRUE(key->SetValue("path", RegistryValue::Dword(3)));
    EXPECT_EQ(key->ValueName(0), "Path");
    EXPECT_EQ(key->ValueName(1), std::nullopt) << "a write under another case must replace, not add";
    EXPECT_EQ(RegistryKey::Root(RegistryHive::CurrentUser).Open("software")->SubKeyName(0), "Orvane");
}

TEST_F(Registry, EnumeratesSubKeysInOrderWithoutCaseAndValuesInWriteOrder)
{
    RegistryKey parent = User("Enum");
    // Created out of order and in mixed case. Without case, Alpha comes before ALPHA2 because it
    // is the shorter of two equal beginnings; a plain byte comparison would put ALPHA2 first, as L
    // sorts before l.
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2"})
        ASSERT_TRUE(parent.Create(name));
    for (const char* name : {"z", "a", "m"})
        ASSERT_TRUE(parent.SetValue(name, RegistryValue::Dword(0)));

    std::vector<std::string> subKeys, values;
    // The index runs from 0 until the name comes back empty, which marks the end of the list.
    for (size_t i = 0; auto name = parent.SubKeyName(i); ++i)
        subKeys.push_back(*name);
    for (size_t i = 0; auto name = parent.ValueName(i); ++i)
        values.push_back(*name);
    EXPECT_EQ(subKeys, (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "m"}));
}

TEST_F(Registry, OpeningToReadNeverCreatesAnything)
{
    // SetUp removed the machine folder, so the hive has no file here. A failed open must report
    // ENOENT and leave the folder absent, since a program that only looks something up must not
    // leave files behind.
    auto machine = RegistryKey::Root(RegistryHive::LocalMachine);
    errno = 0;
    EXPECT_FALSE(machine.Open("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OrvaneSetup.exe"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(machine.GetValue("anything"));
    EXPECT_FALSE(std::filesystem::exists(Platform::MachineConfigFolder()));
}

TEST_F(Registry, DeletesOnlyKeysWithoutSubKeys)
{
    RegistryKey reminder = User("Software\\Orvane\\Program\\Reminder");
    // Creates both levels in one call, which gives Nested a sub-key of its own.
    ASSERT_TRUE(reminder.Create("Nested\\Deeper"));
    ASSERT_TRUE(reminder.SetValue("Question", RegistryValue::Dword(6)));

    errno = 0;
    // Nested still holds Deeper, so it is refused with ENOTEMPTY. Deleting from the deepest key
    // upwards works, and the name may be a path of several levels.
    EXPECT_FALSE(reminder.DeleteSubKey("Nested"));
    EXPECT_EQ(errno, ENOTEMPTY);
    EXPECT_TRUE(reminder.DeleteSubKey("Nested\\Deeper"));
    EXPECT_TRUE(reminder.DeleteSubKey("Nested"));
    EXPECT_FALSE(reminder.Open("Nested"));

    auto program = RegistryKey::Root(RegistryHive::CurrentUser).Open("Software\\Orvane\\Program");
    ASSERT_TRUE(program);
    // The key still holds the value Question: values do not keep a key from being deleted, only
    // sub-keys do.
    EXPECT_TRUE(program->DeleteSubKey("reminder"));
    errno = 0;
    // The handle outlives its key. Writing through it must fail with ENOENT instead of quietly
    // making the key again.
    EXPECT_FALSE(reminder.SetValue("Question", RegistryValue::Dword(7))) << "the key is gone";
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(reminder.Exists());
    EXPECT_FALSE(reminder.Create("Again")) << "a deleted key does not come back through its old handle";
}

TEST_F(Registry, RefusesNamesItCannotHold)
{
    auto root = RegistryKey::Root(RegistryHive::CurrentUser);
    // A line break inside a name would split its section line in the file, and a name of 256
    // characters is too long. Both must be refused as invalid before anything is stored.
    for (std::string name : {std::string("bad\nname"), std::string(256, 'k')}) {
        errno = 0;
        EXPECT_FALSE(root.Create(name));
        EXPECT_EQ(errno, EINVAL);
    }
    errno = 0;
    // A value whose type is 3 is neither a string nor a dword, so setting it fails with EINVAL.
    EXPECT_FALSE(root.SetValue("x", RegistryValue{3, "binary", 0}));
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(Registry, TwoProcessesWritingOneHiveAtOnceLoseNothing)
{
    // Each child stores 60 values and 60 sub-keys under names that begin with its own number, such
    // as p0-17, so 120 of each must be there at the end. If one process wrote back a copy read
    // before the other's change, that change would be missing.
    constexpr int kWrites = 60;
    User("Shared");
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            // The child opens the key itself after the fork, so it works with a handle of its own.
            auto shared = RegistryKey::Root(RegistryHive::CurrentUser).Open("Shared");
            bool ok = shared.has_value();
            for (int i = 0; ok && i < kWrites; ++i) {
                std::string name = "p" + std::to_string(child) + "-" + std::to_string(i);
                ok = shared->SetValue(name, RegistryValue::Dword(static_cast<uint32_t>(i))) &&
                     shared->Create(name).has_value();
            }
            // _exit leaves at once, without running the exit handlers or flushing the output
            // buffers copied from the parent, and hands the result over as the exit status.
            _exit(ok ? 0 : 1);
        }
    }
    // Both children must have ended before the hive is checked, or entries still to be written
    // would look lost.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto shared = RegistryKey::Root(RegistryHive::CurrentUser).Open("Shared");
    ASSERT_TRUE(shared);
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kWrites; ++i) {
            std::string name = "p" + std::to_string(child) + "-" + std::to_string(i);
            EXPECT_EQ(shared->GetValue(name), RegistryValue::Dword(static_cast<uint32_t>(i))) << name;
            EXPECT_TRUE(shared->Open(name)) << name;
        }
    }
}

// The programs save every setting as they end: a value stored already is not
// set again, so an end does not wait for the hive's lock that another program
// holds (nor reads and parses the file under it).
TEST_F(Registry, AValueStoredAlreadyIsSetWithoutWaitingForTheHivesLock)
{
    const RegistryKey key = User("Kept");
    // This first write also leaves the lock file behind, which the open below needs because it
    // does not pass O_CREAT.
    ASSERT_TRUE(key.SetValue("Size", RegistryValue::Dword(1)));
    std::filesystem::path lockPath = Platform::RegistryHiveFile(RegistryHive::CurrentUser);
    lockPath.replace_extension(".lock");
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    // A flock lock belongs to the open file description, so it also holds off another descriptor
    // opened in this same process. That lets a thread stand in for a second program.
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    auto same = std::async(std::launch::async, [&key] { return key.SetValue("SIZE", RegistryValue::Dword(1)); });
    // Waits for a limited time and keeps only the answer. The lock is released before get() is
    // called, because a setter still waiting for it would otherwise block the test for good.
    const bool ended = same.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    ::close(lock);
    EXPECT_TRUE(ended) << "the unchanged value waited for the lock";
    EXPECT_TRUE(same.get());
    EXPECT_EQ(key.GetValue("size"), RegistryValue::Dword(1));
}

// A program's settings saved as it ends: the changes made in one are written
// once, at its end; until then only its own thread sees them.
TEST_F(Registry, ChangesMadeInOneAreWrittenOnceAtItsEnd)
{
    const RegistryKey key = User("Together");
    const std::filesystem::path file = Platform::RegistryHiveFile(RegistryHive::CurrentUser);
    // The inode number shows whether the hive was written: the test takes a save to put a new file
    // in place of the old one, so the same number during the block means no write yet. Creating
    // the key above has already made the file.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    {
        // Gathers this thread's changes to the hive until the block ends. The value a is set to 1
        // and then to 2 within it, and only the 2 may be found afterwards.
        const Platform::RegistryChangesInOne together(RegistryHive::CurrentUser);
        ASSERT_TRUE(key.SetValue("a", RegistryValue::Dword(1)));
        ASSERT_TRUE(key.Create("Sub").has_value());
        ASSERT_TRUE(key.SetValue("b", RegistryValue::String("x")));
        ASSERT_TRUE(key.SetValue("a", RegistryValue::Dword(2)));
        EXPECT_EQ(key.GetValue("a"), RegistryValue::Dword(2)) << "its own thread reads the changes";
        // The value a did not exist before the block, so the other thread must get no value,
        // neither 1 nor 2.
        EXPECT_FALSE(std::async(std::launch::async, [&key] { return key.GetValue("a"); }).get())
            << "another thread reads the file as it was";
        struct stat during {};
        ASSERT_EQ(::stat(file.c_str(), &during), 0);
        EXPECT_EQ(during.st_ino, before.st_ino) << "written before the end";
    }
    const RegistryKey again = User("Together");
    EXPECT_EQ(again.GetValue("a"), RegistryValue::Dword(2));
    EXPECT_EQ(again.GetValue("b"), RegistryValue::String("x"));
    EXPECT_TRUE(again.Open("Sub").has_value());
    // Reads the file directly, so the result does not rest on what this process may still hold in
    // memory.
    std::ifstream written(file);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Together\\Sub]"), std::string::npos) << text;
}

// A program that ends without a setting to change makes no hive and no lock
// file (the removal program ends after removing them).
TEST_F(Registry, ChangesInOneThatChangeNothingMakeNothing)
{
    const std::filesystem::path file = Platform::RegistryHiveFile(RegistryHive::CurrentUser);
    {
        // The block contains only a lookup that fails. With the folders emptied by SetUp, a hive
        // or lock file found afterwards could only come from opening or ending the block.
        const Platform::RegistryChangesInOne together(RegistryHive::CurrentUser);
        EXPECT_FALSE(RegistryKey::Root(RegistryHive::CurrentUser).Open("Missing"));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).replace_extension(".lock")));
}

// Many settings saved in one (a program's as it ends) each read the hive to
// see whether the value is stored already: they read its file once, where a
// file written a moment ago would otherwise be read again for each. A file
// damaged after that first read is not read again before the end.
TEST_F(Registry, ReadsInOneReadTheFileOnce)
{
    const RegistryKey key = User("Once");
    ASSERT_TRUE(key.SetValue("a", RegistryValue::Dword(1)));
    const std::filesystem::path file = Platform::RegistryHiveFile(RegistryHive::CurrentUser);
    {
        const Platform::RegistryChangesInOne together(RegistryHive::CurrentUser);
        // This is the one read the block may make. The file is then damaged under it, so any
        // further read would raise a warning.
        EXPECT_EQ(key.GetValue("a"), RegistryValue::Dword(1));
        TestSupport::WriteFile(file, "[HKEY_CURRENT_USER\\Once]\n\"a\"=\"never closed\n");
        for (int setting = 0; setting < 3; ++setting) {
            EXPECT_TRUE(key.SetValue("a", RegistryValue::Dword(1)));
            EXPECT_EQ(key.GetValue("a"), RegistryValue::Dword(1));
        }
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(warnings_.empty()) << "the file was read again: " << warnings_.front();
    }
    // Outside the block the file is read again and the damage found. It also shows that ending the
    // block wrote nothing over the file, as the values set were the ones already stored.
    EXPECT_FALSE(RegistryKey::Root(RegistryHive::CurrentUser).Open("Once")) << "read after the end";
    EXPECT_EQ(warnings_.size(), 1u);
}

TEST_F(Registry, ADamagedHiveIsReportedOnceAndSetAsideUntouched)
{
    auto hiveFile = Platform::RegistryHiveFile(RegistryHive::CurrentUser);
    User("Before");
    const std::string damaged = "[HKEY_CURRENT_USER\\Software]\n\"Name\"=\"never closed\n";
    // The second round finds the name .damaged taken, so its file must go to .damaged.1 and leave
    // the first one as it was. The braces around the stream close it, so the text is on disk
    // before the hive is read.
    for (int round = 0; round < 2; ++round) {
        { std::ofstream(hiveFile, std::ios::binary) << damaged; }
        auto root = RegistryKey::Root(RegistryHive::CurrentUser);
        EXPECT_FALSE(root.Open("Software")) << "the damaged content is not used";
        EXPECT_FALSE(root.Open("Before"));
        EXPECT_EQ(root.SubKeyName(0), std::nullopt);
        // Three reads came before this, yet there is one warning per round: the first read moves
        // the file away and the next ones find no hive.
        ASSERT_EQ(warnings_.size(), static_cast<size_t>(round + 1));
        EXPECT_NE(warnings_.back().find("is damaged (line 2: a quoted text is not closed)"), std::string::npos)
            << warnings_.back();

        std::string aside = hiveFile.string() + (round == 0 ? ".damaged" : ".damaged.1");
        EXPECT_EQ(TestSupport::ReadFile(aside), damaged);
        EXPECT_NE(warnings_.back().find(aside), std::string::npos);
        // A new hive can be started right after the old one was set aside. In the second round the
        // damaged text replaces the file made here.
        EXPECT_TRUE(root.Create("After")) << "the hive starts again";
        EXPECT_TRUE(root.Open("After"));
    }
}

// The file set aside, put back and damaged anew is the same inode: the new
// damage is still told.
TEST_F(Registry, AHiveDamagedAgainInTheSameFileIsReportedAgain)
{
    auto hiveFile = Platform::RegistryHiveFile(RegistryHive::CurrentUser);
    User("Before");
    { std::ofstream(hiveFile, std::ios::binary) << "[HKEY_CURRENT_USER\\Software]\n\"Name\"=\"never closed\n"; }
    EXPECT_FALSE(RegistryKey::Root(RegistryHive::CurrentUser).Open("Software"));
    ASSERT_EQ(warnings_.size(), 1u);

    // Renaming keeps the inode, and opening with trunc empties the file without replacing it. A
    // report remembered by inode alone would therefore stay silent about the second damage, a
    // section line with no closing bracket.
    std::filesystem::rename(hiveFile.string() + ".damaged", hiveFile);
    { std::ofstream(hiveFile, std::ios::binary | std::ios::trunc) << "[HKEY_CURRENT_USER\\Software\n"; }
    EXPECT_FALSE(RegistryKey::Root(RegistryHive::CurrentUser).Open("Software"));
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_NE(warnings_.back().find("is damaged"), std::string::npos) << warnings_.back();
}

TEST_F(Registry, HandWrittenFilesMayLeaveOutParentSectionsAndUseComments)
{
    // SetUp removed the folder and no key is created here that would bring it back.
    Platform::EnsureFolder(Platform::MachineConfigFolder());
    // The text departs from what the registry writes itself: spaces around a section line and an
    // equals sign, the hive's name in lower case, DWORD in capitals with a single digit, and one
    // line ending in \r\n. SOFTWARE, Orvane and Components have no sections of their own.
    TestSupport::WriteFile(Platform::RegistryHiveFile(RegistryHive::LocalMachine),
                           "# written by hand\n\n  [hkey_local_machine\\SOFTWARE\\Orvane\\Components\\sysloom]  \n"
                           "\"v1\"=DWORD:5\r\n\"name\" = \"Sysloom\"\n");
    auto key = RegistryKey::Root(RegistryHive::LocalMachine).Open("Software\\Orvane\\Components\\Sysloom");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetValue("v1"), RegistryValue::Dword(5));
    EXPECT_EQ(key->GetValue("NAME"), RegistryValue::String("Sysloom"));
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(Registry, AnOrdinaryUserReadsTheMachineHiveButCannotChangeIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    auto machine = RegistryKey::Root(RegistryHive::LocalMachine);
    ASSERT_TRUE(machine.Create("SOFTWARE\\Orvane")->SetValue("Path", RegistryValue::String("/opt/orvane")));
    // Lets other users enter the sandbox, so the child reaches the hive and what it is refused
    // comes from the hive's own permissions.
    chmod(Platform::SandboxRoot().c_str(), 0755);
    std::string before = TestSupport::ReadFile(Platform::RegistryHiveFile(RegistryHive::LocalMachine));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: once the user is no longer root, the process may not
        // change its group. The status 100 cannot be confused with a test result, as the four bits
        // below add up to 15 at most.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        int failures = 0;
        // Creating a key that exists already must work without the right to write, acting as an
        // open.
        auto existing = machine.Create("software\\orvane");
        // Each check sets its own bit when it goes wrong, so the exit status tells which ones
        // failed: a create and a write that both succeeded would give 2 + 4 = 6.
        failures |= (!existing || existing->GetValue("Path") != RegistryValue::String("/opt/orvane")) << 0;
        errno = 0;
        failures |= (machine.Create("SOFTWARE\\Intruder").has_value() || errno != EACCES) << 1;
        failures |= (existing && existing->SetValue("Path", RegistryValue::String("/tmp/evil"))) << 2;
        failures |= (existing && existing->DeleteValue("Path")) << 3;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 0: read, 1: create, 2: write, 3: delete";
    // Compares the whole file, so even a change that the failed calls did not report would be
    // seen.
    EXPECT_EQ(TestSupport::ReadFile(Platform::RegistryHiveFile(RegistryHive::LocalMachine)), before);
}

TEST_F(Registry, HivesLiveInTheirFoldersAndOnlyTheirOwnerMayWriteThem)
{
    // With an empty mask nothing is taken away from the mode a file is created with, so the
    // permissions checked below are those the registry itself chose. The mask belongs to the whole
    // process and is put back before any check can end the test.
    mode_t previous = umask(0);
    User("Software");
    RegistryKey::Root(RegistryHive::LocalMachine).Create("SOFTWARE");
    RegistryKey::Root(RegistryHive::ClassesRoot).Create(".ovl");
    umask(previous);

    const struct {
        RegistryHive hive;
        std::filesystem::path folder;
        unsigned mode;
    } cases[] = {
        {RegistryHive::CurrentUser, Platform::UserConfigFolder(), 0600},
        {RegistryHive::LocalMachine, Platform::MachineConfigFolder(), 0644},
        {RegistryHive::ClassesRoot, Platform::MachineConfigFolder(), 0644},
    };
    for (const auto& entry : cases) {
        auto file = Platform::RegistryHiveFile(entry.hive);
        EXPECT_EQ(file.parent_path(), entry.folder);
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
        // The mask 0777 drops the file type bits and leaves the permissions.
        EXPECT_EQ(info.st_mode & 0777, entry.mode) << file;
    }
}

}  // namespace
