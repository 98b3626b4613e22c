/*
 * Exercises the CHovan products: the standard cards of a row, the cards that change with the row
 * or after a fetch, and the items and names that follow cards and connections. Tests make a
 * product by its row code, alter its cards, image or links, call ApplyDefaults, OnFetched, Fetch
 * or Store, and read the result back. The fake link's areas stand for the product's memory, with
 * the main image in area 2 and the tuner's in area 7. Fetch must be followed by OnFetched before
 * the tuner image changes.
 */
#include "ControllerTestSupport.h"
#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/families/Hovan.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

#include <optional>

using namespace CardRoles;

namespace {

// A Hovan with the items its rules set.
std::string HovanFixture()
{
    // The first number of an item is its byte in the main image, which is why a stored "Volume"
    // turns up at areas[2][1]. For a yes/no item the next number is the bit, so three of them can
    // share byte 2.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product>\n"
           "  <xinclude href=\"Common.ovl\" once=\"true\"/>\n"
           "  <node name=\"Hovan\">\n"
           "    <node name=\"Setup\">" +
           ByteItem("Volume", 1, 7) + YesNoItem("Tuner absent", 2) + YesNoItem("Zone 2 output", 2, 1) + YesNoItem("Zone 3 output", 2, 2) +
           ByteItem("Zone 2 address", 3) + ByteItem("Zone 3 address", 4) + YesNoItem("Orvane DVD present", 5) +
           "</node>\n"
           "    <node name=\"System\">" +
           ByteItem("Controller", 64, 1) +
           "</node>\n"
           "    <node name=\"Sources\"><node name=\"Key 0\">" +
           ByteItem("Audio input", 512) + ByteItem("Audio input card type", 513, 12) +
           ByteItem("Audio input card number", 514) + YesNoItem("DTS force", 515) +
           "</node></node>\n"
           "  </node>\n</product>\n";
}

class HovanTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The shipped Kalvo definition serves the tests that put a Kalvo beside the Hovan.
        definitions.emplace(std::map<std::string, std::string>{{"Hovan.ovl", HovanFixture()},
                                                               {"Kalvo4.ovl", ShippedDefinition("Kalvo4.ovl")}});
    }
    CHovan* MakeHovan(const char* code)
    {
        // The cast gives null both when no product was made and when it is of another class. The
        // failure is reported with the row code, but the null is still returned.
        auto* hovan = dynamic_cast<CHovan*>(Make(CProductType::Find(code)));
        EXPECT_NE(hovan, nullptr) << code;
        return hovan;
    }
    static int Count(const CHovan& hovan, const CCardType* type) { return hovan.CountCards(type); }

    std::optional<DefinitionFolder> definitions;
};

TEST_F(HovanTest, EachRowGetsTheStandardCardsOfItsRole)
{
    struct Case {
        const char* row;
        std::vector<std::string> cards;
    };
    // The standard cards come first and in this order; the comparison below is of ordered lists,
    // so a card in another place fails too.
    const std::vector<std::string> base = {"MT70", "FC08", "UA10", "DS07"};
    // A leading DS07 is the row's second DSP card, on top of the one in base. PIR20 and HVX30 have
    // no second one.
    const Case cases[] = {
        {"HVN11", {"DS07", "MD12", "HT100", "VS01", "ZN20", "AO17", "DA23"}},         // tuner 1
        {"HVN12", {"DS07", "MD12", "HT200", "VS01", "VS02", "ZN21", "AO17", "DA23"}}, // tuner 2
        {"HVN15", {"DS07", "MD12", "VS05", "ZN21", "DA23", "DO35"}},                   // USB
        {"HVN18", {"DS07", "MD12", "AO17", "DA23"}},                                   // plain
        {"PIR20", {"MD12", "UO09", "DA23"}},                                           // second model, plain
        {"TSM20T", {"DS07", "MD13", "TA24", "TS25"}},                                  // second model, row 2
        {"H2VN22", {"DS07", "MD13", "DA23", "AO19", "VS01"}},                          // second model, row 4
        {"HVX30", {"MD14", "TA24", "AO19"}},                                           // third model: one DSP card
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        CHovan* hovan = MakeHovan(c.row);
        ASSERT_NE(hovan, nullptr);
        std::vector<std::string> expected = base;
        expected.insert(expected.end(), c.cards.begin(), c.cards.end());
        EXPECT_EQ(CardCodes(*hovan), expected);
        // Most rows have two cards of this type, so a search without an instance must settle on
        // instance 0.
        EXPECT_EQ(hovan->FindCard(DspHovan(), 0), hovan->FindCard(DspHovan()));
        DestroySystem();
    }
}

