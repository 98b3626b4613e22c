// Writing an element of a parsed document back as markup, and the element's
// place in its document and its file.

#include "foundation/BufferStream.h"
#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"

namespace Util {
namespace {

// The length of a well-formed UTF-8 sequence starting at text (2 to 4 bytes:
// no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
int Utf8SequenceLength(const unsigned char* text, int& codePoint)
{
    const unsigned char lead = text[0];
    int length;
    // C0 and C1 could only begin overlong two-byte forms and F5 upward would pass U+10FFFF, so
    // these leads, like a stray continuation byte (80 to BF), give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // The terminating NUL fails this test too, so a sequence cut off by the end of the text is
        // refused without reading past it.
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233
        // (U+00E9).
        codePoint = codePoint << 6 | (text[i] & 0x3F);
    }
    // The lead alone does not rule out every bad form: E0 80 80 decodes to 0, below 0x800, and ED
    // A0 80 to the surrogate D800; both are refused here.
    const int smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

void WriteXmlText(XHTML::Writer& writer, const char* text)
{
    // In the markup formats the text goes out as one piece, so that a reference
    // joins the characters around it without a blank; elsewhere references
    // write nothing and the plain pieces are printed.
    const bool markup = writer.GetStream().IsMarkup();
    const bool xml = writer.GetStream().GetFormat() == Stream::FORMAT_XML;
    String pending, content;
    const auto escaped = [xml](const String& piece) {
        String text;
        if (xml)
            XHTML::AppendXmlText(text, piece);
        else
            XHTML::AppendEscaped(text, piece);
        return text;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (std::size_t i = 0; bytes[i];) {
        if (bytes[i] < 0x80) {
            pending += static_cast<char>(bytes[i++]);
            continue;
        }
        int codePoint = 0;
        const int length = Utf8SequenceLength(bytes + i, codePoint);
        // A refused sequence may have left a partial value in codePoint, so it is set anew from
        // the byte. In "\xE9" followed by "b", E9 looks like a three-byte lead but "b" does not
        // continue it: the result is character 233, and only one byte is consumed.
        if (length == 0)
            codePoint = bytes[i];
        if (markup) {
            // The plain text is escaped before the reference joins it; escaping the joined string
            // would escape the reference's own ampersand.
            const String piece = escaped(pending);
            content += piece + writer.EntityReference(codePoint);
        } else {
            writer.WriteText(pending.c_str());
            writer.WriteEntity(codePoint);
        }
        pending.clear();
        i += length == 0 ? 1 : static_cast<std::size_t>(length);
    }
    if (markup) {
        // What follows the last reference is still pending here; for pure ASCII text that is the
        // whole of it.
        content += escaped(pending);
        if (!content.empty())
            writer.WriteContent(content);
    } else {
        writer.WriteText(pending.c_str());
    }
}

XMLElement XMLElement::GetRoot() const
{
    if (!node)
        return XMLElement();
    const TiXmlDocument* document = node->GetDocument();
    const TiXmlElement* root = document ? document->RootElement() : nullptr;
    return root ? XMLElement(root, doc) : XMLElement();
}

FileName XMLElement::GetPath() const
{
    FileName folder(".");
    if (doc && !doc->GetFileName().empty())
        folder = doc->GetFileName().GetDirectory();
    return FileName(folder, GetText()).GetFullPath();
}

bool XMLElement::HasChild(const char* name) const
{
    return node && name && node->FirstChildElement(name);
}

void XMLElement::WriteXml(XHTML::Writer& writer) const
{
    if (!Check(node != nullptr))
        return;
    // GetAttributes returns a map sorted by name, so the order in the source is lost.
    XHTML::Attributes attributes;
    for (const auto& [name, value] : GetAttributes())
        attributes.emplace(name, value);
    XHTML::Element element(writer, node->Value(), attributes);
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlElement* childElement = child->ToElement())
            XMLElement(childElement, doc).WriteXml(writer);
        else if (const TiXmlComment* comment = child->ToComment())
            writer.WriteComment(comment->Value());
        else if (const TiXmlText* text = child->ToText())
            WriteXmlText(writer, String(TextWithoutLayout(*text, doc)).c_str());
        else
            Check(false);
    }
}

String XMLElement::GetInnerXml(bool outer) const
{
    if (!node || (!outer && !node->FirstChild()))
        return String();
    BufferStream stream(0, Stream::CREATE | static_cast<unsigned>(Stream::FORMAT_XML));
    stream.GetWriter().headWritten = true;  // no declaration
    WriteXml(stream.GetWriter());
    stream.Close();
    String markup = stream.GetText();
    if (!outer) {
        // The cut relies on the written start tag holding no '>' inside an attribute value. For
        // "<a>x<b/></a>" the first '>' is at 2 and the last '<' at 8, which leaves the five
        // characters "x<b/>".
        const std::size_t startTagEnd = markup.find('>');
        const std::size_t endTag = markup.rfind('<');
        if (startTagEnd == String::npos || endTag == String::npos || endTag <= startTagEnd)
            return String();
        markup = markup.substr(startTagEnd + 1, endTag - startTagEnd - 1);
    }
    return markup;
}

}  // namespace Util
