#include "platform/DesktopEntry.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include <sys/stat.h>

namespace {

// Reads a desktop entry back the way desktop environments read it: one
// "key=value" per line, string escapes undone.
std::map<std::string, std::string> ParseEntry(const std::string& text, int& lines)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        if (line.empty() || line[0] == '[')
            continue;
        const auto equals = line.find('=');
        std::string value;
        for (std::size_t i = equals + 1; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                value += line[i];
                continue;
            }
            const char code = line[++i];
            value += code == 'n' ? '\n' : code == 't' ? '\t' : code == 'r' ? '\r' : code == 's' ? ' ' : code;
        }
        keys[line.substr(0, equals)] = value;
    }
    return keys;
}

// Splits an Exec value into arguments: quoted arguments lose their quotes and
// the backslash before '"', '`', '$' and '\'; "%%" is a literal "%".
std::vector<std::string> SplitExec(const std::string& exec)
{
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false, inArgument = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char ch = exec[i];
        if (ch == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            current += '%';
            ++i;
        } else if (quoted && ch == '\\') {
            current += exec[++i];
        } else if (ch == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (ch == ' ' && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += ch;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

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

    int lines = 0;
    auto keys = ParseEntry(text, lines);
    EXPECT_EQ(lines, 6) << "no value added a line";
    EXPECT_EQ(keys["Comment"], entry.comment);
    EXPECT_EQ(keys["Path"], entry.workingFolder);
    EXPECT_EQ(keys.count("Exec"), 1u);
    EXPECT_EQ(SplitExec(keys["Exec"]), entry.command);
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
