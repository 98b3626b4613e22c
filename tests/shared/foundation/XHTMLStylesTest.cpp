/*
 * These tests cover inline styles, the style table in a page's head, and the content calls of the
 * writer: headings, character references, raw markup, identifiers, links and times. Most content
 * tests go through BodyWritten, which runs a callback on a memory stream and returns the bytes, so
 * the same calls can be compared across formats. The link test needs a real file, since links are
 * written relative to the page's folder. Style table changes have to be made before the first
 * content, which brings out the head.
 */
#include "foundation/File.h"
#include "foundation/TimeStamp.h"
#include "foundation/XHTML.h"
#include "MemoryStream.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using TestSupport::MemoryStream;
using Util::String;
using Util::XHTML::Attributes;
using Util::XHTML::Style;

// The callback gets the writer of a fresh stream in the given format, so heading counters and
// other writer state start anew with each call.
template <class Write>
std::string BodyWritten(int format, Write write)
{
    MemoryStream stream(format);
    stream.GetWriter().headWritten = true;  // no declaration or head: only what the calls write
    write(stream.GetWriter());
    stream.Close();
    return stream.bytes;
}

TEST(XHTMLStyle, ParsesAndWritesTheInlineForm)
{
    // Properties come out sorted by name, and the last of two equal names wins. The space before
    // margin stays part of the name and so sorts ahead of the letters. A piece without a colon, or
    // with a second one as in the url value, is dropped while the rest is kept.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"color:red;font-weight:bold", "color:red;font-weight:bold"},
        {"font-weight:bold;color:red", "color:red;font-weight:bold"},
        {"color:red; margin:0", " margin:0;color:red"},
        {"color:red;color:blue", "color:blue"},
        {"background:url(http://x);color:red", "color:red"},
        {"color;x:1", "x:1"},
        {"", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Style::Parse(entry.text).ToString(), entry.written) << entry.text;
    EXPECT_EQ(Style::Parse("a:1;b:2").Get("b"), "2");
    EXPECT_EQ(Style::Parse("a:1").Get("c"), "");
    // The second style wins where both set a property, so a becomes 2.
    EXPECT_EQ(Util::XHTML::MergeStyles(Style("a", "1"), Style::Parse("a:2;b:3")).ToString(), "a:2;b:3");
}

TEST(XHTMLStyle, AddingStylesToAttributes)
{
    const Attributes left = Util::MakeAttributes({"class", "c"}, {"style", "text-align:left"});
    // AddDefaultStyle lets the existing text-align stand, while AddStyle replaces it. Properties
    // that do not clash are merged in both the bold case and the built-in rules tested below.
    EXPECT_EQ(Util::XHTML::AddDefaultStyle(left, Style::Center).at("style"), "text-align:left");
    EXPECT_EQ(Util::XHTML::AddStyle(left, Style::Center).at("style"), "text-align:center");
    EXPECT_EQ(Util::XHTML::AddStyle(left, Style::Bold).at("style"), "font-weight:bold;text-align:left");
    EXPECT_EQ(Util::XHTML::AddStyle(left, Style()).at("class"), "c");

    const Attributes plain("id", "x");
    EXPECT_EQ(Util::XHTML::AddStyle(plain, Style()), plain) << "no style attribute is added for an empty style";
    EXPECT_EQ(Util::XHTML::AddDefaultStyle(plain, Style::NoWrap).at("style"), "white-space:nowrap");
    EXPECT_TRUE(Style().GetAttributes().empty());
    EXPECT_EQ(Style::Italic.GetAttributes(), Attributes("style", "font-style:italic"));
    const Style& alignment = Style::Right;
    EXPECT_TRUE(&alignment == &Style::Right && &alignment != &Style::Left);
}

