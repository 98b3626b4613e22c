/*
 * These tests check the collapsible sections of a report as written to XHTML, XML and plain text.
 * A Section writes its opening markup when constructed and its end when destroyed, so the braces
 * in the tests decide where each one closes. Section numbers come from a counter that outlives a
 * single document, so expected numbers are worked out from the first one found in the output and
 * never fixed.
 */
#include "foundation/XHTMLSection.h"

#include "MemoryStream.h"
#include "ReportText.h"
#include "support/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Util::XHTML;
using TestSupport::MemoryStream;
using TestSupport::Thrown;
using TestSupport::WithoutCR;

namespace {

// The section numbers of a page, in order.
std::vector<int> ButtonNumbers(const std::string& page)
{
    // Entry 1 of each match is the captured digits, which is what stoi needs.
    std::vector<int> numbers;
    for (const std::vector<std::string>& button : TestSupport::RegexFindAll(page, "id=\"Button([0-9]+)\""))
        numbers.push_back(std::stoi(button[1]));
    return numbers;
}

}  // namespace

TEST(XHTMLSection, NumbersRunOnAcrossDocuments)
{
    MemoryStream first(MemoryStream::FORMAT_XHTML);
    { Section a(first.GetWriter(), "A", false); }
    { Section b(first.GetWriter(), "B", true); }
    first.Close();
    MemoryStream second(MemoryStream::FORMAT_XHTML);
    { Section c(second.GetWriter(), "C", false); }
    second.Close();

    const std::vector<int> one = ButtonNumbers(first.bytes), two = ButtonNumbers(second.bytes);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(one[1], one[0] + 1);
    EXPECT_EQ(two[0], one[1] + 1);
}

TEST(XHTMLSection, CollapsedAndExpandedMarkup)
{
    MemoryStream stream(MemoryStream::FORMAT_XML);
    Writer& writer = stream.GetWriter();
    int n = 0;
    {
        Section collapsed(writer, "Results", false);
        writer.WriteElement("p", "inside");
        // The button is already in the stream's bytes while the section is open, so its number can
        // be read here. The nested section then gets n + 1.
        n = ButtonNumbers(stream.bytes).at(0);
        Section expanded(writer, "", true);
    }
    stream.Close();
    // #1 and #2 stand for the two section numbers and are filled in below. The script warning
    // follows only the first section, and the section with an empty title gets a button but no
    // title element.
    std::string expected = R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<p style="text-align:left">
    <span class="box" id="Button#1" onclick="return expand(#1,-1);" title="Click to expand section.">+</span>
    <span class="togglesectiontitle" id="Title#1" onclick="return expand(#1,-1);" title="Click to expand section.">Results ...</span>
</p>
<noscript>
    <p>
        <div class="errorwarningbox">
            <span class="warningbox">Warning:</span>
            <span class="warningtext">You must enable active content (javascript) to view the above section.</span>
        </div>
    </p>
    <br />
</noscript>
<span class="collapsed" id="Section#1">
    <p>inside</p>
    <p style="text-align:left">
        <span class="box" id="Button#2" onclick="return expand(#2,-1);" title="Click to collapse section.">-</span>
    </p>
    <span class="collapsed" id="Section#2" />
</span>
)";
    expected = TestSupport::RegexReplace(expected, "#1", std::to_string(n));
    expected = TestSupport::RegexReplace(expected, "#2", std::to_string(n + 1));
    // Carriage returns are stripped because the literal has plain newlines.
    EXPECT_EQ(WithoutCR(stream.bytes), expected);
}

TEST(XHTMLSection, TextFormIsAnIndentedBlock)
{
    MemoryStream stream(MemoryStream::FORMAT_TEXT);
    Writer& writer = stream.GetWriter();
    {
        Section section(writer, "Results", false);
        writer.WriteText("first\n");
        writer.WriteText("second\n");
    }
    writer.WriteText("after\n");
    // The title stands at the margin and the contents are indented by four spaces, including the
    // otherwise blank line under the title. Once the section is destroyed, "after" is back at the
    // margin.
    EXPECT_EQ(WithoutCR(stream.bytes), "\nResults\n    \n    first\n    second\nafter\n");
}
