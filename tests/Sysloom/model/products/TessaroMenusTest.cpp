/*
 * Checks how GetAnalogueOutputSettings turns the controller's row, its "Analogue output" item and
 * the loudspeakers around it into menu items that are shown, hidden or locked, and into yes/no
 * values. The fixture writes definitions that keep the tested items in one "Setup" folder, where
 * State reads them by name. A test makes the controller before placing loudspeakers, because a
 * linked loudspeaker is connected to an output added to that controller. It then calls
 * GetAnalogueOutputSettings and compares the outcome. Tests that go through several controllers
 * destroy the system between them.
 */
#include "ControllerTestSupport.h"
#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/system/Speaker.h"

#include <optional>

namespace {

using SP = CSpeakerType::SpeakerPosition;

// The position in this list decides an item's bit in the image: "Analogue output" at index 0 gets
// byte 8 bit 0, and "Input gain menu" at index 9 gets byte 9 bit 1. A repeated name would put two
// items of the same name in the folder.
const char* const kSetupItems[] = {
    "Analogue output", "Bass", "Treble", "Balance", "Start volume", "Gain offset menu", "Gain offset", "Axis",
    "Relay mute", "Input gain menu", "Tessaro diagnostics", "Tessaro", "Tessaro reserved", "Enable EBA menu", "EBA",
    "Enable position menu", "Position", "Enable EBC menu", "Room height", "EBC", "Enable sub menus", "Sub mode",
    "Sub filter", "Sub gain", "Enable loudness menu", "Loudness", "Centre elevation possible", "Tessaro menu",
    "EBA menu option", "Tessaro legend", "Tessaro centre sub", "Tessaro surround subs", "Tessaro ceilings",
    "Tessaro L-R", "Tessaro centre", "Tessaro sides", "Tessaro rears"};

// A controller whose "Setup" folder holds every item these rules name.
std::string MenuDefinition(const std::string& model)
{
    std::string items;
    int bit = 0;
    for (const char* name : kSetupItems) {
        // Eight items share a byte. The last one, index 36, lands in byte 12 bit 4, well below the
        // Controller byte at 64, so no two items overlap.
        items += YesNoItem(name, 8 + bit / 8, bit % 8);
        ++bit;
    }
    return DefinitionText(model, items, ByteItem("Controller", 64, 1));
}

class TessaroMenusTest : public ModelTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the definition folder is built; the optional member makes
        // that later construction possible.
        ModelTest::SetUp();
        definitions.emplace(std::map<std::string, std::string>{{"Mirta.ovl", MenuDefinition("Mirta")},
                                                               {"Sorvek.ovl", MenuDefinition("Sorvek")},
                                                               {"Vexa.ovl", MenuDefinition("Vexa")},
                                                               {"Hovan.ovl", MenuDefinition("Hovan")}});
    }
    CProduct* MakeController(const CProductType* row)
    {
        controller = Make(row);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one. A wrong product is reported but still handed back.
        EXPECT_TRUE(controller && controller->IsController());
        return controller;
    }
    // A loudspeaker at the place, its Tessaro input linked to the controller when asked.
    CSpeaker* Place(const CSpeakerType* type, int position, bool linked)
    {
        CSpeaker* speaker = CSpeaker::CreateAt(type, position);
        EXPECT_NE(speaker, nullptr);
        if (speaker && linked) {
            // A new output is added for each linked loudspeaker, so several can be linked at once
            // without sharing a connector.
            CConnection* output = controller->AddConnection(ConnectionKind::Tessaro, ConnectorFlag::Output);
            // The free input is dereferenced at once, so linked may be true only for a type that
            // has a Tessaro input.
            FreeInput(speaker, ConnectionKind::Tessaro)->Connect(output, false);
            EXPECT_TRUE(speaker->HasTessaroInputConnected());
        }
        return speaker;
    }
    // The result is null when the folder has no such item. State turns that into "missing", while
    // the tests that set or read a value directly rely on the name being in kSetupItems.
    CItem* Item(const char* name) const { return controller->GetRootItem()->Find(Util::String("Setup\\") + name); }
    // "shown", "hidden" (visible, writable) or "locked" (neither).
    std::string State(const char* name) const
    {
        CItem* item = Item(name);
        if (!item)
            return "missing";
        // Visibility is tested first, so a visible item counts as "shown" whether or not it is
        // writable.
        return item->IsVisible() ? "shown" : item->IsWritable() ? "hidden" : "locked";
    }
    void ExpectStates(const std::map<std::string, std::string>& expected) const
    {
        for (const auto& [name, state] : expected)
            EXPECT_EQ(State(name.c_str()), state) << name;
    }
    void SetAnalogueOutput(bool on) { Item("Analogue output")->SetValue(on ? 1 : 0); }

    std::optional<DefinitionFolder> definitions;
    // Set by MakeController. After DestroySystem it must not be used until the next MakeController
    // replaces it.
    CProduct* controller = nullptr;
};

