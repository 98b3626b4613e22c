/*
 * Checks the desktop entry files that CreateShortcut writes and the lookup of HTML pages by
 * number. The shortcut tests work in scratch folders and compare either the whole file or its
 * parsed keys, for targets that are a program, a folder or a document. CreateShortcut also changes
 * the file name passed to it, so a test reads the entry through that same variable afterwards.
 */
#include "foundation/HtmlResources.h"
#include "foundation/Shortcuts.h"
#include "support/DesktopEntryReading.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Shortcuts, AProgramShortcutIsADesktopEntryWithItsArguments)
{
    const auto folder = TestSupport::MakeScratchFolder("shortcuts");
    // Nothing here makes the "menu" folder, so CreateShortcut has to create it. The Name key keeps
    // the blanks that the file name loses.
    WinUtil::CFileName link((folder / "menu" / "Check for Updates").c_str());
    ASSERT_TRUE(WinUtil::CreateShortcut(link, "/opt/Orvane/setup", "/opt/Orvane", "Looks for new versions",
                                        "-c \"-d=new download/\""));
    EXPECT_EQ(link, (folder / "menu" / "Check-for-Updates.desktop").string())
        << "the caller's name gains the extension, and its blanks become dashes";
    EXPECT_EQ(TestSupport::ReadFile(link.c_str()), "[Desktop Entry]\n"
                                                   "Type=Application\n"
                                                   "Name=Check for Updates\n"
                                                   "Comment=Looks for new versions\n"
                                                   "Exec=/opt/Orvane/setup -c \"-d=new download/\"\n"
                                                   "Path=/opt/Orvane\n");

    // The entries of a folder and of a document name it in their Exec, read
    // as the desktop reads it whatever the folder's name holds.
    using Keys = std::map<std::string, std::string>;
    // Exec is split into arguments and compared apart from the other keys, because its quoting
    // depends on the path of the scratch folder.
    const auto readBack = [](const WinUtil::CFileName& entry) {
        Keys keys = TestSupport::DesktopEntryKeys(TestSupport::ReadFile(entry.c_str()));
        std::vector<std::string> exec = TestSupport::ExecArguments(keys["Exec"]);
        keys.erase("Exec");
        return std::pair(keys, exec);
    };
    // An extension in capitals already counts, so the name stays as it is and gains no second one.
    WinUtil::CFileName named((folder / "Tool.DESKTOP").c_str());
    ASSERT_TRUE(WinUtil::CreateShortcut(named, folder.c_str(), nullptr, "Caf\xE9"));
    EXPECT_EQ(named, (folder / "Tool.DESKTOP").string());
    EXPECT_EQ(readBack(named), std::pair(Keys{{"Type", "Application"}, {"Name", "Tool"}, {"Comment", "Caf\xC3\xA9"},
                                              {"Icon", "folder"}},
                                         std::vector<std::string>{"xdg-open", folder.string()}))
        << "a folder is shown through the opener, and Latin-1 text becomes UTF-8";

    TestSupport::WriteFile(folder / "Read Me.html", "<p>read me</p>");
    WinUtil::CFileName document((folder / "Read Me").c_str());
    // A working folder is passed, yet no Path key is expected; the program entries do get one.
    ASSERT_TRUE(WinUtil::CreateShortcut(document, (folder / "Read Me.html").c_str(), folder.c_str(), "Read me first"));
    EXPECT_EQ(readBack(document), std::pair(Keys{{"Type", "Application"}, {"Name", "Read Me"},
                                                 {"Comment", "Read me first"}, {"Icon", "text-x-generic"}},
                                            std::vector<std::string>{"xdg-open", (folder / "Read Me.html").string()}))
        << "a document opens through the opener, not as a program";

    WinUtil::CFileName program((folder / "Sysloom").c_str());
    // The empty comment leaves out the Comment line. The document type adds both the MimeType key
    // and the %f after the program, and the lists end in a semicolon.
    ASSERT_TRUE(WinUtil::CreateShortcut(program, "/opt/Orvane/Sysloom", "/opt/Orvane", "", nullptr,
                                        {"application/x-orvane-layout"}, {"AudioVideo"}));
    EXPECT_EQ(TestSupport::ReadFile(program.c_str()), "[Desktop Entry]\nType=Application\nName=Sysloom\n"
                                                      "Exec=/opt/Orvane/Sysloom %f\nPath=/opt/Orvane\n"
                                                      "Categories=AudioVideo;\nMimeType=application/x-orvane-layout;\n")
        << "a program that opens documents takes the file as its last argument, and the menu files it";
}

TEST(Shortcuts, AShortcutThatCannotBeWrittenAnswersFalse)
{
    const auto folder = TestSupport::MakeScratchFolder("shortcuts-blocked");
    // A plain file stands where the entry's folder would have to be, so the folder cannot be made
    // and the failure comes back as false.
    TestSupport::WriteFile(folder / "file", "");
    WinUtil::CFileName link((folder / "file" / "Entry").c_str());
    EXPECT_FALSE(WinUtil::CreateShortcut(link, "/bin/true", nullptr, nullptr));
}

TEST(HtmlResources, PagesAreFoundByTheirIdByteForByte)
{
    // The length is given because the page holds a zero byte: 4 bytes before it and 5 after it
    // make 10. Without it the text would end after "<p>a".
    const Util::String page("<p>a\0b</p>", 10);
    WinUtil::RegisterHtmlResource(242, page);
    EXPECT_EQ(WinUtil::LoadHtmlResource(242), page);
    // An unknown number gives an empty page, not an exception.
    EXPECT_EQ(WinUtil::LoadHtmlResource(243), "");
}

}  // namespace
