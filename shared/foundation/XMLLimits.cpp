#include "foundation/XMLLimits.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace Util {
namespace {

// The parser's reading of a text, step by step as TinyXML takes it in its
// legacy (one byte per character) encoding, without building anything. Each
// step returns where the parser's step returns: null where the parser fails or
// stops, which ends the walk (a text the parser refuses breaches nothing). A
// breach is noted and ends the walk as a failure would.
// Where the parser descends into an element's content, the walk notes the
// element's name (at most the limits' nesting of them) and goes on in one loop. It
// runs before every parse, so each step takes for granted what the step before
// it has checked (white space skipped, the byte it starts at), and names,
// white space and values are read by table.
class ParserWalk {
public:
    // The searches for the ends of comments and the like are bounded by the
    // text's end and stop at what they find: strstr measures the whole rest
    // of the text for each comment, and memmem is checked over all of it,
    // wherever the C library is checked (the sanitizer build).
    ParserWalk(const char* text, const XmlUnreadNote& unread, const XmlLimits& limits)
        : start(text), end(text + std::strlen(text)), unread(unread), limits(limits)
    {
    }

    XmlLimitBreach Run()
    {
        const char* p = SkipWhiteSpace(start);
        while (p) {
            if (*p == '<')
                p = ParseMarkup(p);
            else if (*p && !open.empty())
                p = ParseText(p);
            else  // Anything but markup between the document's parts stops the parser.
                break;
        }
        return breach;
    }

private:
    // The parser's character classes in the "C" locale, looked up per byte,
    // and the bytes each kind of value runs over (all but its end and "&").
    // The text's end, NUL, is in none.
    enum CharClass : unsigned char {
        kSpace = 1,
        kNameStart = 2,
        kNameChar = 4,
        kInDoubleQuotes = 8,
        kInSingleQuotes = 16,
        kInText = 32,
    };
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
            bits |= c != '&' && c != '"' ? kInDoubleQuotes : 0;
            bits |= c != '&' && c != '\'' ? kInSingleQuotes : 0;
            bits |= c != '&' && c != '<' ? kInText : 0;
            classes[c] = static_cast<unsigned char>(bits);
        }
        return classes;
    }();
    static bool Is(char c, unsigned char classes) { return kClasses[static_cast<unsigned char>(c)] & classes; }
    static bool IsWhiteSpace(char c) { return Is(c, kSpace); }

    // Past the bytes of the classes from p on: at most the text's end. Four a
    // turn, as most runs (names, indentation, values) are short; read as
    // unsigned bytes, which the compiler turns into one load and test each.
    // It and the steps over white space are inlined even where a large batch
    // of sources makes the compiler stingy.
    template <unsigned char classes>
    [[gnu::always_inline]] static const char* SkipWhile(const char* p)
    {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        for (;; u += 4) {
            if (!(kClasses[u[0]] & classes))
                return reinterpret_cast<const char*>(u);
            if (!(kClasses[u[1]] & classes))
                return reinterpret_cast<const char*>(u + 1);
            if (!(kClasses[u[2]] & classes))
                return reinterpret_cast<const char*>(u + 2);
            if (!(kClasses[u[3]] & classes))
                return reinterpret_cast<const char*>(u + 3);
        }
    }

    [[gnu::always_inline]] static const char* SkipWhiteSpace(const char* p) { return SkipWhile<kSpace>(p); }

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
    // out of the loops over values and texts. What the parser would not read
    // as written is noted.
    [[gnu::cold]] const char* ReadEntity(const char* p)
    {
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            if (hex && !p[3])
                return nullptr;
            const char* digits = p + (hex ? 3 : 2);
            const char* semicolon = Find(digits, ';');
            if (!semicolon)
                return nullptr;
            for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
                if (!(hex ? std::isxdigit(static_cast<unsigned char>(*q)) : std::isdigit(static_cast<unsigned char>(*q))))
                    return nullptr;
                digits = q;
            }
            // The parser keeps the low byte of the value; anything past 0xFF
            // is beyond Latin-1 however many digits say it.
            unsigned value = 0;
            for (const char* q = digits; q < semicolon && value <= 0xFF; ++q)
                value = value * (hex ? 16 : 10) + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(*q))
                                                                        ? *q - '0'
                                                                        : std::tolower(static_cast<unsigned char>(*q)) - 'a' + 10);
            if (value == 0 || value > 0xFF)
                Note(p, semicolon + 1, value == 0 ? XmlUnreadReference::Nul : XmlUnreadReference::BeyondLatin1);
            return semicolon + 1;
        }
        for (const char* name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (std::strncmp(name, p, std::strlen(name)) == 0)
                return p + std::strlen(name);
        }
        const char* nameEnd = Is(p[1], kNameStart) ? SkipWhile<kNameChar>(p + 2) : p + 1;
        if (*nameEnd == ';')
            Note(p, nameEnd + 1, XmlUnreadReference::UnknownName);
        else
            Note(p, p + 1, XmlUnreadReference::Bare);
        return p + 1;
    }

    void Note(const char* at, const char* after, XmlUnreadReference::Kind kind)
    {
        if (unread)
            unread({static_cast<size_t>(at - start), static_cast<size_t>(after - at), kind});
    }

    // Characters of the class inValue (a value's or a text's) and references,
    // up to the byte that ends them; null at the end of the text.
    template <unsigned char inValue>
    const char* ReadUntilEnd(const char* p)
    {
        for (;;) {
            p = SkipWhile<inValue>(p);
            if (*p != '&')
                break;
            p = ReadEntity(p);
            if (!p || !*p)
                return nullptr;
        }
        return *p ? p : nullptr;
    }

    // p at a "<": the end tag of the innermost open element, or a part. Where
    // the walk goes on, past white space.
    const char* ParseMarkup(const char* p)
    {
        if (p[1] == '/' && !open.empty())
            return ParseEndTag(p);
        if (!CountPart(p))
            return nullptr;
        if (Is(p[1], kNameStart))
            return ParseStartTag(p);
        if (p[1] == '!') {
            if (p[2] == '-' && p[3] == '-')
                p = ParseComment(p);
            else if (StartsWith(p + 2, "[CDATA["))
                p = ParseCData(p);
            else
                p = ParseUnknown(p);
        } else if (p[1] == '?' && StartsWith(p, "<?xml", true)) {
            p = ParseDeclaration(p);
        } else {
            p = ParseUnknown(p);
        }
        return p ? SkipWhiteSpace(p) : nullptr;
    }

    // The first c from p on, or null.
    const char* Find(const char* p, char c) const
    {
        return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
    }

    // The first of the characters of what from p on, or null. Found by its
    // first character (memchr), which is checked only up to what it finds
    // wherever the C library is checked.
    const char* Find(const char* p, std::string_view what) const
    {
        const std::string_view rest(p, static_cast<std::size_t>(end - p));
        const std::size_t at = rest.find(what);
        return at == std::string_view::npos ? nullptr : p + at;
    }

    // Anything the parser does not know, "<?x ...>" and "<!DOCTYPE ...>"
    // among it, ends at its first ">".
    const char* ParseUnknown(const char* p) const
    {
        p = Find(p + 1, '>');
        return p ? p + 1 : nullptr;
    }

    const char* ParseComment(const char* p) const
    {
        const char* close = Find(p + 4, "-->");
        return close ? close + 3 : nullptr;
    }

    const char* ParseCData(const char* p) const
    {
        const char* close = Find(p + std::strlen("<![CDATA["), "]]>");
        return close && close[3] ? close + 3 : nullptr;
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

    // p at the attribute's first byte, past white space: past its value (the
    // caller stops at the text's end there).
    [[gnu::always_inline]] const char* ParseAttribute(const char* p)
    {
        if (!Is(*p, kNameStart))
            return nullptr;
        p = SkipWhile<kNameChar>(p + 1);
        if (*p != '=')
            p = SkipWhiteSpace(p);
        if (*p != '=')
            return nullptr;
        p = SkipWhiteSpace(p + 1);
        if (*p == '"')
            p = ReadUntilEnd<kInDoubleQuotes>(p + 1);
        else if (*p == '\'')
            p = ReadUntilEnd<kInSingleQuotes>(p + 1);
        else
            return ReadUnquoted(p);
        return p ? p + 1 : nullptr;
    }

    // An unquoted value runs to white space, "/" or ">"; a quote in it is a fault.
    static const char* ReadUnquoted(const char* p)
    {
        while (*p && !IsWhiteSpace(*p) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"')
                return nullptr;
            ++p;
        }
        return p;
    }

    // tag at the "<" of a start tag whose name begins right after it. An
    // element with content is noted open.
    const char* ParseStartTag(const char* tag)
    {
        const char* name = tag + 1;
        const char* p = SkipWhile<kNameChar>(name + 1);
        if (!*p)
            return nullptr;
        const std::string_view nameText(name, static_cast<size_t>(p - name));
        for (int attributes = 1;; ++attributes) {
            p = SkipWhiteSpace(p);
            if (*p == '/')
                return p[1] == '>' ? SkipWhiteSpace(p + 2) : nullptr;
            if (*p == '>') {
                // An empty element one level too deep holds nothing the parser descends into.
                if (static_cast<int>(open.size()) >= limits.nesting)
                    return Refuse(tag, String::Format("The elements are nested more than %d levels deep.", limits.nesting));
                open.push_back(nameText);
                return SkipWhiteSpace(p + 1);
            }
            // Even the text's end, past white space, is taken for an attribute here.
            if (attributes > limits.attributes)
                return Refuse(tag, String::Format("The element has more than %d attributes.", limits.attributes));
            if (!CountPart(p))
                return nullptr;
            p = ParseAttribute(p);
            if (!p || !*p)
                return nullptr;
        }
    }

    // p at a "</" that must close the innermost open element.
    const char* ParseEndTag(const char* p)
    {
        const std::string_view name = open.back();
        if (std::strncmp(p + 2, name.data(), name.size()) != 0)
            return nullptr;
        p = SkipWhiteSpace(p + 2 + name.size());
        if (*p != '>')
            return nullptr;
        open.pop_back();
        return SkipWhiteSpace(p + 1);
    }

    // p at the first byte of a text in an element's content: at the "<" after
    // it; null when nothing follows that "<".
    const char* ParseText(const char* p)
    {
        if (!CountPart(p))
            return nullptr;
        p = ReadUntilEnd<kInText>(p);
        return p && p[1] ? p : nullptr;
    }

    // Another part the parser makes a node for; false, the walk refused, past the limits' parts.
    bool CountPart(const char* at)
    {
        if (++parts <= limits.parts) [[likely]]
            return true;
        Refuse(at, String::Format("The text has more than %d parts (elements, attributes, texts and comments).",
                                  limits.parts));
        return false;
    }

    std::nullptr_t Refuse(const char* at, String reason)
    {
        breach = {static_cast<size_t>(at - start), std::move(reason)};
        return nullptr;
    }

    const char* start;
    const char* end;  // the text's NUL
    const XmlUnreadNote& unread;
    const XmlLimits limits;
    // The names of the elements whose content the walk is in, the innermost last.
    std::vector<std::string_view> open;
    int parts = 0;
    XmlLimitBreach breach;
};

}  // namespace

XmlLimitBreach FindXmlLimitBreach(const char* text, const XmlUnreadNote& unread, const XmlLimits& limits)
{
    return ParserWalk(text, unread, limits).Run();
}

}  // namespace Util
