#include "foundation/Exception.h"
#include "foundation/XML.h"
#include "foundation/XMLLimits.h"
#include "support/HostileXml.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string WriteScratchFile(const char* folder, const char* name, const std::string& bytes)
{
    std::string path = (TestSupport::MakeScratchFolder(folder) / name).string();
    TestSupport::WriteFile(path, bytes);
    return path;
}

std::string LoadError(const std::string& path)
{
    Util::XMLDoc doc;
    try {
        doc.Load(path.c_str());
    } catch (const Util::Exception& error) {
        return error.GetMessage();
    }
    return "(no error)";
}

std::string ParseError(const char* text)
{
    Util::XMLDoc doc;
    try {
        doc.Parse(text);
    } catch (const Util::Exception& error) {
        return error.GetMessage();
    }
    return "(no error)";
}

const char* const productDefinition = R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<product name="Kestrel">
  <!-- settings -->
  <folder name="Setup">
    <item name="Volume" size="8" visible="true"/>
    <item name="Balance" size="12x" visible="yes"/>
  </folder>
  <type name="onoff"/>
  <folder name="System">first <b>bold</b> second
    <item name="Volume" size="-3"/>
  </folder>
</product>
)";

class XMLDocTest : public testing::Test {
protected:
    void SetUp() override
    {
        path = WriteScratchFile("xml", "kestrel.xml", productDefinition);
        doc.Load(path.c_str());
        root = doc.GetRoot();
    }

    std::string path;
    Util::XMLDoc doc;
    Util::XMLElement root;
};

TEST_F(XMLDocTest, NamesTheFileItWasLoadedFrom)
{
    EXPECT_EQ(doc.GetFileName(), path);
    EXPECT_EQ(root.GetName(), "product");
    EXPECT_EQ(root.GetFileName(), path);
    EXPECT_EQ(Util::XMLElement().GetName(), "<NULL>");
    EXPECT_EQ(Util::XMLElement().GetFileName(), "<no file>");
}

TEST_F(XMLDocTest, FindsChildElementsByPositionNameAndAttribute)
{
    EXPECT_EQ(root.GetChild(0).GetAttribute("name"), std::string("Setup")) << "the comment does not count";
    EXPECT_EQ(root.GetChild(1).GetName(), "type");
    EXPECT_TRUE(root.GetChild(3).IsNull());
    EXPECT_EQ(root.FindChild("folder").GetAttribute("name"), std::string("Setup"));
    EXPECT_EQ(root.FindChild("folder", "name", "System").GetChild(1).GetAttribute("name"), std::string("Volume"));
    EXPECT_TRUE(root.FindChild("folder", "name", "system").IsNull()) << "values compare with case";
    EXPECT_TRUE(root.FindChild("Folder").IsNull()) << "names compare with case";
    EXPECT_EQ(root.GetAttribute("missing"), nullptr);
}

TEST_F(XMLDocTest, IteratesOverChildElementsWithAndWithoutAName)
{
    std::string all;
    for (auto it = root.Begin(); it != root.End(); it.Next())
        all += it.GetName() + ";";
    EXPECT_EQ(all, "folder;type;folder;");

    std::string folders;
    for (auto it = root.Children("folder"); it != root.End(); ++it)
        folders += std::string((*it).GetAttribute("name")) + ";";
    EXPECT_EQ(folders, "Setup;System;");

    EXPECT_TRUE(root.Children("nothing") == root.End());
    EXPECT_TRUE(root.FindChild("type").Begin() == root.End());
}

TEST_F(XMLDocTest, TextJoinsTheElementsOwnTrimmedPieces)
{
    EXPECT_EQ(root.FindChild("folder", "name", "System").GetText(), "firstsecond");
    EXPECT_EQ(root.GetText(), "");

    // Blanks given as references are the text's own, and so is character
    // data whole: it is written as it is meant.
    Util::XMLDoc doc;
    doc.Parse("<e><![CDATA[ \t left ]]><b/>&#32;right&#9;\n  <b/><![CDATA[\n]]></e>");
    EXPECT_EQ(doc.GetRoot().GetText(), " \t left  right\t\n");
}

