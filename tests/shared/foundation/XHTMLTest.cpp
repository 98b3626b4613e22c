/*
 * Pins down the exact bytes the writer produces for pages, elements, text, comments and attributes
 * in its formats, and checks that what it writes as XML is read back unchanged by the parser. Most
 * tests hand a callback to Written, which runs it on a writer in memory and returns the bytes
 * after closing the stream; those that need paths or a file on disk use a scratch folder. Line
 * ends are not normalised here, so expected strings spell out the carriage returns. Elements
 * opened as objects close when their scope ends.
 */
#include "foundation/File.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"
#include "MemoryStream.h"
#include "support/Regex.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

using TestSupport::MemoryStream;
using Util::XHTML::Attributes;
using Util::XHTML::Element;

// What a document of the given format holds after the calls of write.
template <class Write>
std::string Written(int format, Write write)
{
    MemoryStream stream(format);
    write(stream.GetWriter());
    stream.Close();
    return stream.bytes;
}

// The head, with its styles and script, and the body tags come from the writer itself; the
// callback supplies the title and one paragraph.
TEST(XHTMLWriter, PageHasHeadStylesScriptAndBody)
{
    std::string page = Written(Util::Stream::FORMAT_XHTML, [](Util::XHTML::Writer& writer) {
        // Set before the first element, because the title stands in the head, ahead of everything
        // in the body.
        writer.title = "Fetch <log>";
        writer.WriteElement("p", "Hello");
    });
    // The page carries the time of writing, so the date is replaced by a fixed word. The pattern
    // demands a date, a time and a numeric zone offset; any other shape stays in place and fails
    // the comparison below.
    page = TestSupport::RegexReplace(page, "content=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\"",
                                     "content=\"DATE\"");
    const std::string head =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
        "    <head>\r\n"
        "        <meta content=\"text/html; charset=us-ascii\" http-equiv=\"content-type\" />\r\n"
        "        <meta content=\"DATE\" name=\"date\" />\r\n"
        "        <title>Fetch &lt;log&gt;</title>\r\n"
        "        <style type=\"text/css\">\r\n"
        "            .box {\r\n"
        "                background-color : white;\r\n"
        "                border : 1px solid black;\r\n";
    EXPECT_EQ(page.substr(0, head.size()), head);
    // These pieces are looked up anywhere in the page, so other style rules and the script's body
    // can change without breaking the test.
    for (const char* rule : {"            .collapsed { display : none}\r\n", "            .expanded {}\r\n",
                             "            }\r\n            td,th {\r\n                border : 1px solid black;\r\n",
                             "        </style>\r\n        <script language=\"javascript\" type=\"text/javascript\">\r\n"
                             "            function getId(id)\r\n"})
        EXPECT_NE(page.find(rule), std::string::npos) << rule;
    const std::string tail =
        "        </script>\r\n"
        "    </head>\r\n"
        "    <body onload=\"onLoad()\" onunload=\"onUnload()\">\r\n"
        "        <p>Hello</p>\r\n"
        "    </body>\r\n"
        "</html>\r\n";
    // Stops the test if the page is shorter than the tail: the unsigned subtraction below would
    // wrap and substr would throw.
    ASSERT_GE(page.size(), tail.size());
    EXPECT_EQ(page.substr(page.size() - tail.size()), tail);

    Util::XMLDoc doc;
    EXPECT_NO_THROW(doc.Parse(page.c_str())) << "the page is well-formed XML, script included";
}

