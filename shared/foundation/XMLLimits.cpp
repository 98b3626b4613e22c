#include "foundation/XMLLimits.h"

#include <array>
#include <cctype>
#include <cstring>

namespace Util {
namespace {

// The parser's reading of a text, step by step as TinyXML takes it in its
// legacy (one byte per character) encoding, without building anything. Each
// step returns where the parser's step returns: null where the parser fails or
// stops. The walk descends at most maxXmlNesting levels, so its own stack stays
// small; a breach is noted and ends the walk as a failure would.
class ParserWalk {
public:
    explicit ParserWalk(const char* text) : start(text) {}

    XmlLimitBreach Run()
    {
        const char* p = SkipWhiteSpace(start);
        while (p && *p) {
            const Kind kind = Identify(p);
            if (kind == Kind::None)
                break;
            p = SkipWhiteSpace(ParseNode(kind, p, 0));
        }
        return breach;
    }

private:
    enum class Kind { None, Declaration, Comment, CData, Unknown, Element };

    // The parser's character classes in the "C" locale, looked up per byte.
    enum CharClass : unsigned char { kSpace = 1, kAlpha = 2, kNameChar = 4 };
    static constexpr std::array<unsigned char, 256> kClasses = [] {
        std::array<unsigned char, 256> classes{};
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            // Every byte from 127 up is a letter to the parser.
            const bool punctuation = c == '_' || c == '-' || c == '.' || c == ':';
            classes[c] = static_cast<unsigned char>(((c == ' ' || (c >= '\t' && c <= '\r')) ? kSpace : 0) |
                                                    ((letter || c >= 127) ? kAlpha : 0) |
                                                    ((letter || digit || punctuation || c >= 127) ? kNameChar : 0));
        }
        return classes;
    }();
    static bool IsWhiteSpace(char c) { return kClasses[static_cast<unsigned char>(c)] & kSpace; }
    static bool IsAlpha(unsigned char c) { return kClasses[c] & kAlpha; }
    // A letter, digit, "_", "-", "." or ":": what a name goes on with.
    static bool IsNameChar(unsigned char c) { return kClasses[c] & kNameChar; }

