#include "foundation/XML.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Util {

namespace {

// Apart from the getters, which then keep a small frame: most attributes asked for are absent.
[[noreturn, gnu::cold]] void ThrowIllegalValue(const XMLElement& element, const char* kind, const char* text,
                                               const char* name)
{
    throw Exception(element, String::Format("Illegal %s value \"%s\" on \"%s\" attribute.", kind, text, name).c_str());
}

}  // namespace

Exception::Exception(const XMLElement& element, const char* text)
    : message(String::Format("[%s line %d column %d]\n<%s>: %s", element.GetFileName().c_str(), element.GetLine(),
                             element.GetColumn(), element.GetName().c_str(), text ? text : ""))
{
}

String XMLElement::GetName() const
{
    return node ? String(node->Value()) : String("<NULL>");
}

namespace {
constexpr std::string_view noFileName = "<no file>";
}

FileName XMLElement::GetFileName() const
{
    return doc && !doc->GetFileName().empty() ? doc->GetFileName() : FileName(String(noFileName));
}

std::string_view XMLElement::GetFileNameLastPart() const
{
    return FileName::LastPart(doc && !doc->GetFileName().empty() ? std::string_view(doc->GetFileName()) : noFileName);
}

int XMLElement::GetLine() const
{
    return node ? node->Row() : 0;
}

int XMLElement::GetColumn() const
{
    return node ? node->Column() : 0;
}

XMLElement XMLElement::GetChild(int n) const
{
    if (!node || n < 0)
        return XMLElement();
    const TiXmlElement* child = node->FirstChildElement();
    for (; child && n > 0; --n)
        child = child->NextSiblingElement();
    return child ? XMLElement(child, doc) : XMLElement();
}

XMLElement XMLElement::FindChild(const char* name) const
{
    const TiXmlElement* child = node ? node->FirstChildElement(name) : nullptr;
    return child ? XMLElement(child, doc) : XMLElement();
}

XMLElement XMLElement::FindChild(const char* name, const char* attribute, const char* value) const
{
    for (const TiXmlElement* child = node ? node->FirstChildElement(name) : nullptr; child;
         child = child->NextSiblingElement(name)) {
        const char* text = child->Attribute(attribute);
        if (text && std::strcmp(text, value) == 0)
            return XMLElement(child, doc);
    }
    return XMLElement();
}

XMLElement::Iterator XMLElement::Children(const char* name) const
{
    XMLElement first = FindChild(name);
    return first.IsNull() ? End() : Iterator(first, name);
}

XMLElement::Iterator XMLElement::End() const
{
    return Iterator();
}

namespace {

// How many bytes of white space begin (or, from the back, end) text.
template <bool fromBack>
std::size_t WhiteSpaceRun(std::string_view text)
{
    std::size_t run = 0;
    while (run < text.size() && IsWhiteSpace(text[fromBack ? text.size() - 1 - run : run]))
        ++run;
    return run;
}

}  // namespace

std::string_view TextWithoutLayout(const TiXmlText& text, const XMLDoc* doc)
{
    std::string_view piece(text.ValueStr());
    piece = piece.substr(0, piece.find('\0'));
    // Character data is written as it is meant, blanks and line breaks included.
    if (text.CDATA())
        return piece;
    std::size_t front = WhiteSpaceRun<false>(piece);
    std::size_t back = front == piece.size() ? 0 : WhiteSpaceRun<true>(piece);
    if (front == 0 && back == 0)
        return piece;
    const std::string_view source = doc ? std::string_view(doc->GetSource()) : std::string_view();
    const std::size_t start = source.empty() ? std::string_view::npos : doc->SourceOffset(text);
    if (start != std::string_view::npos) {
        // The source runs from start to the next markup; white space maps a
        // byte to a byte.
        const std::string_view written = source.substr(start, source.find('<', start) - start);
        front = std::min(front, WhiteSpaceRun<false>(written));
        back = std::min(back, WhiteSpaceRun<true>(written));
    }
    piece.remove_prefix(front);
    piece.remove_suffix(std::min(back, piece.size()));
    return piece;
}