// These thirteen items share one state when the Tessaro menus as a whole are offered or locked.
// They part ways once a front-left loudspeaker is linked, as the subwoofer test shows.
const std::vector<std::string> kMenuGroups = {"Enable EBA menu", "EBA",       "Enable position menu", "Position",
                                              "Enable EBC menu", "Room height", "EBC",                 "Enable sub menus",
                                              "Sub mode",        "Sub filter",  "Sub gain",            "Enable loudness menu",
                                              "Loudness"};

std::map<std::string, std::string> AllGroups(const std::string& state)
{
    std::map<std::string, std::string> states;
    for (const std::string& name : kMenuGroups)
        states[name] = state;
    return states;
}

TEST_F(TessaroMenusTest, TessaroControllerWithoutLoudspeakersShowsItsMenus)
{
    MakeController(ProductRoles::MirtaV5());
    SetAnalogueOutput(false);
    controller->GetAnalogueOutputSettings();
    ExpectStates({{"Bass", "shown"},
                  {"Treble", "shown"},
                  {"Axis", "shown"},
                  {"Start volume", "shown"},
                  {"Relay mute", "shown"},
                  {"Input gain menu", "shown"},
                  {"Tessaro diagnostics", "shown"}});
    // No front-left loudspeaker: the Tessaro menus are offered but not shown.
    ExpectStates(AllGroups("hidden"));
    // This item tells whether the front-left loudspeaker is linked, so it is 0 with none placed.
    EXPECT_EQ(Item("Tessaro")->GetValue(), 0);
}

// Tone depends on the row: MirtaV5 and SorvekV2 hide it, MirtaV6 and SorvekV3 keep it. The other
// expectations are the same for the four rows.
TEST_F(TessaroMenusTest, AnalogueOutputHidesToneAndLocksTheTessaroMenus)
{
    struct Case {
        const CProductType* row;
        const char* tone;
    };
    for (const Case& c : {Case{ProductRoles::MirtaV5(), "hidden"}, Case{ProductRoles::MirtaV6(), "shown"},
                          Case{ProductRoles::SorvekV3(), "shown"}, Case{ProductRoles::SorvekV2(), "hidden"}}) {
        SCOPED_TRACE(c.row->GetCode());
        MakeController(c.row);
        // Starts at 1 so that the 0 expected below has to be written by the rule.
        Item("Tessaro reserved")->SetValue(1);
        SetAnalogueOutput(true);
        controller->GetAnalogueOutputSettings();
        ExpectStates({{"Bass", c.tone},
                      {"Treble", c.tone},
                      {"Relay mute", "hidden"},
                      {"Axis", "shown"},
                      {"Start volume", "shown"}});
        ExpectStates(AllGroups("locked"));
        EXPECT_EQ(Item("Tessaro reserved")->GetValue(), 0);
        // The next row's product must become the controller, which MakeController checks, so this
        // one is removed first.
        DestroySystem();
    }
}

