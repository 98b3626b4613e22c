// The default-connection tables against the catalogue: every cell names an
// input that its controller has once fitted with the cards its tables name
// (and the cards those cards need).

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "ui/productspage/wizard/DefaultConnectionTables.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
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

// Fits the product with every card that one of its tables names and that it
// can take.
void FitTableCards(CProduct* product)
{
    CCardContainer* cards = product->GetCardContainer();
    if (!cards)
        return;
    for (DefaultTableId id : AllTables()) {
        if (!UsesTable(product->GetProductType(), id))
            continue;
        for (const DefaultInput& cell : GetDefaultTable(id))
            if (cell.card && !cards->FindCard(cell.card) && cards->CanAddCard(cell.card))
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
        const bool cardThere = !cell.card || (cards && cards->FindCard(cell.card));
        if (!cardThere || !input || (input->GetKind() & kinds) == 0)
            missing.insert(slot);
    }
    return missing;
}

// The cells whose input numbers go beyond the sockets of the products
// themselves: the Grelt transports take no input at all, the Falvo units have
// four or five audio and three or four video inputs, the Lurvo units five or
// six audio inputs, fewer than the tables number. They find nothing.
struct CellsWithoutInput {
    DefaultTableId table;
    const char* codes;  // the rows, by the start of their codes
    std::set<int> missing;
};
const CellsWithoutInput kCellsWithoutInput[] = {
    {DefaultTableId::FalvoGreltAudio, "GRL Ombrel", {2, 3, 4, 5, 6, 9, 11}},
    {DefaultTableId::FalvoGreltVideo, "GRL Ombrel", {2, 3, 4, 5, 6, 9, 11}},
    {DefaultTableId::FalvoGreltAudio, "FLV10 FLS30 IST40", {2, 4, 11}},
    {DefaultTableId::FalvoGreltAudio, "FLV20", {2, 11}},
    {DefaultTableId::FalvoGreltVideo, "FLV10 FLV20 IST40", {3, 11}},
    {DefaultTableId::FalvoGreltVideo, "FLS30", {2, 3, 4, 11}},
    {DefaultTableId::LurvoModels1And3, "LR15 LR39", {6}},
    {DefaultTableId::LurvoModel2, "LR27", {1, 9}},
};

std::set<int> ExpectedMissing(DefaultTableId table, const CProductType* type)
{
    const std::string code = type->GetCode();
    for (const CellsWithoutInput& cells : kCellsWithoutInput) {
        if (cells.table != table)
            continue;
        std::istringstream starts(cells.codes);
        for (std::string start; starts >> start;)
            if (code.rfind(start, 0) == 0)
                return cells.missing;
    }
    return {};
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
            EXPECT_EQ(MissingSlots(id, product), ExpectedMissing(id, type)) << "table " << static_cast<int>(id);
        }
        DestroySystem();
    }
}

}  // namespace
