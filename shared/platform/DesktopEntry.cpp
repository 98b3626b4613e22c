#include "platform/DesktopEntry.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <cstdio>

namespace Platform {
namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";
// Characters that are escaped inside quotes.
constexpr std::string_view quotedEscapes = "\"`$\\";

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
    if (!text.empty() && text.find_first_of(reservedCharacters) == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char ch : text) {
        if (quotedEscapes.find(ch) != std::string_view::npos)
            quoted += '\\';
        quoted += ch;
    }
    return quoted + "\"";
}

std::string FileUrl(std::string_view path)
{
    std::string url = "file://";
    for (unsigned char ch : path) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~';
        if (plain) {
            url += static_cast<char>(ch);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            url += hex;
        }
    }
    return url;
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
    line("Type", entry.linkTarget.empty() ? "Application" : "Link");
    line("Name", entry.name);
    if (!entry.comment.empty())
        line("Comment", entry.comment);
    if (!entry.linkTarget.empty()) {
        line("URL", FileUrl(entry.linkTarget));
        return text;
    }
    std::string exec;
    for (const std::string& argument : entry.command) {
        if (!exec.empty())
            exec += ' ';
        exec += QuoteExecArgument(argument);
    }
    line("Exec", exec);
    if (!entry.workingFolder.empty())
        line("Path", entry.workingFolder);
    return text;
}

void WriteDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry)
{
    EnsureFolder(file.parent_path());
    WriteFileAtomically(file, FormatDesktopEntry(entry), 0644);
}

}  // namespace Platform
