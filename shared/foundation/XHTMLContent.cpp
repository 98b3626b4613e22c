// The writer's further content: numbered headings, rules, character references,
// time stamps, links to files, relative names, checked raw markup and element
// identifiers.

#include "foundation/XHTML.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/Stream.h"
#include "foundation/TimeStamp.h"
#include "foundation/XML.h"

#include <algorithm>
#include <iterator>

namespace Util::XHTML {
namespace {

// One per entry of headingCounters, for levels 0 to 6, so a level that passes the check is a valid
// index.
constexpr unsigned headingLevels = 7;

// Plain range tests do not depend on the locale and accept negative char values, which isalnum
// does not.
bool IsAsciiLetterOrDigit(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

}  // namespace

void Writer::WriteHeading(unsigned level, const char* text, const Attributes& attributes)
{
    String heading = text ? text : "";
    if (Check(level < headingLevels)) {
        ++headingCounters[level];
        String number;
        // With counters 1 and 2 at levels 1 and 2, a first level 3 heading gets "1.2.1"; level 0
        // skips the loop and stays without a number.
        for (unsigned n = 1; n <= level; ++n)
            number += (n > 1 ? "." : "") + String::Format("%d", headingCounters[n]);
        // Deeper numbering starts again under the new heading; for level 6 the range is empty.
        std::fill(std::begin(headingCounters) + level + 1, std::end(headingCounters), 0);
        if (!number.empty())
            heading = number + " " + heading;
    }
    WriteElement(String::Format("h%u", level).c_str(), heading.c_str(), attributes);
}

void Writer::WriteRule(const Attributes& attributes)
{
    if (Format() >= Stream::FORMAT_XML && Format() <= Stream::FORMAT_CSV)
        WriteElement("hr", nullptr, attributes);
    else
        stream.EndLine();
}

void Writer::WriteEntity(int code)
{
    const int format = Format();
    if (format != Stream::FORMAT_XML && format != Stream::FORMAT_XHTML && format != Stream::FORMAT_COLOURED)
        return;
    // Added as ready markup, since WriteText would escape the "&" of the reference.
    WriteContent(EntityReference(code));
}

String Writer::EntityReference(int code) const
{
    // Code 233 gives "&eacute;" in XHTML and "&#233;" in XML, which predefines only five names;
    // coloured markup gets "&amp;#233;".
    const char* name = Format() == Stream::FORMAT_XHTML ? EntityName(code) : nullptr;
    const String reference = name ? String::Format("&%s;", name) : String::Format("&#%d;", code);
    // Coloured markup shows the reference as text.
    return Format() == Stream::FORMAT_COLOURED ? Escape(reference.c_str()) : reference;
}

void Writer::WriteTimeStamp(const TimeStamp& stamp)
{
    WriteElement("span", stamp.Format("%Y-%m-%d").c_str(), Style::NoWrap.GetAttributes());
    WriteText(stamp.Format("%H:%M").c_str());
}

void Writer::WriteLink(const FileName& file, const char* text, const Attributes& attributes)
{
    // Merge keeps the first set's entries, so an "href" among the caller's attributes wins over
    // the link to the file.
    const Attributes withTarget = Attributes::Merge(attributes, Attributes("href", MakeLink(file)));
    const String shown = text ? String(text) : String(file.GetFileName());
    WriteElement("a", shown.c_str(), withTarget);
}

void Writer::WriteRelativeName(const FileName& file)
{
    const File* target = dynamic_cast<const File*>(&stream);
    const String name = target ? String(file.MakeRelative(target->GetName())) : String(file);
    WriteText(name.c_str());
}

void Writer::WriteMarkup(const char* text)
{
    const String markup = text ? text : "";
    try {
        XMLDoc check;
        // The added root lets plain text, or several elements side by side, pass as one document;
        // it is not printed.
        check.Parse("<doc>" + markup + "</doc>");
    } catch (const Exception& error) {
        throw Exception(
            String::Format("Failed to write the string \"%s\".\n%s", markup.c_str(), error.GetMessage()).c_str());
    }
    FlushText();
    stream.Print(markup.c_str());
}

int MakeIdentifier(String& text)
{
    if (text.empty())
        return 0;
    // Done before the loop, which then meets "_" first: "1-a b" becomes "_1-a_b", length 6.
    // Different texts can end up the same: "a b" and "a.b" both give "a_b".
    if (text[0] >= '0' && text[0] <= '9')
        text.insert(text.begin(), '_');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const bool keeps = IsAsciiLetterOrDigit(ch) || ch == ':' || ch == '_' || (ch == '-' && i > 0);
        if (!keeps)
            text[i] = '_';
    }
    return static_cast<int>(text.size());
}

}  // namespace Util::XHTML
