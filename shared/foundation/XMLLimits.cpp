#include "foundation/XMLLimits.h"

#include <array>
#include <cctype>
#include <cstring>

namespace Util {
namespace {

// The parser's reading of a text, step by step as TinyXML takes it in its
// legacy (one byte per character) encoding, without building anything. Each
// step returns where the parser's step returns: null where the parser fails or
// stops, which ends the walk (a text the parser refuses breaches nothing). The
// walk descends at most maxXmlNesting levels, so its own stack stays small; a
// breach is noted and ends the walk as a failure would.
// It runs before every parse, so each step takes for granted what the step
// before it has checked (white space skipped, the byte it starts at) and runs
// through names, white space and values by table.
class ParserWalk {
public:
    explicit ParserWalk(const char* text) : start(text), end(text + std::strlen(text)), reference(Find(text, '&')) {}

    XmlLimitBreach Run()
    {
        const char* p = SkipWhiteSpace(start);
        // Anything but markup between the document's parts stops the parser.
        while (*p == '<') {
            p = ParseNode(p, 0);
            if (!p)
                break;
            p = SkipWhiteSpace(p);
        }
        return breach;
    }

private:
    // The parser's character classes in the "C" locale, looked up per byte.
    // The text's end, NUL, is in none.
    enum CharClass : unsigned char { kSpace = 1, kNameStart = 2, kNameChar = 4 };
    static constexpr std::array<unsigned char, 256> kClasses = [] {
        std::array<unsigned char, 256> classes{};
        for (int c = 1; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            // Every byte from 127 up is a letter to the parser.
            const bool alpha = letter || c >= 127;
            const bool punctuation = c == '_' || c == '-' || c == '.' || c == ':';
            int bits = 0;
            bits |= (c == ' ' || (c >= '\t' && c <= '\r')) ? kSpace : 0;
            bits |= (alpha || c == '_') ? kNameStart : 0;
            bits |= (alpha || digit || punctuation) ? kNameChar : 0;
            classes[c] = static_cast<unsigned char>(bits);
        }
        return classes;
    }();
    static bool Is(char c, unsigned char classes) { return kClasses[static_cast<unsigned char>(c)] & classes; }
    static bool IsWhiteSpace(char c) { return Is(c, kSpace); }

    // Past the bytes of the given classes from p on: at most the text's end.
    // Four a turn, as most runs (names, indentation, values) are short.
    static const char* SkipWhile(const char* p, unsigned char classes)
    {
        for (;; p += 4) {
            if (!Is(p[0], classes))
                return p;
            if (!Is(p[1], classes))
                return p + 1;
            if (!Is(p[2], classes))
                return p + 2;
            if (!Is(p[3], classes))
                return p + 3;
        }
    }

    static const char* SkipWhiteSpace(const char* p) { return SkipWhile(p, kSpace); }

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

    // A character reference runs to the next ";" and is taken whole when only
    // digits stand between that ";" and the nearest "x" (hexadecimal) or "#"
    // before it: whatever lies before those digits, markup and quotes too, is
    // inside the reference to the parser. Rare in the programs' files, so kept
    // out of the loops over values and texts.
    [[gnu::cold]] static const char* ReadEntity(const char* p)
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

    // Characters and references up to the byte last (a value's quote, a text's
    // "<"): null at the end of the text, or when nothing follows last. Between
    // references, one search finds last.
    const char* ReadUntil(const char* p, char last)
    {
        for (;;) {
            if (reference < p)
                reference = Find(p, '&');
            if (const char* found = static_cast<const char*>(std::memchr(p, last, static_cast<size_t>(reference - p))))
                return found[1] ? found : nullptr;
            if (reference == end)
                return nullptr;
            p = ReadEntity(reference);
            if (!p || !*p)
                return nullptr;
        }
    }

    // The first byte c from p on, or the end of the text.
    const char* Find(const char* p, char c) const
    {
        const char* found = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
        return found ? found : end;
    }

    // p at a "<": the part the parser makes of it.
    const char* ParseNode(const char* p, int depth)
    {
        if (!CountPart(p))
            return nullptr;
        if (Is(p[1], kNameStart))
            return ParseElement(p, depth + 1);
        if (p[1] == '!') {
            if (p[2] == '-' && p[3] == '-')
                return ParseComment(p);
            if (StartsWith(p + 2, "[CDATA["))
                return ParseCData(p);
        } else if (p[1] == '?' && StartsWith(p, "<?xml", true)) {
            return ParseDeclaration(p);
        }
        return ParseUnknown(p);
    }

