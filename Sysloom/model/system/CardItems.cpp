// The fitted cards mirrored into the product's settings items, and the card
// items of the source inputs.

#include "catalogues/Roles.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItem.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"

#include <utility>

namespace {

// A missing folder or item is passed over silently, so a product whose settings lack one of these
// names is left as it is.
void SetCardItemValue(CItem* folder, const char* name, int value)
{
    if (CItem* item = folder ? folder->Find(name) : nullptr)
        item->SetValue(value);
}

}  // namespace

// With write false no item is touched and only the window is refreshed; with write true the card
// list and the presence items are both rewritten.
void CCardContainer::WriteCardItems(bool write)
{
    if (!write) {
        product->RefreshWindow();
        return;
    }
    if (CItem* folder = product->GetItem("Cards")) {
        std::vector<COptionalFolderItem*> places;
        for (CItem* child = folder->GetFirstChild(); child; child = child->GetNextSibling())
            if (COptionalFolderItem* optional = child->AsOptionalFolder()) {
                // Every place is marked absent before any is filled, otherwise a place beyond the
                // current number of cards would still show a card written earlier.
                optional->SetPresent(false);
                places.push_back(optional);
            }
        std::size_t next = 0;
        // Cards with id 0 take the first places and the others follow, both in container order. Id
        // -1 is not listed, and cards beyond the last place are dropped. With three places, the
        // ids 5, 0, -1, 7 are written as 0, 5, 7.
        auto list = [&](bool idZero) {
            for (const CardInfo& info : cards) {
                const int id = info.card->GetCardId();
                if (id == -1 || (id == 0) != idZero || next >= places.size())
                    continue;
                COptionalFolderItem* place = places[next++];
                place->SetPresent(true);
                SetCardItemValue(place, "Type", id);
                SetCardItemValue(place, "Address", info.card->GetInstance());
            }
        };
        list(true);
        list(false);
    }

    CItem* top = product->GetItem();
    if (!top)
        return;
    // The cards whose presence the product keeps in an item named by the
    // card's code followed by the suffix.
    const std::pair<const CCardType*, const char*> presence[] = {
        {CardRoles::Dsp52(), "Present"},        {CardRoles::VideoEncoder(), "Present"},
        {CardRoles::ProgressiveEncoder(), "Present"}, {CardRoles::Hdmi(), "Present"},
        {CardRoles::VideoInput(), "Present"},   {CardRoles::Zone1(), "Present"},
        {CardRoles::TwoDigital54(), "Present"}, {CardRoles::Tape(), "present"},
        {CardRoles::Digital51(), "present"},
    };
    // The value is a flag and not a count: two cards of a type still give 1.
    for (const auto& [type, suffix] : presence)
        SetCardItemValue(top, (type->GetCode() + suffix).c_str(), CountCards(type) > 0 ? 1 : 0);
}

// The item is looked up in the source's folder by the input's name for the kind mask plus a fixed
// ending; null when the folder or the item is missing.
CIntegerItem* CCardContainer::GetInputCardNumberItem(int key, std::uint32_t kindMask) const
{
    CItem* folder = product->GetSourceFolder(key);
    CItem* item = folder ? folder->Find(product->GetInputName(kindMask, 1) + " input card number") : nullptr;
    return item ? item->AsInteger() : nullptr;
}

CIntegerItem* CCardContainer::GetInputCardTypeItem(int key, std::uint32_t kindMask) const
{
    CItem* folder = product->GetSourceFolder(key);
    CItem* item = folder ? folder->Find(product->GetInputName(kindMask, 1) + " input card type") : nullptr;
    return item ? item->AsInteger() : nullptr;
}
