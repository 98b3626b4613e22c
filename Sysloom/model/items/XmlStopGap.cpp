/*
 * Wraps TinyXML nodes in small handles for reading: XMLDoc::Parse builds the tree, GetRoot hands
 * out the first element, and child lookups and iterators lead on from there. A lookup that finds
 * nothing gives a null element, and calls on a null element give null, empty or default results,
 * so lookups can be chained. Elements own nothing and are usable just while the parsed tree lives.
 * Bad XML and malformed attribute values throw Exception.
 */
#include "model/items/XmlStopGap.h"

#include "foundation/Exception.h"

#include <tinyxml.h>

namespace Util {

namespace {

TiXmlElement* FirstElement(TiXmlElement* parent, const char* name)
{
    if (!parent)
        return nullptr;
    // An empty name matches any element, like a null one.
    return name && *name ? parent->FirstChildElement(name) : parent->FirstChildElement();
}

}  // namespace

String XMLElement::GetName() const
{
    return node ? String(node->Value()) : String("<NULL>");
}

XMLElement XMLElement::GetChild(int n) const
{
    for (Iterator child = Begin(); !child.IsNull(); child.Next())
        if (n-- == 0)
            return child;
    return XMLElement();
}

XMLElement XMLElement::FindChild(const char* name) const
{
    return XMLElement(FirstElement(node, name), doc);
}

XMLElement::Iterator XMLElement::Begin() const
{
    return Iterator(XMLElement(FirstElement(node, nullptr), doc), nullptr);
}

XMLElement::Iterator XMLElement::Children(const char* name) const
{
    return Iterator(XMLElement(FirstElement(node, name), doc), name);
}

XMLElement::Iterator XMLElement::End() const
{
    // Holds a null node, which equals an iterator that has run out because comparison looks at
    // nodes alone.
    return Iterator();
}

String XMLElement::GetText() const
{
    String text;
    if (!node)
        return text;
    // Reads direct text children, not nested ones, and joins the pieces without a separator:
    // "ab<i/>cd" gives "abcd".
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* piece = child->ToText()) {
            String part(piece->Value());
            part.Trim();
            text += part.c_str();
        }
    }
    return text;
}

int XMLElement::GetIntAttribute(const char* name) const
{
    const char* text = GetAttribute(name);
    int value = 0;
    // An absent attribute reads as 0, just like an explicit 0.
    if (text && !String(text).ToInt(value))
        throw Exception(String::Format("Illegal integer value \"%s\" on \"%s\" attribute.", text, name).c_str());
    return value;
}

bool XMLElement::GetBoolAttribute(const char* name) const
{
    const char* text = GetAttribute(name);
    // Absent and empty both mean false; other words than "true" and "false", such as "yes", throw.
    if (!text || !*text || String(text).CompareNoCase("false") == 0)
        return false;
    if (String(text).CompareNoCase("true") == 0)
        return true;
    throw Exception(String::Format("Illegal boolean value \"%s\" on \"%s\" attribute.", text, name).c_str());
}

const char* XMLElement::GetAttribute(const char* name) const
{
    return node ? node->Attribute(name) : nullptr;
}

XMLElement::Iterator::Iterator(const XMLElement& element, const char* name)
    : XMLElement(element), name(name ? name : "")
{
}

void XMLElement::Iterator::Next()
{
    if (node)
        node = name.empty() ? node->NextSiblingElement() : node->NextSiblingElement(name.c_str());
}

XMLDoc::XMLDoc() : document(std::make_unique<TiXmlDocument>()) {}

// Defined here because destroying the unique_ptr needs the complete TiXmlDocument, which the
// header merely declares.
XMLDoc::~XMLDoc() = default;

void XMLDoc::Parse(const char* text)
{
    // Replaces the former tree, so elements taken from it dangle after this, even when the new
    // text fails to parse.
    document = std::make_unique<TiXmlDocument>();
    document->Parse(text, nullptr, TIXML_ENCODING_UTF8);
    if (document->Error())
        throw Exception(String::Format("Failed to load XML fragment at line %d col %d.\n%s",
                                       document->ErrorRow(), document->ErrorCol(), document->ErrorDesc()).c_str());
}

XMLElement XMLDoc::GetRoot() const
{
    return XMLElement(document->RootElement(), this);
}

}  // namespace Util
