/*
 * Keeps one row of the table for each speaker layout, found by matching front size, centre mode
 * and subwoofer option. The setters search through Find, which replaces the row only on a match;
 * the subwoofer and centre selections go through TryFronts, which may change front or centre to
 * reach one. ReadFromProduct turns the controller's item values into a row, and WriteToProduct
 * does the reverse. The rear and side sizes are shared, so setting them through one configuration
 * changes them for all three.
 */
#include "model/system/BassConfig.h"

#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/MissingItems.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"

#include <array>

// clang-format off
const BassConfigRow BassConfigTable[kBassConfigRowCount] = {
    // front centre id name subwoofer code feed +LFE
    {0, 0,  0, "A",     1,  0, 1, 0},
    {1, 0,  1, "B",     1,  1, 2, 0},
    {0, 2,  2, "C",     2,  2, 0, 0},
    {0, 2,  3, "D",     1,  3, 1, 0},
    {0, 0,  4, "E",     4,  4, 2, 0},
    {1, 0,  5, "G",     0,  6, 0, 0},
    {1, 0,  6, "G+LFE", 1,  6, 3, 1},
    {1, 0,  7, "H",     3,  7, 2, 0},
    {0, 0,  8, "J",     3,  8, 1, 0},
    {0, 0,  9, "K",     2,  9, 0, 0},
    {1, 1, 10, "L",     0, 10, 0, 0},
    {1, 1, 11, "L+LFE", 1, 10, 3, 1},
    {1, 2, 12, "M",     0, 11, 0, 0},
    {1, 2, 13, "M+LFE", 1, 11, 3, 1},
    {1, 0, 14, "N",     1, 12, 1, 0},
};
// clang-format on

namespace {

// These are positions in BassConfigTable and must be changed along with it if rows are moved or
// inserted.
constexpr int kRowB = 1;
constexpr int kRowG = 5;
constexpr int kRowGLfe = 6;
constexpr int kRowL = 10;
constexpr int kRowM = 12;
constexpr int kRowN = 14;

struct BassLayoutItems {
    const char* displayName;
    const char* layoutItem;
    const char* lfeItem;  // null: the layout has no LFE item
};

// Indexed by CBassConfig::Layout, so the order must match that enumeration.
constexpr BassLayoutItems kBassLayouts[CBassConfig::kLayoutCount] = {
    {"Music", "Music layout", "LFE sub music exists"},
    {"2-channel Movie (Logic)", "Logic layout", nullptr},
    {"Multichannel Movie", "5.1 layout", "LFE sub 5.1 exists"},
};

// These three rows have the same front, centre and subwoofer option (1, 0, 1), so only the variant
// number tells them apart. Every other combination in the table is unique.
bool BassSharesVariantKey(int row)
{
    return row == kRowB || row == kRowGLfe || row == kRowN;
}

// A child item of the controller's folder; a missing one is traced for the
// developer and skipped by the caller.
CItem* BassChildItem(CItem* folder, const char* name)
{
    CItem* item = folder ? folder->Find(name) : nullptr;
    // Only an item lacking in an existing folder is traced; a null folder gives null silently.
    if (const auto* product = folder && !item ? dynamic_cast<const CProduct*>(folder->GetProduct()) : nullptr)
        TraceMissingItem(*product, folder->GetName() + "\\" + name);
    return item;
}

void SetBassItem(CItem* folder, const char* name, int value)
{
    if (CItem* item = BassChildItem(folder, name))
        item->SetValue(value);
}

// The size items follow the bass management: the size chosen on its page
// where loudspeakers stand, small where none does.
void MarkSize(CItem* item, bool speakersThere, const char* withoutSpeakers, const char* chosen)
{
    if (item)
        item->SetDerivedFrom(speakersThere ? chosen : withoutSpeakers);
}

CItem* BassTopFolder(const CProduct* controller, const char* name)
{
    CItem* root = controller ? controller->GetRootItem() : nullptr;
    return root ? root->Find(name) : nullptr;
}

}  // namespace

CBassConfig& CBassConfig::Get(int layout)
{
    return GetSystemState().bass.configs[layout >= 0 && layout < kLayoutCount ? layout : 0];
}

bool CBassConfig::AreRearsLarge()
{
    return GetSystemState().bass.rearsLarge;
}

bool CBassConfig::AreSidesLarge()
{
    return GetSystemState().bass.sidesLarge;
}

const char* CBassConfig::GetLayoutName(int layout)
{
    return kBassLayouts[layout >= 0 && layout < kLayoutCount ? layout : 0].displayName;
}

