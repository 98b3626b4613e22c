/*
 * Writes nested elements and text to a Stream as XML, XHTML, coloured markup or plain text, from
 * the same calls. An Element writes its start tag when built and its end tag when destroyed; the
 * open ones form a stack linked through outer, with openElement as its top. The Writer's state
 * records whether the innermost element has just its start tag, text held back, or content on
 * lines of its own, which decides between a short tag, a one-line element and an indented block.
 * Code that prints markup straight to the stream has to call FlushText first.
 */
#include "foundation/XHTML.h"

#include "foundation/File.h"
#include "foundation/Stream.h"
#include "foundation/XHTMLPage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>
#include <utility>

namespace Util {
namespace XHTML {
namespace {

// Elements that XHTML writes in the short empty form.
constexpr const char* emptyElements[] = {"area", "base", "basefont", "br",   "col",   "frame", "hr",
                                         "img",  "input", "isindex", "link", "meta", "param"};
// Elements after which plain-text and CSV output end the line.
constexpr const char* lineElements[] = {"br", "p", "h1", "h2", "h3", "h4", "h5", "h6", "div"};

bool IsOneOf(const String& name, const char* const* table, std::size_t count)
{
    return FindString(name.c_str(), table, static_cast<int>(count)) >= 0;
}

// The digit test keeps "hr" and other two-letter names from counting as headings.
bool IsHeading(const String& name)
{
    return name.size() == 2 && name[0] == 'h' && std::isdigit(static_cast<unsigned char>(name[1]));
}

bool IsMarkupFormat(int format)
{
    return format == Stream::FORMAT_XML || format == Stream::FORMAT_XHTML || format == Stream::FORMAT_COLOURED;
}

bool IsTextFormat(int format)
{
    return format == Stream::FORMAT_TEXT || format == Stream::FORMAT_NONE;
}

// The quote an attribute's value is written in: one the value does not hold.
char QuoteFor(std::string_view value)
{
    // A value with both kinds of quote is written in single quotes, and the single quotes inside
    // it then become &#39;.
    return value.find('"') == std::string_view::npos ? '"' : '\'';
}

// A control character (a tab and a line break among them) inside an
// attribute's value: written as it is, a reader would take it for a blank,
// and the stream would indent the line it begins.
bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20;
}

// Has to name the same characters that AppendEscapedText replaces: when this answers false,
// AppendAttribute copies the value as it is. Without a quote, control characters do not count.
bool NeedsEscape(std::string_view text, char quote)
{
    for (const char c : text)
        if (c == '&' || c == '<' || c == '>' || (quote && (c == quote || IsControl(c))))
            return true;
    return false;
}

void AppendReference(String& out, char c)
{
    out += "&#";
    out += std::to_string(static_cast<unsigned char>(c));
    out += ';';
}

// ' name="value"', the value escaped.
void AppendAttribute(String& out, std::string_view name, std::string_view value, char quote)
{
    if (NeedsEscape(value, quote)) {
        out += ' ';
        out.append(name);
        out += '=';
        out += quote;
        AppendEscaped(out, value, quote);
        out += quote;
        return;
    }
    // Most values need no entity, and most attributes are short: put
    // together on the stack, the attribute is added in one piece.
    char piece[128];
    // The 4 stands for the leading blank, the equals sign and the two quotes: the name id with the
    // value A7 takes 2 + 2 + 4 = 8 characters.
    const std::size_t length = name.size() + value.size() + 4;
    if (length > sizeof piece) {
        out += ' ';
        out.append(name);
        out += '=';
        out += quote;
        out.append(value);
        out += quote;
        return;
    }
    char* to = piece;
    *to++ = ' ';
    to = std::copy(name.begin(), name.end(), to);
    *to++ = '=';
    *to++ = quote;
    to = std::copy(value.begin(), value.end(), to);
    *to = quote;
    out.append(piece, length);
}

// Attributes given as views, the most a tag takes without a map.
constexpr std::size_t kMostAttributeViews = 16;

}  // namespace

Attributes::Attributes(const String& name, const String& value)
{
    emplace(name, value);
}

Attributes::Attributes(const Pair<String, String>& pair)
{
    // A pair with an empty name stands for no attribute at all.
    if (!pair.first.empty())
        emplace(pair.first, pair.second);
}

Attributes Attributes::Merge(const Attributes& first, const Attributes& second)
{
    Attributes merged = first;
    // insert leaves names already present alone, so where both sets hold a name the value from
    // first wins.
    merged.insert(second.begin(), second.end());
    return merged;
}

String Attributes::Get(const String& name) const
{
    const auto found = find(name);
    // A missing attribute and one with an empty value give the same answer; use find to tell them
    // apart.
    return found == end() ? String() : found->second;
}

const Attributes& Attributes::Empty()
{
    static const Attributes none;
    return none;
}

String Escape(const char* text, char quote)
{
    String escaped;
    AppendEscaped(escaped, text ? text : "", quote);
    return escaped;
}

namespace {

// The escaping of AppendEscaped; with controls, control characters become
// references whether or not a quote is given.
void AppendEscapedText(String& out, std::string_view text, char quote, bool controls)
{
    // Runs without a character to replace are added whole.
    std::size_t runStart = 0;
    // For a<b the loop stops at index 1, adds the run "a" and the entity &lt;, and sets runStart
    // to 2; the append after the loop adds the last run, "b".
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        if (!entity && quote && c == quote)
            entity = quote == '\'' ? "&#39;" : "&quot;";
        if (entity || (controls && IsControl(c))) {
            out.append(text.substr(runStart, at - runStart));
            if (entity)
                out += entity;
            else
                AppendReference(out, c);
            runStart = at + 1;
        }
    }
    out.append(text.substr(runStart));
}

}  // namespace

