/*
 * Builds a desktop entry for a target and writes it to disk. CreateShortcut first settles the file
 * name and the shown name, then fills the entry in one of two ways: through the opener for folders
 * and non-executable files, or as a direct command whose words come from SplitArguments. The link
 * passed in is changed before anything is written, so it keeps its new name even when the result
 * is false.
 */
#include "foundation/Shortcuts.h"

#include "foundation/Latin1.h"
#include "platform/DesktopEntry.h"

#include <system_error>

#include <unistd.h>

namespace WinUtil {
namespace {

// Desktop entries are UTF-8; program text is Latin-1 unless it already is UTF-8.
std::string AsUtf8(const Util::String& text)
{
    if (Util::IsUtf8(text))
        return text;
    std::string converted;
    for (unsigned char ch : text) {
        if (ch < 0x80) {
            converted += static_cast<char>(ch);
        } else {
            // A Latin-1 byte is its own Unicode code point, so two UTF-8 bytes are enough: 0xE9
            // becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
            converted += static_cast<char>(0xC0 | (ch >> 6));
            converted += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return converted;
}

// Command-line words: separated by white space, double quotes group and go.
std::vector<std::string> SplitArguments(const char* arguments)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char* c = arguments ? arguments : ""; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            // A quote starts a word even with nothing inside it, so "" yields an empty argument;
            // an unclosed quote runs to the end of the text.
            inWord = true;
        } else if (Util::IsWhiteSpace(*c) && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

}  // namespace

bool CreateShortcut(CFileName& link, const char* target, const char* workingFolder, const char* description,
                    const char* arguments, const std::vector<std::string>& mimeTypes,
                    const std::vector<std::string>& categories, const std::string& icon)
{
    // The entry shows the caller's name; its file name has no blanks.
    const Util::String shown = link.GetExtension().CompareNoCase("desktop") == 0 ? link.GetBaseName()
                                                                                 : link.GetFileName();
    link = CFileName(link.GetDirectory(), Platform::DesktopEntryFileName(link.GetFileName()));
    const Util::FileName targetName = Util::FileName(target).GetFullPath();

    const Util::String name = AsUtf8(shown);
    const Util::String comment = AsUtf8(description ? description : "");
    Platform::DesktopEntry entry;
    entry.name = name;
    entry.comment = comment;
    // Folders and documents (files that are no program) open through the opener.
    const bool isFolder = targetName.IsDirectory();
    // A target that does not exist is neither folder nor file and takes the command branch.
    if (isFolder || (targetName.IsFile() && access(targetName.c_str(), X_OK) != 0)) {
        entry = Platform::OpenerEntry(name, comment, targetName, isFolder);
    } else {
        entry.mimeTypes = mimeTypes;
        entry.command.push_back(targetName);
        for (std::string& word : SplitArguments(arguments))
            entry.command.push_back(std::move(word));
        if (workingFolder && *workingFolder)
            entry.workingFolder = Util::FileName(workingFolder).GetFullPath();
    }
    // Set after the branch because OpenerEntry replaces the whole entry.
    entry.categories = categories;
    if (!icon.empty())
        entry.icon = icon;
    try {
        Platform::WriteDesktopEntry(link.GetFullPath().c_str(), entry);
        return true;
    } catch (const std::system_error&) {
        // Other exception types pass through to the caller.
        return false;
    }
}

}  // namespace WinUtil
