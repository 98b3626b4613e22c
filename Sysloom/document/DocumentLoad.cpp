// Loading a document file, with the textual repairs that files of older
// writers need before the parser takes them. The file itself never changes.

#include "document/ConfigDoc.h"
#include "document/DocumentRepairs.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"

#include <cstdio>

namespace DocumentRepairs {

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

namespace {

bool ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    bool changed = false;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        changed = true;
    }
    return changed;
}

}  // namespace

bool CloseEmptyOutputs(std::string& text)
{
    const std::string indent(17, ' ');
    return ReplaceAll(text, indent + "/>\n", indent + "</output>") ||
           ReplaceAll(text, indent + "/>\r\n", indent + "</output>");
}

bool CloseAttributeBeforeEndTag(std::string& text)
{
    return ReplaceAll(text, "\"</", "\"></");
}

}  // namespace DocumentRepairs

void CConfigDoc::LoadXMLFile(Util::XMLDoc& document, const Util::String& fileName)
{
    // The parser's own string type: the text is not copied to be parsed.
    Util::String text;
    {
        Util::File file(fileName, Util::Stream::OPEN);
        if (file.GetSize() > static_cast<std::uint64_t>(kMaxFileSize))
            throw Util::Exception(Util::String::Format("The document %s is larger than %lld MB.", fileName.c_str(),
                                                       kMaxFileSize / (1024 * 1024))
                                      .c_str());
        text = file.ReadAll();
    }
    // The document's elements name the file, for what they name beside it.
    const Util::FileName file = Util::FileName(fileName).GetFullPath();
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);

    try {
        document.Parse(text, file);
        return;
    } catch (const Util::Exception&) {
        const bool doubleClosed = DocumentRepairs::RemoveDoubleClose(text);
        const bool outputsClosed = DocumentRepairs::CloseEmptyOutputs(text);
        if (doubleClosed || outputsClosed) {
            document.Parse(text, file);
            return;
        }
        if (!DocumentRepairs::CloseAttributeBeforeEndTag(text))
            throw;
    }
    document.Parse(text, file);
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
