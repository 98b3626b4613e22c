/*
 * Exercises a Tavin controller on a small definition written for the tests: which cards each
 * generation starts with, which slots they get, what an interactive insertion adds, and how source
 * updates, a store and a fetch change the items. The fixture puts the definition in place before a
 * product is made, and its helpers turn the cards into short strings that are compared with
 * expected lists. Later checks rely on the starting values written into the definition. Looped
 * cases that use Make end with DestroySystem, so one case's products do not reach the next.
 */
#include "ProductTestSupport.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/FolderItem.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/SourceKeys.h"
#include "model/products/families/Tavin.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace CardRoles;

namespace {

// Builds one item that fills a whole byte: eight bits from bit 0 of the given byte. The value
// becomes the element's text and so the item's starting value: TavinByte("Volume", 2, 20) sits at
// byte 2 and starts at 20. The name is inserted unescaped, so it must hold no XML special
// characters.
std::string TavinByte(const std::string& name, int byte, int value = 0)
{
    return "<item name=\"" + name + "\" type=\"Byte\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"8\"/>" + std::to_string(value) + "</item>";
}

// The items the Tavin's rules name: "Setup" (the first folder) with "Tessaro
// menu" and "Orvane DVD present", "Outputs\Aspect", twelve key folders with
// the audio input items and "DTS force" (7 at first), and twenty presets of
// 24 bytes from byte 128 with "Used" and "Level" (5 at first).
std::string TavinDefinition()
{
    std::string sources;
    for (int key = 0; key < kSourceKeyCount; ++key) {
        // Each key folder is given eight bytes and uses the first four: key 3 starts at 512 + 24 =
        // 536, which puts its "DTS force" at byte 539.
        const int base = 512 + 8 * key;
        sources += "<node name=\"Key " + std::to_string(key) + "\">" + TavinByte("Audio input", base) +
                   TavinByte("Audio input card type", base + 1) + TavinByte("Audio input card number", base + 2) +
                   TavinByte("DTS force", base + 3, 7) + "</node>";
    }
    std::string presets;
    for (int preset = 0; preset < 20; ++preset) {
        // Preset 4 starts at 128 + 96 = 224, with "Used" at 224 and "Level" at 225. The fetch test
        // depends on the starting 1 and 5.
        const int base = 128 + 24 * preset;
        presets += "<node name=\"Preset " + std::to_string(preset) + "\">" + TavinByte("Used", base, 1) +
                   TavinByte("Level", base + 1, 5) + "</node>";
    }
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product>\n"
           "  <xinclude href=\"Common.ovl\" once=\"true\"/>\n"
           "  <node name=\"Tavin\">\n"
           "    <node name=\"Setup\">" +
           TavinByte("Tessaro menu", 0) + TavinByte("Orvane DVD present", 1) + TavinByte("Volume", 2, 20) +
           "</node>\n"
           "    <node name=\"Outputs\">" +
           TavinByte("Aspect", 3, 2) +
           "</node>\n"
           "    <node name=\"Sources\">" +
           sources +
           "</node>\n"
           "    <node name=\"Presets\">" +
           presets +
           "</node>\n"
           "  </node>\n</product>\n";
}

// A Tavin whose card flags a test may change, to build the placements the
// burst-mode allocation meets.
class FlaggedTavin : public CTavin {
public:
    using CTavin::CTavin;
    // Looks the type up by address and falls back to the Tavin's own answer, so a test overrides
    // only the types it names. The change stays within this one product and does not touch the
    // catalogue.
    std::uint32_t GetCardFlags(const CCardType* type) const override
    {
        const auto found = flags.find(type);
        return found != flags.end() ? found->second : CTavin::GetCardFlags(type);
    }
    std::map<const CCardType*, std::uint32_t> flags;
};

class CountingRoomCorrection : public CHeadlessRoomCorrection {
public:
    int missingDataWarnings = 0;
    void WarnMissingData() override { ++missingDataWarnings; }
};

class TavinTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        definitions.emplace(std::map<std::string, std::string>{{"Tavin.ovl", TavinDefinition()}});
    }
    void TearDown() override
    {
        // The base teardown runs first, while the definition and the rows still exist: a product
        // made from a test row was handed only a plain pointer to it.
        ModelTest::TearDown();
        definitions.reset();
        rows.clear();
    }

    static CTavin* MakeTavin(const CProductType* row, bool interactive = false)
    {
        auto* tavin = dynamic_cast<CTavin*>(Make(row, interactive));
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A product
        // of the wrong class comes back as null, and the callers check for that before they go on.
        EXPECT_NE(tavin, nullptr);
        return tavin;
    }
    static CItem* Item(CProduct* product, const std::string& path)
    {
        CItem* item = product->GetRootItem() ? product->GetRootItem()->Find(path) : nullptr;
        if (!item)
            ADD_FAILURE() << "no item " << path;
        return item;
    }
    // The cards as "code#instance@slot", in container order.
    static std::vector<std::string> Placed(const CTavin& tavin)
    {
        std::vector<std::string> placed;
        for (const auto& info : tavin.GetCards())
            placed.push_back(std::string(CCard::GetCodeOf(info.card).c_str()) + "#" +
                             std::to_string(info.card->GetInstance()) + "@" + std::to_string(info.slot));
        return placed;
    }
    static std::vector<std::string> Codes(const CTavin& tavin)
    {
        std::vector<std::string> codes;
        for (const auto& info : tavin.GetCards())
            codes.push_back(std::string(info.card->GetType()->GetCode().c_str()) + "#" +
                            std::to_string(info.card->GetInstance()));
        return codes;
    }
    // A product of a new row with one digital coax output.
    CProduct* MakeDigitalSource(std::uint32_t typeFlags)
    {
        // Static because each row is handed its address and lives on after this call.
        static const CConnectionType output(ConnectionKind::DigitalCoax, ConnectorFlag::Output, "<AUTO>", -1, -1, "");
        // The product gets a plain pointer to the row, so the rows are held by unique_ptr: when
        // the vector grows, the pointers move but the rows stay where they are.
        rows.push_back(std::make_unique<CProductType>("TESTSRC", nullptr, typeFlags, 0u, &output, 1, 12, "TESTSRC",
                                                      WinUtil::CFileName(), 0));
        return Make(rows.back().get());
    }

    std::optional<DefinitionFolder> definitions;
    std::vector<std::unique_ptr<CProductType>> rows;
};

