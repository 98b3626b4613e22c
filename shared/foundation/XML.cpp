#include "foundation/XML.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/Latin1.h"
#include "foundation/Stream.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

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
// parser; they become "?" instead.
String ReplaceWideCharacterReferences(const String& text)
{
    String result;
    size_t done = 0;
    for (size_t at = text.find("&#"); at != String::npos; at = text.find("&#", at + 1)) {
        size_t end = text.find(';', at);
        if (end == String::npos)
            break;
        bool hex = at + 2 < end && (text[at + 2] == 'x' || text[at + 2] == 'X');
        std::string digits = text.substr(at + (hex ? 3 : 2), end - at - (hex ? 3 : 2));
        if (digits.empty() || digits.size() > 8)
            continue;
        char* stop = nullptr;
        unsigned long value = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
        if (*stop == '\0' && value > 0xFF) {
            result.append(text, done, at - done);
            result += '?';
            done = end + 1;
        }
    }
    result.append(text, done, String::npos);
    return result;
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
    return ReplaceWideCharacterReferences(prepared);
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

void XMLDoc::Load(const String& path)
{
    File file(FileName(path).GetFullPath(), File::OPEN);
    Load(file);
    file.Close();
}

void XMLDoc::Load(Stream& stream)
{
    String sourceName = stream.GetName();
    ParseText(stream.ReadAll(), sourceName);
    name = sourceName;
}

void XMLDoc::Parse(const String& text)
{
    name.clear();
    ParseText(text + "\n", String());
}

void XMLDoc::ParseText(const String& text, const String& sourceName)
{
    document = std::make_unique<TiXmlDocument>();
    document->SetTabSize(tabSize);
    document->Parse(PrepareText(text).c_str(), nullptr, TIXML_ENCODING_LEGACY);

    const bool fragment = sourceName.empty();
    if (document->Error()) {
        throw Exception(fragment ? String::Format("Failed to load XML fragment at line %d col %d.\n%s",
                                                  document->ErrorRow(), document->ErrorCol(),
                                                  document->ErrorDesc()).c_str()
                                 : String::Format("Failed to load %s at line %d col %d.\n%s", sourceName.c_str(),
                                                  document->ErrorRow(), document->ErrorCol(),
                                                  document->ErrorDesc()).c_str());
    }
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