TEST_F(HovanTest, SetTypeReplacesTheCardsOnlyForAnotherRow)
{
    CHovan* hovan = MakeHovan("HVN11");
    // The card's address shows whether the cards were rebuilt. It is compared only before the
    // change of row, which may destroy the card.
    const CCard* computer = hovan->FindCard(ComputerHovan());
    hovan->SetType(hovan->GetProductType());
    EXPECT_EQ(hovan->FindCard(ComputerHovan()), computer);

    hovan->SetType(CProductType::Find("HVN12"));
    EXPECT_EQ(hovan->GetProductType(), CProductType::Find("HVN12"));
    EXPECT_EQ(Count(*hovan, Tuner1()), 0);
    EXPECT_EQ(Count(*hovan, Tuner2()), 1);
    // Both rows list these two cards, so a count of 1 shows that the new set replaced the old one
    // and was not added to it.
    EXPECT_EQ(Count(*hovan, ComputerHovan()), 1);
    EXPECT_EQ(Count(*hovan, SwitchComponent()), 1);
}

TEST_F(HovanTest, UsbRowsTakeTheTunerCardTheirSettingsName)
{
    for (bool second : {true, false}) {
        SCOPED_TRACE(second);
        CHovan* hovan = MakeHovan("HVN16");
        // The tuner that does not match the setting is fitted twice, so the 0 expected for it
        // needs both copies removed, and the 1 needs the other tuner added.
        hovan->AddCard(second ? Tuner1() : Tuner2(), -1);
        hovan->AddCard(second ? Tuner1() : Tuner2(), -1);
        // The two values are complements: 0x04 has bit 2 alone, and 0xFB has every bit except it.
        // The choice therefore has to follow bit 2 and ignore the rest of the byte.
        hovan->GetImage()[2034] = second ? 0x04 : 0xFB;
        hovan->OnFetched({}, false);
        EXPECT_EQ(Count(*hovan, Tuner1()), second ? 0 : 1);
        EXPECT_EQ(Count(*hovan, Tuner2()), second ? 1 : 0);
        DestroySystem();
    }
    // Other rows keep what they have.
    CHovan* tuner = MakeHovan("HVN11");
    tuner->GetImage()[2034] = 0x04;
    // The setting asks for the second tuner, but this is not a USB row, so the call must change
    // nothing.
    tuner->UpdateTunerCard();
    EXPECT_EQ(Count(*tuner, Tuner1()), 1);
    EXPECT_EQ(Count(*tuner, Tuner2()), 0);
}

TEST_F(HovanTest, OpticalInputsAreNamedForTheModel)
{
    struct Case {
        const char* row;
        std::map<int, std::string> names;  // connector number -> name
        std::size_t connectors;
    };
    const Case cases[] = {
        {"PIR20", {{13, "O1"}, {14, "O2"}, {15, "O3"}, {24, "O3"}, {25, "O5"}}, 17},
        {"HVN11", {{13, "O4"}, {14, "O3"}, {15, "O3"}}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        CHovan* hovan = MakeHovan(c.row);
        const CCard* card = hovan->FindCard(Mdi1());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetConnections().size(), c.connectors);
        // Keyed by connector number because names repeat: "O3" belongs to connectors 15 and 24 on
        // PIR20, and to 14 and 15 on HVN11.
        std::map<int, std::string> names;
        // Optical connectors numbered 16 to 23 are passed over, as the table does not list them.
        for (const CConnection* connector : card->GetConnections())
            if (connector->GetKind() == ConnectionKind::Optical && (connector->GetConnectorNumber() <= 15 ||
                                                                     connector->GetConnectorNumber() >= 24))
                names[connector->GetConnectorNumber()] = connector->GetName();
        EXPECT_EQ(names, c.names);
        // The product holds exactly the card's optical inputs: none left behind, none twice.
        int optical = 0;
        for (const CConnection* connector : hovan->GetConnections())
            optical += connector->GetKind() == ConnectionKind::Optical ? 1 : 0;
        // Four of the card's connectors are of other kinds, so 17 connectors mean 13 optical
        // inputs and 15 mean 11.
        EXPECT_EQ(optical, static_cast<int>(c.connectors) - 4);
        DestroySystem();
    }
}

