#include "foundation/XHTML.h"

#include "foundation/Stream.h"

namespace Util {

namespace XHTML {

namespace {

bool IsHeading(const String& name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '0' && name[1] <= '9';
}

bool IsEmptyElementName(const String& name)
{
    static const char* const names[] = {"area", "base", "basefont", "br", "col", "frame", "hr",
                                        "img", "input", "isindex", "link", "meta", "param"};
    return FindString(name.c_str(), names, static_cast<int>(std::size(names))) >= 0;
}

bool EndsLineInText(const String& name)
{
    static const char* const names[] = {"br", "p", "h1", "h2", "h3", "h4", "h5", "h6", "div"};
    return FindString(name.c_str(), names, static_cast<int>(std::size(names))) >= 0;
}

bool IsMarkupFormat(int format)
{
    return format >= Stream::FORMAT_XML && format <= Stream::FORMAT_COLOURED;
}

}  // namespace

Attributes::Attributes(const String& name, const String& value)
{
    if (!name.empty())
        emplace(name, value);
}

Attributes::Attributes(const Pair<String, String>& attribute) : Attributes(attribute.first, attribute.second) {}

Attributes Attributes::Merge(const Attributes& first, const Attributes& second)
{
    Attributes merged(first);
    merged.insert(second.begin(), second.end());
    return merged;
}

const Attributes& Attributes::Empty()
{
    static const Attributes empty;
    return empty;
}

String Escape(const char* text, char quote)
{
    String escaped;
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default:
            if (quote && *p == quote)
                escaped += quote == '\'' ? "&#39;" : "&quot;";
            else
                escaped += *p;
        }
    }
    return escaped;
}

Writer::Writer(Stream& stream) : stream(stream)
{
    Reset();
}

void Writer::Reset()
{
    headWritten = false;
    title = "HTML";
    openElement = nullptr;
    htmlElement = nullptr;
    bodyElement = nullptr;
    pendingAnchor = 0;
}

void Writer::BeginDocument()
{
    if (headWritten)
        return;
    headWritten = true;
    if (stream.GetFormat() == Stream::FORMAT_XML) {
        stream.PrintLine("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
    } else if (stream.GetFormat() == Stream::FORMAT_XHTML) {
        stream.PrintLine("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">");
        htmlElement = new Element(*this, "html", Attributes("xmlns", "http://www.w3.org/1999/xhtml"));
        {
            Element head(*this, "head");
            WriteElement("meta", nullptr,
                         MakeAttributes({"content", "text/html; charset=us-ascii"}, {"http-equiv", "content-type"}));
            WriteElement("title", title.c_str());
        }
        bodyElement = new Element(*this, "body", MakeAttributes({"onload", "onLoad()"}, {"onunload", "onUnload()"}));
    }
}

void Writer::FlushText()
{
    BeginDocument();
    if (state != 2) {
        if (openElement)
            stream.Indent();
        pendingText.Trim();
        if (!pendingText.empty()) {
            stream.PrintLine(pendingText.c_str());
            pendingText.clear();
        }
    }
    state = 2;
}

void Writer::WriteText(const char* text)
{
    if (!text || !*text)
        return;
    if (!IsMarkupFormat(stream.GetFormat())) {
        stream.Print(text);
        return;
    }
    BeginDocument();
    if (state == 0 || state == 1) {
        state = 1;
        pendingText += ' ';
        pendingText += Escape(text);
    } else {
        stream.PrintLine(Escape(text).c_str());
    }
}

void Writer::WriteElement(const char* name, const char* text, const Attributes& attributes)
{
    Element element(*this, name, attributes);
    WriteText(text);
}

void Writer::WriteComment(const char* text)
{
    const int format = stream.GetFormat();
    if (format != Stream::FORMAT_XML && format != Stream::FORMAT_XHTML)
        return;
    FlushText();
    stream.Printf("<!-- %s -->\n", Escape(text).c_str());
}

void Writer::EndDocument()
{
    if (!stream.IsOpen())
        return;
    while (openElement && openElement != bodyElement && openElement != htmlElement)
        delete openElement;
    delete bodyElement;
    delete htmlElement;
    bodyElement = nullptr;
    htmlElement = nullptr;
    headWritten = false;
}

Element::Element(Writer& writer, const char* name, const Attributes& attributes)
    : writer(writer), name(name), attributes(attributes), outer(writer.openElement)
{
    Stream& stream = writer.stream;
    const int format = stream.GetFormat();
    if (IsMarkupFormat(format)) {
        writer.FlushText();
        if (writer.pendingAnchor != 0 && !this->attributes.count("id")) {
            this->attributes["id"] = String::Format("A%d", writer.pendingAnchor);
            writer.pendingAnchor = 0;
        }
        String tag = "<" + this->name;
        for (const auto& [attribute, value] : this->attributes) {
            const char quote = value.find('"') == String::npos ? '"' : '\'';
            tag += String::Format(" %s=%c%s%c", attribute.c_str(), quote, Escape(value.c_str(), quote).c_str(), quote);
        }
        stream.Print(tag.c_str());
        writer.tagEnd = stream.GetPendingLine().size();
        stream.Print(">");
        writer.state = 0;
    } else if ((format == Stream::FORMAT_TEXT || format == Stream::FORMAT_NONE) && IsHeading(this->name) &&
               stream.GetIndent() > 0) {
        stream.Unindent();
    }
    writer.openElement = this;
}

Element::~Element()
{
    Stream& stream = writer.stream;
    bool inStack = false;
    for (Element* element = writer.openElement; element; element = element->outer)
        inStack = inStack || element == this;
    if (!inStack || !stream.IsOpen())
        return;
    try {
        const int format = stream.GetFormat();
        if (IsMarkupFormat(format)) {
            writer.pendingText.Trim();
            const bool closeTogether =
                writer.state == 1 || (writer.state == 0 && format == Stream::FORMAT_XHTML && !IsEmptyElementName(name));
            if (closeTogether) {
                stream.Printf("%s</%s>\n", writer.pendingText.c_str(), name.c_str());
                writer.pendingText.clear();
            } else if (writer.state == 2) {
                stream.Unindent();
                stream.Printf("</%s>\n", name.c_str());
            } else {
                stream.TruncateLine(writer.tagEnd);
                stream.Print(" />\n");
            }
            writer.state = 2;
        } else if (EndsLineInText(name)) {
            stream.EndLine();
            if ((format == Stream::FORMAT_TEXT || format == Stream::FORMAT_NONE) && IsHeading(name))
                stream.Indent();
        }
    } catch (...) {
        // An end tag that cannot be written is lost with the stream's other output.
    }
    writer.openElement = outer;
}

}  // namespace XHTML

XHTML::Attributes MakeAttributes(const Pair<String, String>& first, const Pair<String, String>& second)
{
    XHTML::Attributes attributes(first);
    attributes.emplace(second.first, second.second);
    return attributes;
}

}  // namespace Util
