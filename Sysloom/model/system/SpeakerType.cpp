#include "model/system/SpeakerType.h"

#include "catalogues/Catalogues.h"

CSpeakerType::CSpeakerType(const char* code, std::uint32_t flags, std::uint32_t flags2,
                           const CConnectionType* connectors, int count, const char* longName,
                           const WinUtil::CFileName& fileName)
    : CProductType(code, "Spkr", flags | 0x4000, flags2, connectors, count, 12, longName, fileName, 0)
{
}

int CSpeakerType::GetDrawingBitmapId() const
{
    const bool makers = HasFlag(0x10000);
    if (IsSubwoofer())
        return makers ? 585 : 436;
    if (HasFlag(0x80))
        return makers ? 589 : 432;
    return makers ? 587 : 433;
}

const CSpeakerType* CSpeakerType::Find(const char* code, bool variant)
{
    for (const CSpeakerType* row : SpeakerTypes())
        if (row->IsVariant() == variant && CodesMatch(code, row->GetCode()))
            return row;
    Util::Check(false);
    return nullptr;
}
