// What the shell shows of a file name: whether it is usable as a name, its icon
// and a shortened form for narrow labels.

#include "foundation/FileName.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WinUtil {
namespace {

constexpr int defaultCharacterWidth = 8;
constexpr char ellipsis[] = "...";

int DefaultTextWidth(const Util::String& text)
{
    return static_cast<int>(text.size()) * defaultCharacterWidth;
}

std::atomic<TextWidthFunction> textWidth{DefaultTextWidth};

bool StartsWithNoCase(const Util::String& text, const char* start)
{
    // A text shorter than start differs at its terminating null, so a match means text has at
    // least that many characters.
    return strncasecmp(text.c_str(), start, std::strlen(start)) == 0;
}

struct IconRow {
    const char* extension;
    const char* icon;
};

constexpr IconRow iconsByExtension[] = {
    {"html", "text-html"}, {"htm", "text-html"},          {"xml", "text-xml"},        {"txt", "text-plain"},
    {"pdf", "application-pdf"}, {"zip", "application-zip"}, {"ovl", "application-xml"}, {"png", "image-png"},
};

}  // namespace

bool CFileName::IsValidName() const
{
    if (empty() || *this == "." || *this == "..")
        return false;
    for (unsigned char ch : *this) {
        // Control characters are ruled out first, so strchr is not handed a null, which it would
        // find at the end of its list.
        if (ch < 32 || ch >= 128 || std::strchr("\"/:<>\\|", ch))
            return false;
    }
    for (const char* reserved : {"CON", "PRN", "AUX", "CLOCK$", "NUL", "COM", "LPT"}) {
        const std::size_t length = std::strlen(reserved);
        // nul and NUL.txt are refused, while null passes, as its fourth character is neither the
        // end nor a dot.
        if (StartsWithNoCase(*this, reserved) && (size() == length || (*this)[length] == '.'))
            return false;
    }
    // COM1 and com1.txt are refused; COM10 passes because its fifth character is another digit.
    const bool numberedDevice = size() >= 4 && std::isdigit(static_cast<unsigned char>((*this)[3])) &&
                                (size() == 4 || (*this)[4] == '.');
    return !(numberedDevice && (StartsWithNoCase(*this, "COM") || StartsWithNoCase(*this, "LPT")));
}

Util::String CFileName::GetIcon() const
{
    struct stat info {};
    if (empty() || stat(GetFullPath().c_str(), &info) != 0)
        return Util::String();
    if (S_ISDIR(info.st_mode))
        return "folder";
    const Util::String extension = GetExtension();
    // A listed extension wins over the execute bits, so an executable notes.txt keeps the
    // text-plain icon.
    for (const IconRow& row : iconsByExtension) {
        if (extension.CompareNoCase(row.extension) == 0)
            return row.icon;
    }
    if (S_ISREG(info.st_mode) && (info.st_mode & 0111))
        return "application-x-executable";
    return "text-x-generic";
}

CFileName CFileName::GetShortPath() const
{
    return Exists() ? CFileName(GetFullPath()) : CFileName();
}

Util::String CFileName::GetCompactPath(int width) const
{
    // Loaded once, so that all candidates are measured alike even if the function is replaced
    // meanwhile.
    const TextWidthFunction measure = textWidth.load();
    if (measure(*this) <= width)
        return *this;
    const std::size_t last = find_last_of("/\\");
    const Util::String tail = last == npos ? Util::String(*this) : Util::String(substr(last));
    // Drop characters before the last part, from its front backwards.
    for (std::size_t keep = last == npos ? 0 : last; keep-- > 0;) {
        Util::String candidate = substr(0, keep) + ellipsis + tail;
        if (measure(candidate) <= width)
            return candidate;
    }
    // Not even the last part fits: keep as much of its end as does.
    for (std::size_t drop = 1; drop < tail.size(); ++drop) {
        Util::String candidate = ellipsis + tail.substr(drop);
        if (measure(candidate) <= width)
            return candidate;
    }
    // Returned even when it is itself wider than width, so the result is not empty.
    return ellipsis;
}

TextWidthFunction SetTextWidthFunction(TextWidthFunction function)
{
    // The previous function goes back to the caller, who can restore it later; null puts the
    // default in force.
    return textWidth.exchange(function ? function : DefaultTextWidth);
}

}  // namespace WinUtil
