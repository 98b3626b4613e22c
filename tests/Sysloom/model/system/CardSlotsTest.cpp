/*
 * Checks how cards are fitted into the slots of a product, which other cards they need, and when
 * they may be taken out again. The placement tests put cards built on the stack into a local slot
 * map, so they exercise FitsAt and the two placement walks without changing the product's own card
 * list. The other tests go through AddCard and RemoveCard, where required cards, instance numbers,
 * slots, connectors, user questions and the document's modified state are handled together. The
 * fixture's prompt, shell, serial and document objects are scripted before a call and read after
 * it. Some tests call DestroySystem to start again with a fresh product.
 */
#include "ConnectionTestSupport.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/CardProducts.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "platform/Clock.h"

#include <memory>

using namespace CardRoles;

namespace {

class CardSlotsTest : public ConnectionTest {
protected:
    // Uses EXPECT_NE because the ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer.
    SlottedCardProduct* Slotted(const CProductType* type = ProductRoles::TavinV4())
    {
        SlottedCardProduct* product = SlotsOf(Make(type));
        EXPECT_NE(product, nullptr);
        return product;
    }
    // Keeps the order of GetCards, so a comparison with this list checks the order of the cards as
    // well as their numbering.
    static std::vector<std::string> Names(const CCardContainer* cards)
    {
        std::vector<std::string> names;
        for (const auto& info : cards->GetCards())
            names.push_back(info.card->GetName());
        return names;
    }

    // As a fixture member this is built before each test body runs and lives until the fixture is
    // destroyed.
    CardMakers makers{{ProductClass::Tavin}, true};
};

}  // namespace