TEST_F(HovanTest, ZoneOutputsFollowWhatTheZoneCardFeeds)
{
    CHovan* hovan = MakeHovan("HVN12");
    CProduct* amplifier = Make(ProductRoles::Dravik());
    CProduct* integrated = Make(CProductType::Find("Integrated Amplifier"));
    ASSERT_TRUE(amplifier && integrated);
    const CCard* zone = hovan->FindCard(Zone2());
    ASSERT_NE(zone, nullptr);
    // The order of the card's connectors carries the meaning: the first feeds zone 2, the second
    // zone 3.
    CConnection* zone2 = zone->GetConnections()[0];
    CConnection* zone3 = zone->GetConnections()[1];
    zone3->Connect(FreeInput(amplifier, ConnectionKind::Analogue), false);
    zone2->Connect(FreeInput(integrated, ConnectionKind::Analogue), false);
    ASSERT_TRUE(zone2->IsConnected() && zone3->IsConnected());
    // Starts at 1 so that the 0 expected below has to be written by ApplyDefaults.
    hovan->GetItem("Zone 2 output")->SetValue(1);

    hovan->ApplyDefaults(false, false);
    EXPECT_EQ(hovan->GetItem("Zone 3 output")->GetValue(), 1);  // an amplifier
    EXPECT_EQ(hovan->GetItem("Zone 2 output")->GetValue(), 0);  // an amplifier that takes no zone feed
    EXPECT_TRUE(hovan->GetItem("Zone 3 output")->IsVisible());
}

TEST_F(HovanTest, LaterModelsHideTheZoneItems)
{
    // One row is of the third model and the other of the second.
    for (const char* row : {"HVX30", "TSM20T"}) {
        SCOPED_TRACE(row);
        CHovan* hovan = MakeHovan(row);
        hovan->ApplyDefaults(true, false);
        for (const char* name : {"Zone 3 output", "Zone 3 address", "Zone 2 output", "Zone 2 address"})
            EXPECT_FALSE(hovan->GetItem(name)->IsVisible()) << name;
        DestroySystem();
    }
}

TEST_F(HovanTest, FetchedSecondModelDropsTheDigitalInputCardItDoesNotUse)
{
    struct Case {
        const char* row;
        int mdi1, mdi2;
    };
    for (const Case& c : {Case{"PIR20", 1, 0}, Case{"TSM20T", 0, 1}, Case{"H2VN22", 1, 1}, Case{"HVN18", 1, 1}}) {
        // The calls are counted per row below, so those of the row before are dropped.
        document.calls.clear();
        SCOPED_TRACE(c.row);
        CHovan* hovan = MakeHovan(c.row);
        // Both digital input cards are made present first, so a missing one afterwards was taken
        // out by OnFetched. PIR20 keeps the first and TSM20T the second, while H2VN22 and HVN18
        // keep both.
        if (!hovan->FindCard(Mdi1()))
            hovan->AddCard(Mdi1(), -1);
        if (!hovan->FindCard(Mdi2()))
            hovan->AddCard(Mdi2(), -1);
        hovan->OnFetched({}, false);
        EXPECT_EQ(Count(*hovan, Mdi1()), c.mdi1);
        EXPECT_EQ(Count(*hovan, Mdi2()), c.mdi2);
        EXPECT_EQ(hovan->GetItem("Tuner absent")->GetValue(), 1);
        // Only the rows with room correction look for missing profile data.
        const int roomCorrection = hovan->HasTypeFlag(0x2000000) ? 1 : 0;
        EXPECT_EQ(document.CountCalls("WarnMissingRoomCorrectionData"), roomCorrection);
        EXPECT_EQ(document.CountCalls("RefreshSpeakerLayout"), roomCorrection);
        DestroySystem();
    }
}