// A text keeps its white space as the file holds it: runs of blanks, tabs,
// references to white space and character data whole are the text's; only the
// white space written out around it, the file's layout, goes.
TEST(XMLText, WhiteSpaceIsTheTextsOwnButTheLayoutAroundIt)
{
    const struct {
        const char* xml;
        const char* text;
    } cases[] = {
        {"<e>C  D</e>", "C  D"},
        {"<e>C\tD</e>", "C\tD"},
        {"<e>C \n  D</e>", "C \n  D"},
        {"<e>&#32;C  D&#32;</e>", " C  D "},
        {"<e>A&#10;B</e>", "A\nB"},
        {"<e>\n    C  D\n</e>", "C  D"},
        {"<e>  &#9;C&#10;  </e>", "\tC\n"},
        {"<r>\n\t <e>\t &#32;x&#13;&#10;\t</e></r>", " x\r\n"},
        {"<r>\r\n\t<e>\r\n\t  &#32;x  \r\n</e></r>", " x"},
        {"<r>\n\t<!-- a\tcomment -->\t<e a=\"\t\">\t&#32;x&#x20;\n</e></r>", " x "},
        // Character data comes back whole, wherever it stands.
        {"<e><![CDATA[ Orvane ]]></e>", " Orvane "},
        {"<e>\n  <![CDATA[\tOrvane\n]]>\n</e>", "\tOrvane\n"},
        {"<e><![CDATA[   ]]></e>", "   "},
        {"<e>a<![CDATA[ <b> & ]]>c</e>", "a <b> & c"},
        {"<r>\n\t<e>\n\t\t<![CDATA[\r\n x \r\n]]>\n\t</e>\n</r>", "\r\n x \r\n"},
    };
    for (const auto& entry : cases) {
        Util::XMLDoc doc;
        doc.Parse(entry.xml);
        Util::XMLElement element = doc.GetRoot();
        if (element.GetName() == "r")
            element = element.FindChild("e");
        EXPECT_EQ(element.GetText(), entry.text) << testing::PrintToString(entry.xml);
        EXPECT_TRUE(doc.GetUnreadTexts().empty()) << testing::PrintToString(entry.xml);
    }
}

// A reference that stands for NUL, in an element's text or an attribute, is
// told with its place: the text is read up to it.
TEST(XMLText, ANulAReferenceGivesIsToldWhereItStands)
{
    const struct {
        const char* xml;
        const char* text;
        const char* attribute;
        const char* told;
    } cases[] = {
        {"<e>3&#0;9</e>", "3", nullptr, "\"&#0;\" at line 1 col 5 "},
        {"<e>\n  C&#x0;D\n</e>", "C", nullptr, "\"&#x0;\" at line 2 col 4 "},
        {"<e><b/>25&#00;4</e>", "25", nullptr, "\"&#00;\" at line 1 col 10 "},
        {"<e>&#;</e>", "", nullptr, "\"&#;\" at line 1 col 4 "},
        {"<e name=\"Turn&#0;table\"/>", "", "Turn", "\"&#0;\" at line 1 col 14 "},
        {"<e>\n\t<f name='x&#x00;'/></e>", "", nullptr, "\"&#x00;\" at line 2 col 15 "},
    };
    for (const auto& entry : cases) {
        Util::XMLDoc doc;
        doc.Parse(entry.xml);
        const Util::XMLElement root = doc.GetRoot();
        EXPECT_EQ(root.GetText(), entry.text) << entry.xml;
        if (entry.attribute) {
            EXPECT_STREQ(root.GetAttribute("name"), entry.attribute) << entry.xml;
        }
        ASSERT_EQ(doc.GetUnreadTexts().size(), 1u) << entry.xml;
        EXPECT_NE(doc.GetUnreadTexts()[0].find(entry.told), std::string::npos) << doc.GetUnreadTexts()[0];
        EXPECT_NE(doc.GetUnreadTexts()[0].find("stands for NUL"), std::string::npos) << doc.GetUnreadTexts()[0];
    }
}