// With a style sheet file set, the page holds a link in place of the style element, and the rules
// are written to that file instead.
TEST(XHTMLWriter, StyleSheetFileIsLinkedRelativeToThePage)
{
    auto folder = TestSupport::MakeScratchFolder("stylesheet");
    // Just the folder of the style sheet is made here; the page's own folder is left to
    // CREATE_DIRECTORIES.
    std::filesystem::create_directories(folder / "styles");
    {
        // The file lives in this block so that it is closed, and both outputs are complete, before
        // they are read below.
        Util::File page((folder / "pages" / "report.html").c_str(), Util::File::CREATE | Util::File::CREATE_DIRECTORIES);
        page.GetWriter().styleSheetFile = (folder / "styles" / "report.css").c_str();
        page.GetWriter().WriteElement("p", "x");
    }
    std::string page = TestSupport::ReadFile(folder / "pages" / "report.html");
    // From pages/report.html the link has to climb one folder and go down into styles.
    EXPECT_NE(page.find("        <link href=\"../styles/report.css\" type=\"text/css\" />\r\n"), std::string::npos);
    EXPECT_EQ(page.find("<style"), std::string::npos);
    std::string css = TestSupport::ReadFile(folder / "styles" / "report.css");
    // rfind with position 0 tests for a prefix. In its own file the style sheet starts at the left
    // margin, not at the indentation it has inside a page.
    EXPECT_EQ(css.rfind(".box {\r\n    background-color : white;\r\n", 0), 0u) << css.substr(0, 80);
    EXPECT_NE(css.find("th {\r\n    background-color : #dcdcdc;\r\n    text-align : center;\r\n}\r\n"), std::string::npos);

    Util::File beside((folder / "pages" / "other.html").c_str(), Util::File::CREATE);
    // Two files in one folder need no path between them.
    EXPECT_EQ(beside.GetWriter().MakeLink((folder / "pages" / "report.html").c_str()), "report.html");
    MemoryStream memory;
    // A memory stream has no folder to be relative to, so the link keeps its path and just the
    // backslash is turned into a slash.
    EXPECT_EQ(memory.GetWriter().MakeLink("dir\\x.css"), "dir/x.css");
}

// One row of the table in the next test. The member write is a plain function pointer, so the
// lambdas given for it must not capture anything.
struct MarkupCase {
    const char* what;
    int format;
    void (*write)(Util::XHTML::Writer&);
    const char* expected;
};