bool CBassConfig::Find(int front, int centre, int subwooferOption, int variant)
{
    // Counts down over the rows that share a key: for front 1, centre 0, option 1, variant 0 gives
    // B, 1 gives G+LFE and 2 gives N. For other keys the variant has no effect.
    int counter = variant;
    for (const BassConfigRow& candidate : BassConfigTable) {
        if (candidate.front != front || candidate.centre != centre || candidate.subwooferOption != subwooferOption)
            continue;
        if (BassSharesVariantKey(candidate.id) && counter > 0) {
            --counter;
            continue;
        }
        // The Logic layout has no LFE item to store such a row in. Variant 1 there passes over B
        // by the count and G+LFE by this test, and so ends on N.
        if (candidate.plusLfe && layout == Logic)
            continue;
        row = candidate.id;
        return true;
    }
    return false;
}

bool CBassConfig::Select(int front, int centre, int subwooferOption, bool rears, bool sides, int variant)
{
    // Both sizes are stored before the search and stay changed even when no row matches and the
    // answer is false.
    GetSystemState().bass.rearsLarge = rears;
    GetSystemState().bass.sidesLarge = sides;
    return Find(front, centre, subwooferOption, variant);
}

bool CBassConfig::SetFrontMode(int front)
{
    return Find(front, GetCentreMode(), GetSubwooferOption(), GetOwnVariant());
}

bool CBassConfig::SetSidesLarge(int value)
{
    GetSystemState().bass.sidesLarge = value == 1;
    // The search repeats the current row's own key and variant, so the row stays as it is. Without
    // a row the size is still stored, but the answer is false.
    return Row() && Find(GetFrontMode(), GetCentreMode(), GetSubwooferOption(), GetOwnVariant());
}

bool CBassConfig::SetRearsLarge(int value)
{
    GetSystemState().bass.rearsLarge = value == 1;
    return Row() && Find(GetFrontMode(), GetCentreMode(), GetSubwooferOption(), GetOwnVariant());
}

bool CBassConfig::TryFronts(std::initializer_list<int> centres, int option, int variant)
{
    const int front = GetFrontMode();
    // The front is the outer loop, so every centre is tried with the present front before the
    // front changes. From G, option 4 matches nothing with large fronts and ends on E with small
    // ones.
    for (int tried : {front, front == Large ? int(Small) : int(Large)})
        for (int centre : centres)
            if (Find(tried, centre, option, variant))
                return true;
    return false;
}

bool CBassConfig::SetSubwooferOption(int option, int variant)
{
    switch (GetCentreMode()) {
    case Small:
        return TryFronts({Small, Large, Absent}, option, variant);
    case Large:
        return TryFronts({Large, Small, Absent}, option, variant);
    default:
        // With a loudspeaker at the centre position, a configuration without centre may gain one.
        // From M, option 3 then reaches H; with no loudspeaker there, nothing matches and M stays.
        if (CSpeaker::GetSpeakerAt(CSpeakerType::FrontCentre))
            return TryFronts({Absent, Large, Small}, option, variant);
        return TryFronts({Absent}, option, variant);
    }
}

bool CBassConfig::SelectWithCentre()
{
    // Small is preferred to large: from M this gives G, not L.
    return TryFronts({Small, Large}, GetSubwooferOption(), GetOwnVariant());
}

bool CBassConfig::SelectWithoutCentre()
{
    return TryFronts({Absent}, GetSubwooferOption(), GetOwnVariant());
}

int CBassConfig::GetFrontMode() const
{
    return Row() ? Row()->front : Large;
}

int CBassConfig::GetCentreMode() const
{
    return Row() ? Row()->centre : Large;
}

int CBassConfig::GetSubwooferOption() const
{
    return Row() ? Row()->subwooferOption : 0;
}

int CBassConfig::GetSubwooferFeed() const
{
    return Row() ? Row()->feed : 0;
}

const char* CBassConfig::GetFeedName(int feed)
{
    static constexpr const char* kFeedNames[] = {"None", "Mono", "Centre", "LFE"};
    return feed >= 1 && feed <= 3 ? kFeedNames[feed] : kFeedNames[0];
}

Util::String CBassConfig::GetName() const
{
    return Row() ? Row()->name : "-";
}

int CBassConfig::GetProductCode() const
{
    return Row() ? Row()->productCode : -1;
}

bool CBassConfig::IsLfeVariant() const
{
    return Row() && Row()->plusLfe != 0;
}

int CBassConfig::GetOwnVariant() const
{
    // The answer 2 matters when a row outside the shared key moves onto it: A with its front set
    // to large passes over B and G+LFE and becomes N.
    return row == kRowGLfe ? 1 : row == kRowB ? 0 : 2;
}

