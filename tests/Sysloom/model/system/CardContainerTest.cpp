/*
 * Checks how a product's card container adds, finds, orders and removes cards, and how each step
 * shows in the product's connection list. A card's connectors are listed both by the card and by
 * its product, so adding, removing and destroying have to keep the two lists in step. The position
 * in the product's list matters because multichannel groups are runs of neighbouring connectors,
 * which may cross from one card to the next only for certain pairs. Tests that make several
 * controllers call DestroySystem between them.
 */
#include "ConnectionTestSupport.h"

#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"

#include <algorithm>

using namespace CardRoles;

namespace {

// Adds card helpers to the connection tests; the products, their connectors and the document that
// counts system changes come from the base class.
class CardContainerTest : public ConnectionTest {
protected:
    CCardContainer* Cards(const CProductType* type)
    {
        CCardContainer* cards = CardsOf(Make(type));
        EXPECT_NE(cards, nullptr);
        return cards;
    }
    // The new card comes back through AddCard's last argument. A refused card is recorded as a
    // failure here and the helper returns null.
    static CCard* Add(CCardContainer* cards, const CCardType* type, int instance = 0)
    {
        CCard* card = nullptr;
        EXPECT_TRUE(cards->AddCard(type, instance, &card));
        return card;
    }
    // Where the card's first connector stands in its product's list.
    static int IndexOf(CCardContainer* cards, const CCard* card)
    {
        const CConnections& list = cards->GetProduct()->GetConnections();
        // Connectors are compared by pointer. The card needs at least one, and a connector that is
        // not in the list gives the list's length.
        return static_cast<int>(std::find(list.begin(), list.end(), card->GetConnections().front()) - list.begin());
    }

    CardMakers makers;
};

}  // namespace

TEST_F(CardContainerTest, AddingPutsTheCardsConnectorsIntoTheProduct)
{
    CCardContainer* cards = Cards(ProductRoles::KalvoV4());
    CProduct* product = cards->GetProduct();
    // The product has connectors of its own, so the tests compare with this count instead of with
    // zero.
    const int own = product->GetConnections().GetCount();
    const int changes = document.systemChanges;
    CCard* card = Add(cards, ThreeOut96(), 1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(product->GetConnections().GetCount(), own + 3);
    for (const CConnection* connection : card->GetConnections())
        EXPECT_EQ(connection->GetProduct(), product);
    EXPECT_EQ(cards->FindCardOfConnection(card->GetConnections()[1]), card);
    CProduct* amplifier = MakeProduct(TypeFlags::Amplifier, {Descriptor(ConnectionKind::Analogue, TestFlags::In)});
    // A connector that belongs directly to a product, not to a card, has no card to be found.
    EXPECT_EQ(cards->FindCardOfConnection(At(amplifier, 0)), nullptr);
    EXPECT_EQ(document.systemChanges, changes + 1);
    EXPECT_EQ(document.CountCalls("UpdateSystemFlags"), 1);
    EXPECT_TRUE(product->HasCardOfType(ThreeOut96()));
    EXPECT_FALSE(product->HasCardOfType(TwoOut96()));

    // The card's "<AUTO>" labels are numbered first, then the jumper names them.
    std::vector<std::string> names;
    for (const CConnection* connection : card->GetConnections())
        names.push_back(connection->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"A Side", "A Rear", "A A/B"}));

    // The connection rules see the card through the product.
    ConnectorCard seen;
    ASSERT_TRUE(product->FindCardOfConnection(*card->GetConnections()[0], seen));
    EXPECT_EQ(seen.card, card);
    // The name shows the instance counted from one, so instance 1 reads "#2" while the field keeps
    // the raw 1.
    EXPECT_EQ(seen.name, "AO17#2");
    EXPECT_EQ(seen.instance, 1);
}

