/*
 * Turns the constant rows of the data modules into catalogue objects and hands out views of them.
 * BuildCatalogues fills a private Catalogues object and publishes it through one global pointer
 * once every table is complete. The accessors reach it through Built, which throws while that
 * pointer is null. Rows refer to connector vectors owned by the same object, so every pointer and
 * span handed out is good only until DestroyCatalogues.
 */
#include "catalogues/Catalogues.h"

#include "catalogues/ButtonInfo.h"
#include "catalogues/CatalogueData.h"
#include "foundation/Exception.h"
#include "model/system/CardType.h"
#include "model/system/SpeakerType.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace {

// Must match the number of CardList enumerators, which index cardLists directly.
constexpr int kCardListCount = 8;

// Every connector set once, however many rows point at it.
class ConnectorSets {
public:
    // Sets are told apart by the address of their first spec, not by content, so a set must be
    // passed with the same length each time. The vector is filled before it is returned and never
    // grows afterwards, which keeps its data pointer valid for the rows built on it.
    const std::vector<CConnectionType>& Get(ConnectorSet set)
    {
        auto& built = sets[set.data()];
        if (!built) {
            built = std::make_unique<std::vector<CConnectionType>>();
            for (const ConnectorSpec& spec : set)
                built->emplace_back(spec);
        }
        return *built;
    }

private:
    std::map<const ConnectorSpec*, std::unique_ptr<std::vector<CConnectionType>>> sets;
};

template <class Row>
struct Table {
    // Each row lives on the heap, so its address survives the growth of this vector. The parallel
    // rows vector holds the same objects in the same order, as the contiguous pointer array that
    // the accessors expose.
    std::vector<std::unique_ptr<Row>> owned;
    std::vector<const Row*> rows;

    template <class... Args>
    void Add(Args&&... args)
    {
        owned.push_back(std::make_unique<Row>(std::forward<Args>(args)...));
        rows.push_back(owned.back().get());
    }
};

// Members are built in declaration order and destroyed in reverse.
struct Catalogues {
    std::vector<CButtonInfo> softKeys;
    // Each ConnectorSets is declared ahead of the tables that use it, so the connectors outlive
    // the rows pointing at them.
    ConnectorSets cardSets;
    Table<CCardType> cards;
    // Borrowed pointers into cards; the lists own nothing.
    std::array<std::vector<const CCardType*>, kCardListCount> cardLists;
    ConnectorSets productSets;
    Table<CProductType> products;
    Table<CProductType> sources;
    Table<CProductType> amplifiers;
    ConnectorSets speakerSets;
    Table<CSpeakerType> speakers;
};

std::unique_ptr<Catalogues> catalogues;
// Never reset, so tables built again after a destruction get a new number: the first build gives
// 1, the next 2.
std::uint64_t buildCount = 0;

Catalogues& Built()
{
    if (!catalogues)
        throw Util::Exception("The built-in catalogues were used before they were built.");
    return *catalogues;
}

void BuildSoftKeys(Catalogues& c)
{
    const auto sourceCodes = SourceKeyCodes();
    const auto functions = FunctionKeyRows();
    c.softKeys.reserve(sourceCodes.size() + functions.size());
    // The legends of the system sources are still empty when the table is built.
    for (std::size_t source = 0; source < sourceCodes.size(); ++source)
        c.softKeys.emplace_back(static_cast<int>(source), sourceCodes[source], Util::String());
    for (const FunctionKeySpec& row : functions)
        c.softKeys.emplace_back(row.label, row.description, row.keyCode, row.kind, "");
}

void BuildCards(Catalogues& c)
{
    for (const CardRowSpec& row : CardTypeRows()) {
        const auto& set = c.cardSets.Get(row.connectors);
        c.cards.Add(set.data(), static_cast<int>(set.size()), row.cardId, row.code, row.maxPerProduct, row.slotWidth,
                    row.sortKey, row.secondSlotCount, row.flags, row.description);
    }
    // The cards must all exist by now, because the lists name them by position. A position outside
    // the table makes at throw and the build fail.
    for (int list = 0; list < kCardListCount; ++list) {
        for (int position : CardListEntries(list))
            c.cardLists[list].push_back(c.cards.rows.at(position));
        // Added even to an empty list, so its data pointer leads to a terminator.
        c.cardLists[list].push_back(nullptr);
    }
}

void AddProductRows(Table<CProductType>& table, ConnectorSets& sets, std::span<const ProductRowSpec> rows)
{
    for (const ProductRowSpec& row : rows) {
        const auto& set = sets.Get(row.connectors);
        // A stem "abc" becomes "abc.ovl", while an empty stem must stay empty and not turn into a
        // bare extension.
        const WinUtil::CFileName file(Util::String(*row.fileStem ? std::string(row.fileStem) + ".ovl" : ""));
        table.Add(row.code, row.shortCode, row.flags, row.flags2, set.data(), static_cast<int>(set.size()),
                  row.sourceSlot, row.longName, file, row.commsType);
    }
}

void BuildProducts(Catalogues& c)
{
    AddProductRows(c.products, c.productSets, ProductTypeRows());
    // The terminator has to follow the last product row; the two tables below get none, so their
    // readers rely on the span's length.
    c.products.Add("", "", 0u, 0u, nullptr, 0, 12, "", WinUtil::CFileName(), 0);
    AddProductRows(c.sources, c.productSets, SourceTypeRows());
    AddProductRows(c.amplifiers, c.productSets, GenericAmplifierRows());
}

void BuildSpeakers(Catalogues& c)
{
    for (const SpeakerRowSpec& row : SpeakerTypeRows()) {
        const auto& set = c.speakerSets.Get(row.connectors);
        c.speakers.Add(row.code, row.flags, row.flags2, set.data(), static_cast<int>(set.size()), row.longName,
                       WinUtil::CFileName());
    }
    // Unlike the product terminator, this one carries a connector pointer, though its count is
    // still 0.
    const auto& terminatorSet = c.speakerSets.Get(SpeakerTerminatorSet());
    c.speakers.Add("", 0u, 0u, terminatorSet.data(), 0, "", WinUtil::CFileName());
}

}  // namespace

void BuildCatalogues()
{
    if (catalogues)
        return;
    // Built aside so that an exception frees the partial tables and leaves the global null, and a
    // later call can start again. Until the move at the end, the accessors still throw, so code
    // run during the build must not read the catalogues through them.
    auto built = std::make_unique<Catalogues>();
    ++buildCount;
    BuildSoftKeys(*built);
    BuildCards(*built);
    BuildProducts(*built);
    BuildSpeakers(*built);
    catalogues = std::move(built);
}

void DestroyCatalogues()
{
    catalogues.reset();
}

std::uint64_t CataloguesBuildCount()
{
    return buildCount;
}

bool AreCataloguesBuilt()
{
    return catalogues != nullptr;
}

std::span<const CProductType* const> ProductTypes()
{
    return Built().products.rows;
}

std::span<const CProductType* const> GenericAmplifierTypes()
{
    return Built().amplifiers.rows;
}

std::span<const CProductType* const> SourceTypes()
{
    return Built().sources.rows;
}

std::span<const CSpeakerType* const> SpeakerTypes()
{
    return Built().speakers.rows;
}

std::span<const CCardType* const> CardTypes()
{
    return Built().cards.rows;
}

std::span<CButtonInfo> SoftKeyFunctions()
{
    // The one table handed out for modification; changes last until the catalogues are destroyed.
    return Built().softKeys;
}

const CCardType* const* CardTypeList(CardList list)
{
    return Built().cardLists.at(static_cast<std::size_t>(list)).data();
}
