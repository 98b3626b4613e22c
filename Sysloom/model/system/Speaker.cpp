#include "model/system/Speaker.h"

#include "foundation/Exception.h"

namespace {

bool IsSpeakerPlace(int position)
{
    return position >= 0 && position < kSpeakerPositionCount;
}

CSpeaker* SpeakerInPlace(int position, int column)
{
    if (!Util::Check(IsSpeakerPlace(position)))
        return nullptr;
    return dynamic_cast<CSpeaker*>(SpeakerTable()[position][column]);
}

}  // namespace

CSpeaker::CSpeaker(const CSpeakerType* type, CSpeakerType::SpeakerPosition position)
    : CProduct(type, ImageSizeOf(ClassifyProductType(type))), position(position)
{
    if (!Util::Check(IsSpeakerPlace(position)))
        return;
    CProduct*& place = SpeakerTable()[position][IsSubwoofer() ? 1 : 0];
    if (Util::Check(place == nullptr))
        place = this;
}

CSpeaker* CSpeaker::GetSpeakerAt(int position)
{
    return SpeakerInPlace(position, 0);
}

CSpeaker* CSpeaker::GetSubwooferAt(int position)
{
    return SpeakerInPlace(position, 1);
}

bool CSpeaker::IsRegistered() const
{
    return IsSpeakerPlace(position) && SpeakerTable()[position][IsSubwoofer() ? 1 : 0] == this;
}

void CSpeaker::TearDown()
{
    SystemState& system = GetSystemState();
    if (system.masterSpeaker == this) {
        system.masterSpeaker = nullptr;
        system.masterSpeakerKnown = false;
    }
    if (IsRegistered())
        SpeakerTable()[position][IsSubwoofer() ? 1 : 0] = nullptr;
    CProduct::TearDown();
}

int CountSpeakers()
{
    return CountSpeakersWhere([](const CSpeaker&) { return true; });
}

int CountSpeakersWhere(const std::function<bool(const CSpeaker&)>& test)
{
    int count = 0;
    for (int column = 0; column < 2; ++column)
        for (const auto& place : SpeakerTable())
            if (const auto* speaker = dynamic_cast<const CSpeaker*>(place[column]); speaker && test(*speaker))
                ++count;
    return count;
}

bool HasFourSurroundSpeakers()
{
    return CountSpeakersWhere(&CSpeaker::IsSurround) == 4;
}
