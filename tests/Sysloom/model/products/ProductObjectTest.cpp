/*
 * Builds products from catalogue rows and checks what creation adds to the system, what deletion
 * takes away, and how items, names, legends and inputs are looked up in between. Each test reads
 * the result from shared state: the product list, the speaker table, the source keys, the item
 * root and the recorded shell and document. The first product of a system becomes its controller,
 * so the order of the Make calls matters. A test that brings its own definition text must create
 * its DefinitionFolder before calling Make, and keep it alive, because the folder redirects where
 * definitions are loaded from.
 */
#include "ProductTestSupport.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/products/SourceKeys.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerType.h"

#include <set>

namespace {

class ProductObjectTest : public ModelTest {
protected:
    // A first product that is no controller kind, so that later products are
    // not refused.
    CProduct* MakeOtherSource() { return Make(CProductType::GetDefault()); }
};

// Compared before and after a refused creation, or with zero after a teardown, to show that no
// product's item tree is left under the shared root.
int CountRootChildren()
{
    return CItem::GetRoot()->GetChildCount();
}

}  // namespace

TEST_F(ProductObjectTest, ConstructionCopiesAndOwnsTheConnectorsAndJoinsTheList)
{
    const CProductType* type = ProductRoles::Mirta();
    CProduct* product = Make(type);
    ASSERT_NE(product, nullptr);
    const CConnections& templates = type->GetConnections();
    const CConnections& own = product->GetConnections();
    // The loop below indexes the product's list by the templates' positions, so a shorter list
    // would be read past its end. A longer one is allowed.
    ASSERT_GE(own.GetCount(), templates.GetCount());
    for (int i = 0; i < templates.GetCount(); ++i) {
        // Different addresses show that the connectors are copies, and equal types at each index
        // show that the copies keep the order of the templates.
        EXPECT_NE(own[i], templates[i]);
        EXPECT_EQ(own[i]->GetType(), templates[i]->GetType());
    }
    for (const CConnection* connector : own)
        EXPECT_EQ(connector->GetProduct(), product);
    for (const CConnection* connector : templates)
        EXPECT_EQ(connector->GetProduct(), nullptr) << "the catalogue's templates stay unowned";

    EXPECT_EQ(SystemProducts().size(), 1u);
    // It is the only product in the list, so it controls the system.
    EXPECT_TRUE(product->IsController());
    // Nothing has set a name yet, so the product starts out with the code of its type.
    EXPECT_EQ(product->GetName(), type->GetCode());
    ASSERT_NE(product->GetRootItem(), nullptr);
    EXPECT_EQ(product->GetRootItem()->GetParent(), CItem::GetRoot());
    EXPECT_TRUE(shell.itemTree.count(product->GetRootItem()));
    EXPECT_EQ(product->GetImage().size(), 1024u);
}

TEST_F(ProductObjectTest, LoudspeakerNeverJoinsTheListNorControls)
{
    const CProductType* speakerType = SpeakerTypes()[0];
    CProduct* speaker = Make(speakerType);
    ASSERT_NE(speaker, nullptr);
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_FALSE(speaker->IsController());
    // The product list does not hold a loudspeaker, so the speaker table is what ties it to the
    // system; without this entry nothing there would refer to it after the test.
    SpeakerTable()[0][0] = speaker;
}

TEST_F(ProductObjectTest, BrokenDefinitionFileLeavesTheRootAsBeforeAndCreateAnswersNull)
{
    MakeOtherSource();
    // Counted after the first product exists and before the broken one is tried, so the later
    // comparison shows only what the failed creation left behind.
    const int children = CountRootChildren();
    // The item element is opened and never closed, so the closing node tag after it does not match
    // and the file is not well-formed XML.
    DefinitionFolder folder({{"Mirta.ovl", DefinitionText("Mirta", "<item name=\"Volume\" type=\"Volume\">", "")}});
    CapturedReports reports;
    EXPECT_EQ(Make(ProductRoles::Mirta()), nullptr);
    EXPECT_EQ(CountRootChildren(), children);
    EXPECT_EQ(SystemProducts().size(), 1u) << "the refused product left the list";
    // Asserted rather than expected, because the next line reads the first report and an empty
    // list has none.
    ASSERT_FALSE(reports.reports.empty());
    EXPECT_EQ(reports.reports.front().first, Util::Stream::LEVEL_ERROR);
}