TEST_F(CardContainerTest, FindAndCountCards)
{
    CCardContainer* cards = Cards(ProductRoles::KalvoV4());
    CCard* first = Add(cards, Jumper6(), 0);
    CCard* second = Add(cards, Jumper6(), 3);
    CCard* three = Add(cards, ThreeOut96(), 0);
    EXPECT_EQ(cards->FindCard(Jumper6()), first);
    EXPECT_EQ(cards->FindCard(Jumper6(), 3), second);
    EXPECT_EQ(cards->FindCard(Jumper6(), 5), nullptr);
    // The order of the arguments decides, not the order in the container: ThreeOut96 is asked for
    // before Jumper6 and wins although both Jumper6 cards were added earlier.
    EXPECT_EQ(cards->FindAnyCard(TwoOut96(), ThreeOut96(), Jumper6()), three);
    // A null type ends the list, so Jumper6 behind it is not looked for although two such cards
    // are present.
    EXPECT_EQ(cards->FindAnyCard(TwoOut96(), nullptr, Jumper6()), nullptr);
    EXPECT_EQ(cards->CountCards(Jumper6()), 2);
    EXPECT_EQ(cards->CountCardsWithCode("AO06"), 2);
    // The whole code has to match; "AO0" is only the beginning of "AO06" and counts nothing.
    EXPECT_EQ(cards->CountCardsWithCode("AO0"), 0);
    EXPECT_EQ(cards->FindCardInSlot(0), first);
    EXPECT_EQ(cards->FindCardInSlot(4), nullptr);
}

TEST_F(CardContainerTest, UnbalancedCardAndPrimarySingleCardSitTogetherEitherWay)
{
    CCardContainer* cards = Cards(ProductRoles::KalvoV4());
    CCard* single = Add(cards, Single49());
    Add(cards, Jumper6());
    // The index has to be taken before the Lw33 card is added, because that card is inserted at
    // this very place and pushes the Single49 card back by its two connectors.
    const int singleAt = IndexOf(cards, single);
    CCard* unbalanced = Add(cards, Lw33());
    EXPECT_EQ(IndexOf(cards, unbalanced), singleAt);
    EXPECT_EQ(IndexOf(cards, single), singleAt + 2);

    // A V3 is no controller, so it can be made while the V4 still exists.
    CCardContainer* other = Cards(ProductRoles::KalvoV3());
    CCard* first = Add(other, Lw33());
    CCard* after = Add(other, Jumper6());
    // This is the opposite order: the Single49 card goes straight behind the two Lw33 connectors,
    // ahead of the Jumper6 card that was there first.
    CCard* primary = Add(other, Single49());
    EXPECT_EQ(IndexOf(other, primary), IndexOf(other, first) + 2);
    EXPECT_EQ(IndexOf(other, after), IndexOf(other, primary) + 2);
    // The second id-49 row is not the primary one: it goes to the end.
    CCard* secondary = Add(other, Single49b());
    EXPECT_EQ(IndexOf(other, secondary), other->GetProduct()->GetConnections().GetCount() - 2);
}

TEST_F(CardContainerTest, FourOutputConnectorsMoveToTheEndByKindAndChannel)
{
    CCardContainer* cards = Cards(ProductRoles::KalvoV4());
    CCard* four = Add(cards, FourOut(), 0);
    CCard* jumpered = Add(cards, Jumper6());
    CCard* single = Add(cards, Single58());
    const CConnections& list = cards->GetProduct()->GetConnections();
    const auto& f = four->GetConnections();
    const auto& s = single->GetConnections();
    // Fronts (Front left) before Centre/Sub (Front centre) before Rears (Rear left).
    const std::vector<CConnection*> expected{f[0], f[2], f[1], f[3], s[0], s[1]};
    // Only the last six entries are compared, since the product's own connectors and the Jumper6
    // card come before them. The four connectors are not kept in the card's order: the third comes
    // ahead of the second.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), list.end() - 6));
    // The FourOut card was added first, yet it stands behind the Jumper6 card, because adding
    // later cards keeps its connectors at the end.
    EXPECT_LT(IndexOf(cards, jumpered), IndexOf(cards, four));
}

