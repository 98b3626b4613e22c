#include "SpeakerWiringFixture.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/system/BassConfig.h"
#include "model/system/ControllerSpeakerSettings.h"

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

    // The first Falvo's groups say digital or analogue, small or treated;
    // the other variant's only whether a main loudspeaker is treated.
    DestroySystem();
    MakeCatalogueController(ProductRoles::Falvo());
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
    MakeCatalogueController(ProductRoles::FalvoVariant());
    Place(Roles::GenericActive(), SP::FrontLeft);
    Place(Roles::DefaultDigitalLoudspeaker(), SP::RearLeft);
    Item("Outputs\\Rear left\\Treatment")->SetValue(1);
    UpdateSpeakerSettings();
    EXPECT_EQ(Value("Outputs\\Left/Right"), 1);
    EXPECT_EQ(Value("Outputs\\Surround"), 2);
}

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
