/*
 * Checks what a dynamic item type resolves to in a given system: a variant's name, a list of
 * choices or a pair of limits. Two table-driven tests carry most of the rules; for each row they
 * drop the old system, make a controller, run the row's set-up and only then ask for the item's
 * type, since asking is what resolves it. Some types are a single object shared by several items,
 * so the latest resolution decides what all of them show. The tests on distances and on the worker
 * thread rest on that sharing.
 */
#include "DynamicTypesFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/EnumItemType.h"
#include "model/items/IntegerItemType.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

// Makes the protected helpers public, so that the set-up functions in the case tables can call
// them through the fixture reference they are handed.
class DynamicTypeRulesTest : public DynamicTypesTest {
public:
    using DynamicTypesTest::ItemOf;
    using DynamicTypesTest::Place;
    using DynamicTypesTest::PlaceMains;
    // The path must name an item of the fixture definition, because the result of the lookup is
    // used at once.
    static void Set(CProduct& unit, const char* path, int value) { ItemOf(&unit, path)->SetValue(value); }
    // Gives the case tables a way to reach the shell's switch. It outlives a single case, so the
    // loop over the choice cases clears it each time.
    void SetGreltSwitch(bool on) { shell.greltSwitch = on; }
};

namespace {

// The first loudspeaker row of the column that is (or is not) a DSP type.
const CSpeakerType* SpeakerRow(bool subwoofer, bool dsp)
{
    // Searches the catalogue by its properties, so the tests do not depend on the name or place of
    // a certain row. When no row fits, the test fails and the caller gets null.
    for (const CSpeakerType* row : SpeakerTypes())
        if (row->IsSubwoofer() == subwoofer && row->IsDSP() == dsp)
            return row;
    ADD_FAILURE() << "no loudspeaker row fits";
    return nullptr;
}

const CProductType* FalvoDabRow()
{
    // The two Falvo helpers split the family by this flag: this one takes a row that has it,
    // FalvoRow one that lacks it.
    return FindRow([](const CProductType& row) { return row.IsFalvoFamily() && row.HasFlag(0x80000000u); });
}

const CProductType* FalvoRow()
{
    // Istrel rows count as Falvo family too, but the choice tests expect a different priority list
    // from them, so they are left out here.
    return FindRow([](const CProductType& row) {
        return row.IsFalvoFamily() && !row.IsIstrel() && !row.HasFlag(0x80000000u);
    });
}

// One row of the variant table. The set-up runs after the controller is made and before the type
// is asked for. The controller stands last with a default, so that a row for a Hovan can leave it
// out.
struct Case {
    const char* name;
    const char* path;
    std::function<void(DynamicTypeRulesTest&, CProduct&)> setUp;
    const char* expected;
    const CProductType* (*controller)() = &ProductRoles::Hovan;
};

}  // namespace