TEST(XHTMLStyle, TheStyleTableChangesBeforeTheHead)
{
    MemoryStream stream(Util::Stream::FORMAT_XHTML);
    Util::XHTML::Writer& writer = stream.GetWriter();
    // This adds to the built-in body rule and does not replace it, as the Ivory background is
    // still there in the check below.
    writer.SetStyle("body", Style("color", "navy"));
    writer.SetFontFamily("Arial");
    writer.SetStyle("p.note", Style::Italic);
    // The selector is matched as the whole text "td,th", and removing one that is not in the table
    // does nothing.
    writer.RemoveStyle("td,th");
    writer.RemoveStyle("no such selector");
    writer.SetTitle("Report");
    const auto& styles = writer.GetStyles();
    EXPECT_EQ(styles.at("body").ToString(), "background-color:Ivory;color:navy;font-family:Arial");
    EXPECT_EQ(styles.at("p.note").ToString(), "font-style:italic");
    EXPECT_EQ(styles.count("td,th"), 0u);
    // The first content makes the writer put out the head, with the title and style table as they
    // are by now.
    writer.WriteText("x");
    stream.Close();
    EXPECT_NE(stream.bytes.find("<title>Report</title>"), std::string::npos);
    EXPECT_NE(stream.bytes.find("p.note { font-style : italic}"), std::string::npos);
    EXPECT_EQ(stream.bytes.find("td,th"), std::string::npos);

    writer.Reset();
    EXPECT_EQ(writer.GetStyles().at("body").Get("color"), "") << "a reset brings the built-in rules back";
}

TEST(XHTMLContent, HeadingsAreNumberedFromTheirCounters)
{
    // A heading raises its own level and clears the deeper ones, so d restarts at 2.1 after c.
    // Level one counts as 1 from the start, which gives a 1.1 and makes c number 2. A skipped
    // level shows as zero: g follows f directly and gets 3.0.1. Levels 7 and 0 print no number,
    // and by the time j is written the counters are back at zero, giving 0.1.
    const std::string text = BodyWritten(Util::Stream::FORMAT_XML, [](Util::XHTML::Writer& writer) {
        writer.WriteHeading(2, "a");
        writer.WriteHeading(2, "b");
        writer.WriteHeading(1, "c");
        writer.WriteHeading(2, "d");
        writer.WriteHeading(3, "e");
        writer.WriteHeading(1, "f");
        writer.WriteHeading(3, "g");
        writer.WriteHeading(7, "h");
        writer.WriteHeading(0, "i");
        writer.WriteHeading(2, "j");
    });
    EXPECT_EQ(text, "<h2>1.1 a</h2>\r\n<h2>1.2 b</h2>\r\n<h1>2 c</h1>\r\n<h2>2.1 d</h2>\r\n<h3>2.1.1 e</h3>\r\n"
                    "<h1>3 f</h1>\r\n<h3>3.0.1 g</h3>\r\n<h7>h</h7>\r\n<h0>i</h0>\r\n<h2>0.1 j</h2>\r\n");
}

TEST(XHTMLContent, CharacterReferencesByFormat)
{
    // 233 has an HTML name, used in XHTML, but plain XML does not define that name and gets the
    // number. 0x1F600 has no name, so both formats write it in decimal as 128512. The text format
    // writes neither character.
    auto eacute = [](Util::XHTML::Writer& writer) {
        Util::XHTML::Element p(writer, "p");
        writer.WriteText("caf");
        writer.WriteEntity(233);
        writer.WriteEntity(0x1F600);
    };
    EXPECT_EQ(BodyWritten(Util::Stream::FORMAT_XHTML, eacute), "<p>caf &eacute; &#128512;</p>\r\n");
    EXPECT_EQ(BodyWritten(Util::Stream::FORMAT_XML, eacute), "<p>caf &#233; &#128512;</p>\r\n");
    EXPECT_EQ(BodyWritten(Util::Stream::FORMAT_TEXT, eacute), "caf\r\n");
    const struct {
        int code;
        const char* name;
    } names[] = {{160, "nbsp"}, {255, "yuml"}, {34, "quot"}, {8364, "euro"}, {962, "sigmaf"}, {9830, "diams"},
                 {65, nullptr}, {161 + 95, nullptr}, {0, nullptr}};
    // 161 + 95 is 256, just past the named block that ends at 255. A missing name becomes "-" on
    // both sides, since a std::string cannot be built from a null pointer.
    for (const auto& entry : names) {
        const char* name = Util::XHTML::EntityName(entry.code);
        EXPECT_EQ(name ? std::string(name) : "-", entry.name ? entry.name : "-") << entry.code;
    }
}