TEST_F(HovanTest, TunerTravelsInAreaSeven)
{
    CHovan* hovan = MakeHovan("HVN11");
    CItem* lastSaved = hovan->GetRootItem()->Find("Tuner\\Last Preset saved");
    ASSERT_NE(lastSaved, nullptr);
    // The item works on the tuner's image and not on the main one, so setting it changes what goes
    // to area 7.
    EXPECT_EQ(lastSaved->GetImage(), &hovan->GetTunerImage());

    // The main image is fetched as well, so area 2 has to exist even though the tuner is what is
    // looked at.
    link.areas[2] = Util::Buffer(2048);
    link.areas[7] = Util::Buffer(2048);
    link.areas[7][1] = 5;
    CapturedReports reports;
    hovan->Fetch(100);
    EXPECT_EQ(hovan->GetTunerImage()[1], 0);  // not before the fetch is taken
    hovan->OnFetched({}, false);
    EXPECT_EQ(hovan->GetTunerImage()[1], 5);
    EXPECT_EQ(lastSaved->GetValue(), 5);
    EXPECT_EQ(hovan->GetItem("Tuner absent")->GetValue(), 0);

    // A failed read leaves the tuner as it was and only warns.
    link.areas[7][1] = 9;
    // The area now holds 9, so a read that got through in spite of the fault would show as 9
    // instead of 5.
    link.nextFault = FakeLink::Fault::Error;
    hovan->Fetch(100);
    hovan->OnFetched({}, false);
    EXPECT_EQ(hovan->GetTunerImage()[1], 5);
    EXPECT_EQ(reports.reports.back(), (std::pair<int, std::string>{1, "Failed to read from tuner: The product did not answer."}));

    // A store writes the whole main image and the tuner's.
    lastSaved->SetValue(7);
    // One value is changed in each image, so a single store has to carry 7 to area 7 and 12 to
    // area 2.
    hovan->GetItem("Volume")->SetValue(12);
    hovan->Store(100);
    EXPECT_EQ(link.areas[7][1], 7);
    EXPECT_EQ(link.areas[2][1], 12);

    // Without the tuner's area the store still ends, with a warning.
    link.areas.erase(7);
    hovan->GetItem("Volume")->SetValue(13);
    hovan->Store(100);
    // The main image must arrive even though the tuner part of the same store fails.
    EXPECT_EQ(link.areas[2][1], 13);
    // A search anchored at position 0 tests the start of the message, leaving the reason after it
    // open.
    EXPECT_EQ(reports.reports.back().second.rfind("Error writing to tuner: ", 0), 0u) << reports.reports.back().second;
}

TEST_F(HovanTest, RowsWithoutTheTunerPartHaveNoTunerItemsAndMoveNoTuner)
{
    CHovan* hovan = MakeHovan("HVN15");
    EXPECT_EQ(hovan->GetRootItem()->Find("Tuner"), nullptr);
    // This is the sole area given, so there is nothing for a tuner to be read from or written to.
    link.areas[2] = Util::Buffer(2048);
    hovan->Fetch(100);
    hovan->Store(100);  // no area 7 needed
    EXPECT_TRUE(link.areas.count(2));
}

TEST_F(HovanTest, MissingTunerFileRefusesTheProduct)
{
    definitions.reset();
    definitions.emplace(std::map<std::string, std::string>{{"Hovan.ovl", HovanFixture()}});
    // Removing a file that does not exist returns false and does not throw, so the line holds
    // whether or not the folder was given one.
    std::filesystem::remove(definitions->Path() / "HovanTuner.ovl");
    CapturedReports reports;
    EXPECT_EQ(Make(CProductType::Find("HVN11")), nullptr);
    // The refused product must not stay behind half made in the list of products.
    EXPECT_TRUE(SystemProducts().empty());
    // A row without the tuner needs no file.
    EXPECT_NE(Make(CProductType::Find("HVN15")), nullptr);
}

TEST_F(HovanTest, UsbRowsOpenTheirInsertDialog)
{
    prompt.allowedInsertDialogs = 1;
    // The dialog depends on the row chosen here: HVN17 is a USB row and opens it, while HVN18
    // below does not, so the number of dialogs stays at one.
    prompt.hovanChoice = CProductType::Find("HVN17");
    CProduct* usb = Make(ProductRoles::Hovan(), true);
    ASSERT_NE(usb, nullptr);
    EXPECT_EQ(prompt.insertDialogs, std::vector<InsertDialog>{InsertDialog::HovanUSB});
    DestroySystem();
    prompt.hovanChoice = CProductType::Find("HVN18");
    Make(ProductRoles::Hovan(), true);
    EXPECT_EQ(prompt.insertDialogs.size(), 1u);
    // The calls add up over both insertions, so the card check runs once for each product, whether
    // or not its dialog opened.
    EXPECT_EQ(document.CountCalls("CheckRoomCorrectionCards"), 2);
}

