// The card sets the Kalvo and Tavin insert dialogs fit: each set holds as many
// cards, with the instances, as its dialog lists; every card is one its
// product takes and its rules accept in turn; fitting the set brings no card
// the set does not list; and each card of the set gets a slot of its own.

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/system/Card.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using FittedSet = std::vector<std::pair<const CCardType*, int>>;

// Flag of the card types that the removal loop below leaves in place.
constexpr std::uint32_t kKeptCardFlag = 0x20;

struct ListedSet {
    const char* name;
    std::vector<int> instances;  // sorted
    // Counts the types present both as instance 0 and as another instance. A negative number skips
    // the check.
    int typesFittedTwice;
};

// The configuration number passed to cards is also the index into sets, so the sets must stand in
// the order the card function uses.
struct MakerSets {
    const char* name;
    const CProductType* (*row)();
    FittedSet (*cards)(int configuration);
    ListedSet sets[3];
};

// This word serves the failure messages and also the comparison with the standard cards, so it
// must tell two instances of one type apart.
std::string CardWord(const CCardType* type, int instance)
{
    return CCardType::GetCode(type) + "#" + std::to_string(instance);
}

bool AmongTheProductsCards(const CCardContainer& container, const CCardType* type)
{
    // The list ends at a null entry, and a null list counts as no cards at all.
    for (const CCardType* const* entry = container.GetAllowedCardTypes(); entry && *entry; ++entry)
        if (*entry == type)
            return true;
    return false;
}

class ConfigurationCardSetsTest : public ModelTest {};

}  // namespace

TEST_F(ConfigurationCardSetsTest, EachSetHoldsTheListedCardsAndFitsItsProduct)
{
    const std::vector<int> zeros7(7, 0);
    const MakerSets makers[] = {
        {"Kalvo",
         ProductRoles::KalvoV3,
         CardRoles::KalvoConfigurationCards,
         {{"Minimal", {0}, 0}, {"Digital Theatre", zeros7, 0}, {"Analogue Theatre", {0, 0, 0, 0, 0, 0, 0, 1}, -1}}},
        {"Tavin",
         ProductRoles::TavinV4,
         CardRoles::TavinConfigurationCards,
         {{"Minimal", {0, 4}, 0},
          {"Analogue Theatre", {0, 0, 0, 0, 0, 0, 1, 4}, 1},
          {"Digital Theatre", {0, 0, 0, 0, 0, 0, 0, 4}, 0}}},
    };
    for (const MakerSets& maker : makers) {
        for (int configuration = 0; configuration < 3; ++configuration) {
            const ListedSet& listed = maker.sets[configuration];
            SCOPED_TRACE(std::string(maker.name) + " " + listed.name);
            const FittedSet set = maker.cards(configuration);

            std::vector<int> instances;
            for (const auto& [type, instance] : set)
                instances.push_back(instance);
            std::sort(instances.begin(), instances.end());
            // Comparing whole sorted vectors checks the number of cards together with their
            // instances: {0, 4} means two cards, one of them instance 4.
            EXPECT_EQ(instances, listed.instances) << "the cards and instances the dialog lists";
            // A type is counted at its instance 0, so a pair adds one and not two. A type with
            // instances 0 and 1 adds 1 when the loop meets 0 and nothing when it meets 1; a type
            // present just as instance 4 adds nothing.
            int twice = 0;
            for (const auto& [type, instance] : set) {
                const auto same = std::count_if(set.begin(), set.end(), [&, type = type, instance = instance](const auto& card) {
                    return card.first == type && card.second == instance;
                });
                // The count includes the card itself, so 1 means there is no duplicate.
                EXPECT_EQ(same, 1) << CardWord(type, instance) << " listed more than once";
                if (instance == 0)
                    twice += std::count_if(set.begin(), set.end(),
                                           [&, type = type](const auto& card) { return card.first == type && card.second != 0; })
                                 ? 1
                                 : 0;
            }
            if (listed.typesFittedTwice >= 0) {
                EXPECT_EQ(twice, listed.typesFittedTwice) << "card types fitted twice";
            }

            // Fitted as the dialog does: the removable cards go, then each
            // card of the set in turn. Cards the product had from the start
            // may come back as others need them.
            CProduct* product = Make(maker.row());
            ASSERT_NE(product, nullptr);
            auto* cards = dynamic_cast<CCardInsertable*>(product->GetCardContainer());
            ASSERT_NE(cards, nullptr);
            // Words are kept instead of card pointers, because the cards may be removed below and
            // come back as new objects.
            std::vector<std::string> standard;
            for (int index = 0; index < cards->GetCardCount(); ++index)
                standard.push_back(CardWord(cards->GetCard(index)->GetType(), cards->GetCard(index)->GetInstance()));
            // The walk runs backwards and tests the index against the current count again, because
            // one removal may shorten the list by more than one card.
            for (int index = cards->GetCardCount(); index-- > 0;)
                if (index < cards->GetCardCount() && !(cards->GetCard(index)->GetType()->GetFlags() & kKeptCardFlag))
                    cards->RemoveCard(cards->GetCard(index), false);

            for (const auto& [type, instance] : set) {
                ASSERT_NE(type, nullptr);
                EXPECT_TRUE(AmongTheProductsCards(*cards, type)) << CardWord(type, instance) << " is not among the product's cards";
                // The card may be here already, either kept or brought in by an earlier one. It is
                // then not offered again, as the rules are asked about additions.
                if (cards->FindCard(type, instance))
                    continue;
                Util::String message;
                // The question is put just before the card is added, since the answer may depend
                // on the cards fitted so far. The message gives the reason when the answer is no.
                EXPECT_TRUE(cards->CanAddCard(type, &message)) << CardWord(type, instance) << ": " << message;
                EXPECT_TRUE(cards->AddCard(type, instance)) << CardWord(type, instance);
            }
            for (int index = 0; index < cards->GetCardCount(); ++index) {
                const CCard* card = cards->GetCard(index);
                const std::string code = CardWord(card->GetType(), card->GetInstance());
                const bool listedHere = std::any_of(set.begin(), set.end(), [&](const auto& wanted) {
                    return wanted.first == card->GetType() && wanted.second == card->GetInstance();
                });
                EXPECT_TRUE(listedHere || std::find(standard.begin(), standard.end(), code) != standard.end())
                    << code << " came with the set but is not listed";
                EXPECT_TRUE(AmongTheProductsCards(*cards, card->GetType())) << code << " is not among the product's cards";
            }
            CCardInsertable::SlotMap map{};
            // Slots are allocated once the whole set is fitted, so the cards compete for them
            // together.
            EXPECT_TRUE(cards->AllocateSlots(map));
            for (const auto& [type, instance] : set) {
                const CCard* card = cards->FindCard(type, instance);
                // The null test comes first because a card that was not found would otherwise
                // match an empty slot in the zeroed map.
                EXPECT_TRUE(card && std::find(map.begin(), map.end(), card) != map.end())
                    << CardWord(type, instance) << " has no slot of its own";
            }
            DestroySystem();
        }
    }
}