TEST_F(TessaroMenusTest, OneLoudspeakerOffTheTessaroLinkHidesAxisDiagnosticsAndTone)
{
    struct Case {
        const CProductType* row;
        bool analogueOutput;
        const char* tone;
    };
    // Tone comes back in a single combination, MirtaV6 with the analogue output on. Axis and
    // diagnostics stay hidden in all four.
    for (const Case& c : {Case{ProductRoles::MirtaV5(), false, "hidden"}, Case{ProductRoles::MirtaV5(), true, "hidden"},
                          Case{ProductRoles::MirtaV6(), false, "hidden"}, Case{ProductRoles::MirtaV6(), true, "shown"}}) {
        SCOPED_TRACE(std::string(c.row->GetCode()) + (c.analogueOutput ? " analogue" : ""));
        MakeController(c.row);
        Place(SpeakerRoles::DefaultTessaroLoudspeaker(), SP::FrontLeft, true);
        Place(SpeakerRoles::DefaultTessaroLoudspeaker(), SP::FrontRight, true);
        // Both fronts are linked, so this one unlinked centre is what hides the items.
        Place(SpeakerRoles::DefaultDigitalCentre(), SP::FrontCentre, false);
        SetAnalogueOutput(c.analogueOutput);
        controller->GetAnalogueOutputSettings();
        ExpectStates({{"Axis", "hidden"}, {"Tessaro diagnostics", "hidden"}, {"Bass", c.tone}, {"Treble", c.tone}});
        DestroySystem();
    }
}

// Two conditions build on each other. The front-left link opens EBA and loudness; the sub menus
// need that link and also a subwoofer at the front centre or a side. A rear subwoofer does not
// open them, and neither does a centre one without the link.
TEST_F(TessaroMenusTest, SubMenusNeedTheFrontLeftLinkAndACentreOrSideSubwoofer)
{
    struct Case {
        const char* name;
        bool frontLeftLinked;
        // Any value from 0 up is taken as a position.
        int subwooferAt;  // -1: none
        const char* eba;
        const char* sub;
    };
    const Case cases[] = {
        {"linked, centre subwoofer", true, SP::FrontCentre, "shown", "shown"},
        {"linked, side subwoofer", true, SP::SideLeft, "shown", "shown"},
        {"linked, rear subwoofer", true, SP::RearCentre, "shown", "hidden"},
        {"linked, no subwoofer", true, -1, "shown", "hidden"},
        {"not linked, centre subwoofer", false, SP::FrontCentre, "hidden", "hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeController(ProductRoles::MirtaV5());
        Place(SpeakerRoles::DefaultTessaroLoudspeaker(), SP::FrontLeft, c.frontLeftLinked);
        // The subwoofer is linked whenever it is placed, so the rows differ in its position and in
        // the front-left link, not in its own link.
        if (c.subwooferAt >= 0)
            Place(SpeakerRoles::DigitalSubwoofer(), c.subwooferAt, true);
        SetAnalogueOutput(false);
        controller->GetAnalogueOutputSettings();
        ExpectStates({{"EBA", c.eba}, {"Loudness", c.eba}, {"Sub mode", c.sub}, {"Sub gain", c.sub}});
        EXPECT_EQ(Item("Tessaro")->GetValue(), c.frontLeftLinked ? 1 : 0);
        DestroySystem();
    }
}

TEST_F(TessaroMenusTest, OtherProductsGetNoTessaroMenus)
{
    // A Mirta without the Tessaro link, as controller.
    MakeController(ProductRoles::Mirta());
    SetAnalogueOutput(false);
    controller->GetAnalogueOutputSettings();
    // These are hidden but still writable, whereas the Tessaro menus below are locked, which means
    // not writable either.
    ExpectStates({{"Bass", "hidden"}, {"Axis", "hidden"}, {"Start volume", "hidden"}, {"Relay mute", "hidden"}});
    ExpectStates(AllGroups("locked"));
}

TEST_F(TessaroMenusTest, VexaTradesToneForGainOffset)
{
    MakeController(ProductRoles::Vexa());
    // Both passes use the same controller, so the second one also shows that the rule puts the
    // items back when the output is switched off.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        SetAnalogueOutput(on);
        controller->GetAnalogueOutputSettings();
        const char* tone = on ? "shown" : "hidden";
        const char* gain = on ? "hidden" : "shown";
        ExpectStates({{"Bass", tone},
                      {"Treble", tone},
                      {"Balance", tone},
                      {"Start volume", tone},
                      {"Gain offset menu", gain},
                      {"Gain offset", gain}});
    }
}