void AppendEscaped(String& out, std::string_view text, char quote)
{
    // A quote means the text is an attribute's value, where a line break has to become &#10;.
    // Ordinary text, with no quote given, keeps its control characters.
    AppendEscapedText(out, text, quote, quote != 0);
}

void AppendXmlText(String& out, std::string_view text)
{
    // Quotes stay as they are, since the text stands between tags, but tabs and line breaks become
    // references such as &#9; and &#10;.
    AppendEscapedText(out, text, 0, true);
}

void AppendExactXmlText(String& out, std::string_view text, char quote)
{
    // The parser leaves out an element's text of blanks and tabs alone, its
    // references read too: such a text stands in a character data section,
    // which is read whole.
    if (!quote && !text.empty() && text.find_first_not_of(" \t") == std::string_view::npos) {
        out += "<![CDATA[";
        out.append(text);
        out += "]]>";
        return;
    }
    // Blanks at both ends become &#32;, those inside stay. For "  a " first is 2 and end is 3,
    // giving two references, the a and one more reference.
    const std::size_t first = std::min(text.find_first_not_of(' '), text.size());
    // In a text of blanks alone find_last_not_of gives npos, and adding 1 wraps it to 0; max then
    // lifts end to first, which is the text's length. The first loop writes all the blanks and the
    // second none.
    const std::size_t end = std::max(first, text.find_last_not_of(' ') + 1);
    for (std::size_t blank = 0; blank < first; ++blank)
        AppendReference(out, ' ');
    AppendEscapedText(out, text.substr(first, end - first), quote, true);
    for (std::size_t blank = end; blank < text.size(); ++blank)
        AppendReference(out, ' ');
}

Writer::Writer(Stream& stream) : stream(stream)
{
    Reset();
}

Writer::~Writer()
{
    // The stream is going: the page's own elements go without end tags.
    openElement = nullptr;
}

int Writer::Format() const
{
    return stream.GetFormat();
}

// Brings back the starting title, styles and counters. With headWritten cleared, the next markup
// written begins with the prolog again.
void Writer::Reset()
{
    headWritten = false;
    title = "HTML";
    styles = BuiltInStyles();
    const int firstCounters[7] = {0, 1, 0, 0, 0, 0, 0};
    std::copy(std::begin(firstCounters), std::end(firstCounters), std::begin(headingCounters));
    // Forget the open elements before the page's own ones go, so that no end tag
    // is written for them.
    openElement = nullptr;
    bodyElement.reset();
    htmlElement.reset();
    pendingAnchor = 0;
    rowSeparators = false;
}

bool Writer::IsMarkup() const
{
    return IsMarkupFormat(Format());
}

