/*
 * Checks how distance types turn a stored integer into metre or feet text and back, for three unit
 * variants. The type objects are constant and shared by the cases; what changes is the
 * application's unit setting, which must be chosen before a Format or Parse call because the
 * result follows it. The remaining tests cover refused text, limits, a DAB frequency type and
 * distance items built from XML.
 */
#include "ItemKindsFixture.h"

#include "model/items/DistanceItem.h"
#include "model/items/ItemApplication.h"

namespace {

// Stands in for the application as the source of the unit setting; metric stays writable so a test
// can flip it between two calls.
class UnitsApplication : public IItemApplication {
public:
    bool IsDeveloperMode() const override { return false; }
    Util::Vector<MemoryMapRecord>* GetMemoryMap() override { return nullptr; }
    bool UseMetricUnits() const override { return metric; }
    void SetItemTreeIcon(CItem&, int) override {}

    bool metric = true;
};

class DistanceItemTest : public ::testing::Test {
protected:
    // The registered pointer refers to a member of this fixture, so TearDown clears it before that
    // member is destroyed.
    void SetUp() override { SetItemApplication(&application); }
    void TearDown() override { SetItemApplication(nullptr); }

    UnitsApplication application;
    const CDistanceItemType halfFeet{0, 1000, "Half feet", 0};
    const CDistanceItemType inches{0, 1000, "Inches", 1};
    const CDistanceItemType steps{-100, 1000, "Steps", 2};

    const CDistanceItemType& Variant(int variant) const
    {
        return variant == 0 ? halfFeet : variant == 1 ? inches : steps;
    }
};

TEST_F(DistanceItemTest, Format)
{
    struct Case {
        int variant;
        int32_t stored;
        const char* metres;
        const char* feet;
    };
    // Variant 0 counts half feet: 5 is 2.5 feet or 0.762 m, shown with one decimal. Variant 1
    // counts inches: 66 is 1.6764 m, shown with two. Variant 2 starts at 1.50m, and its first step
    // adds 5 cm in metres but 2 inches in feet.
    const Case cases[] = {
        {0, 5, "0.8m", "2' 6\""},     {0, 10, "1.5m", "5' 0\""},   {0, 0, "0.0m", "0' 0\""},
        {1, 66, "1.68m", "5' 6\""},   {1, 59, "1.50m", "4' 11\""}, {2, 0, "1.50m", "4' 10\""},
        {2, 1, "1.55m", "5' 0\""},    {0, 715827882, "109092169.2m", "357913941' 0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        application.metric = true;
        EXPECT_EQ(Variant(c.variant).Format(c.stored), c.metres);
        application.metric = false;
        EXPECT_EQ(Variant(c.variant).Format(c.stored), c.feet);
    }
}

TEST_F(DistanceItemTest, Parse)
{
    struct Case {
        bool metric;
        int variant;
        const char* text;
        int32_t stored;
    };
    // A unit mark in the text outweighs the setting: 10' gives 20 half feet under metric too. A
    // bare number follows the setting, so 2 means metres there: 2 / 0.1524 is 13.12, stored as 13.
    const Case cases[] = {
        // the fraction is read by its digits in every variant
        {true, 0, "1.5m", 10},
        {true, 0, "1.05m", 7},
        {true, 0, "1.50m", 10},
        {true, 1, "1.5m", 59},
        {true, 1, "1.05m", 41},
        {true, 1, "1.50m", 59},
        {true, 0, "2", 13},
        {true, 0, "10'", 20},
        {true, 1, "5' 6\"", 66},
        {true, 2, "1.50m", 0},
        {true, 2, "4' 10\"", 0},
        {false, 0, "10", 20},
        {false, 0, "2' 6\"", 5},
        {false, 1, "5' 12\"", 60},  // inches above 11: read as 5 feet
        {false, 1, "1.5m", 59},
        {false, 2, "4' 10\"", 0},
        {false, 2, "1.50m", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.metric ? "metric " : "imperial ") + std::to_string(c.variant) + " " + c.text);
        application.metric = c.metric;
        // No case expects -1, so a Parse that left the output untouched would be noticed.
        int32_t stored = -1;
        Util::String error;
        EXPECT_TRUE(Variant(c.variant).Parse(c.text, stored, &error)) << error;
        EXPECT_EQ(stored, c.stored);
        EXPECT_TRUE(Variant(c.variant).IsValidText(c.text, nullptr));
    }
}

TEST_F(DistanceItemTest, RefusedTexts)
{
    struct Case {
        bool metric;
        const char* text;
        const char* error;
    };
    // The type allows 0 to 1000 half feet, and 600.0m is about 3937 of them.
    const Case cases[] = {
        {true, "far", "The format of the string is incorrect"},
        {false, "2m", "The format of the string is incorrect"},
        {true, "600.0m", ""},  // out of range: refused without a text
        {true, "-0.5m", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        application.metric = c.metric;
        int32_t stored = 0;
        Util::String error;
        EXPECT_FALSE(halfFeet.Parse(c.text, stored, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(DistanceItemTest, LimitsAreClamped)
{
    // The given minimum of -100 is raised to 0. In the same way INT32_MAX is lowered to 715827882,
    // which is INT32_MAX / 3 rounded down.
    EXPECT_EQ(steps.GetMinimum(), 0);
    const CDistanceItemType unbounded(INT32_MIN, INT32_MAX, "Unbounded", 0);
    EXPECT_EQ(unbounded.GetMaximum(), 715827882);
    std::unique_ptr<CItemType> copy(inches.Clone());
    EXPECT_EQ(static_cast<CDistanceItemType&>(*copy).GetUnitVariant(), 1);
    EXPECT_TRUE(copy->IsEqual(inches));
}

TEST_F(DistanceItemTest, DabFrequencyTypeHasAButtonEditor)
{
    const CDABFrequencyItemType frequency;
    const ItemEditorDescription editor = frequency.DescribeEditor(false);
    EXPECT_EQ(editor.kind, ItemEditorKind::DABFrequency);
    EXPECT_EQ(editor.buttonCaption, "...");
    EXPECT_EQ(frequency.Format(225648), "225648");
    EXPECT_EQ(frequency.GetName().rfind("Anon_", 0), 0u);
}

class DistanceItemLoadTest : public ItemKindsTest {};

TEST_F(DistanceItemLoadTest, LoaderMakesDistanceItems)
{
    Load(R"(<d>
        <type name="Distance" display="distance" max="60"/>
        <type name="EBC distance" display="distance" variant="EBC" min="-5"/>
        <item name="Front" type="Distance"><address byte="0" bit="0" length="8"/>10'</item>
    </d>)");
    EXPECT_NE(dynamic_cast<CDistanceItem*>(&At("Front")), nullptr);
    // Without a variant attribute the type counts half feet, so 10' is stored as 20.
    EXPECT_EQ(image[0], 20);
    const auto* ebc = static_cast<const CDistanceItemType*>(CItemType::Find("EBC distance"));
    EXPECT_EQ(ebc->GetUnitVariant(), 2);
    EXPECT_EQ(ebc->GetMinimum(), 0);
}

}  // namespace