TEST_F(TavinTest, EachGenerationBringsItsRequiredCardsAndItsCardList)
{
    struct Case {
        const CProductType* row;
        const CCardType* const* list;
        std::vector<std::string> placed;
    };
    // The power supply keeps fixed slot 27 (slots 24-27); the computer card of
    // the top group goes to the highest free range below it. The older
    // generation's DSP card is a burst card of the second layer, 3 wide, from
    // slot (28 - 3) / 2 + 2 = 14; the firmware-6 and -8 generations hold it at
    // fixed slot 12.
    const Case cases[] = {
        {ProductRoles::TavinV4(), TavinCardTypes(), {"IEC#0@27", "MT70#0@23", "VS14#0@2", "DS37#0@16"}},
        {ProductRoles::TavinV6(), TavinV6CardTypes(), {"IEC#0@27", "MT70#0@23", "DS37#0@12"}},
        {ProductRoles::TavinV8(), TavinV8CardTypes(), {"IEC#0@27", "MT70#0@23", "DS37#0@12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->GetCode());
        CTavin* tavin = MakeTavin(c.row);
        ASSERT_NE(tavin, nullptr);
        EXPECT_EQ(tavin->GetAllowedCardTypes(), c.list);
        // The number after "@" is the highest slot a card covers. The power supply on 24-27 reads
        // 27, and the 3-wide DSP card that starts at 14 reads 16.
        EXPECT_EQ(Placed(*tavin), c.placed);
        DestroySystem();
    }
    // The calls add up over the whole loop: three Tavins made, three calls.
    EXPECT_EQ(document.CountCalls("CheckRoomCorrectionCards"), 3);
}

// The later generation is made first, so a change it left in the catalogue would show in the older
// Tavin's flags. The last two checks ask the types themselves, which tells an answer given by one
// product from a changed catalogue entry.
TEST_F(TavinTest, OnlyTheLaterGenerationsReadTheDspCardsAsFixed)
{
    CTavin* later = MakeTavin(ProductRoles::TavinV6());
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetCardFlags(Dsp37()), 0x6Cu);
    EXPECT_EQ(later->GetCardFlags(Dsp52()), 0x57u);
    DestroySystem();
    CTavin* older = MakeTavin(ProductRoles::TavinV4());
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->GetCardFlags(Dsp37()), 0x160u);
    EXPECT_EQ(older->GetCardFlags(Dsp52()), 0x2140u);
    // The catalogue is left as it was.
    EXPECT_EQ(Dsp37()->GetFlags(), 0x160u);
    EXPECT_EQ(Dsp52()->GetFlags(), 0x2140u);
}

