/*
 * Pins the card catalogue to known figures, so that a changed, lost or doubled row shows up as a
 * failed count. The tests look at the same cards from several sides: column totals over all card
 * types, connector sets against the source rows, the cards that CardRoles names, the per-family
 * lists and the standard cards of the Hovan products. Cards are compared by pointer wherever
 * identity matters, since several share a code or a card id. The helpers Entries and Histogram
 * turn lists and columns into containers that can be compared whole.
 */
#include "CatalogueTestSupport.h"

#include "catalogues/CatalogueData.h"
#include "catalogues/CardRows.h"
#include "catalogues/Roles.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <map>
#include <set>

namespace {

using CardTypesTest = CataloguesTest;

// The list is an array of pointers ended by a null one. Order and repeats are kept, because the
// list tests check both.
std::vector<const CCardType*> Entries(CardList list)
{
    std::vector<const CCardType*> entries;
    for (const CCardType* const* entry = CardTypeList(list); *entry; ++entry)
        entries.push_back(*entry);
    return entries;
}

// ListsHoldTheirKindsOnce walks this array, so a list left out here gets no check of its size, its
// order or its repeats.
const CardList kLists[] = {CardList::Hovan, CardList::Kalvo, CardList::Sorvek, CardList::Mirta,
                           CardList::Vexa,  CardList::Tavin, CardList::TavinV6, CardList::TavinV8};

// Counts how many cards have each value of a column. Callers name Value explicitly, because it
// cannot be deduced from a lambda; the lambda then converts to the function pointer, which works
// only while it captures nothing. A value no card has gets no key, so comparing the whole map also
// rules out unexpected values.
template <class Value>
std::map<Value, int> Histogram(Value (*column)(const CCardType*))
{
    std::map<Value, int> counts;
    for (const CCardType* card : CardTypes())
        ++counts[column(card)];
    return counts;
}

TEST_F(CardTypesTest, ColumnStatistics)
{
    ASSERT_EQ(CardTypes().size(), 89u);
    // Nine cards have id -1 and the other 80 share 62 ids, so a card id alone does not identify a
    // card.
    const auto ids = Histogram<int>([](const CCardType* c) { return c->GetCardId(); });
    EXPECT_EQ(ids.at(-1), 9);
    EXPECT_EQ(ids.size(), 63u) << "62 distinct ids besides -1";
    // A map is ordered by key, so its first and last keys are the lowest and highest ids.
    EXPECT_GE(ids.begin()->first, -1);
    EXPECT_LE(ids.rbegin()->first, 76);
    // The counts in each of these histograms add up to all the cards, here 55 + 11 + 6 + 16 + 1 =
    // 89. A new card therefore has to be added to one count in every histogram below.
    EXPECT_EQ(Histogram<int>([](const CCardType* c) { return c->GetMaxPerProduct(); }),
              (std::map<int, int>{{1, 55}, {2, 11}, {4, 6}, {8, 16}, {16, 1}}));
    EXPECT_EQ(Histogram<int>([](const CCardType* c) { return c->GetSlotWidth(); }),
              (std::map<int, int>{{0, 21}, {1, 3}, {2, 37}, {3, 24}, {4, 4}}));
    EXPECT_EQ(Histogram<int>([](const CCardType* c) { return c->GetSortKey(); }),
              (std::map<int, int>{{0, 44}, {1, 17}, {2, 5}, {3, 11}, {4, 7}, {5, 2}, {6, 2}, {7, 1}}));
    EXPECT_EQ(Histogram<int>([](const CCardType* c) { return c->GetSecondSlotCount(); }),
              (std::map<int, int>{{0, 65}, {1, 21}, {2, 3}}));
    EXPECT_EQ(Histogram<int>([](const CCardType* c) { return c->GetFixedSlot(); }),
              (std::map<int, int>{{0, 76}, {1, 1}, {11, 2}, {13, 2}, {15, 4}, {17, 1}, {25, 2}, {27, 1}}));

    std::set<std::string> codes, descriptions;
    std::set<std::uint32_t> words;
    int zeroWords = 0;
    for (const CCardType* card : CardTypes()) {
        codes.insert(card->GetCode());
        EXPECT_GE(card->GetCode().size(), 3u);
        EXPECT_LE(card->GetCode().size(), 6u);
        descriptions.insert(card->GetDescription());
        if (card->GetFlags() == 0)
            ++zeroWords;
        else
            words.insert(card->GetFlags());
    }
    // There are fewer codes than cards because some cards share one: ComputerTavin and
    // ComputerKalvo are both MT70, and Analogue96Mirta and Analogue96Tavin have the same code.
    EXPECT_EQ(codes.size(), 86u);
    EXPECT_EQ(std::count_if(codes.begin(), codes.end(), [](const std::string& c) { return c.size() == 4; }), 82);
    EXPECT_EQ(descriptions.size(), 48u);
    // The 29 cards without flags leave 60, which share 28 different flag words.
    EXPECT_EQ(zeroWords, 29);
    EXPECT_EQ(words.size(), 28u);

    // Each flag bit with the number of cards that have it. A card with several bits counts once
    // under each, so these counts do not add up to the number of cards.
    const std::map<std::uint32_t, int> bits = {{0x20, 15},  {0x40, 2},     {0x80, 1},      {0x100, 8},
                                               {0x200, 12}, {0x400, 10},   {0x800, 7},     {0x1000, 2},
                                               {0x2000, 22}, {0x10000, 14}, {0x20000, 11},  {0x200000, 10},
                                               {0x400000, 5}, {0x800000, 1}};
    // Starts with the five lowest bits, which may occur but are not counted here; ComputerKalvo's
    // 0x400021, for one, has the lowest. The loop adds each counted bit.
    std::uint32_t known = 0x1F;
    for (const auto& [bit, count] : bits) {
        known |= bit;
        // The init-capture copies the bit, since a structured binding cannot be captured directly
        // before C++20.
        EXPECT_EQ(std::count_if(CardTypes().begin(), CardTypes().end(), [bit = bit](const CCardType* c) { return c->HasFlag(bit); }),
                  count)
            << std::hex << bit;
    }
    // A flag bit outside the table, 0x4000 for example, survives the mask and fails with the
    // card's code.
    for (const CCardType* card : CardTypes())
        EXPECT_EQ(card->GetFlags() & ~known, 0u) << card->GetCode();
}

// Checks the built cards against the rows they come from. Both are read by the same index, so this
// holds only while CardTypes() keeps the order of CardTypeRows().
TEST_F(CardTypesTest, ConnectorSets)
{
    std::set<const ConnectorSpec*> sets;
    int withoutConnectors = 0, connectors = 0;
    for (std::size_t i = 0; i < CardTypeRows().size(); ++i) {
        const CardRowSpec& spec = CardTypeRows()[i];
        const int count = CardTypes()[i]->GetConnectors().GetCount();
        EXPECT_EQ(count, static_cast<int>(spec.connectors.size()));
        connectors += count;
        if (count == 0) {
            ++withoutConnectors;
            continue;
        }
        // The address of a row's connector data stands for the set, so rows that use the same
        // array count once. Of the 89 cards 13 have no connectors; the other 76 use 74 arrays.
        // Rows without connectors are skipped above, as their address would name no set.
        sets.insert(spec.connectors.data());
        EXPECT_LE(count, 17);
        for (const CConnection* c : CardTypes()[i]->GetConnectors()) {
            EXPECT_TRUE(c->IsInput() || c->IsOutput());
            EXPECT_LE(c->GetConnectorNumber(), 27);
        }
    }
    EXPECT_EQ(withoutConnectors, 13);
    EXPECT_EQ(sets.size(), 74u);
    EXPECT_EQ(connectors, 354);
    for (const CCardType* builtIn : {CardRoles::Power(), CardRoles::Dsp37(), CardRoles::Dsp52(), CardRoles::DspHovan(),
                                     CardRoles::FifoClock(), CardRoles::Clock74(), CardRoles::DvdDecoder(),
                                     CardRoles::Decoder41(), CardRoles::Decoder61(), CardRoles::Zqx()})
        EXPECT_EQ(builtIn->GetConnectors().GetCount(), 0) << builtIn->GetDescription();
}

// `row` is the accessor function itself, called in the loop below; the other fields are what its
// card must show.
struct Role {
    const CCardType* (*row)();
    const char* description;
    int cardId;
    int connectors;
};

TEST_F(CardTypesTest, RolesThatRulesSingleOut)
{
    using namespace CardRoles;
    // A description often fits several cards, so id and connector count go with it: "Digital
    // output card" with four connectors is id 35, 45, 67 or 47.
    const Role roles[] = {
        {ThreeOut96, "96kHz analogue output card", 17, 3},
        {TwoOut96, "96kHz analogue output card", 19, 2},
        {SixDigitalOut, "Digital output card", 16, 6},
        {CoaxAnalogueOut, "Digital coax and analogue output card", 23, 6},
        {TessaroAnalogueOut, "Digital (Tessaro) and analogue output card", 24, 5},
        {TessaroOut, "Digital (Tessaro) output card", 25, 4},
        {DualDigitalOut, "Digital output card", 35, 4},
        {Slot11a, "Digital output card", 45, 4},
        {Slot11b, "Digital output card", 67, 4},
        {TwoSlotDigitalOut, "Digital output card", 47, 4},
        {Jumper6, "48kHz unbalanced analogue output card", 6, 2},
        {Jumper16, "96kHz unbalanced analogue output card", 16, 2},
        {Lw33, "192kHz unbalanced analogue output card", 43, 2},
        {Jumper55, "192kHz unbalanced analogue output card", 55, 2},
        {Jumper26, "96kHz balanced analogue output card", 26, 2},
        {Lw43, "192kHz balanced analogue output card", 44, 2},
        {Jumper56, "192kHz balanced analogue output card", 56, 2},
        {FourOut, "192kHz unbalanced analogue output card", 57, 4},
        {Single49, "192kHz analogue output card", 49, 2},
        {Single49b, "192kHz analogue output card", 49, 2},
        {Single58, "192kHz analogue output card", 58, 2},
        {Single62, "192kHz analogue output card", 62, 2},
        {Single76, "192kHz analogue output card", 76, 2},
        {TwoDigital54, "Digital output card", 54, 2},
        {TwoDigital63, "Digital output card", 63, 2},
        {TwoDigital68, "Digital output card", 68, 2},
        {DvdController38, "DVD controller card", 38, 1},
        {DvdDecoder, "DVD decoder card", 39, 0},
        {Decoder41, "Decoder card", 41, 0},
        {Controller60, "Controller card", 60, 0},
        {Decoder61, "Decoder card", 61, 0},
        {Analogue96Mirta, "Analogue input card (96k int.)", 1, 6},
        {Analogue96Tavin, "Multichannel analogue input card (96k int.)", 1, 6},
        {Phono, "Phono slave analogue input card", 11, 1},
        {TwoDigital53, "2-channel digital input card", 53, 2},
        {TwoDigital59, "2-channel digital input card", 59, 2},
        {TwoDigital70, "2-channel digital input card", 70, 2},
        {Digital51, "Digital input card", 51, 6},
        {Digital5, "Digital input card", 5, 4},
        {Digital66, "Digital input card", 66, 4},
        {Digital65, "Digital input card", 65, 4},
        {Digital75, "Digital input card", 75, 5},
        {Clock74, "Clock card", 74, 0},
        {Dsp37, "DSP card", 37, 0},
        {Dsp52, "DSP card", 52, 0},
    };
    for (const Role& role : roles) {
        const CCardType* row = role.row();
        // Names the card's code in any failure below, because the expectations themselves do not
        // say which role they belong to.
        SCOPED_TRACE(row->GetCode());
        EXPECT_EQ(row->GetDescription(), role.description);
        EXPECT_EQ(row->GetCardId(), role.cardId);
        EXPECT_EQ(row->GetConnectors().GetCount(), role.connectors);
    }
    EXPECT_EQ(DualDigitalOut()->GetMaxPerProduct(), 2);
    EXPECT_EQ(Slot11a()->GetFixedSlot(), 11);
    EXPECT_EQ(Slot11b()->GetFixedSlot(), 11);
    EXPECT_EQ(Single58()->GetSlotWidth(), 4);
    for (auto single : {Single49, Single49b, Single58, Single62, Single76})
        EXPECT_EQ(single()->GetMaxPerProduct(), 1);
    // The table above expects the same description, id and connector count of both, so their row
    // order is what tells them apart here.
    EXPECT_LT(CardRow::Single49, CardRow::Single49b) << "the primary id-49 card is built first";
    // Works both ways: the flag must be set where the description begins with "192kHz" and clear
    // everywhere else. The ten such rows in the table above agree with the 10 cards that
    // ColumnStatistics counts for this bit.
    for (const CCardType* card : CardTypes())
        EXPECT_EQ(card->HasFlag(0x200000), card->GetDescription().find("192kHz") == 0) << card->GetCode();
    // The multichannel runs that may continue from one card onto the next.
    for (const CCardType* card : {Lw33(), FourOut(), Single49(), Single58()})
        for (const CConnection* c : card->GetConnectors())
            EXPECT_TRUE(c->HasFlags(0x100000)) << card->GetCode();
}

// Ties the codes and flags to the CardRoles accessors, so that an accessor pointing at a
// neighbouring row is noticed.
TEST_F(CardTypesTest, CodesThatRulesName)
{
    using namespace CardRoles;
    EXPECT_EQ(CardTypes()[0], Power());
    EXPECT_EQ(Power()->GetCode(), "IEC");
    EXPECT_EQ(Power()->GetDescription(), "Power supply");
    const std::map<std::string, const CCardType*> named = {
        {"PX10", Px10()}, {"PX12", Px12()}, {"LW33", Lw33()}, {"LW43", Lw43()}, {"LW44", FourOut()},
        {"LW54", Single58()}, {"RZ52", Hdmi()}, {"RZ40", VideoInput()}, {"RQ50", SlavePatch()}};
    for (const auto& [code, row] : named)
        EXPECT_EQ(row->GetCode(), code);
    EXPECT_EQ(Px10()->GetDescription(), "DVD controller card");
    EXPECT_EQ(Hdmi()->GetDescription(), "HDMI card");
    EXPECT_TRUE(SlavePatch()->HasFlag(0x800000));

    std::set<const CCardType*> builtIn;
    // Both bits are required together: 0x20 alone is on 15 cards and 0x400000 on five, but just
    // the four below have both.
    for (const CCardType* card : CardTypes())
        if (card->HasFlag(0x20) && card->HasFlag(0x400000))
            builtIn.insert(card);
    EXPECT_EQ(builtIn, (std::set<const CCardType*>{Power(), ComputerHovan(), ComputerTavin(), ComputerKalvo()}));
    for (const CCardType* computer : {ComputerHovan(), ComputerTavin(), ComputerKalvo()}) {
        EXPECT_EQ(computer->GetCode(), "MT70");
        EXPECT_EQ(computer->GetDescription(), "Computer card");
        ASSERT_EQ(computer->GetConnectors().GetCount(), 2);
        for (const CConnection* c : computer->GetConnectors()) {
            EXPECT_EQ(c->GetKind(), ConnectionKind::Comms);
            EXPECT_EQ(c->GetType().GetFlags(), 0x3000000u);
            EXPECT_EQ(c->GetType().GetLabel(), "");
        }
    }
    // 0x401020 is 0x400000 + 0x1000 + 0x20. The Kalvo card lacks 0x1000 and has the lowest bit
    // instead, giving 0x400021.
    EXPECT_EQ(ComputerHovan()->GetFlags(), 0x401020u);
    EXPECT_EQ(ComputerTavin()->GetFlags(), 0x401020u);
    EXPECT_EQ(ComputerKalvo()->GetFlags(), 0x400021u);
    EXPECT_EQ(Analogue96Mirta()->GetCode(), Analogue96Tavin()->GetCode());

    // The video-switch family's prefix begins no other card code.
    const std::string prefix = SwitchCompositeS()->GetCode().substr(0, 2);
    // rfind from position 0 can match only at the start, so it tests for a prefix. The comparison
    // works both ways: every family card must have the prefix, and outside the family TavinMonitor
    // alone may.
    for (const CCardType* card : CardTypes()) {
        const bool family = card->GetDescription().rfind("Video switch card", 0) == 0;
        EXPECT_EQ(card->GetCode().rfind(prefix, 0) == 0, family || card == TavinMonitor()) << card->GetCode();
    }
}

TEST_F(CardTypesTest, TavinGenerationsReadTheirOwnDspFlagsWithoutChangingTheRows)
{
    using namespace CardRoles;
    // With true, the two DSP cards get flag words of their own, 0x6C in place of the row's 0x160
    // for Dsp37; with false they get the row's. Power has no such replacement and keeps its flags.
    EXPECT_EQ(TavinCardFlags(Dsp37(), true), 0x6Cu);
    EXPECT_EQ(TavinCardFlags(Dsp52(), true), 0x57u);
    EXPECT_EQ(TavinCardFlags(Dsp37(), false), 0x160u);
    EXPECT_EQ(TavinCardFlags(Dsp52(), false), 0x2140u);
    EXPECT_EQ(TavinCardFlags(Power(), true), Power()->GetFlags());
    // Read again after the calls above, to show that the replacement words were returned and not
    // written into the shared rows.
    EXPECT_EQ(Dsp37()->GetFlags(), 0x160u);
    EXPECT_EQ(Dsp52()->GetFlags(), 0x2140u);
}

TEST_F(CardTypesTest, ListsHoldTheirKindsOnce)
{
    // The sizes add up to 161 entries for 89 card types, so many cards stand in more than one
    // list.
    const std::map<CardList, std::size_t> sizes = {
        {CardList::Hovan, 23}, {CardList::Kalvo, 34}, {CardList::Sorvek, 12}, {CardList::Mirta, 23},
        {CardList::Vexa, 7},   {CardList::Tavin, 29}, {CardList::TavinV6, 17}, {CardList::TavinV8, 16}};
    std::set<const CCardType*> listed;
    for (CardList list : kLists) {
        const auto entries = Entries(list);
        EXPECT_EQ(entries.size(), sizes.at(list));
        listed.insert(entries.begin(), entries.end());
        const std::set<const CCardType*> unique(entries.begin(), entries.end());
        // Hovan's 23 entries hold 22 different cards; in the other lists no card repeats.
        EXPECT_EQ(unique.size(), entries.size() - (list == CardList::Hovan ? 1 : 0));
        EXPECT_EQ(unique.count(CardRoles::Power()), list == CardList::Hovan ? 0u : 1u);
        // The other lists are in ascending order of code. Hovan is left out, and its repeated last
        // entry is checked below.
        if (list != CardList::Hovan) {
            EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const CCardType* a, const CCardType* b) {
                return a->GetCode() < b->GetCode();
            }));
        }
    }
    EXPECT_EQ(listed.size(), CardTypes().size()) << "every card type stands in a list";

    // The Hovan list repeats a video card as its last entry; a search finds its first place.
    const auto hovan = Entries(CardList::Hovan);
    const auto first = std::find(hovan.begin(), hovan.end(), hovan.back());
    // The search always finds something, at worst the last entry itself; finding an earlier place
    // proves the repeat.
    EXPECT_NE(first, hovan.end() - 1);
    EXPECT_EQ(CCardType::FindInList(HovanCardTypes(), hovan.back()->GetCode().c_str()), *first);

    // Firmware 8 lacks the digital output card that firmware 6 accepts.
    const char* slot11a = CardRoles::Slot11a()->GetCode().c_str();
    EXPECT_EQ(CCardType::FindInList(TavinV6CardTypes(), slot11a), CardRoles::Slot11a());
    EXPECT_EQ(CCardType::FindInList(TavinV8CardTypes(), slot11a), nullptr);
    // Taking that one card out of the 17 must leave exactly the 16 of TavinV8. Comparing vectors
    // also checks that the order is the same.
    auto v6 = Entries(CardList::TavinV6);
    v6.erase(std::find(v6.begin(), v6.end(), CardRoles::Slot11a()));
    EXPECT_EQ(v6, Entries(CardList::TavinV8));
}