    // Anything the parser does not know, "<?x ...>" and "<!DOCTYPE ...>"
    // among it, ends at its first ">".
    static const char* ParseUnknown(const char* p)
    {
        p = std::strchr(p + 1, '>');
        return p ? p + 1 : nullptr;
    }

    static const char* ParseComment(const char* p)
    {
        const char* end = std::strstr(p + 4, "-->");
        return end ? end + 3 : nullptr;
    }

    static const char* ParseCData(const char* p)
    {
        const char* end = std::strstr(p + std::strlen("<![CDATA["), "]]>");
        return end && end[3] ? end + 3 : nullptr;
    }

    // "<?xml" in any case, then its version, encoding and standalone values
    // read as attributes, anything else skipped word by word, up to a ">".
    const char* ParseDeclaration(const char* p)
    {
        p += 5;
        while (p && *p) {
            if (*p == '>')
                return p + 1;
            p = SkipWhiteSpace(p);
            if (StartsWith(p, "version", true) || StartsWith(p, "encoding", true) || StartsWith(p, "standalone", true))
                p = ParseAttribute(p);
            else
                while (*p && *p != '>' && !IsWhiteSpace(*p))
                    ++p;
        }
        return nullptr;
    }

    // p at the attribute's first byte, past white space.
    const char* ParseAttribute(const char* p)
    {
        if (!Is(*p, kNameStart))
            return nullptr;
        p = SkipWhiteSpace(SkipWhile(p + 1, kNameChar));
        if (*p != '=')
            return nullptr;
        p = SkipWhiteSpace(p + 1);
        if (*p == '\'' || *p == '"') {
            p = ReadUntil(p + 1, *p);
            return p ? p + 1 : nullptr;
        }
        // An unquoted value runs to white space, "/" or ">"; a quote in it is a fault.
        while (*p && !IsWhiteSpace(*p) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"')
                return nullptr;
            ++p;
        }
        return p;
    }

    // tag at the "<" of a start tag whose name begins right after it.
    const char* ParseElement(const char* tag, int depth)
    {
        const char* name = tag + 1;
        const char* p = SkipWhile(name + 1, kNameChar);
        if (!*p)
            return nullptr;
        const size_t nameLength = static_cast<size_t>(p - name);
        for (int attributes = 1;; ++attributes) {
            p = SkipWhiteSpace(p);
            if (*p == '/')
                return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                // An empty element one level too deep holds nothing the parser descends into.
                if (depth > maxXmlNesting)
                    return Refuse(tag, String::Format("The elements are nested more than %d levels deep.", maxXmlNesting));
                p = ReadContent(p + 1, depth);
                if (!p || std::strncmp(p + 2, name, nameLength) != 0)
                    return nullptr;
                p = SkipWhiteSpace(p + 2 + nameLength);
                return *p == '>' ? p + 1 : nullptr;
            }
            // Even the text's end, past white space, is taken for an attribute here.
            if (attributes > maxXmlAttributes)
                return Refuse(tag, String::Format("The element has more than %d attributes.", maxXmlAttributes));
            if (!CountPart(p))
                return nullptr;
            p = ParseAttribute(p);
            if (!p || !*p)
                return nullptr;
        }
    }

    // An element's content up to the "</" of an end tag (where it returns).
    const char* ReadContent(const char* p, int depth)
    {
        p = SkipWhiteSpace(p);
        for (;;) {
            if (*p == '<') {
                if (p[1] == '/')
                    return p;
                p = ParseNode(p, depth);
                if (!p)
                    return nullptr;
                p = SkipWhiteSpace(p);
            } else if (!*p) {
                return nullptr;
            } else {
                if (!CountPart(p))
                    return nullptr;
                p = ReadUntil(p, '<');
                if (!p)
                    return nullptr;
            }
        }
    }

    // Another part the parser makes a node for; false, the walk refused, past maxXmlParts.
    bool CountPart(const char* at)
    {
        if (++parts <= maxXmlParts) [[likely]]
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
    const char* end;  // the text's NUL
    const char* reference;  // the first "&" not yet passed, or end
    int parts = 0;
    XmlLimitBreach breach;
};

}  // namespace

XmlLimitBreach FindXmlLimitBreach(const char* text)
{
    return ParserWalk(text).Run();
}

}  // namespace Util
