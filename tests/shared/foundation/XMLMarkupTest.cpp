/*
 * Checks how markup is written and read back: text is sent through a stream's writer and compared
 * byte for byte, then parsed again to see that nothing was lost. Further tests parse small
 * documents and compare the markup, child lookups and file paths their elements give, with null
 * elements as the edge case. The two helpers build the written text, and each closes its elements
 * before it closes the stream and takes the text.
 */
#include "foundation/BufferStream.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using Util::String;
using Util::XMLDoc;

std::string TextAsXml(const char* text, int format = Util::Stream::FORMAT_XML)
{
    Util::BufferStream stream(0, Util::Stream::CREATE | static_cast<unsigned>(format));
    // Marks the head as done, so the result starts at the p element and the cases can compare the
    // whole output.
    stream.GetWriter().headWritten = true;
    {
        // The inner scope destroys p, which writes its end tag, before the stream is closed.
        Util::XHTML::Element p(stream.GetWriter(), "p");
        Util::WriteXmlText(stream.GetWriter(), text);
    }
    stream.Close();
    return stream.GetText();
}

TEST(XMLText, MultiByteAndLatinOneCharactersBecomeReferences)
{
    // A valid UTF-8 sequence becomes one reference: C3 A9 gives 233, as does a lone E9. Bytes that
    // form no valid sequence, such as the overlong C0 80 or the surrogate ED A0 80, become one
    // reference each.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"caf\xC3\xA9", "<p>caf&#233;</p>\r\n"},
        {"caf\xE9", "<p>caf&#233;</p>\r\n"},
        {"\xE9t\xE9", "<p>&#233;t&#233;</p>\r\n"},
        {"\xF0\x9F\x98\x80!", "<p>&#128512;!</p>\r\n"},
        {"\xE2\x82\xAC 5 & <6>", "<p>&#8364; 5 &amp; &lt;6&gt;</p>\r\n"},
        {"\xC3", "<p>&#195;</p>\r\n"},
        {"\xC0\x80", "<p>&#192;&#128;</p>\r\n"},
        {"\xED\xA0\x80", "<p>&#237;&#160;&#128;</p>\r\n"},
        {"plain", "<p>plain</p>\r\n"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TextAsXml(entry.text), entry.written) << testing::PrintToString(entry.text);
    EXPECT_EQ(TextAsXml("caf\xE9", Util::Stream::FORMAT_XHTML), "<p>caf&eacute;</p>\r\n");
}

// The writer's document, an element indented inside another, holding text
// as its attribute and as its content.
std::string NestedAsXml(const std::string& text)
{
    Util::BufferStream stream(0, Util::Stream::CREATE | static_cast<unsigned>(Util::Stream::FORMAT_XML));
    {
        Util::XHTML::Element outer(stream.GetWriter(), "outer");
        // Declared after outer and so destroyed first, which puts its end tag inside outer.
        Util::XHTML::Element inner(stream.GetWriter(), "inner", Util::XHTML::Attributes("name", text));
        stream.GetWriter().WriteText(text.c_str());
    }
    stream.Close();
    return stream.GetText();
}

// Every text comes back from a written document byte for byte, as an
// attribute and as an element's content, and writing what was read writes
// the same bytes again: nothing grows at each save.
TEST(XMLText, TextsComeBackAsWrittenAndWriteTheSameAgain)
{
    const std::string texts[] = {
        "C  D", "C\tD", " C D ", "  lead", "trail\t ", "line\nbreak", "two\r\nlines\n", "\x01\x1F control",
        "\nstarts", "a & <b> \"c\" 'd'",
    };
    for (const std::string& text : texts) {
        const std::string written = NestedAsXml(text);
        XMLDoc doc;
        doc.Parse(written.c_str());
        const Util::XMLElement inner = doc.GetRoot().FindChild("inner");
        EXPECT_EQ(inner.GetAttribute("name"), text) << written;
        EXPECT_EQ(inner.GetText(), text) << written;
        EXPECT_EQ(NestedAsXml(inner.GetText()), written);
        // The count stays 4 even for texts with line breaks of their own, so those must be written
        // as references and not raw.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4) << written;
    }
}

TEST(XMLElementMarkup, InnerAndOuterMarkup)
{
    XMLDoc document;
    document.Parse("<root><item z=\"1\" a=\"&quot;2\"><b>x</b><!-- note --> tail </item><empty k=\"v\"/></root>");
    const Util::XMLElement item = document.GetRoot().FindChild("item");
    const String outer = item.GetInnerXml(true);
    // Attributes come out sorted by name, a before z, and a value holding a double quote is put in
    // single quotes. Text is trimmed, while the comment keeps its blanks and gains one on each
    // side.
    EXPECT_EQ(outer, "<item a='\"2' z=\"1\">\r\n    <b>x</b>\r\n    <!--  note  -->\r\n    tail\r\n</item>\r\n");
    EXPECT_EQ(item.GetInnerXml(false), "\r\n    <b>x</b>\r\n    <!--  note  -->\r\n    tail\r\n");

    const Util::XMLElement empty = document.GetRoot().FindChild("empty");
    EXPECT_EQ(empty.GetInnerXml(false), "");
    EXPECT_EQ(empty.GetInnerXml(true), "<empty k=\"v\" />\r\n");
    EXPECT_EQ(Util::XMLElement().GetInnerXml(true), "");
    EXPECT_EQ(Util::XMLElement().GetInnerXml(false), "");
}

TEST(XMLElementMarkup, RootChildrenAndPaths)
{
    const auto folder = TestSupport::MakeScratchFolder("xml-paths");
    TestSupport::WriteFile(folder / "m.xml", "<m><file>sub\\a.txt</file><abs>/etc/x</abs><none/></m>");
    XMLDoc loaded;
    loaded.Load((folder / "m.xml").c_str());
    const Util::XMLElement file = loaded.GetRoot().FindChild("file");
    // A relative path is taken from the folder of the loaded file, with the backslash read as a
    // separator.
    EXPECT_EQ(file.GetPath(), (folder / "sub" / "a.txt").string());
    EXPECT_EQ(loaded.GetRoot().FindChild("abs").GetPath(), "/etc/x");
    // An empty text adds nothing, which leaves the folder itself.
    EXPECT_EQ(loaded.GetRoot().FindChild("none").GetPath(), folder.string());
    EXPECT_TRUE(file.GetRoot() == loaded.GetRoot());
    EXPECT_TRUE(loaded.GetRoot().HasChild("abs"));
    EXPECT_FALSE(loaded.GetRoot().HasChild("ABS"));
    EXPECT_FALSE(Util::XMLElement().HasChild("abs"));
    EXPECT_TRUE(Util::XMLElement().GetRoot().IsNull());

    XMLDoc parsed;
    parsed.Parse("<m>sub\\a.txt</m>");
    // A parsed text has no file, so its relative path depends on the current directory; this must
    // stand before GetPath is called.
    Util::PushDir inFolder(folder.c_str());
    EXPECT_EQ(parsed.GetRoot().GetPath(), (folder / "sub" / "a.txt").string());
}

}  // namespace
