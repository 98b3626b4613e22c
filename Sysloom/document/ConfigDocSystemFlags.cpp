// The settings that describe the system rather than the product: each
// product's hidden "Internal" items and the controller's "Outputs" items,
// computed from the model so that the next store carries them.

#include "document/ConfigDoc.h"

#include "catalogues/Roles.h"
#include "foundation/Stream.h"
#include "model/items/IntegerItemType.h"
#include "model/items/Item.h"
#include "model/products/MissingItems.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"

#include <algorithm>
#include <cstring>

namespace {

using Position = CSpeakerType::SpeakerPosition;

// The channel folders below "Outputs" are named by number, from "1" to "16".
constexpr int kOutputFolders = 16;

bool BeginsLike(const CProduct& product, const CProductType* row, std::size_t length)
{
    // The code must have at least the compared length: strncmp alone would also accept two equal
    // codes that are shorter. A null row matches nothing.
    const char* code = product.GetProductType()->GetCode();
    return row && std::strlen(code) >= length && std::strncmp(code, row->GetCode(), length) == 0;
}

const CSpeaker* PlacedAt(int position, bool subwoofer)
{
    // The second index tells the two entries of a position apart, 0 for the main loudspeaker and 1
    // for the subwoofer. The cast gives null for an empty entry and for a product that is no
    // CSpeaker.
    return dynamic_cast<const CSpeaker*>(SpeakerTable()[position][subwoofer ? 1 : 0]);
}

bool AnyPlacedAt(std::initializer_list<Position> positions)
{
    // A subwoofer alone makes a position count as taken, so it also sets the rears and sides
    // facts.
    return std::any_of(positions.begin(), positions.end(),
                       [](Position at) { return PlacedAt(at, false) || PlacedAt(at, true); });
}

// Goes through both entries of every position and leaves out empty ones, so the test is handed a
// real loudspeaker each time.
template <class Test>
int CountPlaced(Test test)
{
    int count = 0;
    for (const auto& place : SpeakerTable())
        for (const CProduct* product : place)
            if (const auto* speaker = dynamic_cast<const CSpeaker*>(product); speaker && test(*speaker))
                ++count;
    return count;
}

// What the whole system says, worked out once for every product. The wiring
// queries lay the loudspeaker wiring when it is not laid, so they run only
// when a definition has an item that needs them.
struct SystemFacts {
    bool FrontsConnected() { return Once(frontsConnected, AreFrontSpeakersConnected); }
    bool OthersConnected() { return Once(othersConnected, AreOtherSpeakersConnected); }

    // Three states, because a plain bool could not tell "not asked yet" from "asked, and the
    // answer is no"; a negative answer would then be worked out again for every product.
    enum class Known { NotYet, No, Yes };
    static bool Once(Known& known, bool (*query)())
    {
        if (known == Known::NotYet)
            known = query() ? Known::Yes : Known::No;
        return known == Known::Yes;
    }

    Known frontsConnected = Known::NotYet;
    Known othersConnected = Known::NotYet;
    // These facts are taken from the loudspeaker table when the object is made and do not follow
    // later changes, so a SystemFacts must not outlive one update.
    int mainCount = CountPlaced([](const CSpeaker& speaker) { return !speaker.IsSubwoofer(); });
    int subCount = CountPlaced([](const CSpeaker& speaker) { return speaker.IsSubwoofer(); });
    bool rears = AnyPlacedAt({Position::RearLeft, Position::RearRight});
    bool sides = AnyPlacedAt({Position::SideLeft, Position::SideRight});
    bool centre = PlacedAt(Position::FrontCentre, false) != nullptr;
    bool frontsAnalogue = FrontsAnalogue();