// What the reader cannot hold as the file has it is read as near as it can
// be and told, with its place; what it holds is not told.
TEST(XMLEncoding, WhatTheReaderCannotHoldIsToldWhereItStands)
{
    const struct {
        std::string bytes;
        const char* name;
        const char* told;  // null: nothing told
    } cases[] = {
        {"<s name=\"&#x100000041;\"/>", "?", "\"&#x100000041;\" at line 1 col 10 is beyond ISO-8859-1"},
        {"<s name=\"&#4294967361;\"/>", "?", "\"&#4294967361;\" at line 1 col 10 is beyond"},
        {"<s name=\"&#000000065;\"/>", "A", nullptr},
        {"<s name=\"a&#8364;b\"/>", "a?b", "\"&#8364;\" at line 1 col 11 is beyond ISO-8859-1"},
        {"<s name=\"&zz;\"/>", "zz;", "\"&zz;\" at line 1 col 10 names no character"},
        {"<s name=\"Caf&eacute;\"/>", "Cafeacute;", "\"&eacute;\" at line 1 col 13 names no character"},
        {"<s name=\"a & b\"/>", "a  b", "\"&\" at line 1 col 12 begins no reference"},
        {"<s name=\"&amp;&lt;&gt;&quot;&apos;&#233;&nbsp;\"/>", "&<>\"'\xE9\xA0", nullptr},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<s name=\"x\xE2\x82\xACy\"/>", "x?y",
         "U+20AC at line 2 col 11 is beyond ISO-8859-1"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><s name=\"\x80\"/>", "\x80",
         "declared in the encoding \"windows-1252\", which this program does not read"},
        {"<?xml version=\"1.0\" encoding=\"KOI8-R\"?><s name=\"\xC1\"/>", "\xC1",
         "declared in the encoding \"KOI8-R\", which this program does not read"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><s name=\"\xC3\xA9\"/>", "\xE9",
         "byte-order mark but is declared in \"ISO-8859-1\""},
        {"<?xml version=\"1.0\" encoding=\"latin1\"?><s name=\"\xE9\"/>", "\xE9", nullptr},
        // Neither comments nor character data hold references.
        {"<s name=\"x\"><!-- a & b &zz; --><![CDATA[&#0;]]></s>", "x", nullptr},
    };
    for (const auto& entry : cases) {
        Util::XMLDoc doc;
        doc.Parse(entry.bytes.c_str());
        EXPECT_EQ(doc.GetRoot().GetAttribute("name"), std::string(entry.name)) << entry.bytes;
        if (!entry.told) {
            EXPECT_TRUE(doc.GetUnreadTexts().empty()) << entry.bytes << "\n" << doc.GetUnreadTexts()[0];
            continue;
        }
        ASSERT_EQ(doc.GetUnreadTexts().size(), 1u) << entry.bytes;
        EXPECT_NE(doc.GetUnreadTexts()[0].find(entry.told), std::string::npos) << doc.GetUnreadTexts()[0];
    }
}

TEST_F(XMLDocTest, ReadsIntegerAndBooleanAttributes)
{
    Util::XMLElement volume = root.GetChild(0).GetChild(0);
    EXPECT_EQ(volume.GetIntAttribute("size"), 8);
    EXPECT_EQ(volume.GetIntAttribute("absent"), 0);
    EXPECT_TRUE(volume.GetBoolAttribute("visible"));
    EXPECT_FALSE(volume.GetBoolAttribute("absent"));
    EXPECT_EQ(root.GetChild(2).GetChild(1).GetIntAttribute("size"), -3);
}

TEST(XMLAttributes, NamesThatShareTheirFirstLettersAreToldApart)
{
    Util::XMLDoc doc;
    doc.Parse("<item nam=\"1\" namenode=\"2\" name=\"3\" n=\"4\"/>");
    const Util::XMLElement item = doc.GetRoot();
    struct Case {
        const char* name;
        const char* value;  // null: absent
    };
    const Case cases[] = {{"name", "3"}, {"namenode", "2"}, {"nam", "1"}, {"n", "4"}, {"na", nullptr}, {"names", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* value = item.GetAttribute(c.name);
        if (c.value)
            EXPECT_STREQ(value, c.value);
        else
            EXPECT_EQ(value, nullptr);
    }
}

TEST(XMLNames, ANameIsItsLiteralExactlyNotAPrefixOrAnExtensionOfIt)
{
    struct Case {
        const char* name;
        bool isName;
    };
    const Case cases[] = {{"name", true}, {"namenode", false}, {"names", false}, {"nam", false},
                          {"n", false},   {"", false},         {"Name", false}, {"nbme", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Util::NameIs(c.name, "name"), c.isName);
    }
    EXPECT_TRUE(Util::NameIs("", ""));
    EXPECT_FALSE(Util::NameIs("a", ""));
}

TEST_F(XMLDocTest, BadAttributeValuesNameFileLineColumnAndElement)
{
    Util::XMLElement balance = root.GetChild(0).GetChild(1);
    try {
        balance.GetIntAttribute("size");
        FAIL() << "12x is no integer";
    } catch (const Util::Exception& error) {
        EXPECT_EQ(std::string(error.GetMessage()),
                  "[" + path + " line 6 column 5]\n<item>: Illegal integer value \"12x\" on \"size\" attribute.");
    }
    try {
        balance.GetBoolAttribute("visible");
        FAIL() << "yes is no boolean";
    } catch (const Util::Exception& error) {
        EXPECT_EQ(std::string(error.GetMessage()),
                  "[" + path + " line 6 column 5]\n<item>: Illegal boolean value \"yes\" on \"visible\" attribute.");
    }
}

TEST_F(XMLDocTest, FindAllListsMatchesInDocumentOrderRootFirst)
{
    auto folders = doc.FindAll("folder");
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].GetAttribute("name"), std::string("Setup"));
    EXPECT_EQ(folders[1].GetAttribute("name"), std::string("System"));
    auto products = doc.FindAll("product");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_TRUE(products[0] == root);
    EXPECT_TRUE(doc.FindAll("missing").empty());
}

