#include "foundation/FileName.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <strings.h>

namespace Util {
namespace {

constexpr std::string_view fileUrlPrefix = "file:///";

size_t LastSeparator(std::string_view name)
{
    // A plain loop: find_last_of looks each character up in its set by a call.
    for (size_t at = name.size(); at-- > 0;) {
        if (FileName::IsSeparator(name[at]))
            return at;
    }
    return std::string_view::npos;
}

// Whether Normalise would give text back as it is: no file URL prefix, no "\\",
// and no empty, "." or ".." part (a single leading "/" aside).
bool IsNormalised(std::string_view text)
{
    if (text.compare(0, fileUrlPrefix.size(), fileUrlPrefix) == 0 || text.find('\\') != std::string_view::npos)
        return false;
    if (!text.empty() && text.front() == '/')
        text.remove_prefix(1);
    if (text.empty())
        return true;
    for (;;) {
        const size_t end = text.find('/');
        const std::string_view part = text.substr(0, end);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        text.remove_prefix(end + 1);
    }
}

struct FileType {
    const char* extension;
    int format;
};

// Formats as the report streams number them: 1 XML, 2 XHTML, 4 CSV, 5 plain text.
constexpr FileType fileTypes[] = {
    {"ovt", 1},  // tuner presets
    {"xml", 1},
    {"html", 2},
    {"ovl", 1},  // system-layout document
    {"ovc", 1},  // command-console scripts
    {"htm", 2},
    {"csv", 4},
    {"txt", 5},
};

}  // namespace

FileName::FileName(const char* text) : String(text) {}

FileName::FileName(const String& text) : String(text) {}

FileName::FileName(const std::string& text) : String(text.c_str(), text.size()) {}

FileName::FileName(const String& directory, const String& name)
{
    // Normalised first, so that a file URL counts as the absolute path it names.
    FileName tail(name);
    tail.Normalise();
    if (tail.IsAbsolute()) {
        assign(tail);
    } else {
        assign(directory);
        if (!empty() && !IsSeparator(back()))
            push_back('/');
        append(tail);
    }
    Normalise();
}

void FileName::Normalise()
{
    // Most names come normalised already: they are left as they are, uncopied.
    if (IsNormalised(*this))
        return;
    std::string text = *this;
    // A file URL "file:///x" names the absolute path "/x".
    if (text.compare(0, fileUrlPrefix.size(), fileUrlPrefix) == 0)
        text.erase(0, fileUrlPrefix.size() - 1);
    std::replace(text.begin(), text.end(), '\\', '/');

    const bool absolute = !text.empty() && text.front() == '/';
    std::vector<std::string_view> parts;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t end = rest.find('/');
        std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
                continue;
            }
            if (absolute)
                continue;  // the parent of the root is the root
        }
        parts.push_back(part);
    }

    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += '/';
        result += parts[i];
    }
    assign(result);
}

bool FileName::IsAbsolute() const
{
    return !empty() && IsSeparator(front());
}

int FileName::CountSeparators() const
{
    return static_cast<int>(std::count_if(begin(), end(), IsSeparator));
}

FileName FileName::GetDirectory() const
{
    size_t last = LastSeparator(*this);
    if (last == npos)
        return FileName();
    if (last == 0)
        return FileName("/");
    return FileName(substr(0, last));
}

std::string_view FileName::LastPart(std::string_view name)
{
    const size_t last = LastSeparator(name);
    return last == npos ? name : name.substr(last + 1);
}

FileName FileName::GetFileName() const
{
    FileName part;
    part.assign(LastPart(*this));
    return part;
}

String FileName::GetExtension() const
{
    FileName name = GetFileName();
    size_t dot = name.rfind('.');
    return dot == npos ? String() : String(name.substr(dot + 1).c_str());
}

String FileName::GetBaseName() const
{
    FileName name = GetFileName();
    size_t dot = name.rfind('.');
    return String(name.substr(0, dot).c_str());
}

void FileName::SetExtension(const char* extension)
{
    size_t last = LastSeparator(*this);
    size_t dot = rfind('.');
    if (dot != npos && (last == npos || dot > last))
        erase(dot);
    if (extension && *extension && !empty()) {
        push_back('.');
        append(extension);
    }
}

int FileName::GetFileType() const
{
    String extension = GetExtension();
    for (const FileType& type : fileTypes) {
        if (strcasecmp(extension.c_str(), type.extension) == 0)
            return type.format;
    }
    return 0;
}

FileName FileName::GetFullPath() const
{
    if (compare(0, fileUrlPrefix.size(), fileUrlPrefix) == 0)
        return FileName(substr(fileUrlPrefix.size() - 1));
    // An absolute name needs no current folder, which costs a system call.
    FileName normalised(*this);
    normalised.Normalise();
    if (normalised.IsAbsolute())
        return normalised;
    return FileName(GetCurrentDirectory(), *this);
}

FileName FileName::MakeRelative(const String& base) const
{
    if (empty())
        return FileName();

    FileName from = base.empty() ? GetCurrentDirectory() : FileName(base).GetFullPath();
    if (from.IsFile())
        from = from.GetDirectory();
    FileName to = GetFullPath();
    // The root folder takes part in the walk below without its separator, like
    // any other folder.
    if (from == "/")
        from.clear();
    if (to == "/")
        to.clear();

    // Walk both names while they agree; the end of a name counts as a separator.
    int common = 0;
    size_t lastCommon = 0;
    for (size_t i = 0;; ++i) {
        char a = i < from.size() ? from[i] : '/';
        char b = i < to.size() ? to[i] : '/';
        if (a != b)
            break;
        if (a == '/') {
            ++common;
            lastCommon = i;
        }
        if (i >= from.size() || i >= to.size())
            break;
    }

    FileName result;
    for (int up = from.CountSeparators() - common + 1; up > 0; --up)
        result += "../";
    if (lastCommon + 1 < to.size())
        result.append(to, lastCommon + 1);
    return result;
}

}  // namespace Util