// A card is entered in the map at its top slot and reaches downwards: width 3 at top 10 covers 8,
// 9 and 10.
TEST_F(CardSlotsTest, CardsShareASlotOnlyOnDifferentLayers)
{
    SlottedCardProduct* tavin = Slotted();
    // A second-layer card of width 1 for this product.
    tavin->flagOverrides[Decrypting()] = Decrypting()->GetFlags() | 0x40;
    // The table below is worked out from these two values, so a change in the type's data stops
    // the test here instead of giving puzzling mismatches.
    ASSERT_EQ(Analogue96Tavin()->GetSlotWidth(), 3);
    ASSERT_EQ(Analogue96Tavin()->GetSecondSlotCount(), 1);
    CCard wide(tavin, Analogue96Tavin(), 0);
    CCard second(tavin, Decrypting(), 0);
    CCard narrow(tavin, Tape(), 0);
    CCard none(tavin, DspHovan(), 0);
    CCardInsertable::SlotMap map{};
    map[10] = &wide;  // first layer 8 to 10, second layer 9 and 10
    struct Case {
        const CCard* card;
        int top;
        bool fits;
    };
    // The wide card leaves slot 8 open on the second layer, so the second-layer card fits there
    // but the first-layer one does not. Another wide card at 12 would need 10 to 12 and collide,
    // while at 13 it needs only 11 to 13. At 1 it would reach below slot 0, and 27 is the highest
    // slot. The last card fits even at the occupied slot 10.
    const Case cases[] = {
        {&second, 8, true},  {&second, 9, false}, {&second, 10, false}, {&second, 11, true},
        {&narrow, 8, false}, {&narrow, 7, true},  {&narrow, 11, true},  {&wide, 12, false},
        {&wide, 13, true},   {&wide, 1, false},   {&wide, 27, true},    {&wide, 28, false},
        {&none, 10, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(tavin->FitsAt(map, test.top, test.card), test.fits)
            << test.card->GetName() << " at " << test.top;
}

// Both walks treat the range as half open: the lower bound may be used, the upper one may not. The
// bounds are passed in walking order, so the same range is 5, 8 going up and 8, 5 going down.
TEST_F(CardSlotsTest, PlacementWalksStayInsideTheirRange)
{
    SlottedCardProduct* tavin = Slotted();
    CCard three(tavin, Analogue96Tavin(), 0);  // width 3
    CCard two(tavin, Jumper6(), 0);            // width 2
    CCard four(tavin, FourOut(), 0);           // width 4
    struct Case {
        bool up;
        int from;
        int to;
        const CCard* card;
        int top;  // -1: passed over
    };
    // Between 5 and 8 lie slots 5, 6 and 7. Width 3 just fits with its top at 7 and width 4 does
    // not fit at all. Width 2 shows the direction: going up it takes 5 and 6, going down it takes
    // 6 and 7.
    const Case cases[] = {
        {true, 5, 8, &three, 7}, {true, 5, 8, &four, -1}, {true, 5, 8, &two, 6},   {true, 0, 28, &four, 3},
        {false, 8, 5, &three, 7}, {false, 8, 5, &two, 7}, {false, 8, 5, &four, -1}, {false, 28, 0, &four, 27},
    };
    for (const Case& test : cases) {
        CCardInsertable::SlotMap map{};
        CCardInsertable::Set set;
        // The set holds non-const pointers, while the case table keeps const ones.
        set.push_back(const_cast<CCard*>(test.card));
        if (test.up)
            tavin->PlaceCardsUp(map, set, test.from, test.to);
        else
            tavin->PlaceCardsDown(map, set, test.from, test.to);
        // The index of the card in the map is its top slot; a card that was passed over is not
        // found and gives -1.
        const auto at = std::find(map.begin(), map.end(), test.card);
        EXPECT_EQ(at == map.end() ? -1 : static_cast<int>(at - map.begin()), test.top)
            << test.card->GetName() << (test.up ? " up " : " down ") << test.from << "-" << test.to;
        // A placed card leaves the set and one that found no room stays in it, which is how a
        // caller learns what is still to be placed.
        EXPECT_EQ(set.empty(), test.top != -1);
    }
}

// The second-layer card is put into the set first on purpose, so that only the layer rule can
// explain the result.
TEST_F(CardSlotsTest, FirstLayerCardsArePlacedBeforeSecondLayerCards)
{
    SlottedCardProduct* tavin = Slotted();
    tavin->flagOverrides[Decrypting()] = Decrypting()->GetFlags() | 0x40;
    CCard upper(tavin, Decrypting(), 0);
    CCard lower(tavin, Jumper6(), 0);
    CCardInsertable::SlotMap map{};
    CCardInsertable::Set set;
    set.push_back(&upper);
    set.push_back(&lower);
    EXPECT_EQ(set.GetMaxGroupWidth(), 2);
    EXPECT_EQ(set.FindCardOfType(Jumper6()), 1);
    tavin->PlaceCardsUp(map, set, 0, 28);
    EXPECT_TRUE(set.empty());
    // The lower card of width 2 takes slots 0 and 1, so its top is 1, and the upper card follows
    // at 2. In set order the upper card would have been tried first, from slot 0.
    EXPECT_EQ(map[1], &lower);
    EXPECT_EQ(map[2], &upper);
}

TEST_F(CardSlotsTest, AddingRecordsSlotsAndNumbersAutoNumberedCards)
{
    SlottedCardProduct* tavin = Slotted();
    CCard* cards[3] = {};
    // The loop variable is a reference to the pointer, so AddCard writes each new card into the
    // array itself.
    for (CCard*& card : cards)
        ASSERT_TRUE(tavin->AddCard(Jumper6(), -1, &card));
    EXPECT_EQ(Names(tavin), (std::vector<std::string>{"AO06#1", "AO06#2", "AO06#3"}));
    // Three cards of width 2 packed from slot 0 have their tops at 1, 3 and 5.
    EXPECT_EQ(tavin->GetSlotOf(cards[0]), 1);
    EXPECT_EQ(tavin->GetSlotOf(cards[2]), 5);
    EXPECT_EQ(tavin->FindCardInSlot(3), cards[1]);
    ASSERT_TRUE(tavin->RemoveCard(cards[0], false));
    // The numbers close up after a removal: the cards that were #2 and #3 become #1 and #2, though
    // their slots stay as they were.
    EXPECT_EQ(Names(tavin), (std::vector<std::string>{"AO06#1", "AO06#2"}));
    // The answer for a card that is not fitted is -1; slot 0 is a real slot.
    EXPECT_EQ(tavin->GetSlotOf(cards[0]), -1);
    // A removal moves no other card.
    EXPECT_EQ(tavin->GetSlotOf(cards[2]), 5);
}

// Passing -1 as the instance leaves the choice to AddCard, which takes 0, asks the user, or takes
// the one instance that is left.
TEST_F(CardSlotsTest, InstancesChosenWithoutAskingThroughTheDialogOrCancelled)
{
    SlottedCardProduct* tavin = Slotted();
    // A type without the multi-instance flag takes 0.
    CCard* single = nullptr;
    ASSERT_TRUE(tavin->AddCard(Tape(), -1, &single));
    EXPECT_EQ(single->GetInstance(), 0);
    // A multi-instance type asks the user.
    prompt.cardInstanceChoice = 2;
    CCard* asked = nullptr;
    ASSERT_TRUE(tavin->AddCard(TwoOut96(), -1, &asked));
    EXPECT_EQ(asked->GetInstance(), 2);
    EXPECT_EQ(prompt.cardInstanceDialogs, 1);
    // Cancel adds nothing.
    prompt.cardInstanceChoice = -1;
    const int count = tavin->GetCardCount();
    const int connectors = tavin->GetConnections().GetCount();
    // A non-null start value, never dereferenced, so that the null check below proves that AddCard
    // cleared the output on cancel.
    CCard* none = reinterpret_cast<CCard*>(1);
    EXPECT_FALSE(tavin->AddCard(TwoOut96(), -1, &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(tavin->GetCardCount(), count);
    EXPECT_EQ(tavin->GetConnections().GetCount(), connectors);
    DestroySystem();

    // With one more card allowed the free instance is taken without asking.
    SlottedCardProduct* later = Slotted(ProductRoles::TavinV6());
    // With a maximum of 2 and instance 0 already fitted, 1 is the only instance left. The prompt
    // is still set to cancel, so a dialog here would make the AddCard fail.
    ASSERT_EQ(Digital5()->GetMaxPerProduct(), 2);
    ASSERT_TRUE(later->AddCard(Digital5(), 0));
    CCard* second = nullptr;
    ASSERT_TRUE(later->AddCard(Digital5(), -1, &second));
    EXPECT_EQ(second->GetInstance(), 1);
    // The two dialogs are those of the TwoOut96 cards above, the accepted one and the cancelled
    // one; Digital5 added none.
    EXPECT_EQ(prompt.cardInstanceDialogs, 2);
}

TEST_F(CardSlotsTest, InputCardsBringTheHostCardOfTheirGeneration)
{
    SlottedCardProduct* older = Slotted(ProductRoles::TavinV4());
    // The list names the host card first, and AddCard fits required cards ahead of the card asked
    // for, as the names below show.
    EXPECT_EQ(older->GetRequiredCardTypes(Phono()), (Util::Vector<const CCardType*>{MultiDigital40(), SixAnalogueIn()}));
    ASSERT_TRUE(older->AddCard(Digital51(), 0));
    EXPECT_EQ(Names(older), (std::vector<std::string>{"MD40#1", "DI51#1"}));
    // Once a host is fitted the older input cards need nothing more.
    EXPECT_TRUE(older->GetRequiredCardTypes(Digital51()).empty());
    // The MD40 card already fitted does not serve this type, which still asks for its own host.
    EXPECT_EQ(older->GetRequiredCardTypes(Digital65()), (Util::Vector<const CCardType*>{Digital42()}));
    EXPECT_TRUE(older->GetRequiredCardTypes(Jumper6()).empty());
    DestroySystem();

    SlottedCardProduct* later = Slotted(ProductRoles::TavinV8());
    ASSERT_TRUE(later->AddCard(Digital51(), 0));
    // The same input card as before gets a different host, because the product is of a later type.
    EXPECT_EQ(Names(later), (std::vector<std::string>{"DI42#1", "DI51#1"}));
}

TEST_F(CardSlotsTest, RemovalRefusalsNameTheCardThatDependsOnIt)
{
    SlottedCardProduct* tavin = Slotted();
    ASSERT_TRUE(tavin->AddCard(Phono(), 0));
    // One AddCard call fitted three cards: the phono card and the two it requires.
    EXPECT_EQ(Names(tavin), (std::vector<std::string>{"MD40#1", "AI36", "PH11"}));
    Util::String message;
    EXPECT_FALSE(tavin->CanRemoveCard(tavin->FindCard(SixAnalogueIn()), message));
    EXPECT_EQ(message, "PH11 card depends on it.");
    // The message argument may be left out when only the answer matters.
    EXPECT_FALSE(tavin->CanRemoveCard(tavin->FindCard(SixAnalogueIn())));
    // The host card may go while its input cards stay.
    EXPECT_TRUE(tavin->CanRemoveCard(tavin->FindCard(MultiDigital40()), message));
    ASSERT_TRUE(tavin->AddCard(Power(), 0));
    // Here the refusal comes from the product's own need for the card, not from another card, so
    // the message names none.
    EXPECT_FALSE(tavin->CanRemoveCard(tavin->FindCard(Power()), message));
    EXPECT_EQ(message, "It is required");
}

// Removing the phono card leaves the AI36 card without a purpose. An interactive removal asks the
// user; otherwise the card goes by itself unless one of its connectors is linked.
TEST_F(CardSlotsTest, ACardNoLongerRequiredIsOfferedForRemoval)
{
    struct Case {
        bool interactive;
        int answer;  // 0: no question expected
        bool linked;
        bool removed;
    };
    const Case cases[] = {
        {true, WinUtil::IDYES, false, true},
        {true, WinUtil::IDNO, false, false},
        {false, 0, false, true},
        {false, 0, true, false},
    };
    for (const Case& test : cases) {
        SlottedCardProduct* tavin = Slotted();
        CProduct* source = MakeProduct(TypeFlags::Source, {Descriptor(ConnectionKind::Analogue, TestFlags::Out)});
        ASSERT_TRUE(tavin->AddCard(Phono(), 0));
        CCard* six = tavin->FindCard(SixAnalogueIn());
        if (test.linked)
            At(source, 0)->Connect(six->GetConnections()[0], false);
        ASSERT_EQ(six->GetConnections()[0]->IsConnected(), test.linked);
        if (test.answer)
            prompt.Expect("Remove Dependent Card", test.answer);
        // Cleared after the setup, so that only the RemoveCard below can set it.
        document.modified = false;
        ASSERT_TRUE(tavin->RemoveCard(tavin->FindCard(Phono()), test.interactive));
        EXPECT_EQ(tavin->FindCard(SixAnalogueIn()) == nullptr, test.removed) << test.interactive << test.answer;
        // In the last case the phono card is removed too, yet the flag stays clear: without
        // interaction only the removal of the dependent card sets it.
        EXPECT_EQ(document.modified, test.interactive || test.removed);
        // The host card is never offered.
        EXPECT_NE(tavin->FindCard(MultiDigital40()), nullptr);
        if (test.answer) {
            ASSERT_FALSE(prompt.asked.empty());
            EXPECT_EQ(prompt.asked.back().text, "The AI36 card is no longer required.\nDo you wish to remove it?");
            EXPECT_EQ(prompt.asked.back().style, WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION);
        }
        DestroySystem();
    }
}

TEST_F(CardSlotsTest, TheTrialPlacementLeavesTheProductAsItWas)
{
    SlottedCardProduct* tavin = Slotted();
    ASSERT_TRUE(tavin->AddCard(Jumper6(), 0));
    // Taken by value, as are the connectors, so that they still hold the earlier state after the
    // trial.
    const auto before = tavin->GetCards();
    const CConnections connectors = tavin->GetConnections();
    EXPECT_TRUE(tavin->CanAddCard(Phono()));
    EXPECT_EQ(tavin->GetCardCount(), 1);
    // The same pointer as before, so the fitted card was neither replaced nor rebuilt by the
    // trial.
    EXPECT_EQ(tavin->GetCards()[0].card, before[0].card);
    EXPECT_EQ(tavin->GetConnections(), connectors);

    // The restoring must also happen when the trial is left by an exception, not just on a normal
    // return.
    tavin->failAllocation = true;
    EXPECT_THROW(tavin->CanAddCard(Phono()), Util::Exception);
    tavin->failAllocation = false;
    EXPECT_EQ(tavin->GetCardCount(), 1);
    EXPECT_EQ(tavin->GetCards()[0].card, before[0].card);
    EXPECT_EQ(tavin->GetConnections(), connectors);
}

TEST_F(CardSlotsTest, CardsThatNoLongerFitAreRefused)
{
    SlottedCardProduct* tavin = Slotted();
    int added = 0;
    // The limit of 20 ends the loop even if CanAddCard never says no.
    while (tavin->CanAddCard(Jumper6()) && added < 20) {
        ASSERT_TRUE(tavin->AddCard(Jumper6(), -1));
        ++added;
    }
    EXPECT_EQ(added, 8);  // the type's maximum
    Util::String message;
    EXPECT_FALSE(tavin->CanAddCard(Jumper6(), &message));
    EXPECT_EQ(message, "The maximum number of AO06 cards (8) would be exceeded");
    // Eight cards of width 2 leave room for six more in the 28 slots; then
    // nothing fits, and no reason is given.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(tavin->CanAddCard(Jumper16())) << i;
        ASSERT_TRUE(tavin->AddCard(Jumper16(), -1));
    }
    // Preset so that the check after the call can tell an untouched message from one that was
    // cleared.
    message = "unchanged";
    EXPECT_FALSE(tavin->CanAddCard(Jumper16(), &message));
    EXPECT_EQ(message, "unchanged");
    EXPECT_FALSE(tavin->CanAddAnyCard());
    // Adding all the same is undone when the placement fails.
    const int count = tavin->GetCardCount();
    const int connectors = tavin->GetConnections().GetCount();
    EXPECT_FALSE(tavin->AddCard(Jumper16(), -1));
    EXPECT_EQ(tavin->GetCardCount(), count);
    EXPECT_EQ(tavin->GetConnections().GetCount(), connectors);
}

TEST_F(CardSlotsTest, HiddenConnectionsOfANewCardAreShown)
{
    SlottedCardProduct* tavin = Slotted();
    shell.viewOptions[ViewOption::Speaker] = false;
    ASSERT_TRUE(tavin->AddCard(Jumper6(), 0));
    // Command 32238 goes with the hidden Speaker option and 32279 with AudioSource, which has not
    // been switched off yet at this point.
    EXPECT_EQ(shell.CountCalls("Command 32238"), 1);
    EXPECT_EQ(shell.CountCalls("Command 32279"), 0);
    shell.viewOptions[ViewOption::AudioSource] = false;
    ASSERT_TRUE(tavin->AddCard(Phono(), 0));
    EXPECT_EQ(shell.CountCalls("Command 32279"), 3);  // the phono card and the two it needs
    EXPECT_GE(shell.CountCalls("RedrawDiagram"), 1);
}

TEST_F(CardSlotsTest, DetectionKeepsRequiredCardsAndTakesDependentsWithTheirCards)
{
    // The clock is declared before the object that installs it, so it is destroyed after it and
    // stays valid for as long as it is in use.
    Platform::ManualClock clock;
    Platform::ScopedClock scoped{clock};
    SlottedCardProduct* tavin = Slotted();
    ASSERT_TRUE(tavin->AddCard(Power(), -1));
    ASSERT_TRUE(tavin->AddCard(Phono(), 0));
    ASSERT_TRUE(tavin->AddCard(Jumper6(), -1));
    // Detection first sends %% and then %C, whose reply lists one card type and count on each
    // line.
    serial.Expect("%%\r", "TEST MODE\r");
    serial.Expect("%C\r", "AO06  1\r\nDI51  1\r\n");
    tavin->DetectCards();
    // The analogue input card went with the phono card that needed it; the
    // reported input card brought its host again.
    EXPECT_EQ(Names(tavin), (std::vector<std::string>{"IEC", "AO06#1", "MD40#1", "DI51#1"}));
    EXPECT_GE(tavin->GetSlotOf(tavin->FindCard(Digital51())), 0);
}
