#include "foundation/XML.h"

#include <string_view>

namespace Util {

namespace {

// The tags of the source in document order. Next stops after each start tag
// (opening true) and each end tag (opening false); comments, character data
// sections, declarations and processing instructions are stepped over.
class TagScanner {
public:
    explicit TagScanner(std::string_view text) : text(text) {}

    struct Tag {
        size_t start = 0;  // the '<'
        size_t end = 0;    // one past the '>'
        bool opening = false;
        bool empty = false;  // "<x/>"
    };

    bool Next(Tag& tag)
    {
        while ((at = text.find('<', at)) != std::string_view::npos) {
            const std::string_view rest = text.substr(at);
            if (Skip(rest, "<!--", "-->") || Skip(rest, "<![CDATA[", "]]>") || Skip(rest, "<?", "?>") ||
                Skip(rest, "<!", ">"))
                continue;
            tag.start = at;
            tag.opening = rest.size() < 2 || rest[1] != '/';
            // Attribute values may hold '>'.
            char quote = 0;
            size_t position = at + 1;
            for (; position < text.size(); ++position) {
                const char c = text[position];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (position >= text.size())
                return false;
            tag.end = position + 1;
            tag.empty = tag.opening && text[position - 1] == '/';
            at = tag.end;
            return true;
        }
        return false;
    }

private:
    bool Skip(std::string_view rest, std::string_view open, std::string_view close)
    {
        if (rest.substr(0, open.size()) != open)
            return false;
        const size_t found = text.find(close, at + open.size());
        at = found == std::string_view::npos ? text.size() : found + close.size();
        return true;
    }

    std::string_view text;
    size_t at = 0;
};

// The element's number among all elements of its document, in document order.
int DocumentOrder(const TiXmlElement* wanted)
{
    const TiXmlDocument* document = wanted->GetDocument();
    int number = 0;
    const TiXmlNode* node = document ? document->FirstChild() : nullptr;
    while (node) {
        if (node->ToElement()) {
            if (node == wanted)
                return number;
            ++number;
        }
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node && !node->NextSibling())
            node = node->Parent();
        node = node ? node->NextSibling() : nullptr;
    }
    return -1;
}

}  // namespace

String XMLElement::GetSourceInnerXml() const
{
    if (!node)
        return String();
    const String* source = doc ? &doc->GetSource() : nullptr;
    const int number = DocumentOrder(node);
    if (!source || source->empty() || number < 0)
        return GetInnerXml(false);
    TagScanner scanner(*source);
    TagScanner::Tag tag;
    int seen = -1;
    while (scanner.Next(tag)) {
        if (tag.opening && ++seen == number)
            break;
    }
    if (seen != number)
        return GetInnerXml(false);
    if (tag.empty)
        return String();
    const size_t contentStart = tag.end;
    int depth = 1;
    while (scanner.Next(tag)) {
        if (tag.opening && !tag.empty)
            ++depth;
        else if (!tag.opening && --depth == 0)
            return String(source->substr(contentStart, tag.start - contentStart));
    }
    return GetInnerXml(false);
}

}  // namespace Util
