#include "SpeakerWiringFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/ProductRows.h"
#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/system/Card.h"
#include "model/items/Item.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "model/system/Connection.h"
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/SpeakerPositions.h"

#include <string>

using namespace ConnectionKind;
using namespace TestFlags;
namespace Roles = SpeakerRoles;

namespace {

class ControllerSpeakerSettingsTest : public LoudspeakerSystemTest {
protected:
    CItem* Item(const char* path) const { return GetFirstProduct()->GetRootItem()->Find(path); }
    int Value(const char* path) const
    {
        const CItem* item = Item(path);
        EXPECT_NE(item, nullptr) << path;
        return item ? item->GetValue() : -1;
    }

    // The FLV20's loudspeakers, each of the front pair, the centre, the
    // centre subwoofer and the rear pair (in that order) "A" analogue, "D"
    // DSP or "-" none.
    static constexpr SP kFalvoPlaces[] = {SP::FrontLeft, SP::FrontCentre, SP::FrontCentre, SP::RearLeft};
    static void PlaceFalvoLoudspeakers(const std::string& kinds)
    {
        for (std::size_t at = 0; at < kinds.size(); ++at) {
            const bool subwoofer = at == 2;
            const bool analogue = kinds[at] == 'A';
            if (kinds[at] == '-')
                continue;
            const CSpeakerType* type =
                subwoofer ? (analogue ? Roles::GenericSubwoofer() : Roles::DefaultDigitalSubwoofer())
                          : (analogue ? Roles::GenericActive()
                                      : (at == 1 ? Roles::DefaultDigitalCentre() : Roles::DefaultDigitalLoudspeaker()));
            Place(type, kFalvoPlaces[at]);
        }
    }
    // The kinds of the FLV20's loudspeakers, as PlaceFalvoLoudspeakers takes them.
    static std::string FalvoLoudspeakerKinds()
    {
        std::string kinds;
        for (std::size_t at = 0; at < std::size(kFalvoPlaces); ++at) {
            const CSpeaker* speaker =
                at == 2 ? CSpeaker::GetSubwooferAt(kFalvoPlaces[at]) : CSpeaker::GetSpeakerAt(kFalvoPlaces[at]);
            kinds += !speaker ? '-' : speaker->GetSpeakerType()->IsAnalogue() ? 'A' : 'D';
        }
        return kinds;
    }
};

}  // namespace

TEST_F(ControllerSpeakerSettingsTest, FalvoAnalogueOutputAndGroups)
{
    const struct {
        std::vector<std::pair<SP, bool>> analogue;  // position, subwoofer
        int analogueOut;
    } cases[] = {
        // The front pair is visited after the centre and overwrites it.
        {{{SP::FrontLeft, false}, {SP::FrontCentre, false}}, 4},
        {{{SP::FrontCentre, true}}, 1},
        {{{SP::FrontCentre, false}, {SP::FrontCentre, true}}, 3},
        {{{SP::FrontCentre, false}}, 2},
        {{{SP::RearLeft, false}}, 5},
        {{}, 0},
    };
    for (const auto& c : cases) {
        DestroySystem();
        MakeCatalogueController(ProductRoles::Falvo());
        for (const auto& [position, subwoofer] : c.analogue)
            Place(subwoofer ? Roles::GenericSubwoofer() : Roles::GenericActive(), position);
        UpdateSpeakerSettings();
        EXPECT_EQ(Value("Setup\\Audio\\Analogue Out"), c.analogueOut) << c.analogue.size();
    }

    // The first Falvo variant's groups say digital or analogue, small or
    // treated; the second variant's only whether a main loudspeaker is treated.
    DestroySystem();
    MakeCatalogueController(ProductRoles::FirstFalvoVariant());
    Place(Roles::GenericActive(), SP::FrontLeft);
    Place(Roles::GenericSubwoofer(), SP::FrontCentre);
    Place(Roles::DefaultDigitalLoudspeaker(), SP::RearLeft);
    Item("Outputs\\Rear left\\Treatment")->SetValue(1);
    UpdateSpeakerSettings();
    EXPECT_EQ(Value("Outputs\\Left/Right"), 3);
    EXPECT_EQ(Value("Outputs\\Subwoofer"), 2);
    EXPECT_EQ(Value("Outputs\\Surround"), 2);
    EXPECT_EQ(Value("Outputs\\Centre"), 0) << "cleared: no main loudspeaker at the centre";

    DestroySystem();
    MakeCatalogueController(ProductRoles::SecondFalvoVariant());
    Place(Roles::GenericActive(), SP::FrontLeft);
    Place(Roles::DefaultDigitalLoudspeaker(), SP::RearLeft);
    Item("Outputs\\Rear left\\Treatment")->SetValue(1);
    UpdateSpeakerSettings();
    EXPECT_EQ(Value("Outputs\\Left/Right"), 1);
    EXPECT_EQ(Value("Outputs\\Surround"), 2);
}

