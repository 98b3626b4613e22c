#include "foundation/XML.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/HeapBytes.h"
#include "foundation/Latin1.h"
#include "foundation/Stream.h"
#include "foundation/XMLLimits.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <malloc.h>
#include <strings.h>

namespace Util {
namespace {

constexpr int tabSize = 4;

// The parser keeps the white space of texts as the file has it: texts keep
// their runs of blanks, tabs and line breaks, and GetText tells the layout
// around a text from the text's own. The switch is the parser's, for the
// whole program, set before anything is parsed.
[[maybe_unused]] const bool whiteSpaceKept = (TiXmlBase::SetCondenseWhiteSpace(false), true);
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// The encoding named by the XML declaration at the start of text; empty when
// there is no declaration or it names none.
String DeclaredEncoding(std::string_view text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text.compare(start, 5, "<?xml") != 0)
        return String();
    std::string_view declaration = text.substr(start, text.find("?>", start) - start);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return String();
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos)
        return String();
    size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return String();
    return String(declaration.substr(at + 1, end - at - 1));
}

// Where the parser would place an offset of text: line and column from 1, a tab
// moving to the next multiple of the tab size, as the parser counts.
std::pair<int, int> LineAndColumn(std::string_view text, size_t offset)
{
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    int column = 0;
    for (size_t i = lineStart; i < offset; ++i)
        column = text[i] == '\t' ? (column / tabSize + 1) * tabSize : column + 1;
    return {line, column + 1};
}

// What the reading could not take as written, at an offset of the prepared text.
struct UnreadText {
    std::size_t offset;
    String what;
};

// How a reference or a character is shown in a message: a hostile one may be long.
String ShownShort(std::string_view text)
{
    constexpr std::size_t mostShown = 24;
    return text.size() <= mostShown ? String(text) : String(text.substr(0, mostShown)) + "...";
}

bool ReadsEncoding(const String& encoding)
{
    for (const char* known : {"UTF-8", "UTF8", "ISO-8859-1", "ISO8859-1", "ISO_8859-1", "Latin1", "Latin-1",
                              "US-ASCII", "ASCII"})
        if (strcasecmp(encoding.c_str(), known) == 0)
            return true;
    return false;
}

// UTF-8 text as Latin-1, each character beyond it noted where it stands in the result.
String Utf8AsLatin1(std::string_view text, std::vector<UnreadText>& unread)
{
    String result = Utf8ToLatin1(text);
    std::size_t converted = 0;
    for (std::size_t at = 0; at < text.size(); ++converted) {
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(text, at, codePoint);
        if (length > 1 && codePoint > 0xFF)
            unread.push_back({converted, String::Format("The character U+%04X at {place} is beyond ISO-8859-1: read as \"?\".",
                                                        static_cast<unsigned>(codePoint))});
        at += length == 0 ? 1 : length;
    }
    return result;
}

// The text as the parser reads it: Latin-1 bytes, one per character; what
// the encoding cannot give as written is added to unread.
String PrepareText(std::string_view text, std::vector<UnreadText>& unread)
{
    bool byteOrderMark = false;
    if (text.substr(0, utf8ByteOrderMark.size()) == utf8ByteOrderMark) {
        text.remove_prefix(utf8ByteOrderMark.size());
        byteOrderMark = true;
    }
    const String encoding = DeclaredEncoding(text);
    const bool declaredUtf8 = strcasecmp(encoding.c_str(), "UTF-8") == 0 || strcasecmp(encoding.c_str(), "UTF8") == 0;
    const bool utf8 = byteOrderMark || encoding.empty() || declaredUtf8;
    if (!encoding.empty() && !ReadsEncoding(encoding)) {
        unread.push_back({0, String::Format("The document is declared in the encoding \"%s\", which this program does "
                                            "not read: read as %s.",
                                            ShownShort(encoding).c_str(), utf8 ? "UTF-8" : "ISO-8859-1")});
    } else if (byteOrderMark && !encoding.empty() && !declaredUtf8) {
        unread.push_back({0, String::Format("The document begins with a UTF-8 byte-order mark but is declared in "
                                            "\"%s\": read as UTF-8.",
                                            encoding.c_str())});
    }

    // An undeclared file that is not UTF-8 is taken for the Latin-1 it must be.
    String prepared = utf8 && IsUtf8(text) ? Utf8AsLatin1(text, unread) : String(text);
    prepared.ReplaceAll("&nbsp;", "&#160;");
    return prepared;
}

