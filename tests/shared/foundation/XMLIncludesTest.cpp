/*
 * Checks how a loaded document has its include elements replaced by content from other files or
 * from named fragments, and how failures are reported. The Includes tests write small files into a
 * scratch folder, expand one of them through Expand, and compare either the failure's message or
 * the resulting markup, flattened by Compact. Two further tests cover validation with attribute
 * searches, and lists of file names. Expected strings contain full paths, because the comments and
 * messages produced by the expansion do.
 */
#include "foundation/Exception.h"
#include "foundation/XML.h"
#include "support/Regex.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using Util::String;
using Util::XMLDoc;

// The document's markup on one line: line ends and indentation dropped.
std::string Compact(const XMLDoc& document)
{
    // Removes just a line end with the blanks after it, so blanks within a line still count in the
    // comparison. The markup includes the root element itself.
    return TestSupport::RegexReplace(std::string(document.GetRoot().GetInnerXml(true)), "\r\n *", "");
}

class Includes : public testing::Test {
protected:
    void SetUp() override { folder = TestSupport::MakeScratchFolder("includes"); }

    void Write(const char* name, const char* text) { TestSupport::WriteFile(folder / name, text); }
    std::string Path(const char* name) const { return (folder / name).string(); }

    // Loads the file and expands it; the failure's message, or "" on success.
    std::string Expand(const char* name, XMLDoc& document)
    {
        // Stands outside the try block: a start file that cannot be loaded ends the test with the
        // exception instead of returning a message.
        document.Load(Path(name));
        try {
            document.ExpandIncludes();
            return "";
        } catch (const Util::Exception& error) {
            return error.GetMessage();
        }
    }

    fs::path folder;
};

TEST_F(Includes, AFileBringsItsRootsChildrenBetweenComments)
{
    // The root element of the included file is left out and just its three children arrive. A bare
    // # after the file name asks for the whole file, and the comments then show the path without
    // it. Include is accepted in either spelling.
    Write("part.xml", "<part><a/><b x=\"1\"/><c>text</c></part>");
    Write("main.xml", "<doc><first/><include href=\"part.xml\"/><Include href=\"part.xml#\"/><last/></doc>");
    XMLDoc document;
    ASSERT_EQ(Expand("main.xml", document), "");
    const std::string part = "<a /><b x=\"1\" /><c>text</c>";
    EXPECT_EQ(Compact(document), "<doc><first /><!-- start " + Path("part.xml") + " -->" + part + "<!-- end " +
                                     Path("part.xml") + " --><!-- start " + Path("part.xml") + " -->" + part +
                                     "<!-- end " + Path("part.xml") + " --><last /></doc>");
}

TEST_F(Includes, AFragmentMatchedTwiceIsIncludedTwiceAndTheTemplatesGo)
{
    // Fragments are found by their name attribute, whatever their element is called. Both matches
    // are inserted in document order and numbered in the comments, and the original t elements are
    // gone from the result.
    Write("main.xml", "<doc><t name=\"row\"><a/></t><t name=\"row\"><b/></t><INCLUDE href=\"#row\"/></doc>");
    XMLDoc document;
    ASSERT_EQ(Expand("main.xml", document), "");
    EXPECT_EQ(Compact(document), "<doc><!-- start #row [fragment 1 of 2] --><a /><!-- end #row [fragment 1 of 2] -->"
                                 "<!-- start #row [fragment 2 of 2] --><b /><!-- end #row [fragment 2 of 2] --></doc>");
}

TEST_F(Includes, ParametersReachTextsAndAttributesOfTheIncludedContentOnly)
{
    Write("card.xml", "<card><h t=\"{title}!\">{title} and {other}</h><f name=\"tail\"><p>{title}</p></f></card>");
    // Attributes of the include other than href act as parameters. {title} in the including
    // document stays as written, {other} has no value and stays too, and the unused parameter does
    // no harm.
    Write("main.xml", "<doc>{title}<include href=\"card.xml\" title=\"Main\" unused=\"x\"/>"
                      "<include href=\"card.xml#tail\" title=\"Tail\"/></doc>");
    XMLDoc document;
    ASSERT_EQ(Expand("main.xml", document), "");
    const std::string card = Path("card.xml");
    EXPECT_EQ(Compact(document), "<doc>{title}<!-- start " + card + " --><h t=\"Main!\">Main and {other}</h>"
                                 "<f name=\"tail\"><p>Main</p></f><!-- end " + card + " -->"
                                 "<!-- start " + card + "#tail --><p>Tail</p><!-- end " + card + "#tail --></doc>");
}