void Writer::BeginDocument()
{
    if (headWritten)
        return;
    // Set before anything is written: the elements made in WriteHead come back here through
    // FlushText, and would start the head again without end if the flag were still false.
    headWritten = true;
    if (Format() == Stream::FORMAT_XML)
        stream.Print("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n");
    else if (Format() == Stream::FORMAT_XHTML)
        WriteHead();
}

void Writer::WriteHead()
{
    stream.Print(documentType);
    stream.Print("\n");
    // html and body are kept as members because they stay open after this method returns, while
    // head, style and script are locals that end with their blocks. html has to come first, so
    // that it becomes the outer element of the others.
    htmlElement = std::make_unique<Element>(*this, "html", Attributes("xmlns", xhtmlNamespace));
    {
        Element head(*this, "head");
        WriteElement("meta", nullptr, MakeAttributes({"content", "text/html; charset=us-ascii"},
                                                     {"http-equiv", "content-type"}));
        WriteElement("meta", nullptr, MakeAttributes({"content", LocalTimeText()}, {"name", "date"}));
        WriteElement("title", title.c_str());
        if (!styleSheetFile.empty()) {
            // The styles go to a file of their own, which is committed before the page gets the
            // link to it.
            File styleSheet(styleSheetFile, Stream::CREATE);
            WriteStyle(styleSheet);
            styleSheet.Commit();
            WriteElement("link", nullptr, MakeAttributes({"href", MakeLink(styleSheetFile)}, {"type", "text/css"}));
        } else {
            Element style(*this, "style", Attributes("type", "text/css"));
            // WriteStyle prints straight to the stream, past the Writer's state. Without this call
            // the styles would follow the start tag's '>' directly, and the end tag would be
            // written as if the element were empty.
            FlushText();
            WriteStyle(stream);
        }
        Element script(*this, "script", MakeAttributes({"language", "javascript"}, {"type", "text/javascript"}));
        FlushText();
        stream.Print(sectionScript);
    }
    bodyElement = std::make_unique<Element>(*this, "body",
                                            MakeAttributes({"onload", "onLoad()"}, {"onunload", "onUnload()"}));
}

// Takes up a page whose head and start tags are already in the stream. html and body join the open
// stack without printing anything, html first so that body lies inside it, and their end tags are
// written later as usual.
void Writer::ContinueDocument()
{
    headWritten = true;
    state = IN_CONTENT;
    htmlElement.reset(new Element(*this, "html", Element::AlreadyWritten()));
    bodyElement.reset(new Element(*this, "body", Element::AlreadyWritten()));
}

void Writer::FlushText()
{
    if (!IsMarkupFormat(Format()))
        return;
    // Comes before the test of state, because writing the head changes state.
    BeginDocument();
    if (state != IN_CONTENT) {
        // The first content after a start tag goes one level deeper; WriteEndTag takes the level
        // back when it finds IN_CONTENT. At the top of a document no element is open, so nothing
        // is indented.
        if (openElement)
            stream.Indent();
        pendingText.Trim();
        if (!pendingText.empty()) {
            scratch.assign(pendingText);
            scratch += '\n';
            stream.Print(scratch.c_str());
            pendingText.clear();
        }
    }
    state = IN_CONTENT;
}

void Writer::WriteText(const char* text)
{
    // Empty text leaves the state alone, so an element given nothing else can still end in the
    // short form.
    if (!text || !*text)
        return;
    if (!IsMarkupFormat(Format())) {
        // Outside markup, an open element may keep the text for itself. They are asked from the
        // innermost outwards, and the first to accept ends the search; if none does, the text is
        // printed unescaped.
        for (Element* open = openElement; open; open = open->outer) {
            if (open->CollectText(text))
                return;
        }
        stream.Print(text);
        return;
    }
    escapedText.clear();
    if (Format() == Stream::FORMAT_XML) {
        // Written out, a reader would take the blanks at the text's ends for
        // the layout around it.
        AppendExactXmlText(escapedText, text);
    } else
        AppendEscaped(escapedText, text);
    WriteContent(escapedText);
}