// Takes the expected placement from a Tavin made alone instead of a fixed list, then repeats the
// same AddCard calls after a later generation has come and gone. The calls and their order must
// stay equal in both halves, or the comparison means nothing.
TEST_F(TavinTest, AnOlderTavinMadeAfterALaterOnePlacesItsCardsAsWhenMadeAlone)
{
    CTavin* alone = MakeTavin(ProductRoles::TavinV4());
    ASSERT_NE(alone, nullptr);
    ASSERT_TRUE(alone->AddCard(TwoDigital53(), -1));
    ASSERT_TRUE(alone->AddCard(Dsp52(), 2));
    const std::vector<std::string> expected = Placed(*alone);
    DestroySystem();

    ASSERT_NE(MakeTavin(ProductRoles::TavinV6()), nullptr);
    DestroySystem();
    CTavin* older = MakeTavin(ProductRoles::TavinV4());
    ASSERT_NE(older, nullptr);
    ASSERT_TRUE(older->AddCard(TwoDigital53(), -1));
    ASSERT_TRUE(older->AddCard(Dsp52(), 2));
    EXPECT_EQ(Placed(*older), expected);
}

TEST_F(TavinTest, TheBurstGroupMovesFromTheCentreUntilEveryCardFits)
{
    // Burst cards of total width 8 start at slot (28 - 8) / 2 + 2 = 12, then
    // 13, then 11. A group wider than 16 starts below 8 at once and fails.
    struct Extra {
        const CCardType* type;
        // Reported for the type, so all copies of the card share them. In the third case 0x13 and
        // 0x17 are the fixed slots 19 and 23.
        std::uint32_t flags;
        int count;
    };
    struct Case {
        const char* what;
        std::vector<Extra> extras;
        std::vector<const CCardType*> burst;
        int firstBurstSlot;  // -1: the allocation fails
    };
    // Both cards of the usual burst pair are four slots wide. With slot 19 taken, a group from 12
    // has 12-15 and then only 16-18, and one from 13 has 13-16 and then only 17-18, but one from
    // 11 fits as 11-14 and 15-18. In the last case the width is 4 * 4 + 1 = 17, so the start is
    // (28 - 17) / 2 + 2 = 5 + 2 = 7, already below 8.
    const Case cases[] = {
        {"nothing in the way", {}, {FourOut(), Single58()}, 12},
        // Thirteen slots of analogue input cards need the burst group at 13.
        {"analogue inputs below", {{VideoInput(), 0x800, 3}, {Decrypting(), 0x800, 1}}, {FourOut(), Single58()}, 13},
        // Fixed cards at 19 and 23 under the power supply leave no four free
        // slots above 13 twice: only from 11 both four-slot cards fit.
        {"fixed cards above", {{Decrypting(), 0x13, 1}, {Tape(), 0x17, 1}}, {FourOut(), Single58()}, 11},
        {"width 17", {}, {FourOut(), FourOut(), Single58(), Single58(), Decrypting()}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tavin = new FlaggedTavin(ProductRoles::TavinV4());
        // Drops the cards a new Tavin brings, so only the power supply and the cards of the case
        // compete for slots. The AddCard calls qualified with CCardContainer run that class's
        // version directly, without virtual dispatch to an override.
        tavin->RemoveAllCards();
        tavin->CCardContainer::AddCard(Power(), 0);
        for (const CCardType* type : c.burst)
            tavin->flags[type] = 0x100;
        for (const Extra& extra : c.extras) {
            tavin->flags[extra.type] = extra.flags;
            for (int i = 0; i < extra.count; ++i)
                tavin->CCardContainer::AddCard(extra.type, 0);
        }
        std::vector<CCard*> burst;
        for (const CCardType* type : c.burst) {
            CCard* card = nullptr;
            tavin->CCardContainer::AddCard(type, 0, &card);
            burst.push_back(card);
        }
        // Starts with null in each slot. When AllocateSlots returns false, only that result is
        // checked and the map is ignored.
        CCardInsertable::SlotMap map{};
        const bool placed = tavin->AllocateSlots(map);
        EXPECT_EQ(placed, c.firstBurstSlot >= 0);
        if (placed) {
            // Every card stands in the map once.
            for (const auto& info : tavin->GetCards())
                EXPECT_EQ(std::count(map.begin(), map.end(), info.card), 1) << CCard::GetCodeOf(info.card).c_str();
            const auto at = std::find(map.begin(), map.end(), burst.front());
            // A card stands in the map only at its highest slot, so the first slot is worked back
            // from the width: a four-slot card found at 15 starts at 15 - 4 + 1 = 12.
            const int top = static_cast<int>(at - map.begin());
            EXPECT_EQ(top - burst.front()->GetType()->GetSlotWidth() + 1, c.firstBurstSlot);
        }
        // Made with new and not through Make, so the test destroys it itself before the next case.
        CProduct::Destroy(tavin);
    }
}

TEST_F(TavinTest, InsertingALaterTavinReplacesTheRemovableCardsByItsGenerationsSet)
{
    struct Case {
        const CProductType* row;
        std::vector<std::string> cards;
    };
    // The multichannel analogue input card brings the ten-connector host card it needs.
    const Case cases[] = {
        {ProductRoles::TavinV6(), {"IEC#0", "MT70#0", "DS37#0", "DI42#0", "AI61#0", "RC52#4", "DO45#0"}},
        {ProductRoles::TavinV8(), {"IEC#0", "MT70#0", "DS37#0", "DI42#0", "AI61#0", "RC52#4", "DO67#0", "DI66#0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->GetCode());
        CTavin* tavin = MakeTavin(c.row, true);
        ASSERT_NE(tavin, nullptr);
        EXPECT_EQ(Codes(*tavin), c.cards);
        EXPECT_TRUE(prompt.insertDialogs.empty());
        DestroySystem();
    }
}

TEST_F(TavinTest, InsertingAnOlderTavinKeepsItsCardsAndShowsTheInsertDialog)
{
    // Must be set before the product is made, because the dialog comes up during the insertion.
    // The last check wants exactly this one dialog and no other.
    prompt.allowedInsertDialogs = 1;
    CTavin* tavin = MakeTavin(ProductRoles::TavinV4(), true);
    ASSERT_NE(tavin, nullptr);
    EXPECT_EQ(Codes(*tavin), (std::vector<std::string>{"IEC#0", "MT70#0", "VS14#0", "DS37#0"}));
    EXPECT_EQ(prompt.insertDialogs, std::vector<InsertDialog>{InsertDialog::Tavin});
}

// Links a digital source to key 3 and reads "DTS force" back. The definition's 7 shows whether the
// item was written at all: it stays for an inactive link, while an active one gives 1 or 0. The
// flags of the last two sources differ only in 0x10000, which separates a product with fixed
// connectors from one without.
TEST_F(TavinTest, DtsForceFollowsAnActiveDigitalLinkFromTheSource)
{
    struct Case {
        const char* what;
        std::uint32_t sourceFlags;
        bool active;
        int expected;
    };
    const Case cases[] = {
        {"inactive link: kept", 0x2000, false, 7},
        {"product without fixed connectors", 0x2000, true, 1},
        {"product with fixed connectors", 0x12000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTavin* tavin = MakeTavin(ProductRoles::TavinV4());
        ASSERT_NE(tavin, nullptr);
        CCard* card = nullptr;
        ASSERT_TRUE(tavin->AddCard(TwoDigital53(), -1, &card));
        // The order counts: the card supplies the connection, SetInput assigns it to key 3, and
        // only then can FindInputConnection return it for the source to be linked to.
        tavin->SetInput(3, ConnectionKind::AudioMask, card->GetConnections()[0]);
        CConnection* input = tavin->FindInputConnection(3, ConnectionKind::AudioMask);
        ASSERT_TRUE(input && input->IsDigitalAudioKind());
        CProduct* source = MakeDigitalSource(c.sourceFlags);
        ASSERT_NE(source, nullptr);
        source->GetConnections()[0]->Connect(input, false);
        input->SetMultichannelLink(c.active);
        UseKey(3, "SAT", source);

        tavin->UpdateSourceItems(true);
        EXPECT_EQ(Item(tavin, "Sources\\Key 3\\DTS force")->GetValue(), c.expected);
        EXPECT_EQ(Item(tavin, "Sources\\Key 4\\DTS force")->GetValue(), 7);
        DestroySystem();
    }
}

// The player needs no link to the Tavin; being in the system is enough. UpdateSourceItems(false)
// leaves the item at 0 although the player is already there, and the call with true then sets it.
TEST_F(TavinTest, DvdPresentFollowsTheMakersDvdPlayers)
{
    CTavin* tavin = MakeTavin(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    tavin->UpdateSourceItems(true);
    EXPECT_EQ(Item(tavin, "Setup\\Orvane DVD present")->GetValue(), 0);
    ASSERT_NE(MakeDigitalSource(0x40012000), nullptr);
    tavin->UpdateSourceItems(false);
    EXPECT_EQ(Item(tavin, "Setup\\Orvane DVD present")->GetValue(), 0);
    tavin->UpdateSourceItems(true);
    EXPECT_EQ(Item(tavin, "Setup\\Orvane DVD present")->GetValue(), 1);
}

TEST_F(TavinTest, StoreWritesExactlyTheImageToAreaTwo)
{
    CTavin* tavin = MakeTavin(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    // The area is 76 bytes longer than the 1024-byte image and is filled with 0xEE, so a byte that
    // Store leaves alone can be told from one it writes.
    link.areas[2] = Util::Buffer(1100);
    std::fill(link.areas[2].begin(), link.areas[2].end(), 0xEE);
    Item(tavin, "Setup\\Volume")->SetValue(33);
    shell.calls.clear();
    tavin->Store(40);
    const Util::Buffer& area = link.areas[2];
    EXPECT_EQ(area[2], 33);
    EXPECT_EQ(area[512 + 3], 7) << "a key's DTS force";
    EXPECT_EQ(area[1023], 0xEE) << "a byte no item names keeps the product's value";
    EXPECT_EQ(std::count(area.begin() + 1024, area.end(), 0xEE), 1100 - 1024) << "nothing beyond 1024 bytes";
    EXPECT_EQ(shell.calls.front(), "RunOnUiThread");
}

TEST_F(TavinTest, AFetchRevertsTheUnusedPresetsAndEnablesTheTessaroMenu)
{
    CTavin* tavin = MakeTavin(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    EXPECT_EQ(Item(tavin, "Setup\\Tessaro menu")->GetValue(), 1) << "set once the product was made";
    // Undoes the value set when the product was made, so the check at the end shows that OnFetched
    // sets it again.
    Item(tavin, "Setup\\Tessaro menu")->SetValue(0);
    for (int preset : {3, 4}) {
        Item(tavin, "Presets\\Preset " + std::to_string(preset) + "\\Level")->SetValue(9);
    }
    // Both presets now have "Level" 9 and differ only in "Used". The fetch puts unused preset 4
    // back to the definition's 5, while preset 3 keeps its 9.
    Item(tavin, "Presets\\Preset 4\\Used")->SetValue(0);
    prompt.Expect("No IR Controller", WinUtil::IDNO);
    CountingRoomCorrection roomCorrection;
    // The object is a local, so the pointer must be set back to null before it goes out of scope.
    SetModelRoomCorrection(&roomCorrection);
    tavin->OnFetched({}, false);
    SetModelRoomCorrection(nullptr);
    EXPECT_EQ(Item(tavin, "Presets\\Preset 3\\Level")->GetValue(), 9);
    EXPECT_EQ(Item(tavin, "Presets\\Preset 4\\Level")->GetValue(), 5);
    EXPECT_EQ(Item(tavin, "Setup\\Tessaro menu")->GetValue(), 1);
    EXPECT_EQ(roomCorrection.missingDataWarnings, 1);
    EXPECT_EQ(document.CountCalls("RefreshSpeakerLayout"), 1);
}

}  // namespace
