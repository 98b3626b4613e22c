// The default connections a new source gets in a whole system: a source in
// each slot that the controller's tables fill reaches the inputs they name,
// on the model's own controllers with their cards.

#include "../connections/ConnectionsFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "ui/productspage/wizard/DefaultConnections.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using ReachedInputs = std::set<std::string>;

// Connects as the wizard does; no laserdisc player comes here.
class WiringDefaults final : public CDefaultConnections {
public:
    using CDefaultConnections::CDefaultConnections;

protected:
    int ChooseLaserdiscConnection(const CCardType&) override
    {
        ADD_FAILURE() << "Unexpected Connect Laserdisc dialog";
        return LaserdiscClosed;
    }
};

struct WiringCase {
    int slot;
    ReachedInputs reached;
};

class DefaultWiringTest : public ConnectionsTest {
protected:
    CProduct* Controller(const CProductType* type, std::initializer_list<const CCardType*> cards)
    {
        CProduct* controller = Make(type);
        EXPECT_NE(controller, nullptr);
        for (const CCardType* card : cards) {
            if (!controller->GetCardContainer()->FindCard(card)) {
                EXPECT_TRUE(controller->GetCardContainer()->AddCard(card, -1)) << card->GetCode();
            }
        }
        return controller;
    }
    // A source with one output of every kind a table's input may take; for a
    // multichannel source the coax output is a group of three.
    CProduct* Source(int slot, bool multichannel = false)
    {
        using namespace ConnectionKind;
        std::vector<CConnectionType> outputs = {Connector(Analogue, kOutput),  Connector(Optical, kOutput),
                                                Connector(RF, kOutput),        Connector(Composite, kOutput),
                                                Connector(SVideo, kOutput),    Connector(Component, kOutput),
                                                Connector(HDMI, kOutput)};
        const int coax = multichannel ? 3 : 1;
        for (int i = 0; i < coax; ++i)
            outputs.push_back(Connector(DigitalCoax, kOutput | (multichannel ? ConnectorFlag::MultichannelGroup : 0)));
        CProduct* source = MakeProduct(0x2000, outputs, "SRC");
        UseKey(slot, "Source", source);
        return source;
    }
    // The controller inputs the source's outputs reach: "card:name", or the
    // name alone for an input of the controller itself; a multichannel group
    // by its group's name.
    static ReachedInputs Reached(const CProduct* source, const CProduct* controller)
    {
        ReachedInputs reached;
        for (const CConnection* output : source->GetConnections())
            for (const CConnection* input : output->GetConnections()) {
                if (input->GetProduct() != controller)
                    continue;
                ConnectorCard card;
                const bool onCard = controller->FindCardOfConnection(*input, card) && card.type;
                const Util::String name = input->IsActive() ? input->GetType().GetMultichannelLabel() : input->GetName();
                reached.insert((onCard ? card.type->GetCode() + ":" : Util::String()) + name);
            }
        return reached;
    }
    static bool ReachesAudio(const CProduct* source, const CProduct* controller)
    {
        for (const CConnection* input : controller->GetConnections())
            if ((input->GetKind() & ConnectionKind::AudioMask) && input->IsConnectedToProduct(source))
                return true;
        return false;
    }
    // Each slot's source, inserted alone and connected by its defaults.
    void ExpectWiring(const std::vector<WiringCase>& cases, const std::function<CProduct*()>& makeController,
                      bool multichannelDvd = false)
    {
        for (const WiringCase& c : cases) {
            SCOPED_TRACE(c.slot);
            CProduct* controller = makeController();
            CProduct* source = Source(c.slot, multichannelDvd && c.slot == 8);
            WiringDefaults defaults(source, c.slot);
            EXPECT_EQ(defaults.ApplyControllerDefaults(CDefaultConnections::Probe, nullptr), !c.reached.empty());
            defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
            EXPECT_EQ(Reached(source, controller), c.reached);
            // The controller's source settings name the audio input it reached.
            const CConnection* audio = controller->FindInputConnection(c.slot, ConnectionKind::AudioMask);
            EXPECT_EQ(audio && audio->IsConnectedToProduct(source), ReachesAudio(source, controller));
            EXPECT_TRUE(prompt.asked.empty()) << "every card the rows need is fitted";
            DestroySystem();
        }
    }
};

