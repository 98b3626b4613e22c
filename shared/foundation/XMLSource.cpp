/*
 * Gives the text between an element's start and end tags as it stands in the document's source,
 * instead of writing it anew from the tree. A scanner steps through the tags of the source while
 * the tree's elements are listed in document order, and the two are paired by position. The
 * resulting offsets are worked out on the first request and kept in sourceContents, so they hold
 * only while source and tree still correspond. Without a source or a pairing for the element, the
 * XML is written from the tree.
 */
#include "foundation/XML.h"

#include <string_view>
#include <vector>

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
            // The order matters: "<!" also begins comments and character data but ends at the
            // first ">", so tested first it would cut "<!-- a > b -->" short after the a.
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
            // A tag that is never closed ends the scan; at stays on its "<", so a further call
            // returns false again.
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
        // An unclosed construct swallows the rest of the text, and the next search for "<" then
        // ends the scan.
        at = found == std::string_view::npos ? text.size() : found + close.size();
        return true;
    }

    std::string_view text;
    size_t at = 0;
};

// Every element of the tree below top, in document order.
std::vector<const TiXmlElement*> ElementsInOrder(const TiXmlNode* top)
{
    // Walks by parent and sibling links rather than by recursion, so deep nesting costs no stack.
    // top itself is not listed, and a null top gives an empty list.
    std::vector<const TiXmlElement*> elements;
    const TiXmlNode* node = top ? top->FirstChild() : nullptr;
    while (node) {
        if (const TiXmlElement* element = node->ToElement())
            elements.push_back(element);
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        // Climbs from a finished branch to the nearest ancestor with a next sibling, stopping at
        // top so that the walk never leaves its subtree.
        while (node && node != top && !node->NextSibling())
            node = node->Parent();
        node = node && node != top ? node->NextSibling() : nullptr;
    }
    return elements;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> XMLDoc::SourceContentOf(const TiXmlElement* element) const
{
    if (source.empty())
        return std::nullopt;
    if (!sourceContents) {
        // The n-th start tag of the source is the n-th element of the tree;
        // one pass pairs every start tag with the end tag that closes it.
        const std::vector<const TiXmlElement*> elements = ElementsInOrder(document.get());
        auto& contents = sourceContents.emplace();
        contents.reserve(elements.size());
        std::vector<std::pair<const TiXmlElement*, std::size_t>> open;
        TagScanner scanner(source);
        TagScanner::Tag tag;
        std::size_t number = 0;
        while (scanner.Next(tag)) {
            if (tag.opening) {
                // Start tags beyond the tree's elements get null: they are still pushed, to keep
                // the end tags paired, but no range is stored for them.
                const TiXmlElement* opened = number < elements.size() ? elements[number] : nullptr;
                ++number;
                if (tag.empty) {
                    if (opened)
                        contents.emplace(opened, std::pair{tag.end, tag.end});
                } else {
                    open.emplace_back(opened, tag.end);
                }
            } else if (!open.empty()) {
                // End tags close the innermost open element without comparing names. In
                // "<a><b/>t</a>" the a gets {3, 8}, which is "<b/>t", and the b the empty range
                // {7, 7}.
                if (open.back().first)
                    contents.emplace(open.back().first, std::pair{open.back().second, tag.start});
                open.pop_back();
            }
        }
    }
    const auto found = sourceContents->find(element);
    if (found == sourceContents->end())
        return std::nullopt;
    return found->second;
}

String XMLElement::GetSourceInnerXml() const
{
    if (!node)
        return String();
    if (doc) {
        if (const auto content = doc->SourceContentOf(node))
            return String(doc->GetSource().substr(content->first, content->second - content->first));
    }
    return GetInnerXml(false);
}

}  // namespace Util