TEST_F(CardContainerTest, CanAddCardRefusals)
{
    CCardContainer* mirta = Cards(ProductRoles::MirtaV5());
    Util::String message;
    EXPECT_FALSE(mirta->CanAddCard(TavinComposite(), &message));
    EXPECT_EQ(message, "The card cannot be placed in a " + mirta->GetProduct()->GetDefaultName());
    // The message pointer is optional; the answer is the same without it.
    EXPECT_FALSE(mirta->CanAddCard(TavinComposite()));
    DestroySystem();  // one controller at a time

    CCardContainer* kalvo = Cards(ProductRoles::KalvoV4());
    EXPECT_TRUE(kalvo->CanAddCard(Single49(), &message));
    Add(kalvo, Single49());
    // The limit counts cards already in the container. With a maximum of 1, the first Single49
    // card is accepted and the second refused.
    EXPECT_FALSE(kalvo->CanAddCard(Single49(), &message));
    EXPECT_EQ(message, "The maximum number of AS49 cards (1) would be exceeded");
    DestroySystem();

    // In a Tavin the two digital output cards exclude each other, silently.
    CCardContainer* tavin = Cards(ProductRoles::TavinV6());
    EXPECT_TRUE(tavin->CanAddCard(Slot11a()));
    Add(tavin, DualDigitalOut());
    // The text put in here shows that a silent refusal clears the message and does not just leave
    // it alone.
    message = "unchanged";
    EXPECT_FALSE(tavin->CanAddCard(Slot11a(), &message));
    EXPECT_EQ(message, "");
}

TEST_F(CardContainerTest, RemovingTakesTheConnectorsOutAndUnlinksThem)
{
    CCardContainer* cards = Cards(ProductRoles::KalvoV4());
    CProduct* product = cards->GetProduct();
    CProduct* amplifier = MakeProduct(TypeFlags::Amplifier, {Descriptor(ConnectionKind::Analogue, TestFlags::In)});
    const int own = product->GetConnections().GetCount();
    CCard* card = Add(cards, Jumper6());
    // The connector is linked first, so that removing the card also has to release the amplifier
    // at the other end.
    card->GetConnections()[0]->Connect(At(amplifier, 0), false);
    ASSERT_TRUE(At(amplifier, 0)->IsConnected());
    const int changes = document.systemChanges;
    EXPECT_TRUE(cards->RemoveCard(card, true));
    EXPECT_EQ(product->GetConnections().GetCount(), own);
    EXPECT_FALSE(At(amplifier, 0)->IsConnected());
    // At least one more change is required, not exactly one, since undoing the link may report
    // changes too.
    EXPECT_GE(document.systemChanges, changes + 1);
    EXPECT_EQ(cards->GetCardCount(), 0);
    // The card is no longer in the container, so a second removal changes nothing and returns
    // false.
    EXPECT_FALSE(cards->RemoveCard(card, false));
}

TEST_F(CardContainerTest, RemovableCardsGoAndBuiltInCardsStay)
{
    CCardContainer* cards = Cards(ProductRoles::KalvoV4());
    Add(cards, Power());
    Add(cards, Jumper6(), 0);
    Add(cards, Jumper6(), 1);
    Add(cards, ComputerKalvo());
    Add(cards, ThreeOut96());
    cards->RemoveRemovableCards();
    ASSERT_EQ(cards->GetCardCount(), 2);
    // The two remaining cards keep their relative order, so the ComputerKalvo card moves up from
    // place 3 to place 1.
    EXPECT_EQ(cards->GetCard(0)->GetType(), Power());
    EXPECT_EQ(cards->GetCard(1)->GetType(), ComputerKalvo());
    // Unlike the call above, this one takes the built-in cards too.
    cards->RemoveAllCards();
    EXPECT_EQ(cards->GetCardCount(), 0);
}

