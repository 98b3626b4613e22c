#include "DocumentFixture.h"

#include "catalogues/Catalogues.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"

#include <algorithm>
#include <set>

namespace {

using TypeList = Util::Vector<const CProductType*>;

std::set<std::string> Codes(const TypeList& list)
{
    std::set<std::string> codes;
    for (const CProductType* row : list)
        codes.insert(row->GetCode());
    return codes;
}

bool Holds(const TypeList& list, const char* code)
{
    return Codes(list).count(code) != 0;
}

// Catalogue order: product rows by table position, then the generic amplifiers.
bool InCatalogueOrder(const TypeList& list)
{
    std::vector<const CProductType*> order(ProductTypes().begin(), ProductTypes().end());
    order.insert(order.end(), GenericAmplifierTypes().begin(), GenericAmplifierTypes().end());
    const auto position = [&](const CProductType* row) { return std::find(order.begin(), order.end(), row); };
    return std::is_sorted(list.begin(), list.end(),
                          [&](const CProductType* a, const CProductType* b) { return position(a) < position(b); });
}

}  // namespace

class CandidateTypesTest : public DocumentTest {
protected:
    void TearDown() override
    {
        CProductType::SetDeveloperMode(false);
        DocumentTest::TearDown();
    }

    // Adds source products until the system holds count system sources.
    void HoldSources(int count)
    {
        while (doc->CountSourceProducts() < count) {
            CProduct* player = MakeOfCode("CDP10");
            if (player && !player->IsSource())
                for (SystemSource& source : SystemSources())
                    if (!source.used) {
                        source = {true, "CD", player};
                        break;
                    }
            ASSERT_TRUE(player && player->IsSource());
        }
        ASSERT_EQ(doc->CountSourceProducts(), count);
    }
};

TEST_F(CandidateTypesTest, AnEmptySystemOffersOnlyControllers)
{
    const TypeList controllers = doc->GetControllerTypes();
    for (const char* code : {"9TV40", "HVN10", "LR15", "KMR22", "FLV10"})
        EXPECT_TRUE(Holds(controllers, code)) << code;
    for (const char* code : {"HVN11", "HVN18", "PA2", "CDP10", "Other..."})
        EXPECT_FALSE(Holds(controllers, code)) << code;
    EXPECT_TRUE(InCatalogueOrder(controllers));

    EXPECT_EQ(Codes(doc->GetHovanControllerTypes()),
              (std::set<std::string>{"HVN11", "HVN12", "HVN13", "HVN14", "HVN15", "HVN16", "HVN17", "HVN18"}));
    EXPECT_TRUE(doc->GetAmplifierTypes().empty());
    EXPECT_TRUE(doc->GetSourceTypes().empty());
    EXPECT_TRUE(doc->GetOtherProductTypes().empty());
}

TEST_F(CandidateTypesTest, AControllerClosesTheControllerListsAndOpensTheOthers)
{
    MakeOfCode("9TV40");
    EXPECT_TRUE(doc->GetControllerTypes().empty());
    EXPECT_TRUE(doc->GetHovanControllerTypes().empty());
    EXPECT_EQ(Codes(doc->GetOtherProductTypes()), (std::set<std::string>{"WDL1", "EXT1", "VSW4", "SPB1"}));

    const TypeList amplifiers = doc->GetAmplifierTypes();
    EXPECT_TRUE(InCatalogueOrder(amplifiers));
    for (const CProductType* generic : GenericAmplifierTypes())
        EXPECT_TRUE(Holds(amplifiers, generic->GetCode())) << generic->GetCode();
    for (const char* code : {"PA2", "VLM4", "DRV2", "IST40"})
        EXPECT_TRUE(Holds(amplifiers, code)) << code;

    const TypeList sources = doc->GetSourceTypes();
    EXPECT_TRUE(InCatalogueOrder(sources));
    // The Istrel is an amplifier that is a source too; the Falvo tuner is part
    // of its Falvo; Lurvo receivers of the third model and Hovans never are.
    for (const char* code : {"CDP10", "FLV10", "IST40", "LR15", "9KL30", "9MR10", "Pello"})
        EXPECT_TRUE(Holds(sources, code)) << code;
    for (const char* code : {"PA2", "Falvo Tuner", "LR39", "HVN10", "KMR22", "Other...", "9TV40", "Bralo"})
        EXPECT_FALSE(Holds(sources, code)) << code;
    EXPECT_EQ(sources, doc->GetSourceTypes()) << "a fresh list each call, the same rows";
}

TEST_F(CandidateTypesTest, AModelIsNoSourceOfAControllerOfTheSameModel)
{
    const struct {
        const char* controller;
        const char* sameModel;
    } cases[] = {{"FLV10", "FLS30"}, {"LR15", "LR15 DAB"}, {"9KL30", "9KL40"}, {"9MR10", "9MR30"}, {"Vexa", "Vexa"},
                 {"9SV10", "9SV20"}};
    for (const auto& c : cases) {
        MakeOfCode(c.controller);
        EXPECT_FALSE(Holds(doc->GetSourceTypes(), c.sameModel)) << c.controller;
        EXPECT_TRUE(Holds(doc->GetSourceTypes(), "CDP10")) << c.controller;
        doc->DeleteContents();
        ASSERT_TRUE(doc->OnNewDocument());
    }
}

TEST_F(CandidateTypesTest, SystemSourcesInUseLimitWhatTakesOne)
{
    MakeOfCode("9TV40");
    const struct {
        int held;
        bool falvo;      // needs two sources
        bool cdPlayer;   // needs one
        bool lurvo;      // needs none
        bool istrelAmp;  // an amplifier with a source slot
    } cases[] = {{10, true, true, true, true}, {11, false, true, true, true}, {12, false, false, true, false}};
    for (const auto& c : cases) {
        HoldSources(c.held);
        const TypeList sources = doc->GetSourceTypes();
        EXPECT_EQ(Holds(sources, "FLV10"), c.falvo) << c.held;
        EXPECT_EQ(Holds(sources, "CDP20"), c.cdPlayer) << c.held;
        EXPECT_EQ(Holds(sources, "LR15"), c.lurvo) << c.held;
        const TypeList amplifiers = doc->GetAmplifierTypes();
        EXPECT_EQ(Holds(amplifiers, "IST40"), c.istrelAmp) << c.held;
        EXPECT_TRUE(Holds(amplifiers, "PA2")) << c.held;
        EXPECT_TRUE(Holds(amplifiers, "Integrated Amplifier")) << c.held;
    }
}

TEST_F(CandidateTypesTest, HiddenRowsOnlyInDeveloperMode)
{
    MakeOfCode("9TV40");
    EXPECT_FALSE(Holds(doc->GetSourceTypes(), "Bralo"));
    CProductType::SetDeveloperMode(true);
    EXPECT_TRUE(Holds(doc->GetSourceTypes(), "Bralo"));
}
