// The default-connection tables against the catalogue: every cell names an
// input that its controller has or gets with a card its card list offers.

#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/ModelTest.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "ui/productspage/wizard/DefaultConnectionTables.h"

#include <map>
#include <set>

namespace {

class DefaultTablesTest : public ModelTest {
protected:
    CardMakers makers;
};

std::uint32_t KindsOf(DefaultTableId id)
{
    switch (id) {
    case DefaultTableId::HovanComposite:
        return ConnectionKind::Composite;
    case DefaultTableId::HovanSVideo:
        return ConnectionKind::SVideo;
    case DefaultTableId::HovanComponent:
        return ConnectionKind::Component;
    case DefaultTableId::FalvoGreltVideo:
        return ConnectionKind::VideoMask;
    default:
        return ConnectionKind::AudioMask;
    }
}

// The slots whose input the product (with the card, added when it can be)
// lacks.
std::set<int> MissingSlots(DefaultTableId id, const CProductType* type)
{
    std::set<int> missing;
    const DefaultTable table = GetDefaultTable(id);
    const std::uint32_t kinds = KindsOf(id);
    CProduct* product = CProduct::Create(type, false, false);
    if (!product)
        return {-1};
    CCardContainer* cards = product->GetCardContainer();
    for (int slot = 0; slot < 12; ++slot) {
        const DefaultInput& cell = table[static_cast<std::size_t>(slot)];
        if (cell.input == -1)
            continue;
        CConnectionType::InputInfo wanted(kinds, cell.input);
        if (cell.card) {
            if (cards && !cards->FindCard(cell.card) && cards->CanAddCard(cell.card))
                cards->AddCard(cell.card, -1);
            wanted = CConnectionType::InputInfo(kinds, cell.input, cell.card->GetCardId(), -1, product);
        }
        const bool cardThere = !cell.card || (cards && cards->FindCard(cell.card));
        if (!cardThere || !product->FindConnection(wanted))
            missing.insert(slot);
    }
    DestroySystem();
    return missing;
}

// The cells the maker's tables give for inputs that this catalogue's cards
// and products do not have: inputs beyond a card's numbers, inputs the card
// groups, tuner and S-Video inputs numbered otherwise, and the products' own
// inputs, which carry no numbers. They find nothing and connect nothing.
const std::map<DefaultTableId, std::set<int>> kCellsWithoutInput = {
    {DefaultTableId::TavinV6Primary, {8}},
    {DefaultTableId::TavinV6Fallback, {2, 9, 10, 11}},
    {DefaultTableId::TavinV8Primary, {8}},
    {DefaultTableId::TavinV8Fallback, {2, 9, 11}},
    {DefaultTableId::HovanModel3Fallback, {2, 9, 10}},
    {DefaultTableId::HovanPrimary, {2}},
    {DefaultTableId::HovanFallback, {0, 5, 6, 9, 10, 11}},
    {DefaultTableId::HovanFallbackSecondTuner, {0, 6, 9, 10, 11}},
    {DefaultTableId::HovanSVideo, {2, 5, 8, 10}},
    {DefaultTableId::FalvoGreltAudio, {2, 3, 4, 5, 6, 9, 11}},
    {DefaultTableId::FalvoGreltVideo, {2, 3, 4, 5, 6, 9, 11}},
    {DefaultTableId::LurvoModels1And3, {0, 2, 3, 4, 6, 8, 9}},
    {DefaultTableId::LurvoModel2, {0, 1, 2, 3, 4, 6, 9}},
};

TEST_F(DefaultTablesTest, EveryCellNamesAnInputOfItsProducts)
{
    for (int id = 0; id < static_cast<int>(DefaultTableId::Count); ++id) {
        const auto table = static_cast<DefaultTableId>(id);
        SCOPED_TRACE(id);
        const std::vector<const CProductType*> products = DefaultTableProducts(table);
        EXPECT_FALSE(products.empty());
        const auto known = kCellsWithoutInput.find(table);
        const std::set<int> expected = known == kCellsWithoutInput.end() ? std::set<int>() : known->second;
        for (const CProductType* type : products)
            EXPECT_EQ(MissingSlots(table, type), expected) << type->GetCode();
    }
}

}  // namespace
