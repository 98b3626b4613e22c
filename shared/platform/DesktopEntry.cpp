/*
 * Builds the text of a desktop entry and writes it atomically. FormatDesktopEntry passes each
 * value through EscapeDesktopString, and command arguments go through QuoteExecArgument before
 * that, so the Exec line has two layers of escaping. The order matters: a reader undoes the string
 * escapes first and splits the arguments afterwards.
 */
#include "platform/DesktopEntry.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Platform {
namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";
// Characters that are escaped inside quotes.
constexpr std::string_view quotedEscapes = "\"`$\\";
// The program that starts a program named as its first argument.
constexpr const char* programStarter = "env";

}  // namespace

std::string EscapeDesktopString(std::string_view text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        switch (ch) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        // Only a blank at the very start is escaped, since readers drop blanks after the equals
        // sign.
        case ' ': escaped += i == 0 ? "\\s" : " "; break;
        default: escaped += ch; break;
        }
    }
    return escaped;
}

std::string QuoteExecArgument(std::string_view argument)
{
    std::string text;
    for (char ch : argument) {
        if (ch == '%')
            text += "%%";
        else
            text += ch;
    }
    // An empty argument must still be quoted, or it would vanish when the line is split.
    if (!text.empty() && text.find_first_of(reservedCharacters) == std::string::npos)
        return text;
    // The percent signs are already doubled here, so "50% off" becomes "50%% off" inside the
    // quotes. A backslash added before a dollar sign is itself doubled later, when the whole Exec
    // value is escaped.
    std::string quoted = "\"";
    for (char ch : text) {
        if (quotedEscapes.find(ch) != std::string_view::npos)
            quoted += '\\';
        quoted += ch;
    }
    return quoted + "\"";
}

std::string DesktopEntryFileName(std::string_view name)
{
    std::string file(name);
    std::replace(file.begin(), file.end(), ' ', '-');
    constexpr std::string_view extension = ".desktop";
    // The ending is compared without regard to case: "Tool.DESKTOP" stays as it is, while "My App"
    // becomes "My-App.desktop".
    const bool hasExtension =
        file.size() >= extension.size() &&
        std::equal(extension.begin(), extension.end(), file.end() - static_cast<std::ptrdiff_t>(extension.size()),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return hasExtension ? file : file + std::string(extension);
}

DesktopEntry OpenerEntry(const std::string& name, const std::string& comment, const std::string& path,
                         bool isFolder)
{
    DesktopEntry entry;
    entry.name = name;
    entry.comment = comment;
    entry.command = {desktopOpener, path};
    entry.icon = isFolder ? "folder" : "text-x-generic";
    return entry;
}

std::string FormatDesktopEntry(const DesktopEntry& entry)
{
    std::string text = "[Desktop Entry]\n";
    auto line = [&text](const char* key, std::string_view value) {
        text += key;
        text += '=';
        text += EscapeDesktopString(value);
        text += '\n';
    };
    auto list = [&line](const char* key, const std::vector<std::string>& values) {
        if (values.empty())
            return;
        // Each item is followed by a semicolon, the last one included, so two items a and b give
        // "a;b;".
        std::string joined;
        for (const std::string& value : values)
            joined += value + ";";
        line(key, joined);
    };
    line("Type", "Application");
    line("Name", entry.name);
    if (!entry.comment.empty())
        line("Comment", entry.comment);
    std::string exec;
    // The desktop's loader looks for the program before it reads "%%" as
    // "%", and refuses an entry whose program it does not find: a program
    // whose path holds "%" is started through env, whose path holds none.
    if (!entry.command.empty() && entry.command.front().find('%') != std::string::npos)
        exec = programStarter;
    for (const std::string& argument : entry.command) {
        // The blank goes in only when something precedes it, which covers both a plain command and
        // one begun with env: "/opt/50%/run" gives "env /opt/50%%/run".
        if (!exec.empty())
            exec += ' ';
        exec += QuoteExecArgument(argument);
    }
    // Appended after the quoting loop, because QuoteExecArgument would double the percent sign and
    // turn the field code into plain text.
    if (!entry.mimeTypes.empty())
        exec += " %f";
    line("Exec", exec);
    if (!entry.workingFolder.empty())
        line("Path", entry.workingFolder);
    if (!entry.icon.empty())
        line("Icon", entry.icon);
    list("Categories", entry.categories);
    list("MimeType", entry.mimeTypes);
    return text;
}

void WriteDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry)
{
    // The folder must exist first, since the temporary file is created beside the target.
    EnsureFolder(file.parent_path());
    WriteFileAtomically(file, FormatDesktopEntry(entry), 0644);
}

}  // namespace Platform
