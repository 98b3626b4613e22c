/*
 * Builds loudspeaker catalogue rows, finds them by code, and picks the type for a loudspeaker the
 * system makes by itself. That choice reads switches below the controller's "Setup" item, takes a
 * row from the roles, and passes it through the catalogue search to get the non-variant row of the
 * same code.
 */
#include "model/system/SpeakerType.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/Product.h"

#include <cstring>
#include <exception>
#include <optional>
#include <string>

// Bit 0x4000 is set in the flags whatever the caller passes.
CSpeakerType::CSpeakerType(const char* code, std::uint32_t flags, std::uint32_t flags2,
                           const CConnectionType* connectors, int count, const char* longName,
                           const WinUtil::CFileName& fileName)
    : CProductType(code, "Spkr", flags | 0x4000, flags2, connectors, count, 12, longName, fileName, 0)
{
}

int CSpeakerType::GetDrawingBitmapId() const
{
    const bool makers = HasFlag(SpeakerTypeFlags::MakersModel);
    // The subwoofer test comes first, so a subwoofer row that also has the lying-centre flag still
    // gets 585 or 436.
    if (IsSubwoofer())
        return makers ? 585 : 436;
    if (HasFlag(SpeakerTypeFlags::LyingCentre))
        return makers ? 589 : 432;
    return makers ? 587 : 433;
}

const CSpeakerType* CSpeakerType::Find(const char* code, bool variant)
{
    const std::string key = code ? SearchKey(code) : std::string();
    // Catalogue order decides between several matches. A null code matches no row and ends in the
    // failed check below, as an unknown code does.
    for (const CSpeakerType* row : SpeakerTypes())
        if (code && row->IsVariant() == variant && KeyMatches(key, row->GetCode()))
            return row;
    Util::Check(false);
    return nullptr;
}

bool CSpeakerType::IsDigitalSubwoofer() const
{
    const CSpeakerType* row = SpeakerRoles::DigitalSubwoofer();
    // Only three characters are compared, so rows whose codes differ after them count too.
    return row && std::strncmp(GetCode(), row->GetCode(), 3) == 0;
}

namespace {

// The controller's "Setup" item, true when non-zero; throws what the item
// throws.
std::optional<bool> ReadSetupFlag(const char* name)
{
    const CProduct* controller = GetFirstProduct();
    CItem* setup = controller && controller->GetRootItem() ? controller->GetRootItem()->Find("Setup") : nullptr;
    CItem* item = setup ? setup->Find(name) : nullptr;
    // An empty result means the controller, its root item, "Setup" or the named item is absent,
    // which differs from a stored zero.
    if (!item)
        return std::nullopt;
    return item->GetValue() != 0;
}

const char* TessaroItemFor(int position)
{
    switch (position) {
    case CSpeakerType::FrontCentre:
        return "Tessaro centre";
    case CSpeakerType::FrontRight:
    case CSpeakerType::FrontLeft:
        return "Tessaro L-R";
    case CSpeakerType::SideRight:
    case CSpeakerType::SideLeft:
        return "Tessaro sides";
    case CSpeakerType::RearRight:
    case CSpeakerType::RearLeft:
        return "Tessaro rears";
    case CSpeakerType::LeftHeight:
    case CSpeakerType::RightHeight:
        return "Tessaro ceilings";
    // The rear centre has no item of its own and lands here, so the caller takes the non-Tessaro
    // type for it.
    default:
        return nullptr;
    }
}

const CSpeakerType* Plain(const CSpeakerType* row)
{
    // A null role row stays null here without running into the failed check in Find.
    return row ? CSpeakerType::Find(row->GetCode(), false) : nullptr;
}

}  // namespace

const CSpeakerType* CSpeakerType::GetDefaultSubwooferType(int position, bool subwoofer, bool digital)
{
    const bool centre = position == FrontCentre;
    if (subwoofer && digital) {
        const bool surround = position == SideRight || position == RearCentre || position == SideLeft;
        bool tessaro = false;
        try {
            tessaro = ReadSetupFlag(surround ? "Tessaro surround subs" : "Tessaro centre sub").value_or(false);
        } catch (const std::exception&) {
            // An item that throws counts as off for subwoofers, but as on for loudspeakers further
            // down; a missing item counts as off for both.
            tessaro = false;
        }
        return Plain(tessaro ? SpeakerRoles::DigitalSubwoofer() : SpeakerRoles::DefaultDigitalSubwoofer());
    }
    if (subwoofer)
        return Plain(SpeakerRoles::GenericSubwoofer());
    if (!digital)
        return Plain(SpeakerRoles::GenericActive());
    bool tessaro = false;
    try {
        const char* name = TessaroItemFor(position);
        // With no item name the setup is not read: a digital loudspeaker at position 4 gets
        // DefaultDigitalLoudspeaker.
        tessaro = name && ReadSetupFlag(name).value_or(false);
    } catch (const std::exception&) {
        tessaro = true;
    }
    if (tessaro)
        return Plain(centre ? SpeakerRoles::DefaultTessaroCentre() : SpeakerRoles::DefaultTessaroLoudspeaker());
    return Plain(centre ? SpeakerRoles::DefaultDigitalCentre() : SpeakerRoles::DefaultDigitalLoudspeaker());
}
