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

// Places in a text as the parser counts them: lines and columns from 1, each
// line break ("\r\n", "\n\r", "\n" or "\r") one, a tab moving to the next
// multiple of the tab size. It walks forwards only: each place asked for is
// counted on from the one before.
class PlaceCounter {
public:
    explicit PlaceCounter(std::string_view text) : text(text) {}

    // The place of the byte at offset.
    std::pair<int, int> At(std::size_t offset)
    {
        while (counted < offset && Step()) {
        }
        return {line, column};
    }
    // The offset of the byte at the place; npos when none stands there.
    std::size_t OffsetOf(int wantedLine, int wantedColumn)
    {
        while (std::pair(line, column) < std::pair(wantedLine, wantedColumn) && Step()) {
        }
        return counted < text.size() && line == wantedLine && column == wantedColumn ? counted
                                                                                      : std::string_view::npos;
    }

private:
    // Passes one character or one line break; false at the end.
    bool Step()
    {
        if (counted >= text.size())
            return false;
        const char c = text[counted++];
        if (c == '\n' || c == '\r') {
            if (counted < text.size() && text[counted] == (c == '\n' ? '\r' : '\n'))
                ++counted;
            ++line;
            column = 1;
        } else {
            column = c == '\t' ? ((column - 1) / tabSize + 1) * tabSize + 1 : column + 1;
        }
        return true;
    }

    std::string_view text;
    std::size_t counted = 0;
    int line = 1;
    int column = 1;  // of the byte at counted
};

std::pair<int, int> LineAndColumn(std::string_view text, size_t offset)
{
    return PlaceCounter(text).At(offset);
}

// What the reading could not take as written: the first of it in the text's
// order, as many as are told, and how many there were in all. A hostile text
// may hold millions; each text is made only when it is kept.
class UnreadPlaces {
public:
    // what (made by make) names its place "{place}", at an offset of the
    // prepared text. Added in any order; at one offset in the order added.
    template <class MakeText>
    void Add(std::size_t offset, const MakeText& make)
    {
        ++count;
        if (kept.size() == mostTold && offset >= kept.back().offset)
            return;
        const auto before = std::upper_bound(kept.begin(), kept.end(), offset,
                                             [](std::size_t at, const Kept& each) { return at < each.offset; });
        const auto index = before - kept.begin();
        if (kept.size() == mostTold)
            kept.pop_back();
        kept.insert(kept.begin() + index, Kept{offset, make()});
    }

    // The texts, each with its place ("line L col C") in text; past those
    // told, how many more there were.
    Vector<String> Messages(std::string_view text) const
    {
        Vector<String> messages;
        PlaceCounter places(text);
        for (const Kept& each : kept) {
            const auto [line, column] = places.At(std::min(each.offset, text.size()));
            String message = each.what;
            message.ReplaceAll("{place}", String::Format("line %d col %d", line, column).c_str());
            messages.push_back(std::move(message));
        }
        if (count > kept.size())
            messages.push_back(String::Format("%d more places of the text could not be read as written.",
                                              static_cast<int>(count - kept.size())));
        return messages;
    }

private:
    static constexpr std::size_t mostTold = 100;
    struct Kept {
        std::size_t offset;
        String what;
    };
    std::vector<Kept> kept;
    std::size_t count = 0;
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
String Utf8AsLatin1(std::string_view text, UnreadPlaces& unread)
{
    String result = Utf8ToLatin1(text);
    std::size_t converted = 0;
    for (std::size_t at = 0; at < text.size(); ++converted) {
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(text, at, codePoint);
        if (length > 1 && codePoint > 0xFF)
            unread.Add(converted, [codePoint] {
                return String::Format("The character U+%04X at {place} is beyond ISO-8859-1: read as \"?\".",
                                      static_cast<unsigned>(codePoint));
            });
        at += length == 0 ? 1 : length;
    }
    return result;
}

// The text as the parser reads it: Latin-1 bytes, one per character; what
// the encoding cannot give as written is added to unread.
String PrepareText(std::string_view text, UnreadPlaces& unread)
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
        unread.Add(0, [&] {
            return String::Format("The document is declared in the encoding \"%s\", which this program does not "
                                  "read: read as %s.",
                                  ShownShort(encoding).c_str(), utf8 ? "UTF-8" : "ISO-8859-1");
        });
    } else if (byteOrderMark && !encoding.empty() && !declaredUtf8) {
        unread.Add(0, [&] {
            return String::Format("The document begins with a UTF-8 byte-order mark but is declared in \"%s\": read "
                                  "as UTF-8.",
                                  encoding.c_str());
        });
    }

    // An undeclared file that is not UTF-8 is taken for the Latin-1 it must be.
    String prepared = utf8 && IsUtf8(text) ? Utf8AsLatin1(text, unread) : String(text);
    prepared.ReplaceAll("&nbsp;", "&#160;");
    return prepared;
}