namespace {

TEST_F(ControllerSpeakerSettingsTest, EachFalvoVariantRowPlaysOneRoleEverywhere)
{
    // The first variant (FM and DAB rows) is a Falvo variant to the type rules
    // and its groups say digital or analogue; the second is not, and its
    // groups say only whether a loudspeaker is treated.
    const struct {
        const CProductType* row;
        bool variant;
        int leftRight;
    } cases[] = {
        {ProductRoles::FirstFalvoVariant(), true, 3},
        {ProductTypes()[ProductRow::FirstFalvoVariant + 1], true, 3},
        {ProductRoles::SecondFalvoVariant(), false, 1},
        {ProductTypes()[ProductRow::SecondFalvoVariant + 1], false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row->GetCode());
        DestroySystem();
        MakeCatalogueController(c.row);
        EXPECT_EQ(c.row->IsFalvoVariant(), c.variant);
        Place(Roles::GenericActive(), SP::FrontLeft);
        UpdateSpeakerSettings();
        EXPECT_EQ(Value("Outputs\\Left/Right"), c.leftRight);
    }
}

}  // namespace

TEST_F(ControllerSpeakerSettingsTest, HovanCountsAndLayoutSummary)
{
    MakeCatalogueController(ProductRoles::Hovan());
    Place(Roles::GenericActive(), SP::FrontLeft);
    Place(Roles::GenericActive(), SP::RearLeft);
    Place(Roles::GenericActive(), SP::SideLeft);
    Place(Roles::GenericSubwoofer(), SP::FrontCentre);
    Place(Roles::GenericSubwoofer(), SP::SideLeft);
    UpdateSpeakerSettings();
    EXPECT_EQ(Value("Hovan Speaker Info\\Number of Surrounds"), 2);
    EXPECT_EQ(Value("Hovan Speaker Info\\Number of Subs"), 3);
    EXPECT_EQ(Value("Hovan Speaker Info\\Subs are Front-Rear"), 0);
    EXPECT_EQ(Value("Hovan Speaker Info\\Front DSP"), 0);
    EXPECT_EQ(Value("Outputs\\Surround type"), 3);
    EXPECT_EQ(Value("Outputs\\Ceiling speakers exist"), 0);
    for (int channel = 0; channel < kSpeakerPositionCount; ++channel)
        EXPECT_NE(Item("Outputs")->GetFolder(channel)->Find("Output type"), nullptr);

    CProduct::Destroy(CSpeaker::GetSpeakerAt(SP::SideLeft));
    UpdateSpeakerSettings();
    EXPECT_EQ(Value("Hovan Speaker Info\\Number of Surrounds"), 1);
    EXPECT_EQ(Value("Outputs\\Surround type"), 2);

    // A rear-centre main loudspeaker decides the surround type alone.
    CSpeaker::CreateAt(Roles::GenericActive(), SP::RearCentre);
    UpdateSpeakerSettings();
    EXPECT_EQ(Value("Outputs\\Surround type"), 1);
}

TEST_F(ControllerSpeakerSettingsTest, MaximumAudioRatesPerController)
{
    struct Row {
        const CProductType* (*row)();
        std::vector<const char*> items;
    };
    const Row rows[] = {
        {&ProductRoles::Falvo, {"Setup\\Audio\\Aux max rate", "Setup\\Audio\\Multichannel max rate"}},
        {&ProductRoles::Grelt, {"Setup\\Audio\\Aux max rate", "Setup\\Audio\\Multichannel max rate"}},
        {&ProductRoles::KalvoV4, {"Setup\\Audio\\Max audio rate (main)"}},
        {&ProductRoles::Mirta, {"Setup\\Max audio rate (main)"}},
        {&ProductRoles::Sorvek, {"Setup\\Max audio rate"}},
        {&ProductRoles::Hovan, {"Presets\\Preset 1\\HS out", "Presets\\Preset 2\\HS out"}},
        {&ProductRoles::Vexa, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row()->GetCode());
        DestroySystem();
        MakeCatalogueController(r.row());
        Place(Roles::GenericActive(), SP::FrontLeft);
        // Without force nothing is written while every path carries
        // high-resolution audio; with force the items say so.
        UpdateMaxAudioRates(false);
        for (const char* path : r.items)
            EXPECT_EQ(Value(path), 9) << path;
        UpdateMaxAudioRates(true);
        for (const char* path : r.items)
            EXPECT_EQ(Value(path), 1) << path;
        EXPECT_EQ(Value("Setup\\Max audio rate"), r.row() == ProductRoles::Sorvek() ? 1 : 9);
        EXPECT_EQ(Value("Setup\\Max audio rate (main)"), r.row() == ProductRoles::Mirta() ? 1 : 9);
    }
}