// Expects markup that is already escaped. Text right after a start tag is held back, since what
// follows decides its place: an end tag shares the line with it, while a child element or comment
// makes FlushText print it on a line of its own. The texts "a" and "b" are held as " a b".
void Writer::WriteContent(const String& markup)
{
    // May write the whole head and leave the body's start tag as the last thing written, so state
    // can be tested only afterwards.
    BeginDocument();
    if (state == START_TAG_WRITTEN || state == TEXT_PENDING) {
        state = TEXT_PENDING;
        pendingText += ' ';
        pendingText += markup;
    } else {
        scratch.assign(markup);
        scratch += '\n';
        stream.Print(scratch.c_str());
    }
}

void Writer::WriteElement(const char* name, const char* text, const Attributes& attributes)
{
    // The end tag is written when this local is destroyed on return. With a null text nothing
    // comes between, so meta and link in the head end in " />".
    Element element(*this, name, attributes);
    WriteText(text);
}

void Writer::WriteComment(const char* text)
{
    const int format = Format();
    if (format == Stream::FORMAT_XML || format == Stream::FORMAT_XHTML) {
        FlushText();
        scratch.assign("<!-- ");
        // Escaping turns '>' into &gt;, so a "-->" inside the text cannot end the comment early.
        AppendEscaped(scratch, text ? text : "");
        scratch += " -->\n";
        stream.Print(std::string_view(scratch));
    } else if (format == Stream::FORMAT_COLOURED) {
        FlushText();
        // The comment marks are escaped along with the text, so a browser shows the comment on the
        // page instead of hiding it.
        WriteColoured(String::Format("<!-- %s -->", text ? text : "").c_str(), "green");
        stream.EndLine();
    }
}

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show its
// entities. The colour goes into the style as given.
void Writer::WriteColoured(const char* text, const char* colour)
{
    stream.Print(String::Format("<span style=\"color:%s\">%s</span>", colour, Escape(text).c_str()).c_str());
}

void Writer::WriteStyle(Stream& target)
{
    // A selector without properties gives "p {}", one property stays on the line as in "p { color
    // : red}", and more are listed one to a line in an indented block.
    for (const auto& [selector, properties] : styles) {
        if (properties.empty()) {
            target.Print(String::Format("%s {}\n", selector.c_str()).c_str());
        } else if (properties.size() == 1) {
            const auto& [property, value] = *properties.begin();
            target.Print(String::Format("%s { %s : %s}\n", selector.c_str(), property.c_str(), value.c_str()).c_str());
        } else {
            target.Print(String::Format("%s {\n", selector.c_str()).c_str());
            target.Indent();
            for (const auto& [property, value] : properties)
                target.Print(String::Format("%s : %s;\n", property.c_str(), value.c_str()).c_str());
            target.Unindent();
            target.Print("}\n");
        }
    }
}

String Writer::MakeLink(const String& fileName) const
{
    String link = fileName;
    if (const File* file = dynamic_cast<const File*>(&stream)) {
        FileName relative = FileName(fileName).MakeRelative(file->GetName());
        link = relative.IsAbsolute() ? String("file://") + relative : String(relative);
    }
    link.Replace('\\', '/');
    return link;
}

void Writer::WriteStartTag(Element& element)
{
    const int format = Format();
    if (IsMarkupFormat(format)) {
        // Finishes the parent first: its held text is printed and the indent deepened before this
        // tag begins. For the first element of a document it writes the prolog as well.
        FlushText();
        // An element with its own id keeps it, and the anchor waits for the next element without
        // one; anchor 3 becomes id="A3".
        if (pendingAnchor != 0 && !element.attributes.count("id")) {
            element.attributes["id"] = String::Format("A%d", pendingAnchor);
            pendingAnchor = 0;
        }
        if (format == Stream::FORMAT_COLOURED) {
            WriteColoured(("<" + element.name).c_str(), "purple");
            for (const auto& [attribute, value] : element.attributes) {
                const char quote = value.find('"') == String::npos ? '"' : '\'';
                stream.Print(" ");
                WriteColoured(attribute.c_str(), "red");
                stream.Print(String::Format("=%c", quote).c_str());
                WriteColoured(Escape(value.c_str(), quote).c_str(), "navy");
                stream.Print(String(1, quote).c_str());
            }
        } else {
            // The whole tag is put together first and printed in one piece.
            scratch.assign("<");
            scratch += element.name.c_str();
            for (const auto& [attribute, value] : element.attributes)
                AppendAttribute(scratch, attribute.c_str(), value.c_str(), QuoteFor(value));
            stream.Print(scratch.c_str());
        }
        // Taken before the '>' is printed, so that WriteEndTag can cut the line here and put " />"
        // in its place.
        tagEnd = stream.GetPendingLine().size();
        if (format == Stream::FORMAT_COLOURED)
            WriteColoured(">", "purple");
        else
            stream.Print(">");
        state = START_TAG_WRITTEN;
    }
    // The element joins the stack after its tag is printed. FlushText above has to see the parent
    // as the top, and if printing throws, the constructor fails and no destructor would take the
    // element off again.
    element.outer = openElement;
    openElement = &element;
    // In plain text, headings stand one level left of the text below them. The first heading, at
    // indent 0, stays there and its end tag indents to 1; the next one steps back to 0, and its
    // end returns to 1.
    if (IsTextFormat(format) && IsHeading(element.name) && stream.GetIndent() > 0)
        stream.Unindent();
}

