#pragma once

// Texts that nest elements or pile attributes behind each construct the XML
// parser reads in its own way: declarations, processing instructions,
// comments, CDATA, DOCTYPE, character references, quoted and unquoted values.
// A text of a construct at its limit is well formed and read; one more unit
// passes the limit and must be refused with its reason, whatever its size.

#include <string>
#include <vector>

namespace HostileXml {

struct Construct {
    const char* name;
    std::string prefix;
    // The unit repeated; "%d" in it becomes the unit's number (attribute names differ).
    std::string unit;
    std::string closer;  // after the units, once per unit
    std::string suffix;
    int limit;            // the most units the reader takes
    const char* reason;   // the refusal of one more
};

inline constexpr const char* kNested = "The elements are nested more than 256 levels deep.";
inline constexpr const char* kAttributes = "The element has more than 1000 attributes.";
inline constexpr const char* kParts =
    "The text has more than 1000000 parts (elements, attributes, texts and comments).";
inline constexpr int kMostParts = 1000000;

inline std::vector<Construct> Constructs()
{
    // The document element is the first level: 255 units nest to the limit.
    auto nested = [](const char* name, std::string prefix, std::string unit) {
        return Construct{name, prefix + "<r>", std::move(unit), "</a>", "</r>", 255, kNested};
    };
    auto attributes = [](const char* name, std::string prefix, std::string unit, int perUnit = 1) {
        return Construct{name, prefix + "<r><e", std::move(unit), "", "/></r>", 1000 / perUnit, kAttributes};
    };
    return {
        nested("processing instruction ended by its first '>'", "<?x > ", "<a>"),
        nested("declaration ended by '>' alone", "<?xml version=\"1.0\" >", "<a>"),
        nested("declaration in capitals with a '>' in a quoted value", "<?XML version='>'?>", "<a>"),
        nested("hexadecimal reference over an end tag", "", "<a>&#x</a>x;"),
        nested("decimal reference over an end tag", "", "<a>&#</a>#;"),
        nested("comment holding an end tag", "", "<a><!-- </a> -->"),
        nested("CDATA holding an end tag", "", "<a><![CDATA[</a>]]>"),
        nested("DOCTYPE ended by an end tag's '>'", "<!DOCTYPE r>", "<a><!DOCTYPE </a>"),
        nested("processing instruction inside ended by an end tag's '>'", "", "<a><?pi </a>"),
        nested("double-quoted value holding an end tag", "", "<a v=\"</a>\">"),
        nested("single-quoted value holding an end tag", "", "<a v='</a>'>"),
        nested("unquoted value before the tag's end", "", "<a v=x>"),
        attributes("unquoted values", "", " a%d=x"),
        attributes("unquoted values after a processing instruction", "<?x > ", " a%d=1"),
        attributes("quoted values of either kind", "", " a%d=\"'\" b%d='\"'", 2),
    };
}

// Texts of many small parts, each of which costs the parser a node: at the
// limit (the document element is one part) the walk lets them pass; one more
// unit is refused. Too large to parse in a test at the limit: the walk alone
// is asked there (FindXmlLimitBreach).
inline std::vector<Construct> PartConstructs()
{
    auto parts = [](const char* name, std::string unit, int perUnit) {
        return Construct{name, "<r>", std::move(unit), "", "</r>", (kMostParts - 1) / perUnit, kParts};
    };
    return {
        parts("empty elements", "<a/>", 1),
        parts("comments", "<!---->", 1),
        parts("elements of two attributes", "<a b=\"1\" c='2'/>", 3),
        parts("texts between elements", "x<b/>", 2),
    };
}

inline std::string Unit(const Construct& construct, int number)
{
    std::string unit = construct.unit;
    for (size_t at = unit.find("%d"); at != std::string::npos; at = unit.find("%d", at))
        unit.replace(at, 2, std::to_string(number));
    return unit;
}

// The construct's text of count units (of count closers when it nests).
inline std::string Text(const Construct& construct, int count)
{
    std::string text = construct.prefix;
    for (int i = 0; i < count; ++i)
        text += Unit(construct, i);
    for (int i = 0; i < count; ++i)
        text += construct.closer;
    return text + construct.suffix;
}

// The construct's text of at least bytes bytes: far past its limit.
inline std::string TextOfSize(const Construct& construct, size_t bytes)
{
    int count = 1;
    while (Text(construct, count).size() < bytes)
        count *= 2;
    return Text(construct, count);
}

}  // namespace HostileXml
