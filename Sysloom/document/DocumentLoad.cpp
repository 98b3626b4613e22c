// Loading a document file, with the textual repairs that files of older
// writers need before the parser takes them. The file itself never changes.

#include "document/ConfigDoc.h"
#include "document/DocumentBounds.h"
#include "document/DocumentRepairs.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "foundation/String.h"
#include "foundation/XML.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

namespace DocumentRepairs {

// Mends a tag closed twice, by ">" at the end of a line and "/>" at the start of the next. Only
// the first ">" is dropped: "<item>", a line break and "  />" become "<item", the same break and "
// />". Anything but spaces before the "/>" leaves the text as it is.
bool RemoveDoubleClose(std::string& text)
{
    bool changed = false;
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '>') {
            std::size_t next = at + 1;
            if (next < text.size() && text[next] == '\r')
                ++next;
            if (next < text.size() && text[next] == '\n') {
                ++next;
                while (next < text.size() && text[next] == ' ')
                    ++next;
                if (text.compare(next, 2, "/>") == 0) {
                    changed = true;
                    continue;
                }
            }
        }
        result += text[at];
    }
    text.swap(result);
    return changed;
}

// Looks for "/>" after 17 spaces at the end of a line and puts "</output>" there, taking the line
// break away too. The form with "\r\n" is tried only when the plain one was not found.
bool CloseEmptyOutputs(std::string& text)
{
    const std::string indent(17, ' ');
    return Util::ReplaceEvery(text, indent + "/>\n", indent + "</output>") > 0 ||
           Util::ReplaceEvery(text, indent + "/>\r\n", indent + "</output>") > 0;
}

// Puts in the ">" missing after a last attribute: name="x"</item> becomes name="x"></item>.
// Element text ending in a quote matches as well, so this repair comes last, when the others
// changed nothing.
bool CloseAttributeBeforeEndTag(std::string& text)
{
    return Util::ReplaceEvery(text, "\"</", "\"></") > 0;
}

}  // namespace DocumentRepairs

namespace {

// A text of 16- or 32-bit characters: a byte-order mark of one, or the
// opening "<" with zero bytes beside it.
bool IsWideText(const Util::String& text)
{
    const auto startsWith = [&text](std::string_view prefix) { return std::string_view(text).starts_with(prefix); };
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes inside these prefixes. As plain C strings, those
    // beginning with a zero would be empty and match every text. The mark of little-endian UTF-32
    // begins with FF FE, so the first test covers it.
    return startsWith("\xFF\xFE"sv) || startsWith("\xFE\xFF"sv) || startsWith("\0\0\xFE\xFF"sv) ||
           startsWith("<\0"sv) || startsWith("\0<"sv) || startsWith("\0\0\0<"sv);
}

}  // namespace

void CConfigDoc::LoadXMLFile(Util::XMLDoc& document, const Util::String& fileName)
{
    const DocumentBounds& bounds = DocumentBounds::Current();
    Util::String text = Util::ReadFileText(fileName, bounds.FileKind());
    // Must come before the cut at the first NUL, which would shorten a UTF-16 text to its first
    // character and hide the real reason.
    if (IsWideText(text))
        throw Util::Exception(Util::String::Format("The document %s is written in UTF-16 or UTF-32; only UTF-8 and "
                                                   "ISO-8859-1 documents can be read.",
                                                   fileName.c_str())
                                  .c_str());
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);

    const Util::FileName name = Util::FileName(fileName).GetFullPath();
    // The line end the parser is given after a file's text, added in place
    // (the byte past the size holds it) and taken away again for the repairs.
    text += '\n';
    document.SetLimits(bounds.xml);
    try {
        document.LoadText(text, name);
        return;
    } catch (const Util::Exception&) {
        text.pop_back();
        // Both repairs run before either result is looked at, since one file may need both.
        const bool doubleClosed = DocumentRepairs::RemoveDoubleClose(text);
        const bool outputsClosed = DocumentRepairs::CloseEmptyOutputs(text);
        if (doubleClosed || outputsClosed) {
            // A file mended this way returns without the warning below. If it still fails to
            // parse, the new error leaves this function instead of the first one.
            document.Parse(text, name);
            return;
        }
        if (!DocumentRepairs::CloseAttributeBeforeEndTag(text))
            throw;
    }
    // Only a text mended by CloseAttributeBeforeEndTag gets here.
    document.Parse(text, name);
    if (earlierVersionWarningShown)
        return;
    int version[4] = {0, 0, 0, 0};
    if (const char* written = document.GetRoot().GetAttribute("configversion"))
        std::sscanf(written, "%d.%d.%d.%d", &version[0], &version[1], &version[2], &version[3]);
    Util::Warning("The document was written by an earlier version of the Configuration Program (%d.%d.%d.%d).\n"
                  "It should be saved so as to update it to a more recent format.",
                  version[0], version[1], version[2], version[3]);
    earlierVersionWarningShown = true;
}