void Writer::WriteStartTag(Element& element, std::span<const AttributeView> attributes)
{
    // The plain markup formats take the views as they are; every other case
    // (coloured markup, an anchor to add, the text formats) goes by the map.
    const int format = Format();
    if ((format != Stream::FORMAT_XML && format != Stream::FORMAT_XHTML) || pendingAnchor != 0 ||
        attributes.size() > kMostAttributeViews) {
        for (const AttributeView& attribute : attributes)
            element.attributes.insert_or_assign(String(attribute.name), String(attribute.value));
        // The anchor and the colouring are handled there. On the direct path below,
        // element.attributes stays empty.
        WriteStartTag(element);
        return;
    }
    FlushText();
    // In name order, as a map writes them; callers mostly give them so.
    const AttributeView* ordered[kMostAttributeViews];
    std::size_t count = 0;
    // An insertion sort on pointers, leaving the views where they are. With type before href, type
    // is placed at 0, then moves to 1 as href takes its place. The size check above keeps count
    // within the array.
    for (const AttributeView& attribute : attributes) {
        std::size_t at = count++;
        for (; at > 0 && attribute.name < ordered[at - 1]->name; --at)
            ordered[at] = ordered[at - 1];
        ordered[at] = &attribute;
    }
    scratch.assign(1, '<');
    scratch += element.name;
    for (std::size_t at = 0; at < count; ++at)
        AppendAttribute(scratch, ordered[at]->name, ordered[at]->value, QuoteFor(ordered[at]->value));
    // Printed with its '>' in one piece; a short form later cuts the line
    // where the '>' stands.
    scratch += '>';
    stream.Print(std::string_view(scratch));
    // The '>' is already in the line here, hence the 1 taken off: for "<br>" alone in the line the
    // size is 4 and tagEnd 3, so cutting leaves "<br" and the short form makes it "<br />".
    tagEnd = stream.GetPendingLine().size() - 1;
    state = START_TAG_WRITTEN;
    element.outer = openElement;
    openElement = &element;
}

