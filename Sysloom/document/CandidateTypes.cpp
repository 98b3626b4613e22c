// The catalogue types the present system may take now, one list per palette:
// controllers, Hovan-kind controllers, amplifiers, sources and the rest.
// Computed afresh on every call, in catalogue order.

#include "document/ConfigDoc.h"

#include "catalogues/Catalogues.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"

namespace {

constexpr std::uint32_t kHidden = 0x100000;
constexpr std::uint32_t kAmplifier = 0x1000000;
constexpr std::uint32_t kSurroundController = 0x20000;
constexpr std::uint32_t kTwoChannelController = 0x40000;
constexpr std::uint32_t kControllerKinds = kSurroundController | kTwoChannelController;
constexpr std::uint32_t kAlsoSource = 0x2000;
constexpr std::uint32_t kMakersProduct = 0x10000;
constexpr std::uint32_t kFurtherSource = 0x80000;
constexpr std::uint32_t kPartOfUnit = 0x8000000;
constexpr std::uint32_t kHovanKind2 = 0x2;
constexpr std::uint32_t kTwoChannelAmplifier2 = 0x4;
constexpr std::uint32_t kFurtherSource2 = 0x8;

using TypeList = Util::Vector<const CProductType*>;

bool Has2(const CProductType& row, std::uint32_t mask)
{
    return (row.GetFlags2() & mask) != 0;
}

bool Offered(const CProductType& row)
{
    return !row.HasFlag(kHidden) || CProductType::IsDeveloperMode();
}

const CProduct* Controller()
{
    const Util::Vector<CProduct*>& products = SystemProducts();
    return products.empty() ? nullptr : products.front();
}

// The catalogue's product rows, without the terminator.
template <class Take>
TypeList WalkProductRows(Take take)
{
    TypeList list;
    for (const CProductType* row : ProductTypes()) {
        if (row->GetFlags() == 0)
            break;
        if (Offered(*row) && take(*row))
            list.push_back(row);
    }
    return list;
}

TypeList ControllerRows(bool hovanKind)
{
    if (Controller())
        return {};
    return WalkProductRows(
        [&](const CProductType& row) { return row.HasFlag(kControllerKinds) && Has2(row, kHovanKind2) == hovanKind; });
}

// An amplifier row that is also a two-channel control unit needs its second
// flag; one that takes a system source needs a free one.
bool AmplifierFits(const CProductType& row, int sourcesHeld)
{
    if (row.HasFlag(kTwoChannelController) && !Has2(row, kTwoChannelAmplifier2))
        return false;
    return row.GetSourceSlot() == kNoSourceKey || sourcesHeld < kSourceKeyCount;
}

// How many system sources the row would take as a source of the controller;
// none when it cannot be one.
std::optional<int> SourcesNeeded(const CProductType& row, const CProduct& controller)
{
    const auto unlessSameModel = [](bool same, int need) { return same ? std::nullopt : std::optional<int>(need); };
    if (row.IsFalvoFamily())
        return unlessSameModel(controller.IsFalvoFamily(), 2);
    if (row.IsLurvoModel1())
        return unlessSameModel(controller.IsLurvoModel1(), 0);
    if (row.IsKalvo())
        return unlessSameModel(controller.IsKalvo(), 0);
    if (row.IsMirta())
        return unlessSameModel(controller.IsMirta(), 0);
    if (row.IsVexa())
        return unlessSameModel(controller.IsVexa(), 0);
    if (row.IsSorvek())
        return unlessSameModel(controller.IsSorvek(), 0);
    if (row.IsLurvoModel3() || row.IsHovanFamily())
        return std::nullopt;
    const bool sourceKind = row.HasFlag(kMakersProduct) || Has2(row, kFurtherSource2);
    return !row.IsKemro() && !row.IsJultz() && sourceKind && row.GetSourceSlot() != kNoSourceKey ? 1 : 0;
}

bool CanBeSource(const CProductType& row)
{
    if (row.HasFlag(kAmplifier) && !row.IsIstrel())
        return false;
    if (row.HasFlag(kPartOfUnit))
        return false;
    if (!row.HasFlag(kMakersProduct | kFurtherSource) && !Has2(row, kFurtherSource2))
        return false;
    return !row.HasFlag(kControllerKinds) || row.HasFlag(kAlsoSource);
}

}  // namespace

Util::Vector<const CProductType*> CConfigDoc::GetControllerTypes() const
{
    return ControllerRows(false);
}

Util::Vector<const CProductType*> CConfigDoc::GetHovanControllerTypes() const
{
    return ControllerRows(true);
}

Util::Vector<const CProductType*> CConfigDoc::GetAmplifierTypes() const
{
    if (!Controller())
        return {};
    const int held = CountSourceProducts();
    TypeList list =
        WalkProductRows([&](const CProductType& row) { return row.HasFlag(kAmplifier) && AmplifierFits(row, held); });
    for (const CProductType* row : GenericAmplifierTypes())
        if (AmplifierFits(*row, held))
            list.push_back(row);
    return list;
}

Util::Vector<const CProductType*> CConfigDoc::GetSourceTypes() const
{
    const CProduct* controller = Controller();
    if (!controller)
        return {};
    const int held = CountSourceProducts();
    return WalkProductRows([&](const CProductType& row) {
        if (!CanBeSource(row))
            return false;
        const std::optional<int> need = SourcesNeeded(row, *controller);
        return need && *need + held <= kSourceKeyCount;
    });
}

Util::Vector<const CProductType*> CConfigDoc::GetOtherProductTypes() const
{
    if (!Controller())
        return {};
    return WalkProductRows(
        [](const CProductType& row) { return !row.HasFlag(kAmplifier | kControllerKinds | kAlsoSource); });
}