// Every element of a text with the constructs that hide tags (comments,
// character data, processing instructions, a '>' in a value, empty and nested
// elements of one name) gets its own content as written, asked in any order.
TEST(XMLSourceInner, EveryElementGetsItsOwnContentAsWritten)
{
    Util::XMLDoc doc;
    doc.Parse("<r><!-- <b>not one</b> --><a x=\"1>2\"><b>one</b><b/><b>two <i>2</i></b></a>"
              "<?pi <b>?><a><![CDATA[<b>]]></a></r>");
    const struct {
        const char* name;
        std::vector<std::string> contents;
    } cases[] = {
        {"a", {"<b>one</b><b/><b>two <i>2</i></b>", "<![CDATA[<b>]]>"}},
        {"b", {"one", "", "two <i>2</i>"}},
        {"i", {"2"}},
        {"r", {"<!-- <b>not one</b> --><a x=\"1>2\"><b>one</b><b/><b>two <i>2</i></b></a><?pi <b>?><a><![CDATA[<b>]]></a>"}},
    };
    for (const auto& c : cases) {
        const auto found = doc.FindAll(c.name);
        ASSERT_EQ(found.size(), c.contents.size()) << c.name;
        for (std::size_t i = found.size(); i-- > 0;)
            EXPECT_EQ(found[i].GetSourceInnerXml(), c.contents[i]) << c.name << " " << i;
    }
}

struct WalkCase {
    unsigned flags;
    const char* falseFor;  // the callback answers false for elements of this name
    const char* trueFor;   // and true for these; every other answer is true
    bool result;
    const char* visited;
};

TEST_F(XMLDocTest, WalkFollowsItsFlags)
{
    using E = Util::XMLElement;
    const WalkCase cases[] = {
        {0, "", "", true, "product folder item item type folder b item "},
        {E::WALK_POST_ORDER, "", "", true, "item item folder type b item folder product "},
        {E::WALK_SKIP_SELF, "", "", true, "folder item item type folder b item "},
        {E::WALK_POST_ORDER | E::WALK_SKIP_SELF, "", "", true, "item item folder type b item folder "},
        {0, "type", "", false, "product folder item item type folder b item "},
        {E::WALK_STOP_ON_FALSE, "type", "", false, "product folder item item type "},
        {E::WALK_STOP_ON_TRUE, "", "item", true, "product folder item "},
        {E::WALK_PRUNE_ON_FALSE, "folder", "", false, "product folder type folder "},
    };
    for (const WalkCase& c : cases) {
        struct Visit {
            const WalkCase* c;
            std::string visited;
        } visit{&c, {}};
        bool result = doc.Walk(
            [](const Util::XMLElement& element, void* data) {
                auto& visit = *static_cast<Visit*>(data);
                visit.visited += element.GetName() + " ";
                if (element.GetName() == visit.c->trueFor)
                    return true;
                return element.GetName() != visit.c->falseFor && !*visit.c->trueFor;
            },
            &visit, c.flags);
        EXPECT_EQ(result, c.result) << "flags " << c.flags;
        EXPECT_EQ(visit.visited, c.visited) << "flags " << c.flags;
    }
}