    static bool StartsWith(const char* p, const char* tag, bool ignoreCase = false)
    {
        for (; *tag; ++p, ++tag) {
            if (!*p)
                return false;
            if (ignoreCase ? std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*tag))
                           : *p != *tag)
                return false;
        }
        return true;
    }

    static const char* SkipWhiteSpace(const char* p)
    {
        if (!p || !*p)
            return nullptr;
        while (*p && IsWhiteSpace(*p))
            ++p;
        return p;
    }

    static const char* ReadName(const char* p)
    {
        if (!p || !*p || !(IsAlpha(static_cast<unsigned char>(*p)) || *p == '_'))
            return nullptr;
        while (IsNameChar(static_cast<unsigned char>(*p)))
            ++p;
        return p;
    }

    // A character reference runs to the next ";" and is taken whole when only
    // digits stand between that ";" and the nearest "x" (hexadecimal) or "#"
    // before it: whatever lies before those digits, markup and quotes too, is
    // inside the reference to the parser.
    static const char* ReadEntity(const char* p)
    {
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            if (hex && !p[3])
                return nullptr;
            const char* end = std::strchr(p + (hex ? 3 : 2), ';');
            if (!end)
                return nullptr;
            for (const char* q = end - 1; *q != (hex ? 'x' : '#'); --q) {
                if (!(hex ? std::isxdigit(static_cast<unsigned char>(*q)) : std::isdigit(static_cast<unsigned char>(*q))))
                    return nullptr;
            }
            return end + 1;
        }
        for (const char* name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (std::strncmp(name, p, std::strlen(name)) == 0)
                return p + std::strlen(name);
        }
        return p + 1;
    }

    // Characters up to endTag and past it; null at the end of the text. The
    // text between references and end tag candidates is skipped in one call.
    static const char* ReadText(const char* p, std::string_view endTag)
    {
        const char stop = endTag[0];
        while (p && *p) {
            while (*p && *p != '&' && *p != stop)
                ++p;
            if (!*p)
                return nullptr;
            if (*p == '&') {
                p = ReadEntity(p);
            } else if (std::strncmp(p, endTag.data(), endTag.size()) == 0) {
                p += endTag.size();
                return *p ? p : nullptr;
            } else {
                ++p;
            }
        }
        return nullptr;
    }

    static Kind Identify(const char* p)
    {
        p = SkipWhiteSpace(p);
        if (!p || *p != '<')
            return Kind::None;
        if (p[1] == '?' && StartsWith(p, "<?xml", true))
            return Kind::Declaration;
        if (StartsWith(p, "<!--"))
            return Kind::Comment;
        if (StartsWith(p, "<![CDATA["))
            return Kind::CData;
        if (StartsWith(p, "<!"))
            return Kind::Unknown;
        if (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_')
            return Kind::Element;
        return Kind::Unknown;
    }

    const char* ParseNode(Kind kind, const char* p, int depth)
    {
        if (!CountPart(p))
            return nullptr;
        switch (kind) {
        case Kind::Declaration:
            return ParseDeclaration(p);
        case Kind::Comment:
            return ParseComment(p);
        case Kind::CData:
            return ParseCData(p);
        case Kind::Element:
            return ParseElement(p, depth + 1);
        case Kind::Unknown:
        case Kind::None:
            break;
        }
        return ParseUnknown(p);
    }

    // Anything the parser does not know, "<?x ...>" and "<!DOCTYPE ...>"
    // among it, ends at its first ">".
    static const char* ParseUnknown(const char* p)
    {
        p = SkipWhiteSpace(p);
        if (!p || *p != '<')
            return nullptr;
        p = std::strchr(p + 1, '>');
        return p ? p + 1 : nullptr;
    }

    static const char* ParseComment(const char* p)
    {
        p = SkipWhiteSpace(p);
        if (!p || !StartsWith(p, "<!--"))
            return nullptr;
        const char* end = std::strstr(p + 4, "-->");
        return end ? end + 3 : nullptr;
    }

    static const char* ParseCData(const char* p)
    {
        const char* end = std::strstr(p + std::strlen("<![CDATA["), "]]>");
        return end ? ReadText(end, "]]>") : nullptr;
    }

    // "<?xml" in any case, then its version, encoding and standalone values
    // read as attributes, anything else skipped word by word, up to a ">".
    static const char* ParseDeclaration(const char* p)
    {
        p = SkipWhiteSpace(p);
        if (!p || !StartsWith(p, "<?xml", true))
            return nullptr;
        p += 5;
        while (p && *p) {
            if (*p == '>')
                return p + 1;
            p = SkipWhiteSpace(p);
            if (!p)
                break;
            if (StartsWith(p, "version", true) || StartsWith(p, "encoding", true) || StartsWith(p, "standalone", true))
                p = ParseAttribute(p);
            else
                while (*p && *p != '>' && !IsWhiteSpace(*p))
                    ++p;
        }
        return nullptr;
    }

    static const char* ParseAttribute(const char* p)
    {
        p = SkipWhiteSpace(p);
        if (!p)
            return nullptr;
        p = ReadName(p);
        p = SkipWhiteSpace(p);
        if (!p || *p != '=')
            return nullptr;
        p = SkipWhiteSpace(p + 1);
        if (!p)
            return nullptr;
        if (*p == '\'' || *p == '"') {
            return ReadText(p + 1, std::string_view(p, 1));
        }
        // An unquoted value runs to white space, "/" or ">"; a quote in it is a fault.
        while (*p && !IsWhiteSpace(*p) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"')
                return nullptr;
            ++p;
        }
        return p;
    }

    const char* ParseElement(const char* p, int depth)
    {
        p = SkipWhiteSpace(p);
        if (!p || *p != '<')
            return nullptr;
        const char* tag = p;
        p = SkipWhiteSpace(p + 1);
        const char* name = p;
        p = ReadName(p);
        if (!p || !*p)
            return nullptr;
        const std::string_view endName(name, static_cast<size_t>(p - name));
        int attributes = 0;
        while (p && *p) {
            p = SkipWhiteSpace(p);
            if (!p)
                return nullptr;
            if (*p == '/')
                return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                // An empty element one level too deep holds nothing the parser descends into.
                if (depth > maxXmlNesting)
                    return Refuse(tag, String::Format("The elements are nested more than %d levels deep.", maxXmlNesting));
                p = ReadValue(p + 1, depth);
                if (!p || !*p || !StartsWith(p, "</") || std::strncmp(p + 2, endName.data(), endName.size()) != 0)
                    return nullptr;
                p = SkipWhiteSpace(p + 2 + endName.size());
                return p && *p == '>' ? p + 1 : nullptr;
            }
            if (++attributes > maxXmlAttributes)
                return Refuse(tag, String::Format("The element has more than %d attributes.", maxXmlAttributes));
            if (!CountPart(p))
                return nullptr;
            p = ParseAttribute(p);
            if (!p || !*p)
                return nullptr;
        }
        return p;
    }

    // An element's content up to the "</" of an end tag.
    const char* ReadValue(const char* p, int depth)
    {
        p = SkipWhiteSpace(p);
        while (p && *p) {
            if (*p != '<') {
                if (!CountPart(p))
                    return nullptr;
                p = ReadText(p, "<");
                p = p ? p - 1 : nullptr;
            } else if (StartsWith(p, "</")) {
                return p;
            } else {
                p = ParseNode(Identify(p), p, depth);
            }
            p = SkipWhiteSpace(p);
        }
        return p;
    }

    // Another part the parser makes a node for; false, the walk refused, past maxXmlParts.
    bool CountPart(const char* at)
    {
        if (++parts <= maxXmlParts)
            return true;
        Refuse(at, String::Format("The text has more than %d parts (elements, attributes, texts and comments).",
                                  maxXmlParts));
        return false;
    }

    std::nullptr_t Refuse(const char* at, String reason)
    {
        breach = {static_cast<size_t>(at - start), std::move(reason)};
        return nullptr;
    }

    const char* start;
    int parts = 0;
    XmlLimitBreach breach;
};

}  // namespace

XmlLimitBreach FindXmlLimitBreach(const char* text)
{
    return ParserWalk(text).Run();
}

}  // namespace Util