TEST_F(ControllerSpeakerSettingsTest, HighResolutionFlagFollowsThePartnerOnce)
{
    MakeCatalogueController(ProductRoles::Sorvek());
    CSpeaker* left = Place(Roles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    CSpeaker* right = CSpeaker::GetSpeakerAt(SP::FrontRight);
    left->SetHighResCapable(true);
    EXPECT_TRUE(left->IsHighResCapable());
    EXPECT_TRUE(right->IsHighResCapable());
    EXPECT_EQ(Value("Setup\\Max audio rate"), 1) << "written with force";
    right->SetHighResCapable(false);
    EXPECT_FALSE(left->IsHighResCapable());
}

TEST_F(ControllerSpeakerSettingsTest, LoudspeakersFollowTheControllersLayout)
{
    MakeCatalogueController(ProductRoles::Hovan());
    CItem* outputs = Item("Outputs");
    const auto outputType = [&](SP position, int value) {
        outputs->GetFolder(GetOutputChannelIndex(position, false))->Find("Output type")->SetValue(value);
    };
    outputType(SP::FrontLeft, 3);
    outputType(SP::RearLeft, 1);
    outputType(SP::LeftHeight, 1);
    Item("Outputs\\Surround type")->SetValue(2);
    Item("Outputs\\Ceiling speakers exist")->SetValue(1);
    CSpeaker* frontLeft = Place(Roles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    Place(Roles::GenericActive(), SP::SideLeft);

    CSpeaker::CreateSpeakersFromController(GetFirstProduct());
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), frontLeft) << "a digital loudspeaker where one is wanted stays";
    ASSERT_NE(CSpeaker::GetSpeakerAt(SP::FrontRight), nullptr);
    for (SP position : {SP::RearLeft, SP::RearRight, SP::LeftHeight, SP::RightHeight}) {
        ASSERT_NE(CSpeaker::GetSpeakerAt(position), nullptr) << int(position);
        EXPECT_FALSE(CSpeaker::GetSpeakerAt(position)->GetSpeakerType()->IsDSP()) << int(position);
    }
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::SideLeft), nullptr) << "not named by the settings";
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::SideRight), nullptr);

    // Without a surround type and ceilings those go too.
    Item("Outputs\\Surround type")->SetValue(0);
    Item("Outputs\\Ceiling speakers exist")->SetValue(0);
    CSpeaker::CreateSpeakersFromController(GetFirstProduct());
    for (SP position : {SP::RearLeft, SP::RearRight, SP::LeftHeight, SP::RightHeight})
        EXPECT_EQ(CSpeaker::GetSpeakerAt(position), nullptr) << int(position);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), frontLeft);
}

TEST_F(ControllerSpeakerSettingsTest, AFalvoKeepsOnlyTheFrontPairOutsideSurroundMode)
{
    MakeCatalogueController(ProductRoles::SecondFalvoVariant());
    Item("Setup\\Audio\\Application")->SetValue(2);
    Item("Outputs\\Left/Right")->SetValue(1);
    Place(Roles::DefaultDigitalLoudspeaker(), SP::RearLeft);
    Place(Roles::DefaultDigitalLoudspeaker(), SP::FrontCentre);
    CSpeaker::CreateSpeakersFromController(GetFirstProduct());
    EXPECT_NE(CSpeaker::GetSpeakerAt(SP::FrontLeft), nullptr);
    EXPECT_NE(CSpeaker::GetSpeakerAt(SP::FrontRight), nullptr);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::RearLeft), nullptr);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontCentre), nullptr);

    Item("Outputs\\Left/Right")->SetValue(0);
    CSpeaker::CreateSpeakersFromController(GetFirstProduct());
    EXPECT_EQ(CountSpeakers(), 0);
}

