#include "platform/DesktopEntry.h"
#include "support/DesktopEntryReading.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

TEST(DesktopEntry, ValuesWithQuotesDollarsPercentsAndLineBreaksReadBackExactly)
{
    const std::string program = "/opt/My \"Tools\"/run $HOME.sh";
    const std::string argument = "50% `done`\\ and\nmore";
    Platform::DesktopEntry entry;
    entry.name = "Check for Updates";
    entry.comment = "Line one\nExec=/bin/false\n  indented";
    entry.command = {program, argument, "-nocheck"};
    entry.workingFolder = " /opt/odd folder";

    const std::string text = Platform::FormatDesktopEntry(entry);
    EXPECT_EQ(text,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Check for Updates\n"
              "Comment=Line one\\nExec=/bin/false\\n  indented\n"
              "Exec=\"/opt/My \\\\\"Tools\\\\\"/run \\\\$HOME.sh\" \"50%% \\\\`done\\\\`\\\\\\\\ and\\nmore\" -nocheck\n"
              "Path=\\s/opt/odd folder\n");

    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << "no value added a line";
    auto keys = TestSupport::DesktopEntryKeys(text);
    EXPECT_EQ(keys["Comment"], entry.comment);
    EXPECT_EQ(keys["Path"], entry.workingFolder);
    EXPECT_EQ(keys.count("Exec"), 1u);
    EXPECT_EQ(TestSupport::ExecArguments(keys["Exec"]), entry.command);
}

TEST(DesktopEntry, AFolderOpensThroughTheOpenerAndDocumentTypesAreListed)
{
    EXPECT_EQ(Platform::FormatDesktopEntry(Platform::OpenerEntry("Orvane", "", "/opt/Orvane Software/é", true)),
              "[Desktop Entry]\nType=Application\nName=Orvane\nExec=xdg-open \"/opt/Orvane Software/é\"\n"
              "Icon=folder\n");
    Platform::DesktopEntry entry;
    entry.name = "Sysloom";
    entry.command = {"/opt/Orvane/Sysloom", "-x"};
    entry.categories = {"AudioVideo"};
    entry.mimeTypes = {"application/x-a", "application/x-b"};
    EXPECT_EQ(Platform::FormatDesktopEntry(entry),
              "[Desktop Entry]\nType=Application\nName=Sysloom\nExec=/opt/Orvane/Sysloom -x %f\n"
              "Categories=AudioVideo;\nMimeType=application/x-a;application/x-b;\n");
}

TEST(DesktopEntry, IsWrittenReadableByAllAndReplacedInOneStep)
{
    const auto folder = TestSupport::MakeScratchFolder("desktop");
    const auto file = folder / "menu" / "Orvane" / "Sysloom.desktop";
    Platform::DesktopEntry entry;
    entry.name = "Sysloom";
    entry.command = {"/opt/Orvane/Sysloom"};
    Platform::WriteDesktopEntry(file, entry);
    entry.comment = "second";
    Platform::WriteDesktopEntry(file, entry);

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(TestSupport::ReadFile(file), Platform::FormatDesktopEntry(entry));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1)
        << "no temporary file is left beside it";
}

}  // namespace
