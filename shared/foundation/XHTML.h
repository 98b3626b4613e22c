#pragma once

// Markup output on a report stream. Every Util::Stream owns one writer, which turns
// element, text and comment calls into the stream's format: an XML file with its
// declaration, an XHTML page with the built-in style sheet and section script,
// coloured markup for display, or, for plain text and CSV, only line breaks and
// indentation. Constructing an Element writes its start tag and destroying it
// writes its end tag, so nesting in the code is nesting in the file.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <map>
#include <memory>

namespace Util {

class Stream;

namespace XHTML {

// Attribute name to value, written in name order.
class Attributes : public std::map<String, String> {
public:
    Attributes() = default;
    Attributes(const String& name, const String& value);
    // An empty name gives no attribute.
    explicit Attributes(const Pair<String, String>& pair);

    // A copy of first with the entries of second that first lacks.
    static Attributes Merge(const Attributes& first, const Attributes& second);
    // The shared empty set.
    static const Attributes& Empty();
};

// "&", "<" and ">" as entities; with a quote character, that quote as "&#39;" or "&quot;".
String Escape(const char* text, char quote = 0);

class Element;

using StyleTable = std::map<String, Attributes>;

class Writer {
public:
    explicit Writer(Stream& stream);
    virtual ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A complete element: start tag, text, end tag.
    virtual void WriteElement(const char* name, const char* text, const Attributes& attributes = Attributes::Empty());

    // Forgets the document: no head written, title "HTML", the built-in styles,
    // no open elements. The stream calls it whenever it is reset.
    void Reset();
    // Writes the XML declaration or the XHTML head, once per document.
    void BeginDocument();
    // Closes every open element (and, in XHTML, the body and the page).
    void EndDocument();
    // Takes up an existing page whose closing lines are to be written again: no
    // head is written, and the page and its body count as open.
    void ContinueDocument();
    // Text content, escaped; inline pieces after a start tag share its line.
    void WriteText(const char* text);
    void WriteComment(const char* text);
    void WriteColoured(const char* text, const char* colour);
    // Writes the style rules as CSS to a stream.
    void WriteStyle(Stream& target);
    // Ends an inline run before markup.
    void FlushText();
    // The text of a link from the document being written to a file.
    String MakeLink(const String& fileName) const;

    Stream& GetStream() const { return stream; }

    // Set by the writer's owner before the head is written.
    String title;
    String styleSheetFile;  // empty: the style sheet is embedded in the page
    // Set when a file continues an existing document, so no second head is written.
    bool headWritten = false;
    // When not 0, the next start tag without an "id" gets id "A<n>".
    int pendingAnchor = 0;

private:
    friend class Element;

    enum State { START_TAG_WRITTEN = 0, TEXT_PENDING = 1, IN_CONTENT = 2 };

    void WriteHead();
    void WriteStartTag(Element& element);
    void WriteEndTag(Element& element);
    bool IsOpen(const Element& element) const;
    int Format() const;

    Stream& stream;
    int state = IN_CONTENT;
    std::size_t tagEnd = 0;
    String pendingText;
    StyleTable styles;
    Element* openElement = nullptr;
    std::unique_ptr<Element> htmlElement;
    std::unique_ptr<Element> bodyElement;
};

// One element: the constructor writes the start tag, the destructor the end tag.
class Element {
public:
    Element(Writer& writer, const char* name, const Attributes& attributes = Attributes::Empty());
    // An element on the stream's own writer.
    Element(Stream& stream, const char* name, const Attributes& attributes = Attributes::Empty());
    // A failing end tag is reported (ReportCleanupFailure), never thrown.
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const String& GetName() const { return name; }

private:
    friend class Writer;
    struct AlreadyWritten {};

    // An element whose start tag the document already holds.
    Element(Writer& writer, const char* name, AlreadyWritten);

    Writer& writer;
    String name;
    Attributes attributes;
    Element* outer;
};

// The rules every new writer starts from.
const StyleTable& BuiltInStyles();

}  // namespace XHTML

// An attribute set of two name/value pairs.
XHTML::Attributes MakeAttributes(const Pair<String, String>& first, const Pair<String, String>& second);

}  // namespace Util