TEST(XMLLoad, FailuresNameTheFileAndWhereTheParserStopped)
{
    std::string broken = WriteScratchFile("broken", "broken.xml", "<a>\n  <b/>\n\t<c =\"1\"/>\n</a>\n");
    std::string twoRoots = WriteScratchFile("tworoots", "two.xml", "<a/>\n<!-- trailing -->\n");
    std::string noRoot = WriteScratchFile("noroot", "none.xml", "<?xml version=\"1.0\"?>\n<!-- only -->\n");
    std::string missing = (TestSupport::MakeScratchFolder("missing") / "absent.xml").string();

    EXPECT_EQ(LoadError(broken).rfind("Failed to load " + broken + " at line 3 col 8.\n", 0), 0u) << LoadError(broken);
    EXPECT_EQ(LoadError(twoRoots), "Failed to load " + twoRoots + ": there is more than one document element.");
    EXPECT_EQ(LoadError(noRoot), "Failed to load " + noRoot + ": there is no document element.");
    EXPECT_EQ(LoadError(missing).rfind("Cannot open " + missing + ".\n", 0), 0u) << LoadError(missing);
    EXPECT_GT(LoadError(missing).size(), ("Cannot open " + missing + ".\n").size()) << "the system's reason follows";
}

// Every kind of line break is one line, in the places the parser tells and
// in those told of what it could not read as written: the same place is told
// alike both ways.
TEST(XMLParse, EveryLineBreakCountsOnceInEveryPlaceTold)
{
    for (const std::string lineBreak : {"\n", "\r", "\r\n", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(lineBreak));
        const std::string before = "<a>" + lineBreak + "  <b/>" + lineBreak + "\t";
        const std::string after = lineBreak + "</a>";
        EXPECT_EQ(std::string(ParseError((before + "<c =\"1\"/>" + after).c_str()))
                      .rfind("Failed to load XML fragment at line 3 col 8.\n", 0),
                  0u)
            << ParseError((before + "<c =\"1\"/>" + after).c_str());
        Util::XMLDoc doc;
        doc.Parse((before + "   &zz;" + after).c_str());
        ASSERT_EQ(doc.GetUnreadTexts().size(), 1u);
        EXPECT_NE(doc.GetUnreadTexts()[0].find("\"&zz;\" at line 3 col 8 "), std::string::npos)
            << doc.GetUnreadTexts()[0];
    }
}

TEST(XMLParse, FragmentsReportTheirOwnFailures)
{
    EXPECT_EQ(std::string(ParseError("<a><b></a>")).rfind("Failed to load XML fragment at line 1 col ", 0), 0u);
    EXPECT_EQ(ParseError("<a/><b/>"), "Failed to load XML fragment: there is more than one document element.");
    EXPECT_EQ(ParseError("<a x='1'>text</a>"), "(no error)");

    Util::XMLDoc doc;
    doc.Parse("<a x='7'/>");
    EXPECT_EQ(doc.GetRoot().GetIntAttribute("x"), 7);
    EXPECT_TRUE(doc.GetFileName().empty());
}

struct EncodingCase {
    const char* what;
    std::string bytes;
    std::string name;  // the "name" attribute as the program reads it (Latin-1)
    std::string text;
};

