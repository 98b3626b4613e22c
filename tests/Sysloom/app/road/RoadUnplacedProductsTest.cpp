// A document whose products have no places in the diagram (a file written
// elsewhere, or one whose places were taken out) is opened by the program
// from its command line: more products than the diagram's free places hold
// are stacked at the right edge of the equipment area. What the program lays
// out for itself is no change of the user's: the title shows no "*" and Exit
// ends the program without a question.

#include "RoadSteps.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ResourceBar.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/products/TypeFlags.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace Road {
namespace {

namespace fs = std::filesystem;

class RoadUnplacedProducts : public RoadSteps {
protected:
    void SetUp() override
    {
        RoadSteps::SetUp();
        AcceptInsertionDialogs();
        FinishWizardsEarly();
    }

    // A 9TV40 and a disc player with sources up to the count (every row of
    // the source palette once, then those of other makes, which bring no
    // pages of their own, in turn), saved by the program, and every place
    // taken out of the file. Answers the products made (a tuner inside a
    // product counts as one).
    std::size_t WriteUnplaced(std::size_t count, fs::path& unplaced)
    {
        Start();
        PlaceControllerAndPlayer("9TV40");
        CProductPalette& palette = Bar().GetSourcePalette();
        palette.Refresh();
        std::vector<const CProductType*> rows;
        std::vector<const CProductType*> otherMakes;
        for (int row = 0; row < palette.GetRowCount(); ++row)
            if (const CProductType* type = palette.GetRowType(row); type && type != CProductType::GetDefault()) {
                rows.push_back(type);
                if (!type->HasFlag(TypeFlags::MakersProduct))
                    otherMakes.push_back(type);
            }
        EXPECT_FALSE(otherMakes.empty());
        {
            CProduct::CMakingMany many;
            for (std::size_t made = 0; SystemProducts().size() < count && made < count + rows.size(); ++made)
                CProduct::Create(made < rows.size() ? rows[made] : otherMakes[made % otherMakes.size()], false, false);
        }
        Idle();
        const std::size_t made = SystemProducts().size();
        EXPECT_GE(made, count);
        const fs::path placed = sandbox / "placed.ovl";
        AnswerFileName(placed);
        ClickMenu("FileMenu", "Save &As...");
        EXPECT_TRUE(fs::exists(placed)) << ::testing::PrintToString(TakeAsked());
        Quit();
        const std::string text = TestSupport::ReadFile(placed);
        unplaced = sandbox / "unplaced.ovl";
        TestSupport::WriteFile(unplaced, std::regex_replace(text, std::regex(" [xy](fine)?=\"[^\"]*\""), ""));
        return made;
    }

    // The program started on the file, shown and idle: no mark, and Exit
    // asks nothing.
    void ExpectOpenedUnmarked(const fs::path& file, std::size_t products)
    {
        TakeAsked();
        Start({file.string()});
        Idle();
        ASSERT_EQ(SystemProducts().size(), products);
        EXPECT_FALSE(Frame().windowTitle().contains(QLatin1Char('*'))) << Frame().windowTitle().toStdString();
        ClickMenu("FileMenu", "E&xit");
        EXPECT_EQ(TakeAsked(), std::vector<std::string>{});
        EXPECT_FALSE(Frame().isVisible()) << "Exit ended the program";
    }
};

TEST_F(RoadUnplacedProducts, TwentyTwoOpenUnmarked)
{
    fs::path file;
    const std::size_t made = WriteUnplaced(22, file);
    ExpectOpenedUnmarked(file, made);
}

TEST_F(RoadUnplacedProducts, FourThousandOpenUnmarked)
{
    fs::path file;
    const std::size_t made = WriteUnplaced(4000, file);
    ExpectOpenedUnmarked(file, made);
}

}  // namespace
}  // namespace Road
