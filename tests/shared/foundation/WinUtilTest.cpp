/*
 * These tests cover the replacements for Windows helpers: grey conversion, program paths,
 * application registration and opening addresses. The address tests share a fixture that puts a
 * shell script in front of the real desktop opener on PATH and records message boxes instead of
 * showing them. OpenUrl is then judged by the arguments the script wrote and by the messages
 * recorded. PATH and the message box function belong to the whole process, so the fixture restores
 * both after each test.
 */
#include "foundation/RegistryKey.h"
#include "foundation/UserMessage.h"
#include "foundation/WinUtil.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/stat.h>

namespace {

TEST(WindowsUtilities, ToGreyKeepsTheBrightness)
{
    // Red is in the low byte. The greys fit weights of 30, 59 and 11 percent, rounded down: full
    // green gives 255 * 0.59 = 150.45, so 150 or 0x96 in each channel.
    const struct {
        WinUtil::COLORREF colour, grey;
    } cases[] = {{0xffffff, 0xffffff}, {0x0000ff, 0x4c4c4c}, {0x00ff00, 0x969696}, {0xff0000, 0x1c1c1c}, {0, 0}};
    for (const auto& entry : cases)
        EXPECT_EQ(WinUtil::ToGrey(entry.colour), entry.grey) << std::hex << entry.colour;
}

TEST(WindowsUtilities, TheProgramKnowsItsFileAndIsNoWindowsSystem)
{
    EXPECT_EQ(WinUtil::GetModuleFileName(), Platform::ProgramFile().string());
    EXPECT_EQ(WinUtil::GetModuleDirectory(), Platform::ProgramFolder().string());
    EXPECT_FALSE(WinUtil::IsWindowsApplication()) << "the test programs have a console";
    EXPECT_EQ(WinUtil::GetWindowsVersion(), -1);
}

TEST(WindowsUtilities, FindAppPathReadsTheRegistrationWithoutCreatingIt)
{
    // Starting without the folder makes the lookup fail, and the check after it shows that a read
    // leaves no folder behind.
    std::filesystem::remove_all(Platform::MachineConfigFolder());
    EXPECT_EQ(WinUtil::FindAppPath("OrvaneSetup.exe"), "");
    EXPECT_FALSE(std::filesystem::exists(Platform::MachineConfigFolder()));

    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OrvaneSetup.exe")
        .WriteString("", "/opt/orvane/OrvaneSetup");
    // The name is spelled in lower case here, so the lookup must ignore case as the Windows
    // registry does.
    EXPECT_EQ(WinUtil::FindAppPath("orvanesetup.exe"), "/opt/orvane/OrvaneSetup");
}

class OpenUrl : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = TestSupport::MakeScratchFolder("open-url");
        savedPath_ = std::getenv("PATH");
        previous_ = WinUtil::SetMessageBoxFunction([this](const Util::String& text, const Util::String& caption,
                                                          unsigned type) {
            shown_.push_back(caption + "|" + text);
            EXPECT_EQ(type, WinUtil::MB_ICONERROR);
            return 1;
        });
    }
    // The recorder captures this, so it must be taken out before the fixture object is destroyed.
    void TearDown() override
    {
        setenv("PATH", savedPath_.c_str(), 1);
        WinUtil::SetMessageBoxFunction(previous_);
    }

    // A stand-in for xdg-open that writes its arguments, one a line, beside itself.
    void InstallOpener()
    {
        auto opener = folder_ / "xdg-open";
        // The arguments go to a temporary file that is renamed when complete, so a reader waiting
        // for the final name never sees half of them.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                                 "mv \"$0.tmp\" \"$0.args\"\n";
        chmod(opener.c_str(), 0755);
        // The scratch folder comes first so that the script is found before an installed opener.
        // The old PATH stays behind it because the script needs mv.
        setenv("PATH", (folder_.string() + ":" + savedPath_).c_str(), 1);
    }

    // The opener may still be running when OpenUrl returns, so this polls for up to a minute (6000
    // waits of 10 ms). If the file never appears, the list is empty.
    std::vector<std::string> OpenerArguments()
    {
        auto file = folder_ / "xdg-open.args";
        for (int i = 0; i < 6000 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::filesystem::path folder_;
    std::string savedPath_;
    WinUtil::MessageBoxFunction previous_;
    // Each entry is the caption and the text, joined by a bar.
    std::vector<std::string> shown_;
};

TEST_F(OpenUrl, HandsWebAndFileAddressesToTheDesktopAsOneArgument)
{
    InstallOpener();
    // The question mark, ampersand, $(...) and semicolon mean something to a shell, so the address
    // arrives unchanged only if no shell interprets it.
    const char* url = "https://www.orvane.example/download/components.html?a=1&b=$(reboot);x";
    EXPECT_TRUE(WinUtil::OpenUrl(url));
    EXPECT_EQ(OpenerArguments(), std::vector<std::string>{url});
    EXPECT_TRUE(shown_.empty());
}

TEST_F(OpenUrl, RefusesOtherAddressesAndReportsAMissingOpener)
{
    InstallOpener();
    for (const char* url : {"javascript:alert(1)", "--help", "/etc/passwd", "smb://server/share", ""}) {
        EXPECT_FALSE(WinUtil::OpenUrl(url)) << url;
    }
    ASSERT_EQ(shown_.size(), 5u);
    EXPECT_EQ(shown_[1], "URL Open Failure|Failed to open URL \"--help\".\nOnly web (http, https) and file addresses "
                         "can be opened.\nPlease check your internet settings.");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "xdg-open.args"));

    // With PATH cut down to the scratch folder and the script removed, no opener can be found,
    // even on a machine that has one. The upper-case scheme still passes the address check, as the
    // message reports a missing file and not a refused address.
    setenv("PATH", folder_.c_str(), 1);
    std::filesystem::remove(folder_ / "xdg-open");
    EXPECT_FALSE(WinUtil::OpenUrl("HTTP://www.orvane.example/"));
    ASSERT_EQ(shown_.size(), 6u);
    EXPECT_EQ(shown_.back(), "URL Open Failure|Failed to open URL \"HTTP://www.orvane.example/\".\nFile not found.\n"
                             "Please check your internet settings.");
}

}  // namespace
