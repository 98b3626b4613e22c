/*
 * Writes a section that a reader can fold: a line with button and title, then a body that stays
 * open while the Section object lives. In markup the constructor draws a number, puts it into the
 * ids and click calls the page's script relies on, and leaves the body element open for the
 * destructor to close. In other formats it writes the title and indents the stream until the
 * destructor takes the indent back. Nested sections must therefore end in reverse order.
 */
#include "foundation/XHTMLSection.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <atomic>
#include <cstdint>

namespace Util {
namespace XHTML {
namespace {

// Numbers run on across documents: a page's script finds its sections by them.
std::atomic<std::uint32_t> sectionCounter{0};

Attributes ToggleAttributes(const char* className, unsigned number, const char* idPrefix, const char* tooltip)
{
    Attributes attributes("class", className);
    attributes["id"] = String::Format("%s%u", idPrefix, number);
    // For section 7 this is "return expand(7,-1);", where -1 asks the script to toggle.
    attributes["onclick"] = String::Format("return expand(%u,-1);", number);
    attributes["title"] = tooltip;
    return attributes;
}

}  // namespace

Section::Section(Writer& writer, const char* title, bool expanded) : writer(writer)
{
    if (!writer.IsMarkup()) {
        writer.WriteText("\n");
        writer.WriteText(title);
        writer.GetStream().Indent();
        writer.WriteText("\n");
        return;
    }
    // The atomic increment answers the new value, so numbers start at 1 and sections written on
    // different threads get different ones.
    const unsigned number = ++sectionCounter;
    const char* tooltip = expanded ? "Click to collapse section." : "Click to expand section.";
    {
        // The enclosing block ends this paragraph before the body begins, so the body follows it
        // instead of nesting in it.
        Element paragraph(writer, "p", Style::Left.GetAttributes());
        writer.WriteElement("span", expanded ? "-" : "+", ToggleAttributes("box", number, "Button", tooltip));
        if (title && *title) {
            writer.WriteElement("span", String::Format("%s ...", title).c_str(),
                                ToggleAttributes("togglesectiontitle", number, "Title", tooltip));
        }
    }
    if (!expanded) {
        Element noscript(writer, "noscript");
        {
            Element paragraph(writer, "p");
            Element box(writer, "div", Attributes("class", "errorwarningbox"));
            writer.WriteElement("span", "Warning:", Attributes("class", "warningbox"));
            writer.WriteElement("span", "You must enable active content (javascript) to view the above section.",
                                Attributes("class", "warningtext"));
        }
        writer.WriteElement("br", nullptr);
    }
    // The body starts collapsed either way: the reader's click, "expand all" or
    // the page's remembered state opens it.
    body = std::make_unique<Element>(writer, "span",
                                     MakeAttributes({"class", "collapsed"}, {"id", String::Format("Section%u", number)}));
}

Section::~Section()
{
    // No body means the constructor took the plain form and indented the stream. The exception is
    // caught because one leaving a destructor would end the program.
    if (!body) {
        try {
            writer.GetStream().Unindent();
        } catch (const std::exception& error) {
            ReportCleanupFailure(writer.GetStream(), error.what());
        }
    }
    body.reset();
}

}  // namespace XHTML
}  // namespace Util