TEST_F(TessaroMenusTest, ControllerTessaroMenusFollowThePlacedLoudspeakers)
{
    struct Speaker {
        const CSpeakerType* type;
        int position;
        bool linked;
    };
    struct Case {
        const char* name;
        std::vector<Speaker> speakers;
        // Expected yes/no values by item name; an item left out of a row is not checked in it.
        std::map<std::string, int> values;
        // An expected state, not a value, shared by "Tessaro legend" and "EBA menu option".
        const char* legend;
    };
    const CSpeakerType* solvi = SpeakerRoles::DefaultTessaroLoudspeaker();
    const CSpeakerType* sub = SpeakerRoles::DigitalSubwoofer();
    // Loudspeakers are placed in the order listed, which matters in the third row: the unlinked
    // front left comes last and "Tessaro L-R" ends at 0 although the front right is linked. In the
    // fourth row a loudspeaker and a subwoofer share the front centre, yet count separately:
    // "Tessaro centre" is 1 and "Tessaro centre sub" is 0.
    const Case cases[] = {
        {"none placed", {}, {{"Centre elevation possible", 0}, {"Tessaro menu", 1}}, "hidden"},
        {"fronts linked",
         {{solvi, SP::FrontLeft, true}, {solvi, SP::FrontRight, true}},
         {{"Tessaro L-R", 1}},
         "shown"},
        // The front right's link still counts for the legend.
        {"the later front decides",
         {{solvi, SP::FrontRight, true}, {solvi, SP::FrontLeft, false}},
         {{"Tessaro L-R", 0}},
         "shown"},
        {"each group its own",
         {{SpeakerRoles::DefaultTessaroCentre(), SP::FrontCentre, true},
          {solvi, SP::SideLeft, false},
          {solvi, SP::RearLeft, true},
          {solvi, SP::LeftHeight, true},
          {sub, SP::FrontCentre, false},
          {sub, SP::SideRight, true}},
         {{"Centre elevation possible", 1},
          {"Tessaro centre", 1},
          {"Tessaro sides", 0},
          {"Tessaro rears", 1},
          {"Tessaro ceilings", 1},
          {"Tessaro centre sub", 0},
          {"Tessaro surround subs", 1}},
         "shown"},
        {"a centre that cannot be raised", {{SpeakerRoles::DefaultDigitalCentre(), SP::FrontCentre, false}},
         {{"Centre elevation possible", 0}, {"Tessaro centre", 0}}, "hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeController(ProductRoles::HovanModel3());
        // Rows after the first do not list this item, so it gets a known start here.
        Item("Tessaro menu")->SetValue(0);
        // Each item expected starts at the other value, so the rule must write it.
        for (const auto& [name, value] : c.values)
            Item(name.c_str())->SetValue(1 - value);
        for (const Speaker& speaker : c.speakers)
            Place(speaker.type, speaker.position, speaker.linked);
        // One call after the last placement has to work out every group from the finished layout.
        controller->GetAnalogueOutputSettings();
        for (const auto& [name, value] : c.values)
            EXPECT_EQ(Item(name.c_str())->GetValue(), value) << name;
        ExpectStates({{"Tessaro legend", c.legend}, {"EBA menu option", c.legend}});
        DestroySystem();
    }
}

TEST_F(TessaroMenusTest, ControllerWithoutTheTessaroLinkLocksItsTessaroMenus)
{
    MakeController(CProductType::Find("HVN18"));
    // The front left is linked, so the locked state comes from the controller's row and not from a
    // missing link.
    Place(SpeakerRoles::DefaultTessaroLoudspeaker(), SP::FrontLeft, true);
    controller->GetAnalogueOutputSettings();
    ExpectStates({{"Centre elevation possible", "locked"},
                  {"Tessaro menu", "locked"},
                  {"EBA menu option", "locked"},
                  {"Tessaro legend", "locked"}});
}

}  // namespace