TEST(XHTMLContent, RawMarkupIsCheckedFirst)
{
    MemoryStream stream(Util::Stream::FORMAT_XML);
    stream.GetWriter().headWritten = true;
    try {
        stream.GetWriter().WriteMarkup("<b>open");
        ADD_FAILURE() << "no exception";
    } catch (const Util::Exception& error) {
        // Searching backwards from position 0 can only match at the start, so this tests the
        // beginning of the message and leaves the parser's own details open.
        EXPECT_EQ(std::string(error.GetMessage()).rfind("Failed to write the string \"<b>open\".\nFailed to load XML fragment", 0),
                  0u) << error.GetMessage();
    }
    EXPECT_THROW(stream.GetWriter().WriteMarkup("<i>x</b>"), Util::Exception);
    stream.Close();
    // Neither rejected fragment left a byte behind, so the check comes before any output.
    EXPECT_EQ(stream.bytes, "");
    MemoryStream good(Util::Stream::FORMAT_XML);
    good.GetWriter().headWritten = true;
    good.GetWriter().WriteMarkup("plain <i>x</i> &amp; y");
    good.Close();
    EXPECT_EQ(good.bytes, "plain <i>x</i> &amp; y\r\n");
}

TEST(XHTMLContent, Identifiers)
{
    // A leading digit is kept behind an added underscore, but a leading hyphen is replaced by one.
    // Each other unsuitable byte becomes an underscore, so the 0xE9 and the exclamation mark give
    // two.
    const struct {
        const char* text;
        const char* identifier;
    } cases[] = {
        {"1st section", "_1st_section"}, {"-x-y", "_x-y"}, {"a:b_c", "a:b_c"}, {"caf\xE9!", "caf__"}, {"", ""},
    };
    for (const auto& entry : cases) {
        // MakeIdentifier rewrites its argument in place and returns the new length, so each case
        // needs its own copy.
        String text = entry.text;
        EXPECT_EQ(Util::XHTML::MakeIdentifier(text), static_cast<int>(std::string(entry.identifier).size()));
        EXPECT_EQ(text, entry.identifier);
    }
}

TEST(XHTMLContent, LinksRulesTimesAndRelativeNames)
{
    const auto folder = TestSupport::MakeScratchFolder("xhtml-links");
    std::filesystem::create_directories(folder / "docs");
    TestSupport::WriteFile(folder / "docs" / "manual.txt", "");
    {
        Util::File page((folder / "out.xml").c_str(), Util::Stream::CREATE);
        Util::XHTML::Writer& writer = page.GetWriter();
        writer.headWritten = true;
        // Without a text the link shows the bare file name. In the next call the given href takes
        // precedence over the path.
        writer.WriteLink((folder / "docs" / "manual.txt").c_str());
        writer.WriteLink("/elsewhere/x.txt", "X", Attributes("href", "kept"));
        writer.WriteRelativeName((folder / "docs" / "manual.txt").c_str());
        writer.WriteRule();
        writer.WriteTimeStamp(Util::TimeStamp(2024, 3, 9, 14, 5, 0));
        page.Close();
    }
    // The page is closed and destroyed by now, so the whole output can be read back.
    std::ifstream in(folder / "out.xml");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text, "<a href=\"docs/manual.txt\">manual.txt</a>\r\n"
                    "<a href=\"kept\">X</a>\r\n"
                    "docs/manual.txt\r\n"
                    "<hr />\r\n"
                    "<span style=\"white-space:nowrap\">2024-03-09</span>\r\n"
                    "14:05\r\n");
    // In text a rule is just a line end: the first finishes the line with "a" and the second
    // leaves an empty line.
    EXPECT_EQ(BodyWritten(Util::Stream::FORMAT_TEXT, [](Util::XHTML::Writer& w) {
                  w.GetStream().Print("a");
                  w.WriteRule();
                  w.WriteRule();
              }),
              "a\r\n\r\n");
}

}  // namespace