TEST(XHTMLWriter, ElementsTextAndCommentsTakeTheFormsOfTheFormat)
{
    using S = Util::Stream;
    const MarkupCase cases[] = {
        {"empty elements in XML", S::FORMAT_XML,
         [](auto& w) {
             // In XML a null text and an empty one both give a self-closing tag. XHTML treats some
             // elements differently, as EmptyElementsInXhtml shows.
             Element root(w, "a");
             w.WriteElement("br", nullptr);
             w.WriteElement("div", "");
         },
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<a>\r\n    <br />\r\n    <div />\r\n</a>\r\n"},
        {"inline text shares the start tag's line", S::FORMAT_XML,
         [](auto& w) {
             // Two texts in a row are joined by one blank, and without child elements everything
             // stays on one line.
             Element root(w, "a");
             w.WriteText("one");
             w.WriteText("two");
         },
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<a>one two</a>\r\n"},
        {"text before a child gets its own line", S::FORMAT_XML,
         [](auto& w) {
             // The child forces the earlier text off the start tag's line, and the text after the
             // child gets a line of its own as well.
             Element root(w, "a");
             w.WriteText("lead");
             w.WriteElement("b", "x");
             w.WriteText("after");
         },
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<a>\r\n    lead\r\n    <b>x</b>\r\n    after\r\n</a>\r\n"},
        {"escaping and quoting", S::FORMAT_XML,
         [](auto& w) {
             // The quote character is chosen for each value: one with double quotes inside is put
             // in single quotes, and an apostrophe in such a value becomes a reference. Quotes in
             // element text need no escaping.
             w.WriteElement("t", "1 < 2 & \"3\" > 0",
                            Util::MakeAttributes({"q", "say \"hi\""}, {"r", "it's \"x\""}));
         },
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
         "<t q='say \"hi\"' r='it&#39;s \"x\"'>1 &lt; 2 &amp; \"3\" &gt; 0</t>\r\n"},
        {"comments", S::FORMAT_XML,
         [](auto& w) {
             // A comment moves to its own line like a child element, and its text is escaped like
             // other text.
             Element root(w, "a");
             w.WriteComment("note <1>");
         },
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<a>\r\n    <!-- note &lt;1&gt; -->\r\n</a>\r\n"},
        {"anchors", S::FORMAT_XML,
         [](auto& w) {
             // The number is used up by the next element started, so a gets the id A3 and b gets
             // none.
             w.pendingAnchor = 3;
             Element root(w, "a");
             w.WriteElement("b", nullptr);
         },
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<a id=\"A3\">\r\n    <b />\r\n</a>\r\n"},
        {"plain text: headings stand one step left", S::FORMAT_TEXT,
         [](auto& w) {
             // One step is four blanks. The paragraph stands at that step and the heading one step
             // before it, at the margin. Comments leave nothing in plain text.
             w.GetStream().Indent();
             w.WriteElement("h1", "Title");
             w.WriteElement("p", "Body text");
             w.WriteComment("not shown");
         },
         "Title\r\n    Body text\r\n"},
        {"coloured markup", S::FORMAT_COLOURED,
         [](auto& w) { w.WriteElement("b", "x", Attributes("k", "v")); },
         "<span style=\"color:purple\">&lt;b</span> <span style=\"color:red\">k</span>=\""
         "<span style=\"color:navy\">v</span>\"<span style=\"color:purple\">&gt;</span>x"
         "<span style=\"color:purple\">&lt;/b&gt;</span>\r\n"},
    };
    for (const MarkupCase& c : cases)
        EXPECT_EQ(Written(c.format, c.write), c.expected) << c.what;
}

// Attributes given as views, in any order, make the bytes the same attributes
// make from a map, in every format and with an anchor pending.
TEST(XHTMLWriter, AttributeViewsWriteWhatAnAttributeMapWrites)
{
    using S = Util::Stream;
    using Util::XHTML::AttributeView;
    // Covers no attributes, one, several out of name order, characters to be escaped, both kinds
    // of quotes and an empty value. The fourth set has its own id, which meets the pending anchor
    // in half of the runs.
    const std::vector<std::vector<AttributeView>> sets = {
        {},
        {{"name", "Volume"}},
        {{"to", "0x2"}, {"from", "0x1a"}, {"multichannel", "true"}},
        {{"name", "A&B <x>"}, {"kind", "0x40"}, {"id", "0x3"}, {"flags", "0x02000000"}},
        {{"q", "say \"hi\""}, {"r", "it's \"x\""}, {"a", ""}},
    };
    // Four formats, two anchor values and five sets make 40 comparisons.
    for (const int format : {S::FORMAT_XML, S::FORMAT_XHTML, S::FORMAT_COLOURED, S::FORMAT_TEXT})
        for (const int anchor : {0, 5})
            for (const std::vector<AttributeView>& set : sets) {
                // The map sorts by name, so equal bytes below mean that views are put into the
                // same order, whatever order they are given in.
                Attributes map;
                for (const AttributeView& attribute : set)
                    map[Util::String(attribute.name)] = Util::String(attribute.value);
                const auto write = [&](bool views) {
                    return Written(format, [&](Util::XHTML::Writer& w) {
                        Element root(w, "a");
                        // Set after the root has started, or the root would take the anchor and
                        // the element under test would not.
                        w.pendingAnchor = anchor;
                        if (views) {
                            Element element(w, "e", std::span<const AttributeView>(set));
                            w.WriteText("t");
                        } else {
                            Element element(w, "e", map);
                            w.WriteText("t");
                        }
                        Element empty(w, "f", std::span<const AttributeView>(set));
                    });
                };
                EXPECT_EQ(write(true), write(false)) << "format " << format << ", anchor " << anchor << ", "
                                                     << set.size() << " attributes";
            }
}

// XHTML keeps the end tag of an empty div, since a browser reading the page as HTML takes a
// self-closed div for an open one. The br element has no content in HTML and closes itself.
TEST(XHTMLWriter, EmptyElementsInXhtml)
{
    std::string page = Written(Util::Stream::FORMAT_XHTML, [](Util::XHTML::Writer& writer) {
        writer.WriteElement("br", nullptr);
        writer.WriteElement("div", nullptr, Attributes("class", "box"));
    });
    EXPECT_NE(page.find("\r\n        <br />\r\n        <div class=\"box\"></div>\r\n    </body>"), std::string::npos);
}

TEST(XHTMLWriter, AttributeSetsMergeAndSkipEmptyNames)
{
    Attributes merged = Attributes::Merge(Util::MakeAttributes({"a", "1"}, {"b", "2"}),
                                          Util::MakeAttributes({"b", "3"}, {"c", "4"}));
    EXPECT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged["b"], "2") << "the first set's values win";
    EXPECT_EQ(merged["c"], "4");
    // An attribute with an empty name is dropped, so the set stays empty even though a value was
    // given.
    EXPECT_TRUE(Attributes(Util::Pair<Util::String, Util::String>("", "x")).empty());
    // Of the two quote characters, just the one passed as the delimiter is escaped; the other is
    // left as it is.
    EXPECT_EQ(Util::XHTML::Escape("'a\"", '\''), "&#39;a\"");
    EXPECT_EQ(Util::XHTML::Escape("'a\"", '"'), "'a&quot;");
}

// A text escaped exactly reads back byte for byte wherever it stands: alone in
// an element, among the file's layout, inside other text, and as an
// attribute's value.
TEST(XMLRoundTrip, ExactlyEscapedTextReadsBackWhereverItStands)
{
    // Each text holds something a reader could lose: outer or doubled blanks, tabs, line ends,
    // markup characters, both quotes or a byte above 127. XML itself turns a raw carriage return
    // and line feed into a single line feed, and tabs in attribute values into blanks.
    const std::string texts[] = {" Orvane", "Orvane ", "Or  vane", " \t a\r\n ", "a & <b> \"c\" 'd'", " x\xE9 "};
    for (const std::string& text : texts) {
        Util::String escaped;
        // The delimiter is the double quote because the last placing below puts the text into a
        // double-quoted attribute.
        Util::XHTML::AppendExactXmlText(escaped, text, '"');
        const struct {
            std::string xml;
            std::string read;
        } placings[] = {
            {"<e>" + escaped + "</e>", text},
            {"<e>\n    " + escaped + "\n</e>", text},
            {"<e>[" + escaped + "]</e>", "[" + text + "]"},
            {"<e a=\"" + escaped + "\"/>", text},
        };
        for (const auto& placing : placings) {
            Util::XMLDoc doc;
            doc.Parse(placing.xml);
            const Util::XMLElement element = doc.GetRoot();
            // Three placings have no attribute a, and for them the element's text is compared
            // instead.
            EXPECT_EQ(element.GetAttribute("a") ? std::string(element.GetAttribute("a")) : std::string(element.GetText()),
                      placing.read)
                << testing::PrintToString(placing.xml);
        }
    }
}

// An element's text of blanks or tabs alone, which the parser leaves out
// when it stands as references, reads back whole; so does one beside others.
TEST(XMLRoundTrip, AnElementsTextOfBlanksAloneReadsBack)
{
    for (const std::string text : {" ", "     ", " \t "}) {
        for (const bool besideAnother : {false, true}) {
            const std::string xml = Written(Util::Stream::FORMAT_XML, [&](auto& w) {
                Element root(w, "e");
                w.WriteText(text.c_str());
                if (besideAnother)
                    w.WriteText("x");
            });
            Util::XMLDoc doc;
            doc.Parse(xml);
            // No blank is added between the two texts here, since the first already ends in a
            // blank; compare "one two" above.
            EXPECT_EQ(std::string(doc.GetRoot().GetText()), besideAnother ? text + "x" : text)
                << testing::PrintToString(xml);
        }
    }
}

TEST(XMLRoundTrip, AccentedTextReadsBackExactlyAsWritten)
{
    auto folder = TestSupport::MakeScratchFolder("roundtrip");
    std::string path = (folder / "system.ovl").string();
    // A hex escape runs on for as long as hex digits follow, so each one here has to be followed
    // by another kind of character, another escape or the end. The name includes the no-break
    // space and the highest byte.
    const std::string name = "S\xE9jour \xC0 la carte \xA0\xFF";
    {
        // The block ends the root element and then closes the file, in that order, before the
        // bytes are read back.
        Util::File file(path.c_str(), Util::File::CREATE);
        Element root(file, "document");
        file.GetWriter().WriteElement("source", name.c_str(), Attributes("name", name));
    }
    std::string bytes = TestSupport::ReadFile(path);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n", 0), 0u);
    // Finding the name unchanged shows one byte for each character, in line with the encoding the
    // declaration states.
    EXPECT_NE(bytes.find(name), std::string::npos) << "written as Latin-1 bytes";

    Util::XMLDoc doc;
    doc.Load(path.c_str());
    Util::XMLElement source = doc.GetRoot().FindChild("source");
    EXPECT_EQ(source.GetAttribute("name"), name);
    EXPECT_EQ(source.GetText(), name);
}

}  // namespace