TEST_F(CardTypesTest, FindInListFindsEachListsOwnObject)
{
    // The cards a list must give for the two shared codes; a null analogueIn means that the list
    // has no card with that code.
    struct Case {
        CardList list;
        const CCardType* computer;
        const CCardType* analogueIn;
    };
    using namespace CardRoles;
    const Case cases[] = {{CardList::Hovan, ComputerHovan(), nullptr},
                          {CardList::Kalvo, ComputerKalvo(), nullptr},
                          {CardList::Sorvek, ComputerKalvo(), Analogue96Mirta()},
                          {CardList::Mirta, ComputerKalvo(), Analogue96Mirta()},
                          {CardList::Vexa, ComputerKalvo(), nullptr},
                          {CardList::Tavin, ComputerTavin(), Analogue96Tavin()},
                          {CardList::TavinV6, ComputerTavin(), Analogue96Tavin()},
                          {CardList::TavinV8, ComputerTavin(), Analogue96Tavin()}};
    for (const Case& c : cases) {
        // MT70 belongs to more than one card object, so the list searched decides which is found:
        // Tavin's gives ComputerTavin, Vexa's gives ComputerKalvo.
        EXPECT_EQ(CCardType::FindInList(CardTypeList(c.list), "MT70"), c.computer);
        EXPECT_EQ(CCardType::FindInList(CardTypeList(c.list), Analogue96Mirta()->GetCode().c_str()), c.analogueIn);
        // The search distinguishes upper and lower case.
        EXPECT_EQ(CCardType::FindInList(CardTypeList(c.list), "mt70"), nullptr);
    }
}