TEST_F(ProductObjectTest, MissingDefinitionFileRefusesTheProduct)
{
    // Even with no files given, the folder still receives the shared files that models include.
    // What it lacks is Mirta.ovl, so the refusal comes from the model's own file.
    DefinitionFolder folder({});
    CapturedReports reports;
    EXPECT_EQ(Make(ProductRoles::Mirta()), nullptr);
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_TRUE(shell.windows.empty());
}

TEST_F(ProductObjectTest, DeletingTheControllerDeletesTheWholeSystem)
{
    // Made first, so this product is the controller and everything made after it depends on it.
    CProduct* controller = Make(ProductRoles::Kemro(), false, true);
    ASSERT_NE(controller, nullptr);
    CProduct* source = Make(ProductRoles::Mirta(), false, true);
    CProduct* other = Make(CProductType::GetDefault());
    ASSERT_TRUE(source && other);
    CProduct* speaker = Make(SpeakerTypes()[0]);
    SpeakerTable()[1][0] = speaker;
    UseKey(0, "CD", source);
    UseKey(5, "Sat", other);
    // This key is used without a product behind it, so the loop after the deletion also proves
    // that keys nobody owns are released.
    UseKey(7, "Cable");
    ASSERT_FALSE(shell.pages.empty());
    // Four products were made, the loudspeaker included, and each has its window.
    ASSERT_EQ(shell.windows.size(), 4u);

    CProduct::Destroy(controller);

    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_EQ(SpeakerTable()[1][0], nullptr);
    for (const SystemSource& key : SystemSources()) {
        EXPECT_FALSE(key.used);
        EXPECT_EQ(key.product, nullptr);
    }
    EXPECT_TRUE(shell.windows.empty());
    EXPECT_TRUE(shell.pages.empty());
    EXPECT_TRUE(shell.itemTree.empty());
    EXPECT_EQ(CountRootChildren(), 0);
    // The counter is not read before the deletion, so changes made while building the system count
    // too, and only a lower bound can be checked.
    EXPECT_GE(document.systemChanges, 4);
}

TEST_F(ProductObjectTest, DeletingAProductFreesItsKeyAndKeepsTheOthers)
{
    // The other source comes first and takes the controller's place. If the Mirta were first,
    // deleting it would take the whole system along.
    CProduct* controller = MakeOtherSource();
    CProduct* source = Make(ProductRoles::Mirta(), false, true);
    UseKey(2, "Aux", source);
    CProduct::Destroy(source);
    EXPECT_EQ(SystemProducts().size(), 1u);
    EXPECT_EQ(SystemProducts().front(), controller);
    EXPECT_FALSE(SystemSources()[2].used);
    EXPECT_TRUE(shell.PageKindsOf(source).empty());
    // Two windows existed, one for each product, and only the one of the remaining product is
    // left.
    EXPECT_EQ(shell.windows.size(), 1u);
}

