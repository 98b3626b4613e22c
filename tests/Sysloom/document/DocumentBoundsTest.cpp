// The document's reader and its writers hold a text to one table of bounds:
// what a save refuses, an open refuses with the same words, and what an open
// takes, a save writes.

#include "DocumentFixture.h"
#include "GoldenSystem.h"

#include "document/DocumentBounds.h"
#include "foundation/Exception.h"
#include "foundation/XML.h"
#include "support/XmlParts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& text, int times)
{
    std::string repeated;
    repeated.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// The reader's answer to the text under the bounds: empty when it reads it,
// else the reason its message ends with.
std::string ReaderRefusal(const std::string& text, const DocumentBounds& bounds)
{
    Util::XMLDoc document;
    document.SetLimits(bounds.xml);
    try {
        document.LoadText(text, "bounds.ovl");
    } catch (const Util::Exception& refused) {
        const std::string message = refused.what();
        return message.substr(message.find('\n') + 1);
    }
    return {};
}


// The program's own bounds, each at its edge and one past it: the writer's
// check and the reader agree, word for word.
TEST(DocumentBounds, TheWritersCheckAndTheReaderRefuseTheSameTextsAtTheProgramsBounds)
{
    const DocumentBounds& bounds = DocumentBounds::Current();
    const auto nested = [](int depth) { return Repeat("<a>", depth) + "x" + Repeat("</a>", depth); };
    const auto attributes = [](int count) {
        std::string text = "<r";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"1\"";
        return text + "/>";
    };
    // The root and its empty children, each child a part.
    const auto parts = [](int count) { return "<r>" + Repeat("<a/>", count - 1) + "</r>"; };
    const struct {
        const char* what;
        std::string atTheBound;
        std::string pastIt;
        std::string reason;
    } cases[] = {
        {"nesting", nested(bounds.xml.nesting), nested(bounds.xml.nesting + 1),
         "The elements are nested more than 256 levels deep."},
        {"attributes", attributes(bounds.xml.attributes), attributes(bounds.xml.attributes + 1),
         "The element has more than 1000 attributes."},
        {"parts", parts(bounds.xml.parts), parts(bounds.xml.parts + 1),
         "The text has more than 1000000 parts (elements, attributes, texts and comments)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bounds.Refusal(c.atTheBound), "");
        EXPECT_EQ(bounds.Refusal(c.pastIt), c.reason);
        EXPECT_EQ(ReaderRefusal(c.pastIt, bounds), c.reason);
    }
    EXPECT_EQ(bounds.maxBytes, std::uint64_t{64} << 20);
    EXPECT_EQ(bounds.Refusal("<r/>", 3), "The document would be larger than 3 bytes.");
    EXPECT_EQ(bounds.Refusal("<r/>", 4), "");
}

// A save past the bounds says why, writes nothing and keeps the file that
// was there; at the bounds it writes a file that opens again.
TEST_F(DocumentTest, ASavePastTheBoundsKeepsTheFileAndOneAtThemOpensAgain)
{
    BuildGoldenSystem(docShell);
    const fs::path path = Save("kept.ovl");
    const std::string saved = ReadBytes(path);
    const int parts = TestSupport::XmlPartsOf(saved);
    MakeOfCode("LR15");
    const fs::path probe = Save("probe.ovl");
    const int grown = TestSupport::XmlPartsOf(ReadBytes(probe));
    fs::remove(probe);
    ASSERT_GT(grown, parts);

    DocumentBounds narrowed;
    narrowed.xml.parts = grown - 1;
    {
        const NarrowedDocumentBounds narrow(narrowed);
        const std::string refused = "Error saving document: The program would not open the document again: The text "
                                    "has more than " +
                                    std::to_string(grown - 1) + " parts (elements, attributes, texts and comments).";
        // Each refused save tells the user once.
        docPrompt.asked.clear();
        docPrompt.Expect("", WinUtil::IDOK);
        EXPECT_FALSE(doc->OnSaveDocument(path.string()));
        ASSERT_EQ(docPrompt.asked.size(), 1u) << "the refusal is told";
        EXPECT_EQ(docPrompt.asked.back().text, refused + " The file is left as it was.");
        EXPECT_EQ(ReadBytes(path), saved);

        docPrompt.Expect("", WinUtil::IDOK);
        EXPECT_FALSE(doc->OnSaveDocument((Scratch() / "new.ovl").string()));
        ASSERT_EQ(docPrompt.asked.size(), 2u) << "the refusal is told";
        EXPECT_EQ(docPrompt.asked.back().text, refused + " No file was written.");
        EXPECT_FALSE(fs::exists(Scratch() / "new.ovl"));
    }
    narrowed.xml.parts = grown;
    const NarrowedDocumentBounds narrow(narrowed);
    ASSERT_TRUE(doc->OnSaveDocument(path.string()));
    EXPECT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(TestSupport::XmlPartsOf(ReadBytes(path)), grown);
}

}  // namespace