// Follows each table entry to its product type and then to that type's standard cards, checking
// that every card can be found in the Hovan list by its code.
TEST_F(CardTypesTest, HovanStandardCardTableCoversTheFamilyRows)
{
    std::set<const CProductType*> rows;
    for (const HovanStandardCardSpec& entry : HovanStandardCardRows()) {
        const CProductType* row = CProductType::Find(entry.code);
        // Stops the test here on an unknown code, because the row is dereferenced below.
        ASSERT_NE(row, nullptr) << entry.code;
        // insert reports false for a row already present, so two entries that lead to the same
        // product type fail.
        EXPECT_TRUE(rows.insert(row).second) << entry.code;
        EXPECT_EQ(row->GetFileName(), ProductRoles::Hovan()->GetFileName());
        const auto cards = ProductRoles::HovanStandardCards(row);
        EXPECT_FALSE(cards.empty());
        for (const auto& [card, instance] : cards) {
            EXPECT_NE(CCardType::FindInList(HovanCardTypes(), card->GetCode().c_str()), nullptr) << card->GetCode();
            // An instance runs from -1 to one below the card's maximum per product; a card with a
            // maximum of 2 may have -1, 0 or 1.
            EXPECT_GE(instance, -1);
            EXPECT_LT(instance, card->GetMaxPerProduct());
        }
    }
    EXPECT_EQ(rows.size(), 13u);
    EXPECT_FALSE(rows.count(ProductRoles::Hovan())) << "the family row is replaced by the variant the user picks";
    EXPECT_TRUE(ProductRoles::HovanStandardCards(ProductRoles::Hovan()).empty());
    // The order of the standard cards matters here: Mdi3 must come first, not merely be among
    // them.
    const auto third = ProductRoles::HovanStandardCards(ProductRoles::HovanModel3());
    EXPECT_EQ(third.front().first, CardRoles::Mdi3());
}

}  // namespace