TEST_F(DynamicTypeRulesTest, VariantRulesPickTheTypeTheSystemCallsFor)
{
    using T = DynamicTypeRulesTest;
    auto sides = [](T& t, CProduct&) { t.PlaceMains({SP::SideLeft, SP::SideRight}); };
    // The inner function outlives this call, so it takes the value by copy.
    auto region = [](int value) { return [value](T&, CProduct& unit) { T::Set(unit, "Setup\\Tuner region", value); }; };
    // The rows below show how wavebands are numbered: 1 is FM, 2 MW, 3 LW and 4 DAB, while 0, the
    // undefined band, is treated as FM.
    auto tuner = [](int waveband, int regionValue) {
        return [=](T&, CProduct& unit) {
            T::Set(unit, "Tuner\\Waveband", waveband);
            T::Set(unit, "Setup\\Tuner region", regionValue);
        };
    };
    // The loudspeaker row is looked up when the case runs, not when the table is built, so a
    // failed search is reported under the name of its case.
    auto at = [](bool subwoofer, bool dsp, SP position) {
        return [=](T& t, CProduct&) { t.Place(SpeakerRow(subwoofer, dsp), position); };
    };
    auto none = [](T&, CProduct&) {};
    // Two things here are easy to misread. The meaning of a region number depends on the type: for
    // MW, "Frequency" takes region 1 as US, while "Falvo Frequency" takes region 0 as US, even on
    // a Hovan. The way a gain finds its loudspeaker depends on the controller: a Falvo goes by the
    // folder names "Sub" and "Center" and leaves "Out3" generic, while a Hovan goes by the channel
    // and leaves "Sub" generic.
    const Case cases[] = {
        {"small font", "Labels\\Label", [](T&, CProduct& u) { T::Set(u, "Labels\\Very small font", 1); }, "Button label6"},
        {"normal font", "Labels\\Label", none, "Button label5"},
        {"four surrounds", "Audio\\DSP mode",
         [](T& t, CProduct&) { t.PlaceMains({SP::SideLeft, SP::SideRight, SP::RearLeft, SP::RearRight}); },
         "DSP mode (4 surrounds)"},
        {"two surrounds", "Audio\\DSP mode", sides, "DSP mode (other)"},
        {"sides playing rears", "Rear\\Music delay",
         [&](T& t, CProduct& u) { sides(t, u); T::Set(u, "Rear\\Surround option", 2); }, "Rear delay PLIIxMus (sides)"},
        {"sides, option Rears", "Rear\\Music delay",
         [&](T& t, CProduct& u) { sides(t, u); T::Set(u, "Rear\\Surround option", 0); },
         "Rear delay PLIIxMus (no sides)"},
        {"Pro Logic with sides", "Rear\\Movie delay",
         [&](T& t, CProduct& u) {
             // Pro Logic is what tips this case: the next row has the same loudspeakers and the
             // same surround option but leaves the switch at 0, and gets the PLIIx variant
             // instead.
             sides(t, u);
             T::Set(u, "Rear\\Surround option", 1);
             T::Set(u, "Rear\\Pro Logic", 1);
         },
         "Rear delay Pro Logic/THXCinema (sides)"},
        {"movie with sides", "Rear\\Movie delay",
         [&](T& t, CProduct& u) { sides(t, u); T::Set(u, "Rear\\Surround option", 1); },
         "Rear delay PLIIxMov/PLIIxTHX (sides)"},
        {"movie without sides", "Rear\\Movie delay", none, "Rear delay PLIIxMov/PLIIxTHX (no sides)"},
        {"Falvo preset FM", "Tuner\\Falvo preset mode", tuner(1, 0), "Tuner Preset DSP mode (FM)"},
        {"Falvo preset MW", "Tuner\\Falvo preset mode", tuner(2, 0), "Falvo Tuner Preset DSP mode (non-FM)"},
        {"Brisca preset FM", "Tuner\\Brisca preset mode", tuner(1, 0), "Tuner Preset DSP mode (FM)"},
        {"Brisca preset LW", "Tuner\\Brisca preset mode", tuner(3, 0), "Brisca Tuner Preset DSP mode (non-FM)"},
        {"digital sub gain", "Outputs\\Out3\\Gain", at(true, true, SP::FrontCentre), "Gain (DSP sub)"},
        {"sub gain", "Outputs\\Out3\\Gain", at(true, false, SP::FrontCentre), "Gain (sub)"},
        {"digital main gain", "Outputs\\Out0\\Gain", at(false, true, SP::FrontLeft), "Gain (DSP main)"},
        {"main gain", "Outputs\\Out0\\Gain", at(false, false, SP::FrontLeft), "Gain (main)"},
        {"gain without a loudspeaker", "Outputs\\Out0\\Gain", none, "Gain"},
        {"Falvo digital sub", "Outputs\\Out3\\Falvo Gain", at(true, true, SP::FrontCentre), "Falvo DSP Sub Gain"},
        {"Falvo sub", "Outputs\\Out3\\Falvo Gain", at(true, false, SP::FrontCentre), "Falvo Sub Gain"},
        {"Falvo main unlinked", "Outputs\\Out0\\Falvo Gain", at(false, true, SP::FrontLeft), "Falvo Analogue Gain"},
        {"Falvo's own sub", "Outputs\\Sub\\Falvo Gain", at(true, false, SP::FrontCentre), "Falvo Sub Gain", &FalvoRow},
        {"Falvo's own centre", "Outputs\\Center\\Falvo Gain", at(false, false, SP::FrontCentre),
         "Falvo Analogue Gain", &FalvoRow},
        {"Falvo's sub by channel", "Outputs\\Out3\\Falvo Gain", at(true, false, SP::FrontCentre), "Falvo Gain",
         &FalvoRow},
        {"a named output on another controller", "Outputs\\Sub\\Falvo Gain", at(true, false, SP::FrontCentre),
         "Falvo Gain"},
        {"music with sides", "Audio\\Surround music", sides, "Surround (music)"},
        {"music without sides", "Audio\\Surround music", none, "Surround (music NS)"},
        {"logic with sides", "Audio\\Surround logic", sides, "Surround (logic)"},
        {"logic without sides", "Audio\\Surround logic", none, "Surround (logic NS)"},
        {"surround delay", "Outputs\\Out4\\Delay", at(false, false, SP::SideLeft), "Delay (surround)"},
        {"front delay", "Outputs\\Out0\\Delay", at(false, false, SP::FrontLeft), "Delay (normal)"},
        {"Quessa DAB", "Tuner\\Quessa Waveband", none, "Quessa Waveband (DAB)", &FalvoDabRow},
        {"Quessa US", "Tuner\\Quessa Waveband", region(1), "Quessa Waveband (US)"},
        {"Quessa other", "Tuner\\Quessa Waveband", region(0), "Quessa Waveband (Other)"},
        {"Hovan US", "Tuner\\Hovan Waveband", region(2), "Hovan Waveband (US)"},
        {"Hovan other", "Tuner\\Hovan Waveband", region(0), "Hovan Waveband (Other)"},
        {"Falvo DAB", "Tuner\\Falvo Waveband", none, "Falvo Waveband (DAB)", &FalvoDabRow},
        {"Falvo US", "Tuner\\Falvo Waveband", region(0), "Falvo Waveband (US)", &FalvoRow},
        {"Falvo other", "Tuner\\Falvo Waveband", region(1), "Falvo Waveband (Other)", &FalvoRow},
        {"FM Japan", "Tuner\\Frequency", tuner(1, 2), "Brisca FM frequency (Japan)"},
        {"undefined band FM", "Tuner\\Frequency", tuner(0, 0), "Brisca FM frequency"},
        {"MW US", "Tuner\\Frequency", tuner(2, 1), "Brisca MW frequency (US)"},
        {"MW", "Tuner\\Frequency", tuner(2, 0), "Brisca MW frequency"},
        {"DAB", "Tuner\\Frequency", tuner(4, 0), "DAB frequency"},
        {"LW variant not registered", "Tuner\\Frequency", tuner(3, 0), "Frequency"},
        {"Falvo FM Japan", "Tuner\\Falvo Frequency", tuner(1, 2), "Falvo FM frequency (Japan)"},
        {"Falvo MW US", "Tuner\\Falvo Frequency", tuner(2, 0), "Falvo MW frequency (US)"},
        {"Falvo MW", "Tuner\\Falvo Frequency", tuner(2, 1), "Falvo MW frequency"},
        {"Falvo LW", "Tuner\\Falvo Frequency", tuner(3, 0), "Falvo LW frequency"},
        {"Falvo DAB band", "Tuner\\Falvo Frequency", tuner(4, 0), "DAB frequency"},
        {"Falvo undefined band", "Tuner\\Falvo Frequency", tuner(0, 0), "Falvo FM frequency"},
        {"sub channel", "Outputs\\Out3\\Channel type", at(true, false, SP::FrontCentre), "Channel type (sub)"},
        {"main channel", "Outputs\\Out0\\Channel type", at(false, false, SP::FrontLeft), "Channel type (main)"},
        {"empty channel", "Outputs\\Out9\\Channel type", none, "Channel type (main)"},
        {"Hovan lip sync", "Audio\\Lip sync", none, "Lip sync (0-85)"},
        {"Tavin lip sync", "Audio\\Lip sync", none, "Lip sync (0-30)", &ProductRoles::TavinV4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh system, loudspeakers from the last case would stay in place and the new
        // unit would not be the controller, which is the first product made.
        DestroySystem();
        RuleController* unit = MakeUnit(c.controller());
        ASSERT_NE(unit, nullptr);
        c.setUp(*this, *unit);
        // The name is compared as text. A case that expects the generic name, such as "gain
        // without a loudspeaker", checks that no variant was picked.
        EXPECT_EQ(TypeNameOf(unit, c.path), c.expected);
    }
}

TEST_F(DynamicTypesTest, AnUnregisteredVariantResolvesToNothingAndTheItemKeepsItsGenericType)
{
    RuleController* unit = MakeUnit(ProductRoles::Hovan());
    // Waveband 3 leads to the LW variant, the one that SetUp cuts out of Common.ovl.
    ItemOf(unit, "Tuner\\Waveband")->SetValue(3);
    CItem* frequency = ItemOf(unit, "Tuner\\Frequency");
    // The lookup by name reports the missing variant as null, while the item itself falls back to
    // its stored type. Comparing pointers shows that it is the very same object and not just one
    // of the same name.
    EXPECT_EQ(CItemType::Find("Frequency", true, frequency), nullptr);
    EXPECT_EQ(frequency->GetType(), frequency->GetStoredType());
    EXPECT_EQ(CItemType::GetName(frequency->GetType()), "Frequency");
}

TEST_F(DynamicTypesTest, TheFourCaseSensitiveNamesMatchOnlyExactly)
{
    RuleController* unit = MakeUnit(ProductRoles::Hovan());
    CItem* item = ItemOf(unit, "Outputs\\Out0\\Channel type");
    // Made by hand because the fixture has no type spelt this way. It starts with no choices and
    // is marked dynamic so that the rules apply to it.
    auto* lower = new CEnumItemType({}, "channel TYPE");
    lower->SetDynamic(true);
    // The case-blind registry finds the fixture's type; a rule keyed on the
    // exact name does not resolve the name spelt otherwise.
    EXPECT_EQ(ResolveDynamicType(*lower, item), lower);
    // The counterpart: the region rule ignores case, so this spelling is resolved as well. The
    // list starts empty, so its three choices can only come from the rule.
    auto* region = new CEnumItemType({}, "TUNER REGION");
    region->SetDynamic(true);
    ResolveDynamicType(*region, item);
    EXPECT_EQ(region->GetChoiceCount(), 3);
    // The test made both types and deletes them itself. The checks above are EXPECTs, which do not
    // leave the function, so these lines are reached even after a failure.
    delete lower;
    delete region;
}

TEST_F(DynamicTypeRulesTest, ChoiceRulesBuildTheListsOfTheSystem)
{
    using T = DynamicTypeRulesTest;
    // Unlike Case, the set-up gets a RuleController, because one case changes its audioModule
    // flag, and each row names its controller.
    struct ChoiceCase {
        const char* name;
        const char* path;
        const CProductType* (*controller)();
        std::function<void(T&, RuleController&)> setUp;
        ChoiceList expected;
    };
    // The positions are copied: the array behind a braced list dies with the
    // expression that made it, before the case runs.
    auto mains = [](std::initializer_list<SP> positions) {
        return [kept = std::vector<SP>(positions)](T& t, RuleController&) { t.PlaceMains(kept); };
    };
    auto none = [](T&, RuleController&) {};
    // The order of the choices counts as well as their numbers, because the lists are compared
    // element by element: a Falvo with two channels offers 2 before 1. The numbers are the values
    // an item stores, so they keep their gaps when a choice is left out.
    const ChoiceCase cases[] = {
        {"2+2+2 sides and height", "Audio\\2+2+2", &ProductRoles::Hovan, mains({SP::SideLeft, SP::LeftHeight}),
         {{"Off", 0}, {"5.1", 1}, {"Sides", 2}, {"7.1", 3}, {"High", 4}}},
        {"2+2+2 height only", "Audio\\2+2+2", &ProductRoles::Hovan, mains({SP::RightHeight}),
         {{"Off", 0}, {"5.1", 1}, {"High", 4}}},
        {"ambience everything", "Audio\\Ambience", &ProductRoles::Hovan,
         mains({SP::RearLeft, SP::FrontCentre, SP::SideRight}),
         {{"Rears", 0}, {"Rears+centre", 1}, {"Rears+sides", 2}, {"Rears+sides+centre", 3}}},
        {"ambience rears", "Audio\\Ambience", &ProductRoles::Hovan, mains({SP::RearRight}), {{"Rears", 0}}},
        {"ambience sides only", "Audio\\Ambience", &ProductRoles::Hovan, mains({SP::SideLeft}), {{"Rears+sides", 2}}},
        {"region", "Setup\\Tuner region", &ProductRoles::Hovan, none, {{"Europe", 0}, {"USA", 1}, {"Japan", 2}}},
        {"Falvo region", "Setup\\Tuner region", &FalvoRow, none, {{"USA", 0}, {"Europe", 1}, {"Japan", 2}}},
        {"DAB region", "Setup\\Tuner region", &FalvoDabRow, none, {{"USA", 0}, {"Europe", 1}}},
        {"Kalvo multichannel", "Audio\\Kalvo priority", &ProductRoles::KalvoV4,
         mains({SP::FrontLeft, SP::FrontRight, SP::FrontCentre}), {{"Multichannel main", 0}}},
        {"Kalvo two channels, HDMI", "Audio\\Kalvo priority", &ProductRoles::KalvoV4,
         [](T& t, RuleController& u) {
             // Two front loudspeakers still count as two channels; the case above adds a front
             // centre and gets the multichannel entry instead. The video card adds HDMI choice 6.
             t.PlaceMains({SP::FrontLeft, SP::FrontRight});
             T::Set(u, "Setup\\Video card", 1);
         },
         {{"Two-channel main", 1}, {"Two-channel HDMI", 6}}},
        {"Kalvo HDMI v2", "Audio\\Kalvo priority", &ProductRoles::KalvoV4,
         [](T&, RuleController& u) {
             // The second switch adds multichannel HDMI, choice 7, to what the card alone offers.
             // No loudspeakers are placed, and the list still starts with the two-channel entry.
             T::Set(u, "Setup\\Video card", 1);
             T::Set(u, "Setup\\Video card version 2", 1);
         },
         {{"Two-channel main", 1}, {"Two-channel HDMI", 6}, {"Multichannel HDMI", 7}}},
        {"Falvo two channels", "Audio\\Falvo priority", &FalvoRow, none,
         {{"Two-channel analogue", 0}, {"Two-channel digital", 2}, {"Aux", 1}, {"Surround", 4}}},
        {"Falvo digital front left", "Audio\\Falvo priority", &FalvoRow,
         [](T& t, RuleController&) { t.Place(SpeakerRow(false, true), SP::FrontLeft); },
         {{"Aux", 1}, {"Surround", 4}}},
        {"Falvo surround", "Audio\\Falvo priority", &FalvoRow, mains({SP::FrontLeft, SP::FrontRight, SP::FrontCentre}),
         {{"Aux", 1}, {"Surround", 4}}},
        {"Istrel", "Audio\\Falvo priority", &ProductRoles::Istrel, none, {{"Two-channel analogue", 0}, {"Surround", 4}}},
        {"another controller", "Audio\\Falvo priority", &ProductRoles::Hovan, none,
         {{"Two-channel analogue", 0}, {"Aux", 1}, {"Two-channel digital", 2}, {"Multichannel digital", 3},
          {"Multichannel analogue", 5}, {"Two-channel HDMI", 6}, {"Multichannel HDMI", 7}}},
        {"Grelt digital controller", "Audio\\Grelt priority", &ProductRoles::Grelt2, none, {{"Two-channel", 1}}},
        {"Grelt analogue controller", "Audio\\Grelt priority", &ProductRoles::Grelt, none, {{"Aux", 2}}},
        {"Grelt switch, digital module", "Audio\\Grelt priority", &ProductRoles::Ombrel,
         [](T& t, RuleController&) { t.SetGreltSwitch(true); },
         {{"Multichannel digital", 0}, {"Two-channel digital", 1}, {"Aux", 2}, {"Two-channel HDMI", 6},
          {"Multichannel HDMI", 7}}},
        {"Grelt switch, analogue module", "Audio\\Grelt priority", &ProductRoles::Grelt,
         [](T& t, RuleController&) { t.SetGreltSwitch(true); },
         {{"Aux", 2}, {"Two-channel analogue", 3}, {"Multichannel analogue", 5}, {"Two-channel HDMI", 6},
          {"Multichannel HDMI", 7}}},
        {"Grelt switch, no module", "Audio\\Grelt priority", &ProductRoles::Grelt2,
         [](T& t, RuleController& u) {
             // Both settings are needed: with the switch on and the module flag left at its
             // default of true, the Grelt cases above get the longer lists with HDMI entries.
             t.SetGreltSwitch(true);
             u.audioModule = false;
         },
         {{"Two-channel", 1}, {"Multichannel", 0}, {"Aux", 2}}},
        {"legends in use", "Audio\\Legend", &ProductRoles::Hovan,
         [](T&, RuleController&) {
             // The key number becomes the value of the choice, and the legend is cut to five
             // characters: "Satellite" on key 7 is offered as "Satel".
             UseKey(2, "DVD");
             UseKey(7, "Satellite");
         },
         {{"DVD", 2}, {"Satel", 7}}},
        {"Bralo inputs", "Audio\\Bralo input", &ProductRoles::Hovan,
         [](T&, RuleController& u) {
             // Only two inputs are switched on, yet three choices are expected, as "Video" is
             // listed without a switch of its own.
             T::Set(u, "Setup\\RGB input", 1);
             T::Set(u, "Setup\\S-Video input", 1);
         },
         {{"RGB", 2}, {"Video", 3}, {"S-Video", 5}}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        DestroySystem();
        // A case may have turned this on, and it belongs to the shell rather than to the system
        // just destroyed, so it is put back before the next set-up.
        shell.greltSwitch = false;
        RuleController* unit = MakeUnit(c.controller());
        ASSERT_NE(unit, nullptr);
        c.setUp(*this, *unit);
        EXPECT_EQ(ChoicesOf(unit, c.path), c.expected);
    }
}

TEST_F(DynamicTypesTest, AKalvoThatIsNotTheControllerOffersEveryPriority)
{
    // This unit is made only to take the place of the controller, so that the Kalvo made next is
    // an ordinary product.
    MakeUnit(ProductRoles::Hovan());
    RuleController* kalvo = MakeUnit(ProductRoles::KalvoV4());
    EXPECT_EQ(ChoicesOf(kalvo, "Audio\\Kalvo priority"),
              (ChoiceList{{"Multichannel main", 0}, {"Two-channel main", 1}, {"Aux", 2}}));
}

TEST_F(DynamicTypesTest, RoomProfilesFollowThePresetsSpeakerLayout)
{
    RuleController* unit = MakeUnit(ProductRoles::Hovan());
    // The table ends at the 255 mark; the record after it is never read.
    SetUserTypes(*unit, {{6, "Cinema", false, false, true},
                         {7, "Party  ", true, true, false},
                         {255, "", false, false, false},
                         {8, "Hidden", true, true, true}});
    EXPECT_EQ(ChoicesOf(unit, "Audio\\Music profile"), (ChoiceList{{"Party", 7}}));
    EXPECT_EQ(ChoicesOf(unit, "Audio\\Logic profile"), (ChoiceList{{"Party", 7}}));
    EXPECT_EQ(ChoicesOf(unit, "Audio\\Movie profile"), (ChoiceList{{"Cinema", 6}}));
    // Built-in presets keep their modes whatever their "DSP mode" says.
    ItemOf(unit, "Presets\\P15\\DSP mode")->SetValue(0);
    // P15 offers the movie type and P0 the music type, though P15 has just been given mode 0.
    EXPECT_EQ(ChoicesOf(unit, "Presets\\P15\\Room profile"), (ChoiceList{{"Cinema", 6}}));
    EXPECT_EQ(ChoicesOf(unit, "Presets\\P0\\Room profile"), (ChoiceList{{"Party", 7}}));
    // A user preset's layout comes from its own mode.
    ItemOf(unit, "Presets\\P25\\DSP mode")->SetValue(35);
    EXPECT_EQ(ChoicesOf(unit, "Presets\\P25\\Room profile"), (ChoiceList{{"Cinema", 6}}));
    ItemOf(unit, "Presets\\P25\\DSP mode")->SetValue(5);
    EXPECT_EQ(ChoicesOf(unit, "Presets\\P25\\Room profile"), (ChoiceList{{"Party", 7}}));

    // A full table without an end mark stops at its last record.
    std::vector<std::tuple<int, std::string, bool, bool, bool>> full;
    // Thirteen records fill the table. The numbers start at 0, so this also shows that type 0 is
    // an ordinary entry and not an end mark.
    for (int type = 0; type < 13; ++type)
        full.emplace_back(type, "T" + std::to_string(type), true, false, false);
    SetUserTypes(*unit, full);
    EXPECT_EQ(ChoicesOf(unit, "Audio\\Music profile").size(), 13u);
}

TEST_F(DynamicTypesTest, PresetListsNumberThirtyPresetsAroundTheGaps)
{
    RuleController* unit = MakeUnit(ProductRoles::Hovan());
    // With mode 0 in every preset, all thirty belong in the two-channel music list, which leaves
    // only the numbering to check.
    for (int position = 0; position < 30; ++position)
        ItemOf(unit, ("Presets\\P" + std::to_string(position) + "\\DSP mode").c_str())->SetValue(0);
    const ChoiceList choices = ChoicesOf(unit, "Audio\\Music2");
    // An ASSERT, because the test reads element 20 further down.
    ASSERT_EQ(choices.size(), 30u);
    std::vector<int> values;
    for (const auto& choice : choices)
        values.push_back(choice.second);
    std::vector<int> expected;
    // The numbers 7, 8, 22 and 23 are skipped. Positions 0 to 6 keep their number, 7 to 19 are
    // raised by 2 and 20 to 29 by 4, so position 20 is offered as 24 and the last one, 29, as 33.
    for (int n = 0; n <= 6; ++n)
        expected.push_back(n);
    for (int n = 9; n <= 21; ++n)
        expected.push_back(n);
    for (int n = 24; n <= 33; ++n)
        expected.push_back(n);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(choices[0].first, "Direct");
    // The index is the position in the list, not the preset's number: P20 stands at index 20 but
    // has the value 24.
    EXPECT_EQ(choices[20].first, "P20");
    // Multichannel lists offer none of these two-channel presets.
    EXPECT_TRUE(ChoicesOf(unit, "Audio\\Music6").empty());
}

TEST_F(DynamicTypesTest, SpeakerDistanceLimitsFollowTheLastLoudspeakerResolvedForEveryItem)
{
    RuleController* unit = MakeUnit(ProductRoles::Hovan());
    // The front right at 100 alone may go anywhere; the front left then
    // keeps within 40 of it.
    PlaceMains({SP::FrontRight});
    // Set while the front right stands alone, when the whole range is still open to it.
    ItemOf(unit, "Outputs\\Out1\\Distance")->SetValue(100);
    PlaceMains({SP::FrontLeft});
    // Asking for the type of Out0 works out the limits for the front left: 100 - 40 = 60 and 100 +
    // 40 = 140.
    auto* shared = dynamic_cast<CIntegerItemType*>(ItemOf(unit, "Outputs\\Out0\\Distance")->GetType());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetMinimum(), 60);
    EXPECT_EQ(shared->GetMaximum(), 140);
    // Every item of the type shows the same limits until the next resolution.
    EXPECT_EQ(ItemOf(unit, "Outputs\\Out1\\Distance")->GetStoredType(), shared);
    // Called only for its effect. Out9 has no loudspeaker, so the shared type goes back to the
    // full range of 0 to 200.
    ItemOf(unit, "Outputs\\Out9\\Distance")->GetType();
    EXPECT_EQ(shared->GetMinimum(), 0);
    EXPECT_EQ(shared->GetMaximum(), 200);
}

TEST_F(DynamicTypesTest, AWorkerResolvingWhileTheUserInterfaceReadsNeverShowsAPartList)
{
    RuleController* unit = MakeUnit(ProductRoles::Hovan());
    // One type is for music and three are for movies, so the two lists differ in length and in
    // every entry, and a mixture of them would match neither.
    SetUserTypes(*unit, {{6, "Cinema", false, false, true}, {7, "Party", true, false, false},
                         {8, "Night", false, false, true}, {9, "Late", false, false, true}});
    // The front right at 100 alone may go anywhere; the front left then
    // keeps within 40 of it.
    PlaceMains({SP::FrontRight});
    ItemOf(unit, "Outputs\\Out1\\Distance")->SetValue(100);
    PlaceMains({SP::FrontLeft});
    // Two pairs of items, each pair sharing one type. The worker resolves the first of a pair and
    // the main thread the second, so each type keeps changing between two known states.
    CItem* movie = ItemOf(unit, "Presets\\P15\\Room profile");
    CItem* music = ItemOf(unit, "Presets\\P0\\Room profile");
    CItem* near = ItemOf(unit, "Outputs\\Out0\\Distance");
    CItem* empty = ItemOf(unit, "Outputs\\Out9\\Distance");
    // The stored types are fetched once, before the worker starts, so that the loop can read them
    // without causing a resolution. A cast to a reference throws if the type is of another class.
    auto& profiles = dynamic_cast<CEnumItemType&>(*movie->GetStoredType());
    auto& distance = dynamic_cast<CIntegerItemType&>(*near->GetStoredType());
    const ChoiceList movieList{{"Cinema", 6}, {"Night", 8}, {"Late", 9}};
    const ChoiceList musicList{{"Party", 7}};

    std::atomic<bool> done{false};
    // Joined on every way out, so a failing read cannot end the program.
    std::jthread worker([&] {
        for (int round = 0; round < 3000; ++round) {
            movie->GetType();
            near->GetType();
        }
        done = true;
    });
    int reads = 0;
    int partial = 0;
    // At least 100 reads are made, even if the worker is through before the loop starts.
    while (!done || reads < 100) {
        music->GetType();
        empty->GetType();
        const ChoiceList seen = ChoicesOf(profiles);
        // Adds 1 when the list is neither of the two whole ones. Failures are counted and checked
        // once at the end, which avoids a message for each bad read.
        partial += seen != movieList && seen != musicList;
        // Both limits are taken in one call. Two separate calls could fall on either side of a
        // resolution and give 60 with 200, a pair that was never set.
        const CIntegerItemType::Limits limits = distance.GetLimits();
        partial += !((limits.minimum == 60 && limits.maximum == 140) || (limits.minimum == 0 && limits.maximum == 200));
        ++reads;
    }
    worker.join();
    EXPECT_EQ(partial, 0);
    // The latest resolution decides for every item that names the type.
    movie->GetType();
    EXPECT_EQ(ChoicesOf(profiles), movieList);
    near->GetType();
    EXPECT_EQ(distance.GetMinimum(), 60);
    EXPECT_EQ(distance.GetMaximum(), 140);
}

TEST_F(DynamicTypesTest, PresetChoicesReusedInAPassFollowAValueWrittenMeanwhile)
{
    RuleController* unit = MakeUnit(ProductRoles::Hovan());
    for (int position = 0; position < 30; ++position)
        ItemOf(unit, ("Presets\\P" + std::to_string(position) + "\\DSP mode").c_str())->SetValue(0);
    // The user preset at position 25 is offered as number 29.
    const auto offers = [](const ChoiceList& choices) {
        return std::any_of(choices.begin(), choices.end(), [](const auto& choice) { return choice.second == 29; });
    };
    ChoiceList twoChannel, twoChannelAfter, movieAfter;
    {
        // Reuse lasts as long as this object, so the inner block marks the extent of the pass.
        const CReusePresetChoices reuse;
        twoChannel = ChoicesOf(unit, "Audio\\Music2");
        // Asking again with nothing changed must give the same list.
        EXPECT_EQ(ChoicesOf(unit, "Audio\\Music2"), twoChannel);
        // A movie mode takes the preset out of the two-channel music list
        // and into the multichannel movie list.
        ItemOf(unit, "Presets\\P25\\DSP mode")->SetValue(35);
        twoChannelAfter = ChoicesOf(unit, "Audio\\Music2");
        movieAfter = ChoicesOf(unit, "Audio\\Movie6");
    }
    EXPECT_TRUE(offers(twoChannel));
    EXPECT_FALSE(offers(twoChannelAfter));
    EXPECT_TRUE(offers(movieAfter));
    // As worked out without reuse.
    EXPECT_EQ(twoChannelAfter, ChoicesOf(unit, "Audio\\Music2"));
    EXPECT_EQ(movieAfter, ChoicesOf(unit, "Audio\\Movie6"));
}