    static bool FrontsAnalogue()
    {
        const CSpeaker* left = PlacedAt(Position::FrontLeft, false);
        const CSpeaker* right = PlacedAt(Position::FrontRight, false);
        // The left front decides: without it the answer is false, even with an analogue one on the
        // right. A missing right front is accepted, so a single analogue left gives true.
        return left && left->IsAnalogue() && (!right || right->IsAnalogue());
    }
};

// Digital loudspeakers are fed over RJ45 only through a Tessaro input, and
// only the Tesmo and the later Tavin generations drive one that way.
bool AllSpeakersAnalogueRJ45(const CProduct& product)
{
    using namespace ProductRoles;
    const bool drivesTessaro = BeginsLike(product, HovanTessaroShort(), 3) || BeginsLike(product, TavinV6(), 5) ||
                               BeginsLike(product, TavinV8(), 5);
    // Counts the loudspeakers that break the rule and wants none, so a system without loudspeakers
    // gives true. A digital one with a connected Tessaro input passes for a product that drives
    // Tessaro and fails for another, which is why this is worked out for each product and not kept
    // in SystemFacts.
    return CountPlaced([&](const CSpeaker& speaker) {
               return !speaker.IsAnalogue() && (!speaker.HasTessaroInputConnected() || !drivesTessaro);
           }) == 0;
}

bool HasRoomCorrection(const CProduct& product)
{
    return product.IsTavin() || (product.IsHovanFamily() && !BeginsLike(product, ProductRoles::Pirel(), 3));
}

// A definition that lacks an item the system writes loses only that item.
CItem* FindOrTrace(const CProduct& product, CItem* folder, const char* name)
{
    CItem* item = folder->Find(name);
    if (!item)
        TraceMissingItem(product, folder->Util::Tree<CItem>::GetName() + "\\" + name);
    return item;
}

void SetItem(const CProduct& product, CItem* folder, const char* name, int value)
{
    if (CItem* item = FindOrTrace(product, folder, name))
        item->SetValue(value);
}

void WriteInternalItems(const CProduct& product, CItem* internal, SystemFacts& facts)
{
    SetItem(product, internal, "IsController", GetFirstProduct() == &product);
    SetItem(product, internal, "MainCount", facts.mainCount);
    SetItem(product, internal, "SubCount", facts.subCount);
    SetItem(product, internal, "RearsExist", facts.rears);
    SetItem(product, internal, "SidesExist", facts.sides);
    SetItem(product, internal, "CenterExists", facts.centre);
    SetItem(product, internal, "SurroundsExist", facts.rears || facts.sides);
    // The item is looked up first and the wiring asked second; SetItem would need the value
    // beforehand and so lay the wiring even for a definition without this item.
    if (CItem* item = FindOrTrace(product, internal, "HSOutPossible"))
        item->SetValue(facts.FrontsConnected());
    SetItem(product, internal, "FrontSpeakersAnalogue", facts.frontsAnalogue);
    SetItem(product, internal, "AllSpeakersAnalogueRJ45", AllSpeakersAnalogueRJ45(product));
    SetItem(product, internal, "RoomCorrection", HasRoomCorrection(product));
}

void ClampOutputLevels(CItem* outputs)
{
    for (int n = 1; n <= kOutputFolders; ++n) {
        CItem* channel = outputs->Find(Util::String::Format("%d", n));
        CItem* level = channel ? channel->Find("Level") : nullptr;
        // A channel that is missing, has no "Level" or has one of another type than integer is
        // passed over without a trace.
        const auto* type = level ? dynamic_cast<const CIntegerItemType*>(level->GetType()) : nullptr;
        if (!type)
            continue;
        const CIntegerItemType::Limits limits = type->GetLimits();
        const int32_t value = level->GetValue();
        const int32_t clamped = std::clamp(value, limits.minimum, limits.maximum);
        // Only a level outside its limits is written: with limits of -10 to 10, 14 becomes 10,
        // while 7 is left alone and SetValue is not called.
        if (clamped != value)
            level->SetValue(clamped);
    }
}

void WriteOutputItems(CItem* outputs, SystemFacts& facts)
{
    ClampOutputLevels(outputs);
    // These items are optional: Find is used instead of FindOrTrace, so a definition without them
    // leaves no trace message.
    if (CItem* fronts = outputs->Find("Fronts 96/24 capable"))
        fronts->SetValue(facts.FrontsConnected());
    if (CItem* rears = outputs->Find("Rears 96/24 capable"))
        rears->SetValue(facts.OthersConnected());
    // Encryption needs both groups connected. When the fronts are not, the second query is not
    // made here.
    if (CItem* encrypt = outputs->Find("Encrypt"))
        encrypt->SetValue(facts.FrontsConnected() && facts.OthersConnected() ? 1 : 0);
}

}  // namespace

void CConfigDoc::UpdateSystemFlags()
{
    // While updates are held, a call only leaves a note that one was asked for; no item is
    // changed.
    if (systemFlagsHeld) {
        systemFlagsAsked = true;
        return;
    }
    // Made after the hold test, so a held call does not count the loudspeakers; one object then
    // serves all products and the outputs below.
    SystemFacts facts;
    const Util::Vector<CProduct*> products = SystemProducts();
    for (auto at = products.rbegin(); at != products.rend(); ++at) {
        CProduct* product = *at;
        // Loudspeakers get no items of their own here; they have their effect through the facts.
        if (!product || product->IsSpeaker())
            continue;
        CItem* root = product->GetRootItem();
        if (CItem* internal = root ? root->Find("Internal") : nullptr)
            WriteInternalItems(*product, internal, facts);
        // Card items do not depend on the "Internal" folder: a product without one still has its
        // cards written.
        if (CCardContainer* cards = product->GetCardContainer())
            cards->WriteCardItems(true);
    }
    // Only the first product, the controller, has its "Outputs" written, after the loop over all
    // products.
    CProduct* controller = GetFirstProduct();
    CItem* root = controller ? controller->GetRootItem() : nullptr;
    if (CItem* outputs = root ? root->Find("Outputs") : nullptr)
        WriteOutputItems(outputs, facts);
    if (controller)
        controller->GetAnalogueOutputSettings();
}