TEST_F(CardContainerTest, CanAddCardForAConnectionThatNoCardOffersYet)
{
    CCardContainer* kalvo = Cards(ProductRoles::KalvoV4());
    CProduct* amplifier = MakeProduct(TypeFlags::Amplifier, {Descriptor(ConnectionKind::Balanced, TestFlags::In),
                                                            Descriptor(ConnectionKind::SDI, TestFlags::In)});
    // The container is still empty, so the answer is about card types that could be added: one of
    // them suits a balanced input, none an SDI input.
    EXPECT_TRUE(kalvo->CanAddCardFor(At(amplifier, 0)));
    EXPECT_FALSE(kalvo->CanAddCardFor(At(amplifier, 1)));
    EXPECT_FALSE(kalvo->CanAddCardFor(nullptr));
}

TEST_F(CardContainerTest, TheProductsTeardownDeletesCardConnectorsOnce)
{
    CProduct* amplifier = MakeProduct(TypeFlags::Amplifier, {Descriptor(ConnectionKind::Analogue, TestFlags::In)});
    CCardContainer* cards = Cards(ProductRoles::KalvoV3());
    // The test relies on a product that is no controller, and stops here if that changes.
    ASSERT_FALSE(cards->GetProduct()->IsController());
    CCard* card = Add(cards, Jumper6());
    card->GetConnections()[1]->Connect(At(amplifier, 0), false);
    ASSERT_TRUE(At(amplifier, 0)->IsConnected());
    // The card and the product both list these connectors, so the teardown must delete them
    // through one of the two lists only. It must also unlink the amplifier, which outlives the
    // product.
    CProduct::Destroy(cards->GetProduct());
    EXPECT_FALSE(At(amplifier, 0)->IsConnected());
}

TEST_F(CardContainerTest, MultichannelRunsCrossOnlyTheAllowedCardPairs)
{
    CCardContainer* cards = Cards(ProductRoles::KalvoV4());
    const CConnections& list = cards->GetProduct()->GetConnections();
    CCard* unbalanced = Add(cards, Lw33());
    CCard* primary = Add(cards, Single49());
    const auto& a = unbalanced->GetConnections();
    // The run takes both Lw33 connectors but only the first of the Single49 card, which makes
    // three in all.
    const CConnections run = list.GetMultichannelGroup(a[0]);
    EXPECT_EQ(std::vector<CConnection*>(run.begin(), run.end()),
              (std::vector<CConnection*>{a[0], a[1], primary->GetConnections()[0]}));
    DestroySystem();

    // A second unbalanced card, or the other id-49 row, does not continue the run.
    for (const CCardType* next : {Lw33(), Single49b()}) {
        CCardContainer* other = Cards(ProductRoles::KalvoV4());
        CCard* first = Add(other, Lw33(), 0);
        Add(other, next, 1);
        // When the next card does not fit, the group is empty; the two connectors of the first
        // card alone are not returned as a shorter run.
        EXPECT_TRUE(other->GetProduct()->GetConnections().GetMultichannelGroup(first->GetConnections()[0]).empty())
            << next->GetCode();
        DestroySystem();
    }

    // The four-output card runs on onto the id-58 card.
    CCardContainer* fours = Cards(ProductRoles::KalvoV4());
    CCard* four = Add(fours, FourOut());
    CCard* single = Add(fours, Single58());
    // The group can be asked for from a connector in its middle. It reaches back to the FourOut
    // card's last connector, which stands directly before the Single58 card in the product's list.
    const CConnections tail = fours->GetProduct()->GetConnections().GetMultichannelGroup(single->GetConnections()[0]);
    EXPECT_EQ(std::vector<CConnection*>(tail.begin(), tail.end()),
              (std::vector<CConnection*>{four->GetConnections()[3], single->GetConnections()[0],
                                         single->GetConnections()[1]}));
}
