/*
 * Builds the soft-key rows and finds a row by key code, a row's partner in an adjustment pair, and
 * the caption font. A kind packs the source number in its low four bits with flag bits above, and
 * two of those flags say that the partner stands in the row before or after. The order of the
 * table from SoftKeyFunctions therefore matters, both to the pairs and to the font, which also
 * looks at the partner.
 */
#include "catalogues/ButtonInfo.h"

#include "catalogues/Catalogues.h"

CButtonInfo::CButtonInfo(const char* label, const char* description, std::uint8_t keyCode, std::uint32_t kind,
                         const char* caption)
    : kind(kind | 0xC), keyCode(keyCode), label(label), description(description), caption(caption)
{
}

CButtonInfo::CButtonInfo(int source, std::uint8_t keyCode, const Util::String& legend)
    : kind(static_cast<std::uint32_t>(source) | 0x80),
      keyCode(keyCode),
      label(legend),
      description(Util::String::Format("Select %s as music source", legend.c_str()))
{
}

const CButtonInfo* CButtonInfo::GetPartner() const
{
    const auto table = SoftKeyFunctions();
    const auto index = this - table.data();
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(table.size()))
        return nullptr;
    // For the row at index 5, 0x20 gives row 4 and 0x10 gives row 6; with both set, 0x20 wins.
    if ((kind & 0x20) && index > 0)
        return &table[index - 1];
    if ((kind & 0x10) && index + 1 < static_cast<std::ptrdiff_t>(table.size()))
        return &table[index + 1];
    return nullptr;
}

const CButtonInfo* CButtonInfo::FindByKeyCode(unsigned code)
{
    for (const CButtonInfo& row : SoftKeyFunctions())
        if (row.keyCode == (code & 0xFF))
            return &row;
    return nullptr;
}

namespace {

bool WantsVerySmallFont(const CButtonInfo& row)
{
    return row.GetLabel().size() > 5 || (row.GetKind() & 0x40) != 0;
}

}  // namespace

ButtonFont CButtonInfo::GetFont() const
{
    if (WantsVerySmallFont(*this))
        return ButtonFont::VerySmall;
    const CButtonInfo* partner = GetPartner();
    return partner && WantsVerySmallFont(*partner) ? ButtonFont::VerySmall : ButtonFont::Normal;
}
