#pragma once

// Markup output of a stream: every Util::Stream owns one XHTML::Writer, which
// turns element, text and comment calls into markup in the stream's format. An
// Element writes its start tag when constructed and its end tag when destroyed,
// so nesting in the code is nesting in the file. For plain text and
// comma-separated output the same calls only break lines and indent.

#include <map>

#include "foundation/String.h"
#include "foundation/Vector.h"

namespace Util {

class Stream;

namespace XHTML {

// Attribute name to value, written in name order.
class Attributes : public std::map<String, String> {
public:
    Attributes() = default;
    Attributes(const String& name, const String& value);
    // An empty name gives no attribute.
    explicit Attributes(const Pair<String, String>& attribute);
    // A copy of first with the entries of second whose names first lacks.
    static Attributes Merge(const Attributes& first, const Attributes& second);
    static const Attributes& Empty();
};

class Element;

class Writer {
public:
    explicit Writer(Stream& stream);
    virtual ~Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A complete element: start tag, text, end tag.
    virtual void WriteElement(const char* name, const char* text, const Attributes& attributes = Attributes::Empty());

    void Reset();
    void BeginDocument();  // writes the document's head once
    void WriteText(const char* text);
    void WriteComment(const char* text);
    void FlushText();      // ends an inline run before markup
    void EndDocument();    // closes every open element

    Stream& stream;
    bool headWritten = false;
    int state = 2;        // 0 start tag just written, 1 inline text pending, 2 otherwise
    std::size_t tagEnd = 0;  // pending-line length before the ">" of the last start tag
    String pendingText;
    String title;
    Element* openElement = nullptr;
    Element* htmlElement = nullptr;
    Element* bodyElement = nullptr;
    int pendingAnchor = 0;
};

class Element {
public:
    Element(Writer& writer, const char* name, const Attributes& attributes = Attributes::Empty());
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Writer& writer;
    String name;
    Attributes attributes;
    Element* outer;
};

// "&", "<", ">" as entities; quote (when not 0) as "&#39;" or "&quot;".
String Escape(const char* text, char quote = 0);

}  // namespace XHTML

XHTML::Attributes MakeAttributes(const Pair<String, String>& first, const Pair<String, String>& second);

}  // namespace Util