// The references the parser would not read as written, noted; those beyond
// Latin-1 become "?" in text, where the parser would keep their low byte.
void TakeUnreadReferences(String& text, const std::vector<XmlUnreadReference>& references,
                          std::vector<UnreadText>& unread)
{
    String replaced;
    std::size_t done = 0;
    for (const XmlUnreadReference& reference : references) {
        const std::string_view written = std::string_view(text).substr(reference.offset, reference.length);
        const char* what = nullptr;
        switch (reference.kind) {
        case XmlUnreadReference::Nul:
            what = "The character reference \"{written}\" at {place} stands for NUL, which no text holds: the text "
                   "is read up to it.";
            break;
        case XmlUnreadReference::BeyondLatin1:
            what = "The character reference \"{written}\" at {place} is beyond ISO-8859-1: read as \"?\".";
            replaced.append(text, done, reference.offset - done);
            replaced += '?';
            done = reference.offset + reference.length;
            break;
        case XmlUnreadReference::UnknownName:
            what = "The reference \"{written}\" at {place} names no character this program knows: read without its "
                   "\"&\".";
            break;
        case XmlUnreadReference::Bare:
            what = "The \"&\" at {place} begins no reference: read without it.";
            break;
        }
        String message = what;
        message.ReplaceAll("{written}", ShownShort(written).c_str());
        unread.push_back({reference.offset, std::move(message)});
    }
    if (done == 0)
        return;
    replaced.append(text, done, String::npos);
    text = std::move(replaced);
}

// The messages of what was not read as written, each with its place ("line L
// col C") in text, in the text's order; past a hundred they are counted.
Vector<String> UnreadMessages(std::string_view text, std::vector<UnreadText>& unread)
{
    constexpr std::size_t mostKept = 100;
    std::stable_sort(unread.begin(), unread.end(),
                     [](const UnreadText& left, const UnreadText& right) { return left.offset < right.offset; });
    Vector<String> messages;
    // The places are counted on from the one before.
    std::size_t lineStart = 0, scanned = 0;
    int line = 1;
    for (std::size_t at = 0; at < unread.size() && at < mostKept; ++at) {
        const std::size_t offset = std::min(unread[at].offset, text.size());
        for (; scanned < offset; ++scanned) {
            const char c = text[scanned];
            if (c == '\n' || (c == '\r' && (scanned + 1 == text.size() || text[scanned + 1] != '\n'))) {
                ++line;
                lineStart = scanned + 1;
            }
        }
        const int column = LineAndColumn(text.substr(lineStart), offset - lineStart).second;
        String message = unread[at].what;
        message.ReplaceAll("{place}", String::Format("line %d col %d", line, column).c_str());
        messages.push_back(std::move(message));
    }
    if (unread.size() > mostKept)
        messages.push_back(String::Format("%d more places of the text could not be read as written.",
                                          static_cast<int>(unread.size() - mostKept)));
    return messages;
}

const TiXmlElement* FindDocumentElement(const TiXmlDocument& document, bool& moreThanOne)
{
    const TiXmlElement* root = document.RootElement();
    moreThanOne = root && root->NextSibling();
    return root;
}

}  // namespace

std::size_t XMLDoc::SourceOffset(int line, int column) const
{
    const std::lock_guard<std::mutex> lock(lineStartsLock);
    if (lineStarts.empty()) {
        // Line breaks as the parser counts them: "\r\n" and "\n\r" are one.
        lineStarts.push_back(0);
        for (std::size_t at = 0; at < source.size(); ++at) {
            const char c = source[at];
            if (c != '\n' && c != '\r')
                continue;
            const char pair = c == '\n' ? '\r' : '\n';
            if (at + 1 < source.size() && source[at + 1] == pair)
                ++at;
            lineStarts.push_back(at + 1);
        }
    }
    if (line < 1 || column < 1 || static_cast<std::size_t>(line) > lineStarts.size())
        return std::string_view::npos;
    int counted = 1;
    for (std::size_t at = lineStarts[static_cast<std::size_t>(line) - 1]; at < source.size(); ++at) {
        if (counted == column)
            return at;
        if (counted > column || source[at] == '\n' || source[at] == '\r')
            break;
        counted = source[at] == '\t' ? ((counted - 1) / tabSize + 1) * tabSize + 1 : counted + 1;
    }
    return std::string_view::npos;
}

XMLDoc::XMLDoc() : document(std::make_unique<TiXmlDocument>()) {}

XMLDoc::~XMLDoc() = default;

std::size_t XMLDoc::HeldBytes() const
{
    std::size_t total = HeapBytes(source) + HeapBytes(name);
    for (const String& unread : unreadTexts)
        total += HeapBytes(unread);
    {
        const std::lock_guard<std::mutex> lock(lineStartsLock);
        total += lineStarts.empty() ? 0 : malloc_usable_size(lineStarts.data());
    }
    // Every parser class derives from TiXmlBase alone and without virtual
    // bases, so a node or attribute starts where its whole object does: its
    // heap block is found without asking for the most derived object.
    const auto blockBytes = [](const TiXmlBase* object) {
        return malloc_usable_size(const_cast<TiXmlBase*>(object));
    };
    // The tree in document order, climbing back up through the parents.
    const TiXmlNode* const top = document.get();
    for (const TiXmlNode* node = top; node;) {
        total += blockBytes(node) + HeapBytes(node->ValueTStr());
        if (node->Type() == TiXmlNode::TINYXML_ELEMENT) {
            const auto* element = static_cast<const TiXmlElement*>(node);
            for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
                total += blockBytes(attribute) + HeapBytes(attribute->NameTStr()) + HeapBytes(attribute->ValueStr());
        }
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node != top && !node->NextSibling())
            node = node->Parent();
        node = node == top ? nullptr : node->NextSibling();
    }
    return total;
}

