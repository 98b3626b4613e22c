// A save that would write a document the program then refuses to open is
// refused, in the program's words, and the file keeps every byte: through
// the window's Save and through "-auto". The document's reader and its
// writers hold a text to one table of bounds; the test narrows it to the
// parts of a file that a save makes larger (the file has lost the comment
// naming each connector, which the writer puts back), so that no document of
// a million parts need be built.

#include "RoadFixture.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "document/DocumentBounds.h"
#include "support/XmlParts.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace Road {
namespace {

namespace fs = std::filesystem;


bool Told(const std::vector<std::string>& asked, const std::string& text)
{
    return std::any_of(asked.begin(), asked.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class RoadSaveBounds : public RoadTest {};

TEST_F(RoadSaveBounds, ASaveTheProgramWouldNotOpenAgainSaysSoAndKeepsTheFile)
{
    const fs::path file = sandbox / "lounge.ovl";
    const std::string golden = TestSupport::ReadFile(fs::path(DOCUMENT_GOLDEN_FOLDER) / "system.ovl");
    const std::string bare = std::regex_replace(golden, std::regex("\n *<!--[^\n]*-->"), "");
    ASSERT_LT(bare.size(), golden.size());
    TestSupport::WriteFile(file, bare);
    DocumentBounds bounds;
    bounds.xml.parts = TestSupport::XmlPartsOf(bare);
    const std::string refused = "Error saving document: The program would not open the document again: The text "
                                "has more than " +
                                std::to_string(bounds.xml.parts) +
                                " parts (elements, attributes, texts and comments). The file is left as it was.";
    {
        const NarrowedDocumentBounds narrowed(bounds);
        // The window's Save, from the toolbar and from the File menu.
        Start({file.string()});
        ASSERT_EQ(App().GetDocument()->GetPathName(), file.native()) << "the file is within the bounds";
        for (const bool fromTheMenu : {false, true}) {
            SCOPED_TRACE(fromTheMenu ? "File > Save" : "the toolbar's Save");
            TakeAsked();
            if (fromTheMenu)
                ClickMenu("FileMenu", "&Save");
            else
                ClickTool(AppCommand::FileSave);
            Idle();
            const std::vector<std::string> asked = TakeAsked();
            EXPECT_TRUE(Told(asked, refused)) << ::testing::PrintToString(asked);
            EXPECT_TRUE(TestSupport::ReadFile(file) == bare) << "the file is as it was";
        }
        Quit();

        // "-auto" fails, after saying why, and leaves the file.
        Start({"-auto", file.string()});
        Idle();
        const std::vector<std::string> asked = TakeAsked();
        EXPECT_TRUE(Told(asked, refused)) << ::testing::PrintToString(asked);
        EXPECT_EQ(program->app->ExitInstance(), 1);
        program.reset();
        EXPECT_TRUE(TestSupport::ReadFile(file) == bare) << "the file is as it was";
    }

    // Within the program's own bounds "-auto" writes it; bounds of exactly
    // the parts it wrote open it again.
    Start({"-auto", file.string()});
    Idle();
    EXPECT_EQ(program->app->ExitInstance(), 0);
    program.reset();
    const std::string saved = TestSupport::ReadFile(file);
    bounds.xml.parts = TestSupport::XmlPartsOf(saved);
    EXPECT_GT(bounds.xml.parts, TestSupport::XmlPartsOf(bare));
    const NarrowedDocumentBounds narrowed(bounds);
    TakeAsked();
    Start({file.string()});
    EXPECT_EQ(App().GetDocument()->GetPathName(), file.native()) << ::testing::PrintToString(TakeAsked());
    Quit();
}

}  // namespace
}  // namespace Road
