/*
 * Checks what WinUtil reports about a system that is not Windows: version, administrator rights,
 * restart, language, hardware identifiers and the RunOnce entry. The tests steer the answers
 * through the things they depend on: folder modes, the user id, an installed restart object,
 * environment variables and registry values. Scoped objects undo many of these changes. The check
 * as another user runs in a child process, which reports through its exit code.
 */
#include "foundation/RegistryKey.h"
#include "foundation/SystemInformation.h"
#include "foundation/WinUtil.h"
#include "platform/AdministrativeRights.h"
#include "platform/Folders.h"
#include "platform/InstallFolders.h"
#include "platform/SystemRestart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SystemInformation, AnUnknownSystemIsNoKnownWindowsAndHasNoStyles)
{
    EXPECT_EQ(WinUtil::GetWindowsVersion(), -1);
    EXPECT_FALSE(WinUtil::IsKnownWindows());
    EXPECT_TRUE(WinUtil::IsClassicTheme());
    EXPECT_FALSE(WinUtil::UsesVisualStyles());
    EXPECT_TRUE(WinUtil::GetInternetExplorerVersion() == Util::Version(0, 0, 0, 0));
    const Util::String text = WinUtil::GetWindowsVersionText();
    // The version number is unknown, yet the text must still name the running system.
    EXPECT_NE(text.find("(Linux "), Util::String::npos) << text;
}