// What is told of a reference the parser would not read as written (at its
// offset of text).
String ReferenceMessage(std::string_view text, const XmlUnreadReference& reference)
{
    const char* what = "";
    switch (reference.kind) {
    case XmlUnreadReference::Nul:
        what = "The character reference \"{written}\" at {place} stands for NUL, which no text holds: the text is "
               "read up to it.";
        break;
    case XmlUnreadReference::BeyondLatin1:
        what = "The character reference \"{written}\" at {place} is beyond ISO-8859-1: read as \"?\".";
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
    message.ReplaceAll("{written}", ShownShort(text.substr(reference.offset, reference.length)).c_str());
    return message;
}

const TiXmlElement* FindDocumentElement(const TiXmlDocument& document, bool& moreThanOne)
{
    const TiXmlElement* root = document.RootElement();
    moreThanOne = root && root->NextSibling();
    return root;
}

}  // namespace

namespace {

// Calls visit with every node below top (top too), in document order.
template <class Visit>
void ForEachNode(const TiXmlNode* top, const Visit& visit)
{
    // Climbing back up through the parents: no stack, however deep the tree.
    for (const TiXmlNode* node = top; node;) {
        visit(*node);
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node != top && !node->NextSibling())
            node = node->Parent();
        node = node == top ? nullptr : node->NextSibling();
    }
}

}  // namespace

std::size_t XMLDoc::SourceOffset(const TiXmlText& text) const
{
    const std::lock_guard<std::mutex> lock(textStartsLock);
    if (!textStarts) {
        // The pieces in document order lie in the source's order: one walk
        // counting lines and columns as the parser counts them reaches each
        // in turn.
        std::vector<TextStart>& starts = textStarts.emplace();
        ForEachNode(document.get(), [&starts](const TiXmlNode& node) {
            if (node.Type() != TiXmlNode::TINYXML_TEXT || static_cast<const TiXmlText&>(node).CDATA())
                return;
            const std::string_view piece(node.ValueStr());
            if (!IsTrimmed(piece.substr(0, piece.find('\0'))))
                starts.push_back({node.Row(), node.Column(), std::string_view::npos});
        });
        PlaceCounter places(source);
        for (TextStart& start : starts)
            start.offset = places.OffsetOf(start.line, start.column);
        starts.shrink_to_fit();
    }
    const auto found = std::lower_bound(textStarts->begin(), textStarts->end(), text,
                                        [](const TextStart& start, const TiXmlText& piece) {
                                            return std::pair(start.line, start.column) <
                                                   std::pair(piece.Row(), piece.Column());
                                        });
    return found != textStarts->end() && found->line == text.Row() && found->column == text.Column()
               ? found->offset
               : std::string_view::npos;
}

XMLDoc::XMLDoc() : document(std::make_unique<TiXmlDocument>()) {}

XMLDoc::~XMLDoc() = default;

std::size_t XMLDoc::HeldBytes() const
{
    std::size_t total = HeapBytes(source) + HeapBytes(name);
    for (const String& unread : unreadTexts)
        total += HeapBytes(unread);
    {
        const std::lock_guard<std::mutex> lock(textStartsLock);
        total += textStarts && !textStarts->empty() ? malloc_usable_size(textStarts->data()) : 0;
    }
    // Every parser class derives from TiXmlBase alone and without virtual
    // bases, so a node or attribute starts where its whole object does: its
    // heap block is found without asking for the most derived object.
    const auto blockBytes = [](const TiXmlBase* object) {
        return malloc_usable_size(const_cast<TiXmlBase*>(object));
    };
    ForEachNode(document.get(), [&total, &blockBytes](const TiXmlNode& node) {
        total += blockBytes(&node) + HeapBytes(node.ValueTStr());
        if (node.Type() == TiXmlNode::TINYXML_ELEMENT) {
            const auto& element = static_cast<const TiXmlElement&>(node);
            for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
                total += blockBytes(attribute) + HeapBytes(attribute->NameTStr()) + HeapBytes(attribute->ValueStr());
        }
    });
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
        const std::lock_guard<std::mutex> lock(textStartsLock);
        textStarts.reset();
    }
    document->SetTabSize(tabSize);
    UnreadPlaces unread;
    String prepared = PrepareText(text, unread);
    const bool fragment = sourceName.empty();
    auto failAt = [&](int line, int column, const char* reason) {
        throw Exception(fragment ? String::Format("Failed to load XML fragment at line %d col %d.\n%s", line, column,
                                                  reason).c_str()
                                 : String::Format("Failed to load %s at line %d col %d.\n%s", sourceName.c_str(), line,
                                                  column, reason).c_str());
    };
    // The parser would keep the low byte of a reference beyond Latin-1: the
    // text it is given has "?" there.
    String replaced;
    std::size_t replacedUpTo = 0;
    const XmlLimitBreach refused =
        FindXmlLimitBreach(prepared.c_str(), [&](const XmlUnreadReference& reference) {
            unread.Add(reference.offset, [&] { return ReferenceMessage(prepared, reference); });
            if (reference.kind == XmlUnreadReference::BeyondLatin1) {
                replaced.append(prepared, replacedUpTo, reference.offset - replacedUpTo);
                replaced += '?';
                replacedUpTo = reference.offset + reference.length;
            }
        }, limits);
    if (refused.offset != std::string_view::npos) {
        auto [line, column] = LineAndColumn(prepared, refused.offset);
        failAt(line, column, refused.reason.c_str());
    }
    unreadTexts = unread.Messages(prepared);
    if (replacedUpTo > 0) {
        replaced.append(prepared, replacedUpTo, String::npos);
        prepared = std::move(replaced);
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
    UnreadPlaces unread;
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
