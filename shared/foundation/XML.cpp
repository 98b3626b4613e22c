#include "foundation/XML.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/HeapBytes.h"
#include "foundation/Latin1.h"
#include "foundation/Stream.h"
#include "foundation/XMLLimits.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <malloc.h>
#include <strings.h>

namespace Util {
namespace {

constexpr int tabSize = 4;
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

// Character references beyond Latin-1 would be cut to their low byte by the
// parser; they become "?" instead. One pass: a reference is "&#" or "&#x", one
// to eight digits and ";", so nothing is searched beyond those few characters.
String ReplaceWideCharacterReferences(String text)
{
    constexpr size_t maxDigits = 8;
    String result;
    size_t done = 0;
    for (size_t at = text.find("&#"); at != String::npos; at = text.find("&#", at + 2)) {
        size_t first = at + 2;
        const bool hex = first < text.size() && (text[first] == 'x' || text[first] == 'X');
        if (hex)
            ++first;
        size_t end = first;
        while (end < text.size() && end - first <= maxDigits &&
               (hex ? std::isxdigit(static_cast<unsigned char>(text[end]))
                    : std::isdigit(static_cast<unsigned char>(text[end]))))
            ++end;
        if (end == first || end - first > maxDigits || end == text.size() || text[end] != ';')
            continue;
        const unsigned long value = std::strtoul(text.substr(first, end - first).c_str(), nullptr, hex ? 16 : 10);
        if (value > 0xFF) {
            if (result.empty())
                result.reserve(text.size());
            result.append(text, done, at - done);
            result += '?';
            done = end + 1;
        }
    }
    if (done == 0)
        return text;
    result.append(text, done, String::npos);
    return result;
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

// The text as the parser reads it: Latin-1 bytes, one per character.
String PrepareText(std::string_view text)
{
    bool utf8 = false;
    if (text.substr(0, utf8ByteOrderMark.size()) == utf8ByteOrderMark) {
        text.remove_prefix(utf8ByteOrderMark.size());
        utf8 = true;
    }
    String encoding = DeclaredEncoding(text);
    if (encoding.empty() || strcasecmp(encoding.c_str(), "UTF-8") == 0 || strcasecmp(encoding.c_str(), "UTF8") == 0)
        utf8 = true;

    // An undeclared file that is not UTF-8 is taken for the Latin-1 it must be.
    String prepared = utf8 && IsUtf8(text) ? Utf8ToLatin1(text) : String(text);
    prepared.ReplaceAll("&nbsp;", "&#160;");
    return ReplaceWideCharacterReferences(std::move(prepared));
}

const TiXmlElement* FindDocumentElement(const TiXmlDocument& document, bool& moreThanOne)
{
    const TiXmlElement* root = document.RootElement();
    moreThanOne = root && root->NextSibling();
    return root;
}

}  // namespace

XMLDoc::XMLDoc() : document(std::make_unique<TiXmlDocument>()) {}

XMLDoc::~XMLDoc() = default;

std::size_t XMLDoc::HeldBytes() const
{
    std::size_t total = HeapBytes(source) + HeapBytes(name);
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
    document->SetTabSize(tabSize);
    String prepared = PrepareText(text);
    const bool fragment = sourceName.empty();
    auto failAt = [&](int line, int column, const char* reason) {
        throw Exception(fragment ? String::Format("Failed to load XML fragment at line %d col %d.\n%s", line, column,
                                                  reason).c_str()
                                 : String::Format("Failed to load %s at line %d col %d.\n%s", sourceName.c_str(), line,
                                                  column, reason).c_str());
    };
    if (const XmlLimitBreach refused = FindXmlLimitBreach(prepared.c_str()); refused.offset != std::string_view::npos) {
        auto [line, column] = LineAndColumn(prepared, refused.offset);
        failAt(line, column, refused.reason.c_str());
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
    const String prepared = PrepareText(text ? text : "");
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
