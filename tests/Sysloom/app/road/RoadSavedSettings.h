#pragma once

// A saved document read as the oracle of what a save wrote of an item: the
// item's element found in the file's "Settings" by the product's root name
// and each child's place among its siblings, against the element a save
// writes of the item as it stands.

#include "foundation/BufferStream.h"
#include "model/items/Item.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace Road {

inline std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               text.end());
    return text;
}

// The item's element as a save writes it, its content without white space.
inline std::string ElementOf(CItem& item)
{
    Util::BufferStream text(0, unsigned{Util::Stream::CREATE} | Util::Stream::FORMAT_XML);
    item.WriteSettings(text.GetWriter());
    text.Close();
    const std::string written(text.begin(), text.end());
    const std::size_t open = written.find('>', written.find("<item"));
    const std::size_t close = written.rfind("</");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};  // written empty ("<item ... />")
    return WithoutBlanks(written.substr(open + 1, close - open - 1));
}

// Walks a saved document's "Settings" element: each product's tree by the
// root's name, then by the place of each child among its siblings, as the
// items are written.
class SavedSettings {
public:
    explicit SavedSettings(const std::string& text) : text(text) {}

    // The content of the item's element without white space; nullopt when
    // the file holds no such element.
    std::optional<std::string> ElementOf(const CItem& item) const
    {
        std::vector<const CItem*> chain;
        for (const CItem* at = &item; at; at = at->GetParent())
            chain.push_back(at);
        std::reverse(chain.begin(), chain.end());
        std::size_t at = text.find("<Settings>");
        if (at == std::string::npos)
            return std::nullopt;
        at += 10;
        // The product's root node, by its name (what stands above it in the
        // tree is no product's).
        std::optional<Span> span;
        std::size_t rootLevel = 0;
        for (; !span && rootLevel < chain.size(); ++rootLevel) {
            const std::string rootTag = "name=\"" + std::string(chain[rootLevel]->GetOwnName().c_str()) + "\"";
            for (std::optional<Span> child = NextChild(at); child; child = NextChild(child->end))
                if (text.substr(child->start, child->startTagEnd - child->start).find(rootTag) != std::string::npos) {
                    span = child;
                    break;
                }
        }
        for (std::size_t level = rootLevel; span && level < chain.size(); ++level) {
            int index = 0;
            for (const CItem* sibling = chain[level]->GetParent()->GetFirstChild(); sibling != chain[level];
                 sibling = sibling->GetNextSibling())
                ++index;
            std::optional<Span> child = span->selfClosing ? std::nullopt : NextChild(span->startTagEnd);
            for (int skipped = 0; child && skipped < index; ++skipped)
                child = NextChild(child->end);
            span = child;
        }
        if (!span)
            return std::nullopt;
        if (span->selfClosing)
            return std::string();
        // Up to the first child element, or the end tag.
        std::size_t contentEnd = span->end - (span->kind.size() + 3);
        if (std::optional<Span> first = NextChild(span->startTagEnd); first && first->start < contentEnd)
            contentEnd = first->start;
        return WithoutBlanks(text.substr(span->startTagEnd, contentEnd - span->startTagEnd));
    }

private:
    struct Span {
        std::size_t start = 0;        // '<' of the start tag
        std::size_t startTagEnd = 0;  // just past its '>'
        std::size_t end = 0;          // just past the end tag
        bool selfClosing = false;
        std::string kind;             // "node" or "item"
    };

    // The next "node" or "item" element from at, within the element that
    // holds at; nullopt at that element's end tag.
    std::optional<Span> NextChild(std::size_t at) const
    {
        for (;;) {
            at = text.find('<', at);
            if (at == std::string::npos || text.compare(at, 2, "</") == 0)
                return std::nullopt;
            // Comments and character data sections are no elements.
            if (text.compare(at, 4, "<!--") == 0 || text.compare(at, 9, "<![CDATA[") == 0) {
                at = text.find(text[at + 2] == '-' ? "-->" : "]]>", at);
                if (at == std::string::npos)
                    return std::nullopt;
                continue;
            }
            Span span;
            span.start = at;
            const std::size_t nameEnd = text.find_first_of(" />", at + 1);
            span.kind = text.substr(at + 1, nameEnd - at - 1);
            const std::size_t close = text.find('>', at);
            span.startTagEnd = close + 1;
            span.selfClosing = text[close - 1] == '/';
            if (span.selfClosing) {
                span.end = span.startTagEnd;
                return span;
            }
            // Past the children to the matching end tag.
            std::size_t inside = span.startTagEnd;
            for (std::optional<Span> child = NextChild(inside); child; child = NextChild(child->end))
                inside = child->end;
            const std::size_t endTag = text.find("</" + span.kind + ">", inside);
            span.end = endTag + span.kind.size() + 3;
            return span;
        }
    }

    const std::string& text;
};

}  // namespace Road
