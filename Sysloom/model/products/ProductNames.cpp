// The names a product shows: its display name, its default name, the
// description of the diagram and the legend of a new source key.

#include "catalogues/Roles.h"
#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"

#include <string>

namespace {

// Counts the characters of the decimal form, 1 for 9 and 2 for 10; MakeKeyLegend passes only
// numbers from 2 up, so no minus sign is counted.
int DecimalDigits(int n)
{
    return static_cast<int>(std::to_string(n).size());
}

}  // namespace

Util::String CProduct::GetTypeName() const
{
    return type->GetLongName();
}

Util::String CProduct::GetDefaultName() const
{
    // Types are compared by address, so this holds just for the one object that GetDefault
    // returns.
    if (type == CProductType::GetDefault())
        return "product";
    return CProductType::GetName(type);
}

Util::String CProduct::GetDisplayName() const
{
    // The key's legend outranks the product's own name, which in turn outranks the name of its
    // type.
    const int key = GetSourceIndex();
    if (key != kNoSourceKey)
        return SystemSources()[key].legend;
    if (!name.empty())
        return name;
    return GetDefaultName();
}

void CProduct::SetName(const Util::String& text)
{
    // The comparison has to come before the assignment below; afterwards the two would be equal
    // and the document would not be marked as modified.
    if (text != name)
        GetModelDocument().SetModifiedFlag();
    name = text;
    RefreshWindow();
    const int key = GetSourceIndex();
    // The legend of the key follows the name, which keeps GetDisplayName in step, since it shows
    // the legend for a product with a key.
    if (key != kNoSourceKey)
        SetPexilKeyLegend(key, text);
}

Util::String CProduct::GetDescription() const
{
    const int key = GetSourceIndex();
    Util::String text;
    // For the default type text stays empty, so the description is the legend alone rather than
    // "product" and the legend.
    if (type == CProductType::GetDefault()) {
        if (key == kNoSourceKey)
            return name;
    } else {
        text = GetDefaultName();
        if (key == kNoSourceKey)
            return text;
    }
    const Util::String& legend = SystemSources()[key].legend;
    if (legend != text) {
        if (!text.empty())
            text += ' ';
        text += legend;
    }
    if (legend != DefaultSourceLegends[key])
        text += Util::String::Format(" (%s/%d)", DefaultSourceLegends[key], SourceKeyNumbers[key]);
    if (const CProduct* tuner = GetTunerProduct()) {
        const Util::String tunerText = tuner->GetDescription();
        // Drops the tuner's code and the one character after it from its description, so a code of
        // 4 characters skips 5. A shorter description adds only the slash.
        const std::size_t skip = std::char_traits<char>::length(ProductRoles::FalvoTuner()->GetCode()) + 1;
        text += "/";
        if (tunerText.size() > skip)
            text += tunerText.substr(skip);
    }
    return text;
}

Util::String CProduct::MakeKeyLegend(int key) const
{
    return MakeKeyLegend(key, GetSourceIndex());
}

Util::String CProduct::MakeKeyLegend(int key, int ownKey)
{
    const Util::String base = (key >= 0 && key <= kSourceKeyCount) ? DefaultSourceLegends[key] : "";
    const auto& sources = SystemSources();
    // The key given as ownKey is passed over, so a product asking again does not collide with its
    // own legend. Unused keys do not block a legend either.
    auto isTaken = [&](const Util::String& candidate) {
        for (int other = 0; other < kSourceKeyCount; ++other)
            if (other != ownKey && sources[other].used && sources[other].legend == candidate)
                return true;
        return false;
    };
    Util::String candidate = base;
    // Every candidate keeps within the 5 characters of a legend, so that none
    // is cut into one that is taken.
    for (int n = 2; isTaken(candidate); ++n) {
        const int digits = DecimalDigits(n);
        // The space counts too: a base of 3 with one digit gives "ABC 2", exactly 5. A base of 4
        // has no room for it, so "ABCD" becomes "ABCD2" and "ABCDE" also becomes "ABCD2".
        if (static_cast<int>(base.size()) + digits < 5)
            candidate = Util::String::Format("%s %d", base.c_str(), n);
        else
            candidate = Util::String::Format("%s%d", base.substr(0, 5 - digits).c_str(), n);
    }
    return candidate;
}