// A Falvo-class controller's output rows are the program's: each update
// writes them from the loudspeakers placed (greyed, saying so), a value set
// on them places nothing and takes no loudspeaker away, and the next update
// writes them from the loudspeakers again.
TEST_F(ControllerSpeakerSettingsTest, AFalvosOutputRowsFollowItsLoudspeakers)
{
    const char* const rows[] = {"Outputs\\Left/Right", "Outputs\\Centre", "Outputs\\Subwoofer",
                                "Outputs\\Surround"};
    for (const CProductType* row : {ProductRoles::Falvo(), ProductRoles::SecondFalvoVariant(), ProductRoles::FalvoModel2(),
                                    ProductRoles::Istrel()}) {
        SCOPED_TRACE(row->GetCode());
        DestroySystem();
        MakeCatalogueController(row);
        Item("Setup\\Audio\\Application")->SetValue(4);
        Place(Roles::GenericActive(), SP::FrontLeft);
        UpdateSpeakerSettings();
        std::vector<int> written;
        for (const char* path : rows) {
            written.push_back(Value(path));
            EXPECT_NE(Item(path)->GetDerivedFrom(), "") << path;
        }
        EXPECT_NE(written[0], 0) << "the front pair's row names it";
        EXPECT_EQ(std::vector<int>(written.begin() + 1, written.end()), std::vector<int>(3, 0));
        // Rows set by another route name loudspeakers that are not there and
        // leave out those that are: the loudspeakers stay as placed.
        Item("Outputs\\Left/Right")->SetValue(0);
        Item("Outputs\\Surround")->SetValue(1);
        Item("Outputs\\Subwoofer")->SetValue(1);
        UpdateSpeakerSettings();
        EXPECT_EQ(CountSpeakers(), 2);
        EXPECT_NE(CSpeaker::GetSpeakerAt(SP::FrontLeft), nullptr);
        for (std::size_t i = 0; i < std::size(rows); ++i)
            EXPECT_EQ(Value(rows[i]), written[i]) << rows[i];
    }
}

// Which loudspeakers are analogue: after a fetch the second variant's analogue
// outputs say so and the other models' groups say so; every update then
// writes the analogue outputs from the loudspeakers, on every model.
TEST_F(ControllerSpeakerSettingsTest, AFalvosAnalogueOutputsNameItsAnalogueLoudspeakersAndThenFollowThem)
{
    const struct {
        const CProductType* row;
        int leftRight;
        int analogueOut;  // as fetched
        bool frontAnalogue;
        int analogueOutAfter;
    } cases[] = {
        {ProductRoles::SecondFalvoVariant(), 1, 4, true, 4},
        {ProductRoles::SecondFalvoVariant(), 1, 0, false, 0},
        {ProductRoles::FalvoModel2(), 3, 0, true, 4},
        {ProductRoles::FalvoModel2(), 1, 4, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row->GetCode()) + " " + std::to_string(c.leftRight) + " " +
                     std::to_string(c.analogueOut));
        DestroySystem();
        MakeCatalogueController(c.row);
        Item("Outputs\\Left/Right")->SetValue(c.leftRight);
        Item("Setup\\Audio\\Analogue Out")->SetValue(c.analogueOut);
        CSpeaker::CreateSpeakersFromController(GetFirstProduct());
        const CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(SP::FrontLeft);
        ASSERT_NE(frontLeft, nullptr);
        EXPECT_EQ(frontLeft->GetSpeakerType()->IsAnalogue(), c.frontAnalogue);
        UpdateSpeakerSettings();
        EXPECT_EQ(Value("Setup\\Audio\\Analogue Out"), c.analogueOutAfter);
        EXPECT_NE(Item("Setup\\Audio\\Analogue Out")->GetDerivedFrom(), "");
        EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), frontLeft);
    }
}