TEST_F(HovanTest, OutputCardsLastConnectorCarriesWhatTheOtherAnalogueOutputsLeave)
{
    CHovan* hovan = MakeHovan("HVN18");
    // The last connector is the one whose channels depend on the other card, so its place in the
    // list matters.
    const CConnection* leftover = hovan->FindCard(CoaxAnalogueOut())->GetConnections().back();
    const std::uint64_t mask = leftover->GetStoredChannelMask();
    for (const CConnection* output : hovan->FindCard(ThreeOut96())->GetConnections())
        EXPECT_EQ(mask & output->GetStoredChannelMask(), 0u) << output->GetName();
    // An empty mask would also pass the loop above, so one channel is required to be there. The
    // shifted 1 is 64 bits wide to match the mask.
    EXPECT_NE(mask & (std::uint64_t{1} << CSpeakerType::SideLeft), 0u);
}

TEST_F(HovanTest, DtsForceFollowsAnActiveDigitalFeedFromTheKeysProduct)
{
    CHovan* hovan = MakeHovan("HVN18");
    CProduct* player = Make(ProductRoles::UserSource());
    ASSERT_NE(player, nullptr);
    // The player holds key 0, and both the input and the "DTS force" item below are looked up for
    // that same key.
    UseKey(0, "DVD", player);
    CConnection* input = hovan->FindInputConnection(0, ConnectionKind::AudioMask);
    ASSERT_NE(input, nullptr);
    // The input must sit on the first digital input card, or the rest of the test would be looking
    // at another connector.
    ASSERT_EQ(hovan->CCardContainer::FindCardOfConnection(input), hovan->FindCard(Mdi1()));
    CItem* force = hovan->GetSourceFolder(0)->Find("DTS force");

    player->AddConnection(ConnectionKind::DigitalCoax, ConnectorFlag::Output)->Connect(input, false);
    ASSERT_TRUE(input->IsConnectedToProduct(player));
    hovan->ApplyDefaults(true, false);
    EXPECT_EQ(force->GetValue(), 0);  // a single link: the item is left alone

    // The cable stays the same and just the multichannel mark is new, so the change from 0 to 1
    // comes from that mark.
    input->SetMultichannelLink(true);
    hovan->ApplyDefaults(true, false);
    EXPECT_EQ(force->GetValue(), 1);  // a product without fixed connectors
}

TEST_F(HovanTest, OrvaneDvdPresentFollowsTheSystem)
{
    CHovan* hovan = MakeHovan("HVN18");
    hovan->ApplyDefaults(true, false);
    EXPECT_EQ(hovan->GetItem("Orvane DVD present")->GetValue(), 0);
    ASSERT_NE(Make(ProductRoles::KalvoV4()), nullptr);
    // The Kalvo was made after the first call, so ApplyDefaults has to look at the system again
    // and not keep its earlier answer.
    hovan->ApplyDefaults(true, false);
    EXPECT_EQ(hovan->GetItem("Orvane DVD present")->GetValue(), 1);
}

TEST_F(HovanTest, RemovedHovanLeavesEveryLoudspeakerUnlinked)
{
    // The Kalvo is made first and is the controller, and the loudspeaker is linked to it. The link
    // that goes when the Hovan is destroyed is therefore not the Hovan's own.
    CProduct* kalvo = Make(ProductRoles::KalvoV4());
    CHovan* hovan = MakeHovan("HVN11");
    ASSERT_TRUE(kalvo && hovan && kalvo->IsController());
    CSpeaker* speaker = CSpeaker::CreateAt(SpeakerRoles::DefaultTessaroLoudspeaker(), CSpeakerType::FrontLeft);
    ASSERT_NE(speaker, nullptr);
    kalvo->AddConnection(ConnectionKind::Tessaro, ConnectorFlag::Output)
        ->Connect(FreeInput(speaker, ConnectionKind::Tessaro), false);
    ASSERT_TRUE(speaker->HasTessaroInputConnected());
    CProduct::Destroy(hovan);
    EXPECT_FALSE(speaker->HasTessaroInputConnected());
}

}  // namespace