void XMLDoc::Load(const String& path, const Platform::FileKind& kind)
{
    const FileName fullPath = FileName(path).GetFullPath();
    ParseText(ReadFileText(fullPath, kind), fullPath);
    name = fullPath;
}

void XMLDoc::Load(Stream& stream)
{
    String sourceName = stream.GetName();
    ParseText(stream.ReadAll(), sourceName);
    name = sourceName;
}

void XMLDoc::LoadText(std::string_view text, const FileName& sourceName)
{
    ParseText(text, sourceName);
    name = sourceName;
}

void XMLDoc::Parse(const String& text)
{
    name.clear();
    ParseText(text + "\n", String());
}

void XMLDoc::Parse(const String& text, const FileName& sourceName)
{
    name.clear();
    ParseText(text + "\n", sourceName);
    name = sourceName;
}

void XMLDoc::ParseText(std::string_view text, const String& sourceName)
{
    document = std::make_unique<TiXmlDocument>();
    source.clear();
    sourceContents.reset();
    unreadTexts.clear();
    {
        const std::lock_guard<std::mutex> lock(lineStartsLock);
        lineStarts.clear();
    }
    document->SetTabSize(tabSize);
    std::vector<UnreadText> unread;
    String prepared = PrepareText(text, unread);
    const bool fragment = sourceName.empty();
    auto failAt = [&](int line, int column, const char* reason) {
        throw Exception(fragment ? String::Format("Failed to load XML fragment at line %d col %d.\n%s", line, column,
                                                  reason).c_str()
                                 : String::Format("Failed to load %s at line %d col %d.\n%s", sourceName.c_str(), line,
                                                  column, reason).c_str());
    };
    std::vector<XmlUnreadReference> references;
    if (const XmlLimitBreach refused = FindXmlLimitBreach(prepared.c_str(), &references);
        refused.offset != std::string_view::npos) {
        auto [line, column] = LineAndColumn(prepared, refused.offset);
        failAt(line, column, refused.reason.c_str());
    }
    if (!references.empty() || !unread.empty()) {
        const String written = prepared;
        TakeUnreadReferences(prepared, references, unread);
        unreadTexts = UnreadMessages(written, unread);
    }
    document->Parse(prepared.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (document->Error()) {
        const size_t end = prepared.find_last_not_of(" \t\r\n");
        if (end == std::string_view::npos) {
            throw Exception(fragment ? String("Failed to load XML fragment: it is empty.").c_str()
                                     : String::Format("Failed to load %s: it is empty.", sourceName.c_str()).c_str());
        }
        // What the parser found missing at the end it places nowhere, or past
        // the text: the text's last character is the place.
        const auto [endLine, endColumn] = LineAndColumn(prepared, end);
        const int row = document->ErrorRow();
        if (row == 0 || row > endLine || (row == endLine && document->ErrorCol() > endColumn)) {
            failAt(endLine, endColumn, String::Format("%s\nThe text ends before its elements are closed.",
                                                      document->ErrorDesc()).c_str());
        }
        failAt(document->ErrorRow(), document->ErrorCol(), document->ErrorDesc());
    }
    source = std::move(prepared);

    bool moreThanOne = false;
    const char* fault = nullptr;
    if (!FindDocumentElement(*document, moreThanOne))
        fault = "there is no document element.";
    else if (moreThanOne)
        fault = "there is more than one document element.";
    if (fault) {
        throw Exception(fragment ? String::Format("Failed to load XML fragment: %s", fault).c_str()
                                 : String::Format("Failed to load %s: %s", sourceName.c_str(), fault).c_str());
    }
}

bool XMLDoc::Validate(const char* text, String* message)
{
    std::vector<UnreadText> unread;
    const String prepared = PrepareText(text ? text : "", unread);
    if (const XmlLimitBreach refused = FindXmlLimitBreach(prepared.c_str()); refused.offset != std::string_view::npos) {
        if (message) {
            auto [line, column] = LineAndColumn(prepared, refused.offset);
            *message = String::Format("Line %d col %d: %s", line, column, refused.reason.c_str());
        }
        return false;
    }
    TiXmlDocument parsed;
    parsed.Parse(prepared.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (!parsed.Error())
        return true;
    if (message)
        *message = String::Format("Line %d col %d: %s", parsed.ErrorRow(), parsed.ErrorCol(), parsed.ErrorDesc());
    return false;
}

XMLElement XMLDoc::GetRoot() const
{
    return XMLElement(document->RootElement(), this);
}

bool XMLDoc::Walk(XMLElement::WalkCallback callback, void* userData, unsigned flags) const
{
    return GetRoot().Walk(callback, userData, flags);
}

Vector<XMLElement> XMLDoc::FindAll(const char* elementName) const
{
    struct Search {
        const char* name;
        Vector<XMLElement> found;
    } search{elementName, {}};
    GetRoot().Walk(
        [](const XMLElement& element, void* userData) {
            auto& search = *static_cast<Search*>(userData);
            bool match = element.GetName() == search.name;
            if (match)
                search.found.push_back(element);
            return match;
        },
        &search, 0);
    return search.found;
}

}  // namespace Util