TEST_F(Includes, CyclesAreRefusedWhereTheyCloseAndMissingTargetsAreNamed)
{
    Write("a.xml", "<a><include href=\"b.xml\"/></a>");
    Write("b.xml", "<b>\n  <include href=\"a.xml\"/></b>");
    Write("self.xml", "<s><include href=\"self.xml\"/></s>");
    Write("loop.xml", "<doc><f name=\"loop\"><x/><include href=\"#loop\"/></f><include href=\"#loop\"/></doc>");
    Write("nohref.xml", "<doc><include/></doc>");
    Write("emptyhref.xml", "<doc><include href=\"\"/></doc>");
    Write("hash.xml", "<doc><include href=\"#\"/></doc>");
    Write("nofragment.xml", "<doc><include href=\"#none\"/></doc>");
    // Builds f0 to f69, each including the next, and an empty f70 after them. Nothing here is a
    // real cycle; the chain is refused for its depth, with the same message.
    std::string deep = "<doc>";
    for (int n = 0; n < 70; ++n)
        deep += "<f name=\"f" + std::to_string(n) + "\"><include href=\"#f" + std::to_string(n + 1) + "\"/></f>";
    Write("deep.xml", (deep + "<f name=\"f70\"/><include href=\"#f0\"/></doc>").c_str());
    // Each message is searched for as a part of the real one. For deep.xml the text stops after
    // #f, so the exact depth at which expansion gives up is not fixed by this test.
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"a.xml", "[" + Path("a.xml") + " line 1 column 4]\n<include>: Circular inclusion of \"" + Path("b.xml") + "\"."},
        {"self.xml", "[" + Path("self.xml") + " line 1 column 4]\n<include>: Circular inclusion of \"" +
                         Path("self.xml") + "\"."},
        {"loop.xml", "Circular inclusion of \"#loop\"."},
        {"deep.xml", "<include>: Circular inclusion of \"#f"},
        {"nohref.xml", "[" + Path("nohref.xml") + " line 1 column 6]\n<include>: The 'href' attribute must be specified."},
        {"emptyhref.xml", "The 'href' attribute must be specified."},
        {"hash.xml", "The 'href' attribute must be specified."},
        {"nofragment.xml", "Could not find element with name \"none\"."},
    };
    for (const auto& entry : cases) {
        XMLDoc document;
        const std::string message = Expand(entry.file, document);
        EXPECT_NE(message.find(entry.message), std::string::npos) << entry.file << ": " << message;
    }
    XMLDoc missing;
    Write("missing.xml", "<doc><include href=\"nowhere.xml\"/></doc>");
    // The test asks just for the missing file's name and leaves the rest of the wording open.
    EXPECT_NE(Expand("missing.xml", missing).find("nowhere.xml"), std::string::npos);
}

TEST_F(Includes, NestedFilesResolveAgainstTheFirstDocumentsFolder)
{
    fs::create_directory(folder / "sub");
    Write("sub/outer.xml", "<o><include href=\"inner.xml\"/></o>");
    // Placed beside main.xml and not in sub, so the expansion succeeds only if paths inside
    // outer.xml start from the first document's folder.
    Write("inner.xml", "<i><leaf/></i>");
    Write("main.xml", "<doc><include href=\"sub/outer.xml\"/></doc>");
    XMLDoc document;
    ASSERT_EQ(Expand("main.xml", document), "") << "inner.xml is found beside main.xml, not beside outer.xml";
    EXPECT_NE(Compact(document).find("<leaf />"), std::string::npos);
}

TEST(XMLSearch, ValidationAndSearchesByAttribute)
{
    String message = "untouched";
    EXPECT_TRUE(XMLDoc::Validate("<a><b/></a>", &message));
    // A successful check leaves the message alone; a failed one sets it to a text starting with
    // the line, and a null pointer is accepted when no message is wanted.
    EXPECT_EQ(message, "untouched");
    EXPECT_FALSE(XMLDoc::Validate("<a>\n<b></a>", &message));
    EXPECT_EQ(message.rfind("Line ", 0), 0u) << message;
    EXPECT_FALSE(XMLDoc::Validate("<a", nullptr));

    XMLDoc document;
    document.Parse("<r id=\"1\"><x id=\"2\"/><y><z id=\"2\"/></y><w id=\"22\"/></r>");
    // Matches come in document order at any depth, and values are compared whole, so the id 22 is
    // not found for 2.
    const auto twos = document.FindAllByAttribute("id", "2");
    ASSERT_EQ(twos.size(), 2u);
    EXPECT_EQ(twos[0].GetName(), "x");
    EXPECT_EQ(twos[1].GetName(), "z");
    // The search starts with the root itself, and finding nothing gives a null element instead of
    // an exception.
    EXPECT_TRUE(document.FindFirstByAttribute("id", "1") == document.GetRoot());
    EXPECT_TRUE(document.FindFirstByAttribute("id", "3").IsNull());
}

TEST(FileNameVectors, FindFilesByTheFileTheyName)
{
    const auto folder = TestSupport::MakeScratchFolder("file-vector");
    TestSupport::WriteFile(folder / "x.txt", "");
    Util::Vector<Util::FileName> files;
    files.push_back("/no/such/file");
    files.push_back(Util::FileName((folder / "x.txt").string()));
    // The relative names below are resolved against the current folder, so it has to be the
    // scratch folder for x.txt to match the absolute entry at index 1.
    Util::PushDir inFolder(folder.c_str());
    EXPECT_EQ(files.FindFile(Util::FileName("x.txt")), 1);
    // No folder sub is created by this test, so the detour through it has to be resolved from the
    // text of the path. The next check shows that case matters.
    EXPECT_TRUE(files.ContainsFile(Util::FileName("./sub/../x.txt")));
    EXPECT_FALSE(files.ContainsFile(Util::FileName("X.TXT")));
}

}  // namespace