void CBassConfig::ReadFromProduct()
{
    CProduct* controller = GetFirstProduct();
    if (!controller || !(controller->IsTavin() || controller->IsHovanFamily())) {
        // The shared rear and side sizes are not touched on this path.
        row = kNoRow;
        return;
    }
    CItem* outputs = BassTopFolder(controller, "Outputs");
    if (!outputs)
        TraceMissingItem(*controller, "Outputs");
    const BassLayoutItems& items = kBassLayouts[layout];

    if (CItem* layoutItem = BassChildItem(outputs, items.layoutItem)) {
        const int code = layoutItem->GetValue();
        // Codes 6, 10 and 11 each stand in two rows. The first match is the base row, and the LFE
        // item below decides whether to move on to its variant. A code found in no row, such as 5,
        // leaves the previous row in place.
        for (const BassConfigRow& candidate : BassConfigTable) {
            if (candidate.productCode == code) {
                row = candidate.id;
                break;
            }
        }
    }
    if (items.lfeItem) {
        CItem* lfe = BassChildItem(outputs, items.lfeItem);
        if (lfe && lfe->GetValue() != 0 && (row == kRowG || row == kRowL || row == kRowM))
            ++row;  // each +LFE row follows its base row
    }
    // Side subwoofers never make the sides large: only main loudspeakers count.
    CItem* rearsSmall = BassChildItem(outputs, "Rears small");
    // A missing item counts as small, as does a position without loudspeakers.
    GetSystemState().bass.rearsLarge = HasRearSpeakers() && rearsSmall && rearsSmall->GetValue() == 0;
    CItem* sidesSmall = BassChildItem(outputs, "Sides small");
    GetSystemState().bass.sidesLarge = HasSideSpeakers() && sidesSmall && sidesSmall->GetValue() == 0;
}

void CBassConfig::WriteToProduct() const
{
    CProduct* controller = GetFirstProduct();
    // Only the controllers ReadFromProduct reads hold a bass management.
    if (!controller || !(controller->IsTavin() || controller->IsHovanFamily()))
        return;
    CItem* outputs = BassTopFolder(controller, "Outputs");
    if (!outputs)
        return;
    const BassLayoutItems& items = kBassLayouts[layout];
    if (Row()) {
        // A base row and its LFE variant write the same code and differ only in the LFE item:
        // L+LFE writes 10 and 1, which ReadFromProduct turns back into row 11. Without a row both
        // items keep their values.
        SetBassItem(outputs, items.layoutItem, Row()->productCode);
        if (items.lfeItem)
            SetBassItem(outputs, items.lfeItem, IsLfeVariant() ? 1 : 0);
    }
    // The items say "small" while the flags say "large", hence the inversion.
    SetBassItem(outputs, "Rears small", AreRearsLarge() ? 0 : 1);
    SetBassItem(outputs, "Sides small", AreSidesLarge() ? 0 : 1);
    // Without loudspeakers there the sizes are small whatever was set.
    MarkSize(BassChildItem(outputs, "Rears small"), HasRearSpeakers(),
             "The program keeps this value on while no loudspeaker stands at a rear position.",
             "The program sets this value from the size of the rear loudspeakers on the Bass management page.");
    MarkSize(BassChildItem(outputs, "Sides small"), HasSideSpeakers(),
             "The program keeps this value on while no loudspeaker stands at a side position.",
             "The program sets this value from the size of the side loudspeakers on the Bass management page.");

    if (!controller->IsHovanFamily())
        return;
    CItem* info = BassTopFolder(controller, "Hovan Speaker Info");
    if (!info) {
        TraceMissingItem(*controller, "Hovan Speaker Info");
        return;
    }
    const bool centre = CSpeaker::GetSpeakerAt(CSpeakerType::FrontCentre) != nullptr;
    // These two items look at the Music and Movie configurations whichever layout is being
    // written, while the front and centre sizes below come from this object's own row. A layout
    // without a row counts as having a centre, since GetCentreMode then answers Large.
    SetBassItem(info, "Centre Enabled for Music", centre && Get(Music).GetCentreMode() != Absent);
    SetBassItem(info, "Centre Enabled for Movie", centre && Get(Movie).GetCentreMode() != Absent);
    if (Row()) {
        SetBassItem(info, "Front Large", GetFrontMode() == Large);
        SetBassItem(info, "Centre Large", GetCentreMode() == Large);
    }
    SetBassItem(info, "Sides Large", AreSidesLarge());
    SetBassItem(info, "Rears Large", AreRearsLarge());
}
