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
#include <span>
#include <string_view>

namespace Util {

class FileName;
class Stream;
class TimeStamp;

namespace XHTML {

class Element;
class Writer;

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
    static const Attributes& None() { return Empty(); }

    // The attribute's value, or "".
    String Get(const String& name) const;
    // The attributes as a two-column table "Attribute" / "Value".
    void WriteTable(Writer& writer) const;
    // One "name: value" line per attribute, the names padded to one width.
    void Print(Stream& stream) const;
};

// An attribute named and valued by views of texts that outlive the start tag:
// a tag written at once needs no Attributes map.
struct AttributeView {
    std::string_view name;
    std::string_view value;
};

// "&", "<" and ">" as entities; with a quote character, that quote as "&#39;" or "&quot;".
String Escape(const char* text, char quote = 0);
// The same escaped text added to the end of out. With a quote (an attribute's
// value) control characters, tabs and line breaks among them, become
// character references too.
void AppendEscaped(String& out, std::string_view text, char quote = 0);
// Text escaped as an XML element's content whose tabs, line breaks and
// other control characters read back as they are: written as character
// references, never taken for the layout around the text.
void AppendXmlText(String& out, std::string_view text);
// AppendXmlText with the blanks at the text's ends written as character
// references too, and, given a quote, that quote escaped: wherever it stands
// in an element's content or an attribute's value, the text reads back byte
// for byte, none of its blanks taken for the layout around it. An element's
// text of blanks and tabs alone, which the parser would take for no text at
// all, references and all, is written as a character data section.
void AppendExactXmlText(String& out, std::string_view text, char quote = 0);

// Inline CSS properties, name to value, in name order. Its text form is
// "name:value" pieces joined by ";" (no blanks, no final ";").
class Style : public std::map<String, String> {
public:
    Style() = default;
    Style(const String& property, const String& value);

    // Splits at ";" and each piece at ":"; a piece that is not exactly one name
    // and one value is skipped (an argument check). Nothing is trimmed.
    static Style Parse(const String& text);
    String ToString() const;
    // The property's value, or "".
    String Get(const String& property) const;
    // Only "style" = the text form; the shared empty set for an empty style.
    Attributes GetAttributes() const;

    // Shared single-property styles; table code compares alignments by identity
    // (&style == &Style::Center).
    static const Style Left;    // text-align: left
    static const Style Right;   // text-align: right
    static const Style Center;  // text-align: center
    static const Style NoWrap;  // white-space: nowrap
    static const Style Bold;    // font-weight: bold
    static const Style Italic;  // font-style: italic
};

// A copy of first with every property of second set in it (second wins).
Style MergeStyles(const Style& first, const Style& second);
// A copy of the attributes whose "style" merges their own style with the given
// one: AddStyle lets the given style win, AddDefaultStyle the attributes' own.
// No "style" attribute is added when the result is empty.
Attributes AddStyle(const Attributes& attributes, const Style& style);
Attributes AddDefaultStyle(const Attributes& attributes, const Style& style);

// Turns text into a valid element identifier in place: letters, digits, ":" and
// "_" stay, "-" stays after the first character, everything else becomes "_"; a
// leading "-" becomes "_" and a leading digit gains a "_" before it. Answers
// the new length.
int MakeIdentifier(String& text);

// The HTML 4.01 name of a character code ("eacute" for 233), or null.
const char* EntityName(int code);

using StyleTable = std::map<String, Style>;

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

    // Settings for the document's head; they belong before the first output.
    void SetTitle(const String& text);
    void SetStyleSheetFile(const String& fileName);
    // A new rule for the selector, or the style's properties set in its rule.
    void SetStyle(const String& selector, const Style& style);
    void RemoveStyle(const String& selector);
    void SetFontFamily(const String& fontName);
    void SetBackgroundColour(const String& colour);
    const StyleTable& GetStyles() const { return styles; }

    // "h<level>" numbered from the heading counters ("1.2 text"); level 0 gives
    // "h0" with the text alone and resets the counters below it; a level of 7 or more
    // (an argument check) writes the text without a number.
    void WriteHeading(unsigned level, const char* text, const Attributes& attributes = Attributes::Empty());
    // "hr" in the markup and CSV formats; a line end in plain text.
    void WriteRule(const Attributes& attributes = Attributes::Empty());
    // A character reference in the markup formats: "&#233;", or in XHTML the
    // HTML 4.01 name ("&eacute;"); nothing in the other formats.
    void WriteEntity(int code);
    // The date in a span that does not wrap, then the time ("%H:%M").
    void WriteTimeStamp(const TimeStamp& stamp);
    // An "a" element to a file (MakeLink); the text is the file's name when null.
    void WriteLink(const FileName& file, const char* text = nullptr, const Attributes& attributes = Attributes::Empty());
    // The name relative to the folder of the file being written (when the stream
    // is a file), as text.
    void WriteRelativeName(const FileName& file);
    // Markup written as it is, after checking that it is well formed; throws
    // "Failed to write the string \"%s\".\n%s" otherwise, writing nothing.
    void WriteMarkup(const char* text);
    // Markup that is already escaped, added to the innermost element's content as
    // one piece (markup formats only).
    void WriteContent(const String& markup);
    // The character reference WriteEntity writes for a code in this format.
    String EntityReference(int code) const;

    Stream& GetStream() const { return stream; }
    // The innermost open element, null when none is open.
    Element* GetOpenElement() const { return openElement; }
    // True while nothing (no text, no element) was written since the innermost
    // element's start tag.
    bool IsElementEmpty() const { return state == START_TAG_WRITTEN; }
    bool IsMarkup() const;

    // When set, the text form of a table has a separator line after every row.
    bool rowSeparators = false;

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
    void WriteStartTag(Element& element, std::span<const AttributeView> attributes);
    void WriteEndTag(Element& element);
    bool IsOpen(const Element& element) const;
    int Format() const;

    Stream& stream;
    int state = IN_CONTENT;
    std::size_t tagEnd = 0;
    String pendingText;
    // Markup put together before it is printed, and text escaped before it is
    // added; kept for their capacity.
    String scratch;
    String escapedText;
    StyleTable styles;
    int headingCounters[7] = {0, 1, 0, 0, 0, 0, 0};
    Element* openElement = nullptr;
    std::unique_ptr<Element> htmlElement;
    std::unique_ptr<Element> bodyElement;
};

// One element: the constructor writes the start tag, the destructor the end tag.
class Element {
public:
    Element(Writer& writer, const char* name, const Attributes& attributes = Attributes::Empty());
    Element(Writer& writer, const char* name, Attributes&& attributes);
    // Written in name order as from a map (the names differ), which the
    // element does not keep: its GetAttributes() is empty unless the writer
    // had to make one.
    Element(Writer& writer, const char* name, std::span<const AttributeView> attributes);
    // An element on the stream's own writer.
    Element(Stream& stream, const char* name, const Attributes& attributes = Attributes::Empty());
    // A failing end tag is reported (ReportCleanupFailure), never thrown.
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const String& GetName() const { return name; }
    const Attributes& GetAttributes() const { return attributes; }
    Writer& GetWriter() const { return writer; }
    // The element that was innermost when this one began.
    Element* GetOuter() const { return outer; }

protected:
    // Text for the plain-text and CSV forms; an element that keeps it (a table
    // cell) answers true, and the writer then prints nothing.
    virtual bool CollectText(const char*) { return false; }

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