TEST(SystemInformation, AdministratorIsRootOrWhoeverMayWriteTheMachineFolders)
{
    // The sandbox's machine folders belong to whoever runs the test.
    const std::filesystem::path machine = Platform::MachineConfigFolder();
    // Both folders have to exist before the right to write them can be tested.
    std::filesystem::create_directories(machine);
    std::filesystem::create_directories(Platform::InstallFolders::AllUsers().programFiles);
    {
        Platform::ScopedAdministrativeRights notRoot(false);
        EXPECT_TRUE(WinUtil::IsAdministrator()) << "whoever may write both folders";
        // Takes the write permission from everyone. Root is not bound by permission bits, so the
        // expected answer depends on who runs the test.
        chmod(machine.c_str(), 0555);
        EXPECT_EQ(WinUtil::IsAdministrator(), geteuid() == 0) << "root may still write a read-only folder";
        chmod(machine.c_str(), 0755);
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "the rest needs root, to act as another user";
    // Lets the other user pass through the sandbox folder to reach the machine folders, without
    // letting that user write there.
    chmod(Platform::SandboxRoot().c_str(), 0755);
    // A process that gives up root this way cannot get it back, so only a child does it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        // _exit leaves out the exit handlers and buffered output inherited from the parent. 0
        // means no administrator, 1 administrator, and 100 above that the user could not be
        // changed.
        _exit(WinUtil::IsAdministrator() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an ordinary user who cannot write the machine folders is no administrator";
}

// Stands in for a real restart: it keeps each message and returns whatever answer the test has
// set.
class RecordingRestart : public Platform::SystemRestart {
public:
    bool Reboot(const std::string& message) override
    {
        messages.push_back(message);
        return answer;
    }
    bool answer = true;
    std::vector<std::string> messages;
};

TEST(SystemInformation, RebootAsksTheInstalledRestartAndRefusesInTheSandbox)
{
    EXPECT_FALSE(WinUtil::Reboot("The installation needs a restart."));
    // Declared before the scoped object, so it is destroyed after it and outlives its
    // installation.
    RecordingRestart restart;
    Platform::ScopedSystemRestart scoped(restart);
    EXPECT_TRUE(WinUtil::Reboot("The installation needs a restart."));
    restart.answer = false;
    EXPECT_FALSE(WinUtil::Reboot(nullptr));
    // The null message arrives as an empty text. The call made before the installation left no
    // entry.
    EXPECT_EQ(restart.messages, (std::vector<std::string>{"The installation needs a restart.", ""}));
}

TEST(SystemInformation, LanguageIdsFromLocaleNames)
{
    // An encoding after a dot or a modifier after @ does not matter. The country does: de_DE and
    // de_AT have different ids. Names without a known language get 1033, the same as en_US.
    const struct {
        const char* locale;
        int id;
    } cases[] = {
        {"", 1033},          {"C", 1033},          {"POSIX", 1033}, {"C.UTF-8", 1033}, {"en_US.UTF-8", 1033},
        {"en_GB", 2057},     {"de_DE.UTF-8", 1031}, {"de_AT", 3079}, {"fr_CA.utf8", 3084}, {"pt_BR", 1046},
        {"pt_PT", 2070},     {"sv_SE@euro", 1053}, {"xx_YY", 1033},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(WinUtil::LanguageIdFromLocale(entry.locale), entry.id) << entry.locale;
}

// Sets an environment variable for the lifetime of the object, or removes it when value is null,
// and restores the earlier state afterwards. The name is kept as a pointer, so it must outlive the
// object; the tests pass literals.
class Environment {
public:
    Environment(const char* name, const char* value) : name(name)
    {
        // Copied before the change, since setenv may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name))
            saved = old, had = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Environment() { had ? setenv(name, saved.c_str(), 1) : unsetenv(name); }

private:
    const char* name;
    std::string saved;
    // Tells a variable that was empty from one that was not set, so that each is restored as it
    // was.
    bool had = false;
};

TEST(SystemInformation, TheLanguageComesFromTheFirstLocaleVariableSet)
{
    // LC_ALL is removed so that LC_MESSAGES decides, with LANG behind it.
    Environment all("LC_ALL", nullptr), messages("LC_MESSAGES", "nl_NL.UTF-8"), lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(WinUtil::GetLanguageIdText(), "1043");
    {
        // An empty variable counts as not set, so LANG gives the answer. The end of the block
        // brings the Dutch value back.
        Environment emptyMessages("LC_MESSAGES", "");
        EXPECT_EQ(WinUtil::GetLanguageIdText(), "1031");
    }
    // A second object on the same variable. It is destroyed first and removes LC_ALL again, after
    // which the first one restores the original value.
    Environment c("LC_ALL", "C");
    EXPECT_EQ(WinUtil::GetLanguageIdText(), "1033");
}

TEST(SystemInformation, AddressesAndSerialHaveTheirFixedForms)
{
    const Util::String addresses = WinUtil::GetMacAddresses();
    // An empty text splits into no fields, so a machine without network addresses passes too.
    for (const Util::String& address : addresses.Split(';')) {
        EXPECT_EQ(address.size(), 12u) << addresses;
        EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), Util::String::npos) << addresses;
        EXPECT_NE(address, "000000000000");
    }
    const Util::String serial = WinUtil::GetSystemVolumeSerial();
    EXPECT_EQ(serial.size(), 8u);
    EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), Util::String::npos) << serial;
}

TEST(SystemInformation, TheRunOnceEntryIsFoundWithCaseAndAskingCreatesNoKey)
{
    const char* path = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    EXPECT_FALSE(WinUtil::HasRunOnceEntry());
    EXPECT_FALSE(WinUtil::CRegistryKey::OpenExisting(HKEY_CURRENT_USER, path).IsOpen()) << "no key was created";

    // Unlike OpenExisting, this constructor creates the key, which the line above showed to be
    // absent.
    WinUtil::CRegistryKey key(HKEY_CURRENT_USER, path);
    key.WriteString("ORVANE", "other case");
    key.WriteString("Other", "x");
    EXPECT_FALSE(WinUtil::HasRunOnceEntry());
    // Removed first, so that the entry found below can only be the one in the right case.
    key.DeleteValue("ORVANE");
    key.WriteString("Orvane", "x");
    EXPECT_TRUE(WinUtil::HasRunOnceEntry());
    // Leaves no key behind, since this test expects none when it starts.
    key.DeleteTree();
}

}  // namespace