TEST(XMLEncoding, EveryDocumentReadsAsLatin1)
{
    const EncodingCase cases[] = {
        {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<s name=\"Caf\xE9\">\xC0 la carte</s>",
         "Caf\xE9", "\xC0 la carte"},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s name=\"Caf\xC3\xA9\">\xC3\x80 la carte</s>",
         "Caf\xE9", "\xC0 la carte"},
        {"undeclared UTF-8 with byte-order mark", "\xEF\xBB\xBF<s name=\"Caf\xC3\xA9\"/>", "Caf\xE9", ""},
        {"undeclared Latin-1", "<s name=\"Caf\xE9\"/>", "Caf\xE9", ""},
        {"non-breaking space", "<s name=\"a&nbsp;b\">x&nbsp;y</s>", "a\xA0" "b", "x\xA0y"},
        {"character references", "<s name=\"&#233;&#xE9;\">&#8364;5</s>", "\xE9\xE9", "?5"},
        {"references side by side", "<s name=\"&#8364;&#65;&#x20ac;\">&#x100;&#255;&#12345678;</s>", "?A?",
         "?\xFF?"},
        {"UTF-8 beyond Latin-1", "<s name=\"\xE2\x82\xAC\"/>", "?", ""},
        // Long runs of plain ASCII between the letters, ending at every place in eight bytes.
        {"UTF-8 between long ASCII runs",
         "<s name=\"0123456789abcdefg\xC3\xA9hijklmn\xC3\xA9opqrstuvw\xC3\xA9xyz\">0123456789\xC3\x80</s>",
         "0123456789abcdefg\xE9hijklmn\xE9opqrstuvw\xE9xyz", "0123456789\xC0"},
        {"Latin-1 after a long ASCII run", "<s name=\"0123456789abcdefghij Caf\xE9 0123456789abcdefghij\"/>",
         "0123456789abcdefghij Caf\xE9 0123456789abcdefghij", ""},
        {"Latin-1 right after a UTF-8 letter", "<s name=\"0123456789abcdefghij\xC3\xA9\xE9\"/>",
         "0123456789abcdefghij\xC3\xA9\xE9", ""},
    };
    for (const EncodingCase& c : cases) {
        Util::XMLDoc doc;
        doc.Parse(c.bytes.c_str());
        EXPECT_EQ(doc.GetRoot().GetAttribute("name"), c.name) << c.what;
        EXPECT_EQ(doc.GetRoot().GetText(), c.text) << c.what;
    }
}