// The FLV20's analogue outputs give back the loudspeakers they are written
// from: the value earlier versions wrote where it does, else one that gives
// every place back analogue; a mix that no value gives back would come back
// otherwise (the placing and the store refuse it).
TEST_F(ControllerSpeakerSettingsTest, TheFLV20sAnalogueOutputsGiveBackTheLoudspeakersWrittenFrom)
{
    const struct {
        const char* kinds;
        int analogueOut;
        const char* fetched;
    } cases[] = {
        {"AAAA", 3, "AAAA"}, {"AAA-", 3, "AAA-"}, {"A-A-", 3, "A-A-"}, {"A---", 4, "A---"},
        {"DDDD", 0, "DDDD"}, {"ADDD", 4, "ADDD"}, {"DDDA", 5, "DDDA"}, {"ADD-", 4, "ADD-"},
        // Earlier versions wrote the front pair's 4 over the centre's 2, and
        // the front pair's 4 over the rear pair's 5.
        {"AA--", 2, "AA--"}, {"AA-A", 2, "AA-A"}, {"A--A", 3, "A--A"},
        // No value gives these back.
        {"ADAD", 3, "AAAA"}, {"AAAD", 3, "AAAA"}, {"DADD", 2, "AAAA"}, {"ADDA", 4, "ADDD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        DestroySystem();
        MakeCatalogueController(ProductRoles::SecondFalvoVariant());
        Item("Setup\\Audio\\Application")->SetValue(4);
        PlaceFalvoLoudspeakers(c.kinds);
        ASSERT_EQ(FalvoLoudspeakerKinds(), c.kinds);
        UpdateSpeakerSettings();
        EXPECT_EQ(Value("Setup\\Audio\\Analogue Out"), c.analogueOut);
        // What a fetch of these settings makes of the loudspeakers.
        CSpeaker::CreateSpeakersFromController(GetFirstProduct());
        EXPECT_EQ(FalvoLoudspeakerKinds(), c.fetched);
    }
}

// A product that an earlier version stored with every loudspeaker analogue
// holds 3: it gives all six back analogue, and the update writes 3 again.
TEST_F(ControllerSpeakerSettingsTest, AnEarlierFLV20WithEveryLoudspeakerAnalogueFetchesThemBackAnalogue)
{
    MakeCatalogueController(ProductRoles::SecondFalvoVariant());
    Item("Setup\\Audio\\Application")->SetValue(4);
    for (const char* group : {"Outputs\\Left/Right", "Outputs\\Centre", "Outputs\\Subwoofer", "Outputs\\Surround"})
        Item(group)->SetValue(1);
    Item("Setup\\Audio\\Analogue Out")->SetValue(3);
    CSpeaker::CreateSpeakersFromController(GetFirstProduct());
    EXPECT_EQ(CountSpeakers(), 6);
    EXPECT_EQ(FalvoLoudspeakerKinds(), "AAAA");
    UpdateSpeakerSettings();
    EXPECT_EQ(Value("Setup\\Audio\\Analogue Out"), 3);
}

TEST_F(ControllerSpeakerSettingsTest, APathThatCannotCarryHighResolutionLowersTheRatesWithoutForce)
{
    MakeCatalogueController(ProductRoles::Sorvek());
    // A digital loudspeaker without the 96 kHz/24-bit flags on an unlinked
    // input has no high-resolution path.
    Place(Roles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    ASSERT_FALSE(CSpeaker::GetSpeakerAt(SP::FrontLeft)->IsConnectedToController(0));
    UpdateMaxAudioRates(false);
    EXPECT_EQ(Value("Setup\\Max audio rate"), 0);
}

TEST_F(ControllerSpeakerSettingsTest, HovanCardOutputMapsNameTheLoudspeakersOnTheCards)
{
    CardMakers cardProducts({ProductClass::Hovan});
    CProduct* hovan = MakeCatalogueController(ProductRoles::Hovan());
    CCard* card = nullptr;
    ASSERT_TRUE(hovan->GetCardContainer()->AddCard(CardRoles::CoaxAnalogueOut(), 0, &card));
    const CConnections& outputs = card->GetConnections();
    CSpeaker* subwoofer = Place(Roles::DefaultDigitalSubwoofer(), SP::SideLeft, false);
    CSpeaker* rear = Place(Roles::GenericActive(), SP::RearLeft, false);
    CSpeaker* side = Place(Roles::DefaultDigitalLoudspeaker(), SP::SideLeft, false);
    const struct {
        CSpeaker* onFive;  // the digital output 5
        CSpeaker* onSix;   // the analogue output 6
        int lab, kelmap;
    } cases[] = {
        {nullptr, nullptr, 0, 3},
        {subwoofer, rear, 0, 2},
        {side, nullptr, 1, 3},
    };
    for (const auto& c : cases) {
        for (CConnection* output : outputs)
            output->Disconnect();
        if (c.onFive)
            outputs[4]->Connect(c.onFive->GetConnections().Find(DigitalCoax, In), false);
        if (c.onSix)
            outputs[5]->Connect(c.onSix->GetConnections().Find(ConnectionKind::Analogue, In), false);
        ASSERT_EQ(outputs[4]->IsConnected(), c.onFive != nullptr);
        ASSERT_EQ(outputs[5]->IsConnected(), c.onSix != nullptr);
        UpdateSpeakerSettings();
        EXPECT_EQ(Value("Setup\\LAB"), c.lab);
        EXPECT_EQ(Value("Setup\\KELMAP"), c.kelmap);
    }
}