TEST_F(DefaultWiringTest, TavinSystem)
{
    // The older Tavin with its nine-connector digital host card and the
    // analogue input card (which brings the six-connector card it extends).
    const std::vector<WiringCase> cases = {
        {0, {"MD40:D1"}},  {1, {"AI04:A2"}}, {2, {"AI04:A1"}}, {3, {"AI04:A3"}},
        {4, {"AI04:A4"}},  {5, {"MD40:D4"}}, {6, {"MD40:D3"}}, {7, {"MD40:D5"}},
        {8, {"MD40:D4"}},  {9, {"AI04:X5"}}, {10, {"AI04:X6"}}, {11, {"MD40:D7"}},
    };
    ExpectWiring(cases, [&] {
        return Controller(ProductRoles::TavinV4(), {CardRoles::MultiDigital40(), CardRoles::Analogue4()});
    });
}

TEST_F(DefaultWiringTest, TavinDvdTakesTheMultichannelGroupFirst)
{
    // A player with a multichannel coax output gets the host card's group.
    ExpectWiring({{8, {"MD40:MD1"}}},
                 [&] { return Controller(ProductRoles::TavinV4(), {CardRoles::MultiDigital40()}); }, true);
}

TEST_F(DefaultWiringTest, HovanSystem)
{
    // Audio by the primary table ("Aux" and "DVD") or the fallback without
    // the second tuner card, video by the switch cards' tables.
    const std::vector<WiringCase> cases = {
        {0, {"MD12:D2"}},
        {2, {"UA10:A6", "VS01:S4"}},
        {3, {"UA10:A3", "VS01:V2"}},
        {4, {"UA10:A2"}},
        {5, {"HT100:R1", "VS01:S3", "VS02:Y4"}},
        {6, {"MD12:D3"}},
        {7, {"UA10:A4", "VS02:Y3", "VS01:V3"}},
        {8, {"MD12:O4", "VS01:S1", "VS02:Y2"}},
        {9, {"UA10:A5", "VS01:V1"}},
        {10, {"MD12:D4", "VS01:S2"}},
        {11, {"HT100:R2", "VS01:V4"}},
    };
    ExpectWiring(cases, [&] {
        return Controller(ProductRoles::Hovan(), {CardRoles::Mdi1(), CardRoles::HovanAnalogueIn(), CardRoles::Tuner1(),
                                                  CardRoles::SwitchCompositeS(), CardRoles::SwitchComponent()});
    });
}

TEST_F(DefaultWiringTest, FalvoAndGreltSystems)
{
    // Audio and video from the unit's own inputs, alike on every Falvo- and
    // Grelt-family row: analogue inputs 0 to 3 and 6 ("A1" to "A5"), coax 4,
    // optical 5; composite 4 and 3 ("V1", "V2"), S-Video 2 and 5 ("S1",
    // "S2"), component 1, HDMI 6.
    const std::vector<WiringCase> cases = {
        {2, {"A4", "S1"}}, {3, {"A2", "S2"}}, {4, {"A3", "S1"}}, {5, {"O", "H"}},
        {6, {"D", "Y"}},   {9, {"A1", "V1"}}, {11, {"A5", "V2"}},
    };
    for (const CProductType* type : {ProductRoles::Falvo(), ProductRoles::SecondFalvoVariant(),
                                     ProductRoles::FalvoModel2(), ProductRoles::Istrel(), ProductRoles::Ombrel(),
                                     ProductRoles::Grelt(), ProductRoles::Grelt2()}) {
        SCOPED_TRACE(type->GetCode());
        ExpectWiring(cases, [&] { return Controller(type, {}); });
    }
}

TEST_F(DefaultWiringTest, LurvoSystems)
{
    // Models 1 and 3: analogue inputs 0, 2, 3, 6 and 4 ("A1" to "A5"), coax 1,
    // optical 5. Model 2: analogue inputs 0, 2, 5, 1 and 3, coax 4, optical 6.
    const std::vector<WiringCase> models1And3 = {
        {0, {"D"}}, {2, {"A1"}}, {3, {"A2"}}, {4, {"A3"}}, {6, {"A5"}}, {8, {"O"}}, {9, {"A4"}},
    };
    for (const CProductType* type : {ProductRoles::LurvoModel1(), ProductRoles::LurvoModel3()}) {
        SCOPED_TRACE(type->GetCode());
        ExpectWiring(models1And3, [&] { return Controller(type, {}); });
    }
    const std::vector<WiringCase> model2 = {
        {0, {"D"}}, {1, {"A4"}}, {2, {"A1"}}, {3, {"A2"}}, {4, {"A3"}}, {6, {"O"}}, {9, {"A5"}},
    };
    ExpectWiring(model2, [&] { return Controller(ProductRoles::LurvoModel2(), {}); });
}

}  // namespace
