// A definition file without an item that a rule needs: the rule passes over
// it, the rest is written, and developer mode traces the gap once.

#include "ShippedModels.h"

#include "catalogues/Roles.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/products/MissingItems.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Counts matches that do not overlap, since the search resumes behind each one: aa occurs twice in
// aaaa. The part must not be empty, or the position would never advance.
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
        ++count;
    return count;
}

class MissingItemTest : public ShippedModelTest {
protected:
    // The memory of traced items outlives a test, so it is cleared here; otherwise a gap already
    // traced would stay silent in the next one.
    void TearDown() override
    {
        ForgetTracedMissingItems();
        ShippedModelTest::TearDown();
    }

    // The shipped files, with the line of the named item taken out of one of them.
    void UseFilesWithout(const char* file, const std::string& item)
    {
        const fs::path folder = TestSupport::MakeScratchFolder("definitions-without-an-item");
        fs::copy(ORVANE_OVL_FOLDER, folder);
        std::ifstream in(folder / file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The closing quote belongs to the search text, so a longer name that merely begins the
        // same does not match.
        const std::size_t at = text.find("<item name=\"" + item + "\"");
        ASSERT_NE(at, std::string::npos);
        // For an item on the first line rfind gives npos, and adding 1 wraps it to 0, the start of
        // the text.
        const std::size_t lineStart = text.rfind('\n', at) + 1;
        text.erase(lineStart, text.find('\n', at) + 1 - lineStart);
        TestSupport::WriteFile(folder / file, text);
        // Has to happen before Make, so that the product is built from the changed copy.
        DefinitionFiles::SetDataFolder(folder);
    }
};

TEST_F(MissingItemTest, TheBassRulesSkipItAndTraceItOnce)
{
    UseFilesWithout("BassManagement.ovl", "Rears small");
    shell.developerMode = true;
    CProduct* tavin = Make(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    CItem* outputs = tavin->GetRootItem()->Find("Outputs");
    ASSERT_EQ(outputs->Find("Rears small"), nullptr);
    // Starts from 0 so that the 1 expected at the end can only come from the rules.
    outputs->Find("Sides small")->SetValue(0);

    testing::internal::CaptureStderr();
    // Two rounds over all layouts give the rule repeated chances to trace, yet the count must stay
    // at one.
    for (int round = 0; round < 2; ++round)
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
            CBassConfig::Get(layout).ReadFromProduct();
            CBassConfig::Get(layout).WriteToProduct();
        }
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(trace, "has no item \"Outputs\\Rears small\""), 1u) << trace;
    EXPECT_EQ(Occurrences(trace, tavin->GetProductType()->GetCode()), 1u) << "the model is named";
    EXPECT_EQ(outputs->Find("Sides small")->GetValue(), 1) << "the items that exist are still written";
}

TEST_F(MissingItemTest, OutsideDeveloperModeNothingIsTraced)
{
    UseFilesWithout("BassManagement.ovl", "Sides small");
    CProduct* tavin = Make(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    // Capturing starts after the product is made, so only output of the bass rules counts.
    testing::internal::CaptureStderr();
    CBassConfig::Get(0).ReadFromProduct();
    CBassConfig::Get(0).WriteToProduct();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