String XMLElement::GetText() const
{
    String text;
    if (!node)
        return text;
    // Told apart by their type, not by a cast per node: most children of an
    // item are elements.
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->Type() == TiXmlNode::TINYXML_TEXT) {
            const auto& piece = static_cast<const TiXmlText&>(*child);
            text += TextWithoutLayout(piece, doc);
            // A NUL a reference gave ends the text.
            if (piece.ValueStr().find('\0') != std::string::npos)
                break;
        }
    }
    return text;
}

const char* XMLElement::GetAttribute(const char* name) const
{
    // The parser's own look-up compares every name in full; most differ from
    // the one asked for in their first letter.
    if (!node)
        return nullptr;
    // The rest of a name whose first letter matches is compared in line: the
    // names are short, and most such names are the one asked for.
    for (const TiXmlAttribute* attribute = node->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const char* attributeName = attribute->Name();
        if (attributeName[0] != name[0])
            continue;
        const char* mine = attributeName;
        const char* wanted = name;
        while (*mine && *mine == *wanted) {
            ++mine;
            ++wanted;
        }
        if (*mine == *wanted)
            return attribute->Value();
    }
    return nullptr;
}

std::optional<std::string_view> XMLElement::GetWholeAttribute(const char* name) const
{
    if (!node || !GetAttribute(name))
        return std::nullopt;
    for (const TiXmlAttribute* attribute = node->FirstAttribute(); attribute; attribute = attribute->Next())
        if (std::string_view(attribute->Name()) == name)
            return std::string_view(attribute->ValueStr());
    return std::nullopt;
}

int XMLElement::GetIntAttribute(const char* name) const
{
    const char* text = GetAttribute(name);
    if (!text)
        return 0;
    int value = 0;
    if (!TryParseInt(text, value))
        ThrowIllegalValue(*this, "integer", text, name);
    return value;
}

int XMLElement::IntAttributeText(const char* text, const char* name, int fallback) const
{
    int value = fallback;
    return !text || TryParseInt(text, value) ? value : GetIntAttribute(name);
}

bool XMLElement::BoolAttributeText(const char* text, const char* name) const
{
    bool value = false;
    return !text || TryParseBool(text, value) ? value : GetBoolAttribute(name);
}

bool XMLElement::GetBoolAttribute(const char* name) const
{
    const char* text = GetAttribute(name);
    bool value = false;
    if (!text || TryParseBool(text, value))
        return value;
    ThrowIllegalValue(*this, "boolean", text, name);
}

std::map<String, String> XMLElement::GetAttributes() const
{
    std::map<String, String> attributes;
    if (node) {
        for (const TiXmlAttribute* attribute = node->FirstAttribute(); attribute; attribute = attribute->Next())
            attributes[attribute->Name()] = attribute->Value();
    }
    return attributes;
}

bool XMLElement::Walk(WalkCallback callback, void* userData, unsigned flags) const
{
    if (!node)
        return true;
    const bool visitSelf = !(flags & WALK_SKIP_SELF);
    const bool postOrder = flags & WALK_POST_ORDER;
    auto stops = [flags](bool answer) {
        return (answer == false && (flags & WALK_STOP_ON_FALSE)) || (answer == true && (flags & WALK_STOP_ON_TRUE));
    };
    // A child's walk always visits the child itself, so a child result that is a
    // stopping answer can only come from a stop below it: it ends the whole walk.
    bool result = true;
    if (visitSelf && !postOrder) {
        bool answer = callback(*this, userData);
        if (stops(answer))
            return answer;
        result = answer;
        if (!answer && (flags & WALK_PRUNE_ON_FALSE))
            return false;
    }
    for (const TiXmlElement* child = ElementFrom(node->FirstChild()); child;
         child = ElementFrom(child->NextSibling())) {
        bool answer = XMLElement(child, doc).Walk(callback, userData, flags & ~WALK_SKIP_SELF);
        if (stops(answer))
            return answer;
        result = result && answer;
    }
    if (visitSelf && postOrder) {
        bool answer = callback(*this, userData);
        if (stops(answer))
            return answer;
        result = result && answer;
    }
    return result;
}

}  // namespace Util
