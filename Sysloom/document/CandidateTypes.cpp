// The catalogue types the present system may take now, one list per palette:
// controllers, Hovan-kind controllers, amplifiers, sources and the rest.
// Computed afresh on every call, in catalogue order.

#include "document/ConfigDoc.h"

#include "catalogues/Catalogues.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"

namespace {

using TypeList = Util::Vector<const CProductType*>;

// One shared bit is enough, so a mask that joins several flags asks for any one of them.
bool Has2(const CProductType& row, std::uint32_t mask)
{
    return (row.GetFlags2() & mask) != 0;
}

// Hidden rows appear in developer mode only; the generic amplifiers that GetAmplifierTypes appends
// do not pass through this test.
bool Offered(const CProductType& row)
{
    return !row.HasFlag(TypeFlags::Hidden) || CProductType::IsDeveloperMode();
}

// The controller is whatever stands first among the system's products. Null comes back for an
// empty list and also for a null first entry, and the callers treat both as a system without a
// controller.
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
        // A row with no flags at all ends the walk, so a product row without flags would hide
        // itself and every row after it.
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
    // Comparing the flag with hovanKind puts a controller row in exactly one of the two controller
    // lists.
    return WalkProductRows(
        [&](const CProductType& row) { return row.HasFlag(TypeFlags::ControllerKinds) && Has2(row, TypeFlags2::HovanVariant) == hovanKind; });
}

// An amplifier row that is also a two-channel control unit needs its second
// flag; one that takes a system source needs a free one.
bool AmplifierFits(const CProductType& row, int sourcesHeld)
{
    if (row.HasFlag(TypeFlags::StereoController) && !Has2(row, TypeFlags2::GenericIntegratedAmplifier))
        return false;
    // Once held reaches kSourceKeyCount, only rows without a source slot still fit.
    return row.GetSourceSlot() == kNoSourceKey || sourcesHeld < kSourceKeyCount;
}

// How many system sources the row would take as a source of the controller;
// none when it cannot be one.
std::optional<int> SourcesNeeded(const CProductType& row, const CProduct& controller)
{
    // A row of the controller's own model gives an empty result and is refused, while 0 means
    // allowed without taking a source key.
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
    const bool sourceKind = row.HasFlag(TypeFlags::MakersProduct) || Has2(row, TypeFlags2::FixedConnectors);
    // The whole conjunction chooses between 1 and 0: a MakersProduct row with a source slot needs
    // 1, but a Kemro or Jultz row needs 0 whatever its flags.
    return !row.IsKemro() && !row.IsJultz() && sourceKind && row.GetSourceSlot() != kNoSourceKey ? 1 : 0;
}

bool CanBeSource(const CProductType& row)
{
    if (row.HasFlag(TypeFlags::Amplifier) && !row.IsIstrel())
        return false;
    if (row.HasFlag(TypeFlags::SubUnit))
        return false;
    if (!row.HasFlag(TypeFlags::MakersProduct | TypeFlags::VideoProcessor) && !Has2(row, TypeFlags2::FixedConnectors))
        return false;
    return !row.HasFlag(TypeFlags::ControllerKinds) || row.HasFlag(TypeFlags::Source);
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
        WalkProductRows([&](const CProductType& row) { return row.HasFlag(TypeFlags::Amplifier) && AmplifierFits(row, held); });
    // The generic types follow the catalogue's rows and face the same source limit.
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
        // With one key left, held is kSourceKeyCount - 1: a need of 1 just fits and a need of 2 is
        // refused. A need of 0 still passes when all keys are held.
        return need && *need + held <= kSourceKeyCount;
    });
}

Util::Vector<const CProductType*> CConfigDoc::GetOtherProductTypes() const
{
    if (!Controller())
        return {};
    // No source count enters here, so the list stays the same as the source keys fill up.
    return WalkProductRows(
        [](const CProductType& row) { return !row.HasFlag(TypeFlags::Amplifier | TypeFlags::ControllerKinds | TypeFlags::Source); });
}
