#pragma once

// The limits the XML reader holds a text to before the parser is given it: the
// parser descends one call per nested element, looks each new attribute up
// among those before it and allocates a node for every part it reads, so a
// hostile text could run it out of stack, time or memory.

#include "foundation/String.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace Util {

// Far deeper than any document of the programs.
inline constexpr int maxXmlNesting = 256;
// Far more attributes than any element of the programs' files holds.
inline constexpr int maxXmlAttributes = 1000;
// The parts (elements, attributes, texts, comments and the like) one text may
// make: each costs the parser a node of a few hundred bytes, so this bounds
// its memory to a few hundred megabytes. The largest documents and lists the
// programs meet make some tens of thousands.
inline constexpr int maxXmlParts = 1000000;

// The limits one reading holds its text to: those above unless the reader
// of a kind of file keeps its own.
struct XmlLimits {
    int nesting = maxXmlNesting;
    int attributes = maxXmlAttributes;
    int parts = maxXmlParts;
};

// A start tag the parser is not given, and why.
struct XmlLimitBreach {
    std::size_t offset = std::string_view::npos;
    String reason;
};

// An "&" in a value or a text that the parser would not read as what it
// stands for: it makes a NUL of "&#0;", the low byte of a character beyond
// Latin-1, and drops the "&" of a name it does not know or of a bare "&".
struct XmlUnreadReference {
    enum Kind { Nul, BeyondLatin1, UnknownName, Bare };
    std::size_t offset = 0;
    std::size_t length = 0;  // of the whole reference; 1 for a bare "&"
    Kind kind = Bare;
};

// The first element, in the order the parser reads them, nested deeper than
// the limits' nesting or holding more than their attributes, or the first
// part past their parts; none (offset npos) otherwise. text is what the parser is given: it ends at its first NUL.
// The walk takes every construct exactly as the parser takes it (declarations,
// processing instructions, comments, CDATA, DOCTYPE, character references,
// quoted and unquoted values), so that nothing can hide an element from it;
// where the parser would stop at a fault, the walk stops and finds nothing.
// Every "&" the parser would read otherwise than written is handed to unread
// (when given), in the order of the text, up to where the walk ends; the
// caller keeps what it needs of them.
using XmlUnreadNote = std::function<void(const XmlUnreadReference&)>;
XmlLimitBreach FindXmlLimitBreach(const char* text, const XmlUnreadNote& unread = {}, const XmlLimits& limits = {});

}  // namespace Util