TEST_F(ProductObjectTest, ItemsAreFoundUnderSetupBeforeSystem)
{
    DefinitionFolder folder({{"Mirta.ovl",
                              DefinitionText("Mirta", R"(<item name="Level" type="Byte"><address byte="1" bit="0" length="8"/>7</item>)",
                                             R"(<item name="Level" type="Byte"><address byte="70" bit="0" length="8"/>9</item>)")}});
    CProduct* product = Make(ProductRoles::Mirta());
    ASSERT_NE(product, nullptr);
    ASSERT_NE(product->GetItem("Level"), nullptr);
    // Both folders hold a "Level", with 7 under "Setup" and 9 under "System". Reading 7 proves
    // that "Setup" is searched first; the other order would give 9.
    EXPECT_EQ(product->GetItem("Level")->GetValue(), 7);
    // Without a name the call answers the "Setup" folder itself, which the flag lookups below use
    // as their starting point.
    EXPECT_EQ(product->GetItem()->GetName(), "Setup");
    EXPECT_EQ(product->GetItem("Missing"), nullptr);
    bool flag = false;
    // Two answers come back: the return value says whether the item was found, and the flag takes
    // its state. "Level" holds 7, so the flag turns from false to true.
    EXPECT_TRUE(product->GetItemFlag(product->GetItem(), "Level", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(product->GetItemFlag(product->GetItem(), "Missing", flag));
}

// One legend request: the key asking, the keys that are already in use with their legends, and the
// legend that must result.
struct LegendCase {
    int key;
    std::vector<std::pair<int, const char*>> usedByOthers;
    const char* expected;
};

TEST_F(ProductObjectTest, KeyLegendsAreNumberedWithinFiveCharacters)
{
    // A number is added when the key's name is taken, and the name is shortened only if the five
    // characters demand it. "CD" has room for a space, giving "CD 2", while "Radio" is already
    // full and becomes "Radi2". With the plain name and numbers 2 to 9 taken, the next number is
    // 10: its two digits cut "Radio" to "Rad10", and "CD 10" just fits. The "cd" case shows that
    // letter case counts, since "CD" is still free beside it.
    const LegendCase cases[] = {
        {1, {}, "Radio"},
        {1, {{4, "Radio"}}, "Radi2"},
        {0, {{4, "CD"}}, "CD 2"},
        {0, {{4, "CD"}, {5, "CD 2"}}, "CD 3"},
        {0, {{4, "cd"}}, "CD"},
        {1,
         {{0, "Radio"}, {2, "Radi2"}, {3, "Radi3"}, {4, "Radi4"}, {5, "Radi5"}, {6, "Radi6"}, {7, "Radi7"}, {8, "Radi8"},
          {9, "Radi9"}},
         "Rad10"},
        {0,
         {{1, "CD"}, {2, "CD 2"}, {3, "CD 3"}, {4, "CD 4"}, {5, "CD 5"}, {6, "CD 6"}, {7, "CD 7"}, {8, "CD 8"},
          {9, "CD 9"}},
         "CD 10"},
    };
    CProduct* product = MakeOtherSource();
    for (const LegendCase& test : cases) {
        // One product serves all cases, so the keys are cleared each time; legends left from the
        // case before would otherwise shift the numbering.
        GetSystemState().sources = {};
        for (const auto& [key, legend] : test.usedByOthers)
            UseKey(key, legend);
        const Util::String legend = product->MakeKeyLegend(test.key);
        EXPECT_EQ(legend, test.expected) << test.key << " with " << test.usedByOthers.size() << " used";
        EXPECT_LE(legend.size(), 5u);
    }
    // The product's own key does not count against it.
    GetSystemState().sources = {};
    UseKey(1, "Radio", product);
    EXPECT_EQ(product->MakeKeyLegend(1), "Radio");
}

TEST_F(ProductObjectTest, DisplayNamesAndDescriptions)
{
    // Made first so that the Mirta after it is an ordinary source and not the controller.
    CProduct* catchAll = MakeOtherSource();
    CProduct* mirta = Make(ProductRoles::Mirta());
    const Util::String code = ProductRoles::Mirta()->GetCode();

    EXPECT_EQ(catchAll->GetDefaultName(), "product");
    EXPECT_EQ(mirta->GetDisplayName(), code);
    // An empty name does not show as empty; the type's code takes its place in both the display
    // name and the description.
    mirta->SetName("");
    EXPECT_EQ(mirta->GetDisplayName(), code);
    EXPECT_EQ(mirta->GetDescription(), code);

    UseKey(3, "TV", mirta);
    // "Lounge" has six characters and a legend holds five, so both the display name and the key's
    // legend become "Loung".
    mirta->SetName("Lounge");
    EXPECT_EQ(mirta->GetDisplayName(), "Loung") << "the rename sets the key's legend too";
    EXPECT_EQ(SystemSources()[3].legend, "Loung");
    // The part in brackets appears while the legend differs from the key's standard one. Once the
    // product is named "TV" again, the two agree and the brackets go.
    EXPECT_EQ(mirta->GetDescription(), code + " Loung (TV/7)");
    mirta->SetName("TV");
    EXPECT_EQ(mirta->GetDescription(), code + " TV");

    catchAll->SetName("Box");
    // Unlike the Mirta, this product is described without the code of its type. As soon as it has
    // a key, the key's legend "CD" replaces the name "Box" as well.
    EXPECT_EQ(catchAll->GetDescription(), "Box");
    UseKey(0, "CD", catchAll);
    EXPECT_EQ(catchAll->GetDescription(), "CD");
    SystemSources()[0].legend = "Deck";
    EXPECT_EQ(catchAll->GetDescription(), "Deck (CD/1)");
}

TEST_F(ProductObjectTest, SourceFoldersLegendsAndInputLabels)
{
    // Written out in full because DefinitionText only fills "Setup" and "System", and this test
    // needs a "Sources" folder. K0 has a legend and a plain "input" item, while K1 has no legend
    // and an input named after the audio kind.
    const std::string text =
        R"(<?xml version="1.0" encoding="ISO-8859-1"?><product><xinclude href="Common.ovl" once="true"/>)"
        R"(<node name="Mirta"><node name="Setup"><item name="Volume" type="Byte"><address byte="1" bit="0" length="8"/>3</item></node>)"
        R"(<node name="Sources">)"
        R"(<node name="K0"><item name="Legend" type="string" maxlength="5"><address byte="600" bit="0" length="40"/>Deck</item>)"
        R"(<item name="input" type="Byte"><address byte="610" bit="0" length="8"/>4</item></node>)"
        R"(<node name="K1"><item name="Audio input" type="Byte"><address byte="611" bit="0" length="8"/>2</item></node>)"
        R"(</node></node></product>)";
    DefinitionFolder folder({{"Mirta.ovl", text}});
    CProduct* product = Make(ProductRoles::Mirta());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->GetSourceLegend(0), "Deck");
    EXPECT_EQ(product->GetSourceLegend(1), "") << "no legend item";
    EXPECT_EQ(product->GetSourceLegend(5), "") << "no folder for the key";
    EXPECT_EQ(product->GetSourceFolder(kNoSourceKey), nullptr);
    // The values 4 and 2 differ so that each lookup shows which item it found: the plain "input"
    // of K0 or the "Audio input" of K1. K1 has nothing for video, so that lookup gives null.
    ASSERT_NE(product->GetInputLabel(0, ConnectionKind::AudioMask), nullptr);
    EXPECT_EQ(product->GetInputLabel(0, ConnectionKind::AudioMask)->GetValue(), 4);
    ASSERT_NE(product->GetInputLabel(1, ConnectionKind::AudioMask), nullptr) << "named by the kind";
    EXPECT_EQ(product->GetInputLabel(1, ConnectionKind::AudioMask)->GetValue(), 2);
    EXPECT_EQ(product->GetInputLabel(1, ConnectionKind::VideoMask), nullptr);
    EXPECT_EQ(product->GetInputName(ConnectionKind::Composite, 1), "Video");
}

TEST_F(ProductObjectTest, HovanInputNamesFollowTheZoneItems)
{
    // The composite and S-video inputs have items starting with "Main", HDMI has one without a
    // zone, and component video has none. The expected names below follow from these differences.
    const std::string text =
        R"(<?xml version="1.0" encoding="ISO-8859-1"?><product><xinclude href="Common.ovl" once="true"/>)"
        R"(<node name="Hovan"><node name="Setup"><item name="Volume" type="Byte"><address byte="1" bit="0" length="8"/>3</item></node>)"
        R"(<node name="Sources"><node name="K0">)"
        R"(<item name="Main Composite video input" type="Byte"><address byte="600" bit="0" length="8"/>1</item>)"
        R"(<item name="Main S-video input" type="Byte"><address byte="601" bit="0" length="8"/>1</item>)"
        R"(<item name="HDMI input" type="Byte"><address byte="602" bit="0" length="8"/>1</item>)"
        R"(</node></node></node></product>)";
    DefinitionFolder folder({{"Hovan.ovl", text}});
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    struct Case {
        std::uint32_t kind;
        int zone;
        const char* name;
    };
    // In zone 1 the composite and S-video names carry "Main" because the file has such items,
    // while component video falls back to its plain name. Letter case is part of the result: HDMI
    // reads "hdmi" in zone 0 and "HDMI" in zone 2. Scart and Comms give an empty name.
    const Case cases[] = {
        {ConnectionKind::Composite, 1, "Main composite video"},
        {ConnectionKind::SVideo, 1, "Main S-video"},
        {ConnectionKind::Component, 1, "Component video"},
        {ConnectionKind::HDMI, 0, "hdmi"},
        {ConnectionKind::HDMI, 2, "HDMI"},
        {ConnectionKind::Scart, 1, ""},
        {ConnectionKind::Optical, 3, "Audio"},
        {ConnectionKind::Comms, 0, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(hovan->GetInputName(test.kind, test.zone), test.name) << test.kind << " zone " << test.zone;
}