// "&#" over and over with one ";" at the very end once took seconds for a few
// hundred kilobytes: each "&#" searched the rest of the text for its end.
TEST(XMLEncoding, ManyUnendedCharacterReferencesAreConvertedInOnePass)
{
    std::string text = "<a>";
    for (int i = 0; i < 400'000; ++i)
        text += "&#";
    text += ";</a>";
    Util::XMLDoc doc;
    try {
        doc.Parse(text.c_str());
    } catch (const Util::Exception&) {
        // Refusing it is as good as reading it; what matters is that it ends.
    }
}

TEST(XMLLoad, ElementsNestedTooDeeplyAreRefusedWhereTheyPassTheLimit)
{
    // The 257th level stands on line 3, after a tab (to column 5), a CDATA
    // section and an empty element whose attribute holds "/>" (neither nests),
    // so it begins in column 31. Comments and closed elements do not count.
    auto document = [](int levels) {
        std::string text = "<r>";
        for (int level = 2; level < levels; ++level)
            text += level == 100 ? "<e></e><!-- <e> --><e>" : "<e>";
        text += "\n<!-- <e><e> -->\n\t<![CDATA[<e>]]><e x=\"/>\"/><e>";
        for (int level = 1; level < levels; ++level)
            text += "</e>";
        return text + "</r>";
    };
    EXPECT_EQ(ParseError(document(256).c_str()), "(no error)");
    EXPECT_EQ(ParseError(document(257).c_str()),
              "Failed to load XML fragment at line 3 col 31.\nThe elements are nested more than 256 levels deep.");

    std::string hostile;
    for (int level = 0; level < 50'000; ++level)
        hostile += "<n>";
    std::string path = WriteScratchFile("deep", "deep.xml", "<?xml version=\"1.0\"?>\n" + hostile);
    EXPECT_EQ(LoadError(path), "Failed to load " + path +
                                   " at line 2 col 769.\nThe elements are nested more than 256 levels deep.");
}

TEST(XMLLoad, AnElementWithMoreThanAThousandAttributesIsRefusedWhereItStands)
{
    // Quoted values of either kind count, a ">" or a quote of the other kind
    // inside a value counts nothing; the element of 1,001 stands on line 2.
    auto element = [](int attributes) {
        std::string tag = "<e";
        for (int i = 0; i < attributes; ++i)
            tag += i % 2 ? " a" + std::to_string(i) + "='\">'" : " a" + std::to_string(i) + "=\"'>\"";
        return tag + "/>";
    };
    EXPECT_EQ(ParseError(("<r>\n" + element(1000) + "</r>").c_str()), "(no error)");
    EXPECT_EQ(ParseError(("<r>\n" + element(1001) + "</r>").c_str()),
              "Failed to load XML fragment at line 2 col 1.\nThe element has more than 1000 attributes.");
    Util::String message;
    EXPECT_FALSE(Util::XMLDoc::Validate(("<r>" + element(1001) + "</r>").c_str(), &message));
    EXPECT_EQ(message, "Line 1 col 4: The element has more than 1000 attributes.");

    // A megabyte of attributes in one element is refused before the parser,
    // which would take minutes over it.
    std::string path = WriteScratchFile("attributes", "many.xml", "<?xml version=\"1.0\"?>\n<r>" + element(100'000) + "</r>");
    EXPECT_EQ(LoadError(path), "Failed to load " + path + " at line 2 col 4.\nThe element has more than 1000 attributes.");
}

TEST(XMLLoad, AQuotedGreaterThanSignNeitherEndsNorEmptiesATag)
{
    // 255 levels of <e>, then the tag of the case on line 2: it nests, and is
    // the 257th level, when it is not empty; "/>" or ">" inside either kind of
    // quotes ends nothing.
    struct Case {
        const char* tag;
        bool nests;
    };
    const Case cases[] = {
        {"<e x=\"/>\">", true},       {"<e x='/>'>", true},         {"<e x=\"'/>\" y='\"/>'>", true},
        {"<e x='/>\"' y=\"/\">", true}, {"<e x=\">\"/>", false},      {"<e x='a>b' y=\"/>\"/>", false},
        {"<e\tx = '/>'\n>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::string text = "<r>";
        for (int level = 2; level < 257; ++level)
            text += "<e>";
        text += std::string("\n") + c.tag + (c.nests ? "</e>" : "");
        for (int level = 2; level < 257; ++level)
            text += "</e>";
        EXPECT_EQ(ParseError((text + "</r>").c_str()),
                  c.nests ? "Failed to load XML fragment at line 2 col 1.\nThe elements are nested more than 256 levels deep."
                          : "(no error)");
    }
}

// Whatever construct stands around the elements, the reader counts levels and
// attributes as the parser reads them: at the limit the text is read, one unit
// more is refused, and so is a megabyte of units (which would overflow the
// parser's stack or take it minutes), through a file as through a fragment.
TEST(XMLLoad, NoConstructHidesNestingOrAttributesFromTheLimits)
{
    for (const HostileXml::Construct& construct : HostileXml::Constructs()) {
        SCOPED_TRACE(construct.name);
        EXPECT_EQ(ParseError(HostileXml::Text(construct, construct.limit).c_str()), "(no error)");
        const std::string over = ParseError(HostileXml::Text(construct, construct.limit + 1).c_str());
        EXPECT_TRUE(over.ends_with(std::string("\n") + construct.reason)) << over;
        const std::string path = WriteScratchFile("constructs", "large.xml", HostileXml::TextOfSize(construct, 1 << 20));
        const std::string large = LoadError(path);
        EXPECT_TRUE(large.starts_with("Failed to load " + path + " at line 1 col ")) << large;
        EXPECT_TRUE(large.ends_with(std::string("\n") + construct.reason)) << large;
    }
}

// A text of many small parts is refused before the parser allocates a node
// for each; one at the limit passes the walk.
TEST(XMLLoad, TextsOfTooManyPartsAreRefusedBeforeTheParse)
{
    for (const HostileXml::Construct& construct : HostileXml::PartConstructs()) {
        SCOPED_TRACE(construct.name);
        EXPECT_EQ(Util::FindXmlLimitBreach(HostileXml::Text(construct, construct.limit).c_str()).offset,
                  std::string_view::npos);
        const std::string path = WriteScratchFile("parts", "parts.xml", HostileXml::Text(construct, construct.limit + 1));
        const std::string over = LoadError(path);
        EXPECT_TRUE(over.starts_with("Failed to load " + path + " at line 1 col ")) << over;
        EXPECT_TRUE(over.ends_with(std::string("\n") + construct.reason)) << over;
    }
}

// The parser reads a text up to its first NUL: what follows is not counted.
TEST(XMLLoad, WhatFollowsANulIsNotCounted)
{
    std::string text = "<r/>";
    text += '\0';
    for (int level = 0; level < 300; ++level)
        text += "<a>";
    const std::string path = WriteScratchFile("nul", "nul.xml", text);
    EXPECT_EQ(LoadError(path), "(no error)");
}

TEST(XMLEncoding, ColumnsCountCharactersAndTabsCountFour)
{
    // The parser stops at the "=" of a nameless attribute, past a tab (4 columns)
    // and a two-byte UTF-8 letter (one column).
    std::string error = ParseError("<a>\n\t\xC3\x89<x ='1'/></a>");
    EXPECT_NE(error.find("at line 2 col 9."), std::string::npos) << error;
}

}  // namespace
