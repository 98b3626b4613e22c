// The default-connection tables against the catalogue: every cell names an
// input that its controller has once fitted with the cards its tables name
// (and the cards those cards need); a model whose own card stands in for a
// named one, under the same card id, has the inputs on that card.

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "ui/productspage/wizard/DefaultConnectionTables.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

class DefaultTablesTest : public ModelTest {};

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

std::vector<DefaultTableId> AllTables()
{
    std::vector<DefaultTableId> tables;
    for (int id = 0; id < static_cast<int>(DefaultTableId::Count); ++id)
        tables.push_back(static_cast<DefaultTableId>(id));
    return tables;
}

bool UsesTable(const CProductType* type, DefaultTableId id)
{
    const std::vector<const CProductType*> rows = DefaultTableProducts(id);
    return std::find(rows.begin(), rows.end(), type) != rows.end();
}

// Whether the product holds a card that carries the inputs of the type's
// card id, as a model's own variant of a card does.
bool HoldsCardWithIdOf(const CCardContainer& cards, const CCardType* type)
{
    for (const CCardContainer::CardInfo& info : cards.GetCards())
        if (info.card->GetType()->GetCardId() == type->GetCardId())
            return true;
    return false;
}

// Fits the product with every card that one of its tables names and that it
// can take, unless it has a card of that card id already.
void FitTableCards(CProduct* product)
{
    CCardContainer* cards = product->GetCardContainer();
    if (!cards)
        return;
    for (DefaultTableId id : AllTables()) {
        if (!UsesTable(product->GetProductType(), id))
            continue;
        for (const DefaultInput& cell : GetDefaultTable(id))
            if (cell.card && !HoldsCardWithIdOf(*cards, cell.card) && cards->CanAddCard(cell.card))
                cards->AddCard(cell.card, -1);
    }
}

// The slots of the table whose input the fitted product lacks.
std::set<int> MissingSlots(DefaultTableId id, const CProduct* product)
{
    std::set<int> missing;
    const DefaultTable table = GetDefaultTable(id);
    const std::uint32_t kinds = KindsOf(id);
    const CCardContainer* cards = product->GetCardContainer();
    for (int slot = 0; slot < 12; ++slot) {
        const DefaultInput& cell = table[static_cast<std::size_t>(slot)];
        if (cell.input == -1)
            continue;
        CConnectionType::InputInfo wanted(kinds, cell.input);
        if (cell.card)
            wanted = CConnectionType::InputInfo(kinds, cell.input, cell.card->GetCardId(), -1, product);
        const CConnection* input = product->FindConnection(wanted);
        const bool cardThere = !cell.card || (cards && HoldsCardWithIdOf(*cards, cell.card));
        if (!cardThere || !input || (input->GetKind() & kinds) == 0)
            missing.insert(slot);
    }
    return missing;
}

TEST_F(DefaultTablesTest, EveryCellNamesAnInputOfItsProducts)
{
    std::set<const CProductType*> controllers;
    for (DefaultTableId id : AllTables()) {
        const std::vector<const CProductType*> rows = DefaultTableProducts(id);
        EXPECT_FALSE(rows.empty()) << static_cast<int>(id);
        controllers.insert(rows.begin(), rows.end());
    }
    for (const CProductType* type : controllers) {
        SCOPED_TRACE(type->GetCode());
        CProduct* product = CProduct::Create(type, false, false);
        ASSERT_TRUE(product);
        FitTableCards(product);
        for (DefaultTableId id : AllTables()) {
            if (!UsesTable(type, id))
                continue;
            EXPECT_EQ(MissingSlots(id, product), std::set<int>{}) << "table " << static_cast<int>(id);
        }
        DestroySystem();
    }
}

}  // namespace