void Writer::WriteEndTag(Element& element)
{
    // An element may be gone from the stack before its destructor runs, after Reset or EndDocument
    // or because an element around it ended first. It then writes nothing, which keeps an end tag
    // from appearing twice.
    if (!stream.IsOpen() || !IsOpen(element))
        return;
    // The element leaves the open stack even when its end tag cannot be written,
    // so that nothing later ends an element that is gone.
    struct LeaveOpenStack {
        Element*& top;
        Element* outer;
        ~LeaveOpenStack() { top = outer; }
    } leave{openElement, element.outer};
    const int format = Format();
    const bool coloured = format == Stream::FORMAT_COLOURED;
    pendingText.Trim();
    if (IsMarkupFormat(format)) {
        // The state is still START_TAG_WRITTEN only if nothing came after the start tag. XML and
        // coloured output shorten any such element; XHTML shortens just the listed ones, so an
        // empty script is written with a separate end tag.
        const bool shortForm = state == START_TAG_WRITTEN &&
                               (format != Stream::FORMAT_XHTML ||
                                IsOneOf(element.name, emptyElements, std::size(emptyElements)));
        if (shortForm) {
            stream.TruncateLine(tagEnd);
            if (coloured) {
                WriteColoured(" />", "purple");
                stream.EndLine();
            } else {
                // Nothing in the line to split or trim: it is ended as it stands.
                stream.PrintLine(" />");
            }
        } else if (state == IN_CONTENT) {
            // Undoes the Indent that FlushText made for this element's first content, so the end
            // tag lines up with its start tag.
            stream.Unindent();
            if (coloured) {
                WriteColoured(("</" + element.name + ">").c_str(), "purple");
                stream.EndLine();
            } else {
                scratch.assign("</");
                scratch += element.name;
                scratch += '>';
                stream.PrintLine(scratch.c_str());
            }
        } else {
            // Text (or nothing) after the start tag: the end tag shares its line.
            if (coloured) {
                // The held text was escaped in WriteText, so it is printed directly; WriteColoured
                // would escape it a second time.
                stream.Print(pendingText.c_str());
                WriteColoured(("</" + element.name + ">").c_str(), "purple");
                stream.EndLine();
            } else {
                scratch.assign(pendingText);
                scratch += "</";
                scratch += element.name;
                scratch += ">\n";
                stream.Print(scratch.c_str());
            }
            pendingText.clear();
        }
        // The parent now has a child on a line of its own, so its end tag has to take a separate
        // line too and can no longer use the short form.
        state = IN_CONTENT;
    } else if (IsOneOf(element.name, lineElements, std::size(lineElements))) {
        stream.EndLine();
        if (IsTextFormat(format) && IsHeading(element.name))
            stream.Indent();
    }
}

bool Writer::IsOpen(const Element& element) const
{
    // Compares addresses along the outer links, so two elements with the same name are not mixed
    // up.
    for (const Element* open = openElement; open; open = open->outer) {
        if (open == &element)
            return true;
    }
    return false;
}

void Writer::EndDocument()
{
    if (!stream.IsOpen())
        return;
    // Ends what the caller left open, innermost first, stopping at the page's own elements. Where
    // there are none, as in XML, both pointers are null and the loop runs until the stack is
    // empty. The Element objects still exist and find themselves closed when they are destroyed.
    while (openElement && openElement != bodyElement.get() && openElement != htmlElement.get())
        WriteEndTag(*openElement);
    // The destructors write the end tags, so body has to go before html, which encloses it.
    bodyElement.reset();
    htmlElement.reset();
    headWritten = false;
}

Element::Element(Writer& writer, const char* name, const Attributes& attributes)
    : writer(writer), name(name), attributes(attributes), outer(nullptr)
{
    writer.WriteStartTag(*this);
}

Element::Element(Writer& writer, const char* name, Attributes&& attributes)
    : writer(writer), name(name), attributes(std::move(attributes)), outer(nullptr)
{
    writer.WriteStartTag(*this);
}

Element::Element(Writer& writer, const char* name, std::span<const AttributeView> attributes)
    : writer(writer), name(name), outer(nullptr)
{
    writer.WriteStartTag(*this, attributes);
}

Element::Element(Stream& stream, const char* name, const Attributes& attributes)
    : Element(stream.GetWriter(), name, attributes)
{
}

Element::Element(Writer& writer, const char* name, AlreadyWritten)
    : writer(writer), name(name), outer(writer.openElement)
{
    // Only links the element in; no start tag is printed, but the destructor still writes the end
    // tag.
    writer.openElement = this;
}

Element::~Element()
{
    // The end tag prints to the stream and may throw. An exception leaving a destructor would end
    // the program, so it is caught and reported here.
    try {
        writer.WriteEndTag(*this);
    } catch (const std::exception& error) {
        ReportCleanupFailure(writer.stream, error.what());
    } catch (...) {
        ReportCleanupFailure(writer.stream, "an unknown failure");
    }
}

}  // namespace XHTML

XHTML::Attributes MakeAttributes(const Pair<String, String>& first, const Pair<String, String>& second)
{
    XHTML::Attributes attributes(first);
    // As with the first pair, an empty name adds nothing. If both pairs have the same name,
    // emplace keeps the first value.
    if (!second.first.empty())
        attributes.emplace(second.first, second.second);
    return attributes;
}

}  // namespace Util
